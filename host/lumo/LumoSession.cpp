#include "LumoSession.h"

#include "AvSettingsDialog.h"
#include "ChannelInfoWindow.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "FirstPaint.h"
#include "GlobalSignal.h"
#include "Hall.h"
#include "HttpReqAndRes.h"
#include "ImWindowManager.h"
#include "LumoApp.h"
#include "LumoPushButtonEx.h"
#include "OwnHeadPicture.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "ShowDataManager.h"
#include "TestControl.h"
#include "UserCardWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPainter>

namespace lumo {

namespace {

constexpr int kHeadPictureSize = 40;
// How long a passing notice (reconnected, collected) stays on the lobby.
constexpr int kNoticeMs = 4000;
constexpr int kBannerTop = 48;
constexpr int kFriendsButtonWidth = 48;
constexpr int kFriendsButtonHeight = 28;
// When the lobby has not been painted by then (a window system that never
// exposes it), it counts as shown anyway.
constexpr std::chrono::milliseconds kLatestLobbyPaint{1000};

} // namespace

LumoSession::LumoSession(quint64 userId, const DeviceLists& devices, QObject* parent)
    : QObject(parent), m_userId(userId), m_devices(devices)
{
    m_bannerTimer.setSingleShot(true);
    m_bannerTimer.setInterval(kNoticeMs);
    connect(&m_bannerTimer, &QTimer::timeout, this, [this] {
        if (m_banner) {
            m_banner->hide();
        }
    });
}

LumoSession::~LumoSession()
{
    // The windows go before the lobby, the lobby before the hubs.
    m_lobbyPaint.reset();
    m_im.reset();
    m_ownHead.reset();
    m_avSettings.reset();
    m_channelInfo.reset();
    m_userCard.reset();
    if (m_hall) {
        GlobalSignal::instance()->HallHide();
    }
    m_hall.reset();
}

void LumoSession::start()
{
    // Every object that lives only while the user is signed in is made
    // here and goes with the session. The head-picture answer must be
    // connected before the lobby's cards ask for one.
    connectDuties();
    m_ownHead = std::make_unique<OwnHeadPicture>();
    // Made now, hidden, so that it hears the room's notice sent at entry.
    m_channelInfo = std::make_unique<ChannelInfoWindow>();
    // The instant-messaging windows ask for the friend and group lists at
    // once; they show nothing until the user opens them or a message comes.
    m_im = std::make_unique<ImWindowManager>();
    m_hall = std::make_unique<Hall>(nullptr, Qt::WindowFlags());
    m_hall->setObjectName(QStringLiteral("Hall"));
    m_im->setMainWindow(m_hall.get());
    addFriendsButton();

    m_banner = new QLabel(m_hall.get());
    m_banner->setObjectName(QStringLiteral("m_connectionBanner"));
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->hide();

    connect(GlobalSignal::instance(), &GlobalSignal::sigHallOpen, this, [this](bool open) {
        if (!open) {
            emit logoutRequested();
        }
    });
    connect(DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle,
            this, &LumoSession::onRoomEntered);

    askForCollection();

    // The lobby does not show itself: the host shows it through the hub.
    GlobalSignal::instance()->HallShow();
    // The lobby is on the screen once its first paint has been flushed.
    m_lobbyPaint = std::make_unique<FirstPaint>(
        m_hall.get(), [] { TestControl::noteStamp(QStringLiteral("lobby")); }, kLatestLobbyPaint);
}

void LumoSession::connectDuties()
{
    DataIntActGlobalSignal* room = DataIntActGlobalSignal::instance();
    // Asked and answered on the GUI thread, inside the asking call.
    connect(room, &DataIntActGlobalSignal::GetUserSystemHeadPic_Signal, this,
            [](int number) {
                DataIntActGlobalSignal::instance()->UpdateUi_GetUserSystemHeadPic(
                    systemHeadPicture(number));
            });
    connect(room, &DataIntActGlobalSignal::MicAVSeting, this, &LumoSession::showAvSettings);

    GlobalSignal* global = GlobalSignal::instance();
    connect(global, &GlobalSignal::sigShowUserInfo, this, [this](qint64 userId) {
        const QPoint centre = m_hall ? m_hall->mapToGlobal(m_hall->rect().center()) : QPoint();
        showUserCard(userId, centre);
    });
    connect(global, &GlobalSignal::sigShowUserCardInfo, this,
            [this](qint64 userId, QPoint screenPos, bool show) {
                if (show) {
                    showUserCard(userId, screenPos);
                } else if (m_userCard) {
                    m_userCard->hide();
                }
            });
    connect(global, &GlobalSignal::sigHideUserCardInfo, this, [this] {
        if (m_userCard) {
            m_userCard->hide();
        }
    });
    connect(global, &GlobalSignal::Signal_ShowChanlWidget, this, &LumoSession::showChannelInfo);

    QImDataGlobalSingle* im = QImDataGlobalSingle::instance();
    connect(im, &QImDataGlobalSingle::Signal_addCollection, this,
            [this] { setBanner(tr("已收藏此频道"), false); });
    connect(im, &QImDataGlobalSingle::Signal_removeCollection, this,
            [this] { setBanner(tr("已取消收藏此频道"), false); });
}

void LumoSession::askForCollection()
{
    // The lobby's more menu offers "取消收藏" for the rooms in the data
    // library's collection map, which the room's own toggles only change;
    // the signed-in user's list comes from the service once per sign-in.
    // A previous user's rooms go first: the list's answer only adds.
    QChanelDateManger* channels = QChanelDateManger::instance();
    {
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        channels->m_collectMap.clear();
    }
    channels->Post_Collection(static_cast<qint64>(m_userId));
}

void LumoSession::addFriendsButton()
{
    // The lobby's title bar keeps an empty place for its owner's controls;
    // the friends button sits there, on the lobby's navigation pictures.
    QWidget* title = m_hall->findChild<QWidget*>(QStringLiteral("m_titleWidget"));
    QWidget* place = title ? title->findChild<QWidget*>(QStringLiteral("widget"),
                                                        Qt::FindDirectChildrenOnly)
                           : nullptr;
    if (!place || !place->layout()) {
        return;
    }
    auto* button = new LumoPushButtonEx(place);
    button->setObjectName(QStringLiteral("m_friendsBtn"));
    button->setFixedSize(kFriendsButtonWidth, kFriendsButtonHeight);
    button->setNorPic(QStringLiteral(":/Hall/but_navigation_nor"));
    button->setEntPic(QStringLiteral(":/Hall/but_navigation_nor"));
    button->setPrePic(QStringLiteral(":/Hall/but_navigation_push"));
    button->SetActiveFontColor(QColor(245, 148, 55));
    button->SetFontSize(14, false);
    button->SetText(true, tr("好友"), QPoint(10, 19));
    button->setToolTip(tr("好友和群"));
    button->setCursor(Qt::PointingHandCursor);
    place->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_im) {
            m_im->showFriends();
        }
    });
}

