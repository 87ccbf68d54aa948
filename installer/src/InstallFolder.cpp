/*
 * Decides whether a folder may take the installation and words the messages for the user. Judge
 * sorts a folder into a Verdict, with IsProtected as its first test, and ProposedFolder runs its
 * own candidates through Judge so that it does not suggest a folder that would be refused in turn.
 * Protection is tested on real paths, so a link to a system folder is treated like that folder.
 */
#include "InstallFolder.h"

#include "InstallManifest.h"
#include "InstallPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace InstallFolder {

namespace {

// The folders of the system: installing into one of them would mix the
// installation with the system's files.
// clang-format off
const char* const kSystemFolders[] = {
    "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib32", "/lib64", "/libx32",
    "/lost+found", "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/sbin", "/snap",
    "/srv", "/sys", "/tmp", "/usr", "/var",
    "/usr/bin", "/usr/games", "/usr/include", "/usr/lib", "/usr/lib32", "/usr/lib64",
    "/usr/libexec", "/usr/local", "/usr/local/bin", "/usr/local/lib", "/usr/local/sbin",
    "/usr/local/share", "/usr/sbin", "/usr/share", "/usr/src",
    "/var/cache", "/var/lib", "/var/log", "/var/tmp",
};
// clang-format on

// Trees that hold no place for programs at all: nothing below them either.
const char* const kSystemTrees[] = {"/boot", "/dev", "/etc", "/proc", "/run", "/sys"};

// The folder's real path: the deepest part of it that exists with its links
// resolved, followed by the rest as written (cleaned).
QString realPath(const QString& folder)
{
    // Made absolute first, so that the loop below, which cuts one part at a time from the end,
    // reaches "/" at the latest.
    const QString clean = QDir::cleanPath(
        QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder));
    QString existing = clean;
    QString rest;
    // With /opt a link to /data/opt and nothing below it yet, /opt/a/b splits into /opt and "/a/b"
    // and gives /data/opt/a/b.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        rest = existing.mid(slash) + rest;
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // Cleaned once more because an existing part of "/" and a rest of "/a" join to "//a".
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// The added '/' keeps /etc from counting as above /etcetera. The root needs its own test, as it
// already ends in '/'.
bool isAtOrAbove(const QString& folder, const QString& inner)
{
    return folder == inner || folder == QLatin1String("/") ||
           inner.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool IsProtected(const QString& folder, const QString& home)
{
    const QString real = realPath(folder);
    // An exact match only: /opt is refused, /opt/Lumo is not. The trees below also refuse what
    // lies inside them.
    for (const char* system : kSystemFolders) {
        if (real == QLatin1String(system)) {
            return true;
        }
    }
    for (const char* tree : kSystemTrees) {
        if (isAtOrAbove(QLatin1String(tree), real)) {
            return true;
        }
    }
    // Refuses the home folder and what is above it, not what is below: with /home/user as home,
    // /home/user/apps passes. An empty home must be skipped, since realPath would turn it into the
    // current folder.
    return real == QLatin1String("/") || (!home.isEmpty() && isAtOrAbove(real, realPath(home)));
}

Verdict Judge(const QString& folder, const QString& home)
{
    if (IsProtected(folder, home)) {
        return Verdict::Refused;
    }
    const QFileInfo info(folder);
    // A link whose target is missing does not exist for QFileInfo, yet the name is taken: it goes
    // on to the isDir test and ends as NotAFolder.
    if (!info.exists() && !info.isSymLink()) {
        return Verdict::Fresh;
    }
    if (!info.isDir()) {
        return Verdict::NotAFolder;
    }
    // Hidden and System make dot files, broken links and special files count too, so that a folder
    // holding nothing else is not taken for a fresh one.
    if (QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                             QDir::NoDotAndDotDot)) {
        return Verdict::Fresh;
    }
    InstallManifest earlier;
    // A manifest that Load refuses counts as none, and the folder is then Occupied.
    return earlier.Load(folder) ? Verdict::Earlier : Verdict::Occupied;
}

// Tries the product folder inside the refused one, then the one in dataFolder; empty when neither
// is accepted. For a refused home folder the first fits, while for /usr it is not below home and
// the second is tried. An Occupied folder may be proposed as well.
QString ProposedFolder(const QString& refused, const QString& home, const QString& dataFolder)
{
    const auto accepted = [&](const QString& candidate) {
        const Verdict verdict = Judge(candidate, home);
        return verdict != Verdict::Refused && verdict != Verdict::NotAFolder;
    };
    const QString product = QLatin1String(InstallPaths::kProductFolder);
    // Below the home folder the user may write; a system folder's
    // sub-folder would be refused, or could not be written.
    const QString inside = InstallPaths::Join(QDir::cleanPath(refused), product);
    const QString realHome = realPath(home);
    if (!home.isEmpty() && realPath(inside).startsWith(realHome + QLatin1Char('/')) &&
        accepted(inside)) {
        return inside;
    }
    if (!dataFolder.isEmpty()) {
        const QString data = InstallPaths::Join(QDir::cleanPath(dataFolder), product);
        if (accepted(data)) {
            return data;
        }
    }
    return {};
}

QString RefusedText(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    const QString proposed = ProposedFolder(
        clean, QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    const QString refused = QString::fromUtf8("不能安装到 %1：这是系统目录或主目录。")
                                .arg(QDir::toNativeSeparators(clean));
    if (proposed.isEmpty()) {
        return refused + QString::fromUtf8("请选择其他安装目录。");
    }
    // arg fills in this second sentence alone, so a "%1" in the refused folder's own name stays as
    // it is.
    return refused +
           QString::fromUtf8("请选择其他安装目录，例如 %1。").arg(QDir::toNativeSeparators(proposed));
}

QString NotAFolderText(const QString& folder)
{
    return QString::fromUtf8("%1 不是目录，请选择其他安装目录。")
        .arg(QDir::toNativeSeparators(folder));
}

// The text promises that files already there are kept unless an installed file has the same name.
// It must stay true to what installing and uninstalling do, so change them together.
QString OccupiedQuestion(const QString& folder)
{
    return QString::fromUtf8("目录 %1 中已有文件，但不是Lumo直播的安装目录。\n"
                             "仍要安装到这个目录吗？其中原有的文件在安装和卸载时都会保留，"
                             "只有与安装文件同名的文件会被替换。")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace InstallFolder
