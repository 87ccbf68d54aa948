// The report dialog: listing the evidence, selecting, playing the voice
// clips' state pictures and what a report sends.

#include "PlayViewTestSupport.h"
#include "Report.h"
#include "ReportCell.h"
#include "ReportVoiceWidget.h"
#include "testsupport/qt/ShownText.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the report dialog with files written into the evidence folder and checks its cells, its
// rows and the signal a report sends. LoadPicture and LoadVoice read that folder, so a test writes
// its files before calling them; each also selects its first entry, which a click can change.
// slot_Report then sends the selected evidence with the room's ids and the checked category. User
// 123 is in the shared user map for the length of a test, so that a voice row can show a nickname.
class ReportDialogTest : public PlayViewTest
{
protected:
    ReportDialogTest()
        : m_sent(DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::ReportHostInfo_signle)
    {
        QDir().mkpath(Report::EvidenceFolder());
        // The user map is shared state guarded by this mutex. The lock lasts to the end of the
        // constructor, and the destructor takes the entry out again so that it does not reach
        // later tests.
        QMutexLocker lock(&pvtest::data()->m_onlineUserMutex);
        SHOW_USER_INFO user;
        user.m_nUserID = 123;
        user.m_strNickName = QStringLiteral("Alice");
        pvtest::data()->m_userInfoMap.insert(123, user);
    }
    ~ReportDialogTest() override
    {
        QMutexLocker lock(&pvtest::data()->m_onlineUserMutex);
        pvtest::data()->m_userInfoMap.remove(123);
    }

    // Writes a small real PNG, so the dialog has an image it can load. A failed ASSERT returns
    // from this helper only; the test itself goes on.
    static void picture(const QString& name, QColor colour = Qt::red)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Report::EvidenceFolder() + name, "PNG"));
    }
    // Writes the bytes as they are, with no valid sound needed. The file is closed when the
    // function returns, so the content is on disk before the dialog reads it.
    static void file(const QString& name, const QByteArray& bytes)
    {
        QFile out(Report::EvidenceFolder() + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // Gives (column, row), like x and y, so QPoint(1, 0) is the second cell of the first row.
    QPoint cellPosition(QWidget* widget, QGridLayout* grid)
    {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
        return {column, row};
    }

    Report dialog;
    QSignalSpy m_sent;
};

struct IdCase
{
    const char* name;
    quint64 id;
};

class UserIdFromFileNameTest : public ::testing::TestWithParam<IdCase>
{
};

TEST_P(UserIdFromFileNameTest, ReadsTheIdBetweenTheFirstTwoUnderscores)
{
    EXPECT_EQ(Report::UserIdFromFileName(QString::fromUtf8(GetParam().name)), GetParam().id);
}

// 18446744073709551615 is the largest quint64 and would not fit a signed number. A dot can end the
// id as well as an underscore: a_7.png gives 7, while Report_123 has neither after its digits and
// gives 0, as text without a number does.
INSTANTIATE_TEST_SUITE_P(Names, UserIdFromFileNameTest,
                         ::testing::Values(IdCase{"Report_123_picture.png", 123},
                                           IdCase{"Report_18446744073709551615_a.mp3",
                                                  18446744073709551615ULL},
                                           IdCase{"Report_abc_x.png", 0}, IdCase{"Report_123", 0},
                                           IdCase{"notes.txt", 0}, IdCase{"a_7.png", 7}));

TEST_F(ReportDialogTest, ListsPicturesAndVoiceClipsAndSelectsTheFirstOfEach)
{
    picture(QStringLiteral("Report_123_a.png"));
    file(QStringLiteral("Report_123_b.mp3"), QByteArray("ID3voice"));
    picture(QStringLiteral("Report_456_c.png"));
    dialog.LoadPicture();
    dialog.LoadVoice();
    // Two cells for three files: the mp3 is left to the voice list. The cells follow the file
    // names, so Report_123 comes before Report_456.
    const auto cells = dialog.PictureCells();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0]->UserId(), 123u);
    EXPECT_EQ(cells[1]->UserId(), 456u);
    EXPECT_EQ(cellPosition(cells[1], dialog.Form().gridLayout), QPoint(1, 0));
    EXPECT_TRUE(cells[0]->IsSelected());
    EXPECT_EQ(dialog.m_strPicPath, Report::EvidenceFolder() + QStringLiteral("Report_123_a.png"));
    EXPECT_EQ(dialog.m_nPicUserId, 123u);
    ASSERT_EQ(dialog.VoiceRows().size(), 1);
    ReportVoiceWidget* row = dialog.VoiceRows().front();
    EXPECT_TRUE(row->IsChecked());
    EXPECT_EQ(row->NickName(), QStringLiteral("Alice"));
    EXPECT_EQ(dialog.m_nVoiceUserId, 123u);
    EXPECT_EQ(dialog.m_strVoicePath, Report::EvidenceFolder() + QStringLiteral("Report_123_b.mp3"));
}

