/*
 * Offers a client the version described by offer.json in a folder and serves that version's files.
 * answer compares versions and replies with addresses under the offer prefix; serve takes requests
 * for those addresses and maps them back to files below the version's folder. Both read the terms
 * afresh on each call, so an edited offer.json counts from the next request. When the folder holds
 * no meta.xml, the file list is built from the files present.
 */
#include "http/UpdateOffer.h"

#include "http/HttpListener.h"
#include "util/FileInside.h"
#include "util/HtmlText.h"
#include "http/PictureHost.h"
#include "util/JsonText.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

namespace kora::localservice {
namespace {

namespace fs = std::filesystem;

const std::string kOfferFilePrefix = "/pc/Lumo/";

std::optional<std::array<unsigned, 4>> offerVersionParts(const std::string& text)
{
    std::array<unsigned, 4> parts{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto result = std::from_chars(at, end, parts[i]);
        if (result.ec != std::errc() || result.ptr == at) {
            return std::nullopt;
        }
        at = result.ptr;
        if (i + 1 < parts.size()) {
            if (at == end || *at != '.') {
                return std::nullopt;
            }
            ++at;
        }
    }
    if (at != end) {
        return std::nullopt;
    }
    return parts;
}

std::string readOfferFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string offerFileMd5(const fs::path& file)
{
    Poco::MD5Engine engine;
    std::ifstream in(file, std::ios::binary);
    char buffer[65536];
    // The last block is usually short: read then fails, but gcount still tells how many bytes
    // came. A file of 70000 bytes is hashed as 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        engine.update(buffer, static_cast<unsigned>(in.gcount()));
    }
    return Poco::DigestEngine::digestToHex(engine.digest());
}

} // namespace

UpdateOffer::UpdateOffer(std::string folder) : m_folder(std::move(folder)) {}

bool UpdateOffer::isOlder(const std::string& older, const std::string& newer)
{
    const auto offered = offerVersionParts(newer);
    // An offer whose version cannot be read is never newer, whatever the client has.
    if (!offered) {
        return false;
    }
    const auto installed = offerVersionParts(older);
    return !installed || *installed < *offered;
}

bool UpdateOffer::readTerms(Terms* terms) const
{
    if (m_folder.empty()) {
        return false;
    }
    Json::Value root;
    std::string errors;
    // A missing offer.json reads as empty text and so ends here as no offer.
    if (!parseJson(readOfferFile(fs::path(m_folder) / "offer.json"), root, errors) ||
        !root.isObject() || !root["version"].isString() ||
        !offerVersionParts(root["version"].asString())) {
        return false;
    }
    // The terms are filled in before the package is checked, so after a false return their content
    // must not be used.
    terms->version = root["version"].asString();
    terms->note = root["version_note"].isString() ? root["version_note"].asString() : "";
    // Only the JSON value true counts; the text "true" leaves the update optional.
    terms->mandatory = root["mandatory"].isBool() && root["mandatory"].asBool();
    terms->package = root["package"].isString() ? root["package"].asString() : "";
    // The package is a plain file of the version's root.
    if (!terms->package.empty() && !PictureHost::safePath("/" + terms->package)) {
        return false;
    }
    // safePath lets inner slashes through, so "bin/setup.exe" is turned down here, and with it the
    // whole offer. An empty package passes and means an update file by file.
    return terms->package.find('/') == std::string::npos;
}

Json::Value UpdateOffer::answer(const std::string& clientVersion, const std::string& base) const
{
    Json::Value reply(Json::objectValue);
    Terms terms;
    if (!readTerms(&terms) || !isOlder(clientVersion, terms.version)) {
        reply["status"] = 100;
        reply["errormsg"] = "no update";
        return reply;
    }
    // The files are only served over HTTPS, whichever way the check came.
    const std::size_t hostStart = base.find("://");
    // Only the scheme is cut off. A port in the base stays, so the HTTPS address points to the
    // port the check came to.
    const std::string host = hostStart == std::string::npos ? base : base.substr(hostStart + 3);
    // serve expects the same prefix, version and "/Lumo" in this order; change both together.
    const std::string versionBase = "https://" + host + kOfferFilePrefix + terms.version + "/Lumo";
    reply["status"] = 200;
    Json::Value& res = reply["res"] = Json::Value(Json::objectValue);
    res["result"] = "ok";
    res["version"] = terms.version;
    res["version_note"] = terms.note;
    res["min_version"] = "";
    res["update_meta_file"] = versionBase + "/meta.xml";
    res["device"] = 6;
    res["product"] = "1";
    // Without a package the client is told to update by files, with one to run an install;
    // update_file_type and install_file below follow the same test.
    res["update_type"] = terms.package.empty() ? "file" : "install";
    res["mandatory"] = terms.mandatory ? "true" : "false";
    res["client_version"] = clientVersion;
    res["update_file_type"] = terms.package.empty() ? "file" : "install";
    res["install_file"] = terms.package.empty() ? "" : versionBase + "/" + terms.package;
    return reply;
}

