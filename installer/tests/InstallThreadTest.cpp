/*
 * Runs the unpacking thread on real temporary folders and compares the messages it sends, the
 * files it leaves and the error text it reports. A test builds an archive in memory; install()
 * writes it to disk, and installFrom() hands over the paths and the receiver, starts the thread,
 * waits for an end message and stops it. Messages arrive as Qt events and are collected in the
 * receiver, whose last entry tells whether the pass has ended. The receiver keeps its messages
 * between passes, so a test that runs several must clear them each time.
 */
#include "InstallThread.h"

#include "InstallManifest.h"
#include "ZipBuilder.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/QtWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

using namespace DuiLib;
namespace fs = std::filesystem;

namespace {

// For a progress message, count is the number of entries in the archive and index the zero-based
// entry just written; both are 0 in an end message.
struct Message
{
    UINT message;
    WPARAM count;
    LPARAM index;
    bool operator==(const Message& other) const
    {
        return message == other.message && count == other.count && index == other.index;
    }
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Message. Without it a failed comparison would print raw bytes.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{" << m.message << ", " << m.count << ", " << m.index << "}";
}

// Stands for the installer window: records the messages in arrival order.
class Receiver : public QObject
{
public:
    std::vector<Message> messages;
    bool ended() const
    {
        return !messages.empty() && (messages.back().message == WM_UNZIP_FINISHED ||
                                     messages.back().message == WM_UNZIP_FAILED);
    }

protected:
    bool event(QEvent* event) override
    {
        // The check has to come before the cast, which does not verify the type itself. Events
        // that carry no window message give 0 and go to the base class.
        if (MessageFromEventType(event->type()) != 0) {
            auto* msg = static_cast<CMessageEvent*>(event);
            messages.push_back({msg->message(), msg->wParam(), msg->lParam()});
            return true;
        }
        return QObject::event(event);
    }
};

class InstallThreadTest : public ::testing::Test
{
protected:
    // Runs one pass over `archive` into target/ and waits for its end.
    void install(const QByteArray& archive)
    {
        const fs::path payload = m_dir.path() / "payload.zip";
        QFile file(QString::fromStdString(payload.string()));
        // ASSERT_TRUE returns from the function it stands in, so these helpers must return void,
        // and a failure here does not by itself end the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(archive);
        // Closing flushes the buffered bytes, so the thread finds the whole archive when it opens
        // the file.
        file.close();
        installFrom(payload);
    }
    void installFrom(const fs::path& payload)
    {
        m_thread.SetPayloadPath(QString::fromStdString(payload.string()));
        m_thread.SetInstallDir(QString::fromStdString(target().string()));
        m_thread.SetNotifyWnd(&m_receiver);
        ASSERT_TRUE(m_thread.Start());
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_receiver.ended(); }));
        // Stopped only after the end message has arrived, so that the pass is not cut short.
        ASSERT_TRUE(m_thread.Stop());
    }
    // The fixture does not create this folder, so its existence after a pass shows whether the
    // pass got as far as making it.
    fs::path target() const { return m_dir.path() / "Lumo"; }
    // Builds the whole expected sequence: {{2, 0}, {2, 1}} with WM_UNZIP_FINISHED becomes progress
    // (2, 0), progress (2, 1), finished (0, 0).
    std::vector<Message> progress(std::vector<std::pair<int, int>> steps, UINT last) const
    {
        std::vector<Message> out;
        for (auto [count, index] : steps) {
            out.push_back({WM_UNZIP_PROGRESS, WPARAM(count), LPARAM(index)});
        }
        out.push_back({last, 0, 0});
        return out;
    }

    testsupport::TempDir m_dir;
    Receiver m_receiver;
    // Declared last and therefore destroyed first, while the receiver and the folder it works with
    // still exist.
    CInstallThread m_thread;
};

