// Recording the players and the player report.

#include "PlayView.h"
#include "PlayViewTestSupport.h"
#include "PlayWidget.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QRegularExpression>

using playerapi::model::callsOf;

namespace {

// Drives the core's recording and report functions against the playerapi model and reads the
// results back from the model's players, its list of calls and the disk. Every test starts with a
// play window attached and players 9 and 10 up. The list of calls is emptied after that setup, so
// the counts belong to the test's own steps. Destruction takes the host and the players down while
// the view member still exists.
class CoreRecordTest : public PlayViewTest
{
protected:
    CoreRecordTest()
    {
        connectAndEnter();
        core = pvtest::core();
        core->AV_SetPlayView(&view);
        EXPECT_TRUE(core->AV_SetPlayerUp(9));
        EXPECT_TRUE(core->AV_SetPlayerUp(10));
        playerapi::model::clearCalls();
    }
    ~CoreRecordTest() override
    {
        core->AV_SetHostDown(0);
        core->AV_SetAllPlayerDown();
    }

    // Reads the file names from the model, not from the core. A player that is not recording gives
    // an empty string, so the size is the number of players, not of recordings.
    std::vector<std::string> recordFiles()
    {
        std::vector<std::string> files;
        for (void* player : playerapi::model::players()) {
            files.push_back(playerapi::model::player(player)->mp4File);
        }
        return files;
    }

    QString reportFolder() const { return folder() + QStringLiteral("/Report"); }

    PlayView view;
    AV_ControlCore* core = nullptr;
};

TEST_F(CoreRecordTest, PlayersRecordingTogetherShareOneFileName)
{
    ASSERT_TRUE(core->AV_SetHostUp("Camera", "Microphone", 0, 100));
    playerapi::model::clearCalls();
    core->AV_StartRecord();
    const auto files = recordFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], files[1]);
    const QString file = QString::fromStdString(files[0]);
    EXPECT_TRUE(file.startsWith(core->AV_GetRecordPath()));
    // The name is the local pattern of year to second joined by dashes, such as
    // /2024-05-06-07-08-09.mp4, directly before the end of the path.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.mp4$"))
            .match(file)
            .hasMatch());
    EXPECT_EQ(callsOf("Lumo_playerStartMp4").size(), 2u); // the host is never recorded
    EXPECT_TRUE(core->AV_IsRecording());
    // A second start does not start the running recordings again.
    core->AV_StartRecord();
    EXPECT_EQ(callsOf("Lumo_playerStartMp4").size(), 2u);
    // The overlay's start uses the record folder unchanged; nothing creates it.
    EXPECT_FALSE(QDir(core->AV_GetRecordPath()).exists());
}

TEST_F(CoreRecordTest, StopEndsEveryRecording)
{
    core->AV_StartRecord();
    core->AV_StopRecord();
    EXPECT_FALSE(core->AV_IsRecording());
    EXPECT_EQ(recordFiles(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(callsOf("Lumo_playerStopMp4").size(), 2u);
}

TEST_F(CoreRecordTest, FailedStartStillMarksAndFailedStopStillClears)
{
    // The recording mark follows the request, not the engine's answer: it is set although each
    // start fails and cleared although each stop fails.
    playerapi::model::failAlways("Lumo_playerStartMp4");
    core->AV_StartRecord();
    EXPECT_TRUE(core->AV_IsRecording());
    playerapi::model::clearFailures();
    playerapi::model::failAlways("Lumo_playerStopMp4");
    core->AV_StopRecord();
    EXPECT_FALSE(core->AV_IsRecording());
}

TEST_F(CoreRecordTest, ARecordingPlayerStopsRecordingBeforeItGoesDown)
{
    core->AV_StartRecord();
    playerapi::model::clearCalls();
    EXPECT_TRUE(core->AV_SetAllPlayerDown(9));
    // Each recorded call is cut at its bracket and only the two stops of interest are kept, so
    // other calls in between do not disturb the order check.
    std::vector<std::string> names;
    for (const auto& call : playerapi::model::calls()) {
        const std::string name = call.substr(0, call.find('('));
        if (name == "Lumo_playerStopMp4" || name == "Lumo_playerStopAudio") {
            names.push_back(name);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Lumo_playerStopMp4", "Lumo_playerStopAudio"}));
}

TEST_F(CoreRecordTest, RecordingNeedsAPlayWindow)
{
    core->AV_SetPlayView(nullptr);
    core->AV_StartRecord();
    EXPECT_FALSE(core->AV_IsRecording());
    EXPECT_TRUE(callsOf("Lumo_playerStartMp4").empty());
}

TEST_F(CoreRecordTest, ReportEmptiesTheFolderAndLetsEveryPlayerWriteEvidence)
{
    // A subfolder and a loose file are planted: the report must remove old.png but leave the
    // folder alone.
    QDir().mkpath(reportFolder() + QStringLiteral("/keep"));
    QFile old(reportFolder() + QStringLiteral("/old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // A player without a user id is reported as user 0.
    int three = 3;
    auto* anonymous = new PlayWidget();
    anonymous->SetHandle(Lumo_playerCreate(11, &three, nullptr, nullptr, nullptr, nullptr));
    view.PlayerRow()->addWidget(anonymous);

    EXPECT_TRUE(core->AV_PlayerReport());
    const QStringList files = QDir(reportFolder()).entryList(QDir::Files, QDir::Name);
    // Three players with two files each give six names. They sort as text, which puts 10 before 9.
    EXPECT_EQ(files,
              (QStringList{"Report_0_picture.png", "Report_0_voice.mp3", "Report_10_picture.png",
                           "Report_10_voice.mp3", "Report_9_picture.png", "Report_9_voice.mp3"}));
    EXPECT_TRUE(QDir(reportFolder() + QStringLiteral("/keep")).exists());
}

TEST_F(CoreRecordTest, ReportWithoutAPlayWindowStillPreparesTheFolder)
{
    core->AV_SetPlayView(nullptr);
    // The false answer is about the missing window; the folder is prepared before that matters.
    EXPECT_FALSE(core->AV_PlayerReport());
    EXPECT_TRUE(QDir(reportFolder()).exists());
    EXPECT_TRUE(callsOf("Lumo_playerReport").empty());
}

} // namespace
