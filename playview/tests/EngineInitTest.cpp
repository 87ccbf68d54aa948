// The engine wrapper's singleton while the engine cannot start, in a process
// of its own (the singleton is never destroyed).

#include "AudioAndVideoControl.h"
#include "DataIntActGlobalSignal.h"
#include "PlayerApiModel.h"
#include "testsupport/TempDir.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <future>

namespace {

TEST(EngineInitTest, NullWithCode1UntilTheEngineStartsThenTheSameObjectWithoutRetrying)
{
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    playerapi::model::reset();
    QSignalSpy codes(DataIntActGlobalSignal::instance(),
                     &DataIntActGlobalSignal::Signal_SetVedioAndAudioState);
    playerapi::model::failNext("Lumo_init", -3, 2);
    EXPECT_EQ(AudioAndVideoControl::CreateInstance(), nullptr);
    EXPECT_EQ(AudioAndVideoControl::CreateInstance(), nullptr);
    ASSERT_EQ(codes.count(), 2);
    EXPECT_EQ(codes.at(0).at(0).toULongLong(), 1u);

    // Two threads asking at once get one object.
    auto other =
        std::async(std::launch::async, [] { return AudioAndVideoControl::CreateInstance(); });
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(other.get(), engine);
    EXPECT_EQ(AudioAndVideoControl::CreateInstance(), engine);
    EXPECT_EQ(playerapi::model::callsOf("Lumo_init").size(), 3u);
    EXPECT_EQ(playerapi::model::engineState().initMode, 32);
    EXPECT_EQ(codes.count(), 2);
}

} // namespace
