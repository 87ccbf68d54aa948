// The instant-messaging windows on the data library's hub signals, with the
// network object faked: what the windows show, which requests they send,
// and how received messages reach their conversations.

#include "ImWindowManager.h"

#include "HostLook.h"
#include "ImFriendsWindow.h"
#include "ImSeCodeLink.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"
#include "RichTextEdit.h"
#include "SendKeyChoice.h"
#include "WebKitWidget.h"
#include "im/ImRequestSupport.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/QtWait.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using imtest::kOwnId;
using imtest::recordOf;
using testsupport::qtWaitUntil;

// The two friends differ by one so that 10002 sorts before 10003: the tests expect kFriend's row
// and id ahead of kOther's. Neither number may occur by chance in a label or page that a test
// checks for a raw id.
constexpr qint64 kFriend = 10002;
constexpr qint64 kOther = 10003;
constexpr qint64 kGroup = 555;
// Markup that would turn into elements if a label, a list entry or the page took the name as HTML.
// The list must show it letter for letter.
const char* const kHostileName = "<img src=x onerror=alert(1)><b>bob</b>";

// Searches the application's top-level widgets, hidden ones included, for an object name. A null
// result therefore means that the window does not exist, while a closed one may still be found:
// tests that care about the difference ask isVisible() as well.
QWidget* topLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) {
            return widget;
        }
    }
    return nullptr;
}

// Collects one column in the order the rows stand in the tree, so that a test can compare the
// whole list at once and notice a row that changed when it should not have.
QStringList itemTexts(QTreeWidget* tree, int column)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // In the friend tree the top level holds the branch headers, which are skipped; groups
        // have no branch above them, so in "groupTree" the top-level rows are the entries
        // themselves. One branch with two friends gives two texts, not three.
        if ((*it)->parent() || tree->objectName() == QLatin1String("groupTree")) {
            texts << (*it)->text(column);
        }
    }
    return texts;
}

// The tool tips of the entries: the name and, while there are any, the
// number of unread messages.
QStringList itemTips(QTreeWidget* tree)
{
    QStringList tips;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->parent() || tree->objectName() == QLatin1String("groupTree")) {
            tips << (*it)->toolTip(0);
        }
    }
    return tips;
}

// Builds a message addressed to the signed-in user. The text is the wire form, a style head in
// braces followed by the body, and "{}" is the empty head. Messages that must be told apart or put
// in order need their own stamps, as the default is 0 for all.
RecvMsgRequest_t friendMessage(qint64 from, const QByteArray& text, quint32 stamp = 0)
{
    RecvMsgRequest_t message{};
    message.from_user_id = static_cast<quint64>(from);
    message.to_user_id = static_cast<quint64>(kOwnId);
    message.message_pts = stamp;
    message.message_type = 0;
    // The length travels with the bytes and no terminator is copied, so a reader has to go by
    // message_len. The text must fit the fixed message array: nothing here checks it.
    message.message_len = static_cast<quint32>(text.size());
    std::memcpy(message.message, text.constData(), static_cast<std::size_t>(text.size()));
    return message;
}

// A history answer from `from` with two stored messages, in the one block
// the data library reads (the list of messages follows the head).
std::vector<char> historyAnswer(qint64 from, const RecvMsgRequest_t& first,
                                const RecvMsgRequest_t& second)
{
    // Room for the head and one message more. Writing messages[1] below stays inside the block
    // because the head's own array already provides the first entry.
    std::vector<char> block(sizeof(HistoryMessageResponse_t) + sizeof(RecvMsgRequest_t));
    auto* history = reinterpret_cast<HistoryMessageResponse_t*>(block.data());
    // The sender marks which side of a conversation the answer holds: the friend's id for his
    // lines, kOwnId for the user's own.
    history->from_user_id = from;
    history->to_user_id = kOwnId;
    history->count = 2;
    history->messages[0] = first;
    history->messages[1] = second;
    return block;
}

// The data library's announcement of a history answer, as its hub makes it
// (the block stays the caller's until the answer has been handled).
void announceHistory(std::vector<char>& block)
{
    QImDataGlobalSingle::instance()->RecvMsg_GetHistoryMessageResponse(
        reinterpret_cast<HistoryMessageResponse_t*>(block.data()));
}

// Runs a real ImWindowManager against user and group data filled in by hand. Tests put data into
// users and groups, call createManager(), play the service by calling the hub or the managers'
// receive methods, then look at the widgets by object name and at the recorded calls.
class ImWindowManagerTest : public imtest::ImManagersTest
{
protected:
    ImWindowManagerTest()
    {
        // The groups' read marks are kept in the configuration folder.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.str()));
        // The nickname is part of what a typed message sends along, so it has to be in the profile
        // before a chat window sends anything.
        USER_INFO profile = users->signedInProfile();
        profile.m_strNickName = QStringLiteral("alice");
        users->setSignedInProfile(profile);
        CROWD_INFO branch;
        branch.m_nCrowdId = 1;
        branch.m_strCrowdName = QStringLiteral("朋友");
        for (const auto& [id, nick] :
             {std::pair<qint64, const char*>{kFriend, kHostileName}, {kOther, "carol"}}) {
            FriendBaseInfo info;
            info.m_nUserID = id;
            imtest::setText(info.m_szNickName, nick);
            // State 5 reads as offline in the list, so both friends start offline and the branch
            // header starts at [0/2].
            info.m_nOnlineState = 5;
            branch.m_mapFriend.insert(id, info);
        }
        // The branch is complete before the lock is taken; the mutex guards the map that the
        // windows read their rows from.
        QMutexLocker locker(&users->m_dataMutex);
        users->m_crowInfoMap.insert(branch.m_nCrowdId, branch);
    }

    // Takes the windows down while the configuration folder and the base class's managers still
    // exist. A test that has already reset the manager is no problem, as a second reset does
    // nothing.
    ~ImWindowManagerTest() override { manager.reset(); }

    // Kept out of the constructor so that a test can first change names or add groups. Showing the
    // friends window belongs to it: friendsWindow() and friendTree() have something to find as
    // soon as this returns.
    void createManager()
    {
        manager = std::make_unique<ImWindowManager>();
        manager->showFriends();
    }

