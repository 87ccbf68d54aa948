#pragma once

#include "ChatPanelExport.h"

#include <QObject>
#include <QString>

struct SHOW_USER_INFO;

// Builds the HTML fragments of the chat view: public and private messages,
// flower gifts, channel broadcasts and room notices. Each builder returns one
// fragment ("<div class="mt10">...</div>"), or an empty text when there is
// nothing to show.
//
// Fragments are made of fixed pieces. Names, reasons and notice texts from
// users or the room are HTML-escaped before they enter a piece; message
// bodies are read by ChatMessageText. Users are looked up in the room state
// of ShowDataManager. GUI thread only.
class CHATPANEL_EXPORT MessageManager : public QObject
{
    Q_OBJECT

public:
    explicit MessageManager(QObject* parent = nullptr);
    ~MessageManager() override;

    // Pictures and emoticons are dropped from public messages and flower
    // gifts while set.
    void SetRejectPicture(bool reject);
    bool RejectPicture() const { return m_bRejectPicture; }

    QString GetPublicChatHtml(qint64 sender, QString text);
    QString GetPrivateChatHtml(qint64 sender, qint64 receiver, QString text);
    QString GetSendFlowerHtml(qint64 giver, qint64 anchor, int count);
    // The font span of a channel broadcast (emoticon codes stay text).
    QString GetFontSpanHtml(QString text);
    QString ChangeCharterToImg(QString text);
    // The vest picture of a manage level (3 to 6) for a gender (1 or other);
    // empty for other levels.
    QString GetVestIconHtml(int gender, int manageLevel);

    // ---- Notices: each returns the whole fragment ----
    QString ChannelDisableWord(int type);
    QString DisableWord(int type);
    QString DisableWord(QString admin, int type);
    QString DisableTalkOrWord(QString admin, QString user, bool forbid, bool voice);
    QString DisableTalkOrWord(QString admin, bool forbid, bool voice);
    QString DisableTalkOrWord(bool forbid, bool voice, QString user);
    QString NoTalkOrWord(bool voice);
    QString EmbraceUserOnMicOrder(QString admin, QString user, bool done);
    QString IncreaseUserIdentity(QString admin, QString user, QString oldRole, QString newRole);
    QString MoveToBlackList(QString admin, QString user, QString channel, QString reason);
    // A user taken off the room's black list.
    QString RemoveFromBlackList(QString admin, QString user);
    QString TickOutOfChannel(QString admin, QString user, QString channel);
    QString ShowChannelBroadcast(QString sender, QString text);
    QString FlowerNumNotEnough(int seconds);
    QString CheckAudioDevice();
    QString CheckVideoDevice();
    QString SetVedioAndAudioState(quint64 code);

    // The comma-separated emoticon names.
    QString m_strEmotionNames;

private:
    // The notice frame around an already escaped text.
    static QString noticeHtml(const QString& text);
    // "<cite ...>" with the nick name and "(public number)".
    static QString citeHtml(const SHOW_USER_INFO& user);
    static QString timeHtml();

    bool m_bRejectPicture = false;
};
