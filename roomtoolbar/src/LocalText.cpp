/*
 * Converts between QString and GBK bytes through one shared codec.
 */
#include "LocalText.h"

#include <QTextCodec>

namespace roomtoolbar::detail {

namespace {

QTextCodec* localCodec()
{
    // Looked up on first use only; Qt owns the codec, so it must not be deleted.
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

QByteArray toLocal8Bit(const QString& text)
{
    QTextCodec* codec = localCodec();
    return codec ? codec->fromUnicode(text) : text.toUtf8();
}

QString fromLocal8Bit(const QByteArray& bytes)
{
    QTextCodec* codec = localCodec();
    return codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

} // namespace roomtoolbar::detail
