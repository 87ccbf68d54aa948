// The lobby window's parts: recent rooms, channel search, the report dialog,
// the category bar and the channel pill.

#include "ChannelInfoWidget.h"
#include "HallTestAccess.h"
#include "HttpReqAndRes.h"
#include "LobbyPages.h"
#include "LobbyTestSupport.h"
#include "LumoListWidget.h"
#include "LumoPushButtonEx.h"
#include "PromptWidget.h"
#include "RecentWidget.h"
#include "ReportWidget.h"
#include "SearchWidget.h"
#include "show/ShowDataManagerLocks.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrlQuery>
#include <QWebFrame>

#include <functional>
#include <QWebPage>
#include <QWebView>

#include <cstdlib>
#include <string>

namespace {

// Builds one visit record for the tests. The name is given as UTF-8 bytes, and the live flag is
// what makes a row show "正在播放". Without a picture argument the path stays empty.
CHANNEL_INFO record(quint64 id, const char* name, bool live, const QString& picture = QString())
{
    CHANNEL_INFO info;
    info.m_nChannelID = id;
    info.m_strChannelName = QString::fromUtf8(name);
    info.m_bChannelFlag1 = live;
    info.m_strPicPath = picture;
    return info;
}

// Drives the lobby's parts the way the data layer does: a helper stores data in the shared manager
// under its lock, releases the lock, then emits the hub signal that makes the window read the data
// again. Reading helpers look at the resulting widgets or at the manager. The tests then check
// three places: what the widgets show, what the journal recorded as sent, and which pages the
// local server was asked for.
class HallPartsTest : public LobbyFixture
{
protected:
    void setVisits(const QList<CHANNEL_INFO>& records)
    {
        {
            // The lock lives in its own block so that it is released before the signal is emitted.
            // Slots connected directly run inside the emit, and one that takes the same mutex
            // would wait for it without end.
            QMutexLocker locker(HttpReqAndRes::replyDataMutex());
            manager().m_recordChannelList = records;
        }
        emit DataIntActGlobalSignal::instance()->UpDataUI_GetVisitRecord_signle();
    }
    // Returns the texts a row presents, leaving out empty labels and those hidden by themselves.
    // It asks isHidden() rather than isVisible(), because labels in a closed pop-up are not
    // visible even though the row would show them. The row has to exist, as its widget is used
    // without a check.
    QStringList rowTexts(int row)
    {
        QStringList texts;
        QWidget* item = HallTestAccess::RecentPopup(hall())->GetListWidget()->GetItemWidget(row);
        for (QLabel* label : item->findChildren<QLabel*>())
            if (!label->isHidden() && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    void setClasses(const QList<PROGRAM_CLASS_INFO>& list)
    {
        {
            QMutexLocker locker(HttpReqAndRes::replyDataMutex());
            manager().m_programClassList = list;
        }
        emit DataIntActGlobalSignal::instance()->UpdateHallSubCla_signle();
    }
    // Builds a category with numbered sub-categories. category("A", 2) gets the address /cat/A on
    // the test host and the entries A-s1 and A-s2 with /cat/A/s1 and /cat/A/s2, so a requested
    // path tells which entry was opened.
    PROGRAM_CLASS_INFO category(const QString& name, int subs)
    {
        PROGRAM_CLASS_INFO info;
        info.m_strName = name;
        info.m_strUrl = QStringLiteral("https://%1/cat/%2").arg(m_host, name);
        // Marks the category as having sub-categories. The flag is separate from the list itself,
        // so a test can set it on a category whose list is empty.
        info.m_bSelected = subs > 0;
        for (int i = 1; i <= subs; ++i) {
            PROGRAM_CLASS_INFO sub;
            sub.m_strName = QStringLiteral("%1-s%2").arg(name).arg(i);
            sub.m_strUrl = QStringLiteral("https://%1/cat/%2/s%3").arg(m_host, name).arg(i);
            info.m_listSubClass << sub;
        }
        return info;
    }
    // Gives the address the page was last told to load, not the one that finished loading. It can
    // therefore be compared right after a click, without waiting for the server.
    QString requestedPath()
    {
        return child<QWebView>("m_hallWebView")->page()->mainFrame()->requestedUrl().path();
    }
    // Reads which sub-category an entry remembers: 0 stands for "全部" and n for the n-th
    // sub-category. The entry has to be a valid index of the list set before.
    int remembered(int entry)
    {
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        return manager().m_programClassList.at(entry).m_nClassValue;
    }
    // Finds a label of the strip, counted from 1. Label 1 is "全部", so label k belongs to
    // sub-category k - 1: label 4 shows the third one.
    QLabel* subLabel(int k)
    {
        return child<QLabel>(QStringLiteral("m_first_LabelTip_%1").arg(k).toLatin1().constData());
    }
    // Gives one level a single right, replacing the list that level had under key 0. The level has
    // to equal the user's m_nVestLevel for the right to count for that user.
    void grantRight(int level, int code)
    {
        QMutexLocker locker(&manager().m_authorityMutex);
        manager().m_authorityMap[0][level] = QList<int>{code};
    }
};

// Takes the list through growing, shrinking and emptying, since rows left from a longer list or a
// stale empty note would show only after such a change.
TEST_F(HallPartsTest, RecentRowsFollowTheVisitRecords)
{
    // The second record names a picture file that does not exist; its row has to appear all the
    // same, so three records still give three rows.
    setVisits({record(11, "alpha", true), record(12, "beta", false, QStringLiteral("/no/such.png")),
               record(13, "gamma", false)});
    LumoListWidget* list = HallTestAccess::RecentPopup(hall())->GetListWidget();
    ASSERT_EQ(list->count(), 3);
    // Checked with ASSERT because the next check uses the pointer.
    ASSERT_TRUE(HallTestAccess::RecentPopup(hall())->EmptyNote());
    EXPECT_TRUE(HallTestAccess::RecentPopup(hall())->EmptyNote()->isHidden());
    EXPECT_TRUE(rowTexts(0).contains(QStringLiteral("alpha")));
    EXPECT_TRUE(rowTexts(0).contains(QStringLiteral("正在播放")));
    EXPECT_TRUE(rowTexts(0).contains(QStringLiteral("ID:11")));
    EXPECT_FALSE(rowTexts(1).contains(QStringLiteral("正在播放")));
    EXPECT_EQ(list->GetItemData(2, -1), 13);

    // A name longer than the row ends with an ellipsis while the pop-up shows.
    setVisits({record(11, "alpha", true), record(14, "很长的房间名字很长的房间名字很长的房间名字很长", false)});
    // Opened and given a turn of the event loop, so that the layout and paint work that shortens
    // the name has run before the text is read.
    HallTestAccess::RecentPopup(hall())->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rowTexts(1).join(QString()).contains(QChar(0x2026))) << rowTexts(1).join(' ').toStdString();
    // ... inside the row, where it is seen.
    QWidget* longRow = list->GetItemWidget(1);
    const QLabel* name = longRow->findChild<QLabel*>(QStringLiteral("m_achNameLabel"));
    ASSERT_TRUE(name);
    // The label's corner is mapped into the row's coordinates before the comparison. A text with
    // an ellipsis could still sit in a label that runs past the row's edge, which the text check
    // alone would not notice.
    EXPECT_TRUE(longRow->rect().contains(QRect(name->mapTo(longRow, QPoint()), name->size())))
        << "the name reaches " << name->mapTo(longRow, QPoint()).x() + name->width() << " in a row "
        << longRow->width() << " wide";
    HallTestAccess::RecentPopup(hall())->hide();

    // Fewer records: the first rows show them in order, the rest go.
    setVisits({record(13, "gamma", true)});
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(rowTexts(0).contains(QStringLiteral("gamma")));
    EXPECT_EQ(list->GetItemData(0, -1), 13);
    setVisits({});
    EXPECT_EQ(list->count(), 0);
    // No room: the pop-up says so rather than showing a blank panel.
    QLabel* note = HallTestAccess::RecentPopup(hall())->EmptyNote();
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), QStringLiteral("暂无最近浏览的房间"));
}

