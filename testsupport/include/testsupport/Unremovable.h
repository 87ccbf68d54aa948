#pragma once

#include <filesystem>

namespace testsupport {

// Makes the file at `path` one that cannot be removed, the way a person
// makes a removal fail: as root, where no permission stops a removal, it is
// made immutable (chattr +i); otherwise its folder is made read-only. False
// when neither works here.
bool makeUnremovable(const std::filesystem::path& path);
// Undoes makeUnremovable.
bool makeRemovable(const std::filesystem::path& path);

} // namespace testsupport
