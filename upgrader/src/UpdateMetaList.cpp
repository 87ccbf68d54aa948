/*
 * Reads an XML file list into MetaItem records and refuses the whole list when one entry breaks a
 * rule. For an Item directly under a FileList, readMetaItems checks that the three attributes are
 * there, then the path and file name, then the digest. The small predicates hold these rules, and
 * the caller receives the items only after the last one has passed.
 */
#include "UpdateMetaList.h"

#include "DownloadFileName.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace upgrader::detail {

namespace {

bool isPlainSegment(const QString& segment)
{
    // A name that safeFileName would change is refused, not quietly renamed. Barring the
    // placeholder here means it can stand only at the front of a path.
    return !segment.isEmpty() && commonutil::safeFileName(segment) == segment &&
           !segment.contains(QLatin1Char(':')) && !segment.contains(versionPlaceholder());
}

} // namespace

QString versionPlaceholder()
{
    return QStringLiteral("%VERSION%");
}

bool MetaItem::isRootItem() const
{
    return path == versionPlaceholder();
}

bool isSafeItemFileName(const QString& fileName)
{
    return isPlainSegment(fileName);
}

bool isSafeItemPath(const QString& path)
{
    if (path == versionPlaceholder()) {
        return true;
    }
    const QString binFolder = versionPlaceholder() + QStringLiteral("/bin");
    // The added slash keeps out "%VERSION%/binary", which also begins with "%VERSION%/bin".
    if (path != binFolder && !path.startsWith(binFolder + QLatin1Char('/'))) {
        return false;
    }
    // "%VERSION%/bin/a/b" leaves "/a/b", which splits into "", "a" and "b". A doubled or trailing
    // slash gives a further empty part, and isPlainSegment refuses that.
    const QStringList below = path.mid(binFolder.size()).split(QLatin1Char('/'));
    // The text after "%VERSION%/bin" is empty or starts with "/", so the
    // first part of the split is always empty.
    for (int i = 1; i < below.size(); ++i) {
        if (!isPlainSegment(below.at(i))) {
            return false;
        }
    }
    return true;
}

bool isMd5Text(const QString& text)
{
    // Upper-case digits are refused, so a digest can be compared as plain text with the lower-case
    // output of toHex.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(text).hasMatch();
}

bool isSafeVersion(const QString& version)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // Both names consist of permitted characters but mean folders, so the pattern alone would let
    // them through.
    return pattern.match(version).hasMatch() && version != QLatin1String(".") &&
           version != QLatin1String("..");
}

MetaListError readMetaItems(const QString& file, QList<MetaItem>* items)
{
    // Clearing first leaves the caller with an empty list on every error return.
    items->clear();
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        return MetaListError::Unreadable;
    }
    QDomDocument document;
    if (!document.setContent(&input)) {
        return MetaListError::NotXml;
    }
    // Items are gathered here and handed over at the end, so a refusal halfway gives the caller no
    // partial list.
    QList<MetaItem> read;
    const QDomNodeList lists = document.elementsByTagName(QStringLiteral("FileList"));
    for (int l = 0; l < lists.size(); ++l) {
        const QDomNodeList children = lists.at(l).childNodes();
        for (int c = 0; c < children.size(); ++c) {
            const QDomElement item = children.at(c).toElement();
            // Comments and text between the items turn into null elements and are skipped, as are
            // other tags.
            if (item.isNull() || item.tagName() != QLatin1String("Item")) {
                continue;
            }
            const QString pathKey = QStringLiteral("Path");
            const QString nameKey = QStringLiteral("FileName");
            const QString md5Key = QStringLiteral("MD5");
            if (!item.hasAttribute(pathKey) || !item.hasAttribute(nameKey) ||
                !item.hasAttribute(md5Key)) {
                return MetaListError::MissingAttribute;
            }
            MetaItem entry{item.attribute(pathKey), item.attribute(nameKey),
                           item.attribute(md5Key)};
            if (!isSafeItemPath(entry.path) || !isSafeItemFileName(entry.fileName)) {
                return MetaListError::UnsafeName;
            }
            if (!isMd5Text(entry.md5)) {
                return MetaListError::BadDigest;
            }
            read.append(entry);
        }
    }
    *items = read;
    // A document without any FileList or Item also ends here, with an empty list and no error.
    return MetaListError::None;
}

} // namespace upgrader::detail
