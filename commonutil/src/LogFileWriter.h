#pragma once

#include <QString>

// Appends formatted lines to the topic log files, on the caller's thread:
// under the one log lock of the process, into files it keeps open, each line
// written whole before the call returns, so that a crash loses at most the
// line being written. A line is never mixed with another, and lines reach
// each file in the order in which they took the lock.
class LogFileWriter
{
public:
    // Appends one line to folder + "//" + fileName; the folder chain is
    // created when it is missing. Failures lose the line silently.
    void WriteLog(const QString& message, const QString& sourceFile, const QString& lineText,
                  const QString& folder, const QString& fileName);
};

namespace commonutil::detail {

// The line without its CR LF terminator, for the given local time stamp text.
QString formatLogLine(const QString& timeStamp, const QString& message, const QString& sourceFile,
                      const QString& lineText);

// What WriteLog does (LogBatch writes its lines through it too).
void writeLogLine(const QString& folder, const QString& fileName, const QString& message,
                  const QString& sourceFile, const QString& lineText);

} // namespace commonutil::detail
