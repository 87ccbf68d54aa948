// The channel-list, visit-record, collection and search requests.

#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "WebForm.h"
#include "WebSession.h"

namespace {

constexpr int kCollectionRows = 100;
constexpr int kSearchPageCount = 100;

} // namespace

// The form is stored in the request before it is sent, so the two calls must stay in this order.
void QChanelDateManger::postChannelForm(HttpReqAndRes& request, const QByteArray& form)
{
    request.SetPostData(form);
    request.PostRequest();
}

// The user goes out as text under "uid"; the other forms here that name a user call the field
// "userid".
void QChanelDateManger::Post_ChnList(QString uid)
{
    postChannelForm(m_pHttpManager->m_reqChannelList, WebForm().add("uid", uid).encoded());
}

// The action decides which field goes between the user and the action: 1 sends rows=10, 2 sends
// rows=100, 3 sends the channel and 0 adds nothing. channelId is ignored for every action but 3.
void QChanelDateManger::Post_ChnRecord(qint64 userId, qint64 channelId, int action)
{
    WebForm form;
    form.add("userid", userId);
    switch (action) {
    case 0:
        break;
    case 1:
        form.add("rows", 10);
        break;
    case 2:
        form.add("rows", 100);
        break;
    case 3:
        form.add("channelid", channelId);
        break;
    default:
        // An unlisted action is still posted: 5 sends userid, rows=0 and action=5.
        form.add("rows", 0);
        break;
    }
    form.add("action", action);
    postChannelForm(m_pHttpManager->m_reqRecordList, form.encoded());
}

void QChanelDateManger::Post_Collection(qint64 userId)
{
    postChannelForm(m_pHttpManager->m_reqCollectList,
                    WebForm().add("userid", userId).add("rows", kCollectionRows).encoded());
}

// Sends the same one-field form as Post_recentChanlInfo() and Post_collectChanlInfo(); the request
// member alone sets the three apart, so they must not be merged into one.
void QChanelDateManger::Post_addChanlList(qint64 channelId)
{
    postChannelForm(m_pHttpManager->m_reqAddChannelInfo,
                    WebForm().add("channelid", channelId).encoded());
}

void QChanelDateManger::Post_recentChanlInfo(qint64 channelId)
{
    postChannelForm(m_pHttpManager->m_reqRecordChannelInfo,
                    WebForm().add("channelid", channelId).encoded());
}

void QChanelDateManger::Post_collectChanlInfo(qint64 channelId)
{
    postChannelForm(m_pHttpManager->m_reqCollectChannelInfo,
                    WebForm().add("channelid", channelId).encoded());
}

// The user is the one of the current session, not a parameter. The mark is sent for action 2 only;
// actions 0 and 1 drop it.
void QChanelDateManger::Post_RecentToCollectChn(qint64 channelId, int action, QString mark)
{
    WebForm form;
    form.add("userid", WebSession::userId()).add("channelid", channelId);
    if (action == 0 || action == 1) {
        form.add("action", action);
    } else if (action == 2) {
        form.add("channelmark", mark).add("action", action);
    } else {
        // Any other action sends the user and the channel alone.
        postChannelForm(m_pHttpManager->m_reqRecordToCollect, form.encodedWithTrailingSeparator());
        // Leaving here keeps the same request from being posted again below.
        return;
    }
    postChannelForm(m_pHttpManager->m_reqRecordToCollect, form.encoded());
}

// The first argument is ignored in favour of the session's user id. Only action 2 sends the mark
// and the action; any other value sends the user and the channel alone, with a trailing separator.
void QChanelDateManger::Post_myChanlRemark(qint64 /*unused*/, qint64 channelId, int action,
                                           QString mark)
{
    WebForm form;
    form.add("userid", WebSession::userId()).add("channelid", channelId);
    if (action != 2) {
        postChannelForm(m_pHttpManager->m_reqChannelRemark, form.encodedWithTrailingSeparator());
        return;
    }
    form.add("channelmark", mark).add("action", action);
    postChannelForm(m_pHttpManager->m_reqChannelRemark, form.encoded());
}

void QChanelDateManger::Post_Search(int type, QString keyword)
{
    // An empty keyword sends nothing, so the caller gets no reply from this call. The text is not
    // trimmed, so a single space is still searched for.
    if (keyword.isEmpty()) {
        return;
    }
    postChannelForm(m_pHttpManager->m_reqSearchInfo, WebForm()
                                                         .add("pagecount", kSearchPageCount)
                                                         .add("page", 1)
                                                         .add("type", type)
                                                         .add("keyes", keyword)
                                                         .encoded());
}

void QChanelDateManger::Post_liveNotifyUserList(qint64 userId)
{
    postChannelForm(m_pHttpManager->m_reqLiveNotifyUserList,
                    WebForm().add("userid", userId).encoded());
}

// The caller passes a finished body, which bypasses WebForm. Characters outside Latin-1 must
// already be percent-encoded, since toLatin1() cannot represent them. The request member is the
// one Post_RecentToCollectChn() uses.
void QChanelDateManger::Post_modCollNote(QString body)
{
    m_pHttpManager->m_reqRecordToCollect.PostChlRequest(body.toLatin1());
}

// As in Post_modCollNote(), the body must arrive complete and encoded.
void QChanelDateManger::Post_clearHisList(QString body)
{
    m_pHttpManager->m_reqClearHistory.PostChlRequest(body.toLatin1());
}

// The Request_ methods post nothing themselves: each calls its RecvMsg_ counterpart in
// QImDataGlobalSingle, and a text argument, where there is one, is dropped.
void QChanelDateManger::Request_ChnList(QString /*text*/)
{
    QImDataGlobalSingle::instance()->RecvMsg_ChnList();
}

void QChanelDateManger::Request_ChnRecord()
{
    QImDataGlobalSingle::instance()->RecvMsg_ChnRecord();
}

void QChanelDateManger::Request_Collection(QString /*text*/)
{
    QImDataGlobalSingle::instance()->RecvMsg_Collection();
}

void QChanelDateManger::Request_clearHisList(QString /*text*/)
{
    QImDataGlobalSingle::instance()->RecvMsg_clearHisList();
}

void QChanelDateManger::Request_collectChn(QString /*text*/)
{
    QImDataGlobalSingle::instance()->RecvMsg_collectChn();
}

void QChanelDateManger::Request_modCollNote(QString /*text*/)
{
    QImDataGlobalSingle::instance()->RecvMsg_modCollNote();
}
