#include "Uninstall.h"

#include "InstallManifest.h"
#include "RecordedUpdates.h"
#include "WrittenRecord.h"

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

// Why an item could not be removed, as the user is told.
QString reasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QString::fromUtf8("没有权限");
    case EBUSY:
    case ETXTBSY:
        return QString::fromUtf8("正在使用");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

void addLeft(Result* result, const QString& path, int error)
{
    result->left << path;
    result->leftWhy << reasonOf(error);
}

// The names in a folder, read before any of them is removed.
QList<QByteArray> namesIn(int fd)
{
    QList<QByteArray> names;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0) {
            ::close(copy);
        }
        return names;
    }
    while (dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names << QByteArray(entry->d_name);
        }
    }
    ::closedir(listing);
    return names;
}

// Removes below `name` in `parent` (the item `path`, inside a run-time
// folder) what the programs wrote, entering no link; a folder inside goes
// once emptied of such files, one that held none stays (the user's). What
// stays is named afterwards (collectKept). Returns whether anything was
// removed.
bool cleanRunTimeItem(int parent, const QByteArray& name, const QString& path,
                      const RunTimeWrites& writes, Result* result)
{
    struct stat st
    {
    };
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (!WrittenByPrograms(path, writes)) {
            return false;
        }
        if (::unlinkat(parent, name.constData(), 0) != 0) {
            addLeft(result, path, errno);
            return false;
        }
        ++result->removed;
        return true;
    }
    Descriptor fd(openFolderAt(parent, name.constData()));
    if (fd.get() < 0) {
        return false;
    }
    bool any = false;
    QList<QByteArray> children = namesIn(fd.get());
    // The record of what the programs made there goes last: a removal cut
    // short still knows the rest as theirs when it is run again.
    const QByteArray record = QFile::encodeName(writtenrecord::fileName());
    if (children.removeAll(record) > 0) {
        children.append(record);
    }
    for (const QByteArray& child : qAsConst(children)) {
        any = cleanRunTimeItem(fd.get(), child, path + QLatin1Char('/') + QFile::decodeName(child),
                               writes, result) ||
              any;
    }
    if (any) {
        ::unlinkat(parent, name.constData(), AT_REMOVEDIR); // fails while it holds the user's
    }
    return any;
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

// Removes one listed item. 0 when it is gone (or was never there) or stays
// as the user's (a folder where a file was installed, a folder that holds
// the user's files); else the error that kept it.
int removeItem(int root, const QString& path, Kind kind, const RunTimeWrites& writes,
               Result* result)
{
    const QStringList components = componentsOf(path);
    Descriptor parent(openParentOf(root, components));
    if (parent.get() < 0) {
        // A missing folder holds nothing of ours; a link (or a file of the
        // user's) on the way is not entered.
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? 0 : errno;
    }
    const QByteArray name = QFile::encodeName(components.last());
    switch (kind) {
    case Kind::File: {
        struct stat st
        {
        };
        if (::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(st.st_mode)) {
            return 0; // gone, or a folder of the user's where a file was installed
        }
        return ::unlinkat(parent.get(), name.constData(), 0) == 0 ? 0 : errno;
    }
    case Kind::Data:
        cleanRunTimeItem(parent.get(), name, path, writes, result);
        if (::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT ||
            errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR) {
            return 0;
        }
        return errno;
    case Kind::Folder:
        if (::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT ||
            errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR) {
            return 0;
        }
        return errno;
    }
    return 0;
}

bool isAtOrAbove(const QString& folder, const QString& inner)
{
    return folder == inner || folder == QLatin1String("/") ||
           inner.startsWith(folder + QLatin1Char('/'));
}

// The launcher folders the installer made, deepest first, once empty; only
// those at or below `launcherRoot`, so that a list that names another
// folder removes nothing there.
void removeLauncherFolders(QStringList folders, const QString& launcherRoot, const QString& home)
{
    const QString rootPath = QDir::cleanPath(launcherRoot);
    if (launcherRoot.isEmpty() || !QDir::isAbsolutePath(rootPath)) {
        return;
    }
    // The folders on the way to the menu's folder (~/.local/share, say) go
    // too when the installer made them; the home folder and above never.
    const auto onTheWay = [&](const QString& path) {
        return !home.isEmpty() && rootPath.startsWith(path + QLatin1Char('/')) &&
               !isAtOrAbove(path, home);
    };
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString& path : qAsConst(folders)) {
        if (path == rootPath || path.startsWith(rootPath + QLatin1Char('/')) || onTheWay(path)) {
            ::rmdir(QFile::encodeName(path).constData()); // fails unless empty
        }
    }
}

// The folders the installer made on the way to the installation folder,
// deepest first, once empty: only folders above it, and never the home
// folder or one above it.
void removeFoldersAbove(QStringList folders, const QString& folder, const QString& home)
{
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    const QString installation = QDir::cleanPath(folder);
    for (const QString& path : qAsConst(folders)) {
        if (installation.startsWith(path + QLatin1Char('/')) && path != QLatin1String("/") &&
            (home.isEmpty() || !isAtOrAbove(path, home))) {
            ::rmdir(QFile::encodeName(path).constData()); // fails unless empty
        }
    }
}

