/*
 * Reads the list of a staged update and compares a staging folder with it. Load() bounds the
 * file's size and hands the bytes to FromText(), which replaces the object only when the whole
 * text has passed, so a refused list leaves the earlier contents as they were. mismatch() then
 * checks the listed files on disk and last looks for staged files that the list does not name.
 */
#include "StagedList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

bool plainRelative(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QChar(0))) {
        return false;
    }
    // The split keeps empty parts, so "a//b" and "a/" are refused just as "../a" is.
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// Upper-case digits are refused, because mismatch() compares the text with the lower-case output
// of toHex().
bool isMd5(const QString& text)
{
    static const QString digits = QStringLiteral("0123456789abcdef");
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return digits.contains(c); });
}

QString fileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An empty result cannot equal a listed digest, which has 32 digits, so an unreadable file
        // shows up as a mismatch.
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) {
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString StagedList::PathFor(const QString& staging)
{
    return QDir::cleanPath(staging) + QLatin1Char('/') + FileName();
}

QString StagedList::FileName()
{
    return QStringLiteral(".staged.list");
}

QByteArray StagedList::Header()
{
    return QByteArrayLiteral("# Lumo staged files 1");
}

bool StagedList::FromText(const QByteArray& text)
{
    StagedList read;
    const QList<QByteArray> lines = text.split('\n');
    // The whole first line must match, so even a carriage return at its end refuses the list.
    if (lines.isEmpty() || lines.first() != Header()) {
        return false;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i).constData(), lines.at(i).size());
        if (line.isEmpty()) {
            continue;
        }
        const int space = line.indexOf(QLatin1Char(' '));
        // Refuses a line without a space as well as one that begins with it.
        if (space <= 0) {
            return false;
        }
        const QString kind = line.left(space);
        const QString rest = line.mid(space + 1);
        if (kind == QLatin1String("version")) {
            read.m_version = rest;
        } else if (kind == QLatin1String("file")) {
            const QStringList fields = rest.split(QLatin1Char(' '));
            if (fields.size() < 3) {
                return false;
            }
            File file;
            bool number = false;
            file.md5 = fields.at(0);
            file.size = fields.at(1).toLongLong(&number);
            // Taken from the raw text, not from the fields, so that spaces in the path survive.
            // The 2 is for the two separators: with a digest of 32 characters and size "120" the
            // path starts at 37.
            file.path = rest.mid(fields.at(0).size() + fields.at(1).size() + 2);
            if (!isMd5(file.md5) || !number || file.size < 0 || !plainRelative(file.path)) {
                return false;
            }
            read.m_files.append(file);
        } else if (kind == QLatin1String("root")) {
            // A root file is a bare name directly in the client's folder, so a slash is refused
            // too.
            if (!plainRelative(rest) || rest.contains(QLatin1Char('/'))) {
                return false;
            }
            read.m_rootFiles.append(rest);
        } else if (kind == QLatin1String("cache") || kind == QLatin1String("cache-made")) {
            // The folder must already be in its cleaned form: "/a/../b" and "/a/" are refused, and
            // so is the file system's root.
            if (!QDir::isAbsolutePath(rest) || QDir::cleanPath(rest) != rest || rest == "/") {
                return false;
            }
            read.m_cacheFolder = rest;
            read.m_cacheMade = kind == QLatin1String("cache-made");
        } else {
            // One unknown kind refuses the whole list, so a new kind of line needs a branch here
            // before a list may hold it.
            return false;
        }
    }
    *this = read;
    return true;
}

bool StagedList::Load(const QString& path)
{
    QFile file(path);
    // Far larger than any real list: a huge file is not ours.
    constexpr qint64 kMaxSize = 16 * 1024 * 1024;
    // The size is tested before readAll() takes the file into memory; exactly 16 MiB still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSize) {
        return false;
    }
    return FromText(file.readAll());
}

QString StagedList::mismatch(const QString& staging, const QStringList& stagedFiles) const
{
    QSet<QString> listed;
    for (const File& file : m_files) {
        listed.insert(file.path);
        const QFileInfo info(staging + QLatin1Char('/') + file.path);
        // isFile() follows links, so a link to a regular file needs the second test to be refused.
        if (!info.isFile() || info.isSymLink()) {
            return QStringLiteral("缺少文件 %1").arg(file.path);
        }
        // The cheap size test comes first and spares hashing a file that already differs.
        if (info.size() != file.size) {
            return QStringLiteral("文件大小不符 %1").arg(file.path);
        }
        if (fileMd5(info.filePath()) != file.md5) {
            return QStringLiteral("文件校验不符 %1").arg(file.path);
        }
    }
    // These paths must be relative to the staging folder and '/' separated like the listed ones,
    // since they are compared as text.
    for (const QString& path : stagedFiles) {
        if (!listed.contains(path)) {
            return QStringLiteral("多出文件 %1").arg(path);
        }
    }
    return QString();
}
