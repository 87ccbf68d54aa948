/*
 * Stores bytes that clients send as files in one folder per area, and returns an outcome with a
 * relative name. Both save methods refuse empty or oversized input, build the file name themselves
 * and pass it to write(), which fills a .part file and renames it. Cleaning follows only a
 * successful write: pictures by owner, data by age. The name counter is a plain member without a
 * lock, so calls on one object must not overlap.
 */
#include "http/Uploads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kora::localservice {
namespace {

namespace fs = std::filesystem;

// A short digest of the content: a changed picture gets a new name, so that
// a client never mistakes it for the copy it fetched before.
std::string digest(const std::string& bytes)
{
    std::uint64_t hash = 1469598103934665603ULL;
    // The multiplication wraps modulo 2^64, which is well defined for unsigned values. Order
    // counts, so swapped bytes normally give another digest.
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    // Sixteen hex digits and the closing NUL; the zero padding keeps every digest equally long.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool startsWith(const std::string& bytes, const char* prefix, std::size_t length)
{
    return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

} // namespace

Uploads::Uploads(const std::string& runFolder)
    : m_folder((fs::path(runFolder) / "uploads").string())
{
}

std::string Uploads::pictureType(const std::string& bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) {
        return "png";
    }
    if (startsWith(bytes, "\xff\xd8\xff", 3)) {
        return "jpg";
    }
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6)) {
        return "gif";
    }
    // Two letters alone would match ordinary text, so more than 26 bytes are needed as well.
    if (startsWith(bytes, "BM", 2) && bytes.size() > 26) {
        return "bmp";
    }
    return std::string();
}

Uploads::Result Uploads::savePicture(const std::string& area, std::uint64_t owner,
                                     const std::string& bytes)
{
    if (bytes.empty()) {
        return Result{Outcome::Empty, {}};
    }
    if (bytes.size() > kMaxFileBytes) {
        return Result{Outcome::TooLarge, {}};
    }
    const std::string type = pictureType(bytes);
    if (type.empty()) {
        return Result{Outcome::NotAPicture, {}};
    }
    // The dash ends the number: prefix "1-" does not match the files of owner 12.
    const std::string prefix = std::to_string(owner) + "-";
    const std::string file = prefix + digest(bytes) + "." + type;
    Result result = write(area, file, bytes);
    // The earlier picture goes only once the new one is in place, so a failed write leaves it
    // alone. Sending the same picture again gives the same name, which the comparison below
    // spares.
    if (result.outcome == Outcome::Saved) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(m_folder) / area, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name != file) {
                fs::remove(entry.path(), error);
            }
        }
    }
    return result;
}

Uploads::Result Uploads::saveData(const std::string& area, std::uint64_t owner,
                                  const std::string& bytes, const std::string& extension)
{
    if (bytes.empty()) {
        return Result{Outcome::Empty, {}};
    }
    if (bytes.size() > kMaxFileBytes) {
        return Result{Outcome::TooLarge, {}};
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // For example 1700000000-1-42.txt for the first save of owner 42. The counter separates saves
    // within one second; the time separates runs, as the counter restarts at zero.
    const std::string file = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count())
                             + "-" + std::to_string(++m_counter) + "-" + std::to_string(owner) + "."
                             + extension;
    Result result = write(area, file, bytes);
    if (result.outcome == Outcome::Saved) {
        std::error_code error;
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(m_folder) / area, error)) {
            files.push_back(entry.path());
        }
        if (files.size() > kKeptPerArea) {
            std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
                std::error_code ignored;
                return fs::last_write_time(a, ignored) < fs::last_write_time(b, ignored);
            });
            // Oldest first: with 203 files, indexes 0 to 2 are removed and 200 stay.
            for (std::size_t i = 0; i + kKeptPerArea < files.size(); ++i) {
                fs::remove(files[i], error);
            }
        }
    }
    return result;
}

Uploads::Result Uploads::write(const std::string& area, const std::string& file,
                               const std::string& bytes)
{
    const fs::path folder = fs::path(m_folder) / area;
    std::error_code error;
    // An error here needs no check of its own: without the folder the stream below fails to open
    // and the save ends as Failed.
    fs::create_directories(folder, error);
    const fs::path target = folder / file;
    const fs::path temporary = folder / (file + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings write errors such as a full disk to light before the rename. The
        // enclosing block then closes the file.
        if (!out.flush()) {
            fs::remove(temporary, error);
            return Result{Outcome::Failed, {}};
        }
    }
    // Both names lie in one folder, so the final name never shows a half-written file.
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return Result{Outcome::Failed, {}};
    }
    return Result{Outcome::Saved, "upload/" + area + "/" + file};
}

} // namespace kora::localservice
