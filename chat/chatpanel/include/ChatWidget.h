#pragma once

#include "ChatPanelExport.h"

#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>

class MessageManager;
class QChatWebView;
class UserRightClickMenu;

namespace Ui {
class ChatWidgetClass;
}

// The room's chat view. The room window creates two: one for the public chat
// and one for the private chat (SetChatWidgetType), and calls the notice
// operations when room events happen. The view appends one HTML fragment per
// message, echo, flower gift or notice to its web page; MessageManager builds
// the fragments. The private view lets the user pick the partner by clicking
// a user's name. GUI thread only; the room's signals arrive there queued.
class CHATPANEL_EXPORT ChatWidget : public QWidget
{
    Q_OBJECT

public:
    // Fragments at which the page is reset before the next one is written.
    static constexpr int kMaxPageBlocks = 200;

    explicit ChatWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ChatWidget() override;

    // Makes the view public or private, with the connections of each kind.
    void SetChatWidgetType(bool bPublic);
    bool IsPublicChat() const { return m_bPublicChat; }
    void SetUserRightClickMenu(UserRightClickMenu* menu);
    void ShowPriChaterInfoWidget(bool show);
    void SetPriChatUserName();

    // Appends one fragment (nothing while the web view rejects messages).
    void WriteHtml(QString& html);
    void ClearHtmlContext();
    // Kept for the room window; does nothing.
    void ClearHtml();
    // Above 300 fragments, drops the first "<div" ... "</div>" of html.
    QString DeleteExtraChatInfo(QString html);
    void ScrollToBottom();
    void SetAutoScrollToBottom(bool autoScroll);

    void InitWebView();
    void InitPriChaterInfoWidget();

    MessageManager& Messages() { return *m_msgManager; }

public slots:
    void SendUserID(qint64 id);
    void linkClicked(const QUrl& url);
    void Close();
    void slot_WriteHtml(const QSize& size);
    void contentsSizeChanged(const QSize& size);

    void PublicChatMessage(qint64 sender, QString text);
    void RecvPublicChatMsg(qint64 sender, QString text);
    void PrivateChatMessage(qint64 sender, qint64 receiver, QString text);
    void RecvPrivateChatMsg(qint64 sender, qint64 receiver, QString text);
    void PublicSendFlowerMessage(qint64 giver, qint64 anchor, int count);
    void PublicNoEnoughFlowerMessage(int seconds);
    void FlowerNumNotEnough(int seconds);

    void ChannelDisableWord(int type);
    void DisableWord(int type);
    void DisableWord(QString admin, int type);
    void DisableTalkOrWord(QString admin, QString user, bool forbid, bool voice);
    void DisableTalkOrWord(QString admin, bool forbid, bool voice);
    void DisableTalkOrWord(bool forbid, bool voice, QString user);
    void NoTalkOrWord(bool voice);
    void EmbraceUserOnMicOrder(QString admin, QString user, bool done);
    void IncreaseUserIdentity(QString admin, QString user, QString oldRole, QString newRole);
    void MoveToBlackList(QString admin, QString user, QString channel, QString reason);
    void RemoveFromBlackList(QString admin, QString user);
    void TickOutOfChannel(QString admin, QString user, QString channel);
    void ShowChannelBroadcast(QString sender, QString text);
    void slot_CheckAudioDevice();
    void slot_CheckVideoDevice();
    void slot_SetVedioAndAudioState(quint64 code);

protected:
    // A view at its last line stays there when the window changes size (a
    // maximised room restored): the shorter view would otherwise show lines
    // above the end.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeIfAny(QString html);

    std::unique_ptr<Ui::ChatWidgetClass> ui;
    int m_nMsgCount = 0;
    int m_nScrollValue = 0;
    bool m_bAutoScroll = false;
    UserRightClickMenu* m_pUserMenu = nullptr;
    std::unique_ptr<MessageManager> m_msgManager;
    bool m_bPublicChat = true;

    // Kept for the tests, which reach them through ChatWidgetTestAccess.
    friend struct ChatWidgetTestAccess;
    int MsgCount() const { return m_nMsgCount; }
    QChatWebView* WebView() const;
};
