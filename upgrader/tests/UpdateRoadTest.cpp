// The update roads end to end against loopback servers: the update host
// (HTTPS) serves the version's list, its files and the installation package;
// a plain HTTP server and a second HTTPS server stand for the places nothing
// may come from.
// Checked: which files are fetched, what lands in the staging folder and the
// root, the steps shown, the update program's arguments, the prompts, and
// that nothing whose digest or name fails the list is staged, placed, run or
// opened.

#include "HttpDownLoadMgr.h"
#include "LumoUpdateMgr.h"
#include "LumoUpdateProgress.h"
#include "UpgraderTestSupport.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

namespace {

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using upgradertest::finishRun;
using upgradertest::md5Of;
using upgradertest::readAll;
using upgradertest::setRecord;
using upgradertest::writeFile;

const QByteArray kVersionPath = "/pc/Lumo/1.0.0.2/Lumo";

QByteArray item(const QByteArray& path, const QByteArray& name, const QByteArray& content)
{
    return "    <Item FileName=\"" + name + "\" Path=\"" + path + "\" MD5=\"" +
           md5Of(content).toLatin1() + "\"/>\n";
}

class UpdateRoadTest : public upgradertest::UpdateFixture
{
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        ASSERT_TRUE(m_lists.start());
        ASSERT_TRUE(m_files.start());
        ASSERT_TRUE(m_plain.start());
        // Both HTTPS servers share the process's one test certificate.
        m_trust = std::make_unique<testsupport::ScopedSslTrust>(m_files.certificate());
        setStaticServer(m_files.url("").toString());
    }

    void TearDown() override
    {
        UpdateFixture::TearDown();
        m_trust.reset();
    }

    void serveList(const QByteArray& items)
    {
        m_files.setResponse("/v/meta.xml",
                            HttpResponse::file("<?xml version='1.0' encoding='UTF-8'?>\n"
                                               "<FileList Version=\"1.0.0.2\">\n" +
                                               items + "</FileList>\n"));
    }

    void serveFile(const QByteArray& relative, const QByteArray& content)
    {
        m_files.setResponse(kVersionPath + relative, HttpResponse::file(content));
    }

    UpdateInfoDef incremental(bool mandatory = false) const
    {
        UpdateInfoDef info;
        info.m_bResult = true;
        info.m_bMandatory = mandatory;
        info.m_bInstall = false;
        info.m_strVersion = "1.0.0.2";
        info.m_strVersionNote = "新版本说明";
        info.m_strUpdateMetaFile = m_files.url("/v/meta.xml").toString();
        return info;
    }

    bool runRoad()
    {
        LumoUpdateMgr* manager = LumoUpdateMgr::instance();
        manager->beginUpdate();
        return finishRun(manager);
    }

    // GET requests of the version's files, by path, in arrival order.
    QStringList fetched() const
    {
        QStringList paths;
        for (const auto& request : m_files.requests()) {
            if (request.method == "GET" && request.path.startsWith(kVersionPath)) {
                paths.append(QString::fromUtf8(request.path));
            }
        }
        return paths;
    }

    QStringList helperArguments() const
    {
        return QString::fromUtf8(readAll(helperArgsFile())).split('\n', Qt::SkipEmptyParts);
    }

    // The update host: update.ini's static file server.
    HttpTestServer m_files{HttpTestServer::Scheme::Https};
    // Another HTTPS host (another port of 127.0.0.1) and a plain HTTP one.
    HttpTestServer m_lists{HttpTestServer::Scheme::Https};
    HttpTestServer m_plain{HttpTestServer::Scheme::Http};
    std::unique_ptr<testsupport::ScopedSslTrust> m_trust;
};

struct FileCase
{
    const char* name;
    const char* relative; // below the root
    const char* installed;
    const char* staged; // in the staging folder before the run
    const char* served;
    bool fetched;
};