void LumoSession::hideWindows()
{
    // The host's answers and windows belong to the next session from now;
    // the instant-messaging windows go at once (they answer the hub).
    DataIntActGlobalSignal::instance()->disconnect(this);
    GlobalSignal::instance()->disconnect(this);
    QImDataGlobalSingle::instance()->disconnect(this);
    m_im.reset();
    for (QWidget* window : std::initializer_list<QWidget*>{
             m_avSettings.get(), m_channelInfo.get(), m_userCard.get(), m_hall.get()}) {
        if (window) {
            window->hide();
        }
    }
}

void LumoSession::leaveRoom()
{
    m_roomToReenter = 0;
    if (m_hall && ShowDataManager::instance()->currentChannelId() != 0) {
        m_hall->CloseRecWidget();
    }
}

void LumoSession::dropRoom()
{
    m_roomToReenter = 0;
    ShowDataManager* room = ShowDataManager::instance();
    // A room that was to follow the open one is not entered either.
    room->m_nPendingChannelId = 0;
    if (m_hall) {
        room->LeaveChannelWithoutRequest();
    }
}

void LumoSession::showReconnecting()
{
    const quint64 room = ShowDataManager::instance()->currentChannelId();
    if (room != 0) {
        m_roomToReenter = room;
    }
    m_reconnecting = true;
    setBanner(tr("与服务器的连接已断开，正在重新连接…"), true);
}

