#pragma once

#include "SendKeyChoice.h"

#include "ChatInputExport.h"
#include "FontFunList.h"
#include "GridWidgetPara.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>

class FontandEmotionUI;
struct PRICHATUSER_INFO;
class PromptContentNull;
class QAction;
class QMenu;
class QSplitter;
class QTimer;
class RichTextEditEx;

namespace Ui {
class ChatInfoEditWidgetClass;
}

// The room's chat input box. The user types into a rich text editor, picks
// emoticons and the font from the pop-up panel, and sends with Enter, with
// Ctrl+Enter or with the send button. The box enforces the room's typing
// limits (typing-limit mode, typing ban, guests' length limit, talk speed),
// writes the chat message text, sends it as a public group message or as a
// private message to the chosen partner and echoes it to the chat view
// through ShowGlobalSignal. It also collects a free flower every 30 seconds
// (at most 5) and gives them to the anchor. GUI thread only.
class CHATINPUT_EXPORT ChatInfoEditWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFlowerSeconds = 30;
    // How long a public line waits for the service's answer before it is
    // reported as not sent (milliseconds).
    static constexpr int kPublicAnswerWait = 10000;
    static constexpr int kMaxFlowers = 5;

    explicit ChatInfoEditWidget(QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~ChatInfoEditWidget() override;

    void SetPrompWidget(PromptContentNull* prompt);
    void SetPriChatWidget(QWidget* widget);
    void SetRightSplitterBar(QSplitter* splitter);

    // Emoticon pictures of the editor's HTML to their codes.
    QString ChangeQrcToCharter(QString html);
    // Kept for callers; the editor never needs codes turned back.
    QString ChangeCharterToQrc(QString text);
    void SetBgColor(QColor color);
    void SetStyleSheet(QString path);

    // Static callbacks of the font and emoticon panel; the context is the box.
    static void SetGifPath(QString path, void* context);
    static void SetRicheditFontSytle(QFont font, void* context);
    static void SetRicheditFontColor(QColor color, void* context);
    static void SetRicheditFontBold(bool on, void* context);
    static void SetRicheditFontSize(QString size, void* context);
    static void SetRicheditFontItalic(bool on, void* context);
    static void SetRicheditFontUnderLine(bool on, void* context);

signals:
    // The room's typing-limit mode bars the own user.
    void sigChannelLimitInput();
    // The own user is on the room's typing ban list.
    void sigNoInputText();

public slots:
    void SendChatText();
    void SendOutChatText(QString text);
    void EnterSend();
    void CtrlEnterSend();
    void EnterReply();
    void CtrlEnterReply();
    void ReplyInfo(QAction* action);
    void SetChatMode(bool publicChat);
    void DealSendMsgResponse(int result);
    void EmtionWidget();
    void SendFlower();
    void AddFlower();
    void ShowOrHidePriChatWig();
    void ShowPriChatWidget();
    void ClearEditBox();
    void TextChanged();
    void FocusOutEvent();
    void TextMouseRelease();
    void ShortcutSet();
    // Sends, in order, the private lines kept for partners whose address is
    // now known; a partner answered as unreachable gets none of them, and the
    // user is told.
    void SendWaitingPrivateLines();
    // The address of `partnerId` will not come: the lines kept for him are
    // dropped, and the user is told that they were not sent.
    void DropWaitingPrivateLines(qlonglong partnerId);
    // The room was left: lines still waiting are dropped without a word.
    void ForgetWaitingPrivateLines();
    // The service's answer to the public line its send numbered `seq`: the
    // line is shown when it went out, and reported with its reason when not.
    void PublicLineAnswered(int seq, int result);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void InitEmotionBtnPic();
    void InitPriChatWigBtnPic();
    void InitSendInfoBtnPic();
    void InitFlowerBtnPic();
    void InitAutoBackInfoBtnPic();
    void InitReplyMenu();
    void InitFontAndEmotion();
    void InitRichEditFontStyle();
    void InitConnect();

    bool CheckChannelLimit();
    bool CheckSendLimit();
    bool TalkTooMuch();
    bool TalkTooFast();

    // Shows the prompt frame with two lines, placed above the box.
    void showPrompt(const QString& line1, const QString& line2);
    void hidePrompt();
    // Says that a public line did not go out, and why (the service's
    // answer code; 0 when it could not be sent at all).
    void promptPublicLineNotSent(int result);
    // Either send key: blank text is cleared away; otherwise the text is sent
    // when the key is the chosen send key.
    void sendOnKey(bool chosenKey);
    // Selects the whole text, so that a font choice applies to all of it, and
    // returns the editor the choice is then made on.
    RichTextEditEx* selectAll();
    // Sends one private line to a partner whose address is known, and echoes
    // it as sent.
    void sendPrivateLine(const PRICHATUSER_INFO& partner, const QString& text);
    // Asks the user manager for the partner's message-transfer address.
    void requestPartnerAddress(qint64 partnerId);
    // Says in the prompt that private lines to the partner (by nickname) were
    // not sent, and why.
    void promptPrivateLinesNotSent(qint64 partnerId, const QString& reason);
    // Opens the private-chat pane in the splitter and shows the area.
    void openPriChatArea();

    std::unique_ptr<Ui::ChatInfoEditWidgetClass> ui;
    QTimer* m_pFlowerTimer = nullptr; // child
    int m_nFlowerCountdown = kFlowerSeconds;
    QColor m_bgColor;
    QPointer<QWidget> m_pPriChatWidget;
    QPointer<QSplitter> m_pRightSplitter;
    std::unique_ptr<FontandEmotionUI> m_pFontAndEmotion;
    FontFunList m_fontFunList;
    GridWidgetPara m_gridPara;
    QString m_strEmotionNames;
    QMenu* m_pReplyMenu = nullptr; // child
    QAction* m_pEnterAction = nullptr;
    QAction* m_pCtrlEnterAction = nullptr;
    bool m_bPublicChat = true;
    QPointer<PromptContentNull> m_pPromptWidget;
    // When the last public message went out, on the monotonic clock: a
    // change of the wall clock neither blocks nor frees the speed limit.
    std::chrono::steady_clock::time_point m_lastSendTime;
    // Private lines typed before their partner's address arrived, per
    // partner, oldest first.
    QMap<qint64, QStringList> m_waitingPriChatLines;
    // Public lines sent and not yet answered, by the number their send
    // returned: a line stands in the chat only once the service took it.
    struct AwaitedPublicLine
    {
        qint64 sender = 0;
        QString text;
    };
    QMap<int, AwaitedPublicLine> m_awaitedPublicLines;
    // Runs only while lines wait; lines still unanswered when it fires are
    // reported as not sent.
    QTimer* m_pPublicAnswerTimer = nullptr; // child
    void publicAnswersOverdue();

    // Tests reach the editor, the send-key menu, the modes, the flower
    // countdown and the emoticon panel, and set the time of the last public
    // message, through ChatInfoEditWidgetTestAccess.
    friend struct ChatInfoEditWidgetTestAccess;
    RichTextEditEx* Editor() const;
    QMenu* ReplyMenu() const { return m_pReplyMenu; }
    bool IsEnterSend() const { return SendKeyChoice::enterSends(); }
    bool IsPublicChat() const { return m_bPublicChat; }
    int FlowerCountdown() const { return m_nFlowerCountdown; }
    FontandEmotionUI* FontAndEmotion() const { return m_pFontAndEmotion.get(); }
};