// Hovering a recent row, again and again, lights it up as the lobby's other
// hovers do: a light background under dark text; leaving gives the row back
// its clear resting background (not the black of an empty brush, not the
// highlight), and a chosen row stays light too.
TEST_F(HallPartsTest, RecentRowsHoverLitWithLegibleTextAndRestClear)
{
    setVisits({record(31, "one", true), record(32, "two", true)});
    RecentWidget* popup = HallTestAccess::RecentPopup(hall());
    LumoListWidget* list = popup->GetListWidget();
    // Lit: the slate highlight, never the black of an empty brush.
    auto isLit = [](const QColor& colour) { return colour.lightness() >= 100; };
    // A style sheet's colour reaches the palette once the label is polished, which otherwise waits
    // until it is first shown. Without this call the palette could still hold the default colour.
    auto textColour = [](QLabel* label) {
        label->ensurePolished();
        return label->palette().color(QPalette::WindowText);
    };
    // Goes over the rows three times, because a background that is put back wrongly on leaving may
    // show up only at the next hover.
    for (int round = 0; round < 3; ++round) {
        for (int row = 0; row < list->count(); ++row) {
            QWidget* widget = list->GetItemWidget(row);
            QListWidgetItem* item = list->item(row);
            // Sent straight to the row's widget, so the result does not depend on where the real
            // pointer is.
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(widget, &enter);
            const QColor hovered = item->background().color();
            EXPECT_TRUE(isLit(hovered))
                << "round " << round << " row " << row << ": " << hovered.name().toStdString();
            for (QLabel* label : widget->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                const QColor text = textColour(label);
                // Lightness runs from 0 to 255, and text has to differ from its background by more
                // than 60. On a background of 200, for example, the text has to be darker than
                // 140.
                EXPECT_GT(std::abs(hovered.lightness() - text.lightness()), 60)
                    << label->text().toStdString() << " on " << hovered.name().toStdString();
            }
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &leave);
            const QBrush resting = item->background();
            // Three kinds of resting background count as clear: no brush, a fully transparent
            // colour, or white. The style is asked first because an unset brush still reports
            // black as its colour.
            const bool clear = resting.style() == Qt::NoBrush || resting.color().alpha() == 0 ||
                               resting.color() == QColor(Qt::white);
            EXPECT_TRUE(clear) << "round " << round << " row " << row << ": "
                               << resting.color().name().toStdString();
        }
    }
    list->SetCurPosBgClr(list->item(1));
    EXPECT_TRUE(isLit(list->item(1)->background().color()));
}

// With no room open, a click on a recent row enters that room at once and closes the pop-up. The
// lobby page stays up, unlike after a room link, which switches to the waiting page.
TEST_F(HallPartsTest, RecentRowClickWithoutRoomEntersAndHides)
{
    setVisits({record(21, "one", true), record(22, "two", true)});
    RecentWidget* popup = HallTestAccess::RecentPopup(hall());
    popup->show();
    journal().clearCalls();

    // Emitting the list's signal stands for the click. Its argument is the row, counted from 0, so
    // row 1 means the record with channel 22.
    emit popup->GetListWidget()->ItemData(1);

    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(blackListChannels(), std::vector<quint64>{22});
    EXPECT_EQ(hall().CurrentPage(), 0);
}

// Another room's row while a room is open: the open one is left first and
// the chosen one entered; the pop-up stays until the lobby hides it (a press
// outside it, or the pointer leaving the lobby window).
TEST_F(HallPartsTest, RecentRowClickInARoomLeavesItFirstAndThePopUpStays)
{
    setVisits({record(31, "next", true)});
    enterRoom(500);
    RecentWidget* popup = HallTestAccess::RecentPopup(hall());
    popup->show();
    journal().clearCalls();

    // The leave request for 500 and the first entering request for 31 both happen inside this
    // emit, so the checks below need no waiting.
    emit popup->GetListWidget()->ItemData(0);

    EXPECT_EQ(callsOf("ExitChannel").size(), 1u);
    EXPECT_EQ(blackListChannels(), std::vector<quint64>{31});
    EXPECT_EQ(manager().currentChannelId(), 31u);
    // The chosen room waits in this field while the open one is being left. Zero shows that it was
    // taken out again; a value left here could be entered on some later leave.
    EXPECT_EQ(manager().m_nPendingChannelId, 0);
    EXPECT_EQ(hall().CurrentPage(), 3);
    EXPECT_TRUE(popup->isVisible());
}

