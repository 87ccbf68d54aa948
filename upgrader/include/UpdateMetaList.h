#pragma once

#include "UpgraderExport.h"

#include <QList>
#include <QString>

// Reading the server's file list ("meta.xml") with the checks that keep a
// received list from steering any file outside the client's root or its
// staging folder.
namespace upgrader::detail {

// The placeholder that stands for the client's root in a list's Paths.
UPGRADER_EXPORT QString versionPlaceholder();

struct MetaItem
{
    QString path;     // "%VERSION%" or "%VERSION%/bin[/...]"
    QString fileName; // a plain file name
    QString md5;      // 32 lower-case hexadecimal digits

    QString key() const { return path + QLatin1Char('/') + fileName; }
    bool isRootItem() const;
};

enum class MetaListError
{
    None,
    Unreadable,       // the file cannot be opened
    NotXml,           // no well-formed XML
    MissingAttribute, // an Item without Path, FileName or MD5
    UnsafeName,       // a Path or FileName that could leave the target folder
    BadDigest,        // an MD5 that is not 32 lower-case hexadecimal digits
};

// Every Item child of every FileList element, in document order. Any Item
// that is refused refuses the whole list: a partial update is worse than
// none.
UPGRADER_EXPORT MetaListError readMetaItems(const QString& file, QList<MetaItem>* items);

// A FileName is one plain name: no separators, no drive, not "." or "..".
UPGRADER_EXPORT bool isSafeItemFileName(const QString& fileName);
// A Path is the placeholder alone (a file of the root) or lies below
// "%VERSION%/bin"; each further segment is a plain name.
UPGRADER_EXPORT bool isSafeItemPath(const QString& path);
UPGRADER_EXPORT bool isMd5Text(const QString& text);
// A version names a folder on the file server: letters, digits, ".", "-",
// "_" only, and not "." or "..".
UPGRADER_EXPORT bool isSafeVersion(const QString& version);

} // namespace upgrader::detail
