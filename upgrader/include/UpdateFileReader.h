#pragma once

#include "UpgraderExport.h"

#include <QString>

#include <memory>

class QDomDocument;
class QFile;

// Reads a file list ("local.xml" or "meta.xml") and answers whether a file
// is listed with a given digest. Keys and digests compare as case-sensitive
// text.
class UPGRADER_EXPORT UpdateFileReader
{
public:
    UpdateFileReader();
    ~UpdateFileReader();
    UpdateFileReader(const UpdateFileReader&) = delete;
    UpdateFileReader& operator=(const UpdateFileReader&) = delete;

    // Opens and parses the list; a reader that is still open is closed
    // first. False when the file cannot be opened or is no well-formed XML.
    bool open(const QString& path);
    void close();

    // Whether the first Item whose Path + "/" + FileName equals the key
    // carries this MD5. Later Items with the same key are never looked at;
    // false when no Item has the key.
    bool hasSameFile(const QString& key, const QString& md5) const;

    // The "Version" attribute of the first FileList; empty when there is none.
    QString fileListVersion() const;

private:
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QDomDocument> m_document;
};