    // Looked up afresh at each call instead of being kept, so it gives null once the manager is
    // gone and finds the new window when a second manager is made. friendTree() does not check for
    // that null and may be called only while a manager exists.
    QWidget* friendsWindow() const { return topLevel("ImFriendsWindow"); }
    QTreeWidget* friendTree() const { return friendsWindow()->findChild<QTreeWidget*>("friendTree"); }
    // The peer's id is part of the window's object name: friend 10002 is "ImPrivateChat_10002",
    // group 555 is "ImGroupChat_555". Null means that no such window has been opened.
    static QWidget* chat(qint64 peer, bool group = false)
    {
        return topLevel(QString(group ? "ImGroupChat_%1" : "ImPrivateChat_%1").arg(peer));
    }
    // The page's HTML as the view writes it out, which is not letter for letter what was put in:
    // attributes get quotes and characters are escaped anew. It changes some time after a message
    // arrives, so tests wait for a text instead of reading it once.
    static QString page(QWidget* window)
    {
        return window->findChild<WebKitWidget*>("chatView")->GetChatWebPageHtml();
    }
    static RichTextEdit* editor(QWidget* window)
    {
        return window->findChild<RichTextEdit*>("chatEditor");
    }

    // Declared before the manager and therefore destroyed after it: the folder outlasts whatever
    // the manager still writes while it goes.
    testsupport::TempDir config;
    std::unique_ptr<ImWindowManager> manager;
};

// A line for kGroup, the counterpart of friendMessage(). Here the text is a C string copied with
// its terminator, while message_len counts the bytes without it.
RecvGroupMsgRequest_t groupLine(qint64 from, const char* text, quint32 stamp)
{
    RecvGroupMsgRequest_t message{};
    message.group_id = kGroup;
    message.from_user_id = static_cast<quint64>(from);
    message.message_pts = stamp;
    message.message_len = static_cast<quint32>(std::strlen(text));
    std::strcpy(message.message, text);
    return message;
}

// The data library's announcement of a group's recent lines, as after a log-in.
void announceGroupHistory(std::initializer_list<RecvGroupMsgRequest_t> lines)
{
    // Room for the head plus one full entry per line, so the copy below fits for any number of
    // lines, none included.
    std::vector<char> block(sizeof(HistoryGroupMessageResponse_t) +
                            lines.size() * sizeof(RecvGroupMsgRequest_t));
    auto* history = reinterpret_cast<HistoryGroupMessageResponse_t*>(block.data());
    history->group_id = kGroup;
    history->count = static_cast<quint32>(lines.size());
    std::copy(lines.begin(), lines.end(), history->messages);
    // The hub gets a pointer into the local block. Queued work is run right after, before the
    // block goes at the end of the function.
    QImDataGlobalSingle::instance()->RecvMsg_GetHistoryGroupMessageResponse(history);
    QCoreApplication::processEvents();
}

// Follows the start of a session: lists are requested, the answer to the branch list leads to the
// profile request, and a state notice then changes a single row.
TEST_F(ImWindowManagerTest, AsksForTheListsAndShowsFriendsByBranchWithTheirState)
{
    createManager();
    ASSERT_EQ(callsOf("GetBranchList").size(), 1u);
    EXPECT_EQ(recordOf<GetBranchListRequest_t>(callsOf("GetBranchList").front().record).user_id,
              static_cast<quint64>(kOwnId));
    ASSERT_EQ(callsOf("GetGroupList").size(), 1u);

    // The branch list has come: the friends' profiles are asked for.
    QImDataGlobalSingle::instance()->RecvMsg_GetBranchListResponse();
    // The profile request follows the signal through the event loop, so it is waited for and not
    // expected at once.
    ASSERT_TRUE(qtWaitUntil([this] { return !callsOf("GetFriendBaseInfoList").empty(); }));
    const std::string asked = callsOf("GetFriendBaseInfoList").front().record;
    const auto head = recordOf<GetFriendBaseInfoListRequest_t>(asked);
    EXPECT_EQ(imtest::valueOf(head.friend_count), 2u);
    // The ids are a list of variable length behind the head, so they are read from the raw record
    // by offset: entry 0 is 10002 and entry 1 is 10003, matching the friend_count of 2.
    const std::size_t idsAt = offsetof(GetFriendBaseInfoListRequest_t, friend_id);
    EXPECT_EQ(imtest::entryOf<quint64>(asked, idsAt, 0), static_cast<quint64>(kFriend));
    EXPECT_EQ(imtest::entryOf<quint64>(asked, idsAt, 1), static_cast<quint64>(kOther));

    // Names as plain text, states from the hub.
    EXPECT_EQ(itemTexts(friendTree(), 0), (QStringList{kHostileName, "carol"}));
    EXPECT_EQ(friendTree()->topLevelItem(0)->text(0), QString("朋友 [0/2]"));
    // With the automatic text format a QLabel would render a nickname that looks like markup.
    EXPECT_EQ(friendsWindow()->findChild<QLabel*>("ownLabel")->textFormat(), Qt::PlainText);
    QImDataGlobalSingle::instance()->RecvMsg_FriendStateNotify(kOther, 1);
    ASSERT_TRUE(qtWaitUntil([this] { return itemTexts(friendTree(), 1).contains("在线"); }));
    // The whole column is compared, to show that kFriend's row kept its state when the notice was
    // for kOther.
    EXPECT_EQ(itemTexts(friendTree(), 1), (QStringList{"离线", "在线"}));
}

TEST_F(ImWindowManagerTest, TheBranchHeaderCountsTheRowsThatReadOnline)
{
    createManager();
    // The steps build on each other, each starting from the states the one before left behind.
    // Online friends go 1, 2, 1, 0, and both 0 and 5 count as offline while 1 counts as online.
    const struct
    {
        qint64 user;
        int state;
        QStringList rows;
        QString header;
    } changes[] = {
        {kOther, 1, {"离线", "在线"}, "朋友 [1/2]"},
        {kFriend, 1, {"在线", "在线"}, "朋友 [2/2]"},
        {kOther, 0, {"在线", "离线"}, "朋友 [1/2]"},
        {kFriend, 5, {"离线", "离线"}, "朋友 [0/2]"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.header.toStdString());
        QImDataGlobalSingle::instance()->RecvMsg_FriendStateNotify(change.user, change.state);
        // Only the rows are waited for. The header is then checked without a wait, so it has to be
        // brought up to date in the same turn of the event loop as the rows.
        ASSERT_TRUE(qtWaitUntil([&] { return itemTexts(friendTree(), 1) == change.rows; }));
        EXPECT_EQ(friendTree()->topLevelItem(0)->text(0), change.header);
    }
}

