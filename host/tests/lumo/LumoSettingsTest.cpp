// The checks of the client's two settings files: every way a file can be
// unusable gives one sentence that names the file and the key.

#include "LumoSettings.h"

#include "AnchorCardPages.h"
#include "WebApiSettings.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <testsupport/TempDir.h>
#include <unistd.h>

namespace {

// Writes small settings files into temporary folders, passes them to the two checkers and compares
// the returned problem lists with the expected wording. The table tests share check(), which
// writes the file and picks the checker, and expectProblems(), which judges the list. The later
// tests cover an unreadable file, the shipped files, and the addresses that follow once settings
// are applied. Those last ones change process-wide settings and put the defaults back at their
// end.
const char* const kGoodWebApi = "[webapi]\nhost=127.0.0.1:8090\nlookupHost=127.0.0.1\n"
                                "lookupPort=8588\nimageScheme=http\nscheme32=https\n";

struct Case
{
    const char* name;
    const char* content; // null: no file
    // Matching a part lets a row pin down only what matters to it, such as the key alone for port
    // zero.
    const char* expected; // empty: no problem; else a part of the one problem
};

// The file gets the name the program uses, because the expected messages quote it.
QStringList check(bool webApi, const testsupport::TempDir& dir, const Case& c)
{
    const std::filesystem::path file = dir.path() / (webApi ? "webapi.ini" : "update.ini");
    if (c.content) {
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the checker reads it.
        std::ofstream(file) << c.content;
    }
    const QString path = QString::fromStdString(file.string());
    return webApi ? lumo::checkWebApiSettings(path) : lumo::checkUpdateSettings(path);
}

// Demands exactly one problem, not merely a matching one, so a single mistake that is reported
// twice or sets off further complaints fails the row.
void expectProblems(const QStringList& problems, const Case& c)
{
    SCOPED_TRACE(c.name);
    if (*c.expected == '\0') {
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        return;
    }
    ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.first().contains(QString::fromUtf8(c.expected)))
        << problems.first().toStdString();
}

TEST(LumoSettingsTest, WebApiFileProblemsNameTheFileAndTheKey)
{
    // Each bad row breaks one key and keeps the rest acceptable. Only host and lookupHost are
    // required: the first row without a look-up host also lacks lookupPort, yet must give a single
    // problem. The port rows try both sides of the range 1 to 65535 with 0 and 70000, and an empty
    // caFile counts as none given.
    const Case cases[] = {
        {"good", kGoodWebApi, ""},
        {"missing", nullptr, "找不到设置文件 webapi.ini"},
        {"no look-up host", "[webapi]\nhost=h:1\n", "缺少 lookupHost"},
        {"empty host", "[webapi]\nhost=\nlookupHost=a\n", "host 的值“”不能为空"},
        {"port not a number", "[webapi]\nhost=h\nlookupHost=a\nlookupPort=abc\n",
         "lookupPort 的值“abc”应为 1 到 65535"},
        {"port out of range", "[webapi]\nhost=h\nlookupHost=a\nlookupPort=70000\n",
         "lookupPort 的值“70000”"},
        {"port zero", "[webapi]\nhost=h\nlookupHost=a\nlookupPort=0\n", "lookupPort"},
        {"bad scheme", "[webapi]\nhost=h\nlookupHost=a\nscheme5=ftp\n",
         "scheme5 的值“ftp”应为 http 或 https"},
        {"bad time-out", "[webapi]\nhost=h\nlookupHost=a\nreplyTimeoutMs=-1\n", "replyTimeoutMs"},
        {"authority file missing", "[webapi]\nhost=h\nlookupHost=a\ncaFile=tls/ca.pem\n",
         "caFile 的值“tls/ca.pem”无法使用"},
        {"authority file a folder", "[webapi]\nhost=h\nlookupHost=a\ncaFile=.\n", "cannot be read"},
        {"no authority file", "[webapi]\nhost=h\nlookupHost=a\ncaFile=\n", ""},
    };
    for (const Case& c : cases) {
        // A fresh folder for each row, so that no file from an earlier row is found by one that
        // expects none.
        testsupport::TempDir dir;
        expectProblems(check(true, dir, c), c);
    }
}

