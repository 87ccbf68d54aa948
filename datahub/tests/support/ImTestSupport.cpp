/*
 * Builds the managers on top of a fake network journal, takes them down again, and lets tests look
 * at the calls, sequence numbers and signals that result. The fixture installs the fake before it
 * creates the managers and empties the journal last, so a test starts with no recorded calls.
 * ImEventLog ties each signal to the number of requests made before it.
 */
#include "ImTestSupport.h"

#include "DataManager.h"
#include "ImSeCodeLink.h"
#include "KoraLoginRecords.h"
#include "ShowDataManager.h"

#include <thread>

namespace imtest {

std::string statusBytes(quint32 code)
{
    // Zeroed first, so that fields not set here have known bytes when records are compared.
    ImStatusResult_t block{};
    block.code = code;
    setText(block.msg, code == 0 ? "ok" : "unknow error");
    return bytesOf(block);
}

// journal is declared before m_install, so it already exists when the install receives it.
ImManagersTest::ImManagersTest() : journal(std::make_shared<CoreFakeJournal>()), m_install(journal)
{
    DataManager::CreateInstance();
    users = QUserManger::instance();
    groups = QGroupManger::instance();
    groups->setPrompt(std::make_unique<CountingPrompt>(prompts));
    USER_INFO profile;
    profile.m_nUserID = kOwnId;
    users->setSignedInProfile(profile);
    ShowDataManager::instance()->m_curUserInfo.m_nUserID = kRoomOwnId;
    journal->clearCalls();
}

ImManagersTest::~ImManagersTest()
{
    // The network object first (no callback after it is gone), then the
    // managers; the base class releases the rest.
    journal->setRecordHook(nullptr);
    DataManager::release();
    QGroupManger::release();
    QUserManger::release();
}

void ImManagersTest::onNetworkThread(const std::function<void()>& work)
{
    // Joined before returning, so work may capture the caller's locals by reference.
    std::thread thread(work);
    thread.join();
}

std::vector<CoreFakeCall> ImManagersTest::callsOf(const std::string& operation) const
{
    std::vector<CoreFakeCall> result;
    for (const CoreFakeCall& call : journal->calls()) {
        if (call.operation == operation) {
            result.push_back(call);
        }
    }
    return result;
}

int ImManagersTest::storedSequence(int key)
{
    int value = 0;
    ImSeCodeLink::instance()->GetSeCode(key, &value);
    return value;
}

ImEventLog::ImEventLog(std::shared_ptr<CoreFakeJournal> journal) : m_journal(std::move(journal)) {}

ImEventLog::~ImEventLog()
{
    // The connections use the sender as context and capture this log, so a sender that outlives
    // the log would otherwise call into a destroyed object.
    for (const QMetaObject::Connection& connection : m_connections) {
        QObject::disconnect(connection);
    }
}

void ImEventLog::add(const QString& name)
{
    // Read before locking, so the journal is not called with m_mutex held. With three requests
    // seen, "left" is stored as "left@3"; without a journal the number is 0.
    const std::size_t requests = m_journal ? m_journal->calls().size() : 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.append(name + QLatin1Char('@') + QString::number(requests));
}

QStringList ImEventLog::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

QStringList ImEventLog::names() const
{
    QStringList result;
    for (const QString& event : events()) {
        result.append(event.section(QLatin1Char('@'), 0, 0));
    }
    return result;
}

void ImPublicChatView::onPublicChat(qlonglong sender, QString text)
{
    shown.append(QString::number(sender) + QLatin1Char(':') + text);
    threads.append(QThread::currentThread());
}

std::vector<int> storeSnapshot()
{
    std::vector<int> values;
    // Keys 0 to 41 give 42 values, and each index equals its key; expectRequestTable() relies on
    // that.
    for (int key = 0; key <= kHighestKey; ++key) {
        int value = 0;
        ImSeCodeLink::instance()->GetSeCode(key, &value);
        values.push_back(value);
    }
    return values;
}

} // namespace imtest
