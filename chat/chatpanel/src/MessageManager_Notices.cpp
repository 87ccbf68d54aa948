// The room notices of the chat view: one fixed frame around a text made of
// fixed pieces and escaped names.

#include "ChatEmotion.h"
#include "ChatHtml.h"
#include "ChatMessageText.h"
#include "MessageManager.h"
#include "ShowDataManager.h"

#include <QStringList>

namespace {

// Names, roles, channel names and reasons pass through here before they join a notice, because
// noticeHtml puts its text into the page as markup. Without this step a nickname holding an angle
// bracket could open a tag of its own.
QString esc(const QString& text)
{
    return ChatHtml::escape(text);
}

// What the typing-limit modes 1 and 2 mean, as the notices word it.
QString typeRule(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("开启了禁止所有人打字，当前频道中黄马以下身份的人都不可以打字。");
    case 2:
        return QStringLiteral("开启了禁止游客打字，当前频道中游客身份的人都不可以打字。");
    // A mode without a wording gives an empty string, which both DisableWord forms test for. Mode
    // 0 would end here too, so they take kAllowAll for it instead of calling this function.
    default:
        return {};
    }
}

const QString kAllowAll =
    QStringLiteral("开启了允许所有人打字，当前频道中未被管理员禁言的人都可以打字了。");

// Shared ending of the DisableTalkOrWord and NoTalkOrWord sentences: true picks voice chat, false
// text chat.
QString channelText(bool voice)
{
    return voice ? QStringLiteral("使用语音聊天") : QStringLiteral("使用文字聊天");
}

} // namespace

// Wraps one notice in a single div. The text goes in as it is, so a caller must escape whatever it
// did not write itself, while ShowChannelBroadcast can pass a formatted span. An empty text still
// yields the whole frame with its picture.
QString MessageManager::noticeHtml(const QString& text)
{
    // EmbraceUserOnMicOrder searches for this picture tag character by character, so a change here
    // must be made there too or its replacement finds nothing.
    return QStringLiteral("<div class=\"mt10\"><p class=\"pl6\" style=\"word-break:break-all;\">"
                          "<img src=qrc:/ChatWidget/ico_title!/>"
                          "<i class=\"plr4\"><span class=\"col00425e\">") +
           text + QStringLiteral("</span></i></p></div>");
}

QString MessageManager::ChannelDisableWord(int type)
{
    return noticeHtml(QStringLiteral("通知：当前频道") + typeRule(type));
}

QString MessageManager::DisableWord(int type)
{
    // Mode 0 is handled first because typeRule has no wording for it.
    if (type == 0) {
        return noticeHtml(QStringLiteral("通知：你") + kAllowAll);
    }
    const QString rule = typeRule(type);
    // The prefix is added only when a rule exists, so an unknown mode gives an empty frame and not
    // half a sentence.
    return noticeHtml(rule.isEmpty() ? QString() : QStringLiteral("通知：你") + rule);
}

QString MessageManager::DisableWord(QString admin, int type)
{
    const QString rule = type == 0 ? kAllowAll : typeRule(type);
    return noticeHtml(QStringLiteral("通知：管理员[") + esc(admin) +
                      (rule.isEmpty() ? QString() : QStringLiteral("]") + rule));
}

// Wording for people other than the one concerned. With adm, bob, forbid true and voice false it
// reads 通知：管理员[adm]禁止[bob]使用文字聊天.
QString MessageManager::DisableTalkOrWord(QString admin, QString user, bool forbid, bool voice)
{
    return noticeHtml(QStringLiteral("通知：管理员[") + esc(admin) + QStringLiteral("]") +
                      (forbid ? QStringLiteral("禁止[") : QStringLiteral("容许[")) + esc(user) +
                      QStringLiteral("]") + channelText(voice));
}

// Wording for the user concerned, who is addressed as 你 and so needs no name. The overloads are
// told apart by the order and number of their arguments alone.
QString MessageManager::DisableTalkOrWord(QString admin, bool forbid, bool voice)
{
    return noticeHtml(QStringLiteral("通知：管理员[") + esc(admin) + QStringLiteral("]") +
                      (forbid ? QStringLiteral("禁止你") : QStringLiteral("容许你")) +
                      channelText(voice));
}

// Wording for the person who gave the order: 你 is the one acting, and the escaped name is the one
// affected.
QString MessageManager::DisableTalkOrWord(bool forbid, bool voice, QString user)
{
    return noticeHtml(QStringLiteral("通知：你") +
                      (forbid ? QStringLiteral("禁止[") : QStringLiteral("容许[")) + esc(user) +
                      QStringLiteral("]") + channelText(voice));
}

QString MessageManager::NoTalkOrWord(bool voice)
{
    return noticeHtml(QStringLiteral("通知：你被管理员禁止") + channelText(voice));
}

// When done is false the user already stands in the queue, and the admin's name does not appear in
// the text.
QString MessageManager::EmbraceUserOnMicOrder(QString admin, QString user, bool done)
{
    const QString text =
        done
            ? QStringLiteral("通知：管理员[") + esc(admin) + QStringLiteral("]已将[") + esc(user) +
                  QStringLiteral("]抱上麦序")
            : QStringLiteral("通知：[") + esc(user) + QStringLiteral("]已经在麦序中,不能重复抱麦.");
    // The replacement below can match the frame's own picture but nothing inside a name, since esc
    // has already turned the angle brackets of both names into entities.
    QString html = noticeHtml(text);
    // This notice quotes its picture's address.
    html.replace(QStringLiteral("<img src=qrc:/ChatWidget/ico_title!/>"),
                 QStringLiteral("<img src=\"qrc:/ChatWidget/ico_title!\"/>"));
    return html;
}

