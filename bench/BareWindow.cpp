// The baseline of bench_startup: what starting a desktop program and
// showing its first window costs at the least on this machine. A Qt program
// that loads every library the client loads (it is linked like it) and shows
// one window with a line of text, nothing more. At the same moment as the
// client notes its login window (the first turn of the event loop after the
// window was shown) it prints "shown <ms>", the monotonic clock in
// milliseconds, and ends.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("登录"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(420, 320);
    window.show();
    QTimer::singleShot(0, &window, [] {
        QElapsedTimer now;
        now.start();
        std::printf("shown %lld\n", static_cast<long long>(now.msecsSinceReference()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
