// Moving a staged tree into the bin folder: all files in place, or every
// file back where it was, also after a run that was cut off.

#include "StagedMove.h"
#include "UpdateLog.h"

#include "testsupport/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using Tree = QMap<QString, QByteArray>; // relative path -> content

class StagedMoveTest : public ::testing::Test
{
protected:
    QString root() const { return QString::fromStdString(m_dir.str()); }
    QString bin() const { return root() + "/bin"; }
    QString temp() const { return root() + "/temp"; }
    QString backup() const { return root() + "/backup"; }

    static void write(const QString& folder, const Tree& tree)
    {
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            const QString path = folder + "/" + it.key();
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
            file.write(it.value());
        }
    }

    // Every file below a folder with its content; empty when it is missing.
    static Tree read(const QString& folder)
    {
        Tree tree;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            tree.insert(path.mid(folder.size() + 1), file.readAll());
        }
        return tree;
    }

    // The manager's list of a staged tree.
    static StagedList listOf(const Tree& tree)
    {
        QByteArray text = StagedList::Header() + "\nversion 1.0.3.5\n";
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            text += "file " + QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex() +
                    ' ' + QByteArray::number(it.value().size()) + ' ' + it.key().toUtf8() + '\n';
        }
        StagedList list;
        EXPECT_TRUE(list.FromText(text));
        return list;
    }

    testsupport::TempDir m_dir;
    UpdateLog m_log{QString::fromStdString(m_dir.str()) + "/update.txt"};
};

const Tree kInstalled{{"Lumo", "old client"},
                      {"a.so", "old a"},
                      {"plugins/p.so", "old p"},
                      {"webapi.ini", "user settings"},
                      {"log/update.txt", "earlier lines"}};
const Tree kStaged{{"Lumo", "new client"},
                   {"a.so", "new a"},
                   {"plugins/p.so", "new p"},
                   {"plugins/added.so", "added"},
                   {"z.so", "new z"}};
// The first line of every journal that a run writes.
const QByteArray kJournal = "# Lumo move journal 1\n";

TEST_F(StagedMoveTest, EveryStagedFileReplacesItsOldOneAndOtherFilesStay)
{
    write(bin(), kInstalled);
    write(temp(), kStaged);

    StagedMove move(bin(), temp(), backup(), m_log);
    ASSERT_TRUE(move.run());

    Tree expected = kStaged;
    expected.insert("webapi.ini", "user settings");
    expected.insert("log/update.txt", "earlier lines");
    EXPECT_EQ(read(bin()), expected);
    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_FALSE(QFileInfo::exists(backup()));
    // One line per replaced file.
    const QByteArray log = testsupport::readFile(m_dir.path() / "update.txt").c_str();
    for (auto it = kStaged.begin(); it != kStaged.end(); ++it) {
        EXPECT_TRUE(log.contains(("已替换 " + it.key()).toUtf8())) << it.key().toStdString();
    }
}

TEST_F(StagedMoveTest, AFailureMidwayPutsEveryFileBack)
{
    // "plugins" is a file in the bin folder: the staged plugins/... cannot be
    // placed, after "Lumo" and "a.so" were replaced already.
    Tree installed = kInstalled;
    installed.remove("plugins/p.so");
    installed.insert("plugins", "a file where a folder must go");
    write(bin(), installed);
    write(temp(), kStaged);

    StagedMove move(bin(), temp(), backup(), m_log);
    EXPECT_FALSE(move.run());

    EXPECT_EQ(read(bin()), installed);
    EXPECT_EQ(read(temp()), kStaged) << "the staged files are kept for the next attempt";
    EXPECT_FALSE(QFileInfo::exists(backup()));
}

TEST_F(StagedMoveTest, AFolderInTheWayOfAFileIsAFailureNotAVictim)
{
    write(bin(), {{"a.so", "old a"}, {"data/keep.txt", "user data"}});
    write(temp(), {{"a.so", "new a"}, {"data", "a file named like the folder"}});

    StagedMove move(bin(), temp(), backup(), m_log);
    EXPECT_FALSE(move.run());
    EXPECT_EQ(read(bin()), (Tree{{"a.so", "old a"}, {"data/keep.txt", "user data"}}));
}

