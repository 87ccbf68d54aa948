/*
 * Resolves both paths on disk and tests whether the root's components begin the file's; a path
 * that cannot be resolved counts as outside, the root itself as inside.
 */
#include "util/FileInside.h"

#include <algorithm>
#include <system_error>

namespace kora::localservice {

bool liesInside(const std::filesystem::path& root, const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path realRoot = std::filesystem::canonical(root, error);
    if (error) {
        return false;
    }
    const std::filesystem::path realFile = std::filesystem::canonical(file, error);
    if (error) {
        return false;
    }
    // Whole components are compared, so /srv/web2 is outside /srv/web.
    const auto mismatch =
        std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
    return mismatch.first == realRoot.end();
}

} // namespace kora::localservice
