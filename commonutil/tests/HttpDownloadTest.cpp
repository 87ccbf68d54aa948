// Resumable downloads: the .tmp/.cfg rules, ranges, redirects, progress,
// replaced targets, refused names and addresses, HTTPS.

#include "DownloadTestSupport.h"

#include <QFileInfo>

namespace {

using downloadtest::DownloadFixture;
using downloadtest::RecordingProgress;
using downloadtest::randomBytes;
using downloadtest::readFile;
using downloadtest::writeFile;
using testsupport::HttpResponse;

// Runs downloads against a loopback server and judges them by the return code (0 done, 1 failed),
// the files in the folder and the requests the server recorded. A download sends a HEAD, then a
// GET, and collects the body in a .tmp file with a .cfg file beside it that holds the server's
// size and time. Both are gone once the target is complete. The resume tests first call
// interruptAfter to leave such a pair, then set a response for /files/pic.png and download again
// into the same folder.
constexpr int kSize = 200 * 1024;

class HttpDownloadTest : public DownloadFixture
{
protected:
    // Serves the file cut after `cut` bytes of the body and runs one download
    // that fails: the .tmp and .cfg pair of "pic.png" is left for a resume.
    // The broken transfer uses a path of its own, so that a request the
    // network layer repeats on its own never counts as one of the next
    // download's requests (which use /files/pic.png: the same local name).
    void interruptAfter(const QByteArray& content, qint64 cut)
    {
        // The time matters as much as the content: a later response must repeat both size and time
        // for the pair to be resumed.
        HttpResponse broken = HttpResponse::file(content, fixedTime());
        broken.cutAfter = cut;
        m_server.setResponse("/cut/pic.png", broken);
        ASSERT_EQ(download(QStringLiteral("/cut/pic.png")), 1);
        // The length of this file decides where a resume starts: a cut at 7777 leads to
        // "bytes=7777-" in the next GET.
        ASSERT_EQ(readFile(target(QStringLiteral("pic.png.tmp"))), content.left(cut));
        ASSERT_TRUE(QFile::exists(target(QStringLiteral("pic.png.cfg"))));
        // Without this the tests that look at the first request or at the whole list would see
        // those of the broken transfer.
        m_server.clearRequests();
    }
};

TEST_F(HttpDownloadTest, DownloadsIntoTheFolderUnderTheAddressName)
{
    const QByteArray content = randomBytes(kSize, 1);
    m_server.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));

    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);

    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
    // The listing includes hidden files and folders, so a single entry shows that neither .tmp nor
    // .cfg was left behind.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("pic.png")});
    EXPECT_EQ(m_server.requests().first().method, QByteArray("HEAD"));
    const auto ranges = rangesOfGets("/files/pic.png");
    ASSERT_FALSE(ranges.isEmpty());
    // rangesOfGets gives an empty entry for a GET without a Range header. Equal counts therefore
    // mean that no GET asked for a part, however often it was repeated.
    EXPECT_EQ(ranges.count(QByteArray()), ranges.size());
}

TEST_F(HttpDownloadTest, InterruptedDownloadKeepsDataAndServerState)
{
    const QByteArray content = randomBytes(kSize, 2);
    interruptAfter(content, 5000);
    const auto state = stateOf(target(QStringLiteral("pic.png.cfg")));
    // The recorded size is the full length the server announced, 204800, not the 5000 bytes that
    // arrived.
    EXPECT_EQ(state.first, kSize);
    EXPECT_EQ(state.second, fixedTime().toSecsSinceEpoch());
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("pic.png"))));
}

TEST_F(HttpDownloadTest, ResumesWithARangeWhileSizeAndTimeAreUnchanged)
{
    const QByteArray content = randomBytes(kSize, 3);
    interruptAfter(content, 7777);
    // The broken transfer came from /cut/pic.png, this one from /files/pic.png. The pair is still
    // found because it belongs to the local name and not to the address.
    m_server.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));

    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);

    // The file can match only if the bytes from 7777 on were added directly behind the 7777
    // already on disk.
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("pic.png")});
    EXPECT_EQ(m_server.requests("/files/pic.png").first().method, QByteArray("HEAD"));
    const auto ranges = rangesOfGets("/files/pic.png");
    ASSERT_FALSE(ranges.isEmpty());
    EXPECT_EQ(ranges.count(QByteArray("bytes=7777-")), ranges.size());
}

