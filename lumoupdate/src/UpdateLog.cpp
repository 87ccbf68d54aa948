/*
 * Appends messages to the log file, which is opened and closed again within each write(), so no
 * handle is kept between calls.
 */
#include "UpdateLog.h"

#include "WrittenRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <utility>

UpdateLog::UpdateLog(QString file) : m_file(std::move(file)) {}

void UpdateLog::write(const QString& message, int line) const
{
    // Opening for append creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QFile file(m_file);
    // Comes before open(), which would already have created a missing file.
    writtenrecord::recordIfNew(QDir::cleanPath(QFileInfo(m_file).absoluteFilePath()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    const QString time = QLocale::system().toString(QDateTime::currentDateTime(),
                                                     QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
    // One multi-argument substitution: a "%1" inside the message stays as it is.
    const QString text = QStringLiteral("(%1) File:(lumoupdate) Line:(%2) %3")
                             .arg(time, QString::number(line), message);
    file.write(text.toUtf8() + "\r\n");
}
