/*
 * Holds the record's items in memory without duplicates and turns them into line-based text and
 * back. Lines read by fromText() go through the same add functions that callers use, so both get
 * the same path cleaning and checks. To merge a run into a stored record, call load() first, then
 * the add functions, then save(): a load() that reads the file discards what the object held.
 */
#include "UpdateRecord.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

void addOnce(QStringList* list, const QString& item)
{
    if (!item.isEmpty() && !list->contains(item)) {
        list->append(item);
    }
}

} // namespace

QString UpdateRecord::FileName()
{
    return QStringLiteral("update.record");
}

QByteArray UpdateRecord::Header()
{
    return QByteArrayLiteral("# Lumo update record 1");
}

void UpdateRecord::addFile(const QString& path)
{
    addOnce(&m_files, QDir::cleanPath(path));
}

void UpdateRecord::addFolder(const QString& path)
{
    addOnce(&m_folders, QDir::cleanPath(path));
}

void UpdateRecord::addCache(const QString& folder, bool made)
{
    const QString clean = QDir::cleanPath(folder);
    if (!QDir::isAbsolutePath(clean)) {
        return;
    }
    // A folder is in at most one of the two lists, in whatever order the calls come: "/a" added as
    // not made and then as made moves to m_madeCaches, and a later call with false leaves it
    // there.
    if (made || m_madeCaches.contains(clean)) {
        m_caches.removeAll(clean);
        addOnce(&m_madeCaches, clean);
    } else {
        addOnce(&m_caches, clean);
    }
}

void UpdateRecord::addStaged(const QString& path, const QString& md5)
{
    const QString clean = QDir::cleanPath(path);
    // The digest is written before the path and ends at the first space, so it must hold none
    // itself; the path may.
    if (!clean.isEmpty() && !QDir::isAbsolutePath(clean) && !md5.isEmpty() &&
        !md5.contains(QLatin1Char(' '))) {
        m_staged.insert(clean, md5);
    }
}

void UpdateRecord::addDownload(const QString& absolutePath, const QString& md5)
{
    const QString clean = QDir::cleanPath(absolutePath);
    if (QDir::isAbsolutePath(clean) && !md5.contains(QLatin1Char(' '))) {
        // The "-" keeps the digest field filled, as fromText() skips a line whose digest is empty.
        // A repeated path takes the newer digest.
        m_downloads.insert(clean, md5.isEmpty() ? QStringLiteral("-") : md5);
    }
}

QByteArray UpdateRecord::toText() const
{
    QByteArray text = Header() + '\n';
    const auto add = [&text](const char* kind, QStringList items) {
        items.sort(); // one spelling of the same record, whatever the order of the runs
        for (const QString& item : qAsConst(items)) {
            text += QByteArray(kind) + ' ' + item.toUtf8() + '\n';
        }
    };
    add("file", m_files);
    add("dir", m_folders);
    add("cache", m_caches);
    add("cache-made", m_madeCaches);
    // QMap: in key order, one spelling whatever the order of the runs.
    const auto addWithDigest = [&text](const char* kind, const QMap<QString, QString>& items) {
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            text += QByteArray(kind) + ' ' + it.value().toUtf8() + ' ' + it.key().toUtf8() + '\n';
        }
    };
    addWithDigest("staged", m_staged);
    addWithDigest("download", m_downloads);
    return text;
}

bool UpdateRecord::fromText(const QByteArray& text)
{
    *this = UpdateRecord();
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != Header()) {
        return false;
    }
    UpdateRecord read;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        const int space = line.indexOf(QLatin1Char(' '));
        // Skips the empty piece after the last newline too. Lines of an unknown kind match no
        // branch below and are gone after the next save().
        if (space <= 0) {
            continue;
        }
        const QString kind = line.left(space);
        const QString item = line.mid(space + 1);
        if (kind == QLatin1String("file")) {
            read.addFile(item);
        } else if (kind == QLatin1String("dir")) {
            read.addFolder(item);
        } else if (kind == QLatin1String("cache") || kind == QLatin1String("cache-made")) {
            read.addCache(item, kind == QLatin1String("cache-made"));
        } else if (kind == QLatin1String("staged") || kind == QLatin1String("download")) {
            // For "staged ab12 temp/my file" the item is "ab12 temp/my file": cut is 4, the digest
            // "ab12" and the path "temp/my file".
            const int cut = item.indexOf(QLatin1Char(' '));
            const QString md5 = item.left(cut);
            const QString path = item.mid(cut + 1);
            if (cut <= 0) {
                continue;
            }
            if (kind == QLatin1String("staged")) {
                read.addStaged(path, md5);
            } else {
                read.addDownload(path, md5 == QLatin1String("-") ? QString() : md5);
            }
        }
    }
    *this = read;
    return true;
}

bool UpdateRecord::load(const QString& root)
{
    QFile file(root + QLatin1Char('/') + FileName());
    constexpr qint64 kMaxSize = 16 * 1024 * 1024;
    // Failing here leaves the object as it was, unlike a wrong header, which empties it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSize) {
        return false;
    }
    return fromText(file.readAll());
}

bool UpdateRecord::save(const QString& root) const
{
    QSaveFile file(root + QLatin1Char('/') + FileName());
    const QByteArray text = toText();
    // QSaveFile replaces the old record only in commit(), which a failed or short write never
    // reaches.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}
