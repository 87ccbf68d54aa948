/*
 * Makes a file resist deletion and undoes it again, in a way that depends on the effective user.
 * Root is not held back by folder permissions, so for root the file gets the immutable flag; for
 * others the parent folder loses its write permission, which affects its other entries too. Both
 * calls must run as the same effective user.
 */
#include "testsupport/Unremovable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Sets or clears the immutable flag of a file; false when the file system
// or the process's rights do not allow it.
bool setImmutable(const std::filesystem::path& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Starts from the flags just read, so that the file's other attributes are kept.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

bool makeUnremovable(const std::filesystem::path& path)
{
    if (::geteuid() == 0) {
        return setImmutable(path, true);
    }
    std::error_code error;
    std::filesystem::permissions(
        path.parent_path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
        std::filesystem::perm_options::replace, error);
    return !error;
}

bool makeRemovable(const std::filesystem::path& path)
{
    if (::geteuid() == 0) {
        return setImmutable(path, false);
    }
    // Sets the folder to owner-only full access, whatever mode it had before.
    std::error_code error;
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return !error;
}

} // namespace testsupport