// The open room's own row, from the lobby page or the room page: back to the
// room, as its link in the lobby does; nothing leaves or enters it.
TEST_F(HallPartsTest, RecentRowOfTheOpenRoomReturnsToItWithoutLeaving)
{
    setVisits({record(31, "next", true), record(500, "open", true)});
    enterRoom(500);
    RecentWidget* popup = HallTestAccess::RecentPopup(hall());
    // The order of the two passes matters: the first starts on the lobby page and ends on the room
    // page, which is where the second one has to begin.
    for (const bool fromLobby : {true, false}) {
        SCOPED_TRACE(fromLobby ? "from the lobby page" : "from the room page");
        if (fromLobby) {
            hall().ReturnBackHall();
        }
        popup->show();
        journal().clearCalls();

        emit popup->GetListWidget()->ItemData(1);

        EXPECT_TRUE(callsOf("ExitChannel").empty());
        EXPECT_TRUE(blackListChannels().empty());
        EXPECT_EQ(manager().currentChannelId(), 500u);
        EXPECT_EQ(manager().m_nPendingChannelId, 0);
        EXPECT_EQ(hall().CurrentPage(), 1);
        EXPECT_FALSE(popup->isVisible());
    }
}

// Sends wide channel ids through a link, a recent row with and without an open room, and the
// host's call. A single conversion to a 32-bit type on one of these roads would enter a different
// room.
TEST_F(HallPartsTest, ChannelIdsKeepAll64BitsOnEveryEntryRoad)
{
    // The first id is above the largest signed 32-bit value, 2147483647, but still fits in 32
    // unsigned bits. The second is 8589934599; cut to 32 bits it would become 7. Together they
    // reveal both a signed and an unsigned conversion.
    const quint64 ids[] = {Q_UINT64_C(3000000000), (Q_UINT64_C(1) << 33) + 7};
    for (const quint64 id : ids) {
        SCOPED_TRACE(id);
        // The room is the first part of the path, so the "/x" after it does not disturb the
        // number.
        EXPECT_EQ(LobbyPages::roomOfLink(QUrl(QStringLiteral("http://h/%1/x").arg(id))), id);

        // A recent row without an open room.
        setVisits({record(id, "big", true)});
        RecentWidget* popup = HallTestAccess::RecentPopup(hall());
        journal().clearCalls();
        emit popup->GetListWidget()->ItemData(0);
        EXPECT_EQ(blackListChannels(), std::vector<quint64>{id});
        EXPECT_EQ(manager().currentChannelId(), id);

        // A recent row while a room is open: kept as pending, entered after;
        // the pop-up is not hidden on this road (the lobby hides it).
        enterRoom(500);
        journal().clearCalls();
        popup->show();
        emit popup->GetListWidget()->ItemData(0);
        EXPECT_EQ(blackListChannels(), std::vector<quint64>{id});
        EXPECT_EQ(manager().currentChannelId(), id);
        EXPECT_TRUE(popup->isVisible());
        popup->hide();

        // The host side's road.
        hall().ReturnBackHall();
        // The previous road left this same id as the current channel. Without the reset, the check
        // after the host's call would hold even if that call did nothing.
        manager().setCurrentChannelId(0);
        journal().clearCalls();
        // The host passes a signed 64-bit number. Both test ids are far below its upper limit, so
        // the cast keeps their value.
        hall().EnterRecentChannel(qint64(id));
        EXPECT_EQ(manager().currentChannelId(), id);
        manager().setCurrentChannelId(0);
    }
}

// The first click opens the pop-up and the second closes it, and the test waits for two history
// requests. The form fields are then checked on the first of them: the own user id, ten rows and
// the action.
TEST_F(HallPartsTest, RecentButtonAsksForTheHistoryAndToggles)
{
    hall().show();
    QWidget* button = child("m_recentBtn");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(HallTestAccess::RecentPopup(hall())->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(HallTestAccess::RecentPopup(hall())->isVisible());
    ASSERT_TRUE(waitForRequest("/Channelpc/history", 2));
    const QByteArray body = m_server.requests("/Channelpc/history").at(0).body;
    EXPECT_TRUE(body.contains("userid=1001&")) << body.constData();
    EXPECT_TRUE(body.contains("rows=10&")) << body.constData();
    EXPECT_TRUE(body.contains("action=1")) << body.constData();
}

TEST_F(HallPartsTest, SearchLoadsOnePageWithTheWholeTextAsOneValue)
{
    hall().show();
    SearchWidget* box = HallTestAccess::SearchBox(hall());
    SeachLineEdit* edit = box->LineEdit();
    EXPECT_TRUE(edit->IsDefaultTextShown());
    EXPECT_EQ(edit->text(), QStringLiteral("请输入频道名称或频道ID"));
    // Keyboard focus is delivered only within the active window, so the window is activated before
    // the edit asks for focus. Focus may arrive later, which is why the test waits for it before
    // typing.
    QApplication::setActiveWindow(&hall());
    edit->setFocus();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return edit->hasFocus(); }, 5000));
    EXPECT_FALSE(edit->IsDefaultTextShown());
    EXPECT_TRUE(edit->text().isEmpty());
    // The text holds characters that have a meaning of their own in an address. Left unescaped,
    // the "&" would end the value after "a" and the "#" would begin a fragment.
    QTest::keyClicks(edit, QStringLiteral("a&b #c%"));

    QSignalSpy searches(box, SIGNAL(SearchSignal(QString)));
    // The keypad's Enter is a different key code from Return in Qt. Only Return starts a search
    // here, so the spy has to stay at zero after this key.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(searches.count(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(searches.count(), 1);

    ASSERT_TRUE(waitForRequest("/Indexroom/seekchannel"));
    const QUrlQuery query(pageUrl("/Indexroom/seekchannel"));
    // Full decoding is asked for because the default form leaves characters such as "&" and "#" as
    // percent codes, and the comparison with the typed text would fail.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("keyes"), QUrl::FullyDecoded),
              QStringLiteral("a&b #c%"));
}

// The hint is the edit's own text while it shows. The button therefore has to send an empty
// search, not the words of the hint.
TEST_F(HallPartsTest, SearchWithTheHintShowingSearchesForNothing)
{
    hall().show();
    SearchWidget* box = HallTestAccess::SearchBox(hall());
    ASSERT_TRUE(box->LineEdit()->IsDefaultTextShown());
    QSignalSpy searches(box, &SearchWidget::SearchSignal);
    box->findChild<LumoPushButtonEx*>(QStringLiteral("m_searchBtn"))->click();
    ASSERT_EQ(searches.count(), 1);
    EXPECT_EQ(searches.at(0).at(0).toString(), QString());
    ASSERT_TRUE(waitForRequest("/Indexroom/seekchannel"));
    const QUrlQuery query(pageUrl("/Indexroom/seekchannel"));
    // The value of a missing key is also an empty string, so the presence of the key is checked
    // separately.
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("keyes")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("keyes")), QString());
}

