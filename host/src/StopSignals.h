#pragma once

// Turns SIGINT and SIGTERM into a Qt signal on the GUI thread, so that the
// host leaves its room and logs out instead of dying mid-session. The
// handler only writes one byte to a pipe; the event loop reads it.
// One instance per process.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace host {

class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    void readPipe();

    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace host
