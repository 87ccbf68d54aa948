// The anchor card refreshing from the data library's anchor record: texts,
// level picture, growth bar and identity icon; system head pictures asked of
// the host side; downloaded head pictures, their file names, failures, and
// refreshes, resets and destruction while a download waits.

#include "AnchorCardFixture.h"
#include "DataIntActGlobalSignal.h"
#include "LumoLabelTip.h"
#include "LumoProgressBar.h"
#include "testsupport/qt/QtWait.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AnchorCardRefreshTest : public AnchorCardFixture
{
};

struct RefreshCase
{
    // Becomes the last part of the test's name through the lambda below, so it must be unique and
    // hold only letters, digits and underscores.
    const char* what;
    // The braces list user id, name, level, two growth numbers, unionId and head picture id, in
    // that order.
    AnchorSpec anchor;
    // 0 x 0 stands for a level without a picture, here 0 and 61; levels 1 and 60 still have one.
    QSize levelPicture;
    int barValue;
    // The sum of the two growth numbers, at least 1 and at most INT_MAX: 250 and 750 give 1000, 0
    // and 0 give 1, and 2^40 plus 1 is cut to INT_MAX, as is the value itself.
    int barMaximum;
};

class AnchorCardRecordTest : public AnchorCardRefreshTest,
                             public ::testing::WithParamInterface<RefreshCase>
{
};

