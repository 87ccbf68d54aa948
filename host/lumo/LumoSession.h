#pragma once

// The logged-in session: the one object that owns the windows of a signed-in
// user, from the login answer to the logout. The lobby `Hall` is built and
// shown here, and every duty the lobby leaves to its owner is carried out
// here: entering a room again after the connection has recovered
// (EnterRecentChannel, UpdateCloseChannelUI), leaving the open room before a
// logout (CloseRecWidget), the system head pictures and the user's own head
// picture, the user cards, the channel information window, the advanced
// audio/video settings, the user's collected rooms (asked for at sign-in)
// and the notices of the collection, hiding and showing the lobby. Objects
// that live only while the user is signed in are created in start() and go
// with the session: among them the instant-messaging windows, which the
// lobby's friends button (on its title bar) opens.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <memory>

class Hall;
class ImWindowManager;
class LumoPushButtonEx;
class QLabel;

namespace lumo {

class AvSettingsDialog;
class ChannelInfoWindow;
class FirstPaint;
class OwnHeadPicture;
class UserCardWindow;
struct DeviceLists;

class LumoSession : public QObject
{
    Q_OBJECT

public:
    LumoSession(quint64 userId, const DeviceLists& devices, QObject* parent = nullptr);
    ~LumoSession() override;

    // Builds the lobby and shows it.
    void start();
    // The session ends: its windows are hidden and it answers nothing more.
    void hideWindows();
    // Leaves the open room (if any) before the logout.
    void leaveRoom();
    // The session ends: a room still open (the session was put off-line or
    // refused, and did not leave it) is left on this client as a leave
    // leaves it, without a request; nothing happens outside a room.
    void dropRoom();

    // The connection was lost: the lobby says so; the open room is kept in
    // mind and entered again once the data library has logged in again.
    void showReconnecting();
    void showRecovered();
    void loggedInAgain();

    quint64 userId() const { return m_userId; }
    Hall* hall() const { return m_hall.get(); }
    QLabel* banner() const { return m_banner; }
    UserCardWindow* userCard() const { return m_userCard.get(); }
    ChannelInfoWindow* channelInfo() const { return m_channelInfo.get(); }
    AvSettingsDialog* avSettings() const { return m_avSettings.get(); }
    ImWindowManager* imWindows() const { return m_im.get(); }

    // The system head picture of a number: "skin/head/<n>.png" beside the
    // program, or, while that picture is missing, the number drawn as text.
    static QPixmap systemHeadPicture(int number);

signals:
    // The lobby closed itself: the user leaves (logout, back to the login
    // window).
    void logoutRequested();

private:
    void connectDuties();
    void askForCollection();
    void addFriendsButton();
    void setBanner(const QString& text, bool lasting);
    void placeBanner();
    void onRoomEntered();
    void showUserCard(qint64 userId, const QPoint& screenPos);
    void showChannelInfo(quint64 channelId, bool show);
    void showAvSettings();

    const quint64 m_userId;
    const DeviceLists& m_devices;
    std::unique_ptr<ImWindowManager> m_im;
    std::unique_ptr<Hall> m_hall;
    QLabel* m_banner = nullptr; // child of the lobby
    QTimer m_bannerTimer;
    std::unique_ptr<UserCardWindow> m_userCard;
    std::unique_ptr<ChannelInfoWindow> m_channelInfo;
    std::unique_ptr<AvSettingsDialog> m_avSettings;
    std::unique_ptr<OwnHeadPicture> m_ownHead;
    // Notes the "lobby" stamp at the lobby's first paint.
    std::unique_ptr<FirstPaint> m_lobbyPaint;
    // The room that was open when the connection dropped (0: none).
    quint64 m_roomToReenter = 0;
    bool m_reconnecting = false;
};

} // namespace lumo
