/*
 * Loads a style sheet from disk and sets it on a widget: apply calls read, which passes the file's
 * raw bytes through decode before the text reaches Qt.
 */
#include "StyleSheetFile.h"

#include <QFile>
#include <QTextCodec>
#include <QWidget>

namespace StyleSheetFile {

QString decode(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    const QString utf8 =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // Bytes that break the UTF-8 rules raise this count; the whole input is then decoded again as
    // GBK, or in the local encoding if Qt offers no GBK codec.
    if (state.invalidChars == 0) {
        return utf8;
    }
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    return gbk ? gbk->toUnicode(bytes) : QString::fromLocal8Bit(bytes);
}

bool read(const QString& path, QString* sheet)
{
    QFile file(path);
    if (!sheet || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    *sheet = decode(file.readAll());
    return true;
}

bool apply(QWidget* widget, const QString& path)
{
    QString sheet;
    if (!widget || !read(path, &sheet)) {
        return false;
    }
    widget->setStyleSheet(sheet);
    return true;
}

} // namespace StyleSheetFile
