/*
 * Converts between QString and GBK bytes through one shared codec, with Latin-1 as the fallback
 * when Qt offers no GBK codec.
 */
#include "show/room1/WireText.h"

#include <QTextCodec>

namespace room1::detail {
namespace {

QTextCodec* gbk()
{
    // Looked up once; a null result is kept too, so the fallback then stays in force.
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

QString fromWireGbk(const char* text, std::size_t size)
{
    if (!text) {
        return QString();
    }
    std::size_t length = 0;
    while (length < size && text[length] != '\0') {
        ++length;
    }
    const QByteArray bytes(text, static_cast<int>(length));
    return gbk() ? gbk()->toUnicode(bytes) : QString::fromLatin1(bytes);
}

QByteArray toWireGbk(const QString& text)
{
    return gbk() ? gbk()->fromUnicode(text) : text.toLatin1();
}

} // namespace room1::detail
