#include "LocalText.h"

#include <QFile>
#include <QTextCodec>

namespace roomtoolbar::detail {

namespace {

QTextCodec* localCodec()
{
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

bool readStyleSheetFile(const QString& path, QString& sheet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    sheet = fromLocal8Bit(file.readAll());
    return true;
}

} // namespace roomtoolbar::detail