TEST_F(ReportDialogTest, AVoiceRowShowsAHostileNameAsWritten)
{
    ReportVoiceWidget row;
    // Read as rich text, the tags would vanish and &amp; would turn into a plain ampersand, so the
    // name would differ from what was written.
    const QString hostile = QStringLiteral("<b>M&amp;</b>");
    row.SetNickName(hostile);
    EXPECT_EQ(row.NickName(), hostile);
    testsupport::ShownText shows;
    testsupport::inspectShownText(&row, hostile, QStringLiteral("<b>"), shows);
    EXPECT_TRUE(shows.seenLiterally);
    EXPECT_TRUE(shows.readAsMarkup.isEmpty()) << shows.readAsMarkup.join('\n').toStdString();
}

// Pictures fill rows and clips fill columns. Picture 5, counted from 0, starts the second row at
// (0, 1); clip 3 is the last of the first column at (0, 3) and clip 4 starts the next at (1, 0).
TEST_F(ReportDialogTest, GridsHoldFivePicturesToARowAndFourClipsToAColumn)
{
    for (int i = 0; i < 6; ++i) {
        picture(QStringLiteral("Report_%1_p.png").arg(i + 1));
        if (i < 5) {
            file(QStringLiteral("Report_%1_v.mp3").arg(i + 1), "x");
        }
    }
    dialog.LoadPicture();
    dialog.LoadVoice();
    const auto cells = dialog.PictureCells();
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cellPosition(cells[4], dialog.Form().gridLayout), QPoint(4, 0));
    EXPECT_EQ(cellPosition(cells[5], dialog.Form().gridLayout), QPoint(0, 1));
    const auto& rows = dialog.VoiceRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(cellPosition(rows[3], dialog.Form().gridLayout_2), QPoint(0, 3));
    EXPECT_EQ(cellPosition(rows[4], dialog.Form().gridLayout_2), QPoint(1, 0));
}

TEST_F(ReportDialogTest, ReloadingReplacesTheCellsAndAFileWithoutIdIsACellOfUser0)
{
    picture(QStringLiteral("Report_1_a.png"));
    dialog.LoadPicture();
    // Not a picture, yet it gets a cell. A case-sensitive order would put it after Report_1_a.png,
    // since capitals sort before small letters. Two cells and not three show that the second load
    // dropped the first one's cell.
    file(QStringLiteral("notes.txt"), "text");
    dialog.LoadPicture();
    const auto cells = dialog.PictureCells();
    ASSERT_EQ(cells.size(), 2); // listed by name, ignoring case
    EXPECT_TRUE(cells[0]->Picture().endsWith(QStringLiteral("notes.txt")));
    EXPECT_EQ(cells[0]->UserId(), 0u);
    EXPECT_EQ(cells[1]->UserId(), 1u);
}

TEST_F(ReportDialogTest, ClickingACellSelectsOnlyThatCell)
{
    picture(QStringLiteral("Report_1_a.png"));
    picture(QStringLiteral("Report_2_b.png"));
    dialog.show();
    dialog.LoadPicture();
    const auto cells = dialog.PictureCells();
    // Loading has already selected the first cell, so this click has to move the selection and its
    // check mark as well as the user id.
    QTest::mouseClick(cells[1], Qt::LeftButton);
    EXPECT_FALSE(cells[0]->IsSelected());
    EXPECT_FALSE(cells[0]->IsCheckShown());
    EXPECT_TRUE(cells[1]->IsSelected());
    EXPECT_TRUE(cells[1]->IsCheckShown());
    EXPECT_EQ(dialog.m_nPicUserId, 2u);
}

