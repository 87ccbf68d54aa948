#pragma once

#include "UiKitExport.h"

#include <QAtomicInt>
#include <QObject>
#include <QPoint>
#include <QString>

// The data library names the same type; both declarations agree, and signal
// signatures spell it literally because receivers connect by signature text.
typedef quint64 uint64;

// The process-wide hub through which the data library announces connection
// and login events to the host's windows, and through which the
// user-interface libraries and the host tell each other about the lobby,
// user cards, head pictures and gift choices.
//
// The announcing calls (the public methods below) may come from any thread
// (network receive and reconnect threads, web reply threads) and always
// return at once. Each call's signal is emitted on the hub's own thread, the
// application's (GUI) thread, so its receivers there run on that thread
// whatever their connection type.
//
// The relay signals (singal_presssPic, GiftIdandNum, Signal_ShowChanlWidget)
// are raised by widgets that connect their own signals to them or emit them
// directly; those senders live on the GUI thread, so the relays arrive there
// too.
class UIKIT_EXPORT GlobalSignal : public QObject
{
    Q_OBJECT

public:
    // The one hub of the process; never null. Created on the first call (at
    // the latest when the library is loaded, see pglobal_signal) and kept
    // until the process ends; it lives in the application's thread.
    static GlobalSignal* instance();

    // The instant-messaging connection was lost without being expected.
    void ServerDisconnected();
    // The connection recovered (before any re-login).
    void ServerRecovered();
    // A server look-up failed and will be tried again.
    void loginAgain();
    // The server look-up gave up: the login cannot go on.
    void loginCancel();
    // The web API answered a change of the signed-in user's own profile.
    void updateUserInfo(quint64 userId);

    // Asks the host to open the information card of a user.
    void showUserInfo(qint64 userId);
    // Asks the host to show the small user card at a screen position (show
    // true) or to hide it (show false).
    void showUserCardInfo(qint64 userId, QPoint screenPos, bool show);
    // Asks the host to hide the small user card.
    void hideUserCardInfo();
    // The lobby window opened (true) or closed itself (false). The last
    // value is kept for isHallOpen().
    void HallOpen(bool open);
    bool isHallOpen() const;
    // Host side: hide or show the lobby window.
    void HallHide();
    void HallShow();
    // Host side: the signed-in user's head picture has changed.
    void UpdateHeadPixmapForShow();

signals:
    void sigServerDisconnected();
    void sigServerRecovered();
    void sigLoginAgain();
    void sigLoginCancel();
    void sigUpdateUserInfo(quint64 userId);

    void sigShowUserInfo(qint64 userId);
    void sigShowUserCardInfo(qint64 userId, QPoint screenPos, bool show);
    void sigHideUserCardInfo();
    void sigHallOpen(bool open);

    void signal_HallHide();
    void signal_HallShow();
    void Signal_UpdateHeadPixmapForShow();

    // Relays: a channel's information window is asked for (channel id, show).
    void Signal_ShowChanlWidget(uint64 channelId, bool show);
    // Relays: a gift was chosen (its picture path; or its id and picture).
    void singal_presssPic(QString picture);
    void singal_presssPic(QString giftId, QString picture);
    // Relays: the gift bar's current gift id and count text.
    void GiftIdandNum(QString giftId, QString count);

private:
    GlobalSignal();
    ~GlobalSignal() override;
    friend struct GlobalSignalHolder;

    // Runs emitSignal now when called on the hub's thread, else queues it
    // there and returns.
    template <typename Emit> void announce(Emit emitSignal);

    QAtomicInt m_hallOpen{0};
};

// The hub as an exported pointer, for code that reaches it without calling
// instance(). Set when the library is loaded; equal to instance().
extern UIKIT_EXPORT GlobalSignal* pglobal_signal;
