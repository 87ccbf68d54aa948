// Web API requests of the room's user interface: profiles, channel
// information and managers, anchor pictures and levels, the lobby's
// categories, the channel search and the room's video background. Each slot
// builds the form data of its kind and posts it through that kind's request
// object; the reply is read and announced by the request object.

#include "ShowDataManager.h"
#include "WebForm.h"
#include "WebSession.h"
#include "managers/TopicLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>

namespace {

// The channel id as the channel-change requests carry it: its low 32 bits
// taken as a signed 32-bit number.
qint64 channelIdAsInt32(qlonglong channelId)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(channelId)));
}

QByteArray compactJson(const QJsonObject& object)
{
    // QJsonObject keeps its members in ascending key order.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

void ShowDataManager::postWebForm(HttpReqAndRes& request, const QByteArray& formData)
{
    // Request objects post on the thread that owns them.
    if (QThread::currentThread() != request.thread()) {
        QMetaObject::invokeMethod(
            &request,
            [&request, formData] {
                request.SetPostData(formData);
                request.PostRequest();
            },
            Qt::QueuedConnection);
        return;
    }
    request.SetPostData(formData);
    request.PostRequest();
}

void ShowDataManager::GetCurUserInfo()
{
    postWebForm(m_webRequestManager.m_reqCurUserInfo,
                WebForm().add("userid", WebSession::userId()).encoded());
    KORA_TOPIC_LOG(QStringLiteral("curuserinfo.txt"), QStringLiteral("获取当前用户的信息请求"));
}

void ShowDataManager::GetUserInfoFun(qlonglong userId)
{
    postWebForm(m_webRequestManager.m_reqUserInfo, WebForm().add("userid", userId).encoded());
}

void ShowDataManager::GetVerifyUserInfo(qlonglong userId)
{
    postWebForm(m_webRequestManager.m_reqVerifyUserInfo, WebForm().add("userid", userId).encoded());
}

void ShowDataManager::GetUserCardInfo(qlonglong userId)
{
    postWebForm(m_webRequestManager.m_reqUserCard, WebForm().add("userid", userId).encoded());
}

void ShowDataManager::ModCurUserInfo(USER_TEMPINFO userInfo)
{
    postWebForm(m_webRequestManager.m_reqModCurUserInfo, WebForm()
                                                             .add("userID", WebSession::userId())
                                                             .add("nickName", userInfo.nickName)
                                                             .add("sign", userInfo.sign)
                                                             .encodedWithTrailingSeparator());
}

void ShowDataManager::GetChnInfo_signleFun(qlonglong channelId)
{
    postWebForm(
        m_webRequestManager.m_reqChannelInfo,
        WebForm().add("channelid", channelId).add("userID", WebSession::userId()).encoded());
}

void ShowDataManager::GetMgrList_signleFun(qlonglong channelId)
{
    postWebForm(m_webRequestManager.m_reqManagerList,
                WebForm().add("channelid", channelId).encoded());
}

void ShowDataManager::GetVideoBackpic(qlonglong channelId)
{
    postWebForm(m_webRequestManager.m_reqVideoBackground,
                WebForm().add("channelid", channelId).encoded());
}

void ShowDataManager::GetAncPicsFun(qlonglong userId)
{
    postWebForm(m_webRequestManager.m_reqAnchorPics, WebForm().add("userid", userId).encoded());
}

void ShowDataManager::GetAncLevFun(qlonglong userId)
{
    postWebForm(m_webRequestManager.m_reqAnchorLevel, WebForm().add("userid", userId).encoded());
}

void ShowDataManager::ModChnHeadFun(qlonglong channelId, int iconIndex)
{
    postWebForm(m_webRequestManager.m_reqModChannelHead,
                WebForm().add("channelid", channelId).add("iconid", iconIndex).encoded());
}

void ShowDataManager::ModChnInfoFun(qlonglong channelId, QString channelName, int type,
                                    QString description)
{
    QJsonObject object;
    object.insert(QStringLiteral("type"), type);
    object.insert(QStringLiteral("strChnDesc"), description);
    object.insert(QStringLiteral("channelname"), channelName);
    object.insert(QStringLiteral("channelid"), channelIdAsInt32(channelId));
    // Sent as UTF-8, so that names and descriptions outside Latin-1 arrive.
    postWebForm(m_webRequestManager.m_reqModChannelInfo, compactJson(object));
}

void ShowDataManager::ModChnSetFun(qlonglong channelId)
{
    QJsonObject object;
    object.insert(QStringLiteral("channelid"), channelIdAsInt32(channelId));
    postWebForm(m_webRequestManager.m_reqModChannelSet, compactJson(object));
}

void ShowDataManager::GetSubClassFun()
{
    postWebForm(m_webRequestManager.m_reqSubClass, QByteArray());
}

void ShowDataManager::GetSearchChnInfoFun(QString searchText)
{
    // The search page takes its body as it is: the search text and the
    // session fields, no standard fields in front.
    const QByteArray body = WebForm()
                                .add("keyes", QString::fromLatin1(searchText.toUtf8().toBase64()))
                                .add("token_userid", WebSession::userId())
                                .add("token", WebSession::token())
                                .add("device", QStringLiteral("6"))
                                .add("version", QStringLiteral("1"))
                                .encoded();
    HttpReqAndRes& request = m_webRequestManager.m_reqSearchChannel;
    if (QThread::currentThread() != request.thread()) {
        QMetaObject::invokeMethod(
            &request, [&request, body] { request.PostChlRequest(body); }, Qt::QueuedConnection);
        return;
    }
    request.PostChlRequest(body);
}
