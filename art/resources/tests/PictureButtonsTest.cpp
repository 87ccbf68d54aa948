// Every picture button of every window has a size and a visible face:
// without its pictures such a button shrinks to nothing or paints nothing,
// and a person cannot find it. A close button shows a cross, and the cross
// stands out from the surface it sits on.

#include "Gallery.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// WCAG's relative luminance of a colour.
double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The glyph of a button picture: the pixels of the face that differ from its
// ground, read an eighth of the width in from the middle of its left edge
// (inside a round face; a glyph is centred and never reaches so far out).
// Outside an opaque face (the corners of a round one) nothing is glyph.
std::vector<bool> glyphOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb ground = image.pixel(qMax(1, image.width() / 8), image.height() / 2);
    std::vector<bool> glyph(static_cast<std::size_t>(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(ground) >= 128 && qAlpha(p) < 128)
                continue;
            const int difference = qAbs(qAlpha(p) - qAlpha(ground)) + qAbs(qRed(p) - qRed(ground)) +
                                   qAbs(qGreen(p) - qGreen(ground)) +
                                   qAbs(qBlue(p) - qBlue(ground));
            glyph[static_cast<std::size_t>(y * image.width() + x)] = difference > 96;
        }
    }
    return glyph;
}

// How much of a glyph its mirror image covers (1 for a symmetric glyph):
// the pixels in both over the pixels in either.
double mirroredOverlap(const std::vector<bool>& glyph, int width, int height, bool leftRight)
{
    int both = 0;
    int either = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int mx = leftRight ? width - 1 - x : x;
            const int my = leftRight ? y : height - 1 - y;
            const bool a = glyph[static_cast<std::size_t>(y * width + x)];
            const bool b = glyph[static_cast<std::size_t>(my * width + mx)];
            both += a && b ? 1 : 0;
            either += a || b ? 1 : 0;
        }
    }
    return either == 0 ? 0.0 : double(both) / either;
}

// Shows every window of the gallery in turn, laid out as a moment after it
// appears (see the painted texts' test), and calls `check` with the window,
// its picture 'shot' and each of its visible picture buttons.
template <typename Check> void forEachPictureButton(Gallery& gallery, Check check)
{
    for (const Gallery::Window& window : gallery.windows()) {
        if (!window.widget)
            continue;
        window.widget->show();
        window.widget->grab();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage shot = window.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (QAbstractButton* button : window.widget->findChildren<QAbstractButton*>()) {
            if (isPictureButton(button) && button->isVisibleTo(window.widget))
                check(window, button, shot);
        }
        window.widget->hide();
    }
}

} // namespace

TEST(PictureButtons, ClosePicturesShowACross)
{
    // Every picture of a close button, in each of its states: a cross reads
    // the same mirrored left to right and top to bottom, and is drawn at its
    // centre; an arrow or a minus is not both.
    Gallery gallery; // registers every library's pictures
    int checked = 0;
    QStringList faults;
    QDirIterator pictures(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        const QString path = pictures.next();
        const QString name = path.section(QLatin1Char('/'), -1);
        // Qt's own pictures (its style's icons) are not ours to check.
        if (path.startsWith(QLatin1String(":/qt-project.org/")) ||
            !name.contains(QLatin1String("close"), Qt::CaseInsensitive)) {
            continue;
        }
        const QImage image(path);
        if (image.isNull() || image.width() < 8 || image.height() < 8)
            continue;
        ++checked;
        const std::vector<bool> glyph = glyphOf(image);
        const double leftRight = mirroredOverlap(glyph, image.width(), image.height(), true);
        const double topBottom = mirroredOverlap(glyph, image.width(), image.height(), false);
        const bool centre = glyph[static_cast<std::size_t>((image.height() / 2) * image.width() +
                                                           image.width() / 2)];
        if (leftRight < 0.8 || topBottom < 0.8 || !centre) {
            faults.append(QStringLiteral("%1: mirrored %2 / %3, centre %4")
                              .arg(path)
                              .arg(leftRight, 0, 'f', 2)
                              .arg(topBottom, 0, 'f', 2)
                              .arg(centre ? QStringLiteral("drawn") : QStringLiteral("empty")));
        }
    }
    EXPECT_GT(checked, 10) << "too few close pictures found to trust the check";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(PictureButtons, PlayPicturesPointForwardAndPausePicturesDoNot)
{
    // A picture shown to start something is a play mark (a triangle, the
    // same mirrored top to bottom but not left to right); one shown while
    // it runs is a pause mark (the same both ways).
    Gallery gallery; // registers every library's pictures
    const struct
    {
        const char* picture;
        bool play;
    } cases[] = {
        {":/image/pic_play_report", true},  // a voice clip at rest
        {":/image/pic_stop_report", false}, // a voice clip playing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const QImage image(QString::fromLatin1(c.picture));
        ASSERT_FALSE(image.isNull());
        const std::vector<bool> glyph = glyphOf(image);
        const double leftRight = mirroredOverlap(glyph, image.width(), image.height(), true);
        const double topBottom = mirroredOverlap(glyph, image.width(), image.height(), false);
        EXPECT_GT(topBottom, 0.8);
        if (c.play)
            EXPECT_LT(leftRight, 0.6);
        else
            EXPECT_GT(leftRight, 0.8);
    }
}

TEST(PictureButtons, CloseButtonsStandOutFromTheirSurface)
{
    // A close button at rest draws its glyph straight on the window's
    // surface: the glyph's strongest pixel must reach a contrast of 3 to 1
    // with that surface (the least for a control's graphics), or a person
    // does not see where to close the window.
    Gallery gallery;
    int checked = 0;
    QStringList faults;
    forEachPictureButton(
        gallery, [&](const Gallery::Window& window, QAbstractButton* button, const QImage& shot) {
            if (!button->objectName().contains(QLatin1String("close"), Qt::CaseInsensitive))
                return;
            const QRect area(button->mapTo(window.widget, QPoint(0, 0)), button->size());
            if (area.width() < 4 || area.height() < 4 || !shot.rect().contains(area))
                return;
            ++checked;
            const QRgb surface = shot.pixel(area.left() + 1, area.center().y());
            double best = 1.0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    best = qMax(best, contrast(shot.pixel(x, y), surface));
            }
            if (best < 3.0) {
                faults.append(QStringLiteral("%1/%2: contrast %3 on %4")
                                  .arg(window.name, button->objectName())
                                  .arg(best, 0, 'f', 2)
                                  .arg(QColor(surface).name()));
            }
        });
    EXPECT_GT(checked, 5) << "too few close buttons found to trust the check";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(PictureButtons, EveryPictureButtonHasASizeAndAFace)
{
    Gallery gallery;
    int checked = 0;
    QStringList faults;
    // Buttons with a caption are checked too: a caption does not stand in
    // for a missing face (picture buttons draw the caption of their own, not
    // the button's text).
    forEachPictureButton(
        gallery, [&](const Gallery::Window& window, QAbstractButton* button, const QImage&) {
            ++checked;
            const QString where =
                window.name + QLatin1Char('/') + button->objectName() + QStringLiteral(" (") +
                QString::fromLatin1(button->metaObject()->className()) + QLatin1Char(')');
            if (button->width() <= 0 || button->height() <= 0)
                faults.append(where + QStringLiteral(": no size"));
            else if (!hasVisibleFace(button))
                faults.append(where + QStringLiteral(": nothing drawn"));
        });
    EXPECT_GT(checked, 20) << "too few picture buttons found to trust the check";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
