#pragma once

// Where the host's lines go: one complete line per call, written and flushed
// under one lock, so that lines written by several threads (the hubs report
// on the network and worker threads) never mix.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <mutex>

namespace host {

class OutputSink
{
public:
    explicit OutputSink(std::FILE* stream) : m_stream(stream) {}
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Writes `line` and a line end.
    void writeLine(const QString& line);

private:
    std::mutex m_mutex;
    std::FILE* m_stream;
};

// A text as a quoted, single-line value: "..." with \\, \", \n, \r and \t
// escaped and other control characters as \xHH.
QString quoted(const QString& text);

} // namespace host