TEST_F(HallPartsTest, SearchHintComesBackOnlyWhenTheEditIsLeftEmpty)
{
    SeachLineEdit* edit = HallTestAccess::SearchBox(hall())->LineEdit();
    // Focus events are sent directly, which exercises the edit's handlers without needing an
    // active window. The first pair leaves the edit empty and brings the hint back; the second
    // leaves "kept" in it, which has to survive.
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &in);
    EXPECT_TRUE(edit->text().isEmpty());
    QApplication::sendEvent(edit, &out);
    EXPECT_TRUE(edit->IsDefaultTextShown());
    QApplication::sendEvent(edit, &in);
    edit->setText(QStringLiteral("kept"));
    QApplication::sendEvent(edit, &out);
    EXPECT_FALSE(edit->IsDefaultTextShown());
    EXPECT_EQ(edit->text(), QStringLiteral("kept"));
}

TEST_F(HallPartsTest, SearchResultAddressFromTheDataLayerIsLoaded)
{
    {
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        // The signal below carries no argument, so the address has to be stored before it is
        // emitted. It points at the test host, where the request can be seen.
        manager().m_strSearchUrl = QStringLiteral("https://%1/found?x=1").arg(m_host);
    }
    emit DataIntActGlobalSignal::instance()->UpdateSearchChnInfo_signle();
    ASSERT_TRUE(waitForRequest("/found"));
}

// Search results are no category's page: the tab lit before goes dark while
// they show, and refresh lights it again with its own page.
TEST_F(HallPartsTest, SearchResultsLeaveNoCategoryLit)
{
    auto* hot = child<LumoPushButtonEx>("m_hotBtn");
    ASSERT_TRUE(hot->IsSelectedState());
    struct Road
    {
        const char* what;
        std::function<void()> search;
    };
    const Road roads[] = {
        {"search box", [this] { hall().SearchChannel(QStringLiteral("星光")); }},
        {"address from the data layer",
         [this] {
             {
                 QMutexLocker locker(HttpReqAndRes::replyDataMutex());
                 manager().m_strSearchUrl = QStringLiteral("https://%1/found").arg(m_host);
             }
             emit DataIntActGlobalSignal::instance()->UpdateSearchChnInfo_signle();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        road.search();
        EXPECT_FALSE(hot->IsSelectedState());
        // The start page has been asked for before, so a plain wait could be met by an old
        // request. Counting first makes the wait below need one more: with 2 seen so far, it waits
        // for the third.
        const int before = m_server.requests("/index/roomlist").size();
        hall().RefreshPage();
        EXPECT_TRUE(hot->IsSelectedState());
        EXPECT_TRUE(waitForRequest("/index/roomlist", before + 1));
    }
}

// Follows a report from the refused click to the request body. The reported user, the room and the
// level come from the shared records, the right comes from the authority map, and the type and
// text come from the dialog.
TEST_F(HallPartsTest, ReportNeedsTheRightAndSendsWhatTheDialogHolds)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_strChannelName = QStringLiteral("room name");
        manager().m_curUserInfo.m_nLumonum = 77001;
        manager().m_curUserInfo.m_nVestLevel = 2;
    }
    enterRoom(500);
    // Counts visible dialogs only, because a dialog that was closed may still be among the
    // top-level widgets until it is deleted.
    const auto dialogs = [] {
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<ReportWidget*>(top) && top->isVisible())
                ++count;
        return count;
    };
    hall().ReportClick();
    EXPECT_EQ(dialogs(), 0);

    // Level 2 is the level given to the current user above. The same click that opened nothing
    // before now opens a dialog.
    grantRight(2, 10008);
    hall().ReportClick();
    hall().ReportClick();
    // Each click opens a dialog of its own, so two stand side by side. The loop below keeps the
    // last visible one it meets; either would do, as neither has been filled in yet.
    ASSERT_EQ(dialogs(), 2);
    ReportWidget* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* report = qobject_cast<ReportWidget*>(top); report && report->isVisible())
            dialog = report;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("channelNameLineEdit"))->text(),
              QStringLiteral("room name"));
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("comboBox"));
    ASSERT_EQ(types->count(), 7);
    // The list counts from 0, so index 6 is the last of the seven kinds. It is sent as type 17,
    // not as its index, which the checks on the signal and on the request body confirm.
    types->setCurrentIndex(6);
    EXPECT_EQ(types->currentText(), QStringLiteral("其他违规"));
    dialog->findChild<QTextEdit*>(QStringLiteral("textEdit"))
        ->setPlainText(QStringLiteral(" bad & loud "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("m_okBtn")), Qt::LeftButton);

    ASSERT_EQ(hub().count("ReportInfo_signle"), 1);
    const QVariantList args = hub().args("ReportInfo_signle");
    EXPECT_EQ(args.value(0).toLongLong(), 500);
    EXPECT_EQ(args.value(1).toLongLong(), 77001);
    EXPECT_EQ(args.value(2).toInt(), 17);
    // The blanks at both ends and the "&" arrive as typed: the description is neither trimmed nor
    // escaped at this stage.
    EXPECT_EQ(args.value(3).toString(), QStringLiteral(" bad & loud "));
    EXPECT_EQ(args.value(4).toInt(), 1);
    // Sending closes the dialog that was used and leaves the other one open.
    EXPECT_EQ(dialogs(), 1);
    ASSERT_TRUE(waitForRequest("/ChannelReport/report"));
    EXPECT_TRUE(m_server.requests("/ChannelReport/report").at(0).body.contains("type=17&"));
}