TEST_F(HttpDownloadTest, StartsAgainWhenTheServerFileChanged)
{
    // One difference is enough to give up the old data, so size and time are each changed alone
    // before both are changed together.
    const struct
    {
        const char* name;
        int newSize;
        int secondsLater;
    } cases[] = {
        {"other size", kSize + 10, 0},
        {"other time", kSize, 60},
        {"both", kSize / 2, 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left a finished pic.png, and interruptAfter does not remove it. Without
        // this step an old target could be taken for a result of this round.
        QFile::remove(target(QStringLiteral("pic.png")));
        interruptAfter(randomBytes(kSize, 4), 4000);
        // Another seed gives other bytes, so 4000 old bytes kept at the front would make the
        // comparison below fail.
        const QByteArray changed = randomBytes(c.newSize, 5);
        m_server.setResponse("/files/pic.png", HttpResponse::file(changed, fixedTime(c.secondsLater)));

        ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);

        EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), changed);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("pic.png")});
        // Probe, then a fresh HEAD for the new state file and a GET from 0.
        const auto requests = m_server.requests("/files/pic.png");
        // Two HEADs and one GET are the least possible; a repeated GET may add to them, so the
        // number is not checked exactly.
        ASSERT_GE(requests.size(), 3);
        EXPECT_EQ(requests.at(0).method, QByteArray("HEAD"));
        EXPECT_EQ(requests.at(1).method, QByteArray("HEAD"));
        const auto ranges = rangesOfGets("/files/pic.png");
        ASSERT_FALSE(ranges.isEmpty());
        EXPECT_EQ(ranges.count(QByteArray()), ranges.size());
    }
}

TEST_F(HttpDownloadTest, APairTheServerGivesNoLengthForIsKeptAndNothingIsDownloaded)
{
    const QByteArray content = randomBytes(kSize, 6);
    interruptAfter(content, 3000);
    HttpResponse noLength = HttpResponse::file(content, fixedTime());
    // The time still matches here, which shows that a matching time alone does not allow a resume.
    noLength.sendLength = false;
    m_server.setResponse("/files/pic.png", noLength);

    // Without a length the part on disk cannot be checked against the
    // server's file: the attempt fails and the pair waits, attempt after
    // attempt, until the server measures its file again (or the pair goes).
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(download(QStringLiteral("/files/pic.png")), 1);
        EXPECT_EQ(readFile(target(QStringLiteral("pic.png.tmp"))), content.left(3000));
        EXPECT_TRUE(QFile::exists(target(QStringLiteral("pic.png.cfg"))));
        EXPECT_FALSE(QFile::exists(target(QStringLiteral("pic.png"))));
    }
    // Both attempts stopped after asking with HEAD, so no body was requested that could have
    // touched the pair.
    EXPECT_TRUE(rangesOfGets("/files/pic.png").isEmpty());

    m_server.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));
    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
    // The offset shows that the 3000 bytes outlived both failed attempts and were used, not
    // fetched again.
    EXPECT_EQ(rangesOfGets("/files/pic.png").last(), QByteArray("bytes=3000-"));
}

TEST_F(HttpDownloadTest, NoLengthAtAllStillDownloads)
{
    const QByteArray content = randomBytes(kSize, 7);
    // Unlike in the test before, there is no pair on disk that would have to be checked, so a
    // missing length and a missing time do not stop the download.
    HttpResponse noLength = HttpResponse::file(content, QDateTime());
    noLength.sendLength = false;
    m_server.setResponse("/files/pic.png", noLength);
    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
}

TEST_F(HttpDownloadTest, StateFileRecordsNoLengthAndNoTimeAsTheirDefaults)
{
    // HEAD and GET differ on purpose. The HEAD lacks length and time, which is what the state file
    // should show, and the GET breaks after 100 bytes so that the state file stays on disk to be
    // read.
    HttpResponse bareHead = HttpResponse::file(randomBytes(kSize, 8), QDateTime());
    bareHead.sendLength = false;
    HttpResponse brokenGet = HttpResponse::file(randomBytes(kSize, 8), QDateTime());
    brokenGet.cutAfter = 100;
    // The handler refers to local variables of this test, so it must not be called after the test
    // body has ended.
    m_server.setHandler("/files/pic.png", [&](const testsupport::HttpRequestRecord& request) {
        return request.method == "HEAD" ? bareHead : brokenGet;
    });
    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 1);
    const auto state = stateOf(target(QStringLiteral("pic.png.cfg")));
    // The broken GET does announce a length, so 0 shows that the size is taken from the HEAD
    // answer. As stateOf gives -1 for a missing key, it also shows that the key was written.
    EXPECT_EQ(state.first, 0);
    EXPECT_EQ(state.second, 4294967295LL);
}