TEST_F(UpdateRoadTest, IncrementalRoadStagesChangedFilesCopiesUnchangedOnesAndStartsTheProgram)
{
    const FileCase cases[] = {
        {"unchanged", "/bin/same.dll", "same", nullptr, "same", false},
        {"changed", "/bin/changed.dll", "old", nullptr, "new", true},
        {"new", "/bin/plugins/added.dll", nullptr, nullptr, "added", true},
        {"unchanged deeper", "/bin/plugins/keep.dll", "keep", nullptr, "keep", false},
        {"staged already", "/bin/ready.dll", "old", "ready-new", "ready-new", false},
        {"staged but outdated", "/bin/sub/stale.dll", "old", "outdated", "fresh", true},
        {"root file changed", "/uninst.exe", "old-uninst", nullptr, "new-uninst", true},
        {"root file unchanged", "/LumoUpdate.exe", "program", nullptr, "program", false},
    };
    QByteArray items;
    for (const FileCase& c : cases) {
        const QByteArray relative(c.relative);
        const int cut = relative.lastIndexOf('/');
        items += item("%VERSION%" + relative.left(cut), relative.mid(cut + 1), c.served);
        serveFile(relative, c.served);
        if (c.installed) {
            writeFile(root() + c.relative, c.installed);
        }
        if (c.staged) {
            writeFile(temp() + QString(c.relative).mid(4), c.staged);
        }
    }
    serveList(items);
    setRecord(incremental());
    upgradertest::ProgressWatcher watcher;

    ASSERT_TRUE(runRoad());

    const QStringList requests = fetched();
    for (const FileCase& c : cases) {
        const QString relative(c.relative);
        EXPECT_EQ(requests.contains(QString(kVersionPath) + relative), c.fetched) << c.name;
        if (relative.startsWith("/bin/")) {
            EXPECT_EQ(readAll(temp() + relative.mid(4)), QByteArray(c.served)) << c.name;
            EXPECT_EQ(readAll(root() + relative), QByteArray(c.installed ? c.installed : ""))
                << c.name << ": the installed client is left to the update program";
        } else {
            EXPECT_EQ(readAll(root() + relative), QByteArray(c.served)) << c.name;
            EXPECT_FALSE(QFileInfo::exists(temp() + relative)) << c.name;
        }
    }
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first(), QString(kVersionPath) + "/uninst.exe") << "root files come first";

    // Three files of the bin tree were fetched; once the update program has
    // the files, the dialog ends at 100 %.
    EXPECT_EQ(watcher.values, (QList<int>{2, 6, 12, 20, 30, 46, 63, 80, 100}));
    ASSERT_TRUE(watcher.dialog);
    EXPECT_TRUE(watcher.dialog->isVisible());
    EXPECT_EQ(watcher.dialog->findChild<QLabel*>("label")->text(),
              QString("下载完成，关闭Lumo后将完成升级"));
    EXPECT_EQ(watcher.dialog->findChild<QLabel*>("label_6")->text(), QString("新版本说明"));

    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return QFile::exists(helperArgsFile()); }));
    EXPECT_EQ(helperArguments(), (QStringList{QDir::toNativeSeparators(root() + "/bin"),
                                              QDir::toNativeSeparators(root() + "/temp"),
                                              QDir::toNativeSeparators(root() + "/bin/Lumo")}));
    // Nothing is in place until the client is closed: "增量升级完成" is said
    // by the client started after the update program.
    EXPECT_EQ(m_prompts->texts,
              QStringList{"升级文件已准备好，关闭Lumo后完成升级，现在可以登陆了"});
    EXPECT_EQ(readAll(downloads() + "/local.xml"), readAll(downloads() + "/meta.xml"));
    // The replaced root file is kept in the download folder for the update
    // program, which puts it back unless it applies the update.
    EXPECT_EQ(readAll(downloads() + "/rootfiles/uninst.exe.old"), QByteArray("old-uninst"));
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/rootfiles/uninst.exe"));
}

