// kora-gallery: renders every window, dialog and pop-up of the client's
// libraries with sample data into <out>/NAME.png. Run it under a real X
// server (scripts/screenshots starts one).
//
//   kora-gallery --out <folder> [--only <name>] [--mark <text>]
//                [--service-settings <client-webapi.ini>]
//
// --mark puts <text> in front of every name, sign, room name, note and chat
// line of the sample, to see how the windows show text that users write (a
// nickname such as "<font size=7 color=red>BIG</font>" must show as written).
// --service-settings names the loopback service whose room list the lobby shows.

#include "Gallery.h"
#include "GallerySample.h"
#include "QtTranslations.h"
#include "UiFonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {

// Shows one window after another; each is grabbed a moment after it is
// shown, when its layout and first paint are done.
class Shooter : public QObject
{
public:
    Shooter(std::vector<Gallery::Window> windows, QString folder)
        : m_windows(std::move(windows)), m_folder(std::move(folder))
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
        if (window.widget) {
            const QString path = m_folder + QLatin1Char('/') + window.name + QStringLiteral(".png");
            if (window.widget->grab().save(path)) {
                std::printf("gallery: %s\n", qPrintable(path));
            } else {
                std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
                ++m_failures;
            }
            window.widget->hide();
        }
        ++m_index;
        next();
    }

    std::vector<Gallery::Window> m_windows;
    QString m_folder;
    std::size_t m_index = 0;
    int m_failures = 0;
    QTimer m_timer;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UiFonts::install();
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
    parser.addOptions({outOption, onlyOption, markOption, serviceOption});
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
    Shooter shooter(std::move(windows), folder);
    QTimer::singleShot(0, &shooter, [&shooter] { shooter.start(); });
    app.exec();
    return shooter.failures() == 0 ? 0 : 1;
}
