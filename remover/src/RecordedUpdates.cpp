/*
 * Parses the line-based update record into lists and a digest table, then answers from that memory
 * alone, so the record file itself may be gone by then. Load fills the fields and the const
 * methods only read them. AddTo hands relative paths to the manifest, which does their removal,
 * while RemoveDownloads deletes absolute paths itself. Files are deleted by digest or by name
 * within a known folder, and folders only by rmdir, which spares anything that still holds an
 * entry.
 */
#include "RecordedUpdates.h"

#include "InstallManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const char kHeader[] = "# Lumo update record 1";

// A download folder in its one spelling, not the root.
bool plainFolder(const QString& path)
{
    // Refuses "/a/", "/a//b" and "/a/../b", so the prefix tests in RemoveDownloads can compare
    // plain text.
    return path.size() > 1 && QDir::isAbsolutePath(path) && !path.contains(QChar(0)) &&
           QDir::cleanPath(path) == path;
}

// A real folder (no link on the way is entered by the calls below, which
// name entries of it only).
bool realFolder(const QString& path)
{
    const QFileInfo info(path);
    // The canonical path has every link resolved, so a link higher up also makes it differ, not
    // just one at the end.
    return info.isDir() && !info.isSymLink() && info.canonicalFilePath() == path;
}

void removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // isFile() follows links, so isSymLink() is asked too: a dangling link still goes, and unlink
    // takes the link, not its target. Folders are left alone.
    if (info.isSymLink() || info.isFile()) {
        ::unlink(QFile::encodeName(path).constData());
    }
}

QString fileMd5(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        // An unreadable file yields an empty digest, which matches no entry because Load drops
        // those without one.
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString RecordedUpdates::FileName()
{
    return QStringLiteral("update.record");
}

RecordedUpdates RecordedUpdates::Load(const QString& folder)
{
    RecordedUpdates read;
    QFile file(QDir(folder).filePath(FileName()));
    constexpr qint64 kMaxSize = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSize) {
        return read;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != kHeader) {
        return read;
    }
    read.m_present = true;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const int space = line.indexOf(' ');
        // Skips lines without a kind, including the empty piece after the final newline.
        if (space <= 0) {
            continue;
        }
        const QByteArray kind = line.left(space);
        const QByteArray raw = line.mid(space + 1);
        const QString item = QString::fromUtf8(raw.constData(), raw.size());
        if (kind == "file") {
            read.m_files.append(item);
        } else if (kind == "dir") {
            read.m_folders.append(item);
        } else if (kind == "staged" || kind == "download") {
            // Only the first space cuts, so names may hold spaces: "staged 0a1b temp/x y" gives
            // the digest "0a1b" and the path "temp/x y".
            const int cut = item.indexOf(QLatin1Char(' '));
            const QString md5 = item.left(cut);
            const QString path = item.mid(cut + 1);
            if (cut <= 0 || md5.isEmpty()) {
                continue;
            }
            if (kind == "staged") {
                read.m_staged.insert(path, md5);
            } else if (plainFolder(path)) {
                read.m_fetched.append({path, md5});
            }
        } else if ((kind == "cache" || kind == "cache-made") && plainFolder(item)) {
            (kind == "cache" ? read.m_downloads : read.m_madeDownloads).append(item);
        }
    }
    return read;
}

void RecordedUpdates::AddTo(InstallManifest* manifest) const
{
    if (!m_present) {
        return;
    }
    for (const QString& path : m_files) {
        manifest->AddFile(path);
    }
    for (const QString& path : m_folders) {
        manifest->AddFolder(path);
    }
    // Listed only when the header matched; RemoveInstallation keeps this name among its last
    // removals, so an interrupted run can load it again.
    manifest->AddFile(FileName());
}

bool RecordedUpdates::Staged(const QString& path, const QString& absolute) const
{
    const auto it = m_staged.constFind(path);
    if (it != m_staged.constEnd()) {
        return fileMd5(absolute) == *it;
    }
    for (const char* partial : {".tmp", ".cfg"}) {
        // Both endings are four characters long, which chopped(4) relies on: "temp/a.zip.tmp" is
        // looked up as "temp/a.zip". The partial's bytes are not compared.
        if (path.endsWith(QLatin1String(partial)) && m_staged.contains(path.chopped(4))) {
            return true;
        }
    }
    return false;
}

void RecordedUpdates::RemoveDownloads() const
{
    // A download the record names with a digest goes only while it has it;
    // one without (a list, fetched anew each time) by its name alone, and
    // only inside one of the manager's own folders.
    const auto insideDownloads = [this](const QString& path) {
        for (const QString& folder : m_downloads + m_madeDownloads) {
            // The added slash keeps "/d/cache2/x" out of "/d/cache", and a folder does not count
            // as inside itself.
            if (path.startsWith(folder + QLatin1Char('/'))) {
                return true;
            }
        }
        return false;
    };
    // Runs before the folders are cleared, since a made folder can only go once these files have
    // left it.
    for (const auto& [path, md5] : m_fetched) {
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile() || !realFolder(info.path())) {
            continue;
        }
        if (md5 == QLatin1String("-") ? insideDownloads(path) : fileMd5(path) == md5) {
            removeEntry(path);
            // For "/d/cache/pkg/list" this lets "/d/cache/pkg" go; for "/d/cache/list" the parent
            // is the download folder itself, which is left to the loops below.
            if (info.path() != QDir::cleanPath(info.path()) || !insideDownloads(info.path())) {
                continue;
            }
            QDir().rmdir(info.path()); // a folder of its own there (the package's list), once empty
        }
    }
    const auto clear = [](const QString& folder) {
        if (!realFolder(folder)) {
            return;
        }
        removeEntry(folder + QStringLiteral("/local.xml"));
        removeEntry(folder + QStringLiteral("/meta.xml"));
        // The manager's holding folder for new root files and the copies
        // of the ones they replace.
        const QString holding = folder + QStringLiteral("/rootfiles");
        if (realFolder(holding)) {
            // Subfolders are not listed, so one inside makes the rmdir below fail and the holding
            // folder stays.
            const QStringList names =
                QDir(holding).entryList(QDir::Files | QDir::System | QDir::Hidden);
            for (const QString& name : names) {
                removeEntry(holding + QLatin1Char('/') + name);
            }
            QDir().rmdir(holding);
        }
    };
    for (const QString& folder : m_downloads) {
        clear(folder);
    }
    for (const QString& folder : m_madeDownloads) {
        clear(folder);
        QDir().rmdir(folder); // only when empty
    }
}