TEST_F(HttpDownloadTest, ARangeAnsweredWithTheWholeFileStartsTheFileAgain)
{
    const QByteArray content = randomBytes(kSize, 9);
    interruptAfter(content, 6000);
    HttpResponse noRanges = HttpResponse::file(content, fixedTime());
    noRanges.ranges = false; // answers 200 with the whole body
    m_server.setResponse("/files/pic.png", noRanges);

    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);
    // Adding the whole body behind the 6000 bytes on disk would give 210800 bytes instead of
    // 204800. The old part has to be dropped when the answer is 200.
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
    // The last request still carries the Range header, so the full body of that same answer was
    // used and no further GET without a range was sent.
    EXPECT_EQ(m_server.requests("/files/pic.png").last().header("Range"),
              QByteArray("bytes=6000-"));
}

TEST_F(HttpDownloadTest, APartThatStartsElsewhereIsRefusedAndDiscarded)
{
    const QByteArray content = randomBytes(kSize, 10);
    interruptAfter(content, 6000);
    // The probe sees the same file; the GET answers a part from byte 10.
    const HttpResponse head = HttpResponse::file(content, fixedTime());
    // The part is consistent in itself: 204790 bytes, announced as bytes 10 to 204799 of 204800.
    // Its start alone disagrees with the 6000 that was asked for, so the start in Content-Range
    // has to be compared with the request.
    HttpResponse wrongPart = HttpResponse::withStatus(206, content.mid(10));
    wrongPart.headers.append(qMakePair(QByteArray("Content-Range"),
                                       "bytes 10-" + QByteArray::number(kSize - 1) + "/" +
                                           QByteArray::number(kSize)));
    m_server.setHandler("/files/pic.png", [&](const testsupport::HttpRequestRecord& request) {
        return request.method == "HEAD" ? head : wrongPart;
    });

    EXPECT_EQ(download(QStringLiteral("/files/pic.png")), 1);
    // Data that cannot be continued is not kept for another try.
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(QLatin1Char(' ')).toStdString();

    m_server.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));
    // With the pair gone, this download starts from nothing and is not held up by the refused
    // part.
    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
}

TEST_F(HttpDownloadTest, ALoneDataOrStateFileIsDiscarded)
{
    const QByteArray content = randomBytes(kSize, 11);
    m_server.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));
    // Neither file is of use alone: data without a state cannot be compared with the server's
    // file, and a state without data leaves nothing to continue.
    for (const char* leftover : {"pic.png.tmp", "pic.png.cfg"}) {
        SCOPED_TRACE(leftover);
        // The fixture only names the folder and does not create it, and writeFile cannot open a
        // file in a missing one. In the second round the folder exists already, which mkpath
        // accepts.
        QDir().mkpath(folder());
        QFile::remove(target(QStringLiteral("pic.png")));
        // The same text serves both rounds. As .cfg it is a readable state with size 5, and as
        // .tmp it is wrong data that would spoil the result if it were continued.
        writeFile(target(QString::fromLatin1(leftover)), "[cfg]\nsize=5\nstamp=1\n");
        m_server.clearRequests();

        ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);
        EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("pic.png")});
        EXPECT_FALSE(m_server.requests().last().hasHeader("Range"));
    }
}

TEST_F(HttpDownloadTest, AnUnreachableServerKeepsThePairForLater)
{
    const QByteArray content = randomBytes(kSize, 12);
    interruptAfter(content, 9000);
    // The address is taken before close(), and the call below goes to the manager directly,
    // because download() would build the address from the closed server.
    const QString address = url(QStringLiteral("/files/pic.png"));
    m_server.close();

    EXPECT_EQ(m_manager.AddHttpDownTask(address, folder(), nullptr), 1);
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png.tmp"))), content.left(9000));
    EXPECT_TRUE(QFile::exists(target(QStringLiteral("pic.png.cfg"))));

    // Once a server answers again, the download resumes where it stopped.
    testsupport::HttpTestServer again;
    ASSERT_TRUE(again.start());
    again.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));
    ASSERT_EQ(m_manager.AddHttpDownTask(again.url(QStringLiteral("/files/pic.png")).toString(),
                                        folder(), nullptr),
              0);
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
    // The offset equals the 9000 bytes kept through the failed attempt.
    EXPECT_EQ(again.requests().last().header("Range"), QByteArray("bytes=9000-"));
}

