/*
 * Tests the zip reader that unpacks an archive into a folder: listing, finding by name, extracting
 * to disk or memory, and the codes returned for damaged archives, unwritable places and entries
 * that would land outside the folder. Archives are made in memory by the builder; a test usually
 * passes one to open(), which also sets the base folder, and then extracts by index through
 * unzip(). Each test has its own temporary directory, with target/ as the base folder and outside/
 * as a place that must stay unchanged. Many tests compare the file tree as well as the returned
 * code, so leftovers are noticed too.
 */
#include "UIZip.h"
#include "ZipBuilder.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace DuiLib;
namespace fs = std::filesystem;

namespace {

// QString::fromStdString() reads the path as UTF-8, which the Chinese file names below depend on.
QString q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Every file and folder below `root`, relative, sorted.
QStringList listTree(const fs::path& root)
{
    QStringList out;
    // Throws if the root does not exist, so tests create outside() before listing it. Links to
    // folders are listed but not entered.
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        out << q(fs::relative(item.path(), root));
    }
    // The file system gives no fixed order, so without sorting the comparisons could fail at
    // random.
    out.sort();
    return out;
}

class ZipReaderTest : public ::testing::Test
{
protected:
    // Opens the archive and points it at target/.
    void open(const QByteArray& archive)
    {
        // The builder returns an empty array when writing fails, so this separates a fault in the
        // test data from one in the reader. An ASSERT leaves only open(), not the test that called
        // it.
        ASSERT_FALSE(archive.isEmpty());
        ASSERT_EQ(ZipCode::Ok, m_reader.OpenZip(archive));
        // The target need not exist beforehand: tests list it or write into it right after open().
        ASSERT_EQ(ZipCode::Ok, m_reader.SetUnzipBaseDir(q(target())));
    }
    // Extracts an entry under the name the archive gives it. The lookup uses EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    ZRESULT unzip(int index)
    {
        ZIPENTRY entry;
        EXPECT_EQ(ZipCode::Ok, m_reader.GetZipItem(index, &entry));
        return m_reader.UnzipItem(index, entry.name);
    }
    fs::path target() const { return m_dir.path() / "target"; }
    fs::path outside() const { return m_dir.path() / "outside"; }

    // Members are destroyed in reverse order, so the reader goes before the directory it writes
    // to.
    testsupport::TempDir m_dir;
    CZipReader m_reader;
};

TEST_F(ZipReaderTest, ListsAndWritesFilesAndFolders)
{
    const QByteArray program("#!/bin/sh\necho hi\n");
    open(testsupport::ZipBuilder()
             .directory("bin/")
             .file("bin/Lumo", program, 0755)
             .storedFile("readme.txt", "stored text")
             .file(QString::fromUtf8("数据/说明.txt"), "deep")
             .dosFile("plain.dat", QByteArray(100000, 'x'))
             .build());

    ZIPENTRY count;
    // Index -1 asks for the archive as a whole, and the number of entries comes back in the index
    // field.
    ASSERT_EQ(ZipCode::Ok, m_reader.GetZipItem(-1, &count));
    ASSERT_EQ(5, count.index);
    ZIPENTRY entry;
    ASSERT_EQ(ZipCode::Ok, m_reader.GetZipItem(1, &entry));
    EXPECT_EQ("bin/Lumo", entry.name);
    EXPECT_EQ(program.size(), entry.unc_size);
    EXPECT_FALSE(entry.directory);
    ASSERT_EQ(ZipCode::Ok, m_reader.GetZipItem(0, &entry));
    EXPECT_TRUE(entry.directory);

    for (int i = 0; i < count.index; ++i) {
        EXPECT_EQ(ZipCode::Ok, unzip(i)) << i;
    }
    // Five entries give six paths, since the folder of the Chinese file name has no entry of its
    // own and is created on the way to its file.
    EXPECT_EQ(QStringList({"bin", "bin/Lumo", "plain.dat", "readme.txt", QString::fromUtf8("数据"),
                           QString::fromUtf8("数据/说明.txt")}),
              listTree(target()));
    EXPECT_EQ(program.toStdString(), testsupport::readFile(target() / "bin/Lumo"));
    EXPECT_EQ("stored text", testsupport::readFile(target() / "readme.txt"));
    EXPECT_EQ(100000u, fs::file_size(target() / "plain.dat"));
    // The program stays runnable; plain files are not made executable.
    EXPECT_EQ(0, ::access((target() / "bin/Lumo").c_str(), X_OK));
    // This entry was added without Unix permissions, so there is no execute bit to carry over.
    EXPECT_NE(0, ::access((target() / "plain.dat").c_str(), X_OK));
}

