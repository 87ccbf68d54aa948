#pragma once

// The picture host: GET (and HEAD) of a picture by its name, the way the
// client asks for gift, car, head, badge and category pictures
// (image host + "/" + name).
//
//     /upload/<area>/<file>   pictures sent by clients (Uploads)
//     /<any/relative/path>    files below the picture root
//
// Only picture files are served (by extension), and only from inside their
// root: a path with an empty, "." or ".." element, a backslash or a NUL is
// refused, and a file that a link leads outside the root is not found.

#include <cstdint>
#include <string>

namespace Poco::Net {
class HTTPServerRequest;
class HTTPServerResponse;
} // namespace Poco::Net

namespace kora::localservice {

class PictureHost
{
public:
    // Largest picture served.
    static constexpr std::uintmax_t kMaxPictureBytes = 16u << 20;

    PictureHost(std::string pictureRoot, std::string uploadRoot);

    // The file a decoded request path names, or "" when there is none or the
    // path is refused.
    std::string resolve(const std::string& path) const;

    // Answers the request: 200 with the picture, 400 for a refused path,
    // 404 when there is no such picture.
    void serve(const std::string& path, Poco::Net::HTTPServerRequest& request,
               Poco::Net::HTTPServerResponse& response) const;

    // The content type of a picture name, or "" when it is no picture.
    static std::string contentType(const std::string& name);
    // True when every element of the path is a plain name.
    static bool safePath(const std::string& path);

private:
    std::string m_pictureRoot;
    std::string m_uploadRoot;
};

} // namespace kora::localservice