TEST_F(HallPartsTest, TheReportsDescriptionBoxIsWholeAboveItsButtons)
{
    ReportWidget dialog(nullptr);
    dialog.show();
    // The layout gives the widgets their final places once the dialog is on the screen; measured
    // earlier, the rectangles could be provisional.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto* description = dialog.findChild<QTextEdit*>(QStringLiteral("textEdit"));
    const auto* buttons = dialog.findChild<QWidget*>(QStringLiteral("m_bottomWidget"));
    ASSERT_TRUE(description && buttons);
    // The two widgets need not share a parent, so both rectangles are mapped into the dialog's
    // coordinates before they are compared.
    const QRect box(description->mapTo(&dialog, QPoint(0, 0)), description->size());
    const QRect bar(buttons->mapTo(&dialog, QPoint(0, 0)), buttons->size());
    EXPECT_EQ(description->height(), 100);
    EXPECT_LE(box.bottom(), bar.top()) << "the button bar covers the description box";
    EXPECT_LE(bar.bottom(), dialog.rect().bottom());
}

// The second result arrives while the prompt still shows the first. The first one's words stay,
// and the second is not shown in their place.
TEST_F(HallPartsTest, ReportResultShowsInThePromptOnlyWhenItIsFree)
{
    emit DataIntActGlobalSignal::instance()->UpdateReportInfo_signle(QStringLiteral("first"));
    ASSERT_TRUE(hall().Prompt()->isVisible());
    emit DataIntActGlobalSignal::instance()->UpdateReportInfo_signle(QStringLiteral("second"));
    QStringList texts;
    for (QLabel* label : hall().Prompt()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("first")));
    EXPECT_TRUE(texts.contains(QStringLiteral("举报结果")));
    EXPECT_FALSE(texts.contains(QStringLiteral("second")));
}

// Seven categories meet five buttons. The buttons take A to E in the order of the list, and F and
// G get none.
TEST_F(HallPartsTest, CategoryListFillsAtMostFiveButtons)
{
    QList<PROGRAM_CLASS_INFO> list;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
        list << category(QLatin1String(name), 0);
    setClasses(list);
    const char* const buttons[] = {"m_firstClassBtn", "m_secondClassBtn", "m_thirdClassBtn",
                                   "m_fourClassBtn", "m_fiveClassBtn"};
    for (int i = 0; i < 5; ++i) {
        auto* button = child<LumoPushButtonEx>(buttons[i]);
        EXPECT_FALSE(button->isHidden());
        EXPECT_EQ(button->GetText(), list[i].m_strName);
    }
}

// A category's name longer than its tab ends with "…" inside the tab and
// stays whole, as written, in its tool tip; the tab still stands for its
// whole name (a click opens that category's strip). A short name is drawn
// whole, with no tip.
TEST_F(HallPartsTest, ALongCategoryNameEndsWithAnEllipsisInItsTabAndStaysWholeInItsTip)
{
    // The first name contains markup characters. They have to come through as visible text, which
    // would fail if a tab's tool tip took "<b>" for formatting.
    const struct
    {
        const char* button;
        QString name;
        bool cut;
    } tabs[] = {
        {"m_firstClassBtn", QStringLiteral("<b>很长的分类</b>").repeated(4), true},
        {"m_secondClassBtn", QStringLiteral("很长的分类名字").repeated(3), true},
        {"m_thirdClassBtn", QStringLiteral("短"), false},
    };
    QList<PROGRAM_CLASS_INFO> list;
    for (const auto& tab : tabs)
        list << category(tab.name, 2);
    setClasses(list);
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.button);
        auto* button = child<LumoPushButtonEx>(tab.button);
        EXPECT_EQ(button->GetText(), tab.name);
        const QString shown = button->ShownText();
        if (!tab.cut) {
            EXPECT_EQ(shown, tab.name);
            EXPECT_TRUE(button->toolTip().isEmpty());
            continue;
        }
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // At least two characters of the name have to be left before the ellipsis, so a tab
        // showing "…" alone does not pass.
        EXPECT_GE(shown.size(), 3);
        EXPECT_TRUE(tab.name.startsWith(shown.chopped(1)));
        // The caption starts 32 pixels in: what is drawn ends inside the tab.
        EXPECT_LE(32 + QFontMetrics(button->font()).horizontalAdvance(shown), button->width());
        // Qt shows a tool tip that looks like HTML as rich text. Reading it through a document
        // gives what the user would see, so a name put in without escaping would lose its "<b>"
        // here and no longer match.
        QTextDocument tip;
        tip.setHtml(button->toolTip());
        EXPECT_EQ(tip.toPlainText(), tab.name);
    }
    QTest::mouseClick(child("m_firstClassBtn"), Qt::LeftButton);
    EXPECT_FALSE(child("m_subClassWidget")->isHidden());
    QTextDocument sub;
    sub.setHtml(subLabel(2)->toolTip()); // the strip shortens the long name too
    // Label 2 is the first sub-category, whose name category() made by adding "-s1" to the
    // category's long name.
    EXPECT_EQ(sub.toPlainText(), tabs[0].name + QStringLiteral("-s1"));
}

// Seven sub-categories with long names all stay in the strip under the tabs:
// a long name ends with "…" and stays whole, as written, in its tool tip; a
// short one is shown whole, with no tip. A click still opens its own page.
TEST_F(HallPartsTest, LongSubCategoryNamesEndWithAnEllipsisAndStayWholeInTheirTips)
{
    hall().resize(1194, 720);
    hall().show();
    const QString names[] = {
        QStringLiteral("<font size=7 color=red>BIG</font>唱歌"),
        QStringLiteral("很长的分类名字").repeated(3),
        QStringLiteral("短"),
    };
    PROGRAM_CLASS_INFO entry = category(QStringLiteral("A"), 7);
    // Spreads the three names over the seven entries in turn. Only the names are replaced; the
    // addresses remain /cat/A/s1 to /cat/A/s7, so a click can still be traced to its entry.
    for (int i = 0; i < entry.m_listSubClass.size(); ++i)
        entry.m_listSubClass[i].m_strName = names[i % 3];
    setClasses({entry});
    QTest::mouseClick(child("m_firstClassBtn"), Qt::LeftButton);
    QWidget* strip = child("m_subClassWidget");
    ASSERT_TRUE(strip->isVisible());
    QCoreApplication::processEvents();
    for (int k = 2; k <= 8; ++k) {
        // Undoes the label offset: label 2 shows entry 0 and label 5 shows entry 3, and both of
        // these carry the first name.
        const QString& name = names[(k - 2) % 3];
        SCOPED_TRACE(name.toStdString());
        QLabel* label = subLabel(k);
        ASSERT_TRUE(label->isVisible());
        // With automatic format detection the "<font>" name would be drawn as large red text
        // instead of as the characters written.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        const QRect place(label->mapTo(strip, QPoint(0, 0)), label->size());
        EXPECT_TRUE(strip->rect().contains(place));
        EXPECT_GE(place.width(), label->fontMetrics().horizontalAdvance(label->text()));
        // Picks out the one-character name, the only one of the three that is short enough to be
        // shown whole.
        if (name.size() < 5) {
            EXPECT_EQ(label->text(), name);
            EXPECT_TRUE(label->toolTip().isEmpty());
            continue;
        }
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_TRUE(name.startsWith(label->text().chopped(1)));
        QTextDocument tip;
        tip.setHtml(label->toolTip());
        EXPECT_EQ(tip.toPlainText(), name);
    }
    QTest::mouseClick(subLabel(3), Qt::LeftButton);
    EXPECT_TRUE(waitForRequest("/cat/A/s2"));
}

