#include "InstallJournal.h"

#include "TreeState.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unremovable.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

QString journalPath(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

void writeWithMode(const fs::path& file, const std::string& bytes, fs::perms mode = fs::perms(0644))
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    fs::permissions(file, mode);
}

class InstallJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder holds files of the user's under the installation's
        // names, with modes of their own, and an earlier installation's list.
        writeWithMode(folder() / "bin/readme.txt", "my notes\r\n", fs::perms(0600));
        writeWithMode(folder() / "bin/webapi.ini", "[mine]\n", fs::perms(0640));
        writeWithMode(folder() / "Lumo.png", std::string("\x89PNG mine", 9), fs::perms(0755));
        writeWithMode(folder() / "install.manifest",
                      "# Lumo installation manifest 1\nfile Lumo.png\n");
    }

    // What a pass does, step by step as the worker does it: the folders it
    // makes, the files it replaces and writes, its list; up to `steps`
    // steps.
    void pass(InstallJournal& journal, int steps)
    {
        const QString root = journalPath(folder());
        ASSERT_TRUE(journal.Begin(root, {journalPath(above()), journalPath(above() / "Lumo")}));
        const auto file = [&](const std::string& name, const std::string& bytes) {
            if (fs::exists(folder() / name)) {
                ASSERT_TRUE(journal.KeepAside(QString::fromStdString(name)));
            }
            ASSERT_TRUE(journal.Placing(QString::fromStdString(name)));
            writeWithMode(folder() / name, bytes);
        };
        if (steps-- > 0) {
            ASSERT_TRUE(journal.MakingFolder("bin/skin"));
            fs::create_directories(folder() / "bin/skin");
        }
        if (steps-- > 0) {
            file("bin/readme.txt", "[data]\nversion=1.0.3.5\n");
        }
        if (steps-- > 0) {
            // A large file, cut off while it is written.
            ASSERT_TRUE(journal.WritingPart("bin/.libKoraCommon.so.part1f"));
            ASSERT_TRUE(journal.Placing("bin/libKoraCommon.so"));
            writeWithMode(folder() / "bin/.libKoraCommon.so.part1f", std::string(100000, 'k'));
        }
        if (steps-- > 0) {
            fs::rename(folder() / "bin/.libKoraCommon.so.part1f",
                       folder() / "bin/libKoraCommon.so");
            file("bin/webapi.ini", "[web]\n");
            file("Lumo.png", "png");
            file("bin/skin/a.png", "a");
        }
        if (steps-- > 0) {
            ASSERT_TRUE(journal.MakingRunTimeFolder("bin/log"));
            fs::create_directories(folder() / "bin/log");
            file("install.manifest", "# Lumo installation manifest 1\nfile bin/readme.txt\n");
        }
    }

    fs::path above() const { return m_dir.path() / "made"; }
    fs::path folder() const { return m_dir.path() / "made/Lumo"; }

    testsupport::TempDir m_dir;
};

// Stopped at any step, or killed there and found at the next start, a pass
// leaves the folder exactly as it was: the user's files with their bytes and
// modes, the earlier list, and nothing of the pass (no file, no temporary
// file, no folder it made, no journal).
TEST_F(InstallJournalTest, AnUnfinishedPassIsTakenBackExactly)
{
    for (const bool killed : {false, true}) {
        for (int steps = 0; steps <= 5; ++steps) {
            const std::string label =
                (killed ? "killed after " : "stopped after ") + std::to_string(steps) + " steps";
            fs::remove_all(above());
            SetUp();
            const auto before = installtest::treeState(m_dir.path());
            {
                InstallJournal journal;
                pass(journal, steps);
                if (!killed) {
                    journal.TakeBack();
                }
            }
            if (killed) {
                EXPECT_EQ(InstallJournal::Recovery::TakenBack,
                          InstallJournal::Recover(journalPath(folder())))
                    << label;
            }
            EXPECT_EQ(before, installtest::treeState(m_dir.path())) << label;
            EXPECT_EQ(InstallJournal::Recovery::None,
                      InstallJournal::Recover(journalPath(folder())))
                << label;
        }
    }
}

