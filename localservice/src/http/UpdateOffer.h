#pragma once

// A client update that the service offers, so that both update roads of the
// client (changed files; a full installation package) can be followed on
// loopback. The offer lives in a folder given at start (--update-folder):
//
//     <folder>/offer.json          what is offered (read at every request):
//         {"version": "1.0.3.5",          four numbers, newer than the client's
//          "version_note": "...",         shown in the client's update dialog
//          "mandatory": false,            optional: true forces the update
//          "package": "Lumo_Setup.sh"}    optional: the full road, with this
//                                         file of the version's root
//     <folder>/<version>/Lumo/     the version's files as installed: files of
//                                  the client's root, bin/ with the client
//     <folder>/<version>/Lumo/meta.xml   optional: the file list; without it
//                                  the service lists the folder's files with
//                                  their MD5 itself
//
// The update check (/Vms/v_http) answers with the offer when the client's
// version is older than the offered one (or unknown), and with "no update"
// otherwise or when no offer is configured. The version's files are served
// as GET /pc/Lumo/<version>/Lumo/<path>, over HTTPS only, the way the
// client's update host serves them; paths with empty, "." or ".." elements,
// backslashes or NULs are refused, and links are not followed out of the
// version's folder.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace Poco::Net {
class HTTPServerRequest;
class HTTPServerResponse;
} // namespace Poco::Net

namespace kora::localservice {

class UpdateOffer
{
public:
    // Largest file served.
    static constexpr std::uintmax_t kMaxFileBytes = 512u << 20;

    explicit UpdateOffer(std::string folder);

    // The reply of the update check for a client of `clientVersion`; `base`
    // is "scheme://host:port" of this service as the client reached it (the
    // offer's addresses always name https on that host and port).
    Json::Value answer(const std::string& clientVersion, const std::string& base) const;

    // True for the paths this class serves (below /pc/Lumo/).
    static bool isFilePath(const std::string& path);
    // Answers a GET or HEAD: 200 with the file, 403 over plain HTTP, 400 for
    // a refused path, 404 when nothing is offered there.
    void serve(const std::string& path, Poco::Net::HTTPServerRequest& request,
               Poco::Net::HTTPServerResponse& response) const;

    // The file list of a version folder ("<folder>/<version>/Lumo"): every
    // regular file of its root and below its bin folder, with lower-case MD5.
    static std::string fileList(const std::string& versionRoot, const std::string& version);

    // Whether version `older` (four decimal numbers a.b.c.d) is older than
    // `newer`; false when `newer` is not four numbers, true when only `older`
    // is not (an installation that does not know its version is updated).
    static bool isOlder(const std::string& older, const std::string& newer);

private:
    struct Terms
    {
        std::string version;
        std::string note;
        bool mandatory = false;
        std::string package; // empty: the incremental road
    };
    // False when nothing is offered (no folder, no offer.json, or a bad one).
    bool readTerms(Terms* terms) const;

    std::string m_folder;
};

} // namespace kora::localservice