// Walks between categories and checks that each one's chosen sub-category is kept while others are
// shown, when choosing "全部" clears it, and which page a refresh loads afterwards.
TEST_F(HallPartsTest, SubCategoriesAreRememberedPerCategory)
{
    setClasses({category(QStringLiteral("A"), 9), category(QStringLiteral("B"), 0),
                category(QStringLiteral("C"), 2)});
    QTest::mouseClick(child("m_firstClassBtn"), Qt::LeftButton);
    EXPECT_FALSE(child("m_subClassWidget")->isHidden());
    EXPECT_EQ(subLabel(1)->text(), QStringLiteral("全部"));
    // The strip has eight labels and the first is taken by "全部", so seven of A's nine
    // sub-categories can be shown, A-s1 to A-s7.
    EXPECT_EQ(subLabel(8)->text(), QStringLiteral("A-s7")); // the last two are unreachable
    ASSERT_TRUE(waitForRequest("/cat/A"));

    hall().FourSubClassClick(); // the third sub-category
    // The fourth label is the third sub-category, hence 3 and not 4.
    EXPECT_EQ(remembered(0), 3);
    ASSERT_TRUE(waitForRequest("/cat/A/s3"));

    QTest::mouseClick(child("m_secondClassBtn"), Qt::LeftButton);
    // B was built without sub-categories, so its flag is off and the strip goes away. A's
    // remembered choice has to outlive this.
    EXPECT_TRUE(child("m_subClassWidget")->isHidden());
    ASSERT_TRUE(waitForRequest("/cat/B"));

    // Back to A: its remembered page, highlighted label 4.
    QTest::mouseClick(child("m_firstClassBtn"), Qt::LeftButton);
    EXPECT_EQ(requestedPath(), QStringLiteral("/cat/A/s3"));
    // The highlight has to move back together with the page; a strip that lights "全部" while
    // /cat/A/s3 loads would mislead the user.
    EXPECT_EQ(subLabel(4)->palette().color(QPalette::WindowText), QColor(246, 86, 60));

    // "All" in C resets the categories before it as well.
    QTest::mouseClick(child("m_thirdClassBtn"), Qt::LeftButton);
    hall().SecondSubClassClick();
    EXPECT_EQ(remembered(2), 1);
    // Pressed while C is shown, this sets C from 1 to 0 and also clears the 3 that A had kept.
    hall().FirstSubClassClick();
    EXPECT_EQ(remembered(0), 0);
    EXPECT_EQ(remembered(2), 0);

    // Refresh reloads the shown category's page; on the hot button the start page.
    QTest::mouseClick(child("m_firstClassBtn"), Qt::LeftButton);
    // Choosing the third sub-category again gives A something to remember. The search then
    // replaces the page, so the refresh can find its way back only through the remembered choice.
    hall().FourSubClassClick();
    hall().SearchChannel(QStringLiteral("x"));
    hall().RefreshPage();
    EXPECT_EQ(requestedPath(), QStringLiteral("/cat/A/s3"));
    hall().HotRecomm();
    hall().SearchChannel(QStringLiteral("x"));
    hall().RefreshPage();
    EXPECT_EQ(requestedPath(), QStringLiteral("/index/roomlist"));
}

