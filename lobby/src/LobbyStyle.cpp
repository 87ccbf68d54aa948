/*
 * Loads GBK style sheet files and puts them on widgets; applySheet goes through readSheet and
 * leaves the widget's present sheet alone when that fails.
 */
#include "LobbyStyle.h"

#include <QFile>
#include <QTextCodec>
#include <QWidget>

namespace LobbyStyle {

bool readSheet(const QString& path, QString* sheet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    *sheet = gbk ? gbk->toUnicode(bytes) : QString::fromLocal8Bit(bytes);
    return true;
}

void applySheet(QWidget* widget, const QString& path)
{
    QString sheet;
    if (readSheet(path, &sheet))
        widget->setStyleSheet(sheet);
}

// Looks only for the file, without decoding it.
bool pictureExists(const QString& path)
{
    return QFile::exists(path);
}

} // namespace LobbyStyle
