/*
 * Answers questions about an XML file list: whether it holds a file with a given MD5, and which
 * version it names. open parses the file into a document that is kept until close; without one the
 * queries return false or an empty string.
 */
#include "UpdateFileReader.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>

UpdateFileReader::UpdateFileReader() = default;

UpdateFileReader::~UpdateFileReader()
{
    close();
}

bool UpdateFileReader::open(const QString& path)
{
    // Dropping the former list first means that a failed open leaves the reader empty instead of
    // answering from old data.
    close();
    m_file = std::make_unique<QFile>(path);
    m_document = std::make_unique<QDomDocument>();
    if (!m_file->open(QIODevice::ReadOnly)) {
        close();
        return false;
    }
    if (!m_document->setContent(m_file.get())) {
        close();
        return false;
    }
    return true;
}

void UpdateFileReader::close()
{
    if (m_file) {
        m_file->close();
    }
    m_document.reset();
    m_file.reset();
}

bool UpdateFileReader::hasSameFile(const QString& key, const QString& md5) const
{
    if (!m_document) {
        return false;
    }
    const QDomNodeList items = m_document->elementsByTagName(QStringLiteral("Item"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement item = items.at(i).toElement();
        // Path "%VERSION%/bin" and FileName "a.dll" give the key "%VERSION%/bin/a.dll".
        const QString itemKey = item.attribute(QStringLiteral("Path")) + QLatin1Char('/') +
                                item.attribute(QStringLiteral("FileName"));
        if (itemKey == key) {
            // The first entry with this key decides, and the digests are compared
            // case-sensitively.
            return item.attribute(QStringLiteral("MD5")) == md5;
        }
    }
    return false;
}

QString UpdateFileReader::fileListVersion() const
{
    if (!m_document) {
        return QString();
    }
    const QDomNodeList lists = m_document->elementsByTagName(QStringLiteral("FileList"));
    if (lists.isEmpty()) {
        return QString();
    }
    return lists.at(0).toElement().attribute(QStringLiteral("Version"));
}
