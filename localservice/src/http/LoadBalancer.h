#pragma once

// The load balancer's look-ups: GET "/" names the access server and GET
// "/media" the media server, each as the text "address:port".

#include "http/HttpListener.h"
#include "state/ServiceState.h"

namespace kora::localservice {

class LoadBalancer
{
public:
    explicit LoadBalancer(ServiceState& state);

    void handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);

private:
    ServiceState& m_state;
};

} // namespace kora::localservice
