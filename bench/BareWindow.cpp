// The baseline of bench_startup: what starting a desktop program and
// showing its first window costs at the least on this machine. A Qt program
// that loads every library the client loads (it is linked like it) and shows
// one window with a line of text, nothing more. At the same moment as the
// client notes its login window (the turn of the event loop after the
// window's first paint, when its picture has gone to the X server) it prints
// "shown <ms>", the monotonic clock in milliseconds, and ends.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

class FirstPaintNote : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    QElapsedTimer now;
                    now.start();
                    std::printf("shown %lld\n", static_cast<long long>(now.msecsSinceReference()));
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("登录"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(420, 320);
    FirstPaintNote note;
    window.installEventFilter(&note);
    window.show();
    return QApplication::exec();
}