// Follows one styled message from the network thread to the window, and checks it in two forms:
// the plain text given out by messageShown and the HTML on the page.
TEST_F(ImWindowManagerTest, AFriendMessageOpensItsConversationShowingTheTextAsText)
{
    createManager();
    QSignalSpy shown(manager.get(), &ImWindowManager::messageShown);
    // The head asks for bold ("100"), red and Arial, and the body has its angle brackets escaped
    // as they are on the wire. Plain text gets them back as "<script>", while the page has to keep
    // them escaped.
    const QByteArray text = R"({"b":"100","c":"#ff0000","f":"Arial","s":14}hi &lt;script&gt; [微笑])";
    onNetworkThread([&] { QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kFriend, text)); });

    ASSERT_TRUE(qtWaitUntil([] { return chat(kFriend) && chat(kFriend)->isVisible(); }));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toLongLong(), kFriend);
    // Argument 0 of the signal is the sender and argument 3 the plain text: references are
    // resolved and the style head is gone, but the smiley keeps its bracketed code.
    EXPECT_EQ(shown.at(0).at(3).toString(), QString("hi <script> [微笑]"));
    // The picture replaces the code [微笑] on the page. Once it is there the message has been drawn,
    // and the HTML can be read a single time for the checks that follow.
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kFriend)).contains("qrc:/exp/exp/10.gif"); }));
    const QString html = page(chat(kFriend));
    EXPECT_TRUE(html.contains("hi &lt;script&gt;")) << html.toStdString();
    EXPECT_FALSE(html.contains("hi <script>"));
    // The name itself has no quotes round the x. A real image element would be written out by the
    // page with quotes, and that is the form searched for here.
    EXPECT_FALSE(html.contains("<img src=\"x\"")) << "the sender's name stays text";
    EXPECT_TRUE(html.contains("font-family:'Arial'"));
    EXPECT_TRUE(html.contains("<strong>"));

    // A second message goes to the same window.
    onNetworkThread([&] { QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kFriend, "{}again")); });
    // The signal comes before the page shows the text, so the count and the page are waited for
    // separately.
    ASSERT_TRUE(qtWaitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(topLevel(QString("ImPrivateChat_%1").arg(kFriend)), chat(kFriend));
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kFriend)).contains("again"); }));
}

TEST_F(ImWindowManagerTest, TheConversationIsShownOnAWhiteGround)
{
    // The own lines are black text: the view must not show them on black.
    createManager();
    manager->openPrivateChat(kFriend);
    ASSERT_TRUE(qtWaitUntil([] { return chat(kFriend) && chat(kFriend)->isVisible(); }));
    QWidget* view = chat(kFriend)->findChild<WebKitWidget*>("chatView");
    // The layout has to give the view its size first: with 20 pixels or less, the point taken 10
    // pixels in from the corner could fall outside the useful area.
    ASSERT_TRUE(qtWaitUntil([view] { return view->width() > 20 && view->height() > 20; }));
    const QImage picture = view->grab().toImage();
    // The lower right corner of an empty conversation, where no text can cover the ground. It is
    // worked out from the picture's size and not the widget's, so it also fits a scaled screen.
    const QPoint inside(picture.width() - 10, picture.height() - 10);
    EXPECT_EQ(QColor(picture.pixel(inside)), QColor(Qt::white));
}

TEST_F(ImWindowManagerTest, FetchedHistoryIsMarkedUnreadUntilItsConversationOpens)
{
    createManager();
    // The same sender, text and stamp twice over: the answer says two messages, but they count as
    // one, both in the unread number and on the page.
    const RecvMsgRequest_t line = friendMessage(kOther, "{}while you were away", 1700000000);
    std::vector<char> block = historyAnswer(kOther, line, line);
    announceHistory(block);
    QCoreApplication::processEvents();

    EXPECT_FALSE(chat(kOther)) << "history alone opens no window";
    EXPECT_TRUE(itemTips(friendTree()).contains("carol (1条新消息)"))
        << itemTips(friendTree()).join('|').toStdString();
    manager->openPrivateChat(kOther);
    // The list is searched for an entry that equals "carol" exactly, so a tip that still carried a
    // count would not match.
    EXPECT_TRUE(itemTips(friendTree()).contains("carol"));
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kOther)).contains("while you were away"); }));
    EXPECT_EQ(page(chat(kOther)).count("while you were away"), 1) << "a repeated line shows once";
}

// However long a friend's name and however wide the window, the unread
// count is drawn in view beside the elided name.
TEST_F(ImWindowManagerTest, TheUnreadCountStaysInViewBesideALongName)
{
    {
        // The name has to be in the map before the manager builds its rows, and the lock has to
        // end with this block, before the manager reads the same map.
        QMutexLocker locker(&users->m_dataMutex);
        imtest::setText(users->m_crowInfoMap[1].m_mapFriend[kOther].m_szNickName,
                        "主播Carol的名字很长很长很长很长很长");
    }
    createManager();
    const RecvMsgRequest_t line = friendMessage(kOther, "{}while you were away", 1700000000);
    std::vector<char> block = historyAnswer(kOther, line, line);
    announceHistory(block);
    QCoreApplication::processEvents();

    QTreeWidget* tree = friendTree();
    QTreeWidgetItem* carol = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The row is found by the end of its tool tip, which holds the count in full even where
        // the drawn name is cut short. One friend has unread messages, so one row matches.
        if ((*it)->toolTip(0).endsWith(QStringLiteral("(1条新消息)"))) {
            carol = *it;
        }
    }
    ASSERT_TRUE(carol) << itemTips(tree).join('|').toStdString();
    const QColor badge = ImFriendsWindow::badgeColor();
    // From 280 down to 200 and then up to 1200, so the columns have to follow both a shrinking and
    // a growing window.
    for (const int width : {280, 200, 1200}) {
        SCOPED_TRACE(width);
        friendsWindow()->resize(width, 560);
        // When shrinking, this waits until the viewport has followed the window. When growing from
        // 200 to 1200 it holds from the start, and the processEvents() after it gives the new
        // layout its turn.
        ASSERT_TRUE(qtWaitUntil([&] { return tree->viewport()->width() < width; }));
        QCoreApplication::processEvents();
        // Cut to the visible part, so that the pixel loop stays inside the picture and a badge
        // drawn out of view does not count.
        const QRect row = tree->visualItemRect(carol).intersected(tree->viewport()->rect());
        ASSERT_FALSE(row.isEmpty());
        const QImage picture = tree->viewport()->grab().toImage();
        int badgePixels = 0;
        // bottom() and right() of a QRect are the last row and column inside it, hence "<=" in
        // both loops.
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                // An exact match counts: blended edge pixels and the number drawn on the badge do
                // not. That is why the limit below is a modest 20 and not the badge's full area.
                badgePixels += QColor(picture.pixel(x, y)) == badge ? 1 : 0;
            }
        }
        EXPECT_GT(badgePixels, 20) << "the badge is drawn in the row";
        EXPECT_EQ(carol->text(1), QStringLiteral("离线")) << "the state keeps its column";
        // Position plus width is the right edge of the state column; it may touch the viewport's
        // edge but not pass it, or the state would need scrolling.
        EXPECT_LE(tree->header()->sectionViewportPosition(1) +
                      tree->header()->sectionSize(1),
                  tree->viewport()->width())
            << "and stays in view";
    }
}

