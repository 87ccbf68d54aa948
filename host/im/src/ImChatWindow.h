#pragma once

#include "FontFunList.h"
#include "GridWidgetPara.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class FontandEmotionUI;
class RichTextEdit;
class WebKitWidget;

namespace Ui {
class ImChatWindow;
}

// One conversation: with a friend (private) or in a group. The messages are
// shown in the chat library's web view, typed in its editor with its font
// and emoticon panel. The window builds the message text; sending it is its
// owner's business (sendRequested).
class ImChatWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        Private,
        Group
    };

    ImChatWindow(Kind kind, qint64 peerId, QWidget* parent = nullptr);
    ~ImChatWindow() override;

    Kind kind() const { return m_kind; }
    qint64 peerId() const { return m_peerId; }

    // The friend's or group's name (shown as plain text) and, for a friend,
    // whether it is online.
    void setPeer(const QString& name, bool online);
    // A friend's Lumo number, the one number a person is shown with; until
    // it is known the friend is shown by name alone.
    void setPeerNumber(quint64 number);
    // The signed-in user's nick name, written into every message sent.
    void setOwnNickname(const QString& nickname) { m_ownNickname = nickname; }

    // Adds one message text (header and body) to the view; history lines are
    // added in the same way. A line from the partner flashes the window's
    // entry unless `alert` is false (the lines shown again, below).
    void appendMessage(const QString& text, const QString& senderName, const QDateTime& when,
                       bool own, bool alert = true);
    // Takes every message off the view (the owner shows them again in order,
    // with a name that has become known).
    void clearMessages();
    // Says in the status line that the last message could not be sent.
    void showSendFailed();

    RichTextEdit* editor() const { return m_editor; }
    WebKitWidget* view() const { return m_view; }

signals:
    void sendRequested(const QString& messageText);
    void activated();

protected:
    void changeEvent(QEvent* event) override;
    // The editor's send key follows the room's choice (Enter or Ctrl+Enter);
    // the other one adds a line.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send();
    void toggleFontPanel();

    static void onFont(QFont font, void* context);
    static void onColor(QColor color, void* context);
    static void onBold(bool on, void* context);
    static void onSize(QString size, void* context);
    static void onItalic(bool on, void* context);
    static void onUnderline(bool on, void* context);
    static void onEmotion(QString picturePath, void* context);

    std::unique_ptr<Ui::ImChatWindow> ui;
    const Kind m_kind;
    const qint64 m_peerId;
    quint64 m_peerNumber = 0;
    QString m_peerName;
    bool m_peerOnline = false;
    QString m_ownNickname;
    WebKitWidget* m_view = nullptr;  // child
    RichTextEdit* m_editor = nullptr; // child
    std::unique_ptr<FontandEmotionUI> m_fontPanel;
    // Messages wait here until the chat page has loaded: its script
    // functions do not exist before.
    bool m_pageReady = false;
    QStringList m_pending;
};
