#include "LogFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <mutex>

namespace {

// The log lock: one per process, shared by every topic and every writer, so
// that two manager objects still never interleave a line.
std::mutex& logLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

namespace commonutil::detail {

QString formatLogLine(const QString& timeStamp, const QString& message, const QString& sourceFile,
                      const QString& lineText)
{
    const QString fileAndLine = QStringLiteral("File:(%1) Line:(%2)").arg(sourceFile, lineText);
    const QString wrappedTime = QStringLiteral("(%1)").arg(timeStamp);
    // One multi-argument substitution: a "%1" inside the message stays as it is.
    return QStringLiteral("%1 %2 %3").arg(wrappedTime, fileAndLine, message);
}

} // namespace commonutil::detail

void LogFileWriter::WriteLog(const QString& message, const QString& sourceFile,
                             const QString& lineText, const QString& folder,
                             const QString& fileName)
{
    const std::lock_guard<std::mutex> locker(logLock());

    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
    }

    const QString timeStamp =
        QLocale::system().toString(QDateTime::currentDateTime(),
                                   QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
    QByteArray line =
        commonutil::detail::formatLogLine(timeStamp, message, sourceFile, lineText).toUtf8();
    line.append("\r\n");

    QFile file(folder + QStringLiteral("//") + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    file.write(line);
    file.flush();
    file.close();
}