// The strip under the category bar shows its labels whole, each one a
// person can read and click, not an empty band.
TEST_F(HallPartsTest, TheSubCategoryStripShowsItsLabelsWhole)
{
    hall().resize(1194, 720);
    hall().show();
    setClasses({category(QStringLiteral("A"), 3), category(QStringLiteral("B"), 2)});
    for (const char* button : {"m_firstClassBtn", "m_secondClassBtn"}) {
        SCOPED_TRACE(button);
        QTest::mouseClick(child(button), Qt::LeftButton);
        QWidget* strip = child("m_subClassWidget");
        ASSERT_TRUE(strip->isVisible());
        QCoreApplication::processEvents();
        // The expected number is the sub-categories plus "全部": 3 + 1 for A and 2 + 1 for B. One
        // side is made a std::string so that the characters are compared and not the two pointers.
        const int labels = button == std::string("m_firstClassBtn") ? 4 : 3;
        for (int k = 1; k <= labels; ++k) {
            QLabel* label = subLabel(k);
            ASSERT_TRUE(label->isVisible()) << k;
            const QRect place(label->mapTo(strip, QPoint(0, 0)), label->size());
            EXPECT_GE(place.height(), label->fontMetrics().height()) << label->text().toStdString();
            EXPECT_GE(place.width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
            EXPECT_TRUE(strip->rect().contains(place)) << label->text().toStdString();
        }
        // None left over from a category with more sub-categories.
        for (int k = labels + 1; k <= 8; ++k) {
            // Matters on the second pass: label 4 was in use for A and has to disappear when B
            // needs only three.
            EXPECT_FALSE(subLabel(k)->isVisible())
                << k << " still shows " << subLabel(k)->text().toStdString();
        }
    }
    // A click on a label reaches its page.
    QTest::mouseClick(subLabel(2), Qt::LeftButton);
    EXPECT_TRUE(waitForRequest("/cat/B/s1"));

    // A category flagged with sub-categories but given none still has its
    // strip, with "全部" alone, and its own page is loaded.
    PROGRAM_CLASS_INFO bare = category(QStringLiteral("C"), 0);
    // category() switches the flag off when there are no sub-categories, so it is set by hand to
    // get a flagged category with an empty list.
    bare.m_bSelected = true;
    setClasses({category(QStringLiteral("A"), 3), category(QStringLiteral("B"), 2), bare});
    QTest::mouseClick(child("m_thirdClassBtn"), Qt::LeftButton);
    EXPECT_FALSE(child("m_subClassWidget")->isHidden());
    EXPECT_FALSE(subLabel(1)->isHidden());
    EXPECT_EQ(subLabel(1)->text(), QStringLiteral("全部"));
    EXPECT_TRUE(waitForRequest("/cat/C"));
}

// The fourth category has no sub-categories, and its address gains the user id followed by the
// sign-in items. The fifth has one, and its address is requested exactly as it was given.
TEST_F(HallPartsTest, MemberCategoryWithoutSubCategoriesNamesTheUser)
{
    setClasses({category(QStringLiteral("A"), 0), category(QStringLiteral("B"), 0),
                category(QStringLiteral("C"), 0), category(QStringLiteral("D"), 0),
                category(QStringLiteral("E"), 1)});
    QTest::mouseClick(child("m_fourClassBtn"), Qt::LeftButton);
    ASSERT_TRUE(waitForRequest("/cat/D"));
    // The service's own page over HTTPS: the sign-in items follow the user id.
    EXPECT_EQ(m_server.requests("/cat/D").at(0).target,
              QByteArray("/cat/D?userid=1001&token_userid=1001&device=6&version=1"));
    QTest::mouseClick(child("m_fiveClassBtn"), Qt::LeftButton);
    ASSERT_TRUE(waitForRequest("/cat/E"));
    EXPECT_EQ(m_server.requests("/cat/E").at(0).target, QByteArray("/cat/E"));
}

TEST_F(HallPartsTest, PillFollowsARoomWhoseIdIsAboveTheIntRange)
{
    // The id is 7294967296. Its low 32 bits are 3000000000, which read as a signed int become
    // -1294967296, so comparing the hub's number directly with the room's id would not match.
    const quint64 id = (Q_UINT64_C(1) << 32) + Q_UINT64_C(3000000000);
    enterRoom(id);
    ChannelInfoWidget* pill = HallTestAccess::ChannelPill(hall());
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_strChannelName = QStringLiteral("Big");
    }
    // The hub names the answered channel by its low 32 bits, as an int.
    emit DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo_signle(
        static_cast<int>(static_cast<quint32>(id)));
    EXPECT_EQ(pill->FullName(), QStringLiteral("Big"));
    // The label has to show the full 64-bit id, not the shortened number that came with the
    // signal.
    EXPECT_EQ(pill->findChild<QLabel*>(QStringLiteral("m_chnIDLabel"))->text(),
              QStringLiteral("ID：%1").arg(id));
}

TEST_F(HallPartsTest, PillFollowsTheRoomAndItsNotices)
{
    enterRoom(500);
    ChannelInfoWidget* pill = HallTestAccess::ChannelPill(hall());
    const auto label = [pill](const char* name) {
        return pill->findChild<QLabel*>(QLatin1String(name))->text();
    };
    EXPECT_EQ(label("m_chnIDLabel"), QStringLiteral("ID：500"));
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_strChannelName = QStringLiteral("Room");
    }
    manager().m_nOnlineUserCount = 0;
    // The name "Room" is already stored at this point. The pill stays empty because the answer
    // names channel 501 while room 500 is open; the next signal names 500 and fills it.
    emit DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo_signle(501); // another room
    EXPECT_TRUE(pill->FullName().isEmpty());
    emit DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo_signle(500);
    EXPECT_EQ(pill->FullName(), QStringLiteral("Room"));
    EXPECT_EQ(label("m_chnInfoLabel"), QStringLiteral(" Room "));
    EXPECT_EQ(pill->findChild<QLabel*>(QStringLiteral("m_chnInfoLabel"))->textFormat(),
              Qt::PlainText);
    emit DataIntActGlobalSignal::instance()->UpDataUI_OnlineUserCount_signale();
    // A count of zero is written as "0" and not left blank.
    EXPECT_EQ(label("m_perNumLabel"), QStringLiteral("0"));

    // A long name in the room look: elided, pill 470 wide; marquee scrolls.
    pill->SetChannelName(QString(80, QLatin1Char('W')));
    EXPECT_EQ(pill->width(), 470);
    EXPECT_TRUE(pill->IsNameElided());
    EXPECT_TRUE(pill->GetTicker()->isScrolling());

    // Closing the channel clears the pill as well as hiding it, so the old room's name and number
    // cannot appear when it is next shown.
    hall().UpdateCloseChannelUI();
    EXPECT_TRUE(pill->FullName().isEmpty());
    EXPECT_EQ(label("m_chnIDLabel"), QStringLiteral("ID：0"));
    EXPECT_TRUE(pill->isHidden());
}

// Compares the pill's two looks under the pointer. In the room look hovering offers no close
// button; in the lobby look it brings up the button and the scrolling name, and leaving takes both
// away.
TEST_F(HallPartsTest, PillInTheLobbyLookOffersCloseAndMarqueeWhileHovered)
{
    hall().resize(1194, 720);
    hall().show();
    enterRoom(500);
    ChannelInfoWidget* pill = HallTestAccess::ChannelPill(hall());
    QWidget* close = pill->GetCloseBtn();
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pill, &enter);
    EXPECT_TRUE(close->isHidden()); // never in the room look
    QApplication::sendEvent(pill, &leave);

    hall().ReturnBackHall();
    EXPECT_FALSE(pill->IsRoomStyle());
    EXPECT_TRUE(pill->IsMovieRunning());
    // Sixty wide letters do not fit into the 220 pixels the pill has here, so the name has
    // something to scroll.
    pill->SetChannelName(QString(60, QLatin1Char('W')));
    QApplication::sendEvent(pill, &enter);
    EXPECT_FALSE(close->isHidden());
    EXPECT_TRUE(pill->GetTicker()->isVisible());
    EXPECT_EQ(pill->width(), 220);
    // The scrolling advances with time, so the test waits for the first movement rather than
    // reading the offset at once.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return pill->GetTicker()->offset() > 0; }, 5000));
    QApplication::sendEvent(pill, &leave);
    EXPECT_TRUE(close->isHidden());
    EXPECT_FALSE(pill->GetTicker()->isVisible());
    // Leaving rewinds the text, and the next hover starts from the beginning of the name.
    EXPECT_EQ(pill->GetTicker()->offset(), 0);

    // Its close button leaves the room.
    journal().clearCalls();
    // The close button was hidden by the leave above, so the pill is entered again before the
    // button is clicked.
    QApplication::sendEvent(pill, &enter);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(callsOf("ExitChannel").size(), 1u);
    EXPECT_EQ(manager().currentChannelId(), 0u);
}