// The data library hands the fetched history over from its network thread in
// a copy it frees once nothing holds it any more: the conversation still
// gets every line of it.
TEST_F(ImWindowManagerTest, HistoryFetchedOnTheNetworkThreadReachesItsConversation)
{
    createManager();
    constexpr int kSequence = 7;
    // An answer is paired with its request by a sequence number. No real request was made here, so
    // the number is registered by hand and handed in again with the answer.
    ImSeCodeLink::instance()->SetSeCode(static_cast<int>(detail::ImKey::GetHistoryMessage),
                                        kSequence);
    std::vector<char> answer =
        historyAnswer(kOther, friendMessage(kOther, "{}sent before you came", 1700000000),
                      friendMessage(kOther, "{}and once more", 1700000060));
    onNetworkThread([&] { users->RecvMsg_GetHistoryMessageResponse(answer.data(), kSequence); });

    // Two lines with different texts and stamps count as two, unlike the repeated line in the test
    // before last.
    ASSERT_TRUE(qtWaitUntil([&] {
        return itemTips(friendTree()).contains("carol (2条新消息)");
    })) << itemTips(friendTree()).join('|').toStdString();
    manager->openPrivateChat(kOther);
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kOther)).contains("and once more"); }));
    EXPECT_TRUE(page(chat(kOther)).contains("sent before you came"));
}

// A chat window opened after a restart shows the conversation as the
// service keeps it: both sides' latest lines, in the order they were
// written, each once, and nothing of it counts as new.
TEST_F(ImWindowManagerTest, AnOpenedChatShowsBothSidesOfTheRecentConversationInOrder)
{
    createManager();
    manager->openPrivateChat(kOther);
    const auto asked = callsOf("GetHistoryMessage");
    // One request per direction, since each asks for the lines from one sender to one receiver.
    // The pairs go into a set because their order does not matter.
    ASSERT_EQ(asked.size(), 2u);
    std::set<std::pair<quint64, quint64>> directions;
    for (const auto& call : asked) {
        const auto request = recordOf<HistoryMessageRequest_t>(call.record);
        directions.insert({request.from_user_id, request.to_user_id});
        EXPECT_GT(request.message_count, 0u);
    }
    EXPECT_EQ(directions, (std::set<std::pair<quint64, quint64>>{
                              {static_cast<quint64>(kOther), static_cast<quint64>(kOwnId)},
                              {static_cast<quint64>(kOwnId), static_cast<quint64>(kOther)}}));

    // A live line arrives first, then the history of both sides.
    onNetworkThread([] {
        QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(
            friendMessage(kOther, "{}third, live", 1700000300));
    });
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kOther)).contains("third, live"); }));
    // Carol's side repeats the live line with the same stamp and text, as the service would, to
    // show that the overlap is recognised.
    std::vector<char> theirs =
        historyAnswer(kOther, friendMessage(kOther, "{}first from carol", 1700000100),
                      friendMessage(kOther, "{}third, live", 1700000300));
    // friendMessage() addresses what it builds to the signed-in user, so a line of his own needs
    // its receiver changed to the friend.
    RecvMsgRequest_t mine = friendMessage(kOwnId, "{}second, mine", 1700000200);
    mine.to_user_id = static_cast<quint64>(kOther);
    std::vector<char> own = historyAnswer(kOwnId, mine, mine);
    announceHistory(theirs);
    announceHistory(own);
    ASSERT_TRUE(qtWaitUntil([] {
        const QString html = page(chat(kOther));
        return html.contains("first from carol") && html.contains("second, mine") &&
               html.contains("third, live");
    })) << page(chat(kOther)).toStdString();
    const QString html = page(chat(kOther));
    // The stamps arrive as 300, then 100 and 300 again, then 200, counted from the same base. The
    // page has to read 100, 200, 300, so lines are placed by stamp and not by arrival.
    EXPECT_LT(html.indexOf("first from carol"), html.indexOf("second, mine"));
    EXPECT_LT(html.indexOf("second, mine"), html.indexOf("third, live"));
    EXPECT_EQ(html.count("third, live"), 1);
    EXPECT_EQ(html.count("second, mine"), 1);
    EXPECT_TRUE(itemTips(friendTree()).contains("carol")) << "nothing new: it was all shown";

    // Opening the window again must not send another pair of requests: the count stays at 2.
    manager->openPrivateChat(kOther);
    EXPECT_EQ(callsOf("GetHistoryMessage").size(), 2u) << "asked once a session";
}

TEST_F(ImWindowManagerTest, MessagesOfTwoFriendsInARowReachTheirOwnWindows)
{
    // The hub keeps only the last friend message: each must be taken as it
    // is emitted, not when the GUI thread gets to it.
    createManager();
    QSignalSpy shown(manager.get(), &ImWindowManager::messageShown);
    // Both messages are emitted back to back in one job, so the second can overwrite the hub's
    // copy of the first before the GUI thread has run.
    onNetworkThread([&] {
        QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kFriend, "{}one"));
        QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kOther, "{}two"));
    });
    ASSERT_TRUE(qtWaitUntil([&] { return shown.size() == 2; }));
    // Sender and text are checked together and in order: a late read of the hub would give "two"
    // under both entries.
    EXPECT_EQ(shown.at(0).at(0).toLongLong(), kFriend);
    EXPECT_EQ(shown.at(0).at(3).toString(), QString("one"));
    EXPECT_EQ(shown.at(1).at(0).toLongLong(), kOther);
    EXPECT_EQ(shown.at(1).at(3).toString(), QString("two"));
    EXPECT_TRUE(chat(kFriend) && chat(kOther));
}