void LumoSession::showRecovered()
{
    setBanner(tr("已连接到服务器，正在重新登录…"), true);
}

void LumoSession::loggedInAgain()
{
    if (!m_hall) {
        return;
    }
    m_reconnecting = false;
    if (m_roomToReenter == 0) {
        setBanner(tr("已重新连接"), false);
        return;
    }
    // The room of the lost connection is gone on the server: clear its
    // display and enter it again; the room page comes back with the answer.
    const quint64 room = m_roomToReenter;
    m_roomToReenter = 0;
    setBanner(tr("已重新连接，正在重新进入房间…"), true);
    m_hall->UpdateCloseChannelUI();
    m_hall->EnterRecentChannel(static_cast<qint64>(room));
}

void LumoSession::onRoomEntered()
{
    if (m_banner && m_banner->isVisible() && !m_reconnecting) {
        setBanner(tr("已重新连接"), false);
    }
}

void LumoSession::setBanner(const QString& text, bool lasting)
{
    if (!m_banner) {
        return;
    }
    m_banner->setStyleSheet(lasting ? QStringLiteral("background: #fff4d6; color: #8a5a00; "
                                                     "border: 1px solid #e0b050; padding: 6px;")
                                    : QStringLiteral("background: #e6f6e6; color: #256b25; "
                                                     "border: 1px solid #8cc98c; padding: 6px;"));
    m_banner->setText(text);
    placeBanner();
    m_banner->show();
    m_banner->raise();
    if (lasting) {
        m_bannerTimer.stop();
    } else {
        m_bannerTimer.start();
    }
}

void LumoSession::placeBanner()
{
    m_banner->adjustSize();
    const int width = qMax(m_banner->width(), 320);
    m_banner->resize(width, m_banner->height());
    m_banner->move((m_hall->width() - width) / 2, kBannerTop);
}

void LumoSession::showUserCard(qint64 userId, const QPoint& screenPos)
{
    if (!m_userCard) {
        m_userCard = std::make_unique<UserCardWindow>();
    }
    if (m_userCard->setUser(userId)) {
        m_userCard->showAt(screenPos, m_hall.get());
    }
}

void LumoSession::showChannelInfo(quint64 channelId, bool show)
{
    if (!m_channelInfo) {
        m_channelInfo = std::make_unique<ChannelInfoWindow>();
    }
    if (!show && channelId == 0) {
        m_channelInfo->hide();
        return;
    }
    m_channelInfo->setChannel(channelId);
    DialogPlacement::openOver(m_channelInfo.get(), m_hall.get());
}

void LumoSession::showAvSettings()
{
    if (!m_avSettings) {
        m_avSettings = std::make_unique<AvSettingsDialog>(m_devices);
    }
    m_avSettings->loadChoices();
    DialogPlacement::openOver(m_avSettings.get(), m_hall.get());
}

QPixmap LumoSession::systemHeadPicture(int number)
{
    const QString file = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("skin/head/%1.png").arg(number));
    QPixmap picture(file);
    if (!picture.isNull()) {
        return picture.scaled(kHeadPictureSize, kHeadPictureSize, Qt::KeepAspectRatio,
                              Qt::SmoothTransformation);
    }
    picture = QPixmap(kHeadPictureSize, kHeadPictureSize);
    picture.fill(QColor(0xd6, 0xe4, 0xf0));
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(kHeadPictureSize / 2);
    painter.setFont(font);
    painter.setPen(QColor(0x3a, 0x5a, 0x7a));
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number));
    return picture;
}

} // namespace lumo
