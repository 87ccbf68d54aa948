#include "Uninstall.h"

#include "InstallManifest.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Uninstall {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

int openFolderAt(int parent, const char* name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens the folder holding the last component of `path` below `root`,
// entering no link; -1 when it is missing or a link is met.
int openParentOf(int root, const QStringList& components)
{
    int dir = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    for (int i = 0; i + 1 < components.size() && dir >= 0; ++i) {
        const int next = openFolderAt(dir, QFile::encodeName(components.at(i)).constData());
        const int saved = errno;
        ::close(dir);
        errno = saved;
        dir = next;
    }
    return dir;
}

// Removes `name` in `parent` with everything below it, entering no link.
bool removeTree(int parent, const char* name)
{
    struct stat st
    {
    };
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::unlinkat(parent, name, 0) == 0;
    }
    const int fd = openFolderAt(parent, name);
    if (fd < 0) {
        return false;
    }
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(listing)) {
        const char* child = entry->d_name;
        if (std::strcmp(child, ".") != 0 && std::strcmp(child, "..") != 0) {
            ok = removeTree(::dirfd(listing), child) && ok;
        }
    }
    ::closedir(listing);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

QStringList componentsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

enum class Kind
{
    File,
    Data,
    Folder
};

// Removes one listed item; true when it is gone (or was never there).
bool removeItem(int root, const QString& path, Kind kind)
{
    const QStringList components = componentsOf(path);
    Descriptor parent(openParentOf(root, components));
    if (parent.get() < 0) {
        return errno == ENOENT; // a missing folder holds nothing of ours
    }
    const QByteArray name = QFile::encodeName(components.last());
    switch (kind) {
    case Kind::File: {
        struct stat st
        {
        };
        if (::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT;
        }
        // A folder where a file was installed is the user's: left alone.
        return !S_ISDIR(st.st_mode) && ::unlinkat(parent.get(), name.constData(), 0) == 0;
    }
    case Kind::Data:
        return removeTree(parent.get(), name.constData());
    case Kind::Folder:
        return ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
    }
    return false;
}

// Opens the installation folder itself, which must be a real folder.
int openInstallation(const QString& folder)
{
    if (folder.isEmpty() || QFileInfo(folder).isSymLink()) {
        return -1;
    }
    return ::open(QFile::encodeName(folder).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

bool LooksInstalled(const QString& folder)
{
    Descriptor root(openInstallation(folder));
    InstallManifest manifest;
    return root.get() >= 0 && manifest.Load(folder);
}

Result RemoveInstallation(const QString& folder)
{
    Result result;
    Descriptor root(openInstallation(folder));
    InstallManifest manifest;
    if (root.get() < 0 || !manifest.Load(folder)) {
        qWarning() << "not an installation, nothing removed:" << folder;
        result.refused = true;
        return result;
    }
    const auto remove = [&](const QString& path, Kind kind) {
        if (removeItem(root.get(), path, kind)) {
            ++result.removed;
        } else {
            result.left << path;
        }
    };
    for (const QString& path : manifest.Files()) {
        remove(path, Kind::File);
    }
    for (const QString& path : manifest.Data()) {
        remove(path, Kind::Data);
    }
    // The deepest folders first, so that a parent is empty when its turn comes.
    QStringList folders = manifest.Folders();
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString& path : folders) {
        remove(path, Kind::Folder);
    }
    if (result.left.isEmpty()) {
        ::unlinkat(root.get(), QFile::encodeName(InstallManifest::FileName()).constData(), 0);
        result.folderGone = ::rmdir(QFile::encodeName(folder).constData()) == 0;
    }
    return result;
}

} // namespace Uninstall