TEST_F(HttpDownloadTest, AnErrorAnswerNeverReachesTheFile)
{
    m_server.setResponse("/files/pic.png", HttpResponse::withStatus(404, "no such picture"));
    EXPECT_EQ(download(QStringLiteral("/files/pic.png")), 1);
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("pic.png"))));
    // readFile gives an empty array for a missing file as well as for an empty one, so either is
    // accepted. The text of the 404 answer must not be there, as a later resume would build on it.
    EXPECT_TRUE(readFile(target(QStringLiteral("pic.png.tmp"))).isEmpty());
}

TEST_F(HttpDownloadTest, FollowsAtMostFiveRedirects)
{
    const QByteArray content = randomBytes(kSize, 13);
    m_server.setResponse("/real/pic.png", HttpResponse::file(content, fixedTime()));
    const struct
    {
        int hops;
        bool absolute;
        int expected;
    } cases[] = {{1, false, 0}, {1, true, 0}, {5, false, 0}, {6, false, 1}, {6, true, 1}};
    // Five hops are the last number that works and six the first that fails. Relative and absolute
    // locations are both tried, as they must count alike.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hops << " hops, absolute " << c.absolute);
        // A finished file or a .tmp from the round before would otherwise influence this one.
        QDir(folder()).removeRecursively();
        // /hop/N/pic.png redirects to /hop/N-1/pic.png, /hop/1 to the file.
        for (int n = 1; n <= c.hops; ++n) {
            // With 6 hops the chain runs from /hop/6 down to /hop/1 and then to /real/pic.png,
            // which makes six redirects. Each address ends in pic.png, so the local name is the
            // same throughout.
            const QByteArray next =
                n == 1 ? QByteArray("/real/pic.png") : "/hop/" + QByteArray::number(n - 1) + "/pic.png";
            const QByteArray location =
                c.absolute ? m_server.url(QString::fromLatin1(next)).toEncoded() : next;
            // Odd steps answer 302 and even steps 301, so a longer chain mixes both kinds.
            m_server.setResponse("/hop/" + QByteArray::number(n) + "/pic.png",
                                 HttpResponse::redirect(location, n % 2 ? 302 : 301));
        }
        const int result = download(QStringLiteral("/hop/%1/pic.png").arg(c.hops));
        EXPECT_EQ(result, c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
            EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("pic.png")});
        } else {
            EXPECT_FALSE(QFile::exists(target(QStringLiteral("pic.png"))));
            // The redirect bodies never reached the data file.
            EXPECT_TRUE(readFile(target(QStringLiteral("pic.png.tmp"))).isEmpty());
        }
    }
}

TEST_F(HttpDownloadTest, RedirectsLeaveHttpAndHttpsNever)
{
    for (const char* location : {"file:///etc/hostname", "ftp://127.0.0.1/pic.png"}) {
        SCOPED_TRACE(location);
        m_server.setResponse("/files/pic.png", HttpResponse::redirect(location));
        // The first address is plain http and passes the check made at the start. The refusal has
        // to come from looking at the redirect's target too.
        EXPECT_EQ(download(QStringLiteral("/files/pic.png")), 1);
        EXPECT_FALSE(QFile::exists(target(QStringLiteral("pic.png"))));
    }
}