TEST_F(StagedMoveTest, ARunThatWasCutOffIsPlayedBackFirst)
{
    // The state a run leaves when it stops after "a.so" was replaced and the
    // old "b.so" was set aside, before its new file was placed.
    write(bin(), {{"a.so", "new a"}, {"keep.txt", "keep"}});
    write(temp(), {{"b.so", "new b"}, {"c.so", "new c"}});
    write(backup(),
          {{"a.so", "old a"}, {"b.so", "old b"}, {"journal.txt", kJournal + "a.so\nb.so\n"}});

    StagedMove move(bin(), temp(), backup(), m_log);
    ASSERT_TRUE(move.recover());

    EXPECT_EQ(read(bin()), (Tree{{"a.so", "old a"}, {"b.so", "old b"}, {"keep.txt", "keep"}}));
    EXPECT_EQ(read(temp()), (Tree{{"a.so", "new a"}, {"b.so", "new b"}, {"c.so", "new c"}}));
    EXPECT_FALSE(QFileInfo::exists(backup()));

    // The whole update then goes through.
    ASSERT_TRUE(move.run());
    EXPECT_EQ(read(bin()),
              (Tree{{"a.so", "new a"}, {"b.so", "new b"}, {"c.so", "new c"}, {"keep.txt", "keep"}}));
}

// A folder named like the backup folder may be the user's (the installer
// leaves one it finds there to them): an update that goes through, one that
// is put back, and a start without a journal leave its files as they were.
TEST_F(StagedMoveTest, TheUsersFilesInTheBackupFolderStay)
{
    const Tree users{{"2019/notes.txt", "my backup"}, {"plugins/mine.txt", "mine"}};
    Tree failing = kInstalled;
    failing.remove("plugins/p.so");
    failing.insert("plugins", "a file where a folder must go");
    const struct
    {
        const char* name;
        Tree installed;
        bool updated;
    } cases[] = {{"updated", kInstalled, true}, {"put back", failing, false}};
    for (const auto& c : cases) {
        QDir(root()).removeRecursively();
        write(bin(), c.installed);
        write(temp(), kStaged);
        write(backup(), users);

        StagedMove move(bin(), temp(), backup(), m_log);
        EXPECT_TRUE(move.recover()) << c.name;
        EXPECT_EQ(read(backup()), users) << c.name;
        EXPECT_EQ(c.updated, move.run()) << c.name;
        EXPECT_EQ(read(backup()), users) << c.name;
        EXPECT_EQ(read(bin()).value("Lumo"), c.updated ? "new client" : "old client") << c.name;
    }
}

// An old file would be kept where the user has a file of the same path:
// the update is given up before anything moves.
TEST_F(StagedMoveTest, AFileOfTheUsersWhereAnOldFileWouldBeKeptStopsTheUpdate)
{
    write(bin(), kInstalled);
    write(temp(), kStaged);
    write(backup(), {{"a.so", "the user's a"}});

    StagedMove move(bin(), temp(), backup(), m_log);
    EXPECT_FALSE(move.run());
    EXPECT_EQ(read(bin()), kInstalled);
    EXPECT_EQ(read(temp()), kStaged);
    EXPECT_EQ(read(backup()), (Tree{{"a.so", "the user's a"}}));
}

// A run cut off after every new file was in place, while it removed the
// old files it had kept: the next one removes the rest of them, and only
// them.
TEST_F(StagedMoveTest, OldFilesOfARunCutOffAfterItsEndAreRemovedNextTime)
{
    write(bin(), {{"a.so", "new a"}, {"plugins/p.so", "new p"}});
    write(backup(), {{"plugins/p.so", "old p"},
                     {"journal.done", kJournal + "a.so\nplugins/p.so\n"},
                     {"2019/notes.txt", "my backup"}});

    StagedMove move(bin(), temp(), backup(), m_log);
    ASSERT_TRUE(move.recover());
    EXPECT_EQ(read(bin()), (Tree{{"a.so", "new a"}, {"plugins/p.so", "new p"}}));
    EXPECT_EQ(read(backup()), (Tree{{"2019/notes.txt", "my backup"}}));
    EXPECT_FALSE(QFileInfo::exists(backup() + "/plugins"));
}

// A file of the user's named like a journal (the backup folder may be
// his) is no journal: nothing is played back from it, and an update does
// not write over it (it gives up before anything moves).
TEST_F(StagedMoveTest, AFileOfTheUsersNamedLikeAJournalIsNeitherPlayedBackNorWrittenOver)
{
    for (const char* name : {"journal.txt", "journal.done"}) {
        SCOPED_TRACE(name);
        QDir(root()).removeRecursively();
        write(bin(), kInstalled);
        write(temp(), kStaged);
        const Tree users{{name, "Lumo\na.so\nmy diary\n"}};
        write(backup(), users);

        StagedMove move(bin(), temp(), backup(), m_log);
        EXPECT_FALSE(move.cutOff());
        EXPECT_TRUE(move.recover());
        EXPECT_EQ(read(bin()), kInstalled);
        EXPECT_FALSE(move.run());
        EXPECT_EQ(read(bin()), kInstalled);
        EXPECT_EQ(read(temp()), kStaged);
        EXPECT_EQ(read(backup()), users);
    }
}

