/*
 * Builds an XML list of the files below a folder, with their MD5 digests. A session starts with
 * open; the write methods then add nodes to a document in memory, and save puts it into the file
 * and ends the session. Without an open document the write methods and save return without doing
 * anything.
 */
#include "UpdateFileWriter.h"

#include "UpdateFileTool.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QString kPlaceholder = QStringLiteral("%VERSION%");

// The Path of a file's folder: the root at its front becomes the
// placeholder. Only the front is replaced, so a folder deeper down that
// happens to repeat the root's text keeps its name.
QString listedPath(const QString& folder, const QString& root)
{
    // With root "/a/b", the folder "/a/b/bin" becomes "%VERSION%/bin", while "/a/bc" stays as it
    // is because the slash is part of the test. The root has to come without a trailing slash to
    // match.
    if (folder == root) {
        return kPlaceholder;
    }
    if (folder.startsWith(root + QLatin1Char('/'))) {
        return kPlaceholder + folder.mid(root.size());
    }
    return folder;
}

} // namespace

UpdateFileWriter::UpdateFileWriter() = default;

UpdateFileWriter::~UpdateFileWriter() = default;

bool UpdateFileWriter::open(const QString& path)
{
    const QFileInfo info(path);
    if (!info.dir().exists() && !QDir().mkpath(info.absolutePath())) {
        return false;
    }
    m_file = std::make_unique<QFile>(path);
    m_document = std::make_unique<QDomDocument>();
    // An existing file is emptied here already, not at save. On failure both members are dropped,
    // so later calls see no session.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_document.reset();
        m_file.reset();
        return false;
    }
    return true;
}

void UpdateFileWriter::writeDeclaration()
{
    if (!m_document) {
        return;
    }
    // This has to be the document's first node; save takes the encoding from it.
    m_document->appendChild(m_document->createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'")));
}

void UpdateFileWriter::writeFileList(const QString& root, const QString& version)
{
    if (!m_document) {
        return;
    }
    writeDeclaration();
    QDomElement list = m_document->createElement(QStringLiteral("FileList"));
    list.setAttribute(QStringLiteral("Version"), version);
    m_document->appendChild(list);

    // A missing folder still leaves a list that carries the version but no items.
    if (!QDir(root).exists()) {
        return;
    }
    const UpdateFileTool tool;
    // The pattern takes names that contain a dot; symbolic links are left out.
    QDirIterator walk(root, {QStringLiteral("*.*")}, QDir::Files | QDir::NoSymLinks,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo file = walk.fileInfo();
        QDomElement item = m_document->createElement(QStringLiteral("Item"));
        item.setAttribute(QStringLiteral("FileName"), file.fileName());
        item.setAttribute(QStringLiteral("Path"), listedPath(file.path(), root));
        // fileMd5 returns an empty string for a file it cannot read, and the item is listed all
        // the same. readMetaItems refuses such an entry as BadDigest.
        item.setAttribute(QStringLiteral("MD5"), tool.fileMd5(file.absoluteFilePath()));
        list.appendChild(item);
    }
}

void UpdateFileWriter::writeSummary()
{
    if (!m_document) {
        return;
    }
    QDomElement summary = m_document->createElement(QStringLiteral("Summary"));
    summary.setAttribute(QStringLiteral("ProductName"), QStringLiteral("Lumo"));
    summary.setAttribute(QStringLiteral("ProductVersion"), QStringLiteral("Lumo"));
    summary.setAttribute(QStringLiteral("VerifyMethod"), QStringLiteral("MD5"));
    summary.setAttribute(QStringLiteral("LastUpdate"), QDateTime::currentDateTime().toString(
                                                           QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    m_document->appendChild(summary);
}

void UpdateFileWriter::save()
{
    if (!m_document || !m_file || !m_file->isOpen()) {
        return;
    }
    {
        // The stream only borrows the file, so the inner scope ends it before the file is closed
        // and deleted.
        QTextStream out(m_file.get());
        m_document->save(out, 4, QDomNode::EncodingFromDocument);
        out.flush();
    }
    m_file->close();
    m_document.reset();
    m_file.reset();
}
