#include "UiFonts.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

namespace UiFonts {

QString chineseFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

void install()
{
    const QStringList fallbacks{chineseFamily(), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("DejaVu Sans")};
    const QStringList designed{QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                               QStringLiteral("宋体"),     QStringLiteral("SimSun"),
                               QStringLiteral("新宋体"),   QStringLiteral("黑体"),
                               QStringLiteral("SimHei")};
    for (const QString& name : designed)
        QFont::insertSubstitutions(name, fallbacks);
    QFont font = QApplication::font();
    font.setFamilies(fallbacks);
    font.setFamily(chineseFamily());
    // The windows were laid out for the designed 9-point font at 96 dots per
    // inch, 12 pixels a character; the platform's default size (often 10 or
    // 12 points) would cut their fixed-width labels.
    font.setPixelSize(12);
    QApplication::setFont(font);
}

} // namespace UiFonts
