#pragma once

// The media reconnect as a worker thread: leaves the media rooms, closes the
// server connection and tries to connect again, one try a second, then
// enters the room again and has the first microphone's player rebuilt. It
// never touches a widget: taking the players down and up is asked of the GUI
// thread through the data library's signals (blocking queued connections).
// Its pauses end early when it is asked to stop.

#include "PlayViewExport.h"

#include <QString>
#include <QThread>

#include <condition_variable>
#include <mutex>

class PLAYVIEW_EXPORT threadReconnectAV : public QThread
{
    Q_OBJECT

public:
    threadReconnectAV();
    ~threadReconnectAV() override;

    // Starts a run unless one is under way.
    void startReconnect();
    // Ends a run at its next step (a pause ends at once).
    void requestStop();

    QString m_serverIp;
    int m_serverPort = 0;
    quint64 m_userId = 0;
    quint64 m_roomId = 0;

protected:
    void run() override;

private:
    // Waits the reconnect pause; false when a stop was asked for.
    bool pause();
    bool stopRequested();

    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_stop = false;
};