TEST_F(ReportDialogTest, PictureReportSendsThePictureAsPngWithTheRoomsIds)
{
    // The values are all different, so a mix-up between the signal's arguments shows: 42 and 500
    // come from the channel, 123 from the file name and 8888 from the own user.
    pvtest::setSelf(100, 1, 8888);
    pvtest::setChannel(500, 42);
    picture(QStringLiteral("Report_123_a.png"));
    dialog.LoadPicture();
    dialog.Form().radioButton_2->click();
    dialog.slot_Report();
    ASSERT_EQ(m_sent.count(), 1);
    const auto args = m_sent.at(0);
    EXPECT_EQ(args.at(0).toLongLong(), 42);
    EXPECT_EQ(args.at(1).toLongLong(), 500);
    EXPECT_EQ(args.at(2).toLongLong(), 123);
    EXPECT_EQ(args.at(3).toLongLong(), 8888);
    EXPECT_EQ(args.at(4).toInt(), 2);
    // Every PNG file begins with these bytes, so the report carries an encoded image and not raw
    // pixels.
    EXPECT_TRUE(args.at(5).toByteArray().startsWith("\x89PNG"));
    EXPECT_EQ(args.at(6).toInt(), 0);
    // Nothing selected any more: the next report carries user 0 and no bytes,
    // and the category still holds.
    dialog.slot_Report();
    ASSERT_EQ(m_sent.count(), 2);
    EXPECT_EQ(m_sent.at(1).at(2).toLongLong(), 0);
    EXPECT_TRUE(m_sent.at(1).at(5).toByteArray().isEmpty());
    EXPECT_EQ(m_sent.at(1).at(4).toInt(), 2);
}

TEST_F(ReportDialogTest, VoiceReportSendsTheClipsBytesUnchanged)
{
    // Four bytes outside plain text and twelve of text make 16. Comparing the whole array shows
    // that a clip is not converted on its way.
    const QByteArray clip("\xff\xfb\x90\x64 voice bytes", 16);
    file(QStringLiteral("Report_123_v.mp3"), clip);
    dialog.LoadVoice();
    // Switching to the voice page makes the report take the clip, and the signal's last argument
    // becomes 1 where a picture report has 0. The page also changes the text of radioButton_3,
    // which slot_SelectPic below puts back.
    dialog.slot_SelectMp3();
    EXPECT_EQ(dialog.Pages()->currentIndex(), 1);
    EXPECT_TRUE(dialog.VoiceTab()->IsSelected());
    EXPECT_FALSE(dialog.PictureTab()->IsSelected());
    EXPECT_EQ(dialog.Form().radioButton_3->text(), QStringLiteral("持续谩骂"));
    dialog.slot_Report();
    ASSERT_EQ(m_sent.count(), 1);
    EXPECT_EQ(m_sent.at(0).at(2).toLongLong(), 123);
    EXPECT_EQ(m_sent.at(0).at(5).toByteArray(), clip);
    EXPECT_EQ(m_sent.at(0).at(6).toInt(), 1);
    EXPECT_TRUE(dialog.m_strVoicePath.isEmpty());
    dialog.slot_SelectPic();
    EXPECT_EQ(dialog.Form().radioButton_3->text(), QStringLiteral("衣着暴露"));
}

struct CategoryCase
{
    const char* button;
    int type;
};

class ReportCategoryTest : public ReportDialogTest,
                           public ::testing::WithParamInterface<CategoryCase>
{
};

TEST_P(ReportCategoryTest, TheCheckedButtonGivesTheCategory)
{
    // Checks category 3 first, so the other two cases must really take over from it; in the case
    // of radioButton itself the second click has to leave it checked.
    dialog.Form().radioButton->click(); // something else checked first
    auto* button = dialog.findChild<QRadioButton*>(QString::fromLatin1(GetParam().button));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(dialog.Type(), GetParam().type);
}

