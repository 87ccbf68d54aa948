// UserDBControl stores the device choices and gives them back in the fixed
// records the media code reads.

#include "UserDBControl.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class UserDBControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The folder "sub" is not created here, so storing has to work when the file's folder does
        // not exist yet.
        file = QDir(folder.path()).filePath(QStringLiteral("sub/devices.ini"));
    }

    QTemporaryDir folder;
    QString file;
};

TEST_F(UserDBControlTest, NothingStoredGivesEmptyRecords)
{
    UserDBControl store(file);
    MEDIA_INFO video;
    // Filled with junk so that the empty values below can only come from the read, which must
    // clear the record even when it returns false.
    std::memset(&video, 'x', sizeof(video));
    AUDIO_INFO audio;
    std::memset(&audio, 'x', sizeof(audio));
    EXPECT_FALSE(store.ReadVideoInfo(video));
    EXPECT_FALSE(store.ReadAudioInfo(audio));
    EXPECT_EQ(video.nFlag, 0);
    EXPECT_STREQ(video.szDeviceName, "");
    EXPECT_STREQ(audio.szMicDeviceName, "");
    EXPECT_STREQ(audio.szSpeakerDeviceName, "");
}

TEST_F(UserDBControlTest, StoredChoicesComeBack)
{
    struct Case
    {
        const char* name;
        QString camera;
        QString microphone;
    };
    const Case cases[] = {
        {"plain names", QStringLiteral("USB Camera"), QStringLiteral("Built-in Microphone")},
        {"camera switched off", QStringLiteral("禁止使用"), QStringLiteral("麦克风 (Realtek)")},
        {"empty names", QString(), QString()},
    };
    // The cases share one file, so each must replace what the one before stored. The empty names
    // come last: if they were skipped when writing, the earlier microphone name would come back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed because the names are copied in without their terminator: "Speakers" is copied as
        // 8 bytes, and the zero after it comes from here.
        MEDIA_INFO video{};
        video.nFlag = 1;
        const QByteArray camera = c.camera.toLocal8Bit();
        std::memcpy(video.szDeviceName, camera.constData(), camera.size());
        AUDIO_INFO audio{};
        const QByteArray mic = c.microphone.toLocal8Bit();
        std::memcpy(audio.szMicDeviceName, mic.constData(), mic.size());
        std::memcpy(audio.szSpeakerDeviceName, "Speakers", 8);

        UserDBControl writer(file);
        ASSERT_TRUE(writer.WriteVideoInfo(video));
        ASSERT_TRUE(writer.WriteAudioInfo(audio));

        // A second object on the same file, so the values cannot come from members of the writer.
        UserDBControl reader(file);
        MEDIA_INFO videoBack;
        AUDIO_INFO audioBack;
        EXPECT_TRUE(reader.ReadVideoInfo(videoBack));
        EXPECT_TRUE(reader.ReadAudioInfo(audioBack));
        EXPECT_EQ(videoBack.nFlag, 1);
        // An empty field gives an empty string where the case holds a null one; QString's ==
        // treats the two as equal.
        EXPECT_EQ(QString::fromLocal8Bit(videoBack.szDeviceName), c.camera);
        EXPECT_EQ(QString::fromLocal8Bit(audioBack.szMicDeviceName), c.microphone);
        EXPECT_STREQ(audioBack.szSpeakerDeviceName, "Speakers");
    }
}

TEST_F(UserDBControlTest, LongNamesAreCutToTheirFieldAndTerminated)
{
    {
        // The inner block matters: QSettings writes its values out at the latest when it is
        // destroyed, which must happen before the store reads them. The keys have to be the ones
        // UserDBControl uses.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("video/device"), QString(400, QLatin1Char('v')));
        settings.setValue(QStringLiteral("audio/microphone"), QString(400, QLatin1Char('m')));
    }
    UserDBControl store(file);
    MEDIA_INFO video;
    AUDIO_INFO audio;
    ASSERT_TRUE(store.ReadVideoInfo(video));
    ASSERT_TRUE(store.ReadAudioInfo(audio));
    // The record is 256 bytes and the name starts at byte 1, so the field holds at most 255 bytes
    // and 400 letters must be cut. The last byte stays free for the terminator.
    EXPECT_EQ(std::strlen(video.szDeviceName), sizeof(video.szDeviceName) - 1);
    EXPECT_EQ(std::strlen(audio.szMicDeviceName), sizeof(audio.szMicDeviceName) - 1);
    // No speaker was stored, yet the read succeeds on the microphone alone and leaves this name
    // empty.
    EXPECT_STREQ(audio.szSpeakerDeviceName, "");
}

TEST_F(UserDBControlTest, TheVideoRecordHasItsFixedLayout)
{
    // The flag takes one byte and the name follows with no padding. Widening the flag or adding a
    // member would shift what the media code reads.
    EXPECT_EQ(sizeof(MEDIA_INFO), 256u);
    EXPECT_EQ(offsetof(MEDIA_INFO, szDeviceName), 1u);
    EXPECT_EQ(offsetof(AUDIO_INFO, szMicDeviceName), 0u);
}

TEST(UserDBControlDefaultTest, UsesTheApplicationsConfigurationFolder)
{
    // Only the paths are compared and nothing is written, so the test leaves the real
    // configuration folder's choices alone.
    UserDBControl store;
    EXPECT_TRUE(store.SettingsFile().endsWith(QStringLiteral("/devices.ini")));
    EXPECT_EQ(store.SettingsFile(), UserDBControl::DefaultSettingsFile());
}

} // namespace