TEST_P(AnchorCardRecordTest, TheCardShowsTheRecord)
{
    const RefreshCase& c = GetParam();
    setAnchor(c.anchor);
    announceAnchor();
    paintCard();

    const QString shown = tipLabel("m_ancNameLabel")->text();
    // Whether a name fits depends on the fonts of the machine, so either form is accepted. The
    // ellipsis is one character; what stands before it must be the start of the real name.
    if (shown.endsWith(kEllipsis)) {
        EXPECT_TRUE(c.anchor.name.startsWith(shown.left(shown.size() - 1)));
    } else {
        EXPECT_EQ(shown, c.anchor.name);
    }
    // The number shown is the unionId, not the user id: 687 for the record of user 501.
    EXPECT_EQ(label("m_numLabel")->text(), QString::number(c.anchor.unionId));
    EXPECT_EQ(tipLabel("m_levPicBtn")->size(), c.levelPicture);
    // Returned by value, a label without a picture gives a null pixmap of size 0 x 0, which is
    // what the two cases without a level picture compare with.
    EXPECT_EQ(tipLabel("m_levPicBtn")->pixmap(Qt::ReturnByValue).size(), c.levelPicture);
    EXPECT_EQ(progressBar()->value(), c.barValue);
    EXPECT_EQ(progressBar()->maximum(), c.barMaximum);

    LumoLabelTip* identity = tipLabel("m_identyLabel1");
    EXPECT_TRUE(identity->isVisible()) << "shown on every refresh";
    EXPECT_EQ(identity->toolTip(), QStringLiteral("金牌艺人"));
    EXPECT_EQ(identity->size(), QSize(21, 19)) << "the king picture";
    for (const char* other :
         {"m_identyLabel2", "m_identyLabel3", "m_identyLabel4", "m_identyLabel5"}) {
        EXPECT_FALSE(tipLabel(other)->isVisible()) << other;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, AnchorCardRecordTest,
    ::testing::Values(
        RefreshCase{
            "plain", {501, QStringLiteral("Lumo主播"), 7, 250, 750, 687, "3"}, {27, 14}, 250, 1000},
        RefreshCase{"firstLevel", {502, QStringLiteral("a"), 1, 0, 10, 1, "1"}, {20, 14}, 0, 10},
        RefreshCase{"lastLevel", {503, QStringLiteral("max"), 60, 5, 0, 9, "2"}, {44, 16}, 5, 5},
        RefreshCase{
            "levelZeroHasNoPicture", {504, QStringLiteral("new"), 0, 0, 0, 0, "4"}, {0, 0}, 0, 1},
        RefreshCase{
            "beyondTheLastLevel", {505, QStringLiteral("x"), 61, 3, 4, 2, "5"}, {0, 0}, 3, 7},
        RefreshCase{"hugeGrowth",
                    {506, QStringLiteral("big"), 16, qint64(1) << 40, 1, 3, "6"},
                    {36, 15},
                    INT_MAX,
                    INT_MAX},
        RefreshCase{"longName",
                    {507,
                     QStringLiteral("一位名字特别特别长的主播") + QString(30, QLatin1Char('W')), 7,
                     1, 1, 1, "7"},
                    {27, 14},
                    1,
                    2}),
    [](const auto& info) { return std::string(info.param.what); });

// The id goes out as a number. Text that is no number, "head/x.png" or the empty id, is asked for
// as 0 instead of being downloaded.
TEST_F(AnchorCardRefreshTest, AShortHeadPictureIdAsksTheHostSideForASystemPicture)
{
    QSignalSpy asked(DataIntActGlobalSignal::instance(), SIGNAL(GetUserSystemHeadPic_Signal(int)));
    const struct
    {
        const char* id;
        int number;
    } cases[] = {{"5", 5}, {"123456789", 123456789}, {"head/x.png", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The spy collects over the whole test, so it is emptied for each id to make the count of
        // 1 belong to that id alone.
        asked.clear();
        setAnchor({600, QStringLiteral("sys"), 1, 0, 0, 1, c.id});
        announceAnchor();
        ASSERT_EQ(asked.count(), 1);
        EXPECT_EQ(asked.at(0).at(0).toInt(), c.number);
    }
    EXPECT_TRUE(m_imageHost.requests().isEmpty()) << "nothing is downloaded";

    // The host side's answer becomes the head picture, whoever asked.
    QPixmap system(100, 50);
    system.fill(Qt::yellow);
    // The answer comes from another thread, and join() only proves that the call has returned. The
    // picture may still have to reach the card through the event loop, hence the wait. Fitted into
    // 40 x 40 with its proportions kept, 100 x 50 becomes 40 x 20.
    std::thread([system] {
        DataIntActGlobalSignal::instance()->UpdateUi_GetUserSystemHeadPic(system);
    }).join();
    EXPECT_TRUE(testsupport::qtWaitUntil([this] { return headPictureSize() == QSize(40, 20); }));
}

TEST_F(AnchorCardRefreshTest, ALongHeadPictureIdIsDownloadedOnEveryRefreshAndShown)
{
    EXPECT_EQ(headPictureSize(), QSize(40, 30)) << "the default head picture";
    // The server path starts with a slash while the id below has none. The picture is higher than
    // wide, so 60 x 120 ends as 20 x 40, which cannot be mistaken for the default's 40 x 30.
    serveHeadPicture("/upload/head/anchor_0001.png", QSize(60, 120));
    setAnchor({700, QStringLiteral("dl"), 1, 0, 0, 1, "upload/head/anchor_0001.png"});
    announceAnchor();
    EXPECT_EQ(getsOf("/upload/head/anchor_0001.png"), 1);
    // The file is named after the last segment of the id; the folders "upload/head" are not
    // recreated under skin/image.
    EXPECT_TRUE(QFileInfo(QStringLiteral("skin/image/anchor_0001.png")).size() > 0);
    EXPECT_EQ(headPictureSize(), QSize(20, 40));
    EXPECT_EQ(tipLabel("m_ancNameLabel")->text(), QStringLiteral("dl"));

    // The file from the first download is already on disk here, yet it does not replace the second
    // request.
    announceAnchor();
    EXPECT_EQ(getsOf("/upload/head/anchor_0001.png"), 2) << "downloaded again on every refresh";
}

TEST_F(AnchorCardRefreshTest, AFailedDownloadKeepsThePictureAndTheRestIsStillShown)
{
    m_imageHost.setResponse("/upload/missing_00001.png",
                            testsupport::HttpResponse::withStatus(404));
    setAnchor({701, QStringLiteral("nopic"), 7, 1, 1, 42, "upload/missing_00001.png"});
    announceAnchor();
    EXPECT_EQ(getsOf("/upload/missing_00001.png"), 1);
    EXPECT_EQ(headPictureSize(), QSize(40, 30)) << "the picture shown stays";
    // The texts must not depend on the download's success: the number comes from the same record
    // whose picture failed.
    EXPECT_EQ(label("m_numLabel")->text(), QStringLiteral("42"));
}

TEST_F(AnchorCardRefreshTest, AHeadPictureIdCannotPlaceAFileOutsideThePictureFolder)
{
    // The address's dot segments are resolved before it is asked for.
    serveHeadPicture("/escape_0001.png", QSize(8, 8));
    // Encoded dots survive into the address; the file name is still only
    // the last segment of the decoded path.
    setAnchor({702, QStringLiteral("esc"), 1, 0, 0, 1, "a/%2E%2E/%2E%2E/escape_0001.png"});
    announceAnchor();
    // Without a request the checks for absent files further down would pass for nothing, so the
    // test stops here.
    ASSERT_FALSE(m_imageHost.requests().isEmpty()) << "the picture was asked for";
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("skin/image/escape_0001.png")));
    // Small pictures are enlarged as well: 8 x 8 becomes 40 x 40.
    EXPECT_EQ(headPictureSize(), QSize(40, 40));
    // These are the places a file would reach if the dot segments were followed on disk:
    // "a/../../escape_0001.png" below skin/image leads to skin, and one folder more leads to the
    // working directory.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("escape_0001.png")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("skin/escape_0001.png")));
    const QStringList written = QDir(QStringLiteral("skin/image")).entryList(QDir::Files);
    for (const QString& name : written) {
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name == QLatin1String(".."));
    }
}

// ---- While a download waits --------------------------------------------------