// What stays below `folder` that neither the installation nor its programs
// made, as paths relative to it, sorted: a listed folder or a run-time
// folder that stays is looked into (it holds something of the user's),
// anything else not listed is named. What is the installation's but could
// not be removed is reported apart (Result::left).
void collectKept(const QString& folder, const QString& prefix, const RunTimeWrites& writes,
                 bool inRunTimeFolder, QStringList* kept)
{
    const InstallManifest& manifest = *writes.manifest;
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = prefix + name;
        const QFileInfo info(QDir(folder).filePath(name));
        const bool realFolder = info.isDir() && !info.isSymLink();
        if (path == InstallManifest::FileName() ||
            (manifest.Files().contains(path) && !realFolder) ||
            (inRunTimeFolder && !realFolder && WrittenByPrograms(path, writes))) {
            continue;
        }
        const bool runTime = inRunTimeFolder || manifest.Data().contains(path);
        if (realFolder && (runTime || manifest.Folders().contains(path))) {
            const int before = kept->size();
            collectKept(info.filePath(), path + QLatin1Char('/'), writes, runTime, kept);
            if (kept->size() == before && runTime && !manifest.Data().contains(path)) {
                kept->append(path); // an empty folder of the user's
            }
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

bool WrittenByPrograms(const QString& path, const RunTimeWrites& writes)
{
    const InstallManifest& manifest = *writes.manifest;
    const QStringList parts = componentsOf(path);
    if (manifest.Files().contains(path)) {
        return true;
    }
    if (parts.size() < 2) {
        return false;
    }
    const QString first = parts.first();
    // The client's own folders in bin/: the logs it (and the update
    // program) recorded making there, and the pictures it downloads
    // (heads into skin/image/, gifts into skin/gift/).
    if (first == QLatin1String("bin")) {
        if (parts.size() == 3 && parts.at(1) == QLatin1String("log")) {
            const QString& name = parts.at(2);
            // A recorded log, or a rotated copy of one (its name, a dot and
            // the time it was put aside).
            return name == writtenrecord::fileName() || writes.logs.contains(name) ||
                   std::any_of(writes.logs.begin(), writes.logs.end(), [&](const QString& log) {
                       return name.startsWith(log + QLatin1Char('.')) &&
                              name.size() > log.size() + 1 && name.at(log.size() + 1).isDigit();
                   });
        }
        return parts.size() >= 4 && parts.at(1) == QLatin1String("skin") &&
               (parts.at(2) == QLatin1String("image") || parts.at(2) == QLatin1String("gift"));
    }
    // What an update staged in temp/, by name and digest as it recorded it.
    if (first == QLatin1String("temp")) {
        return writes.updates &&
               writes.updates->Staged(path, writes.folder + QLatin1Char('/') + path);
    }
    // The update program keeps the old copies of the installation's files
    // in backup/, each under its path below bin/ (or below the
    // installation folder), with its journal.
    if (first == QLatin1String("backup")) {
        const QString rest = QStringList(parts.mid(1)).join(QLatin1Char('/'));
        if (rest == QLatin1String("journal.txt") || rest == QLatin1String("journal.done")) {
            return true;
        }
        return manifest.Files().contains(QStringLiteral("bin/") + rest) ||
               manifest.Files().contains(rest);
    }
    return false;
}

bool LooksInstalled(const QString& folder)
{
    Descriptor root(openInstallation(folder));
    InstallManifest manifest;
    return root.get() >= 0 && manifest.Load(folder);
}

Result RemoveInstallation(const QString& folder, const QString& launcherRoot,
                          const std::function<void()>& removeLaunchers)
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
    RunTimeWrites writes;
    writes.manifest = &manifest;
    writes.updates = &updates;
    writes.logs = writtenrecord::read(folder + QStringLiteral("/bin/log"));
    writes.folder = folder;
    const auto remove = [&](const QString& path, Kind kind) {
        const int error = removeItem(root.get(), path, kind, writes, &result);
        if (error != 0) {
            addLeft(&result, path, error);
        } else {
            ++result.removed;
        }
    };
    // The programs and the records go last, the uninstaller itself at the
    // very end: cut short, the removal can be run again and finished.
    QStringList last = manifest.ListedPrograms();
    last.prepend(RecordedUpdates::FileName());
    for (const QString& path : manifest.Files()) {
        if (!last.contains(path)) {
            remove(path, Kind::File);
        }
    }
    for (const QString& path : manifest.Data()) {
        remove(path, Kind::Data);
    }
    if (removeLaunchers) {
        removeLaunchers();
    }
    // What could not be removed can be once its cause is mended: the
    // uninstaller then stays, to be run again.
    const QString uninstaller = InstallManifest::Programs().constLast();
    result.uninstallerKept = !result.left.isEmpty() && manifest.Files().contains(uninstaller);
    for (const QString& path : qAsConst(last)) {
        if (manifest.Files().contains(path) && !(result.uninstallerKept && path == uninstaller)) {
            remove(path, Kind::File);
        }
    }
    // The deepest folders first, so that a parent is empty when its turn comes.
    QStringList folders = manifest.Folders();
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString& path : folders) {
        remove(path, Kind::Folder);
    }
    const QString home = QDir::homePath();
    removeLauncherFolders(manifest.LauncherFolders(), launcherRoot, home);
    // The list stays only while something of the installation is still
    // there, for a second try; the user's files alone do not keep it.
    if (result.left.isEmpty()) {
        ::unlinkat(root.get(), QFile::encodeName(InstallManifest::FileName()).constData(), 0);
        result.folderGone = ::rmdir(QFile::encodeName(folder).constData()) == 0;
    }
    if (result.folderGone) {
        removeFoldersAbove(manifest.FoldersAbove(), folder, home);
    } else {
        collectKept(folder, QString(), writes, false, &result.kept);
    }
    return result;
}

} // namespace Uninstall
