// The texts every window paints, read from what its widgets really draw:
// - no text lies on the drawn part of a picture (a form's placeholder such
//   as "R1" on an arrow button, a caption on a picture with a glyph), where
//   neither the text nor the picture can be read;
// - no text is drawn twice side by side (a button's text next to a label
//   saying the same), which reads as a fault.

#include "Gallery.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct DrawnText
{
    QString text;
    QRectF rect; // in the window's coordinates
};

struct DrawnPicture
{
    QImage image; // scaled to rect
    QRectF rect;
};

// A paint engine that keeps the texts and pictures drawn on it, where they
// land, and nothing else.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags) override
    {
        const QRectF target = m_transform.mapRect(r);
        const QSize size = target.size().toSize();
        if (size.isEmpty() || image.isNull())
            return;
        QImage part = image.copy(sr.toAlignedRect())
                          .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        pictures.push_back({part, target});
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        texts.push_back({item.text(), m_transform.mapRect(box)});
    }

    // Shapes carry no text and no picture.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}

    std::vector<DrawnText> texts;
    std::vector<DrawnPicture> pictures;

private:
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(const QSize& size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        }
        return 0;
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

// What one widget paints itself (its children apart), in window coordinates.
struct WidgetPaint
{
    QWidget* widget = nullptr;
    std::vector<DrawnText> texts;
    std::vector<DrawnPicture> pictures;
};

WidgetPaint recordWidget(QWidget* window, QWidget* widget)
{
    const QPoint origin = widget->mapTo(window, QPoint());
    RecordingDevice device(window->size());
    widget->render(&device, origin, QRegion(), QWidget::RenderFlags());
    WidgetPaint paint;
    paint.widget = widget;
    paint.texts = std::move(device.engine().texts);
    paint.pictures = std::move(device.engine().pictures);
    return paint;
}

// The share of a picture's pixels inside area that stand out from its
// commonest colour: about zero on a plain face or a gentle gradient, high
// on a glyph, an arrow or a photograph.
double busyShare(const DrawnPicture& picture, const QRectF& area)
{
    const QRect part = area.intersected(picture.rect)
                           .translated(-picture.rect.topLeft())
                           .toAlignedRect()
                           .intersected(picture.image.rect());
    if (part.width() < 2 || part.height() < 2)
        return 0.0;
    std::vector<QRgb> pixels;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.image.constScanLine(y));
        pixels.insert(pixels.end(), line + part.left(), line + part.right() + 1);
    }
    std::vector<QRgb> sorted = pixels;
    auto channelMedian = [&sorted](int shift) {
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end(),
                         [shift](QRgb a, QRgb b) { return ((a >> shift) & 0xff) < ((b >> shift) & 0xff); });
        return static_cast<int>((sorted[sorted.size() / 2] >> shift) & 0xff);
    };
    const int median[4] = {channelMedian(24), channelMedian(16), channelMedian(8), channelMedian(0)};
    int busy = 0;
    for (QRgb pixel : pixels) {
        const int values[4] = {qAlpha(pixel), qRed(pixel), qGreen(pixel), qBlue(pixel)};
        for (int i = 0; i < 4; ++i) {
            if (std::abs(values[i] - median[i]) > 64) {
                ++busy;
                break;
            }
        }
    }
    return static_cast<double>(busy) / static_cast<double>(pixels.size());
}

// Texts worth comparing: a word, not a count, a mark or an empty cell.
bool isWord(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 2)
        return false;
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); });
}

QString describe(const QString& window, const QWidget* widget)
{
    return window + QLatin1Char('/') +
           (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                           : widget->objectName());
}

class PaintedTexts : public ::testing::Test
{
protected:
    // Every visible widget's own painting, window by window.
    template <typename Check>
    void forEachWindow(Check check)
    {
        for (const Gallery::Window& window : m_gallery.windows()) {
            if (!window.widget)
                continue;
            window.widget->show();
            std::vector<WidgetPaint> paints;
            paints.push_back(recordWidget(window.widget, window.widget));
            for (QWidget* child : window.widget->findChildren<QWidget*>()) {
                if (child->isVisibleTo(window.widget) && !child->isWindow())
                    paints.push_back(recordWidget(window.widget, child));
            }
            check(window.name, paints);
            window.widget->hide();
        }
    }

    Gallery m_gallery;
};

TEST_F(PaintedTexts, NoTextLiesOnTheDrawnPartOfAPicture)
{
    int texts = 0;
    QStringList faults;
    forEachWindow([&](const QString& window, const std::vector<WidgetPaint>& paints) {
        for (const WidgetPaint& paint : paints) {
            for (const DrawnText& text : paint.texts) {
                if (text.text.trimmed().isEmpty())
                    continue;
                ++texts;
                for (const DrawnPicture& picture : paint.pictures) {
                    const double share = busyShare(picture, text.rect);
                    if (share > 0.12) {
                        faults.append(QStringLiteral("%1: \"%2\" drawn over a picture (%3% busy)")
                                          .arg(describe(window, paint.widget), text.text)
                                          .arg(qRound(share * 100)));
                        break;
                    }
                }
            }
        }
    });
    EXPECT_GT(texts, 100) << "too few texts recorded to trust the check";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PaintedTexts, NoTextIsDrawnTwiceSideBySide)
{
    QStringList faults;
    forEachWindow([&](const QString& window, const std::vector<WidgetPaint>& paints) {
        // What each widget says, and where: its texts joined.
        struct Said
        {
            const QWidget* widget;
            QString text;
            QRectF rect;
        };
        std::vector<Said> said;
        for (const WidgetPaint& paint : paints) {
            QString text;
            QRectF rect;
            for (const DrawnText& t : paint.texts) {
                text += t.text;
                rect = rect.united(t.rect);
            }
            if (isWord(text))
                said.push_back({paint.widget, text.trimmed(), rect});
        }
        for (std::size_t i = 0; i < said.size(); ++i) {
            for (std::size_t j = i + 1; j < said.size(); ++j) {
                const Said& a = said[i];
                const Said& b = said[j];
                // Two neighbours on one line saying the same.
                const bool oneLine = a.rect.top() < b.rect.bottom() && b.rect.top() < a.rect.bottom();
                const double gap = std::max(a.rect.left(), b.rect.left()) -
                                   std::min(a.rect.right(), b.rect.right());
                if (a.text == b.text && a.widget->parentWidget() == b.widget->parentWidget() &&
                    oneLine && gap < 80) {
                    faults.append(QStringLiteral("%1 and %2: \"%3\" twice")
                                      .arg(describe(window, a.widget), describe(window, b.widget),
                                           a.text));
                }
            }
        }
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