TEST(LumoSettingsTest, UpdateFileIsOptionalButItsValuesAreChecked)
{
    // Unlike the web API file, a missing update file gives no problem.
    const Case cases[] = {
        {"missing", nullptr, ""},
        {"good", "[update]\nstaticFileServer=https://127.0.0.1:8090\nclientExecutable=Lumo\n", ""},
        {"server not https", "[update]\nstaticFileServer=ftp://x\n",
         "staticFileServer 的值“ftp://x”不是 https 地址"},
        // The update host serves nothing over plain HTTP.
        {"server over plain http", "[update]\nstaticFileServer=http://127.0.0.1:8090\n",
         "staticFileServer 的值“http://127.0.0.1:8090”不是 https 地址"},
        {"executable with a path", "[update]\nclientExecutable=../bin/Lumo\n",
         "clientExecutable 的值“../bin/Lumo”应为不含路径的文件名"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        expectProblems(check(false, dir, c), c);
    }
}

TEST(LumoSettingsTest, UnreadableFileIsAProblemOfItsOwn)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    testsupport::TempDir dir;
    const std::filesystem::path file = dir.path() / "webapi.ini";
    std::ofstream(file) << kGoodWebApi;
    // The content is good and the file exists, so the only thing left to report is that it cannot
    // be opened. Removing the permissions has to come after the writing.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    const QStringList problems = lumo::checkWebApiSettings(QString::fromStdString(file.string()));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains(QStringLiteral("无法读取设置文件 webapi.ini")));
}

TEST(LumoSettingsTest, ShippedDefaultsAreGood)
{
    // The macro must expand to a string literal, as QStringLiteral accepts nothing else.
    EXPECT_TRUE(lumo::checkWebApiSettings(QStringLiteral(KORA_SHIPPED_WEBAPI_INI)).isEmpty());
    EXPECT_TRUE(lumo::checkUpdateSettings(QStringLiteral(KORA_SHIPPED_UPDATE_INI)).isEmpty());
}

// Every kind carries the session token (or the update account's), so a
// client started with the shipped file must send none of them in clear.
TEST(LumoSettingsTest, ShippedDefaultsSendEveryKindAndPictureOverHttps)
{
    // Starts from the defaults, so that values applied by an earlier test cannot stand in for keys
    // the shipped file leaves out.
    WebApiSettings::resetToDefaults();
    ASSERT_TRUE(WebApiSettings::loadFile(QStringLiteral(KORA_SHIPPED_WEBAPI_INI)));
    // Both ends are included, so a new request kind is covered once the last-kind constant moves
    // with it.
    for (int kind = kFirstHttpRequestType; kind <= kLastHttpRequestType; ++kind) {
        EXPECT_EQ(WebApiSettings::requestUrl(kind).scheme(), QStringLiteral("https"))
            << "kind " << kind;
    }
    EXPECT_TRUE(
        WebApiSettings::imageUrl(QStringLiteral("a.png")).startsWith(QStringLiteral("https://")));
    WebApiSettings::resetToDefaults();
}

// The anchor card's contract page goes to the lobby's user-centre host, not
// to a host made up from the web API host's name.
TEST(LumoSettingsTest, TheContractPageLivesOnTheLobbysUserCentreHost)
{
    WebApiSettings::Values values = WebApiSettings::defaults();
    values.webApiHost = QStringLiteral("127.0.0.1:4443");
    WebApiSettings::apply(values);
    lumo::applyPageHosts();
    EXPECT_EQ(hostcard::contractPageAddress(),
              QStringLiteral("https://127.0.0.1:4443/live/Anchor/channellist"));
    // The page host is kept apart from the web API settings, so resetting those alone would leave
    // it set for later tests.
    hostcard::setUserCentreHost(QString());
    WebApiSettings::resetToDefaults();
}

} // namespace
