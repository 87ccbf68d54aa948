/*
 * Gives the library's windows their common look: frameless flags, close button pictures and a
 * style sheet read from a file.
 */
#include "WindowSetup.h"

#include "LumoPushButtonEx.h"

#include <QFile>
#include <QWidget>

namespace widgetkit {
namespace detail {

void makeToolWindow(QWidget* window, bool staysOnTop)
{
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Tool;
    if (staysOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    // Replaces all flags set before, and Qt hides a visible window when its flags change, so this
    // belongs before the first show.
    window->setWindowFlags(flags);
    window->setAttribute(Qt::WA_TranslucentBackground);
}

void setClosePictures(LumoPushButtonEx* button, const QString& prefix)
{
    button->setNorPic(prefix + QStringLiteral("btn_close_nor"));
    button->setEntPic(prefix + QStringLiteral("btn_close_hot"));
    button->setPrePic(prefix + QStringLiteral("btn_close_push"));
}

bool applyStyleSheetFile(QWidget* window, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Non-ASCII characters in the file are read in the system's local encoding.
    window->setStyleSheet(QString::fromLocal8Bit(file.readAll()));
    return true;
}

} // namespace detail
} // namespace widgetkit