TEST_F(HttpDownloadTest, SameHostRedirectsStayOnTheFirstHostAndNeverLeaveHttps)
{
    testsupport::HttpTestServer secure(testsupport::HttpTestServer::Scheme::Https);
    ASSERT_TRUE(secure.start());
    // The https rows can succeed only while this certificate is trusted, so the object has to live
    // as long as the loop below.
    const testsupport::ScopedSslTrust trust(secure.certificate());
    const QByteArray content = randomBytes(kSize, 31);
    m_server.setResponse("/real/pic.png", HttpResponse::file(content, fixedTime()));
    secure.setResponse("/real/pic.png", HttpResponse::file(content, fixedTime()));
    QUrl otherName = m_server.url(QStringLiteral("/real/pic.png"));
    // "localhost" leads to the same server but is written differently. SameHost compares the host
    // as text, so this redirect is refused although the machine is the same.
    otherName.setHost(QStringLiteral("localhost"));

    using Redirects = HttpDownLoadMgr::Redirects;
    // SameHost allows a step up from http to https but refuses the way back, even on one host. The
    // two servers run side by side on that host and so have different ports, which means that a
    // change of port does not count as a change of host.
    const struct
    {
        const char* name;
        testsupport::HttpTestServer* first;
        QByteArray location;
        int any;      // result with Redirects::Any
        int sameHost; // result with Redirects::SameHost
    } cases[] = {
        {"same host, relative", &m_server, "/real/pic.png", 0, 0},
        {"other host name", &m_server, otherName.toEncoded(), 0, 1},
        {"https to http", &secure, m_server.url(QStringLiteral("/real/pic.png")).toEncoded(), 0, 1},
        {"http to https on the same host", &m_server,
         secure.url(QStringLiteral("/real/pic.png")).toEncoded(), 0, 0},
    };
    for (const auto& c : cases) {
        for (const Redirects rule : {Redirects::Any, Redirects::SameHost}) {
            SCOPED_TRACE(testing::Message() << c.name << (rule == Redirects::Any ? " any" : " same"));
            // Each rule gets an empty folder. Otherwise the pic.png fetched under Any would still
            // be there when SameHost is expected to leave none.
            QDir(folder()).removeRecursively();
            c.first->setResponse("/moved/pic.png", HttpResponse::redirect(c.location));
            const int result = m_manager.AddHttpDownTask(
                c.first->url(QStringLiteral("/moved/pic.png")).toString(), folder(), nullptr, rule);
            EXPECT_EQ(result, rule == Redirects::Any ? c.any : c.sameHost);
            // The target must exist exactly when the call reports success, so a refused redirect
            // leaves no pic.png.
            EXPECT_EQ(QFile::exists(target(QStringLiteral("pic.png"))), result == 0);
        }
    }
}

TEST_F(HttpDownloadTest, ReportsProgressInOrder)
{
    const QByteArray content = randomBytes(kSize, 14);
    m_server.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));
    RecordingProgress progress;
    ASSERT_EQ(download(QStringLiteral("/files/pic.png"), &progress), 0);

    const QStringList calls = progress.calls();
    // The shortest possible sequence is show, range, one value and hide. The checks by position
    // below rely on these four.
    ASSERT_GE(calls.size(), 4) << calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(calls.first(), QStringLiteral("show"));
    EXPECT_EQ(calls.at(1), QStringLiteral("range:%1").arg(kSize));
    EXPECT_EQ(calls.at(calls.size() - 2), QStringLiteral("value:%1").arg(kSize));
    EXPECT_EQ(calls.last(), QStringLiteral("hide"));
    int previous = -1;
    // The loop leaves out show and range at the front and hide at the end. What lies between must
    // be values that never fall; the same value may come twice.
    for (int i = 2; i < calls.size() - 1; ++i) {
        ASSERT_TRUE(calls.at(i).startsWith(QLatin1String("value:"))) << calls.at(i).toStdString();
        // The number starts after the six characters of "value:".
        const int value = calls.at(i).mid(6).toInt();
        EXPECT_GE(value, previous);
        previous = value;
    }
}

TEST_F(HttpDownloadTest, AResumedDownloadReportsTheRemainingSize)
{
    const QByteArray content = randomBytes(kSize, 15);
    interruptAfter(content, 10000);
    m_server.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));
    RecordingProgress progress;
    ASSERT_EQ(download(QStringLiteral("/files/pic.png"), &progress), 0);
    const QStringList calls = progress.calls();
    ASSERT_GE(calls.size(), 4);
    EXPECT_EQ(calls.at(0), QStringLiteral("show"));
    // Range and values count the bytes of this run alone: 204800 minus the 10000 on disk gives
    // 194800. A receiver that expects the full file size would never reach its end.
    EXPECT_EQ(calls.at(1), QStringLiteral("range:%1").arg(kSize - 10000));
    EXPECT_EQ(calls.at(calls.size() - 2), QStringLiteral("value:%1").arg(kSize - 10000));
    EXPECT_EQ(calls.last(), QStringLiteral("hide"));
}

TEST_F(HttpDownloadTest, AFailedDownloadStillHidesItsProgressOnce)
{
    HttpResponse broken = HttpResponse::file(randomBytes(kSize, 16), fixedTime());
    broken.cutAfter = 1000;
    m_server.setResponse("/files/pic.png", broken);
    RecordingProgress progress;
    ASSERT_EQ(download(QStringLiteral("/files/pic.png"), &progress), 1);
    const QStringList calls = progress.calls();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), QStringLiteral("show"));
    EXPECT_EQ(calls.last(), QStringLiteral("hide"));
    // A receiver that was shown must be hidden exactly once, also when the transfer breaks, or its
    // display would stay open.
    EXPECT_EQ(calls.count(QStringLiteral("hide")), 1);
    // The range call may be missing after a failure, but it must not come twice.
    EXPECT_LE(calls.filter(QStringLiteral("range:")).size(), 1);
}

