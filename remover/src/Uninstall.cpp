#include "Uninstall.h"

#include "InstallManifest.h"
#include "RecordedUpdates.h"

#include <QDir>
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

// The launcher folders the installer made, deepest first, once empty; only
// those at or below `launcherRoot`, so that a list that names another
// folder removes nothing there.
void removeLauncherFolders(QStringList folders, const QString& launcherRoot)
{
    const QString rootPath = QDir::cleanPath(launcherRoot);
    if (launcherRoot.isEmpty() || !QDir::isAbsolutePath(rootPath)) {
        return;
    }
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString& path : qAsConst(folders)) {
        if (path == rootPath || path.startsWith(rootPath + QLatin1Char('/'))) {
            ::rmdir(QFile::encodeName(path).constData()); // fails unless empty
        }
    }
}

// What stays below `folder` that the installation did not make, as paths
// relative to it, sorted: a listed folder that stays is looked into (it
// holds something of the user's), anything else not listed is named.
// Listed items that could not be removed are reported apart (Result::left).
void collectKept(const QString& folder, const QString& prefix, const InstallManifest& manifest,
                 QStringList* kept)
{
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = prefix + name;
        const QFileInfo info(QDir(folder).filePath(name));
        if (path == InstallManifest::FileName() || manifest.Files().contains(path) ||
            manifest.Data().contains(path)) {
            continue;
        }
        if (manifest.Folders().contains(path) && info.isDir() && !info.isSymLink()) {
            collectKept(info.filePath(), path + QLatin1Char('/'), manifest, kept);
        } else {
            kept->append(path);
        }
    }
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

Result RemoveInstallation(const QString& folder, const QString& launcherRoot)
{
    Result result;
    Descriptor root(openInstallation(folder));
    InstallManifest manifest;
    if (root.get() < 0 || !manifest.Load(folder)) {
        qWarning() << "not an installation, nothing removed:" << folder;
        result.refused = true;
        return result;
    }
    // What updates wrote goes with what the installer wrote.
    const RecordedUpdates updates = RecordedUpdates::Load(folder);
    updates.AddTo(&manifest);
    updates.RemoveDownloads();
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
    removeLauncherFolders(manifest.LauncherFolders(), launcherRoot);
    if (result.left.isEmpty()) {
        ::unlinkat(root.get(), QFile::encodeName(InstallManifest::FileName()).constData(), 0);
        result.folderGone = ::rmdir(QFile::encodeName(folder).constData()) == 0;
    }
    if (!result.folderGone) {
        collectKept(folder, QString(), manifest, &result.kept);
    }
    return result;
}

} // namespace Uninstall
