// Every picture button of every window has a size and a visible face:
// without its pictures such a button shrinks to nothing or paints nothing,
// and a person cannot find it.

#include "Gallery.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Buttons drawn from pictures by our widget kits.
bool isPictureButton(const QAbstractButton* button)
{
    const QString kind = QString::fromLatin1(button->metaObject()->className());
    return kind.startsWith(QLatin1String("Lumo")) ||
           kind.contains(QLatin1String("::LumoPushButton")) ||
           kind.startsWith(QLatin1String("WebGiftButton"));
}

bool hasVisibleFace(QAbstractButton* button)
{
    QImage face(button->size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    // The button's own painting only: no parent background.
    button->render(&face, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < face.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(face.constScanLine(y));
        for (int x = 0; x < face.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(PictureButtons, EveryPictureButtonHasASizeAndAFace)
{
    Gallery gallery;
    int checked = 0;
    QStringList faults;
    for (const Gallery::Window& window : gallery.windows()) {
        if (!window.widget)
            continue;
        window.widget->show();
        for (QAbstractButton* button : window.widget->findChildren<QAbstractButton*>()) {
            // Buttons with a caption are checked too: a caption does not
            // stand in for a missing face (picture buttons draw the caption
            // of their own, not the button's text).
            if (!isPictureButton(button) || !button->isVisibleTo(window.widget)) {
                continue;
            }
            ++checked;
            const QString where = window.name + QLatin1Char('/') + button->objectName() +
                                  QStringLiteral(" (") +
                                  QString::fromLatin1(button->metaObject()->className()) +
                                  QLatin1Char(')');
            if (button->width() <= 0 || button->height() <= 0)
                faults.append(where + QStringLiteral(": no size"));
            else if (!hasVisibleFace(button))
                faults.append(where + QStringLiteral(": nothing drawn"));
        }
        window.widget->hide();
    }
    EXPECT_GT(checked, 20) << "too few picture buttons found to trust the check";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
