/*
 * Each activation of the notifier does one read of at most 4096 bytes into m_buffer, and
 * takeLines() then cuts the complete lines out of it, so a line may span several reads and one
 * read may hold several lines. At the end of input the unfinished rest goes out before endOfInput,
 * unless it belongs to a dropped line.
 */
#include "StdinReader.h"

#include <cerrno>
#include <unistd.h>

namespace host {

StdinReader::StdinReader(int fd, QObject* parent)
    : QObject(parent), m_fd(fd),
      m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StdinReader::readAvailable);
}

StdinReader::~StdinReader() = default;

void StdinReader::readAvailable()
{
    char chunk[4096];
    const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (n <= 0) {
        // End of input (or a read error, which ends it as well).
        m_notifier->setEnabled(false);
        if (!m_buffer.isEmpty() && !m_discarding) {
            emit lineRead(QString::fromUtf8(m_buffer));
        }
        m_buffer.clear();
        if (!m_ended) {
            m_ended = true;
            emit endOfInput();
        }
        return;
    }
    m_buffer.append(chunk, static_cast<int>(n));
    takeLines();
}

void StdinReader::takeLines()
{
    for (;;) {
        const int end = m_buffer.indexOf('\n');
        if (end < 0) {
            // A line that never ends must not fill the memory: past 65536 bytes it is reported
            // once and emptied, and m_discarding swallows its later pieces up to the next line
            // end.
            if (m_buffer.size() > kMaxLineBytes) {
                if (!m_discarding) {
                    emit lineTooLong();
                }
                m_discarding = true;
                m_buffer.clear();
            }
            return;
        }
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (m_discarding) {
            m_discarding = false; // the rest of the long line
            continue;
        }
        if (line.size() > kMaxLineBytes) {
            emit lineTooLong();
            continue;
        }
        emit lineRead(QString::fromUtf8(line));
    }
}

} // namespace host
