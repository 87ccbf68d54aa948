/*
 * Exercises the test helpers against the real file system and a second thread. The folder tests
 * use inner scopes, so that a helper's destructor runs before its effect is checked.
 */
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace testsupport;

TEST(TempDir, IsCreatedEmptyAndRemovedWithItsContents)
{
    // Declared outside the inner scope, because the path is needed after the folder object is
    // gone.
    std::filesystem::path kept;
    {
        TempDir dir;
        kept = dir.path();
        ASSERT_TRUE(std::filesystem::is_directory(kept));
        EXPECT_TRUE(std::filesystem::is_empty(kept));
        std::filesystem::create_directories(kept / "a" / "b");
        std::ofstream(kept / "a" / "b" / "f.txt") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TempDir, TwoFoldersNeverCoincide)
{
    TempDir a;
    TempDir b;
    EXPECT_NE(a.path(), b.path());
}

TEST(ScopedCurrentDir, RestoresThePreviousFolder)
{
    const auto before = std::filesystem::current_path();
    TempDir dir;
    {
        ScopedCurrentDir cd(dir.path());
        EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()),
                  std::filesystem::canonical(dir.path()));
        std::ofstream("here.txt") << "content";
    }
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(readFile(dir.path() / "here.txt"), "content");
    // A missing file reads as empty text, so the result alone cannot tell it from an empty file.
    EXPECT_EQ(readFile(dir.path() / "missing.txt"), "");
}

TEST(WaitUntil, ReturnsAsSoonAsAnotherThreadMakesTheConditionTrue)
{
    std::atomic<bool> flag{false};
    std::thread t([&] { flag = true; });
    EXPECT_TRUE(waitUntil([&] { return flag.load(); }));
    // The thread writes to flag by reference, so it must end before flag does.
    t.join();
    EXPECT_FALSE(waitUntil([] { return false; }, std::chrono::milliseconds(20)));
}
