#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>

class QWidget;

namespace uikit::detail {

// The file a picture name stands for: the name itself when it exists, else
// the name with the format's extension ("name" + ".png"); empty when neither
// exists. Resource paths (":/...") count as files.
QString resolvePicture(const QString& name, const QString& format = QString());

// The picture behind a name, loaded once and kept in Qt's pixmap cache; a
// null pixmap when the name is empty or nothing can be read from it. Never
// logs: the callers paint nothing for a missing picture.
QPixmap loadPicture(const QString& name, const QString& format = QString());

// Moves a widget so that its top-left corner lands on a screen position,
// whether it is a window of its own or a child of another widget.
void moveToGlobal(QWidget* widget, const QPoint& globalTopLeft);

// The widget's rectangle in screen coordinates.
QRect globalRect(const QWidget* widget);

} // namespace uikit::detail
