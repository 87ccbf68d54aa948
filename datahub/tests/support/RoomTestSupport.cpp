/*
 * Runs the room's data manager against a fake network journal and records what its signal hub
 * emits. A test fires a callback through the fixture, waits for the worker and the picture
 * downloads to finish, then queries the log or the journal. HubSignalLog receives signals through
 * hand-numbered slots handled in qt_metacall, so it needs no slot declared per signal. Emissions
 * may arrive from several threads, so the list is guarded by a mutex and queries work on a copy.
 */
#include "RoomTestSupport.h"

#include "DataManager.h"
#include "ShowDataManagerTestAccess.h"
#include "WebApiSettings.h"
#include "show/ShowSeCodeLink.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace roomtest {

HubSignalLog::HubSignalLog(QObject* source) : m_source(source)
{
    const QMetaObject* meta = source->metaObject();
    // Slot ids start after QObject's own methods, because QObject::qt_metacall subtracts that
    // count. The third signal connected has id slotBase + 2, which arrives as 2 and selects
    // m_signalIndexes[2].
    const int slotBase = QObject::staticMetaObject.methodCount();
    // Starting at the offset leaves out inherited signals such as destroyed().
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() != QMetaMethod::Signal) {
            continue;
        }
        const int slotId = slotBase + static_cast<int>(m_signalIndexes.size());
        m_signalIndexes.push_back(i);
        // Direct: recorded on the emitting thread, in emission order.
        QMetaObject::connect(source, i, this, slotId, Qt::DirectConnection);
    }
}

HubSignalLog::~HubSignalLog()
{
    QObject::disconnect(m_source, nullptr, this, nullptr);
}

int HubSignalLog::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    // A negative id afterwards means that QObject handled the call itself.
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    if (id < static_cast<int>(m_signalIndexes.size())) {
        const QMetaMethod method = m_source->metaObject()->method(m_signalIndexes[id]);
        Emission emission;
        emission.name = method.name();
        emission.signature = method.methodSignature();
        for (int p = 0; p < method.parameterCount(); ++p) {
            const int type = method.parameterType(p);
            // Reference parameters and types unknown to the meta-type system become invalid
            // variants, which keeps the other arguments at their own positions. arguments[0] is
            // the place for the return value, so parameter p is at p + 1. The variant copies the
            // value, since the pointers are good only during the emission.
            const bool reference = method.parameterTypes().at(p).endsWith('&');
            emission.args.append(type == QMetaType::UnknownType || reference
                                     ? QVariant()
                                     : QVariant(type, arguments[p + 1]));
        }
        // Locked only for the append; the decoding above uses locals and the index table, which is
        // filled in the constructor.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_emissions.push_back(std::move(emission));
    }
    // Follows the qt_metacall convention of taking off the ids handled here, so a handled id comes
    // back negative.
    return id - static_cast<int>(m_signalIndexes.size());
}

std::vector<Emission> HubSignalLog::emissions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_emissions;
}

std::vector<QByteArray> HubSignalLog::names() const
{
    std::vector<QByteArray> result;
    for (const Emission& emission : emissions()) {
        result.push_back(emission.name);
    }
    return result;
}

std::vector<QByteArray> HubSignalLog::namesAmong(const std::vector<QByteArray>& wanted) const
{
    std::vector<QByteArray> result;
    for (const Emission& emission : emissions()) {
        // Keeps emission order and repeats; the order of wanted has no effect.
        if (std::find(wanted.begin(), wanted.end(), emission.name) != wanted.end()) {
            result.push_back(emission.name);
        }
    }
    return result;
}

int HubSignalLog::count(const QByteArray& name) const
{
    int n = 0;
    for (const Emission& emission : emissions()) {
        n += emission.name == name ? 1 : 0;
    }
    return n;
}

QVariantList HubSignalLog::args(const QByteArray& name, int index) const
{
    for (const Emission& emission : emissions()) {
        // The index counts down only on a matching name. With index 1 the first match lowers it to
        // 0 and the second is returned. Too few matches give an empty list, just as a signal
        // without parameters does.
        if (emission.name == name && index-- == 0) {
            return emission.args;
        }
    }
    return {};
}

void HubSignalLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_emissions.clear();
}