// Sends one line through the real editor and button, then takes the recorded request apart:
// addressing, style head, escaped body.
TEST_F(ImWindowManagerTest, TypedTextIsSentAsAFriendMessageAndShown)
{
    createManager();
    manager->openPrivateChat(kFriend);
    QWidget* window = chat(kFriend);
    ASSERT_TRUE(window);
    QTest::keyClicks(editor(window), "a < b ");
    editor(window)->insertPlainText(QStringLiteral("[微笑]")); // keyClicks types ASCII only
    QTest::mouseClick(window->findChild<QPushButton*>("sendButton"), Qt::LeftButton);

    ASSERT_EQ(callsOf("SendMessage").size(), 1u);
    const auto sent = recordOf<SendMsgRequest_t>(callsOf("SendMessage").front().record);
    EXPECT_EQ(imtest::valueOf(sent.from_user_id), static_cast<quint64>(kOwnId));
    EXPECT_EQ(imtest::valueOf(sent.to_user_id), static_cast<quint64>(kFriend));
    EXPECT_EQ(imtest::valueOf(sent.message_type), 0u);
    // Cut by message_len, since the field is an array of fixed size and not a string to be read up
    // to a terminator.
    const QString text = QString::fromUtf8(sent.message, static_cast<int>(sent.message_len));
    // Just the start of the head is compared, as the colour and the font that follow depend on the
    // settings.
    EXPECT_TRUE(text.startsWith(R"({"b":"000","c":"#)")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("nickname":"alice")"));
    // The closing brace is part of the comparison, so the body has to begin right behind the head
    // with nothing in between.
    EXPECT_TRUE(text.endsWith("}a &lt; b [微笑]")) << text.toStdString();
    EXPECT_TRUE(editor(window)->toPlainText().isEmpty());
    // No answer of the service is played here: a friend message appears in its own window as soon
    // as it is sent, unlike a group line.
    ASSERT_TRUE(qtWaitUntil([&] { return page(window).contains("a &lt; b"); }));

    // Nothing typed: nothing sent.
    QTest::mouseClick(window->findChild<QPushButton*>("sendButton"), Qt::LeftButton);
    // The editor was emptied by the first send, so this click finds no text and the count stays at
    // 1.
    EXPECT_EQ(callsOf("SendMessage").size(), 1u);
}

// Only "<" and ">" are escaped on the wire: a typed "&" and a reference
// typed by hand ("&lt;") travel unchanged, and every reader shows the
// reference as the character it names.
TEST_F(ImWindowManagerTest, TypedReferencesTravelUnchangedAndAreReadAsTheirCharacters)
{
    {
        GROUP_INFO group;
        group.m_nGroupId = kGroup;
        group.m_strGroupName = QStringLiteral("fans");
        QMutexLocker locker(&groups->m_dataMutex);
        groups->m_groupInfoMap.insert(kGroup, group);
    }
    createManager();
    QSignalSpy shown(manager.get(), &ImWindowManager::messageShown);
    // One text in its four forms. Typed "<" becomes "&lt;" on the wire, while the typed "&lt;" and
    // "&" stay as they are. A reader turns both references into "<". The page's HTML then escapes
    // what it shows, so "R&D" comes out as "R&amp;D".
    const QString typed = QStringLiteral("a < b &lt; R&D");
    const QString written = QStringLiteral("a &lt; b &lt; R&D");
    const QString read = QStringLiteral("a < b < R&D");
    const QString shownHtml = QStringLiteral("a &lt; b &lt; R&amp;D");

    manager->openPrivateChat(kFriend);
    manager->openGroupChat(kGroup);
    struct Road
    {
        QWidget* window;
        const char* call;
    };
    // Both windows are looked up when this list is built, so both chats have to be open already.
    for (const Road& road : {Road{chat(kFriend), "SendMessage"}, Road{chat(kGroup, true), "SendGroupMsg"}}) {
        ASSERT_TRUE(road.window) << road.call;
        QTest::keyClicks(editor(road.window), typed);
        QTest::mouseClick(road.window->findChild<QPushButton*>("sendButton"), Qt::LeftButton);
        ASSERT_EQ(callsOf(road.call).size(), 1u) << road.call;
        QString text;
        // Friend and group messages are recorded as different structures, so the record has to be
        // read as the one that belongs to the call.
        if (std::strcmp(road.call, "SendMessage") == 0) {
            const auto sent = recordOf<SendMsgRequest_t>(callsOf(road.call).front().record);
            text = QString::fromUtf8(sent.message, static_cast<int>(sent.message_len));
        } else {
            const auto sent = recordOf<SendGroupMsgRequest_t>(callsOf(road.call).front().record);
            text = QString::fromUtf8(sent.message, static_cast<int>(sent.message_len));
            emit QGroupManger::instance()->GroupLineAnswered(1, 0); // the service took it
        }
        EXPECT_TRUE(text.endsWith("}" + written)) << road.call << ": " << text.toStdString();
        // The page shows both references as "<" (its HTML, written out
        // again from what it shows, escapes the text's "<" and "&").
        ASSERT_TRUE(qtWaitUntil([&] { return page(road.window).contains(shownHtml); }))
            << road.call << ": " << page(road.window).toStdString();
    }

    // The friend's answer, written the same way, reads with "<" for both.
    const QByteArray answer = R"({"b":"000","c":"#000000","f":"Arial","s":12})" + written.toUtf8();
    // The spy may already hold entries from the lines sent above. The test waits for one more than
    // now and reads the last, whatever the number before.
    const int before = shown.size();
    onNetworkThread([&] { QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kFriend, answer)); });
    ASSERT_TRUE(qtWaitUntil([&] { return shown.size() > before; }));
    EXPECT_EQ(shown.last().at(3).toString(), read);
}

// The chat window's send key is the room's choice; the other key adds a line.
TEST_F(ImWindowManagerTest, TheSendKeyFollowsTheRoomsChoice)
{
    // One key press under one setting: which key sends, what is pressed, and whether the line
    // should go out.
    struct KeyCase
    {
        bool enterSends;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        bool sends;
    };
    // The keypad's Enter is a key of its own and comes with the keypad modifier, so it is tried
    // beside Return. The two Ctrl cases show that the modifier swaps its meaning with the setting.
    const KeyCase cases[] = {{true, Qt::NoModifier, Qt::Key_Return, true},
                             {true, Qt::KeypadModifier, Qt::Key_Enter, true},
                             {true, Qt::ControlModifier, Qt::Key_Return, false},
                             {false, Qt::NoModifier, Qt::Key_Return, false},
                             {false, Qt::ControlModifier, Qt::Key_Return, true}};
    createManager();
    manager->openPrivateChat(kFriend);
    QWidget* window = chat(kFriend);
    ASSERT_TRUE(window);
    // The expected total, as the journal is not cleared between cases: it runs 1, 2, 2, 2, 3.
    std::size_t sent = 0;
    for (const KeyCase& c : cases) {
        SendKeyChoice::setEnterSends(c.enterSends);
        // A case that does not send leaves "line" and a line break behind, which would otherwise
        // begin the next case's text.
        editor(window)->clear();
        QTest::keyClicks(editor(window), "line");
        QTest::keyClick(editor(window), c.key, c.modifiers);
        sent += c.sends ? 1 : 0;
        EXPECT_EQ(callsOf("SendMessage").size(), sent) << c.enterSends << " " << c.modifiers;
        EXPECT_EQ(editor(window)->toPlainText(), c.sends ? QString() : QStringLiteral("line\n"))
            << c.enterSends << " " << c.modifiers;
    }
    // The choice is a static setting that outlives this window, so it is put back to Enter for the
    // tests that run afterwards.
    SendKeyChoice::setEnterSends(true);
}