TEST_F(ZipReaderTest, ReadsEntriesIntoMemoryAndFindsThemByName)
{
    open(testsupport::ZipBuilder()
             .file("Layout/a.xml", "<a/>")
             .file("Default/p.png", "png")
             .build());
    ZIPENTRY entry;
    ASSERT_EQ(ZipCode::Ok, m_reader.FindZipItem("Default/p.png", &entry));
    // Indexes start at 0 in the order of adding, so the second file has index 1.
    EXPECT_EQ(1, entry.index);
    QByteArray data;
    ASSERT_EQ(ZipCode::Ok, m_reader.UnzipItem(entry.index, &data));
    EXPECT_EQ("png", data);
    EXPECT_EQ(ZipCode::NotFound, m_reader.FindZipItem("Default/missing.png", &entry));
    // With two entries only 0 and 1 are valid. A bad index is an argument error, while an unknown
    // name is reported as not found.
    EXPECT_EQ(ZipCode::Args, m_reader.UnzipItem(7, &data));
    EXPECT_EQ(ZipCode::Args, m_reader.GetZipItem(2, &entry));
}

TEST_F(ZipReaderTest, ReplacesAnEarlierInstallAndALinkInPlaceOfAFile)
{
    fs::create_directories(target() / "bin");
    fs::create_directories(outside());
    {
        std::ofstream(target() / "old.txt") << "old";
    }
    {
        std::ofstream(outside() / "victim") << "keep";
    }
    // Opening this path for writing would follow the link and overwrite the victim file, which is
    // why the reader has to replace the link itself.
    fs::create_symlink(outside() / "victim", target() / "bin/Lumo");
    open(testsupport::ZipBuilder().file("old.txt", "new").file("bin/Lumo", "client").build());

    EXPECT_EQ(ZipCode::Ok, unzip(0));
    EXPECT_EQ(ZipCode::Ok, unzip(1));
    EXPECT_EQ("new", testsupport::readFile(target() / "old.txt"));
    // The link itself is replaced; what it pointed to is untouched.
    EXPECT_FALSE(fs::is_symlink(target() / "bin/Lumo"));
    EXPECT_EQ("client", testsupport::readFile(target() / "bin/Lumo"));
    EXPECT_EQ("keep", testsupport::readFile(outside() / "victim"));
}

// One parameter set: a label for the test's name, the entry name to try and how to store it.
// OUTSIDE in a name is replaced at run time by the real path of outside().
struct UnsafeName
{
    const char* label;
    const char* name;
    // -1 lets QString::fromUtf8() stop at the first NUL byte, so names that contain one must give
    // their full length.
    int length = -1;        // of a name with NUL bytes
    bool unflagged = false; // the name is not marked as UTF-8
};

class ZipReaderUnsafeNameTest : public ZipReaderTest,
                                public ::testing::WithParamInterface<UnsafeName>
{
};