bool HubSignalLog::waitFor(const QByteArray& name, int wanted, int timeoutMs) const
{
    // More emissions than wanted also satisfy the wait, so a test that needs an exact number must
    // check count() as well.
    return testsupport::qtWaitUntil([&] { return count(name) >= wanted; }, timeoutMs);
}

QStringList messagesOf(const QStringList& lines)
{
    QStringList result;
    for (const QString& line : lines) {
        // Cuts the prefix up to the source line number: "x Line:(40) joined" becomes "joined". A
        // line without both marks is kept whole.
        const int at = line.indexOf(QStringLiteral(" Line:("));
        const int end = at < 0 ? -1 : line.indexOf(QStringLiteral(") "), at);
        result.append(end < 0 ? line : line.mid(end + 2));
    }
    return result;
}

QStringList RoomFixture::logMessages(const QString& fileName) const
{
    return messagesOf(logLines(fileName));
}

RoomFixture::RoomFixture()
    : m_journal(std::make_shared<CoreFakeJournal>()),
      m_install(std::make_unique<CoreFakeInstall>(m_journal))
{
    DataManager::CreateInstance();
    m_manager = ShowDataManager::instance();
    m_manager->m_curUserInfo.m_nUserID = kOwnUserId;
    m_manager->m_curUserInfo.m_strNickName = QStringLiteral("self");
    m_manager->setCurrentChannelId(kChannelId);
    // Attached after the set-up above, so signals emitted by those steps are not recorded.
    m_hubLog = std::make_unique<HubSignalLog>(DataIntActGlobalSignal::instance());
    // Answers carry sequence number 1, as if each kind had been asked for
    // once; a request that fails to send stores 0 again, as in use.
    for (int key = 0; key <= 46; ++key) {
        ShowSeCodeLink::instance()->insert(key, 1);
    }
}

RoomFixture::~RoomFixture()
{
    // The managers end their threads before the log goes: a picture
    // download announces its catalogue from its own thread, and a
    // disconnection does not wait for an emission already under way, which
    // would then write into a log being destroyed.
    DataManager::release();
    ShowDataManager::release();
    m_hubLog.reset();
}

std::vector<CoreFakeCall> RoomFixture::callsOf(const std::string& operation) const
{
    std::vector<CoreFakeCall> result;
    for (const CoreFakeCall& call : m_journal->calls()) {
        if (call.operation == operation) {
            result.push_back(call);
        }
    }
    return result;
}

bool RoomFixture::waitForCalls(const std::string& operation, std::size_t count, int timeoutMs)
{
    return testsupport::qtWaitUntil([&] { return callsOf(operation).size() >= count; }, timeoutMs);
}

bool RoomFixture::waitForWorkerIdle(int timeoutMs)
{
    // The order of the three conditions matters: the downloads are looked at last, after the
    // worker is seen idle. Looked at first, they could seem finished just before the worker queued
    // another.
    return testsupport::qtWaitUntil(
        [&] {
            // The worker queues its picture downloads before its handler
            // returns, so they are seen here once it is idle.
            return ShowDataManagerTestAccess::pendingCallbackCount(*m_manager) == 0 &&
                   !ShowDataManagerTestAccess::isCallbackThreadRunning(*m_manager) &&
                   ShowDataManagerTestAccess::picturesIdle(*m_manager);
        },
        timeoutMs);
}

void RoomFixture::fire(const std::function<void(IKoraCallBackNotify&)>& callback)
{
    ASSERT_TRUE(m_journal->fireOnOwnThread(callback));
}

void RoomFixture::deliver(const std::function<void(IKoraCallBackNotify&)>& callback)
{
    // A fatal assertion in fire() returns only from fire(), so the wait below runs even then.
    fire(callback);
    ASSERT_TRUE(waitForWorkerIdle());
}

void usePictureHost(const testsupport::HttpTestServer& imageServer, const QString& installFolder)
{
    // Starts from the current settings because apply() is given a whole set; the values not
    // changed here carry over.
    WebApiSettings::Values values = WebApiSettings::current();
    values.imageHost = QStringLiteral("127.0.0.1:%1").arg(imageServer.serverPort());
    values.imageScheme = WebApiSettings::Scheme::Http;
    values.installFolder = installFolder;
    WebApiSettings::apply(values);
}

} // namespace roomtest
