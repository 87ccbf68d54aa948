// The room window is built once the lobby has been painted, while the room's
// answers are filed on their own thread: a room's users, managers and count
// filed before the window's audience panel listened (before the window, or
// while it was being built) are shown all the same, as are those filed
// once it listens.

#include "Show.h"

#include "DataIntActGlobalSignal.h"
#include "LumoItemListWidget.h"
#include "LumoListWidget.h"
#include "SceneAudienceWidget.h"
#include "ShowDataManager.h"
#include "testsupport/qt/QtWait.h"

#include <QApplication>
#include <QChildEvent>
#include <QLabel>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr quint64 kRoom = 1001;
constexpr qint64 kAnchorId = 10003;
constexpr qint64 kViewerId = 10005;

ShowDataManager& roomData()
{
    return *ShowDataManager::instance();
}

// The room's first page of users (the anchor, a manager, and a viewer),
// filed by the room's answer handler as the callback worker files it; the
// announcement reaches the panels that listen at that moment.
void fileFirstPage()
{
    UserInfo_s users[2] = {};
    users[0].uid = kAnchorId;
    users[0].channel_manage_level = 5;
    std::strcpy(users[0].calias, "主播Carol");
    users[1].uid = kViewerId;
    std::strcpy(users[1].calias, "Erin");
    for (UserInfo_s& user : users) {
        user.channel_id = kRoom;
    }
    GetOnlineUserInfoResponse_s res{};
    res.channel_id = kRoom;
    res.index = 0;
    res.online_count = 2;
    res.user_count = 2;
    res.users = users;
    roomData().RecvMsg_GetOnlineUserInfo(res, 0, "error code 200");

    SHOW_USER_INFO manager;
    manager.m_nUserID = kAnchorId;
    manager.m_strNickName = QStringLiteral("主播Carol");
    manager.m_nVestLevel = 5;
    {
        QMutexLocker locker(&roomData().m_managerMutex);
        roomData().m_managerList = {manager};
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelManager();
}

// Files the first page once, at the first event that `moment` accepts.
class FileAtMoment : public QObject
{
public:
    using Moment = std::function<bool(QObject* receiver, QChildEvent* event)>;
    explicit FileAtMoment(Moment moment) : m_moment(std::move(moment))
    {
        qApp->installEventFilter(this);
    }
    ~FileAtMoment() override { qApp->removeEventFilter(this); }
    bool filed() const { return m_filed; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!m_filed && event->type() == QEvent::ChildAdded &&
            m_moment(receiver, static_cast<QChildEvent*>(event))) {
            m_filed = true;
            fileFirstPage();
        }
        return false;
    }

private:
    Moment m_moment;
    bool m_filed = false;
};

// The names the audience list's rows show, top to bottom (each row's
// widget is made when asked for).
QStringList rowNames(SceneAudienceWidget* panel)
{
    auto* list = panel->findChild<LumoListWidget*>(QStringLiteral("m_sceneAudineListWidget"));
    QStringList names;
    for (int row = 0; list && row < list->count(); ++row) {
        QStringList texts;
        if (QWidget* widget = list->GetItemWidget(row)) {
            for (const QLabel* label : widget->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    texts << label->text();
                }
            }
        }
        names << texts.join(QLatin1Char(' '));
    }
    return names;
}

class ShowAudienceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        roomData().ResetShowDate();
        roomData().setCurrentChannelId(kRoom);
    }
    void TearDown() override
    {
        roomData().ResetShowDate();
        {
            QMutexLocker locker(&roomData().m_managerMutex);
            roomData().m_managerList.clear();
        }
        roomData().setCurrentChannelId(0);
    }
};

TEST_F(ShowAudienceTest, UsersFiledBeforeOrWhileTheWindowIsBuiltGetTheirRows)
{
    struct MomentCase
    {
        const char* name;
        FileAtMoment::Moment moment; // null: before the window
    };
    const MomentCase cases[] = {
        {"before the window", nullptr},
        {"while its audience panel is made (before it listens)",
         [](QObject* receiver, QChildEvent* event) {
             return receiver->objectName() == QLatin1String("m_audiencePane") &&
                    event->child()->isWidgetType();
         }},
        {"after its audience panel, while the rest of the window is made",
         [](QObject* receiver, QChildEvent*) {
             return receiver->objectName() == QLatin1String("Show") &&
                    receiver->findChild<SceneAudienceWidget*>() != nullptr;
         }},
    };
    for (const MomentCase& c : cases) {
        SCOPED_TRACE(c.name);
        roomData().ResetShowDate();
        roomData().setCurrentChannelId(kRoom);
        std::unique_ptr<FileAtMoment> during;
        if (c.moment) {
            during = std::make_unique<FileAtMoment>(c.moment);
        } else {
            fileFirstPage();
        }
        Show show;
        if (during) {
            ASSERT_TRUE(during->filed()) << "the moment never came";
        }
        SceneAudienceWidget* panel = show.audience();
        EXPECT_EQ(rowNames(panel), (QStringList{QStringLiteral("主播Carol"), QStringLiteral("Erin")}));
        EXPECT_EQ(panel->GetAdminListWidget()->count(), 1) << "the manager list";
        // The channel header writes the count when it is painted.
        show.resize(1200, 800);
        show.show();
        const QLabel* count = panel->findChild<QLabel*>(QStringLiteral("m_chnProNumLabel"));
        EXPECT_TRUE(testsupport::qtWaitUntil([&] {
            panel->update();
            return count->text() == QLatin1String("(2)");
        })) << count->text().toStdString();
    }
}

} // namespace
