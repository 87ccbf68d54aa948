/*
 * Turns picture names into files and cached pixmaps, and converts between widget and screen
 * coordinates. loadPicture relies on resolvePicture for the file, so an unknown name ends in a
 * null pixmap before any reading.
 */
#include "PictureUtil.h"

#include <QFile>
#include <QPixmapCache>
#include <QRect>
#include <QWidget>

namespace uikit::detail {

QString resolvePicture(const QString& name, const QString& format)
{
    if (name.isEmpty()) {
        return QString();
    }
    if (QFile::exists(name)) {
        return name;
    }
    const QString suffix = format.isEmpty() ? QStringLiteral("png") : format.toLower();
    // "close" with format "PNG" becomes "close.png"; an empty format gives the same.
    const QString withSuffix = name + QLatin1Char('.') + suffix;
    if (QFile::exists(withSuffix)) {
        return withSuffix;
    }
    return QString();
}

QPixmap loadPicture(const QString& name, const QString& format)
{
    const QString file = resolvePicture(name, format);
    if (file.isEmpty()) {
        return QPixmap();
    }
    // The key holds the format and the resolved file, so two names for one file share an entry.
    const QString key = QStringLiteral("uikit:") + format + QLatin1Char('|') + file;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    const QByteArray formatBytes = format.toLatin1();
    if (!pixmap.load(file, formatBytes.isEmpty() ? nullptr : formatBytes.constData())) {
        // The format given may not match the data; let the reader guess.
        pixmap.load(file);
    }
    // Failures aren't cached, so a later call tries the file again.
    if (!pixmap.isNull()) {
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

void moveToGlobal(QWidget* widget, const QPoint& globalTopLeft)
{
    if (!widget) {
        return;
    }
    if (widget->isWindow() || !widget->parentWidget()) {
        widget->move(globalTopLeft);
    } else {
        // A child's move() counts from its parent's corner.
        widget->move(widget->parentWidget()->mapFromGlobal(globalTopLeft));
    }
}

QRect globalRect(const QWidget* widget)
{
    if (!widget) {
        return QRect();
    }
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace uikit::detail
