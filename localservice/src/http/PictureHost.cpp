/*
 * Maps a request path to a picture below one of two roots and sends its bytes. The path is first
 * checked as text, then its extension, and only then is the file system asked, where links may
 * still lead elsewhere. serve builds on resolve and adds the size limit and the replies.
 */
#include "http/PictureHost.h"

#include "http/HttpListener.h"
#include "util/FileInside.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kora::localservice {
namespace {

namespace fs = std::filesystem;

const char* const kUploadPrefix = "/upload/";


} // namespace

PictureHost::PictureHost(std::string pictureRoot, std::string uploadRoot)
    : m_pictureRoot(std::move(pictureRoot))
    , m_uploadRoot(std::move(uploadRoot))
{
}

std::string PictureHost::contentType(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    std::string extension = name.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // unsigned parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") {
        return "image/png";
    }
    if (extension == "jpg" || extension == "jpeg") {
        return "image/jpeg";
    }
    if (extension == "gif") {
        return "image/gif";
    }
    if (extension == "bmp") {
        return "image/bmp";
    }
    if (extension == "ico") {
        return "image/x-icon";
    }
    return std::string();
}

bool PictureHost::safePath(const std::string& path)
{
    if (path.size() < 2 || path[0] != '/' || path.find('\\') != std::string::npos
        || path.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t start = 1;
    // "At most" rather than "less than" makes a trailing slash count: for "/a/" the second round
    // starts at 3, the path's size, finds an empty element and refuses it. For "/a" the start
    // moves to 3, beyond the size of 2, and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string element = path.substr(start, end - start);
        if (element.empty() || element == "." || element == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string PictureHost::resolve(const std::string& path) const
{
    if (!safePath(path) || contentType(path).empty()) {
        return std::string();
    }
    fs::path root;
    std::string relative;
    // "/upload/gift/a.png" becomes "gift/a.png" below the upload root; other paths just lose their
    // first slash.
    if (path.rfind(kUploadPrefix, 0) == 0) {
        root = m_uploadRoot;
        relative = path.substr(std::char_traits<char>::length(kUploadPrefix));
    } else {
        root = m_pictureRoot;
        relative = path.substr(1);
    }
    if (root.empty()) {
        return std::string();
    }
    // The relative part cannot begin with a slash, since safePath refuses empty elements; an
    // absolute path here would replace the root instead of extending it.
    const fs::path file = root / fs::path(relative);
    std::error_code error;
    if (!fs::is_regular_file(file, error) || !liesInside(root, file)) {
        return std::string();
    }
    return file.string();
}

void PictureHost::serve(const std::string& path, Poco::Net::HTTPServerRequest&,
                        Poco::Net::HTTPServerResponse& response) const
{
    // resolve makes the same check but answers "" for every failure; asking here first separates
    // 400 from 404.
    if (!safePath(path)) {
        sendReply(response, 400, "text/plain", "bad picture name\n");
        return;
    }
    const std::string file = resolve(path);
    std::error_code error;
    const std::uintmax_t size = file.empty() ? 0 : fs::file_size(file, error);
    if (file.empty() || error || size > kMaxPictureBytes) {
        sendReply(response, 404, "text/plain", "no such picture\n");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and leave the stream's state alone, so this catches a
    // file that could not be opened.
    if (!in && !in.eof()) {
        sendReply(response, 404, "text/plain", "no such picture\n");
        return;
    }
    sendReply(response, 200, contentType(path), bytes);
}

} // namespace kora::localservice