TEST_F(InstallThreadTest, FolderAndEmptyFileGiveTwoStepsThenTheEnd)
{
    // The folder counts as an entry of its own, hence a count of 2 with a single file.
    install(testsupport::ZipBuilder().directory("bin/").file("bin/empty.txt", "").build());
    EXPECT_EQ(progress({{2, 0}, {2, 1}}, WM_UNZIP_FINISHED), m_receiver.messages);
    EXPECT_TRUE(fs::is_directory(target() / "bin"));
    EXPECT_EQ(0u, fs::file_size(target() / "bin/empty.txt"));
    EXPECT_EQ("bin/empty.txt", m_thread.GetCurFileName());
    EXPECT_TRUE(m_thread.GetErrorText().isEmpty());
}

TEST_F(InstallThreadTest, WritesEveryEntryInArchiveOrder)
{
    install(testsupport::ZipBuilder()
                .file("Remover", "#!/bin/sh\n", 0755)
                .file("bin/Lumo", "client", 0755)
                .file("data/a.txt", QByteArray(70000, 'a'))
                .build());
    EXPECT_EQ(progress({{3, 0}, {3, 1}, {3, 2}}, WM_UNZIP_FINISHED), m_receiver.messages);
    EXPECT_EQ("client", testsupport::readFile(target() / "bin/Lumo"));
    EXPECT_EQ(70000u, fs::file_size(target() / "data/a.txt"));
}

TEST_F(InstallThreadTest, AnEmptyArchiveEndsAtOnce)
{
    install(testsupport::ZipBuilder().build());
    EXPECT_EQ(progress({}, WM_UNZIP_FINISHED), m_receiver.messages);
}

struct FailureCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* label;
    std::function<QByteArray(const fs::path& dir)> archive;
    std::vector<std::pair<int, int>> stepsBeforeFailure;
    // What the user is told, for the installation folder `target`.
    std::function<QString(const QString& target)> text;
    bool targetCreated;
};

class InstallThreadFailureTest : public InstallThreadTest,
                                 public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(InstallThreadFailureTest, ReportsTheFailureAndNeverTheEnd)
{
    install(GetParam().archive(m_dir.path()));
    // Comparing the complete list also shows that no finished message came before the failure and
    // that no progress was reported beyond the expected steps.
    EXPECT_EQ(progress(GetParam().stepsBeforeFailure, WM_UNZIP_FAILED), m_receiver.messages);
    EXPECT_EQ(GetParam().text(QString::fromStdString(target().string())), m_thread.GetErrorText());
    EXPECT_EQ(GetParam().targetCreated, fs::exists(target()));
    // Nothing escaped next to the target.
    EXPECT_FALSE(fs::exists(m_dir.path() / "evil"));
}

// The words for a failed entry: where it goes, and why.
std::function<QString(const QString&)> entryFailure(const char* entry, ZRESULT code)
{
    // cleanPath resolves "..", so "../evil" is reported as the path beside the target where it
    // would have landed. The entry is captured as a pointer and must outlive the lambda, as string
    // literals do.
    return [entry, code](const QString& target) {
        return CInstallThread::UnpackFailedText(QDir::cleanPath(target + "/" + entry), code, 0);
    };
}

QByteArray damagedSecondEntry(const fs::path&)
{
    QByteArray archive = testsupport::ZipBuilder()
                             .file("one.txt", "first")
                             .file("bad.txt", QByteArray(4000, 'b'))
                             .file("three.txt", "third")
                             .build();
    // Only the first two data bytes are overwritten and the headers stay intact, so the archive
    // still opens and the damage shows when this entry is unpacked. In deflate data, 0xff has the
    // low bits 111: a last block of the reserved type 3, which is invalid.
    const int at = testsupport::entryDataOffset(archive, "bad.txt");
    archive[at] = '\xff';
    archive[at + 1] = '\xff';
    return archive;
}

