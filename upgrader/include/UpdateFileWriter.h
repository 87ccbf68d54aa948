#pragma once

#include "UpgraderExport.h"

#include <QString>

#include <memory>

class QDomDocument;
class QFile;

// Writes the list of the installed files ("local.xml"): an XML declaration,
// one FileList with the version and one Item (FileName, Path, MD5) per file
// of the client's root. Saved as UTF-8 with an indent of four spaces.
class UPGRADER_EXPORT UpdateFileWriter
{
public:
    UpdateFileWriter();
    ~UpdateFileWriter();
    UpdateFileWriter(const UpdateFileWriter&) = delete;
    UpdateFileWriter& operator=(const UpdateFileWriter&) = delete;

    // Creates the containing folder when missing and opens the file for
    // writing, truncating it. True when the file is open.
    bool open(const QString& path);

    // Each of these does nothing on a writer that is not open.
    void writeDeclaration();
    void writeFileList(const QString& root, const QString& version);
    void writeSummary();
    void save();

private:
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QDomDocument> m_document;
};