// The numbers run against the button names: radioButton_3 gives 1 and radioButton gives 3.
INSTANTIATE_TEST_SUITE_P(Buttons, ReportCategoryTest,
                         ::testing::Values(CategoryCase{"radioButton_3", 1},
                                           CategoryCase{"radioButton_2", 2},
                                           CategoryCase{"radioButton", 3}));

TEST_F(ReportDialogTest, ClipEndIsSeenOnlyForDurationsWithASecondsField)
{
    file(QStringLiteral("Report_123_v.mp3"), "x");
    dialog.LoadVoice();
    ReportVoiceWidget* row = dialog.VoiceRows().front();
    row->UpdatePlayState(true);
    // Times are in milliseconds and compared in whole seconds: 12400 gives 12, so position 11900
    // (11) is before the end and 12100 (12) reaches it. The row then returns to the play picture
    // and the stored duration to 0.
    dialog.durationChanged(12400);
    EXPECT_EQ(dialog.DurationSec(), 12);
    dialog.positionChanged(11900);
    EXPECT_EQ(row->ShownPicture(), QStringLiteral(":/image/pic_stop_report"));
    dialog.positionChanged(12100);
    EXPECT_EQ(row->ShownPicture(), QStringLiteral(":/image/pic_play_report"));
    EXPECT_EQ(dialog.DurationSec(), 0);

    row->UpdatePlayState(true);
    dialog.durationChanged(60000);
    EXPECT_EQ(dialog.DurationSec(), 0);
    dialog.positionChanged(60000);
    EXPECT_EQ(row->ShownPicture(), QStringLiteral(":/image/pic_stop_report"));
}

// One clip plays at a time: starting the second row resets the first one's picture and check mark,
// and moves the selected user to 2.
TEST_F(ReportDialogTest, ClickingASecondRowStopsTheFirstAndPlaysTheSecond)
{
    file(QStringLiteral("Report_1_a.mp3"), "x");
    file(QStringLiteral("Report_2_b.mp3"), "y");
    dialog.show();
    dialog.LoadVoice();
    ReportVoiceWidget* first = dialog.VoiceRows().at(0);
    ReportVoiceWidget* second = dialog.VoiceRows().at(1);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_NE(dialog.Player(), nullptr);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(first->ShownPicture(), QStringLiteral(":/image/pic_play_report"));
    EXPECT_FALSE(first->IsChecked());
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_TRUE(second->IsChecked());
    EXPECT_EQ(dialog.m_nVoiceUserId, 2u);
    // A second click pauses it.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(second->IsPlaying());
}

TEST_F(ReportDialogTest, CloseClearsTheIdsDeletesThePlayerAndTheRowsAndHides)
{
    picture(QStringLiteral("Report_1_a.png"));
    file(QStringLiteral("Report_1_a.mp3"), "x");
    dialog.show();
    dialog.LoadPicture();
    dialog.LoadVoice();
    // Makes a player, so that closing has one to delete and the log line about it can appear.
    dialog.PlayVoice(dialog.m_strVoicePath);
    dialog.slot_close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nPicUserId, 0u);
    EXPECT_EQ(dialog.m_nVoiceUserId, 0u);
    // Closing resets the user ids but keeps the picture's path.
    EXPECT_FALSE(dialog.m_strPicPath.isEmpty());
    EXPECT_EQ(dialog.Player(), nullptr);
    EXPECT_TRUE(dialog.VoiceRows().isEmpty());
    EXPECT_TRUE(pvtest::logHas(QStringLiteral("ReportLog.txt"),
                               QStringLiteral("Report::DesToryPlayer():销毁MP3播放器成功！.")));
}

TEST_F(ReportDialogTest, DraggingTheFreeSurfaceMovesTheDialog)
{
    dialog.move(100, 100);
    dialog.show();
    const QPoint start(300, 20);
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(dialog.IsMoving());
    // Built by hand so that it carries the held left button. The pointer moves by (30, 40), which
    // takes the dialog from (100, 100) to (130, 140).
    QMouseEvent move(QEvent::MouseMove, start + QPoint(30, 40),
                     dialog.mapToGlobal(start) + QPoint(30, 40), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    EXPECT_EQ(dialog.pos(), QPoint(130, 140));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 40));
    EXPECT_FALSE(dialog.IsMoving());
}

} // namespace