// The first three archives are refused before anything is written: no progress, no target folder.
// The damaged one fails at its second entry, so progress (3, 0) has been sent and the folder
// remains.
INSTANTIATE_TEST_SUITE_P(
    Archives, InstallThreadFailureTest,
    ::testing::Values(
        FailureCase{"notAZip",
                    [](const fs::path&) { return QByteArray("garbage, not a zip"); },
                    {},
                    [](const QString&) { return CInstallThread::OpenFailedText(); },
                    false},
        FailureCase{
            "parentEntry",
            [](const fs::path&) {
                // The good entry comes first and is still not written, which shows that the names
                // are checked for the whole archive before unpacking starts.
                return testsupport::ZipBuilder()
                    .file("good.txt", "ok")
                    .file("../evil", "x")
                    .build();
            },
            {},
            entryFailure("../evil", ZipCode::Outside),
            false},
        FailureCase{
            "linkEntry",
            [](const fs::path&) {
                return testsupport::ZipBuilder().file("a.txt", "a").symlink("bin", "/etc").build();
            },
            {},
            entryFailure("bin", ZipCode::Outside),
            false},
        FailureCase{"damagedData",
                    damagedSecondEntry,
                    {{3, 0}},
                    entryFailure("bad.txt", ZipCode::Flate),
                    true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(InstallThreadTest, AbsoluteEntryNamesItself)
{
    // The path is known only at run time, so this case is not in the table above. An absolute name
    // is reported as it stands, not joined to the target.
    const QString evil = QString::fromStdString((m_dir.path() / "evil").string());
    install(testsupport::ZipBuilder().file(evil, "x").build());
    EXPECT_EQ(progress({}, WM_UNZIP_FAILED), m_receiver.messages);
    // Said in words, naming where the entry would have gone.
    EXPECT_EQ(CInstallThread::UnpackFailedText(evil, ZipCode::Outside, 0), m_thread.GetErrorText());
    EXPECT_TRUE(m_thread.GetErrorText().startsWith(QString::fromUtf8("安装包中的 ") + evil));
    EXPECT_FALSE(fs::exists(m_dir.path() / "evil"));
}

TEST_F(InstallThreadTest, AMissingPayloadFails)
{
    installFrom(m_dir.path() / "no-such-payload.zip");
    EXPECT_EQ(progress({}, WM_UNZIP_FAILED), m_receiver.messages);
    // Not "the package is damaged": it is not there.
    EXPECT_EQ(CInstallThread::PayloadMissingText(
                  QString::fromStdString((m_dir.path() / "no-such-payload.zip").string())),
              m_thread.GetErrorText());
}

TEST_F(InstallThreadTest, AFolderThatCannotBeMadeFails)
{
    {
        // A regular file at the target's own path keeps the folder from being made. The block
        // closes the stream, so the text is on disk before the pass starts.
        std::ofstream(target()) << "a file in the way";
    }
    install(testsupport::ZipBuilder().file("a.txt", "a").build());
    EXPECT_EQ(progress({}, WM_UNZIP_FAILED), m_receiver.messages);
    // Said in words, and told apart from other failures: nothing was
    // written, the user may choose another folder.
    EXPECT_EQ(CInstallThread::FolderUnusableText(QString::fromStdString(target().string())),
              m_thread.GetErrorText());
    EXPECT_TRUE(m_thread.FolderUnusable());
    EXPECT_FALSE(m_thread.WroteAnything());
    EXPECT_EQ("a file in the way", testsupport::readFile(target()));
}

// A pass that fails midway (here at an entry whose folder is a file of the
// user's) puts back every file it had replaced, the user's own and an
// earlier installation's, with their bytes and modes; what it wrote
// besides stays, listed with the earlier installation's files, and nothing
// of its work is left unlisted (no moved-aside original, no temporary
// file, no journal).
TEST_F(InstallThreadTest, AFailedPassPutsBackTheFilesItReplaced)
{
    // Three different modes, so that putting a file back with one default mode would be noticed.
    const std::pair<const char*, fs::perms> users[] = {
        {"bin/readme.txt", fs::perms(0600)},
        {"bin/update.ini", fs::perms(0640)},
        {"Lumo.png", fs::perms(0755)},
    };
    for (const auto& [name, mode] : users) {
        fs::create_directories((target() / name).parent_path());
        std::ofstream(target() / name) << "the user's " << name;
        fs::permissions(target() / name, mode);
    }
    // The archive's last entry needs a folder of this name, so the pass fails only after the four
    // entries before it have been written.
    std::ofstream(target() / "clash") << "a file of the user's where a folder goes";
    InstallManifest earlier;
    // Only the picture belongs to the earlier installation. It must be listed again after the
    // failure, while the user's two files in bin must stay unlisted.
    earlier.AddFile("Lumo.png");
    ASSERT_TRUE(earlier.Save(QString::fromStdString(target().string())));

    install(testsupport::ZipBuilder()
                .file("bin/readme.txt", "[data]\nversion=1.0.3.5\n")
                .file("Lumo.png", "new picture")
                .file("bin/update.ini", "[update]\n")
                .file("bin/libNew.so", "new library", 0755)
                .file("clash/inside.txt", "never written")
                .build());
    ASSERT_FALSE(m_receiver.messages.empty());
    EXPECT_EQ(WM_UNZIP_FAILED, m_receiver.messages.back().message);
    for (const auto& [name, mode] : users) {
        EXPECT_EQ(std::string("the user's ") + name, testsupport::readFile(target() / name));
        EXPECT_EQ(mode, fs::status(target() / name).permissions()) << name;
    }
    EXPECT_EQ("new library", testsupport::readFile(target() / "bin/libNew.so"));
    InstallManifest listed;
    ASSERT_TRUE(listed.Load(QString::fromStdString(target().string())));
    EXPECT_EQ(QStringList({"bin/libNew.so", "Lumo.png"}), listed.Files())
        << "the earlier installation's picture is its own again";
    std::set<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(target())) {
        names.insert(fs::relative(item.path(), target()).string());
    }
    // An exact set, so a leftover temporary file, journal or moved-aside original would show up as
    // an extra name.
    EXPECT_EQ((std::set<std::string>{"Lumo.png", "bin", "bin/libNew.so", "bin/readme.txt",
                                     "bin/update.ini", "clash", "install.manifest"}),
              names);
}

TEST(ZipErrorTextTest, NamesTheCodes)
{
    // A code without a text of its own, 0 included, gives "unknown error" and not an empty string.
    const std::pair<ZRESULT, const char*> cases[] = {
        {0x200, "couldn't create/open the file"},
        {0x700, "the zipfile is corrupt or not a zipfile"},
        {0x1000, "we didn't get the right password to unzip the file"},
        {0x5000000, "an internal error in the de/inflation code"},
        {0xFF000000, "bug mask"},
        {0x12345, "unknown error"},
        {0, "unknown error"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(QString::fromLatin1(text), CInstallThread::ZipErrorText(code)) << code;
    }
}

TEST_F(InstallThreadTest, APayloadThatMustBeVerifiedIsUnpackedOnlyWithItsDigest)
{
    const QByteArray archive = testsupport::ZipBuilder().file("bin/a.txt", "a").build();
    const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    // Setting an empty digest rejects the archive. That differs from never calling
    // SetPayloadDigest(), as in the other tests here, where the payload is unpacked without this
    // check.
    const struct
    {
        const char* name;
        QByteArray digest;
        bool installs;
    } cases[] = {
        {"matching", digest, true},
        {"matching, upper case", digest.toUpper(), true},
        {"other archive", QByteArray(64, 'a'), false},
        {"no digest built in", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(target());
        // Without this, the end message of the previous pass would satisfy ended() at once, and
        // the wait would not cover the new pass.
        m_receiver.messages.clear();
        m_thread.SetPayloadDigest(c.digest);
        install(archive);
        EXPECT_EQ(fs::exists(target() / "bin/a.txt"), c.installs);
        ASSERT_FALSE(m_receiver.messages.empty());
        EXPECT_EQ(m_receiver.messages.back().message,
                  c.installs ? WM_UNZIP_FINISHED : WM_UNZIP_FAILED);
        if (!c.installs) {
            EXPECT_EQ(CInstallThread::PayloadRejectedText(), m_thread.GetErrorText());
        }
    }
}

} // namespace