TEST_F(UpdateRoadTest, MandatoryRunHasNoCloseButtonAndGoesFrom30To80WithoutDownloads)
{
    writeFile(bin() + "/a.dll", "a");
    serveList(item("%VERSION%/bin", "a.dll", "a"));
    setRecord(incremental(true));
    upgradertest::ProgressWatcher watcher;

    ASSERT_TRUE(runRoad());

    EXPECT_EQ(watcher.values, (QList<int>{2, 6, 12, 20, 30, 80, 100}));
    ASSERT_TRUE(watcher.dialog);
    EXPECT_TRUE(watcher.dialog->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(watcher.dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(fetched().isEmpty());
    EXPECT_EQ(readAll(temp() + "/a.dll"), QByteArray("a"));
}

TEST_F(UpdateRoadTest, ASecondRunPlansAfreshAndStartsOnlyWhenItsOwnFilesAreStaged)
{
    // First run: a.dll changed and is staged.
    writeFile(bin() + "/a.dll", "a1");
    serveList(item("%VERSION%/bin", "a.dll", "a2"));
    serveFile("/bin/a.dll", "a2");
    setRecord(incremental());
    ASSERT_TRUE(runRoad());
    ASSERT_EQ(readAll(temp() + "/a.dll"), QByteArray("a2"));

    // Second run against a list in which a.dll is the installed one again:
    // the earlier plan must not put its download back over the copy.
    serveList(item("%VERSION%/bin", "a.dll", "a1"));
    m_files.clearRequests();
    ASSERT_TRUE(runRoad());
    EXPECT_TRUE(fetched().isEmpty());
    EXPECT_EQ(readAll(temp() + "/a.dll"), QByteArray("a1"));
}

TEST_F(UpdateRoadTest, StagingKeepsOnlyWhatTheListNames)
{
    writeFile(bin() + "/a.dll", "a1");
    writeFile(bin() + "/keep.dll", "keep");
    serveList(item("%VERSION%/bin", "a.dll", "a2") + item("%VERSION%/bin", "keep.dll", "keep"));
    serveFile("/bin/a.dll", "a2");
    // Left by runs of other versions: none of it may reach the bin folder.
    writeFile(temp() + "/gone.dll", "stale");
    writeFile(temp() + "/old/plugin.dll", "stale");
    writeFile(temp() + "/gone.dll.tmp", "stale part");
    setRecord(incremental());

    ASSERT_TRUE(runRoad());

    QStringList staged;
    QDirIterator files(temp(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        staged.append(files.next().mid(temp().size()));
    }
    staged.sort();
    EXPECT_EQ(staged, (QStringList{"/.staged.list", "/a.dll", "/keep.dll"}));
    EXPECT_FALSE(QFileInfo::exists(temp() + "/old"));
    EXPECT_EQ(readAll(temp() + "/a.dll"), QByteArray("a2"));
}

// The update program applies the staged tree only as the manager listed it:
// every file of the new bin tree with its size and digest, nothing more (a
// partial download left beside a file staged earlier goes).
TEST_F(UpdateRoadTest, TheStagedTreeIsListedWithSizesAndDigestsBesideIt)
{
    writeFile(bin() + "/same.dll", "same");
    writeFile(temp() + "/ready.dll", "ready");
    writeFile(temp() + "/ready.dll.tmp", "part of an earlier download");
    serveList(item("%VERSION%/bin", "same.dll", "same") +
              item("%VERSION%/bin/plugins", "new file.dll", "added") +
              item("%VERSION%/bin", "ready.dll", "ready") + item("%VERSION%", "tool.exe", "tool"));
    serveFile("/bin/plugins/new%20file.dll", "added");
    serveFile("/tool.exe", "tool");
    setRecord(incremental());

    ASSERT_TRUE(runRoad());

    EXPECT_FALSE(QFileInfo::exists(temp() + "/ready.dll.tmp"));
    const QStringList lines = QString::fromUtf8(readAll(temp() + "/.staged.list")).split('\n');
    const QStringList expected{
        "# Lumo staged files 1",
        "version 1.0.0.2",
        "file " + md5Of("same") + " 4 same.dll",
        "file " + md5Of("added") + " 5 plugins/new file.dll",
        "file " + md5Of("ready") + " 5 ready.dll",
        "root tool.exe",
        "cache-made " + downloads(),
        ""};
    EXPECT_EQ(lines, expected);
}

// What a run stages below the root and downloads outside it goes on the
// installation's record (update.record in the root, which the uninstaller
// reads) before it is written, with the digest it will have: a run that
// fails halfway has recorded the files it meant to stage all the same.
TEST_F(UpdateRoadTest, WhatARunWritesIsOnTheInstallationsRecordBeforeItIsWritten)
{
    const QString record = root() + "/update.record";
    for (const bool fails : {false, true}) {
        QFile::remove(record);
        QDir(temp()).removeRecursively();
        serveList(item("%VERSION%/bin", "whatsnew.txt", "new") +
                  item("%VERSION%/bin/plugins", "a.so", "plugin"));
        serveFile("/bin/whatsnew.txt", "new");
        serveFile("/bin/plugins/a.so", fails ? "not the listed bytes" : "plugin");
        setRecord(incremental());

        runRoad();

        const QStringList lines =
            QString::fromUtf8(readAll(record)).split('\n', Qt::SkipEmptyParts);
        QStringList expected{"# Lumo update record 1",
                             "cache-made " + downloads(),
                             "staged " + md5Of("plugin") + " temp/plugins/a.so",
                             "staged " + md5Of("new") + " temp/whatsnew.txt",
                             "download - " + downloads() + "/local.xml",
                             "download - " + downloads() + "/meta.xml"};
        if (!fails) {
            // The staged list itself, with the digest of its text.
            expected.insert(2, "staged " + md5Of(readAll(temp() + "/.staged.list")) +
                                   " temp/.staged.list");
        }
        EXPECT_EQ(expected.join("\n").toStdString(), lines.join("\n").toStdString()) << fails;
    }
}

TEST_F(UpdateRoadTest, ProgramsStayRunnableAndOtherFilesDoNotBecomeSo)
{
    // Downloads carry no file modes: a program must not lose its right to
    // run, or the restarted client (or a tool it starts) would not start.
    struct Case
    {
        const char* relative;
        bool installedRunnable;
        bool installed;
        bool runnable;
    } const cases[] = {
        {"/bin/tool.sh", true, true, true},    // replaces a program
        {"/bin/data.dll", false, true, false}, // replaces a plain file
        {"/bin/Lumo", false, false, true},     // the client program
        {"/bin/new.txt", false, false, false}, // a new plain file
        {"/uninst.exe", true, true, true},     // a program of the root
    };
    QByteArray items;
    for (const Case& c : cases) {
        const QByteArray relative(c.relative);
        const int cut = relative.lastIndexOf('/');
        items += item("%VERSION%" + relative.left(cut), relative.mid(cut + 1), "new " + relative);
        serveFile(relative, "new " + relative);
        if (c.installed) {
            writeFile(root() + c.relative, "old");
            QFile::setPermissions(
                root() + c.relative,
                QFile::permissions(root() + c.relative) |
                    (c.installedRunnable ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
        }
    }
    serveList(items);
    setRecord(incremental());

    ASSERT_TRUE(runRoad());

    for (const Case& c : cases) {
        const QString relative(c.relative);
        const QString result =
            relative.startsWith("/bin/") ? temp() + relative.mid(4) : root() + relative;
        ASSERT_EQ(readAll(result), "new " + relative.toUtf8()) << c.relative;
        EXPECT_EQ(QFileInfo(result).isExecutable(), c.runnable) << c.relative;
    }
}

TEST_F(UpdateRoadTest, ReleasingTheManagerAbortsADownloadInProgress)
{
    // The list's server holds its answer back far beyond the test; before the
    // download could be aborted, quitting waited for the transfer time-out.
    HttpResponse slow = HttpResponse::file("<FileList Version=\"1.0.0.2\"/>");
    slow.delayMs = 120000;
    m_files.setResponse("/v/meta.xml", slow);
    HttpDownLoadMgr::instance()->setTransferTimeout(20000);
    setRecord(incremental(true));
    LumoUpdateMgr::instance()->beginUpdate();
    ASSERT_TRUE(testsupport::qtWaitUntil([this] { return !m_files.requests().isEmpty(); }));

    QElapsedTimer clock;
    clock.start();
    LumoUpdateMgr::release();
    EXPECT_LT(clock.elapsed(), 5000);
    HttpDownLoadMgr::instance()->setTransferTimeout(30000);
    EXPECT_FALSE(QFile::exists(helperArgsFile()));
}

// Where a failure case's record says the list is.
enum class ListFrom
{
    UpdateHost,      // update.ini's static file server
    OtherHostName,   // the same server and port under another host name
    OtherPort,       // another HTTPS server of 127.0.0.1
    PlainHttp,       // a plain HTTP server
    PlainUpdateHost, // update.ini names the plain HTTP server itself
};

struct FailureCase
{
    const char* name;
    QByteArray list;       // body of meta.xml (null: the list is not served)
    QByteArray servedName; // a file the update host offers below the version, if any
    QByteArray servedContent;
    ListFrom from = ListFrom::UpdateHost;
    // The update host sends the list's address on to the plain HTTP server.
    bool listRedirectedToHttp = false;
    // The update host sends servedName on to another host name of itself.
    bool fileRedirectedOffHost = false;
    // The root file uninst.exe is listed and served correctly as well.
    bool withGoodRootFile = false;
};

class UpdateRoadFailureTest : public UpdateRoadTest,
                              public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(UpdateRoadFailureTest, RefusedRunStagesNothingAndStartsNothing)
{
    const FailureCase& c = GetParam();
    writeFile(bin() + "/changed.dll", "old");
    writeFile(root() + "/uninst.exe", "old-uninst");
    if (!c.list.isNull()) {
        // Every server offers the list: only the address decides.
        for (HttpTestServer* server : {&m_files, &m_lists, &m_plain}) {
            server->setResponse("/v/meta.xml", HttpResponse::file(c.list));
        }
    }
    if (!c.servedName.isEmpty()) {
        serveFile(c.servedName, c.servedContent);
        m_plain.setResponse(kVersionPath + c.servedName, HttpResponse::file(c.servedContent));
    }
    if (c.listRedirectedToHttp) {
        m_files.setResponse("/v/meta.xml",
                            HttpResponse::redirect(m_plain.url("/v/meta.xml").toEncoded()));
    }
    if (c.fileRedirectedOffHost) {
        QUrl elsewhere = m_files.url("/elsewhere" + c.servedName);
        elsewhere.setHost("localhost");
        m_files.setResponse(kVersionPath + c.servedName,
                            HttpResponse::redirect(elsewhere.toEncoded()));
        m_files.setResponse("/elsewhere" + c.servedName, HttpResponse::file(c.servedContent));
    }
    if (c.withGoodRootFile) {
        serveFile("/uninst.exe", "new-uninst");
    }
    UpdateInfoDef info = incremental();
    QUrl listUrl = m_files.url("/v/meta.xml");
    switch (c.from) {
    case ListFrom::UpdateHost:
        break;
    case ListFrom::OtherHostName:
        listUrl.setHost("localhost");
        break;
    case ListFrom::OtherPort:
        listUrl = m_lists.url("/v/meta.xml");
        break;
    case ListFrom::PlainUpdateHost:
        setStaticServer(m_plain.url("").toString());
        [[fallthrough]];
    case ListFrom::PlainHttp:
        listUrl = m_plain.url("/v/meta.xml");
        break;
    }
    info.m_strUpdateMetaFile = listUrl.toString();
    setRecord(info);
    upgradertest::ProgressWatcher watcher;

    ASSERT_TRUE(runRoad());

    ASSERT_TRUE(watcher.dialog);
    EXPECT_FALSE(watcher.dialog->isVisible()) << "a failed run hides its dialog";
    EXPECT_EQ(m_prompts->texts, QStringList{"增量升级失败，现在可以登陆了"})
        << "a failed run says so";
    EXPECT_FALSE(QFile::exists(helperArgsFile()));
    EXPECT_FALSE(QFileInfo::exists(temp() + "/changed.dll"));
    EXPECT_EQ(readAll(root() + "/uninst.exe"), QByteArray("old-uninst"));
    EXPECT_EQ(readAll(bin() + "/changed.dll"), QByteArray("old"));
    // Nothing was written beside or above the root.
    const QDir top(QString::fromStdString(m_dir.str()));
    EXPECT_EQ(top.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"app", "dl", "helper.sh"}));
    EXPECT_FALSE(QFileInfo::exists(root() + "/evil.dll"));
    if (c.from != ListFrom::UpdateHost) {
        EXPECT_TRUE(m_plain.requests().isEmpty() && m_lists.requests().isEmpty() &&
                    m_files.requests().isEmpty())
            << "a list from anywhere but the update host over HTTPS is not even fetched";
    }
    if (c.listRedirectedToHttp) {
        EXPECT_TRUE(m_plain.requests().isEmpty()) << "no redirection to plain HTTP";
    }
    if (c.fileRedirectedOffHost) {
        EXPECT_TRUE(m_files.requests("/elsewhere" + c.servedName).isEmpty());
    }
}

QByteArray listOf(const QByteArray& items)
{
    return "<FileList Version=\"1.0.0.2\">" + items + "</FileList>";
}

const QByteArray kChanged = item("%VERSION%/bin", "changed.dll", "new");

const FailureCase kFailures[] = {
    {"ListNotServed", QByteArray(), {}, {}},
    {"BadXml", "<FileList><Item Path=\"%VERSION%/bin\"", {}, {}},
    {"MissingAttribute", listOf("<Item Path=\"%VERSION%/bin\" FileName=\"changed.dll\"/>"), {}, {}},
    {"PathEscape", listOf(item("%VERSION%/bin/../..", "evil.dll", "evil")), "/evil.dll", "evil"},
    {"NameEscape", listOf(item("%VERSION%/bin", "..\\..\\evil.dll", "evil")), {}, {}},
    {"AbsoluteName", listOf(item("%VERSION%/bin", "/tmp/evil.dll", "evil")), {}, {}},
    {"NulInName", listOf(item("%VERSION%/bin", "changed.dll&#0;.txt", "new")), "/bin/changed.dll",
     "new"},
    {"NulInPath", listOf(item("%VERSION%/bin/a&#0;b", "changed.dll", "new")), "/bin/changed.dll",
     "new"},
    {"OutsideTheBinTree", listOf(item("%VERSION%/binx", "evil.dll", "evil")), "/binx/evil.dll",
     "evil"},
    {"DigestMismatch", listOf(item("%VERSION%/bin", "changed.dll", "expected")), "/bin/changed.dll",
     "tampered"},
    {"RootDigestMismatch", listOf(item("%VERSION%", "uninst.exe", "good")), "/uninst.exe", "bad"},
    {"ListOverPlainHttp", listOf(kChanged), "/bin/changed.dll", "new", ListFrom::PlainHttp},
    {"ListFromAnotherHttpsHost", listOf(kChanged), "/bin/changed.dll", "new",
     ListFrom::OtherHostName},
    {"ListFromAnotherHttpsPort", listOf(kChanged), "/bin/changed.dll", "new", ListFrom::OtherPort},
    {"UpdateHostOverPlainHttp", listOf(kChanged), "/bin/changed.dll", "new",
     ListFrom::PlainUpdateHost},
    {"ListRedirectedToPlainHttp", listOf(kChanged), "/bin/changed.dll", "new", ListFrom::UpdateHost,
     true},
    {"FileRedirectedToAnotherHost", listOf(kChanged), "/bin/changed.dll", "new",
     ListFrom::UpdateHost, false, true},
    // The root file is fine, but a bin file fails: the root stays as it was.
    {"BinFileFailsAfterTheRootFile",
     listOf(item("%VERSION%", "uninst.exe", "new-uninst") +
            item("%VERSION%/bin", "changed.dll", "expected")),
     "/bin/changed.dll", "tampered", ListFrom::UpdateHost, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Refusals, UpdateRoadFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

class InstallRoadTest : public UpdateRoadTest
{
protected:
    void SetUp() override
    {
        UpdateRoadTest::SetUp();
        m_package = "setup-bytes-" + QByteArray(5000, 'p');
        m_info.m_bResult = true;
        m_info.m_bMandatory = true;
        m_info.m_bInstall = true;
        m_info.m_strVersion = "1.0.0.2";
        m_info.m_strUpdateMetaFile = m_files.url("/v/meta.xml").toString();
        // The package comes from the service's host over HTTPS.
        m_info.m_strInstallFile = m_files.url("/pkg/Lumo_Setup.exe").toString();
        setRecord(m_info);
    }

    bool runInstall()
    {
        LumoUpdateMgr* manager = LumoUpdateMgr::instance();
        manager->beginInstall();
        return finishRun(manager);
    }

    QString packagePath() const { return downloads() + "/Lumo_Setup.exe"; }
    int packageFetches(const HttpTestServer& server) const
    {
        return server.getCount("/pkg/Lumo_Setup.exe");
    }
    int packageFetches() const { return packageFetches(m_files); }

    QByteArray m_package;
    UpdateInfoDef m_info;
    upgradertest::UrlCatcher m_opened{"file"};
};

TEST_F(InstallRoadTest, ListedPackageIsDownloadedWithProgressAndOpened)
{
    m_files.setResponse("/pkg/Lumo_Setup.exe", HttpResponse::file(m_package));
    serveList(item("%VERSION%", "Lumo_Setup.exe", m_package));
    upgradertest::ProgressWatcher watcher;

    ASSERT_TRUE(runInstall());

    EXPECT_EQ(m_prompts->texts, (QStringList{"下载安装包成功", "请先升级再登陆"}));
    EXPECT_EQ(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(packagePath())});
    EXPECT_EQ(readAll(packagePath()), m_package);
    ASSERT_TRUE(watcher.dialog);
    EXPECT_TRUE(watcher.dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(watcher.dialog->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(watcher.dialog->isVisible()) << "hidden once the download is complete";
    auto* bar = watcher.dialog->findChild<QProgressBar*>("progressBar");
    EXPECT_EQ(bar->maximum(), m_package.size());
    EXPECT_EQ(bar->value(), m_package.size());
    EXPECT_TRUE(LumoUpdateMgr::instance()->GetUpdateType());

    // The host asks again before login: the package is opened once more,
    // without a second download.
    m_prompts->texts.clear();
    EXPECT_TRUE(LumoUpdateMgr::instance()->isMustUpdateVersion());
    ASSERT_TRUE(finishRun(LumoUpdateMgr::instance()));
    EXPECT_EQ(m_opened.urls.size(), 2);
    EXPECT_EQ(packageFetches(), 1);
    EXPECT_EQ(m_prompts->texts,
              (QStringList{"请先升级再登陆", "下载安装包成功", "请先升级再登陆"}));
}

// The package and the list that vouches for it are on the installation's
// record before they are downloaded, so that removing the installation
// removes them too.
TEST_F(InstallRoadTest, ThePackageAndItsListAreOnTheInstallationsRecord)
{
    m_files.setResponse("/pkg/Lumo_Setup.exe", HttpResponse::file(m_package));
    serveList(item("%VERSION%", "Lumo_Setup.exe", m_package));

    ASSERT_TRUE(runInstall());

    EXPECT_EQ(QString::fromUtf8(readAll(root() + "/update.record")).split('\n', Qt::SkipEmptyParts),
              (QStringList{"# Lumo update record 1", "cache-made " + downloads(),
                           "download " + md5Of(m_package) + " " + packagePath(),
                           "download - " + downloads() + "/packagelist/meta.xml"}));
}

TEST_F(InstallRoadTest, PackageAlreadyPresentIsCheckedButNotFetchedAgain)
{
    writeFile(packagePath(), m_package);
    serveList(item("%VERSION%", "Lumo_Setup.exe", m_package));

    ASSERT_TRUE(runInstall());

    EXPECT_EQ(packageFetches(), 0);
    EXPECT_EQ(m_prompts->texts, (QStringList{"下载安装包成功", "请先升级再登陆"}));
    EXPECT_EQ(m_opened.urls.size(), 1);
}

// An optional update taken by the package road leaves the login open: the
// prompt does not tell the user to update first.
TEST_F(InstallRoadTest, AnOptionalPackageLeavesTheLoginOpenAndSaysSo)
{
    m_info.m_bMandatory = false;
    setRecord(m_info);
    writeFile(packagePath(), m_package);
    serveList(item("%VERSION%", "Lumo_Setup.exe", m_package));

    ASSERT_TRUE(runInstall());

    EXPECT_EQ(m_prompts->texts, (QStringList{"下载安装包成功", "安装包已打开，现在也可以登陆"}));
    EXPECT_EQ(m_opened.urls.size(), 1);
    EXPECT_FALSE(LumoUpdateMgr::instance()->isMustUpdateVersion());
    EXPECT_EQ(m_opened.urls.size(), 1) << "asking before login opens nothing";
}

// On a desktop without a handler for the package, the dialog says where the
// package lies, so that the user can open it by hand.
TEST_F(InstallRoadTest, APackageNothingOpensIsShownWhereItLies)
{
    m_files.setResponse("/pkg/Lumo_Setup.exe", HttpResponse::file(m_package));
    serveList(item("%VERSION%", "Lumo_Setup.exe", m_package));
    const struct
    {
        const char* name;
        bool mandatory;
        const char* prompt; // the last: never "安装包已打开"
    } cases[] = {
        {"downloaded now, mandatory", true, "请先升级再登陆"},
        {"already downloaded, mandatory", true, "请先升级再登陆"},
        {"already downloaded, optional", false, "无法自动打开安装包，请手动打开，现在也可以登陆"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_info.m_bMandatory = c.mandatory;
        setRecord(m_info);
        m_prompts->texts.clear();
        QDesktopServices::unsetUrlHandler("file"); // no file handler on this desktop
        upgradertest::ProgressWatcher watcher;

        ASSERT_TRUE(runInstall());

        EXPECT_EQ(m_prompts->texts, (QStringList{"下载安装包成功", c.prompt}));
        ASSERT_TRUE(testsupport::qtWaitUntil([&] {
            return watcher.dialog && watcher.dialog->isVisible() &&
                   watcher.dialog->findChild<QLabel*>("label")->text() ==
                       LumoUpdateProgress::PackageNotOpenedText();
        }));
        const QString where = watcher.dialog->findChild<QLabel*>("label_6")->text();
        EXPECT_TRUE(where.contains(QDir::toNativeSeparators(packagePath()))) << where.toStdString();
        EXPECT_TRUE(where.startsWith(QStringLiteral("安装包已下载到："))) << where.toStdString();
        auto* bar = watcher.dialog->findChild<QProgressBar*>("progressBar");
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(readAll(packagePath()), m_package) << "the package stays for the user";
        EXPECT_TRUE(m_opened.urls.isEmpty());
        LumoUpdateMgr::release();
    }
    EXPECT_EQ(packageFetches(), 1);
}

// Only the update host (update.ini) vouches for an update: its list, over
// HTTPS, must come from that host and port, and a package is opened only when
// that list names it with the same digest.
TEST_F(InstallRoadTest, OnlyTheUpdateHostsListVouchesForFilesAndPackages)
{
    enum class Road
    {
        Files,
        Package
    };
    enum class From
    {
        UpdateHost,
        OtherHostName,
        OtherPort
    };
    struct Case
    {
        const char* name;
        Road road;
        From list;
        bool packageListed; // the list names the package with its digest
        From package;       // where the record says the package is
        bool accepted;
    } const cases[] = {
        {"files: list from the update host", Road::Files, From::UpdateHost, false, From::UpdateHost,
         true},
        {"files: list from another HTTPS host", Road::Files, From::OtherHostName, false,
         From::UpdateHost, false},
        {"files: list from another HTTPS port", Road::Files, From::OtherPort, false,
         From::UpdateHost, false},
        {"package: listed by the update host", Road::Package, From::UpdateHost, true,
         From::UpdateHost, true},
        {"package: not listed", Road::Package, From::UpdateHost, false, From::UpdateHost, false},
        {"package: no list served", Road::Package, From::UpdateHost, false, From::UpdateHost,
         false},
        {"package: listed by another HTTPS host", Road::Package, From::OtherHostName, true,
         From::UpdateHost, false},
        {"package: listed by another HTTPS port", Road::Package, From::OtherPort, true,
         From::UpdateHost, false},
        {"package: listed, but from another HTTPS port", Road::Package, From::UpdateHost, true,
         From::OtherPort, false},
    };
    const auto at = [this](From from, const QByteArray& path) {
        QUrl url = (from == From::OtherPort ? m_lists : m_files).url(path);
        if (from == From::OtherHostName) {
            url.setHost("localhost");
        }
        return url.toString();
    };
    writeFile(bin() + "/changed.dll", "old");
    serveFile("/bin/changed.dll", "new");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts->texts.clear();
        m_opened.urls.clear();
        QFile::remove(packagePath());
        QFile::remove(helperArgsFile());
        const QByteArray list =
            c.road == Road::Files
                ? listOf(item("%VERSION%/bin", "changed.dll", "new"))
                : listOf(item("%VERSION%", c.packageListed ? "Lumo_Setup.exe" : "other.exe",
                              c.packageListed ? m_package : "x"));
        for (HttpTestServer* server : {&m_files, &m_lists}) {
            server->setResponse("/pkg/Lumo_Setup.exe", HttpResponse::file(m_package));
            server->setResponse("/v/meta.xml", std::string(c.name) == "package: no list served"
                                                   ? HttpResponse::withStatus(404)
                                                   : HttpResponse::file(list));
        }
        UpdateInfoDef info = m_info;
        info.m_bInstall = c.road == Road::Package;
        info.m_strUpdateMetaFile = at(c.list, "/v/meta.xml");
        info.m_strInstallFile = at(c.package, "/pkg/Lumo_Setup.exe");
        setRecord(info);
        m_lists.clearRequests();
        m_files.clearRequests();
        upgradertest::ProgressWatcher watcher;

        ASSERT_TRUE(runInstall());

        EXPECT_TRUE(m_lists.requests().isEmpty()) << "nothing is fetched from another port";
        if (c.road == Road::Files) {
            if (c.accepted) {
                EXPECT_TRUE(
                    testsupport::qtWaitUntil([this] { return QFile::exists(helperArgsFile()); }));
            } else {
                EXPECT_FALSE(QFile::exists(helperArgsFile()));
            }
            EXPECT_EQ(readAll(temp() + "/changed.dll"), c.accepted ? "new" : QByteArray());
        } else {
            EXPECT_EQ(m_opened.urls.size(), c.accepted ? 1 : 0);
            EXPECT_EQ(QFile::exists(packagePath()), c.accepted);
            const QStringList prompts = c.accepted ? QStringList{"下载安装包成功", "请先升级再登陆"}
                                                   : QStringList{"下载安装包失败"};
            EXPECT_EQ(m_prompts->texts, prompts);
            if (!c.accepted) {
                // The user is told in the update dialog why nothing opens.
                ASSERT_TRUE(watcher.dialog);
                EXPECT_TRUE(watcher.dialog->isVisible());
                EXPECT_TRUE(watcher.dialog->findChild<QLabel*>("label")->text().contains("未打开"));
                EXPECT_EQ(watcher.dialog->findChild<QProgressBar*>("progressBar")->value(), 0);
                EXPECT_EQ(packageFetches(), 0) << "an unvouched package is not even fetched";
            }
        }
        LumoUpdateMgr::release();
        ASSERT_TRUE(QDir(temp()).removeRecursively());
    }
}

TEST_F(InstallRoadTest, APresentPackageNobodyVouchesForIsFetchedAgain)
{
    writeFile(packagePath(), "left here by someone");
    serveList(item("%VERSION%", "Lumo_Setup.exe", m_package));
    m_files.setResponse("/pkg/Lumo_Setup.exe", HttpResponse::file(m_package));

    ASSERT_TRUE(runInstall());

    EXPECT_EQ(packageFetches(), 1);
    EXPECT_EQ(readAll(packagePath()), m_package);
    EXPECT_EQ(m_opened.urls.size(), 1);
}

TEST_F(InstallRoadTest, PackageThatFailsIsDeletedAndNeverOpened)
{
    struct Case
    {
        const char* name;
        QString packageUrl; // empty: the default, over HTTPS
        bool redirectedToHttp;
        QStringList prompts;
    } const cases[] = {
        {"digest differs from the list", {}, false, {"下载安装包成功", "下载安装包失败"}},
        {"package over plain HTTP",
         m_plain.url("/pkg/Lumo_Setup.exe").toString(),
         false,
         {"下载安装包失败"}},
        {"redirected to plain HTTP", {}, true, {"下载安装包失败"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts->texts.clear();
        m_plain.clearRequests();
        m_plain.setResponse("/pkg/Lumo_Setup.exe", HttpResponse::file(m_package));
        m_files.setResponse("/pkg/Lumo_Setup.exe",
                            c.redirectedToHttp ? HttpResponse::redirect(
                                                     m_plain.url("/pkg/Lumo_Setup.exe").toEncoded())
                                               : HttpResponse::file(m_package));
        serveList(item("%VERSION%", "Lumo_Setup.exe",
                       c.redirectedToHttp || !c.packageUrl.isEmpty() ? m_package : "other"));
        UpdateInfoDef info = m_info;
        if (!c.packageUrl.isEmpty()) {
            info.m_strInstallFile = c.packageUrl;
        }
        setRecord(info);

        ASSERT_TRUE(runInstall());

        EXPECT_EQ(m_prompts->texts, c.prompts);
        EXPECT_FALSE(QFile::exists(packagePath()));
        EXPECT_TRUE(m_opened.urls.isEmpty());
        EXPECT_EQ(packageFetches(m_plain), 0) << "nothing is fetched over plain HTTP";
        LumoUpdateMgr::release();
    }
}

TEST_F(InstallRoadTest, FailedDownloadOpensNothing)
{
    m_files.setResponse("/pkg/Lumo_Setup.exe", HttpResponse::withStatus(404));
    serveList(item("%VERSION%", "Lumo_Setup.exe", m_package));

    ASSERT_TRUE(runInstall());

    EXPECT_EQ(m_prompts->texts, QStringList{"下载安装包失败"});
    EXPECT_TRUE(m_opened.urls.isEmpty());
    EXPECT_FALSE(QFile::exists(packagePath()));
}

} // namespace
