#include "UpdateLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

UpdateLock::UpdateLock(QString root) : m_root(std::move(root)) {}

UpdateLock::~UpdateLock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
    }
}

bool UpdateLock::take(bool wait)
{
    if (m_fd >= 0) {
        return true;
    }
    // Not inherited: the client that the update program starts must not
    // keep the mark of a program that has ended.
    const int fd =
        ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