// A room name far too long for the title bar: the pill elides it, keeps its
// ID and count whole, and leaves every control of the title bar free to be
// clicked, on entering and after each round trip through the lobby.
TEST_F(HallPartsTest, ALongRoomNameLeavesEveryTitleBarControlReachable)
{
    QWidget* title = child("m_titleWidget");
    // The owner's place in the title bar holds its own button (the program's
    // friends button), laid out as the program lays it out.
    QWidget* place = title->findChild<QWidget*>(QStringLiteral("widget"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(place && place->layout());
    auto* owners = new QPushButton(QStringLiteral("好友"), place);
    owners->setObjectName(QStringLiteral("ownersButton"));
    owners->setFixedSize(48, 28);
    place->layout()->addWidget(owners);
    hall().resize(1194, 720);
    hall().show();

    constexpr quint64 kRoom = 1001;
    enterRoom(kRoom);
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_nChannelID = kRoom;
        // Seven characters repeated twelve times give a name of 84 characters, far wider than the
        // pill.
        manager().m_curChannelInfo.m_strChannelName = QStringLiteral("很长的房间名字").repeated(12);
    }
    emit DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo_signle(int(kRoom));
    ChannelInfoWidget* pill = HallTestAccess::ChannelPill(hall());
    auto* name = pill->findChild<QLabel*>(QStringLiteral("m_chnInfoLabel"));
    auto* id = pill->findChild<QLabel*>(QStringLiteral("m_chnIDLabel"));
    auto* count = pill->findChild<QLabel*>(QStringLiteral("m_perNumLabel"));

    // Expresses a widget's place in the title bar's coordinates, so that widgets with different
    // parents can be tested for overlap.
    const auto rectIn = [title](QWidget* widget) {
        return QRect(widget->mapTo(title, QPoint(0, 0)), widget->size());
    };
    // Checks one moment of the window: the name is shortened, the ID and the count lie whole
    // inside the pill, and no control overlaps the pill or leaves the bar.
    const auto reachable = [&](const char* when) {
        hall().repaint(); // the pill sizes itself as it paints
        QCoreApplication::processEvents();
        SCOPED_TRACE(when);
        const QRect pillRect = rectIn(pill);
        EXPECT_TRUE(name->text().contains(QChar(0x2026))) << name->text().toStdString();
        for (QLabel* label : {id, count}) {
            EXPECT_TRUE(pill->rect().contains(QRect(label->mapTo(pill, QPoint(0, 0)), label->size())))
                << label->objectName().toStdString() << " is cut by the pill's edge";
        }
        EXPECT_EQ(id->text(), QStringLiteral("ID：1001"));
        for (const char* control :
             {"m_retBackBtn", "m_moreBtn", "m_recentBtn", "m_minBtn", "m_maxBtn", "m_closeBtn", "ownersButton"}) {
            auto* widget = child(control);
            // On failure, ASSERT returns from this lambda only. The test goes on with the next
            // round trip, and the trace text tells which check failed.
            ASSERT_TRUE(widget) << control;
            EXPECT_TRUE(widget->isVisibleTo(&hall())) << control << " is not shown";
            EXPECT_FALSE(rectIn(widget).intersects(pillRect))
                << control << " at " << rectIn(widget).x() << "," << rectIn(widget).width()
                << " meets the pill at " << pillRect.x() << "," << pillRect.width();
            EXPECT_TRUE(title->rect().contains(rectIn(widget))) << control << " is off the bar";
        }
    };
    reachable("entered");
    // Two round trips are made because the pill changes its look and width on the way out and
    // back; a width that grew a little each time might still fit after the first.
    for (const char* when : {"after one lobby round trip", "after two"}) {
        hall().ReturnBackHall();
        hall().repaint();
        QCoreApplication::processEvents();
        hall().ReturnChannel();
        reachable(when);
    }
}

TEST_F(HallPartsTest, PressOutsideTheRecentPopupClosesIt)
{
    hall().resize(1194, 720);
    hall().show();
    QTest::mouseClick(child("m_recentBtn"), Qt::LeftButton);
    ASSERT_TRUE(HallTestAccess::RecentPopup(hall())->isVisible());
    // The point lies near the lower left corner of the 1194 by 720 window, away from the pop-up
    // under the title bar.
    QTest::mousePress(&hall(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 700));
    QTest::mouseRelease(&hall(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 700));
    EXPECT_FALSE(HallTestAccess::RecentPopup(hall())->isVisible());
}

TEST_F(HallPartsTest, AClickOutsideTheRecentPopupClosesItAndGoesNoFurther)
{
    hall().resize(1194, 720);
    hall().show();
    QTest::mouseClick(child("m_recentBtn"), Qt::LeftButton);
    QWidget* popup = HallTestAccess::RecentPopup(hall());
    ASSERT_TRUE(popup->isVisible());
    // A click on a control under or beside the pop-up (here the refresh
    // button) only closes the pop-up: it used to stay open over the room
    // and pass the click on.
    auto* refresh = qobject_cast<QAbstractButton*>(child("m_refreshBtn"));
    ASSERT_NE(refresh, nullptr);
    QSignalSpy clicked(refresh, &QAbstractButton::clicked);
    // Through the window, as the windowing system delivers a click (a click
    // sent to the widget itself would bypass the pop-up).
    const QPoint at = refresh->mapTo(&hall(), refresh->rect().center());
    QTest::mouseClick(hall().windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(clicked.count(), 0);
    // With the pop-up closed, the same click reaches the button.
    QTest::mouseClick(hall().windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(HallPartsTest, MaximisingTwiceRestoresTheGeometry)
{
    hall().setGeometry(50, 60, 1200, 730);
    // Read back instead of repeating the numbers, since the window may adjust the geometry it was
    // asked to take.
    const QRect before = hall().geometry();
    hall().MaxWindow();
    EXPECT_TRUE(HallTestAccess::IsMaxed(hall()));
    // The second call undoes the first, which requires that the first one kept the old geometry
    // before enlarging the window.
    hall().MaxWindow();
    EXPECT_FALSE(HallTestAccess::IsMaxed(hall()));
    EXPECT_EQ(hall().geometry(), before);
}

} // namespace
