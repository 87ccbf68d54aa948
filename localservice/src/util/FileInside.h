#pragma once

// Whether a file that a request names lies inside the folder served, once
// links are followed: "..", absolute parts and links out of the folder all
// fall outside.

#include <filesystem>

namespace kora::localservice {

bool liesInside(const std::filesystem::path& root, const std::filesystem::path& file);

} // namespace kora::localservice
