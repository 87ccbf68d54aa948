// Runs the tests inside a QApplication, so that widgets, timers and queued
// connections work. The platform is offscreen unless the caller chose one,
// and the runtime folder the build's own unless the caller gave one: ctest
// gives every test that folder, but the build lists each program's cases by
// running it without ctest, and Qt would then make "/tmp/runtime-<user>".

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        setenv("XDG_RUNTIME_DIR", KORA_TEST_RUNTIME_DIR, 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
