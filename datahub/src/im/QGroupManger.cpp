// The singleton, the registration prompt, the queries and the group head
// upload. Requests are in QGroupManger_Requests.cpp, group answers in
// QGroupManger_Groups.cpp, member answers in QGroupManger_Members.cpp and
// group messages in QGroupManger_Messages.cpp.

#include "QGroupManger.h"

#include "DialogPlacement.h"
#include "HttpReqAndResManager.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "managers/SingletonSlot.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutexLocker>

#include <mutex>

QGroupManger* QGroupManger::m_pGroupInstance = nullptr;
QGroupManger* g_pGlobal_GroupMer = nullptr;

namespace {

datahub::detail::SingletonSlot<QGroupManger>& groupManagerSlot()
{
    static datahub::detail::SingletonSlot<QGroupManger> slot(QGroupManger::m_pGroupInstance,
                                                             &g_pGlobal_GroupMer);
    return slot;
}

class MessageBoxPrompt : public QGroupMangerPrompt
{
public:
    void showCritical(const QString& title, const QString& text) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return;
        }
        // Shown without waiting, over the window the user is in; the box
        // deletes itself when it is closed.
        auto* box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogPlacement::openOver(box, nullptr);
    }
};

} // namespace

QGroupMangerPrompt::~QGroupMangerPrompt() = default;

std::unique_ptr<QGroupMangerPrompt> makeGroupMessageBoxPrompt()
{
    return std::make_unique<MessageBoxPrompt>();
}

QGroupManger* QGroupManger::instance()
{
    // Built on the application's thread only, which owns its web requests;
    // owned through m_pGroupInstance, release() deletes it.
    return groupManagerSlot().instance([] { return new QGroupManger; });
}

bool QGroupManger::isInstance()
{
    return groupManagerSlot().existing() != nullptr;
}

void QGroupManger::release()
{
    // Its web request objects end their reading threads in its destructor;
    // a reply read meanwhile finds no manager and stores nothing.
    groupManagerSlot().release([](QGroupManger* manager) { delete manager; });
}

QGroupManger::QGroupManger()
    : QObject(nullptr), m_pHttpManager(std::make_unique<HttpReqAndResManager>()),
      m_prompt(makeGroupMessageBoxPrompt())
{}

QGroupManger::~QGroupManger() = default;

void QGroupManger::setPrompt(std::unique_ptr<QGroupMangerPrompt> prompt)
{
    std::shared_ptr<QGroupMangerPrompt> replacement =
        prompt ? std::shared_ptr<QGroupMangerPrompt>(std::move(prompt))
               : std::shared_ptr<QGroupMangerPrompt>(makeGroupMessageBoxPrompt());
    QMutexLocker locker(&m_dataMutex);
    m_prompt = std::move(replacement);
}

void QGroupManger::promptRegistrationFailure()
{
    std::shared_ptr<QGroupMangerPrompt> prompt;
    {
        QMutexLocker locker(&m_dataMutex);
        prompt = m_prompt;
    }
    const QString title = QStringLiteral("注册群失败");
    const QString text = QStringLiteral("注册感兴趣的群出错！");
    QCoreApplication* const app = QCoreApplication::instance();
    if (!app) {
        prompt->showCritical(title, text);
        return;
    }
    // Always queued to the application's thread: the network thread that
    // found the failure does not wait for the user. The prompt stays alive
    // with the queued call even if it is replaced meanwhile.
    QMetaObject::invokeMethod(
        app, [prompt, title, text] { prompt->showCritical(title, text); }, Qt::QueuedConnection);
}

// ---- Queries -----------------------------------------------------------------

QString QGroupManger::GetChatGroupName(qint64 groupId)
{
    QMutexLocker locker(&m_dataMutex);
    const auto found = m_groupInfoMap.constFind(groupId);
    return found == m_groupInfoMap.constEnd() ? QString() : found->m_strGroupName;
}

qint64 QGroupManger::GetGroupAdminId(qint64 groupId)
{
    QMutexLocker locker(&m_dataMutex);
    const auto found = m_groupInfoMap.constFind(groupId);
    if (found == m_groupInfoMap.constEnd()) {
        return 0;
    }
    qint64 owner = 0;
    for (const GroupMemberInfo& member : found->m_mapMember) {
        if (member.m_nRole == 0) {
            owner = member.m_nUserID;
        }
    }
    return owner;
}

void QGroupManger::uploadGroupHead(QByteArray picture)
{
    // Every value of the form is percent-encoded, the picture bytes too.
    QByteArray body;
    const QUserManger* const users = QUserManger::instance();
    body += "userid=" + QByteArray::number(users ? users->ownUserId() : 0) + '&';
    body += "logoid=-1&";
    body += "userpic=" + picture.toPercentEncoding();
    m_pHttpManager->m_reqUploadGroupHead.SetPostData(body);
    m_pHttpManager->m_reqUploadGroupHead.PostRequest();
}

void QGroupManger::RevuploadGroupHead(QString text)
{
    QImDataGlobalSingle::instance()->Recv_uploadGroupHead(text);
}

// ---- Locked access -------------------------------------------------------------

QMap<qint64, GROUP_INFO> QGroupManger::groups() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_groupInfoMap;
}

void QGroupManger::clearSignedInState()
{
    QMutexLocker locker(&m_dataMutex);
    m_groupInfoMap.clear();
    m_nMemberListGroupId = 0;
    m_nDropGroupId = 0;
    m_nRemarkGroupId = 0;
    m_nQuitGroupId = 0;
    m_setManagerRequest = GroupManagerRequestInfo();
    m_nMemberListMode = 0;
    m_bGroupListReceived = false;
    m_bGroupInfoReceived = false;
    m_bMemberIdListReceived = false;
    m_bGroupHistoryRequested = false;
}

bool QGroupManger::groupListReceived() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_bGroupListReceived;
}

bool QGroupManger::groupInfoReceived() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_bGroupInfoReceived;
}

bool QGroupManger::memberIdListReceived() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_bMemberIdListReceived;
}

bool QGroupManger::groupHistoryRequested() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_bGroupHistoryRequested;
}
