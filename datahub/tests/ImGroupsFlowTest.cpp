// The groups manager behind the callback receiver, as the network library
// reaches it: after the login answer, the group list registers the groups,
// the first group information asks every group's history, the history
// answers arrive as copies, and a room's public chat reaches the room's view
// on the GUI thread.

#include "DataIntActGlobalSignal.h"
#include "ImTestSupport.h"
#include "KoraLoginRecords.h"
#include "QImDataGlobalSingle.h"
#include "testsupport/qt/QtWait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace imtest;

namespace {

constexpr qint64 kLoggedIn = 0x123456789LL; // above 32 bits on purpose

class ImGroupsFlowTest : public ImManagersTest
{
protected:
    void fire(const std::function<void(IKoraCallBackNotify&)>& callback)
    {
        ASSERT_TRUE(journal->fireOnOwnThread(callback));
    }
};

TEST_F(ImGroupsFlowTest, LoginGroupListInformationHistoryAndPublicChat)
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    ImEventLog log(journal);
    log.watch(hub, &QImDataGlobalSingle::Signal_LoginResponse, "login");
    log.watch(hub, &QImDataGlobalSingle::Signal_GetGroupListResponse, "groupList");
    log.watch(hub, &QImDataGlobalSingle::Signal_GetGroupInfoReqsponse, "groupInfo");
    QList<quint64> histories;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetHistoryGroupMessageResponse, &scope,
        [&](HistoryGroupMessageResponse_t* copy) {
            histories.append(valueOf(copy->group_id));
            log.add(QStringLiteral("history"));
        },
        Qt::DirectConnection);

    // The login answer makes the logged-in user the manager's own user.
    LoginResponse_t login{};
    login.code = 0;
    login.user_id = kLoggedIn;
    setText(login.nick_name, "me");
    setText(login.token, "t0k3n");
    fire([&](IKoraCallBackNotify& n) {
        n.RecvMsg_LoginResponse(reinterpret_cast<const char*>(&login), 1);
    });
    EXPECT_EQ(users->ownUserId(), kLoggedIn);
    ASSERT_EQ(callsOf("GetUserInfo").size(), 1u);

    // The group list of that user.
    journal->scriptResults({61});
    groups->Send_GetGroupListRequest(GetGroupListRequest_t{static_cast<quint64>(kLoggedIn)});
    GetGroupListResponse_t head{};
    head.user_id = kLoggedIn;
    head.group_count = 2;
    GroupListItem_t first{};
    first.group_id = 0x200000001ULL;
    setText(first.group_name, "一");
    GroupListItem_t second{};
    second.group_id = 7;
    setText(second.group_name, "二");
    const BlockBytes list = listBytes(head, offsetof(GetGroupListResponse_t, group_item),
                                      std::vector<GroupListItem_t>{first, second});
    journal->scriptResults({62});
    fire([&](IKoraCallBackNotify& n) { n.RecvMsg_GetGroupListResponse(list.data(), 61); });
    const auto registered = callsOf("RegisterInterestGroupId");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(recordOf<RegisterInterestGroupIdRequest_t>(registered[0].record).user_id,
              static_cast<quint64>(kLoggedIn));
    EXPECT_EQ(recordOf<RegisterInterestGroupIdRequest_t>(registered[0].record).count, 2u);
    EXPECT_EQ(groups->GetChatGroupName(7), QStringLiteral("二"));

    // The first group information: history for both groups, in id order.
    journal->scriptResults({71, 72});
    GetGroupInfoResponse_t info{};
    info.group_id = 7;
    fire([&](IKoraCallBackNotify& n) {
        n.RecvMsg_GetGroupInfoReqsponse(reinterpret_cast<const char*>(&info), 3);
    });
    const auto asked = callsOf("GetHistoryGroupMessage");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(recordOf<HistoryGroupMessageRequest_t>(asked[0].record).group_number, 7u);
    EXPECT_EQ(recordOf<HistoryGroupMessageRequest_t>(asked[1].record).group_number, 0x200000001ULL);

    for (const auto& answer :
         {std::make_pair(quint64{7}, 71), std::make_pair(quint64{0x200000001ULL}, 72)}) {
        HistoryGroupMessageResponse_t reply{};
        reply.group_id = answer.first;
        fire([&](IKoraCallBackNotify& n) {
            n.RecvMsg_GetHistoryGroupMessageResponse(reinterpret_cast<const char*>(&reply),
                                                     answer.second);
        });
    }
    EXPECT_EQ(histories, (QList<quint64>{7, 0x200000001ULL}));

    // Requests sent before each announcement: the login announces after its
    // profile request, the group list after its registration, the group
    // information before its two history requests.
    EXPECT_EQ(log.events(),
              (QStringList{"login@1", "groupList@3", "groupInfo@3", "history@5", "history@5"}));

    // A room's public chat, through the receiver, to the room's view.
    ImPublicChatView view;
    ASSERT_TRUE(QObject::connect(DataIntActGlobalSignal::instance(),
                                 SIGNAL(UpDataUI_RecvPublicChatMsg_signle(qlonglong, QString)),
                                 &view, SLOT(onPublicChat(qlonglong, QString))));
    RecvGroupMsgRequest_t chat{};
    chat.group_id = 1001;
    chat.from_user_id = 55;
    chat.group_type = 1;
    setText(chat.message, "欢迎");
    chat.message_len = static_cast<quint32>(std::strlen(chat.message));
    fire([&](IKoraCallBackNotify& n) {
        n.RecvMsg_RecvGroupMsg(reinterpret_cast<const char*>(&chat));
    });
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !view.shown.isEmpty(); }));
    EXPECT_EQ(view.shown, QStringList{QStringLiteral("55:欢迎")});
    EXPECT_EQ(view.threads.value(0), QThread::currentThread());
}

} // namespace
