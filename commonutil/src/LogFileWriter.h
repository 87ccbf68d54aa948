#pragma once

#include <QString>

// Appends one formatted line to a topic log file. Holds no open file between
// calls: each line opens, writes and closes its file, so a line is on disk when
// the call returns.
class LogFileWriter
{
public:
    // Formats and appends one line to folder + "//" + fileName, creating the
    // folder chain when it is missing. Failures lose the line silently.
    void WriteLog(const QString& message, const QString& sourceFile, const QString& lineText,
                  const QString& folder, const QString& fileName);
};

namespace commonutil::detail {

// The line without its CR LF terminator, for the given local time stamp text.
QString formatLogLine(const QString& timeStamp, const QString& message, const QString& sourceFile,
                      const QString& lineText);

} // namespace commonutil::detail