// A pass made for a folder that was not there takes the folders made on
// the way with it.
TEST_F(InstallJournalTest, TheFoldersMadeForTheFolderGoWithIt)
{
    fs::remove_all(above());
    {
        fs::create_directories(folder());
        InstallJournal journal;
        ASSERT_TRUE(
            journal.Begin(journalPath(folder()), {journalPath(above()), journalPath(folder())}));
        ASSERT_TRUE(journal.Placing("Remover"));
        writeWithMode(folder() / "Remover", "remover", fs::perms(0755));
    }
    EXPECT_EQ(InstallJournal::Recovery::TakenBack, InstallJournal::Recover(journalPath(folder())));
    EXPECT_FALSE(fs::exists(above()));
    EXPECT_TRUE(fs::is_directory(m_dir.path()));
}

// A complete pass drops what it moved aside; one killed after it was
// complete (its "commit" on record) is finished at the next start: its
// files stay, the moved-aside originals and the journal go.
TEST_F(InstallJournalTest, ACompletePassIsFinished)
{
    for (const bool killed : {false, true}) {
        fs::remove_all(above());
        SetUp();
        InstallJournal journal;
        pass(journal, 5);
        if (killed) {
            // The commit line is on record; the tidying up never happened.
            std::ofstream(folder() / InstallJournal::FileName().toStdString(), std::ios::app)
                << "commit -\n";
            EXPECT_EQ(InstallJournal::Recovery::Finished,
                      InstallJournal::Recover(journalPath(folder())));
        } else {
            ASSERT_TRUE(journal.Commit());
        }
        std::set<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(folder())) {
            names.insert(fs::relative(item.path(), folder()).string());
        }
        EXPECT_EQ((std::set<std::string>{"Lumo.png", "bin", "bin/libKoraCommon.so", "bin/log",
                                         "bin/readme.txt", "bin/skin", "bin/skin/a.png",
                                         "bin/webapi.ini", "install.manifest"}),
                  names)
            << killed;
        EXPECT_EQ("png", testsupport::readFile(folder() / "Lumo.png"));
    }
}

// A file of the user's under the journal's name is no journal: it is
// neither read as one nor written over.
TEST_F(InstallJournalTest, AFileOfTheUsersUnderItsNameIsLeftAlone)
{
    writeWithMode(folder() / "install.journal", "my diary\nfile Lumo.png\n");
    const auto before = installtest::treeState(m_dir.path());
    EXPECT_EQ(InstallJournal::Recovery::None, InstallJournal::Recover(journalPath(folder())));
    InstallJournal journal;
    EXPECT_FALSE(journal.Begin(journalPath(folder()), {}));
    journal.TakeBack();
    EXPECT_EQ(before, installtest::treeState(m_dir.path()));
}

} // namespace

// A temporary file that cannot be removed after a failure (its folder made
// read-only meanwhile, or the file immutable) is named, to be listed for
// the uninstaller, instead of being left behind as if it were the user's.
TEST_F(InstallJournalTest, ATemporaryFileThatCannotGoIsNamed)
{
    InstallJournal journal;
    ASSERT_TRUE(journal.Begin(journalPath(folder()), {}));
    ASSERT_TRUE(journal.WritingPart("bin/.libKoraCommon.so.part7"));
    const fs::path part = folder() / "bin/.libKoraCommon.so.part7";
    writeWithMode(part, std::string(100000, 'k'));
    if (!testsupport::makeUnremovable(part)) {
        GTEST_SKIP() << "no way to make a file unremovable here";
    }
    QStringList partsLeft;
    EXPECT_TRUE(journal.PutBack(&partsLeft).isEmpty());
    ASSERT_TRUE(testsupport::makeRemovable(part));
    EXPECT_EQ(QStringList{"bin/.libKoraCommon.so.part7"}, partsLeft);
    EXPECT_TRUE(fs::exists(part));
    EXPECT_FALSE(fs::exists(folder() / "install.journal"));
}
