/*
 * Turns text into output that stays one line per record: quoted escapes what could break a line or
 * end a value early, and writeLine sends the finished bytes out under the sink's lock.
 */
#include "OutputSink.h"

namespace host {

void OutputSink::writeLine(const QString& line)
{
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    // Taken after the conversion, so that threads wait for each other only during the write and
    // flush.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_stream);
    std::fflush(m_stream);
}

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out.append(QLatin1String("\\\\"));
            break;
        case '"':
            out.append(QLatin1String("\\\""));
            break;
        case '\n':
            out.append(QLatin1String("\\n"));
            break;
        case '\r':
            out.append(QLatin1String("\\r"));
            break;
        case '\t':
            out.append(QLatin1String("\\t"));
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                // Two hex digits, zero-padded: code 7 gives \x07 and 27 gives \x1b.
                out.append(QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')));
            } else {
                out.append(c);
            }
        }
    }
    out.append(QLatin1Char('"'));
    return out;
}

} // namespace host