// A person is shown with the Lumo number the user information gives, never
// with the internal user id.
TEST_F(ImWindowManagerTest, AFriendsChatShowsTheLumoNumber)
{
    createManager();
    manager->openPrivateChat(kOther);
    QWidget* window = chat(kOther);
    ASSERT_TRUE(window);
    auto* label = window->findChild<QLabel*>("peerLabel");
    ASSERT_TRUE(label);
    // Until the user information has come there is no number to show, and the internal id must not
    // stand in for it.
    EXPECT_FALSE(label->text().contains(QString::number(kOther))) << label->text().toStdString();
    const auto asked = callsOf("GetUserInfo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(recordOf<GetUserInfoRequest_t>(asked.front().record).friend_id,
              static_cast<quint64>(kOther));

    constexpr int kSequence = 9;
    ImSeCodeLink::instance()->SetSeCode(static_cast<int>(detail::ImKey::GetUserInfo), kSequence);
    // The answer carries no nickname. The label must still begin with "carol", the name from the
    // friend list, and gain just the number.
    GetUserInfoResponse_t answer{};
    answer.user_id = static_cast<quint64>(kOwnId);
    answer.friend_id = static_cast<quint64>(kOther);
    answer.lumo_number = 880003;
    onNetworkThread([&] {
        users->RecvMsg_GetUserInfoResponse(reinterpret_cast<const char*>(&answer), kSequence);
    });
    ASSERT_TRUE(qtWaitUntil([label] { return label->text().contains("(880003)"); }))
        << label->text().toStdString();
    EXPECT_TRUE(label->text().startsWith("carol (880003)")) << label->text().toStdString();
    EXPECT_FALSE(label->text().contains(QString::number(kOther)));
}

// A line from somebody who is no friend: his window is named by his user
// information, not by his number, and says whether he is online as the
// service tells it, not "offline" for want of a friend's entry.
TEST_F(ImWindowManagerTest, AStrangersChatShowsHisNameAndHisOnlineState)
{
    constexpr qint64 kStranger = 10006;
    constexpr int kStateSequence = 77;
    createManager();
    // The window's user-information request, then its state request.
    journal->clearCalls();
    // The fake returns these numbers to the next two requests in turn. The window has to ask for
    // the user information first, or 77 would not belong to the state request and its answer below
    // would not be matched.
    journal->scriptResults({76, kStateSequence});
    onNetworkThread([&] {
        QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kStranger, "{}你好"));
    });
    ASSERT_TRUE(qtWaitUntil([] { return chat(kStranger) && chat(kStranger)->isVisible(); }));
    QWidget* window = chat(kStranger);
    auto* label = window->findChild<QLabel*>("peerLabel");
    ASSERT_TRUE(label);

    // His state is asked for, one id, as a partner's who is no friend.
    const auto states = callsOf("GetUserOnlineState");
    // One request with one id in it: a friend's state comes with the lists, a stranger's has to be
    // asked for singly.
    ASSERT_EQ(states.size(), 1u);
    const auto asked = recordOf<GetUserOnlineStateRequest_t>(states.front().record);
    EXPECT_EQ(asked.user_count, 1);
    EXPECT_EQ(asked.user_id[0], static_cast<quint64>(kStranger));
    ASSERT_EQ(callsOf("GetUserInfo").size(), 1u);

    constexpr int kSequence = 12;
    // The user information is answered under the number registered here, while the state answer
    // further down uses the scripted 77 that its request was given.
    ImSeCodeLink::instance()->SetSeCode(static_cast<int>(detail::ImKey::GetUserInfo), kSequence);
    GetUserInfoResponse_t answer{};
    answer.user_id = static_cast<quint64>(kOwnId);
    answer.friend_id = static_cast<quint64>(kStranger);
    answer.lumo_number = 880006;
    imtest::setText(answer.nick_name, "吉他手Frank");
    onNetworkThread([&] {
        users->RecvMsg_GetUserInfoResponse(reinterpret_cast<const char*>(&answer), kSequence);
    });
    ASSERT_TRUE(qtWaitUntil([label] { return label->text().contains("(880006)"); }))
        << label->text().toStdString();
    EXPECT_TRUE(label->text().startsWith("吉他手Frank (880006)")) << label->text().toStdString();
    EXPECT_EQ(window->windowTitle(), QString("与 吉他手Frank 聊天"));
    // His line, shown before his name was known, bears it now.
    ASSERT_TRUE(qtWaitUntil([window] {
        return page(window).contains("吉他手Frank") && page(window).contains("你好");
    })) << page(window).toStdString();
    // The line is drawn again once the name is known. The new drawing has to replace the old one
    // and not be added below it.
    EXPECT_EQ(page(window).count("你好"), 1) << "shown twice";

    GetUserOnlineStateResponse_t head{};
    head.user_count = 1;
    UserOnlineState_t entry{};
    entry.user_id = static_cast<quint64>(kStranger);
    entry.online_state = 1;
    // The entries follow the head at the offset of user_info, and user_count has to say how many
    // there are: one here.
    const imtest::BlockBytes online = imtest::listBytes(
        head, offsetof(GetUserOnlineStateResponse_t, user_info), std::vector<UserOnlineState_t>{entry});
    onNetworkThread([&] {
        users->RecvMsg_GetUserOnlineStateResponse(online.data(), kStateSequence);
    });
    ASSERT_TRUE(qtWaitUntil([label] { return label->text().endsWith("在线"); }))
        << label->text().toStdString();
    EXPECT_FALSE(label->text().endsWith("离线")) << label->text().toStdString();
}

// A live line opens its window showing it: nothing is left unread in the list.
TEST_F(ImWindowManagerTest, ALineShownInItsWindowIsNotMarkedNew)
{
    createManager();
    onNetworkThread([&] {
        QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kOther, "{}hello"));
    });
    ASSERT_TRUE(qtWaitUntil([] { return chat(kOther) && chat(kOther)->isVisible(); }));
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kOther)).contains("hello"); }));
    EXPECT_TRUE(itemTexts(friendTree(), 0).contains("carol"))
        << itemTexts(friendTree(), 0).join('|').toStdString();

    // Closed by the user, the window comes back with the next line.
    chat(kOther)->close();
    onNetworkThread([&] {
        QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kOther, "{}again"));
    });
    ASSERT_TRUE(qtWaitUntil([] { return chat(kOther)->isVisible(); }));
    EXPECT_TRUE(itemTexts(friendTree(), 0).contains("carol"))
        << itemTexts(friendTree(), 0).join('|').toStdString();
}

