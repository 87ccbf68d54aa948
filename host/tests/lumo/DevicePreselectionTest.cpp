// On a machine whose only devices are the engine's test devices, the test
// devices are the stored choice before the user opens the settings, so that
// taking the microphone does not first ask to check the devices; a stored
// choice and real devices are left alone.

#include "AvSettingsDialog.h"
#include "LumoApp.h"
#include "UserDBControl.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs a table of device lists and stored choices through preselectTestDevices, each row against a
// settings file in its own temporary folder. A row may first write a choice to the store; the
// three names are then read back and compared, so the result is judged by what was stored, not by
// a return value. The three names below stand for the test devices in the lists and in the
// expected results.
const QString kCamera = QStringLiteral("Test Pattern Camera");
const QString kMicrophone = QStringLiteral("Test Tone Microphone");
const QString kSpeaker = QStringLiteral("Null Speaker");

struct Stored
{
    QString camera;
    QString microphone;
    QString speaker;
};

struct PreselectCase
{
    // Shown by SCOPED_TRACE, since a failed comparison alone would not tell which row it came
    // from.
    const char* name;
    lumo::DeviceLists devices;
    std::optional<Stored> before; // nothing stored when empty
    // An empty name means that nothing is chosen for that device. Each kind is judged alone: with
    // a USB camera beside the test one, the camera stays empty while microphone and speaker are
    // still filled in.
    Stored after;
};

TEST(DevicePreselectionTest, TestDevicesAreChosenWhenTheyAreTheOnlyOnes)
{
    const lumo::DeviceLists onlyTest{{kCamera}, {kMicrophone}, {kSpeaker}};
    const PreselectCase cases[] = {
        {"only test devices, nothing stored", onlyTest, std::nullopt,
         {kCamera, kMicrophone, kSpeaker}},
        {"a real camera beside the test one", {{kCamera, "USB Camera"}, {kMicrophone}, {kSpeaker}},
         std::nullopt, {"", kMicrophone, kSpeaker}},
        {"real devices only", {{"USB Camera"}, {"Built-in Mic"}, {"Speakers"}}, std::nullopt,
         {"", "", ""}},
        {"the user chose no camera", onlyTest, Stored{"禁止使用", kMicrophone, kSpeaker},
         {"禁止使用", kMicrophone, kSpeaker}},
        {"a stored microphone stays", onlyTest, Stored{"", "Old Mic", ""},
         {kCamera, "Old Mic", kSpeaker}},
        {"no devices at all", {}, std::nullopt, {"", "", ""}},
    };
    for (const PreselectCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        UserDBControl store(QString::fromStdString((dir.path() / "devices.ini").string()));
        if (c.before) {
            MEDIA_INFO video{};
            // qstrncpy cuts a long name to the field and still ends it with a zero. The local
            // 8-bit encoding matches the fromLocal8Bit used on reading back, which the Chinese
            // camera name depends on.
            qstrncpy(video.szDeviceName, c.before->camera.toLocal8Bit().constData(),
                     sizeof(video.szDeviceName));
            // An empty camera writes no video record at all, while the audio record is written
            // even with an empty speaker name. The "Old Mic" row thus covers both a missing record
            // and a half-filled one.
            if (!c.before->camera.isEmpty()) {
                ASSERT_TRUE(store.WriteVideoInfo(video));
            }
            AUDIO_INFO audio{};
            qstrncpy(audio.szMicDeviceName, c.before->microphone.toLocal8Bit().constData(),
                     sizeof(audio.szMicDeviceName));
            qstrncpy(audio.szSpeakerDeviceName, c.before->speaker.toLocal8Bit().constData(),
                     sizeof(audio.szSpeakerDeviceName));
            ASSERT_TRUE(store.WriteAudioInfo(audio));
        }

        lumo::AvSettingsDialog::preselectTestDevices(c.devices, store);

        // Zeroed because the results of the reads are not checked: a record left unfilled then
        // compares as an empty name.
        MEDIA_INFO video{};
        store.ReadVideoInfo(video);
        AUDIO_INFO audio{};
        store.ReadAudioInfo(audio);
        EXPECT_EQ(QString::fromLocal8Bit(video.szDeviceName), c.after.camera);
        EXPECT_EQ(QString::fromLocal8Bit(audio.szMicDeviceName), c.after.microphone);
        EXPECT_EQ(QString::fromLocal8Bit(audio.szSpeakerDeviceName), c.after.speaker);
    }
}

} // namespace
