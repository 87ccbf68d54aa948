// The texts every window paints, read from what its widgets really draw:
// - no text lies on the drawn part of a picture (a form's placeholder such
//   as "R1" on an arrow button, a caption on a picture with a glyph), where
//   neither the text nor the picture can be read;
// - no text is drawn twice side by side (a button's text next to a label
//   saying the same), which reads as a fault;
// - no text runs past the part of its widget that can be seen (a name wider
//   than its label, a line wider than its card), unless it can be scrolled to.

#include "Gallery.h"
#include "UiFonts.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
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
    QRectF area; // where the widget can be seen, in window coordinates
    bool scrollsAcross = false; // a shown scroll bar reaches what lies beside
    bool scrollsDown = false;   // ... or below the area
};

// Where a widget can be seen in its window: its rectangle cut by every
// parent's, in the window's coordinates; nothing for a widget of another
// window (a pop-up the window owns).
QRectF visibleArea(QWidget* window, QWidget* widget)
{
    const QRectF whole(QPointF(0, 0), QSizeF(window->size()));
    if (widget == window)
        return whole;
    for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        if (w->isWindow() || !w->parentWidget())
            return QRectF();
    }
    QRectF area(QPointF(widget->mapTo(window, QPoint())), QSizeF(widget->size()));
    for (QWidget* parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget()) {
        area &= QRectF(QPointF(parent->mapTo(window, QPoint())), QSizeF(parent->size()));
    }
    return area & whole;
}

// Inside a scroll area whose scroll bar of that direction is shown, a text
// running out of sight can be scrolled to: that is no cut.
bool scrollsThere(QWidget* widget, Qt::Orientation orientation)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            const QScrollBar* bar = orientation == Qt::Horizontal ? area->horizontalScrollBar()
                                                                  : area->verticalScrollBar();
            if (bar && bar->isVisibleTo(area) && bar->maximum() > bar->minimum())
                return true;
        }
    }
    return false;
}

WidgetPaint recordWidget(QWidget* window, QWidget* widget)
{
    const QPoint origin = widget->mapTo(window, QPoint());
    RecordingDevice device(window->size());
    widget->render(&device, origin, QRegion(), QWidget::RenderFlags());
    WidgetPaint paint;
    paint.widget = widget;
    paint.area = visibleArea(window, widget);
    paint.scrollsAcross = scrollsThere(widget, Qt::Horizontal);
    paint.scrollsDown = scrollsThere(widget, Qt::Vertical);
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

// The client's fonts, as the programs install them before any window.
struct ClientFonts
{
    ClientFonts() { UiFonts::install(); }
};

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
            // Texts that a widget sets while it paints (counts, elided
            // names) are laid out once that first paint is done, as on the
            // screen a moment after the window appears.
            window.widget->grab();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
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

    ClientFonts m_fonts; // before the windows are built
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

TEST_F(PaintedTexts, NoTextRunsOutOfSight)
{
    // Glyphs may reach a pixel or two past their advance.
    constexpr double kSlack = 2.0;
    QStringList faults;
    forEachWindow([&](const QString& window, const std::vector<WidgetPaint>& paints) {
        for (const WidgetPaint& paint : paints) {
            const QRectF& area = paint.area;
            for (const DrawnText& text : paint.texts) {
                if (text.text.trimmed().isEmpty() || text.rect.isEmpty())
                    continue;
                const bool acrossCut = text.rect.left() < area.left() - kSlack ||
                                       text.rect.right() > area.right() + kSlack;
                const bool downCut = text.rect.top() < area.top() - kSlack ||
                                     text.rect.bottom() > area.bottom() + kSlack;
                // A text wholly out of sight is not drawn on the screen at all.
                if (!text.rect.intersects(area))
                    continue;
                if ((acrossCut && !paint.scrollsAcross) || (downCut && !paint.scrollsDown)) {
                    faults.append(QStringLiteral("%1: \"%2\" is cut (%3 wide at %4, seen %5 at %6)")
                                      .arg(describe(window, paint.widget), text.text)
                                      .arg(text.rect.width())
                                      .arg(text.rect.left())
                                      .arg(area.width())
                                      .arg(area.left()));
                }
            }
        }
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The check above on a small fixture: a name wider than its label is found,
// the same name in a label wide enough is not.
TEST(PaintedTextsFixture, ANameWiderThanItsLabelIsFound)
{
    struct Case
    {
        int labelWidth;
        bool cut;
    };
    for (const Case& c : {Case{40, true}, Case{300, false}}) {
        QWidget window;
        window.resize(320, 40);
        auto* label = new QLabel(QStringLiteral("月亮不睡我不睡的好朋友"), &window);
        label->setGeometry(10, 10, c.labelWidth, 20);
        window.show();
        const WidgetPaint paint = recordWidget(&window, label);
        ASSERT_FALSE(paint.texts.empty());
        const QRectF& area = paint.area;
        const DrawnText& text = paint.texts.front();
        EXPECT_EQ(text.rect.right() > area.right() + 2.0 || text.rect.left() < area.left() - 2.0,
                  c.cut)
            << c.labelWidth;
    }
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
