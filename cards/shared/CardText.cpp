#include "CardText.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QTextCodec>

#include <algorithm>

namespace cards::detail {

bool readGbkStyleSheet(const QString& path, QString* sheet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The style sheets are written in the GBK code page of the designers'
    // machines.
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    *sheet = gbk ? gbk->toUnicode(bytes) : QString::fromLocal8Bit(bytes);
    return true;
}

bool applyGbkStyleSheet(QWidget* widget, const QString& path)
{
    QString sheet;
    if (!widget || !readGbkStyleSheet(path, &sheet)) {
        return false;
    }
    widget->setStyleSheet(sheet);
    return true;
}

QString elidedForLabel(const QLabel* label, const QString& text, int width)
{
    return label->fontMetrics().elidedText(text, Qt::ElideRight, width, Qt::TextShowMnemonic);
}

void followCardWidth(QLabel* label, int lastCardWidth, int curCardWidth)
{
    // Moved from the label's own minimum: by the time the card paints, the
    // layout may already have widened the label itself, and adding the change
    // to that width again would make the minimum run away from the card.
    const int difference = curCardWidth - lastCardWidth;
    if (difference != 0) {
        label->setMinimumWidth(std::max(0, label->minimumWidth() + difference));
    }
}

} // namespace cards::detail