bool UpdateOffer::isFilePath(const std::string& path)
{
    return path.rfind(kOfferFilePrefix, 0) == 0;
}

std::string UpdateOffer::fileList(const std::string& versionRoot, const std::string& version)
{
    struct Entry
    {
        std::string path;
        std::string name;
        std::string md5;
    };
    std::vector<Entry> entries;
    const fs::path root(versionRoot);
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields no entries instead of
    // throwing, and the list stays empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
        // is_regular_file follows links, so links need their own test. meta.xml is left out
        // because it is the list itself.
        if (entry.is_regular_file() && !entry.is_symlink() &&
            entry.path().filename() != "meta.xml") {
            entries.push_back(
                {"%VERSION%", entry.path().filename().string(), offerFileMd5(entry.path())});
        }
    }
    const fs::path bin = root / "bin";
    if (fs::is_directory(bin, error) && !fs::is_symlink(bin, error)) {
        // increment reports through the error code, and an error ends the walk with the entries
        // found so far.
        for (auto it = fs::recursive_directory_iterator(bin, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_symlink() || !it->is_regular_file()) {
                continue; // links are never listed, nor followed
            }
            // Relative to the root, so a file in bin/plugins is listed with the path
            // "%VERSION%/bin/plugins".
            const std::string folder = it->path().parent_path().lexically_relative(root).string();
            entries.push_back(
                {"%VERSION%/" + folder, it->path().filename().string(), offerFileMd5(it->path())});
        }
    }
    // Directory iteration has no fixed order; sorting by path, then name, gives the same list for
    // the same files.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.path != b.path ? a.path < b.path : a.name < b.name;
    });
    std::ostringstream xml;
    xml << "<?xml version='1.0' encoding='UTF-8'?>\n<FileList Version=\"" << escapeHtml(version)
        << "\">\n";
    for (const Entry& entry : entries) {
        xml << "    <Item FileName=\"" << escapeHtml(entry.name) << "\" Path=\""
            << escapeHtml(entry.path) << "\" MD5=\"" << entry.md5 << "\"/>\n";
    }
    xml << "</FileList>\n";
    return xml.str();
}

void UpdateOffer::serve(const std::string& path, Poco::Net::HTTPServerRequest& request,
                        Poco::Net::HTTPServerResponse& response) const
{
    if (!request.secure()) {
        sendReply(response, 403, "text/plain", "update files only over https\n");
        return;
    }
    if (!PictureHost::safePath(path)) {
        sendReply(response, 400, "text/plain", "bad file name\n");
        return;
    }
    Terms terms;
    if (!readTerms(&terms)) {
        sendReply(response, 404, "text/plain", "no update offered\n");
        return;
    }
    const std::string prefix = kOfferFilePrefix + terms.version + "/Lumo/";
    // Any version other than the one now offered ends here, even if its folder still exists.
    if (path.rfind(prefix, 0) != 0) {
        sendReply(response, 404, "text/plain", "not part of the offered version\n");
        return;
    }
    const fs::path versionRoot = fs::path(m_folder) / terms.version / "Lumo";
    // What follows the prefix cannot start with a slash, as safePath has refused empty elements,
    // so it extends the root rather than replacing it.
    const fs::path file = versionRoot / fs::path(path.substr(prefix.size()));
    std::error_code error;
    const bool present = fs::is_regular_file(file, error) && liesInside(versionRoot, file);
    // A meta.xml in the folder wins over the generated one. Without it, each request hashes all
    // listed files anew.
    if (!present && path == prefix + "meta.xml") {
        sendReply(response, 200, "application/xml", fileList(versionRoot.string(), terms.version));
        return;
    }
    // The size is asked only for a file that was found, and checked before readOfferFile loads the
    // whole file into memory.
    const std::uintmax_t size = present ? fs::file_size(file, error) : 0;
    if (!present || error || size > kMaxFileBytes) {
        sendReply(response, 404, "text/plain", "no such file\n");
        return;
    }
    sendReply(response, 200, "application/octet-stream", readOfferFile(file));
}

} // namespace kora::localservice