TEST_P(ZipReaderUnsafeNameTest, RefusesEntriesThatLeaveTheTarget)
{
    // The folder has to exist: otherwise an escaping write could fail just for lack of it, and
    // listTree() would throw.
    fs::create_directories(outside());
    // The leading slash of the real path is dropped because the pattern brings its own separator:
    // with outside() at /tmp/t/outside, "/OUTSIDE/evil" becomes "/tmp/t/outside/evil".
    const QString name = QString::fromUtf8(GetParam().name, GetParam().length)
                             .replace("OUTSIDE", q(outside()).mid(1)); // absolute without '/'
    testsupport::ZipBuilder archive;
    if (GetParam().unflagged) {
        archive.unflaggedNames();
    }
    open(archive.file("good.txt", "ok").file(name, "evil").build());
    ZIPENTRY listed;
    ASSERT_EQ(ZipCode::Ok, m_reader.GetZipItem(1, &listed));
    EXPECT_EQ(name, listed.name); // read whole, NUL bytes included

    // The check judges an entry without writing it. Since good.txt is only checked and never
    // extracted, the target must be empty at the end.
    EXPECT_EQ(ZipCode::Ok, m_reader.CheckZipItem(0));
    EXPECT_EQ(ZipCode::Outside, m_reader.CheckZipItem(1));
    EXPECT_EQ(ZipCode::Outside, unzip(1));
    EXPECT_TRUE(listTree(outside()).isEmpty());
    EXPECT_TRUE(listTree(target()).isEmpty());
    // Covers the rest of the temporary directory, such as "../evil", which would land beside the
    // target and in neither of the folders listed above.
    EXPECT_TRUE(listTree(m_dir.path()).filter("evil").isEmpty());
}

// Lengths count every byte: "..\0/evil" is 2 + 1 + 5 = 8 and "evil\0.txt" is 4 + 1 + 4 = 9. Labels
// become part of the test names, so they must be unique and consist of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, ZipReaderUnsafeNameTest,
    ::testing::Values(
        UnsafeName{"parent", "../outside/evil"},
        UnsafeName{"nestedParent", "bin/../../outside/evil"},
        UnsafeName{"backslashParent", "..\\outside\\evil"}, UnsafeName{"absolute", "/OUTSIDE/evil"},
        UnsafeName{"absoluteBackslash", "\\OUTSIDE\\evil"}, UnsafeName{"drive", "C:/evil"},
        UnsafeName{"driveBackslash", "c:\\evil"}, UnsafeName{"onlyDots", "./."},
        // A NUL byte ends the name for the file
        // system: "..\0/evil" would be made as "../evil".
        UnsafeName{"nulAfterParent", "..\0/evil", 8},
        UnsafeName{"nulAfterParentUnflagged", "..\0/evil", 8, true},
        UnsafeName{"nulAfterNestedParent", "bin/..\0/..\0/evil", 16, true},
        UnsafeName{"nulAfterParentBackslash", "..\0\\evil", 8, true},
        UnsafeName{"nulInFileName", "evil\0.txt", 9, true}, UnsafeName{"nulOnly", "\0", 1, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ZipReaderTest, RefusesLinkEntries)
{
    fs::create_directories(outside());
    // The two entries work as a pair: if the link were created, the plain name "bin/evil" would be
    // written through it into outside().
    open(testsupport::ZipBuilder()
             .symlink("bin", q(outside()).toUtf8())
             .file("bin/evil", "evil")
             .build());
    EXPECT_EQ(ZipCode::Outside, m_reader.CheckZipItem(0));
    EXPECT_EQ(ZipCode::Outside, unzip(0));
    EXPECT_FALSE(fs::exists(target() / "bin"));
    // Even if a link was already there, the walk refuses to follow it.
    fs::create_symlink(outside(), target() / "bin");
    // The name alone is fine, so the check accepts it. The link exists only on disk and is met
    // when the path is walked during extraction.
    EXPECT_EQ(ZipCode::Ok, m_reader.CheckZipItem(1));
    EXPECT_EQ(ZipCode::Outside, unzip(1));
    EXPECT_TRUE(listTree(outside()).isEmpty());
}

TEST_F(ZipReaderTest, OpensAnArchiveWithoutEntries)
{
    open(testsupport::ZipBuilder().build());
    ZIPENTRY count;
    // An archive without entries opens normally and reports a count of 0, so even index 0 is out
    // of range.
    ASSERT_EQ(ZipCode::Ok, m_reader.GetZipItem(-1, &count));
    EXPECT_EQ(0, count.index);
    EXPECT_EQ(ZipCode::Args, m_reader.GetZipItem(0, &count));
    EXPECT_EQ(ZipCode::NotFound, m_reader.FindZipItem("a", &count));
}

TEST_F(ZipReaderTest, CorruptArchivesAreNotOpened)
{
    const QByteArray good = testsupport::ZipBuilder().file("a.txt", "aaaa").build();
    // An end record without a comment is 22 bytes long. The fifth case has those 22 bytes with a
    // comment length of 0, yet 8 more bytes follow; the last has the right size but a nonzero
    // count field and no entries before it.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("this is not a zip archive at all, just text"),
        good.left(good.size() - 10),                                     // end record cut off
        QByteArray(good).replace("PK\x01\x02", "XX\x01\x02"),            // central record damaged
        QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0') + "trailing", // bad comment length
        QByteArray("PK\x05\x06", 4) + QByteArray(4, '\0') + QByteArray(1, '\x01') +
            QByteArray(13, '\0'), // an empty archive that claims entries
    };
    for (const QByteArray& data : cases) {
        // The same reader is used for all cases, so a failed open must leave it closed and ready
        // for the next one.
        EXPECT_EQ(ZipCode::Corrupt, m_reader.OpenZip(data)) << data.size();
        EXPECT_FALSE(m_reader.IsOpen());
    }
}

