// kora-gallery: renders every window, dialog and pop-up of the client's
// libraries with sample data into <out>/NAME.png. Run it under a real X
// server (scripts/screenshots starts one).
//
//   kora-gallery --out <folder> [--only <name>] [--mark <text>]
//                [--service-settings <client-webapi.ini>] [--black-limit <fraction>]
//
// --mark puts <text> in front of every name, sign, room name, note and chat
// line of the sample, to see how the windows show text that users write (a
// nickname such as "<font size=7 color=red>BIG</font>" must show as written).
// --service-settings names the loopback service whose room list the lobby shows.
// Every picture is what the X server shows of the window. With --black-limit,
// a window of which more than that fraction of pixels is pure black there (a
// translucent window on a display without a compositing manager) is reported
// and makes the run fail.

#include "Gallery.h"
#include "GallerySample.h"
#include "OpaqueWithoutCompositor.h"
#include "QtTranslations.h"
#include "UiFonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// Shows one window after another; each is grabbed a moment after it is
// shown, when its layout and first paint are done.
class Shooter : public QObject
{
public:
    Shooter(std::vector<Gallery::Window> windows, QString folder, double blackLimit)
        : m_windows(std::move(windows)), m_folder(std::move(folder)), m_blackLimit(blackLimit)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(400);
        connect(&m_timer, &QTimer::timeout, this, &Shooter::grab);
    }

    void start() { next(); }
    int failures() const { return m_failures; }

private:
    void next()
    {
        while (m_index < m_windows.size() && !m_windows[m_index].widget)
            ++m_index;
        if (m_index >= m_windows.size()) {
            QApplication::quit();
            return;
        }
        QWidget* widget = m_windows[m_index].widget;
        widget->move(20, 20);
        widget->show();
        widget->raise();
        m_timer.start();
    }

    void grab()
    {
        const Gallery::Window& window = m_windows[m_index];
        if (window.widget && !window.widget->isVisible()) {
            // A pop-up that follows a window of its own (the play window's
            // tool strip) hides itself while that window is not on screen.
            std::printf("gallery: %s hides itself away from its window\n",
                        qPrintable(window.name));
        } else if (window.widget) {
            const QString path = m_folder + QLatin1Char('/') + window.name + QStringLiteral(".png");
            // What the X server shows of the window, not the window's own
            // rendering: a translucent window without a compositing manager
            // shows black there, and that is what a person would see.
            const QRect frame = window.widget->frameGeometry();
            const QPixmap shown = window.widget->screen()->grabWindow(
                0, frame.x(), frame.y(), frame.width(), frame.height());
            if (shown.save(path)) {
                std::printf("gallery: %s\n", qPrintable(path));
            } else {
                std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
                ++m_failures;
            }
            const double black = blackShare(shown.toImage());
            if (m_blackLimit >= 0 && black > m_blackLimit) {
                std::fprintf(stderr, "gallery: %s is %.0f %% black on the X server\n",
                             qPrintable(window.name), black * 100);
                ++m_failures;
            }
            window.widget->hide();
        }
        ++m_index;
        next();
    }

    // The share of pure black pixels: what a transparent pixel shows without
    // a compositing manager.
    static double blackShare(const QImage& image)
    {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        const qint64 total = qint64(rgb.width()) * rgb.height();
        if (total == 0) {
            return 0;
        }
        qint64 black = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                black += (line[x] & 0xffffff) == 0 ? 1 : 0;
            }
        }
        return double(black) / double(total);
    }

    std::vector<Gallery::Window> m_windows;
    QString m_folder;
    double m_blackLimit = -1;
    std::size_t m_index = 0;
    int m_failures = 0;
    QTimer m_timer;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UiFonts::install();
    OpaqueWithoutCompositor::install();
    QtTranslations::install(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("output folder"),
                                       QStringLiteral("folder"));
    const QCommandLineOption onlyOption(QStringLiteral("only"),
                                        QStringLiteral("render only windows whose name has this"),
                                        QStringLiteral("text"));
    const QCommandLineOption markOption(
        QStringLiteral("mark"), QStringLiteral("put this text in front of every outside text"),
        QStringLiteral("text"));
    const QCommandLineOption serviceOption(
        QStringLiteral("service-settings"),
        QStringLiteral("the client settings the loopback service wrote (the lobby's room list)"),
        QStringLiteral("file"));
    const QCommandLineOption blackOption(
        QStringLiteral("black-limit"),
        QStringLiteral("fail when more than this fraction of a window is black on the X server"),
        QStringLiteral("fraction"));
    parser.addOptions({outOption, onlyOption, markOption, serviceOption, blackOption});
    parser.process(app);
    if (!parser.isSet(outOption))
        parser.showHelp(2);
    const QString folder = parser.value(outOption);
    QDir().mkpath(folder);

    gallery_sample::setOutsideTextMark(parser.value(markOption));
    Gallery gallery(parser.value(serviceOption));
    std::vector<Gallery::Window> windows = gallery.windows();
    if (parser.isSet(onlyOption)) {
        const QString only = parser.value(onlyOption);
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [&](const Gallery::Window& w) { return !w.name.contains(only); }),
                      windows.end());
    }
    bool limitGiven = false;
    const double blackLimit = parser.value(blackOption).toDouble(&limitGiven);
    Shooter shooter(std::move(windows), folder, limitGiven ? blackLimit : -1);
    QTimer::singleShot(0, &shooter, [&shooter] { shooter.start(); });
    app.exec();
    return shooter.failures() == 0 ? 0 : 1;
}