class AnchorCardWaitTest : public AnchorCardRefreshTest
{
protected:
    // Serves the first anchor's picture late, and runs `during` as soon as
    // its request has arrived, while the card waits for it.
    void serveSlowly(const QByteArray& path, const QSize& size, std::function<void()> during)
    {
        serveHeadPicture(path, size);
        testsupport::HttpResponse response = testsupport::HttpResponse::file(pngOf(size));
        // Long enough for `during` to run to its end, including a refresh of its own, before the
        // first picture arrives.
        response.delayMs = 150;
        // Response and callback are captured by value because the handler runs after this function
        // has returned.
        m_imageHost.setHandler(path, [response, during](const testsupport::HttpRequestRecord& r) {
            // Other request methods for the same path must not start `during` a second time.
            if (r.method == "GET") {
                // The zero timer lets the handler hand over its delayed response first; `during`
                // then runs from the event loop while the card is still waiting.
                QTimer::singleShot(0, during);
            }
            return response;
        });
    }
};

// The second refresh runs nested inside the first one's wait and finishes before it. When the
// first picture arrives at last, its refresh must drop everything it holds. All values differ so
// that a leftover shows: 80 x 40 would give 40 x 20 instead of 20 x 40, and level 1 a picture 20
// wide instead of 27.
TEST_F(AnchorCardWaitTest, ANewerRefreshDuringTheWaitWinsOverTheStaleOne)
{
    serveHeadPicture("/b/anchor_bbbb.png", QSize(30, 60));
    serveSlowly("/a/anchor_aaaa.png", QSize(80, 40), [this] {
        setAnchor({802, QStringLiteral("second"), 7, 2, 2, 22, "b/anchor_bbbb.png"});
        announceAnchor();
    });
    setAnchor({801, QStringLiteral("first"), 1, 1, 1, 11, "a/anchor_aaaa.png"});
    announceAnchor();

    EXPECT_EQ(getsOf("/a/anchor_aaaa.png"), 1);
    EXPECT_EQ(getsOf("/b/anchor_bbbb.png"), 1);
    EXPECT_EQ(tipLabel("m_ancNameLabel")->text(), QStringLiteral("second"));
    EXPECT_EQ(label("m_numLabel")->text(), QStringLiteral("22"));
    EXPECT_EQ(tipLabel("m_levPicBtn")->size(), QSize(27, 14));
    EXPECT_EQ(headPictureSize(), QSize(20, 40)) << "the latest anchor's picture";
}

// The second announcement finds its picture already on the way and asks for nothing, but its texts
// still count: the name ends as "renamed".
TEST_F(AnchorCardWaitTest, TheSamePictureAskedAgainDuringTheWaitIsDownloadedOnce)
{
    serveSlowly("/same/anchor_same.png", QSize(40, 20), [this] {
        setAnchor({812, QStringLiteral("renamed"), 1, 1, 1, 3, "same/anchor_same.png"});
        announceAnchor();
    });
    setAnchor({812, QStringLiteral("before"), 1, 1, 1, 2, "same/anchor_same.png"});
    announceAnchor();
    EXPECT_EQ(getsOf("/same/anchor_same.png"), 1);
    EXPECT_EQ(headPictureSize(), QSize(40, 20)) << "placed when the one download ended";
    EXPECT_EQ(tipLabel("m_ancNameLabel")->text(), QStringLiteral("renamed"));
}

// The refresh resumes after the reset and must notice that its anchor is no longer wanted. Had it
// placed its 80 x 80 picture, the size would be 40 x 40.
TEST_F(AnchorCardWaitTest, AResetDuringTheWaitIsNotUndoneByTheStaleRefresh)
{
    serveSlowly("/r/anchor_rrrr.png", QSize(80, 80), [this] { m_card->ResetAnchorInfo(); });
    setAnchor({821, QStringLiteral("gone"), 7, 1, 1, 99, "r/anchor_rrrr.png"});
    announceAnchor();
    EXPECT_TRUE(tipLabel("m_ancNameLabel")->text().isEmpty());
    EXPECT_EQ(label("m_numLabel")->text(), QStringLiteral("0"));
    EXPECT_FALSE(tipLabel("m_identyLabel1")->isVisible());
    EXPECT_EQ(headPictureSize(), QSize(40, 30)) << "the left room's picture is not shown";
}

// The refresh is still on the call stack when its card is deleted, so once the wait ends it must
// not touch any member before knowing that the card lives.
TEST_F(AnchorCardWaitTest, TheCardMayBeDestroyedDuringTheWait)
{
    serveSlowly("/d/anchor_dddd.png", QSize(10, 10), [this] {
        delete m_card;
        m_card = nullptr;
    });
    setAnchor({831, QStringLiteral("closing"), 1, 1, 1, 1, "d/anchor_dddd.png"});
    announceAnchor();
    // Proves that the deletion really happened during the wait.
    EXPECT_EQ(m_card, nullptr);
    EXPECT_EQ(getsOf("/d/anchor_dddd.png"), 1);
    // Later announcements reach no card.
    announceAnchor();
    EXPECT_EQ(getsOf("/d/anchor_dddd.png"), 1);
}

} // namespace
