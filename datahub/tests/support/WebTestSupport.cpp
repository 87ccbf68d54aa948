/*
 * Gives the web client's tests a loopback environment and records what replies do in it.
 * WebApiFixture::SetUp() starts both servers, points WebApiSettings at their ports, signs a user
 * in and registers m_target, so that what a reply stores ends up in a RecordingReplyTarget. A test
 * then reads the stored fields, calls() and the servers' request lists. SignalRecorder adds the
 * signals of the objects passed to watch(), written down on the emitting thread. Both recorders
 * guard their lists with a mutex of their own. TearDown() puts the process-wide settings, session
 * and reply target back before the next test.
 */
#include "WebTestSupport.h"

#include "LogFlush.h"
#include "QChanelDateManger.h"
#include "QUpdateManger.h"
#include "WebForm.h"
#include "WebSession.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QVariant>

namespace webtest {

// ---- RecordingReplyTarget ---------------------------------------------------------

void RecordingReplyTarget::record(const char* call)
{
    // The lock is not recursive: a try-lock from the calling thread tells
    // whether the caller holds it (the call must not block either way).
    QMutex* dataLock = HttpReqAndRes::replyDataMutex();
    const bool lockedByCaller = !dataLock->tryLock();
    if (!lockedByCaller) {
        // A successful try-lock has taken the mutex, so it is given back at once; otherwise the
        // next reply that needs it would block.
        dataLock->unlock();
    }
    QMutexLocker locker(&m_mutex);
    m_calls.append(QString::fromLatin1(call));
    if (lockedByCaller) {
        m_lockedCalls.append(QString::fromLatin1(call));
    }
}

QStringList RecordingReplyTarget::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

// One locked call is enough: if the same method ran twice and held the lock once, this is still
// true.
bool RecordingReplyTarget::calledLocked(const QString& call) const
{
    QMutexLocker locker(&m_mutex);
    return m_lockedCalls.contains(call);
}

void RecordingReplyTarget::storeCurrentUserProfile(const USER_INFO& value)
{
    // record() takes and releases m_mutex itself, so it has to run before the locker below. QMutex
    // is not recursive by default, and calling record() under the locker would hang. The other
    // store methods keep the same order.
    record("storeCurrentUserProfile");
    QMutexLocker locker(&m_mutex);
    profile = value;
}

void RecordingReplyTarget::storeUserTempInfo(const USER_TEMPINFO& value)
{
    record("storeUserTempInfo");
    QMutexLocker locker(&m_mutex);
    tempInfo = value;
}

void RecordingReplyTarget::storeProvinces(const QMap<int, QString>& value)
{
    record("storeProvinces");
    QMutexLocker locker(&m_mutex);
    provinces = value;
}

void RecordingReplyTarget::storeCities(const QMap<int, QString>& value)
{
    record("storeCities");
    QMutexLocker locker(&m_mutex);
    cities = value;
}

void RecordingReplyTarget::storeChannelInfo(const CHANNEL_INFO& value)
{
    record("storeChannelInfo");
    QMutexLocker locker(&m_mutex);
    channel = value;
}

void RecordingReplyTarget::storeManagerList(const QList<USER_INFO>& value)
{
    record("storeManagerList");
    QMutexLocker locker(&m_mutex);
    managers = value;
}

// The call is recorded even when it is turned down. With currentAnchorId left at 0, a reply for
// user 7 returns false and leaves the three anchor values as they were.
bool RecordingReplyTarget::storeAnchorLevel(qint64 userId, qint64 level, qint64 value,
                                            qint64 remaining)
{
    record("storeAnchorLevel");
    QMutexLocker locker(&m_mutex);
    if (userId != currentAnchorId) {
        return false;
    }
    anchorLevel = level;
    anchorValue = value;
    anchorRemaining = remaining;
    return true;
}

void RecordingReplyTarget::storeUserPicture(qint64 userId, const QString& localPath)
{
    record("storeUserPicture");
    QMutexLocker locker(&m_mutex);
    // operator[] creates an empty list for a user seen for the first time. A path stored twice is
    // kept once, while calls() still shows both calls.
    QStringList& pictures = userPictures[userId];
    if (!pictures.contains(localPath)) {
        pictures.append(localPath);
    }
}

void RecordingReplyTarget::storeVideoBackground(const VIDEOBACKGROUND& value)
{
    record("storeVideoBackground");
    QMutexLocker locker(&m_mutex);
    background = value;
}

void RecordingReplyTarget::storeVisitRecords(const QList<CHANNEL_INFO>& value)
{
    record("storeVisitRecords");
    QMutexLocker locker(&m_mutex);
    visitRecords = value;
}

void RecordingReplyTarget::storeProgramClasses(const QList<PROGRAM_CLASS_INFO>& value)
{
    record("storeProgramClasses");
    QMutexLocker locker(&m_mutex);
    programClasses = value;
}

// Hands the keys out once: they are cleared under the same lock, so a second call returns an empty
// string until the test sets searchKeys again.
QString RecordingReplyTarget::takeSearchKeys()
{
    record("takeSearchKeys");
    QMutexLocker locker(&m_mutex);
    QString keys = searchKeys;
    searchKeys.clear();
    return keys;
}

void RecordingReplyTarget::storeSearchUrl(const QString& value)
{
    record("storeSearchUrl");
    QMutexLocker locker(&m_mutex);
    searchUrl = value;
}

void RecordingReplyTarget::storeLiveNotifyAnchors(const QList<qint64>& value)
{
    record("storeLiveNotifyAnchors");
    QMutexLocker locker(&m_mutex);
    liveNotifyAnchors = value;
}

void RecordingReplyTarget::registerLiveNotifyGroups(qint64 userId, const QList<qint64>& anchorIds)
{
    record("registerLiveNotifyGroups");
    QMutexLocker locker(&m_mutex);
    registeredUser = userId;
    registeredAnchors = anchorIds;
}

void RecordingReplyTarget::groupHeadUploaded(const QString& smallPicture)
{
    record("groupHeadUploaded");
    QMutexLocker locker(&m_mutex);
    groupHead = smallPicture;
}

// ---- SignalRecorder ---------------------------------------------------------------

SignalRecorder::SignalRecorder() = default;
SignalRecorder::~SignalRecorder() = default;

// Connects by method index instead of by slot, so a sender with any signals can be recorded.
// Signals inherited from QObject, such as destroyed(), lie below QObject's method count and are
// skipped.
void SignalRecorder::watch(QObject* sender)
{
    const QMetaObject* meta = sender->metaObject();
    for (int index = 0; index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        if (method.methodType() != QMetaMethod::Signal ||
            index < QObject::staticMetaObject.methodCount()) {
            continue;
        }
        QMutexLocker locker(&m_mutex);
        // The class declares no slots of its own, so the ids after QObject's methods are free to
        // use. If QObject has 5 methods, the third watched signal gets slot 7, and qt_metacall()
        // turns that back into position 2 of m_watched.
        const int slot =
            QObject::staticMetaObject.methodCount() + static_cast<int>(m_watched.size());
        m_watched.push_back({method});
        // The entry is in m_watched before the connection exists, so an emission finds its signal.
        // A direct connection runs the recorder inside the emit, which gives the true order and
        // keeps the argument pointers valid; no type list is needed because nothing is queued.
        QMetaObject::connect(sender, index, this, slot, Qt::DirectConnection, nullptr);
    }
}

QStringList SignalRecorder::signalsSeen() const
{
    QMutexLocker locker(&m_mutex);
    return m_seen;
}

// Empties the seen signals but keeps m_watched, because the existing connections carry positions
// in it.
void SignalRecorder::clear()
{
    QMutexLocker locker(&m_mutex);
    m_seen.clear();
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    // The base class handles its own ids and returns the rest reduced by its method count; a
    // negative result means that nothing is left to do here.
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    QMutexLocker locker(&m_mutex);
    if (id >= static_cast<int>(m_watched.size())) {
        return -1;
    }
    // The reference is valid only under the lock, since a watch() on another thread may make the
    // vector reallocate.
    const QMetaMethod& signal = m_watched[static_cast<size_t>(id)].signal;
    QStringList values;
    for (int i = 0; i < signal.parameterCount(); ++i) {
        const int type = signal.parameterType(i);
        // arguments[0] is the place for a return value, so parameter i is found at i + 1. The
        // QVariant copies the value.
        const QVariant value(type, arguments[i + 1]);
        const bool plain = type == QMetaType::Int || type == QMetaType::LongLong ||
                           type == QMetaType::ULongLong || type == QMetaType::UInt ||
                           type == QMetaType::Bool || type == QMetaType::QString;
        // For example, a signal with the int 3, the text "ok" and a QByteArray is recorded as
        // "name(3,ok,QByteArray)".
        values.append(plain ? value.toString() : QString::fromLatin1(QMetaType::typeName(type)));
    }
    m_seen.append(QString::fromLatin1(signal.name()) + QLatin1Char('(') +
                  values.join(QLatin1Char(',')) + QLatin1Char(')'));
    return -1;
}

// ---- WebApiFixture ----------------------------------------------------------------

const QString WebApiFixture::kToken = QStringLiteral("S3cr3t+T0k/en=&x y");
const QString WebApiFixture::kUpdateAccountId = QStringLiteral("upd-42");
const QString WebApiFixture::kUpdateToken = QStringLiteral("Upd@te Secret!");

void WebApiFixture::SetUp()
{
    // The working folder changes first, so that relative paths such as "log" lead into the
    // temporary folder from here on.
    m_inFolder.emplace(m_folder.path());
    // ASSERT_TRUE leaves SetUp() at once. gtest then skips the test body but still runs
    // TearDown(), which therefore has to cope with an m_signals that was never created.
    ASSERT_TRUE(m_https.start());
    ASSERT_TRUE(m_http.start());
    m_trust.emplace(m_https.certificate());

    // Starts from the defaults and not from the current values, so nothing an earlier test applied
    // carries over. The ports can be read only after the servers have started.
    WebApiSettings::Values values = WebApiSettings::defaults();
    values.webApiHost = QStringLiteral("127.0.0.1:%1").arg(m_https.serverPort());
    values.lookupHost = QStringLiteral("127.0.0.1");
    values.lookupPort = m_http.serverPort();
    values.imageHost = QStringLiteral("127.0.0.1:%1").arg(m_http.serverPort());
    values.imageScheme = WebApiSettings::Scheme::Http;
    values.updateAccountId = kUpdateAccountId;
    values.updateAccountToken = kUpdateToken;
    values.replyTimeoutMs = 10000;
    values.installFolder =
        QDir(QString::fromStdString(m_folder.str())).filePath(QStringLiteral("install"));
    QDir().mkpath(values.installFolder);
    WebApiSettings::apply(values);

    WebSession::setLogin(kUserId, kToken);
    HttpReqAndRes::setReplyTarget(m_target);
    m_signals = std::make_unique<SignalRecorder>();
}

void WebApiFixture::TearDown()
{
    // The two managers are released while the reply target, the session and the loopback settings
    // are still in place; those are withdrawn afterwards.
    QChanelDateManger::release();
    QUpdateManger::release();
    HttpReqAndRes::setReplyTarget(nullptr);
    WebSession::clear();
    WebApiSettings::resetToDefaults();
    m_signals.reset();
    // Let replies deleted later go before the servers do.
    QCoreApplication::processEvents();
    // processEvents() does not by itself carry out every deleteLater(), so the deferred deletions
    // are sent explicitly. The servers are members and live until the fixture is destroyed, after
    // this function.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Scheme and host have to change together, as plain HTTP sent to the HTTPS port would not be
// understood. The other values set by SetUp() are kept.
void WebApiFixture::useHttpForAllKinds()
{
    WebApiSettings::Values values = WebApiSettings::current();
    values.schemes.fill(WebApiSettings::Scheme::Http);
    values.webApiHost = QStringLiteral("127.0.0.1:%1").arg(m_http.serverPort());
    WebApiSettings::apply(values);
}

// The HTTPS server's requests come first and the HTTP server's follow, so the list gives no order
// in time between the two.
QList<testsupport::HttpRequestRecord> WebApiFixture::requestsTo(const QByteArray& path) const
{
    return m_https.requests(path) + m_http.requests(path);
}

// More than count requests also satisfy the wait; a test for an exact number has to check
// requestsTo() afterwards.
bool WebApiFixture::waitForRequests(const QByteArray& path, int count, int timeoutMs) const
{
    return testsupport::qtWaitUntil([&] { return requestsTo(path).size() >= count; }, timeoutMs);
}

QString WebApiFixture::logText(const QString& fileName) const
{
    commonutil::FlushLog(); // a line another thread is writing is complete
    QFile file(QDir(QStringLiteral("log")).filePath(fileName));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The order in which QDirIterator finds the files is not defined, so the text suits checks for
// whether something occurs, not for where.
QString WebApiFixture::allLogs() const
{
    commonutil::FlushLog();
    QString text;
    QDirIterator files(QStringLiteral("log"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            text += QString::fromUtf8(file.readAll());
        }
    }
    return text;
}

// The trailing '&' lets a test append the request's own fields directly. The token is encoded
// because it holds characters such as '&' and '='.
QByteArray WebApiFixture::sessionFields()
{
    return "token_userid=" + QByteArray::number(kUserId) +
           "&token=" + WebForm::encodeValue(kToken) + "&device=6&version=1&";
}

QByteArray WebApiFixture::updateFields()
{
    const QByteArray id = WebForm::encodeValue(kUpdateAccountId);
    return "token_userid=" + id + "&UserID=" + id + "&token=" + WebForm::encodeValue(kUpdateToken) +
           '&';
}

RefusingPort::RefusingPort()
{
    // Port 0 lets the system choose a free port, which port() then reads back.
    m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

quint16 RefusingPort::port() const
{
    return m_socket.localPort();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace webtest