// A journal is the backup folder's file, which anyone may have written: a
// line that leads out of the folders, or is absolute, moves and removes
// nothing, whether the run it tells of was cut off before or after its end.
TEST_F(StagedMoveTest, AJournalLineOutsideTheFoldersTouchesNothing)
{
    const QString outside = root() + "/outside.txt";
    const struct
    {
        const char* journal;
    } cases[] = {{"journal.txt"}, {"journal.done"}};
    for (const auto& c : cases) {
        QDir(root()).removeRecursively();
        write(bin(), {{"a.so", "the client's a"}});
        write(root(), {{"outside.txt", "the user's"}});
        write(backup(), {{c.journal,
                          kJournal + ("../outside.txt\n../bin/a.so\n" + outside + "\n").toUtf8()}});

        StagedMove move(bin(), temp(), backup(), m_log);
        move.recover();
        EXPECT_EQ(read(bin()), (Tree{{"a.so", "the client's a"}})) << c.journal;
        QFile kept(outside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.journal;
        EXPECT_EQ(kept.readAll(), "the user's") << c.journal;
    }
}

// The staged set is applied only when it is the list's: one file missing,
// changed (in its size or only in its bytes) or added since the manager
// checked it, and nothing moves.
TEST_F(StagedMoveTest, AStagedSetThatIsNotTheListsIsNotAppliedAtAll)
{
    Tree missing = kStaged;
    missing.remove("plugins/added.so");
    Tree longer = kStaged;
    longer["a.so"] = "new a, longer";
    Tree changed = kStaged;
    changed["a.so"] = "new b";
    Tree more = kStaged;
    more.insert("extra.so", "not listed");
    const struct
    {
        const char* name;
        Tree staged;
    } cases[] = {{"missing", missing}, {"size", longer}, {"digest", changed}, {"added", more}};
    for (const auto& c : cases) {
        QDir(root()).removeRecursively();
        write(bin(), kInstalled);
        write(temp(), c.staged);

        StagedMove move(bin(), temp(), backup(), m_log);
        move.expect(listOf(kStaged));
        EXPECT_FALSE(move.run()) << c.name;
        EXPECT_TRUE(move.stagedSetMismatched()) << c.name;
        EXPECT_EQ(read(bin()), kInstalled) << c.name;
        EXPECT_EQ(read(temp()), c.staged) << c.name;
        EXPECT_FALSE(QFileInfo::exists(backup())) << c.name;
    }
    // The listed set itself goes through.
    QDir(root()).removeRecursively();
    write(bin(), kInstalled);
    write(temp(), kStaged);
    StagedMove move(bin(), temp(), backup(), m_log);
    move.expect(listOf(kStaged));
    EXPECT_TRUE(move.run());
    EXPECT_FALSE(move.stagedSetMismatched());
    EXPECT_EQ(read(bin()).value("plugins/added.so"), "added");
}

TEST(StagedListTest, AListWhosePathsLeaveTheStagingFolderIsRefusedWhole)
{
    const QByteArray good = StagedList::Header() + "\nfile 0123456789abcdef0123456789abcdef 3 a b.so\n";
    StagedList list;
    ASSERT_TRUE(list.FromText(good));
    ASSERT_EQ(list.files().size(), 1);
    EXPECT_EQ(list.files().first().path, "a b.so");
    EXPECT_EQ(list.files().first().size, 3);
    for (const char* line : {"file 0123456789abcdef0123456789abcdef 3 ../a.so",
                             "file 0123456789abcdef0123456789abcdef 3 /etc/a.so",
                             "file 0123456789abcdef0123456789abcdef 3 a//b.so",
                             "file 0123456789abcdef0123456789abcdef -1 a.so",
                             "file 0123456789ABCDEF0123456789abcdef 3 a.so",
                             "root sub/LumoUpdate", "cache relative/folder", "what a.so"}) {
        EXPECT_FALSE(list.FromText(good + line + '\n')) << line;
    }
    EXPECT_FALSE(list.FromText("file 0123456789abcdef0123456789abcdef 3 a.so\n")) << "no header";
}

TEST_F(StagedMoveTest, AStagedLinkRefusesTheWholeUpdate)
{
    write(bin(), {{"a.so", "old a"}});
    write(temp(), {{"a.so", "new a"}});
    ASSERT_TRUE(QFile::link("/etc/hostname", temp() + "/evil.so"));

    StagedMove move(bin(), temp(), backup(), m_log);
    EXPECT_FALSE(move.run());
    EXPECT_EQ(read(bin()), (Tree{{"a.so", "old a"}}));
}

} // namespace
