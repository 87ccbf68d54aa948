#pragma once

#include <QString>

// Appends formatted lines to the topic log files. The caller only hands the
// line over (with its time and the current folder at the moment of the
// call); one writer thread per process formats it, keeps the files open and
// writes every batch of lines with one flush per file, so that logging never
// waits for the disk. Lines of all topics and threads go through one queue:
// a line is never mixed with another, and lines of one thread keep their call
// order.
class LogFileWriter
{
public:
    // Queues one line for folder + "//" + fileName; the folder chain is
    // created when it is missing. Failures lose the line silently.
    void WriteLog(const QString& message, const QString& sourceFile, const QString& lineText,
                  const QString& folder, const QString& fileName);

    // Returns once every line queued before the call is in its file (written
    // and flushed to the system). Also done when the process exits.
    static void Flush();
};

namespace commonutil::detail {

// The line without its CR LF terminator, for the given local time stamp text.
QString formatLogLine(const QString& timeStamp, const QString& message, const QString& sourceFile,
                      const QString& lineText);

} // namespace commonutil::detail
