#pragma once

// Reads lines from a file descriptor (standard input) in the thread's event
// loop and hands each one over as it is complete. The end of input is
// reported once, after the last line (a last line without a line end is
// still a line).

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

namespace host {

class StdinReader : public QObject
{
    Q_OBJECT

public:
    // A line longer than this is dropped and reported as an error.
    static constexpr int kMaxLineBytes = 64 * 1024;

    explicit StdinReader(int fd, QObject* parent = nullptr);
    ~StdinReader() override;

signals:
    void lineRead(const QString& line);
    void lineTooLong();
    void endOfInput();

private:
    void readAvailable();
    void takeLines();

    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
    bool m_discarding = false; // inside a line that was too long
    bool m_ended = false;
};

} // namespace host