TEST_F(HttpDownloadTest, ANewDownloadReplacesAnExistingTarget)
{
    QDir().mkpath(folder());
    // A finished target has no .tmp or .cfg beside it, so it is not taken for a part to continue;
    // the new content takes its place as a whole.
    writeFile(target(QStringLiteral("pic.png")), "old picture");
    const QByteArray content = randomBytes(kSize, 17);
    m_server.setResponse("/files/pic.png", HttpResponse::file(content, fixedTime()));

    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), content);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("pic.png")});
}

TEST_F(HttpDownloadTest, RefusesAddressesWithoutASafeNameOrScheme)
{
    const QString base = m_server.url(QString()).toString();
    const QString refused[] = {
        QString(),
        base + QStringLiteral("/files/"),
        base + QStringLiteral("/files/.."),
        base + QStringLiteral("/files/%2e%2e"),
        base + QStringLiteral("/files/bad%00name"),
        QStringLiteral("ftp://127.0.0.1/pic.png"),
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("pic.png"),
    };
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(m_manager.AddHttpDownTask(address, folder(), nullptr), 1);
    }
    // The refusal comes before any traffic, so not even a HEAD is sent. The listing is also empty
    // when the folder was never created.
    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(HttpDownloadTest, AnEncodedPathCannotLeaveTheFolder)
{
    const QByteArray content = randomBytes(1000, 18);
    // The request keeps the escapes and matches this path as it is written. They are decoded for
    // the local name alone, where "../../escape.txt" is cut to "escape.txt".
    m_server.setResponse("/files/..%2F..%2Fescape.txt", HttpResponse::file(content));
    ASSERT_EQ(download(QStringLiteral("/files/..%2F..%2Fescape.txt")), 0);
    EXPECT_EQ(readFile(target(QStringLiteral("escape.txt"))), content);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("escape.txt")});
    // folder() is the "files" folder inside m_dir, so a name that kept one step up would end at
    // this path.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_dir.str()) + QStringLiteral("/escape.txt")));
}

TEST_F(HttpDownloadTest, CreatesOneMissingFolderLevelOnly)
{
    m_server.setResponse("/files/pic.png", HttpResponse::file("data"));
    // Nothing has created folder() yet, so this path lacks two levels. The order counts: after a
    // successful download folder() would exist, and one missing level would be created.
    const QString twoLevels = folder() + QStringLiteral("/deeper");
    EXPECT_EQ(m_manager.AddHttpDownTask(url(QStringLiteral("/files/pic.png")), twoLevels, nullptr), 1);
    EXPECT_FALSE(QFileInfo::exists(twoLevels));

    ASSERT_EQ(download(QStringLiteral("/files/pic.png")), 0);
    EXPECT_EQ(readFile(target(QStringLiteral("pic.png"))), QByteArray("data"));
}

// Stands apart from DownloadFixture because its server speaks https. Nothing is started in
// advance, so the test starts the server itself, and files go straight into m_dir, which already
// exists.
class HttpsDownloadTest : public ::testing::Test
{
protected:
    testsupport::TempDir m_dir;
    testsupport::HttpTestServer m_server{testsupport::HttpTestServer::Scheme::Https};
    HttpDownLoadMgr m_manager;
};

TEST_F(HttpsDownloadTest, DownloadsFromATrustedServerOnly)
{
    ASSERT_TRUE(m_server.start()) << "no test certificate";
    const QByteArray content = randomBytes(kSize, 19);
    m_server.setResponse("/secure/pic.png", HttpResponse::file(content));
    const QString folder = QString::fromStdString(m_dir.str());
    const QString address = m_server.url(QStringLiteral("/secure/pic.png")).toString();

    // Verification stays on: an unknown certificate fails the download.
    EXPECT_EQ(m_manager.AddHttpDownTask(address, folder, nullptr), 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/pic.png")));

    // A network access object remembers a failed handshake with a server, so
    // the trusted attempt uses a manager of its own.
    testsupport::ScopedSslTrust trust(m_server.certificate());
    HttpDownLoadMgr trusting;
    // The address and the folder are the same as in the refused attempt, so the trusted
    // certificate and the new manager make the difference.
    ASSERT_EQ(trusting.AddHttpDownTask(address, folder, nullptr), 0);
    EXPECT_EQ(readFile(folder + QStringLiteral("/pic.png")), content);
}

} // namespace