// The sentence names the user before the admin, the reverse of the parameter order, so the first
// two arguments are easy to swap by mistake.
QString MessageManager::IncreaseUserIdentity(QString admin, QString user, QString oldRole,
                                             QString newRole)
{
    return noticeHtml(QStringLiteral("通知：[") + esc(user) + QStringLiteral("]的权限被[") +
                      esc(admin) + QStringLiteral("]从[") + esc(oldRole) +
                      QStringLiteral("]变成[") + esc(newRole) + QStringLiteral("]。"));
}

QString MessageManager::MoveToBlackList(QString admin, QString user, QString channel,
                                        QString reason)
{
    return noticeHtml(QStringLiteral("通知：用户[") + esc(user) + QStringLiteral("]被管理员[") +
                      esc(admin) + QStringLiteral("]请出[") + esc(channel) +
                      QStringLiteral("]频道,并封了ID，理由：[") + esc(reason) +
                      QStringLiteral("]"));
}

QString MessageManager::RemoveFromBlackList(QString admin, QString user)
{
    return noticeHtml(QStringLiteral("通知：用户[") + esc(user) + QStringLiteral("]被管理员[") +
                      esc(admin) + QStringLiteral("]移出了频道黑名单。"));
}

// Same opening as MoveToBlackList, but without the ban and the reason.
QString MessageManager::TickOutOfChannel(QString admin, QString user, QString channel)
{
    return noticeHtml(QStringLiteral("通知：用户[") + esc(user) + QStringLiteral("]被管理员[") +
                      esc(admin) + QStringLiteral("]请出[") + esc(channel) +
                      QStringLiteral("]频道。"));
}

// The sender is escaped, but the result of GetFontSpanHtml is joined as markup: escaping it here
// would show its span tags as text.
QString MessageManager::ShowChannelBroadcast(QString sender, QString text)
{
    return noticeHtml(QStringLiteral("频道广播：") + esc(sender) + QStringLiteral("说：") +
                      GetFontSpanHtml(text));
}

QString MessageManager::FlowerNumNotEnough(int seconds)
{
    ShowDataManager* data = ShowDataManager::instance();
    // An anchor sending flowers to himself gets a different refusal, and seconds is then ignored.
    // For anyone else, 9 gives 你还有9秒就可以获得一朵鲜花.
    if (data->currentUserId() == data->currentAnchorInfo().m_Anchor_id) {
        return noticeHtml(QStringLiteral("对不起,不能给自己送花"));
    }
    return noticeHtml(QStringLiteral("对不起，鲜花数量不足！你还有") + QString::number(seconds) +
                      QStringLiteral("秒就可以获得一朵鲜花！"));
}

QString MessageManager::CheckAudioDevice()
{
    return noticeHtml(QStringLiteral("通知：请检测您的音频设备设置."));
}

QString MessageManager::CheckVideoDevice()
{
    return noticeHtml(QStringLiteral("通知：请检测您的视频设备设置."));
}

QString MessageManager::SetVedioAndAudioState(quint64 code)
{
    // The position in this list is the code minus one: code 2 is the media server text and code 23
    // is 上麦模式结束音频失败. Adding or removing an entry in the middle shifts every later code; 销毁播放失败
    // stands twice, for 18 and 28, and both are needed. The list is built once, on the first call.
    static const QStringList texts = {
        QStringLiteral("媒体库初始化失败"),
        QStringLiteral("连接媒体服务器失败，请检查您的网络连接."),
        QStringLiteral("进入房间失败"),
        QStringLiteral("退出房间失败"),
        QStringLiteral("音视频启动失败"),
        QStringLiteral("播放音频失败"),
        QStringLiteral("播放视频失败"),
        QStringLiteral("停止音频失败"),
        QStringLiteral("停止视频失败"),
        QStringLiteral("停止音视频失败"),
        QStringLiteral("生成Dump失败"),
        QStringLiteral("设置声音失败"),
        QStringLiteral("举报用户失败"),
        QStringLiteral("录制MP3失败"),
        QStringLiteral("停止录制MP3失败"),
        QStringLiteral("录制MP4失败"),
        QStringLiteral("停止录制MP4失败"),
        QStringLiteral("销毁播放失败"),
        QStringLiteral("创建主播失败,请检查您的音视频设备设置."),
        QStringLiteral("开始上麦模式失败"),
        QStringLiteral("结束上麦模式失败"),
        QStringLiteral("上麦模式开始音频失败"),
        QStringLiteral("上麦模式结束音频失败"),
        QStringLiteral("上麦模式开始视频失败"),
        QStringLiteral("上麦模式结束视频失败"),
        QStringLiteral("销毁开始预览失败"),
        QStringLiteral("销毁结束预览失败"),
        QStringLiteral("销毁播放失败"),
        QStringLiteral("hosterSetVolume失败!"),
        QStringLiteral("_hosterSetVolume失败"),
        QStringLiteral("群聊天创建失败"),
        QStringLiteral("群聊天进入失败"),
        QStringLiteral("群聊天离开失败"),
        QStringLiteral("群聊天销毁失败"),
        QStringLiteral("设置设备失败"),
        QStringLiteral("请求发言失败"),
        QStringLiteral("停止发言失败"),
        QStringLiteral("聊天销毁失败"),
        QStringLiteral("关闭网络连接失败"),
        QStringLiteral("超时."),
    };
    // The range is checked in 64 bits before the cast to int, so a huge code cannot be cut down to
    // a valid index, and code 0 is refused before the subtraction could wrap. The 40 texts cover
    // codes 1 to 40; another code gives an empty frame.
    const bool known = code >= 1 && code <= static_cast<quint64>(texts.size());
    return noticeHtml(known ? texts.at(static_cast<int>(code - 1)) : QString());
}
