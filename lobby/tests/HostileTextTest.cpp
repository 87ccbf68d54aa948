// A hostile nickname through every window that shows names and server texts:
// each path gets the same name, and a person must see it exactly as written,
// never read as markup (a "<b>" that turns text bold could as well be an
// "<img src=file:///...>" that loads a local file). The paths reach the
// libraries through their exported widgets; the lobby's tests link the room
// libraries for this.

#include "AnchorInfoWidget.h"
#include "AnchorTeamWidget.h"
#include "ChatWidget.h"
#include "DataIntActGlobalSignal.h"
#include "GiftInfoTipUI.h"
#include "HallTestAccess.h"
#include "HttpReqAndRes.h"
#include "LobbyTestSupport.h"
#include "MicOrderWidget.h"
#include "QUserManger.h"
#include "RecentWidget.h"
#include "ShowGlobalSignal.h"
#include "giftarea/QBroardFlashWidget.h"
#include "testsupport/qt/ShownText.h"

#include <QApplication>
#include <QIcon>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kHostile = QStringLiteral("<b>M&amp;</b>");
const QString kTag = QStringLiteral("<b>");
constexpr qint64 kUser = (Q_INT64_C(1) << 33) + 21;
constexpr int kQueueMode = 2; // the room's microphone mode "queue"

class HostileTextTest : public LobbyFixture
{
public:
    using LobbyFixture::hall;
    using roomtest::RoomFixture::manager;

    HostileTextTest() { ShowGlobalSignal::instance(); }
    ~HostileTextTest() override { ShowGlobalSignal::release(); }

    void addRoomUser(qint64 id, const QString& nick)
    {
        SHOW_USER_INFO user;
        user.m_nUserID = id;
        user.m_strNickName = nick;
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_userInfoMap.insert(id, user);
    }

    void queueUser(qint64 id, const QString& nick)
    {
        MicUserCell cell;
        cell.m_nUserID = static_cast<quint64>(id);
        cell.m_strNickName = nick;
        QMutexLocker locker(&manager().m_micUserMutex);
        manager().m_MicUserList.m_listMicUser = {cell};
        // The queue list shows rows only while the room runs in queue mode.
        manager().m_macStateInfo.m_nMicMode = kQueueMode;
    }

    template <typename T> T* make()
    {
        m_owned.push_back(std::make_unique<T>());
        return static_cast<T*>(m_owned.back().get());
    }

    std::vector<std::unique_ptr<QWidget>> m_owned;
};

struct Path
{
    const char* name;
    // Feeds the name through the path; returns the windows that show it.
    std::function<QList<QWidget*>(HostileTextTest&)> feed;
};

TEST_F(HostileTextTest, EveryPathShowsAHostileNameAsWritten)
{
    const Path paths[] = {
        {"private chat partner bar",
         [](HostileTextTest& t) -> QList<QWidget*> {
             t.addRoomUser(kUser, kHostile);
             auto* chat = t.make<ChatWidget>();
             chat->SendUserID(kUser);
             return {chat};
         }},
        {"microphone queue row",
         [](HostileTextTest& t) -> QList<QWidget*> {
             t.addRoomUser(kUser, kHostile);
             t.queueUser(kUser, kHostile);
             auto* panel = t.make<MicOrderWidget>();
             DataIntActGlobalSignal::instance()->UpDataUI_GetMicUserList();
             return {panel};
         }},
        {"combo banner",
         [](HostileTextTest& t) -> QList<QWidget*> {
             auto* banner = t.make<StarFlash>();
             banner->SetData(1, QString(), kHostile, QString(), QStringLiteral("x1"), 1);
             return {banner};
         }},
        {"anchor card and its full name",
         [](HostileTextTest& t) -> QList<QWidget*> {
             auto* card = t.make<AnchorInfoWidget>();
             card->show();
             card->SetAnchorFullName(kHostile + QString(40, QLatin1Char('.')));
             return {card};
         }},
        {"anchor team row",
         [](HostileTextTest& t) -> QList<QWidget*> {
             auto* team = t.make<AnchorTeamWidget>();
             team->InsertItem(0, QIcon(), kHostile, kHostile);
             return {team};
         }},
        {"gift tip card",
         [](HostileTextTest& t) -> QList<QWidget*> {
             GiftInfor gift;
             gift.name = kHostile;
             gift.remark = kHostile;
             auto* tip = t.make<GiftInfoTipUI>();
             tip->SetGift(gift);
             return {tip};
         }},
        {"own user card on entering a room",
         [](HostileTextTest& t) -> QList<QWidget*> {
             USER_INFO profile = QUserManger::instance()->signedInProfile();
             profile.m_strNickName = kHostile;
             profile.m_strSign = kHostile;
             QUserManger::instance()->setSignedInProfile(profile);
             t.hall().EnterChannel(HostileTextTest::kChannelId);
             // The card shortens its lines to its width as it paints.
             t.hall().grab();
             return {&t.hall()};
         }},
        {"lobby category bar",
         [](HostileTextTest& t) -> QList<QWidget*> {
             PROGRAM_CLASS_INFO entry;
             entry.m_strName = kHostile;
             t.hall().SetSubClassInfo({entry});
             return {&t.hall()};
         }},
        {"recent room row and its tool tip",
         [](HostileTextTest& t) -> QList<QWidget*> {
             CHANNEL_INFO info;
             info.m_nChannelID = 42;
             info.m_strChannelName = kHostile;
             {
                 QMutexLocker locker(HttpReqAndRes::replyDataMutex());
                 t.manager().m_recordChannelList = {info};
             }
             emit DataIntActGlobalSignal::instance()->UpDataUI_GetVisitRecord_signle();
             return {HallTestAccess::RecentPopup(t.hall())};
         }},
    };

    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        const QWidgetList before = QApplication::topLevelWidgets();
        const QList<QWidget*> roots = path.feed(*this);
        testsupport::ShownText shown;
        for (QWidget* root : roots) {
            testsupport::inspectShownText(root, kHostile, kTag, shown);
        }
        // Pop-ups the path opened (full-name tips, notices).
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!before.contains(window) && !roots.contains(window)) {
                testsupport::inspectShownText(window, kHostile, kTag, shown);
            }
        }
        EXPECT_TRUE(shown.seenLiterally) << "the name is not shown as written";
        EXPECT_TRUE(shown.readAsMarkup.isEmpty())
            << shown.readAsMarkup.join(QLatin1Char('\n')).toStdString();
        m_owned.clear();
    }
}

} // namespace