// Takes a group from the list request to a sent line. Fetched history waits as unread, and the
// first live line opens the window with everything in it.
TEST_F(ImWindowManagerTest, GroupsAreListedAndTheirMessagesAndHistoryShown)
{
    {
        GROUP_INFO group;
        group.m_nGroupId = kGroup;
        group.m_strGroupName = QStringLiteral("<i>fans</i>");
        GroupMemberInfo member;
        member.m_nUserID = 20001;
        // One member is known by name. kFriend also writes in the group below without being in
        // this map.
        member.m_strNickName = QStringLiteral("dora");
        group.m_mapMember.insert(member.m_nUserID, member);
        QMutexLocker locker(&groups->m_dataMutex);
        groups->m_groupInfoMap.insert(kGroup, group);
    }
    createManager();
    QImDataGlobalSingle::instance()->RecvMsg_GetGroupListResponse();
    ASSERT_TRUE(qtWaitUntil([this] { return !callsOf("GetGroupInfo").empty(); }));
    EXPECT_EQ(recordOf<GetGroupInfoRequest_t>(callsOf("GetGroupInfo").front().record).group_id,
              static_cast<quint64>(kGroup));
    auto* groupTree = friendsWindow()->findChild<QTreeWidget*>("groupTree");
    EXPECT_EQ(itemTexts(groupTree, 0), QStringList{"<i>fans</i>"});

    // History fetched after login, then a live line: both in one window, in
    // order, the repeated line once.
    const auto line = &groupLine;
    std::vector<char> block(sizeof(HistoryGroupMessageResponse_t) + sizeof(RecvGroupMsgRequest_t));
    auto* history = reinterpret_cast<HistoryGroupMessageResponse_t*>(block.data());
    history->group_id = kGroup;
    history->count = 2;
    history->messages[0] = line(20001, "{}earlier", 1700000000);
    history->messages[1] = line(kFriend, "{}later", 1700000100);
    QImDataGlobalSingle::instance()->RecvMsg_GetHistoryGroupMessageResponse(history);
    QCoreApplication::processEvents();
    EXPECT_FALSE(chat(kGroup, true)) << "history alone opens no window";
    // Two different lines, two unread. The name is compared with its markup as plain text here
    // too.
    EXPECT_TRUE(itemTips(groupTree).contains("<i>fans</i> (2条新消息)"));

    onNetworkThread([&] {
        // The same line twice with the same stamp: the page has to show it once.
        QImDataGlobalSingle::instance()->RecvMsg_RecvGroupMsg(line(20001, "{}now", 1700000200));
        QImDataGlobalSingle::instance()->RecvMsg_RecvGroupMsg(line(20001, "{}now", 1700000200));
    });
    ASSERT_TRUE(qtWaitUntil([] { return chat(kGroup, true) && page(chat(kGroup, true)).contains("now"); }));
    const QString html = page(chat(kGroup, true));
    // The live line opened the window, yet the older history stands above it: what was held back
    // as unread is drawn along with it.
    EXPECT_LT(html.indexOf("earlier"), html.indexOf("later"));
    EXPECT_LT(html.indexOf("later"), html.indexOf("now"));
    EXPECT_EQ(html.count("now"), 1);
    EXPECT_TRUE(html.contains("dora"));

    // A line typed in the group window goes out as a group message.
    QTest::keyClicks(editor(chat(kGroup, true)), "hello all");
    QTest::mouseClick(chat(kGroup, true)->findChild<QPushButton*>("sendButton"), Qt::LeftButton);
    ASSERT_EQ(callsOf("SendGroupMsg").size(), 1u);
    const auto sent = recordOf<SendGroupMsgRequest_t>(callsOf("SendGroupMsg").front().record);
    // The group's id travels in group_number; it is 555, the same value that the received lines
    // carry in group_id.
    EXPECT_EQ(imtest::valueOf(sent.group_number), static_cast<quint64>(kGroup));
}

// Covers logging out with windows open, and a message that arrives afterwards.
TEST_F(ImWindowManagerTest, TheWindowsGoWithTheManager)
{
    createManager();
    manager->openPrivateChat(kOther);
    ASSERT_TRUE(friendsWindow() && friendsWindow()->isVisible());
    ASSERT_TRUE(chat(kOther) && chat(kOther)->isVisible());
    // The windows have to be deleted within this call. The checks below run no events first, so a
    // deletion put off to the event loop would still leave them to be found.
    manager.reset();
    EXPECT_FALSE(friendsWindow());
    EXPECT_FALSE(chat(kOther));
    // A message after logout reaches nobody and breaks nothing.
    onNetworkThread([&] { QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(friendMessage(kOther, "{}late")); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(chat(kOther));
}

TEST_F(ImWindowManagerTest, TheFriendsAndChatWindowsWearTheHostLook)
{
    createManager();
    manager->openPrivateChat(kFriend);
    manager->openGroupChat(kGroup);
    // Looked up once after all three have been opened; a missing one stops the test at the null
    // check before its look is examined.
    const struct
    {
        const char* name;
        QWidget* window;
    } windows[] = {{"friends", friendsWindow()},
                   {"private chat", chat(kFriend)},
                   {"group chat", chat(kGroup, true)}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(w.window, nullptr);
        EXPECT_TRUE(HostLook::isApplied(w.window));
    }
}

// The friends window opens over the program's main window the first time,
// not at the screen's corner over the room's own buttons, and closes from
// its own button: without a window manager it has no title bar.
TEST_F(ImWindowManagerTest, TheFriendsWindowOpensOverTheMainWindowAndClosesItself)
{
    createManager();
    // Lives as long as the test body, so it is gone before the fixture takes the manager down.
    QWidget main;
    main.setGeometry(200, 150, 400, 300);
    main.show();
    manager->setMainWindow(&main);
    // createManager() showed the friends window before there was a main window. This second call,
    // with one set, is what has to place it.
    manager->showFriends();
    ASSERT_TRUE(friendsWindow() && friendsWindow()->isVisible());
    // The centres may differ by one because they are whole pixels: without a frame the main window
    // spans 200 to 599 and 150 to 449, which gives (399, 299) after rounding.
    EXPECT_LE((friendsWindow()->frameGeometry().center() - main.frameGeometry().center())
                  .manhattanLength(),
              1)
        << friendsWindow()->x() << "," << friendsWindow()->y();
    auto* close = friendsWindow()->findChild<QDialogButtonBox*>("m_buttons");
    ASSERT_TRUE(close && close->button(QDialogButtonBox::Close));
    QTest::mouseClick(close->button(QDialogButtonBox::Close), Qt::LeftButton);
    EXPECT_FALSE(friendsWindow()->isVisible());
}

} // namespace

namespace {

// Stores kGroup with the given members, replacing an entry that is already there. An empty map
// gives a group whose members are not known yet. The windows are not told: a test that changes the
// members later has to announce it through the hub.
void addGroup(QGroupManger* groups, const QMap<qint64, QString>& members)
{
    GROUP_INFO group;
    group.m_nGroupId = kGroup;
    group.m_strGroupName = QStringLiteral("fans");
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        GroupMemberInfo member;
        member.m_nUserID = it.key();
        member.m_strNickName = it.value();
        group.m_mapMember.insert(it.key(), member);
    }
    QMutexLocker locker(&groups->m_dataMutex);
    groups->m_groupInfoMap[kGroup] = group;
}

// A member who is no friend is named in the group window once the group's
// member information has come, which the window asks for as it opens.
TEST_F(ImWindowManagerTest, AGroupMemberWhoIsNoFriendIsNamedNotNumbered)
{
    constexpr qint64 kMember = 20002;
    addGroup(groups, {});
    createManager();
    announceGroupHistory({groupLine(kMember, "{}hi all", 1700000000)});
    manager->openGroupChat(kGroup);
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kGroup, true)).contains("hi all"); }));
    // With no member entry for the sender, his id stands in place of the name.
    EXPECT_TRUE(page(chat(kGroup, true)).contains("20002")) << "not named yet";
    ASSERT_FALSE(callsOf("GetGroupMemberIDList").empty());
    EXPECT_EQ(recordOf<GetGroupMemberIDListRequest_t>(callsOf("GetGroupMemberIDList").front().record)
                  .group_id,
              static_cast<quint64>(kGroup));

    // The data goes in before the announcement, because the signal carries no names: the window
    // reads them from the group's entry when it is told.
    addGroup(groups, {{kMember, QStringLiteral("dora")}});
    QImDataGlobalSingle::instance()->RecvMsg_GetGroupUserBaseInfoResponse();
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kGroup, true)).contains("dora"); }))
        << page(chat(kGroup, true)).toStdString();
    const QString html = page(chat(kGroup, true));
    EXPECT_FALSE(html.contains("20002")) << html.toStdString();
    EXPECT_EQ(html.count("hi all"), 1) << "drawn again, not twice";
}

