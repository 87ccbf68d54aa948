#pragma once

// Files that clients send to the web API (head pictures, channel and group
// pictures, report evidence, log texts), kept under <run folder>/uploads/.
// The service names every file itself: nothing a client sends becomes part of
// a path. Pictures are served back by the picture host as "upload/<area>/<file>".

#include <cstddef>
#include <cstdint>
#include <string>

namespace kora::localservice {

class Uploads
{
public:
    // Largest file accepted (after the form's percent-decoding).
    static constexpr std::size_t kMaxFileBytes = 2u << 20;
    // Report evidence and log texts kept per area; older ones are removed.
    static constexpr std::size_t kKeptPerArea = 200;

    enum class Outcome
    {
        Saved,
        Empty,
        TooLarge,
        NotAPicture,
        Failed
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        std::string name; // "upload/<area>/<file>" when saved
    };

    explicit Uploads(const std::string& runFolder);

    // The folder that holds every area.
    const std::string& folder() const { return m_folder; }

    // A picture (PNG, JPEG, GIF or BMP, by its first bytes) of `owner` in
    // `area`; the owner's earlier picture in that area is removed, so each
    // owner keeps one.
    Result savePicture(const std::string& area, std::uint64_t owner, const std::string& bytes);
    // Any bytes (a recording, a log text) in `area`, keeping at most
    // kKeptPerArea files there.
    Result saveData(const std::string& area, std::uint64_t owner, const std::string& bytes,
                    const std::string& extension);

    // The picture type of the bytes ("png", "jpg", "gif", "bmp") or "".
    static std::string pictureType(const std::string& bytes);

private:
    Result write(const std::string& area, const std::string& file, const std::string& bytes);

    std::string m_folder;
    std::uint64_t m_counter = 0;
};

} // namespace kora::localservice