TEST_F(ZipReaderTest, DamagedEntryDataFailsAndLeavesNoFile)
{
    const QByteArray text(5000, 'z');
    QByteArray archive = testsupport::ZipBuilder()
                             .file("first.txt", "fine")
                             .file("bad.txt", text)
                             .storedFile("stored.txt", "checksummed")
                             .build();
    int at = testsupport::entryDataOffset(archive, "bad.txt");
    ASSERT_GT(at, 0);
    // The lowest three bits of a deflate stream hold the final flag and the block type. 0xff
    // selects the reserved type, so decompression fails at the start.
    archive[at] = '\xff';
    archive[at + 1] = '\xff';
    at = testsupport::entryDataOffset(archive, "stored.txt");
    ASSERT_GT(at, 0);
    // Stored data has no compressed form that could break, so only the checksum can reveal the
    // changed letter.
    archive[at] = 'X';
    open(archive);

    // Damage to other entries does not keep an intact one from being extracted.
    EXPECT_EQ(ZipCode::Ok, unzip(0));
    EXPECT_EQ(ZipCode::Flate, unzip(1));
    EXPECT_EQ(ZipCode::Corrupt, unzip(2)); // wrong checksum
    // Neither a truncated file nor its temporary remains.
    EXPECT_EQ(QStringList({"first.txt"}), listTree(target()));
}

TEST_F(ZipReaderTest, PlacesThatCannotBeWrittenAreReported)
{
    open(testsupport::ZipBuilder()
             .file("sub/a.txt", "a")
             .file("dir", "b")
             .file("c.txt", "c")
             .build());
    // A file where a folder of the path should be, a folder where the file should be.
    {
        std::ofstream(target() / "sub") << "x";
    }
    fs::create_directories(target() / "dir");
    EXPECT_EQ(ZipCode::NoFile, unzip(0));
    EXPECT_EQ(ZipCode::NoFile, unzip(1));
    // The obstacles are still in place and nothing was added, neither the files nor temporaries.
    EXPECT_EQ(QStringList({"dir", "sub"}), listTree(target()));

    // A file where the base folder should be.
    {
        std::ofstream(m_dir.path() / "file") << "x";
    }
    EXPECT_EQ(ZipCode::NoFile, m_reader.SetUnzipBaseDir(q(m_dir.path() / "file")));
    // Entry 2 has nothing in its way, so the error comes from the missing base: the failed call
    // dropped the earlier target instead of keeping it.
    EXPECT_EQ(ZipCode::Args, unzip(2)); // no base folder now
}

} // namespace
