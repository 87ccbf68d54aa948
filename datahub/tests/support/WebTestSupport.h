#pragma once

// Shared pieces of the web API client's tests: a reply target that records
// what replies store, a recorder of the hubs' signals in emission order, and
// a fixture with loopback HTTP and HTTPS servers that the client's settings
// point at.

#include "HttpReqAndRes.h"
#include "WebApiSettings.h"
#include "WebReplyTarget.h"
#include "WebWarningPrompt.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/HttpTestServer.h"

#include <QMetaMethod>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace webtest {

// The signed-in user of the web tests, as the forms carry it.
inline const QByteArray kUser = "5000000001";

// Keeps what replies store and the order of the calls ("storeChannelInfo",
// "registerLiveNotifyGroups", ...). Thread-safe.
class RecordingReplyTarget : public WebReplyTarget
{
public:
    void storeCurrentUserProfile(const USER_INFO& profile) override;
    void storeUserTempInfo(const USER_TEMPINFO& info) override;
    void storeProvinces(const QMap<int, QString>& provinces) override;
    void storeCities(const QMap<int, QString>& cities) override;
    void storeChannelInfo(const CHANNEL_INFO& channel) override;
    void storeManagerList(const QList<USER_INFO>& managers) override;
    bool storeAnchorLevel(qint64 userId, qint64 level, qint64 value, qint64 remaining) override;
    void storeUserPicture(qint64 userId, const QString& localPath) override;
    void storeVideoBackground(const VIDEOBACKGROUND& background) override;
    void storeVisitRecords(const QList<CHANNEL_INFO>& records) override;
    void storeProgramClasses(const QList<PROGRAM_CLASS_INFO>& classes) override;
    QString takeSearchKeys() override;
    void storeSearchUrl(const QString& url) override;
    void storeLiveNotifyAnchors(const QList<qint64>& anchorIds) override;
    void registerLiveNotifyGroups(qint64 userId, const QList<qint64>& anchorIds) override;
    void groupHeadUploaded(const QString& smallPicture) override;

    QStringList calls() const;
    // True when the call ran with the reply data lock held.
    bool calledLocked(const QString& call) const;

    // Values of the last calls.
    USER_INFO profile;
    USER_TEMPINFO tempInfo;
    QMap<int, QString> provinces;
    QMap<int, QString> cities;
    CHANNEL_INFO channel;
    QList<USER_INFO> managers;
    qint64 currentAnchorId = 0; // storeAnchorLevel applies to this anchor
    qint64 anchorLevel = 0;
    qint64 anchorValue = 0;
    qint64 anchorRemaining = 0;
    QMap<qint64, QStringList> userPictures;
    VIDEOBACKGROUND background;
    QList<CHANNEL_INFO> visitRecords;
    QList<PROGRAM_CLASS_INFO> programClasses;
    QString searchKeys;
    QString searchUrl;
    QList<qint64> liveNotifyAnchors;
    qint64 registeredUser = 0;
    QList<qint64> registeredAnchors;
    QString groupHead;

private:
    void record(const char* call);

    mutable QMutex m_mutex;
    QStringList m_calls;
    QStringList m_lockedCalls;
};

// Records the signals of the given objects in the order they are emitted,
// as "name(arg,arg)" (numbers and texts as text, other types by type name),
// on whichever thread emits them.
class SignalRecorder : public QObject
{
public:
    SignalRecorder();
    ~SignalRecorder() override;
    void watch(QObject* sender);
    QStringList signalsSeen() const;
    void clear();

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    struct Watched
    {
        QMetaMethod signal;
    };
    mutable QMutex m_mutex;
    std::vector<Watched> m_watched;
    QStringList m_seen;
};

// A warning prompt that records its texts and returns at once.
class RecordingPrompt : public WebWarningPrompt
{
public:
    explicit RecordingPrompt(std::shared_ptr<QStringList> shown) : m_shown(std::move(shown)) {}
    void showWarning(const QString& title, const QString& text) override
    {
        m_shown->append(title + QLatin1Char('|') + text);
    }

private:
    std::shared_ptr<QStringList> m_shown;
};

// A fresh working folder (logs and pictures land in it), an HTTPS and an
// HTTP loopback server, the client's settings pointed at them (web API on
// HTTPS, look-ups and pictures on HTTP), a signed-in session and a recording
// reply target. Everything is put back afterwards.
class WebApiFixture : public ::testing::Test
{
protected:
    static constexpr qint64 kUserId = 5000000001LL; // above 32 bits on purpose
    static const QString kToken;                    // holds characters a form must encode
    static const QString kUpdateAccountId;
    static const QString kUpdateToken;

    void SetUp() override;
    void TearDown() override;

    // Points every kind at the HTTP server instead (scheme setting).
    void useHttpForAllKinds();

    // The requests that reached a path of either server, oldest first.
    QList<testsupport::HttpRequestRecord> requestsTo(const QByteArray& path) const;
    // Waits until a path has received count requests.
    bool waitForRequests(const QByteArray& path, int count, int timeoutMs = 10000) const;
    // The text of a log file under "./log" (empty when absent).
    QString logText(const QString& fileName) const;
    // Every log file's text under "./log".
    QString allLogs() const;

    // The expected session fields in front of a body.
    static QByteArray sessionFields();
    static QByteArray updateFields();

    testsupport::TempDir m_folder;
    std::optional<testsupport::ScopedCurrentDir> m_inFolder;
    testsupport::HttpTestServer m_https{testsupport::HttpTestServer::Scheme::Https};
    testsupport::HttpTestServer m_http{testsupport::HttpTestServer::Scheme::Http};
    std::optional<testsupport::ScopedSslTrust> m_trust;
    std::shared_ptr<RecordingReplyTarget> m_target = std::make_shared<RecordingReplyTarget>();
    std::unique_ptr<SignalRecorder> m_signals;
};

// A loopback port that refuses connections, held (bound, not listening) for
// the object's lifetime so that no other server of a parallel test takes it.
class RefusingPort
{
public:
    RefusingPort();
    quint16 port() const;

private:
    QTcpSocket m_socket;
};

// A file's bytes; empty when it cannot be read.
QByteArray readBytes(const QString& path);


} // namespace webtest
