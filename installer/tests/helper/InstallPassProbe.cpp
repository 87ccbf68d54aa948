// Runs one pass of the installer's worker (the same code the installer
// window runs) from a payload archive into a folder, and holds it the way
// the window's question on closing does, right after the first entry is
// written: "paused" on standard output once held (the pass then waits
// before its next entry), "ended" when the pass was past its last point.
// The tests kill it there with SIGKILL, as a person's kill -9 ends the
// installer in the middle of its work.
//   InstallPassProbe <payload.zip> <folder>

#include "InstallThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>

namespace {

class Holder : public QObject
{
public:
    explicit Holder(CInstallThread* thread) : m_thread(thread) {}

protected:
    bool event(QEvent* event) override
    {
        const DuiLib::UINT message = DuiLib::MessageFromEventType(event->type());
        if (message == 0) {
            return QObject::event(event);
        }
        if (!m_told) {
            m_told = true;
            const bool held = message == WM_UNZIP_PROGRESS && m_thread->Pause();
            std::fputs(held ? "paused\n" : "ended\n", stdout);
            std::fflush(stdout);
        }
        return true;
    }

private:
    CInstallThread* m_thread;
    bool m_told = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: InstallPassProbe <payload.zip> <folder>\n", stderr);
        return 2;
    }
    CInstallThread thread;
    Holder holder(&thread);
    thread.SetNotifyWnd(&holder);
    thread.SetPayloadPath(QString::fromLocal8Bit(argv[1]));
    thread.SetInstallDir(QString::fromLocal8Bit(argv[2]));
    if (!thread.Start()) {
        return 2;
    }
    return QCoreApplication::exec();
}