// A group's recent lines come back with every log-in: those read in an
// earlier one are not new again; those that came since are.
TEST_F(ImWindowManagerTest, AGroupLineReadBeforeIsNotNewAtTheNextLogIn)
{
    constexpr qint64 kMember = 20002;
    addGroup(groups, {{kMember, QStringLiteral("dora")}});
    // The manager has to exist before its window can be searched, so both steps sit in one
    // function that is called on the spot.
    auto* groupTree = [&] {
        createManager();
        return friendsWindow()->findChild<QTreeWidget*>("groupTree");
    }();
    QImDataGlobalSingle::instance()->RecvMsg_GetGroupListResponse();
    announceGroupHistory({groupLine(kMember, "{}line one", 1700000000)});
    ASSERT_TRUE(itemTips(groupTree).contains("fans (1条新消息)")) << itemTips(groupTree).join('|').toStdString();
    // Opening the window is what marks the waiting line as read.
    manager->openGroupChat(kGroup); // read
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kGroup, true)).contains("line one"); }));
    // A line that comes while the window shows it is read as well.
    onNetworkThread([&] {
        QImDataGlobalSingle::instance()->RecvMsg_RecvGroupMsg(groupLine(kMember, "{}line two", 1700000100));
    });
    ASSERT_TRUE(qtWaitUntil([] { return page(chat(kGroup, true)).contains("line two"); }));

    // Log out, log in: the two lines come back, with one written since.
    manager.reset();
    groupTree = [&] {
        createManager();
        return friendsWindow()->findChild<QTreeWidget*>("groupTree");
    }();
    QImDataGlobalSingle::instance()->RecvMsg_GetGroupListResponse();
    announceGroupHistory({groupLine(kMember, "{}line one", 1700000000),
                          groupLine(kMember, "{}line two", 1700000100),
                          groupLine(kMember, "{}line three", 1700000200)});
    // Three lines come back, with the stamps 0, 100 and 200 above the base. The first two were
    // read before the log-out, which leaves one that is new.
    EXPECT_TRUE(itemTips(groupTree).contains("fans (1条新消息)"))
        << itemTips(groupTree).join('|').toStdString();
}

} // namespace

namespace {

// A group line stands in its window only once the service took it: one the
// service refuses (a group only its managers may talk in), or that no
// answer comes for, is reported in the window instead.
TEST_F(ImWindowManagerTest, AGroupLineIsShownOnlyOnceTheServiceTookIt)
{
    addGroup(groups, {});
    createManager();
    manager->openGroupChat(kGroup);
    QWidget* window = chat(kGroup, true);
    ASSERT_TRUE(window);
    auto* status = window->findChild<QLabel*>("statusLabel");
    ASSERT_TRUE(status);
    // Sends one line under a sequence number chosen by the test. The number has to be scripted
    // before the click, since the send takes it as its result and the answer names the line by it.
    const auto send = [&](const char* text, int seq) {
        journal->scriptResults({seq});
        QTest::keyClicks(editor(window), text);
        QTest::mouseClick(window->findChild<QPushButton*>("sendButton"), Qt::LeftButton);
    };

    send("refused line", 31);
    send("taken line", 32);
    // Both lines are waiting, and the second is answered first: answers are matched by number and
    // not by order. The second argument is the result, with 0 for taken and 403 here for refused.
    emit QGroupManger::instance()->GroupLineAnswered(32, 0);
    emit QGroupManger::instance()->GroupLineAnswered(31, 403);
    ASSERT_TRUE(qtWaitUntil([&] { return page(window).contains("taken line"); }));
    EXPECT_FALSE(page(window).contains("refused line"));
    EXPECT_EQ(status->text(), QStringLiteral("消息发送失败"));

    QTimer* timer = nullptr;
    for (QTimer* t : manager->findChildren<QTimer*>()) {
        // The timer has no name to search for, so it is recognised by its interval. No other timer
        // of the manager may use the same one.
        if (t->interval() == ImWindowManager::kGroupAnswerWaitMs) {
            timer = t;
        }
    }
    ASSERT_TRUE(timer);
    EXPECT_FALSE(timer->isActive()) << "nothing waits";
    // Emptied so that the text checked below can come from the timeout alone and not from the
    // refusal before.
    status->clear();
    send("lost line", 33);
    ASSERT_TRUE(timer->isActive());
    // Lets the wait run out at once instead of after the real interval. The direct connection runs
    // the handlers before the next line, so the status can be checked without waiting.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_EQ(status->text(), QStringLiteral("消息发送失败"));
    // An answer that comes after the wait was given up must not bring the line back, as the user
    // has already been told that it failed.
    emit QGroupManger::instance()->GroupLineAnswered(33, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page(window).contains("lost line"));
}

} // namespace
