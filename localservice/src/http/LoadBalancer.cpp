/*
 * Answers a GET with an endpoint copied out of the shared service state, choosing it by the path
 * alone; any other method gets 405 and any other path 404.
 */
#include "http/LoadBalancer.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/URI.h>

namespace kora::localservice {

LoadBalancer::LoadBalancer(ServiceState& state)
    : m_state(state)
{
}

void LoadBalancer::handle(Poco::Net::HTTPServerRequest& request,
                          Poco::Net::HTTPServerResponse& response)
{
    if (request.getMethod() != Poco::Net::HTTPRequest::HTTP_GET) {
        sendReply(response, 405, "text/plain", "only GET\n");
        return;
    }
    const std::string path = Poco::URI(request.getURI()).getPath();
    std::string text;
    {
        // The guard lives just long enough to copy the text, so the reply is written without
        // holding up other users of the state.
        auto guard = m_state.lock();
        const Endpoints& endpoints = m_state.endpoints();
        if (path.empty() || path == "/") {
            text = endpoints.host + ":" + std::to_string(endpoints.accessPort);
        } else if (path == "/media") {
            text = endpoints.mediaAddress;
        }
    }
    // An unknown path and an unset media address both end here.
    if (text.empty()) {
        sendReply(response, 404, "text/plain", "not found\n");
        return;
    }
    sendReply(response, 200, "text/plain; charset=utf-8", text);
}

} // namespace kora::localservice
