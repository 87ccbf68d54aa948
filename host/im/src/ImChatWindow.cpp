/*
 * Shows one conversation and turns what is typed into message text. A message is made into HTML
 * and goes to the web view, or waits in a pending list until the page's loadFinished signal sets
 * the flag that appendMessage and clearMessages both consult. The send button, the editor's signal
 * and the key filter all end in send(), which emits sendRequested. The sent line is not put into
 * the view here, so the owner has to add it with appendMessage. The font panel's callbacks are
 * static and reach the editor through a context pointer.
 */
#include "ImChatWindow.h"

#include "FontandEmotionUI.h"
#include "HostLook.h"
#include "ImMessageText.h"
#include "RichTextEdit.h"
#include "SendKeyChoice.h"
#include "WebKitWidget.h"
#include "ui_ImChatWindow.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QFile>
#include <QPalette>
#include <QPushButton>
#include <QWebView>

namespace {

// The chat library's page: its script functions take the messages.
QString chatPage()
{
    // The page is a Qt resource; if it cannot be opened, the result is a null string and the view
    // is given no page text.
    QFile page(QStringLiteral(":/chatcore/chatpage.html"));
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

// The panel's callbacks are plain function pointers and cannot carry an object, so the window
// travels as an untyped pointer. The cast holds only while that pointer is the ImChatWindow
// itself.
ImChatWindow* windowOf(void* context)
{
    return static_cast<ImChatWindow*>(context);
}

} // namespace

ImChatWindow::ImChatWindow(Kind kind, qint64 peerId, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ImChatWindow>()), m_kind(kind), m_peerId(peerId)
{
    ui->setupUi(this);
    // The peer id makes the name distinct for each conversation: a private chat with user 42 is
    // called "ImPrivateChat_42".
    setObjectName(QStringLiteral("%1_%2")
                      .arg(kind == Kind::Private ? QStringLiteral("ImPrivateChat")
                                                 : QStringLiteral("ImGroupChat"))
                      .arg(peerId));
    HostLook::apply(this);
    m_view = new WebKitWidget(ui->viewHost); // owned by the view host
    m_view->setObjectName(QStringLiteral("chatView"));
    // The chat library's view is transparent, for a room page that paints
    // behind it; nothing paints behind it here, so its page gets a white
    // ground (the own messages are black text).
    QPalette ground = m_view->webView()->palette();
    ground.setBrush(QPalette::Base, Qt::white);
    m_view->webView()->setPalette(ground);
    ui->viewLayout->addWidget(m_view);
    // Lines that came before the page was ready are inserted in the order they arrived. The flag
    // is set in the same step, so later lines go straight to the view.
    connect(m_view->webView(), &QWebView::loadFinished, this, [this] {
        m_pageReady = true;
        for (const QString& html : qAsConst(m_pending)) {
            m_view->InsertChatInfor(html);
        }
        m_pending.clear();
    });
    // The load starts after loadFinished has been connected, so its end cannot be missed.
    m_view->InsertHtml(chatPage());

    m_editor = new RichTextEdit(ui->inputHost); // owned by the input host
    m_editor->setObjectName(QStringLiteral("chatEditor"));
    m_editor->setAcceptRichText(false);
    ui->inputLayout->addWidget(m_editor);
    // The filter sees a key press before the editor does, which lets the send key be taken away
    // from it.
    m_editor->installEventFilter(this);
    ui->splitter->setStretchFactor(0, 3);
    ui->splitter->setStretchFactor(1, 1);

    FontFunList fonts;
    fonts.fontFun = &ImChatWindow::onFont;
    fonts.colorFun = &ImChatWindow::onColor;
    fonts.boldFun = &ImChatWindow::onBold;
    fonts.sizeFun = &ImChatWindow::onSize;
    fonts.italicFun = &ImChatWindow::onItalic;
    fonts.underlineFun = &ImChatWindow::onUnderline;
    GridWidgetPara grid;
    // Five rows of twelve columns give 60 cells; a chosen cell reports its picture through
    // onEmotion.
    grid.rowCount = 5;
    grid.columnCount = 12;
    grid.cellSize = 37;
    grid.cellFun = &ImChatWindow::onEmotion;
    m_fontPanel = std::make_unique<FontandEmotionUI>(fonts, grid, this);

    connect(ui->sendButton, &QPushButton::clicked, this, &ImChatWindow::send);
    connect(ui->closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->fontButton, &QPushButton::clicked, this, &ImChatWindow::toggleFontPanel);
    connect(m_editor, &RichTextEdit::SendChatInfor, this, &ImChatWindow::send);
    connect(m_editor, &RichTextEdit::ShowEmotionWindow, this, &ImChatWindow::toggleFontPanel);
    connect(m_editor, &RichTextEdit::CloseDeskShell, this, &QWidget::close);
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
ImChatWindow::~ImChatWindow() = default;

void ImChatWindow::setPeer(const QString& name, bool online)
{
    // Both values are kept so that setPeerNumber can build the label again without the caller
    // repeating them.
    m_peerName = name;
    m_peerOnline = online;
    // A peer without a name is shown by id. With the name "Li", number 1001 and online set, a
    // private label reads "Li (1001) 在线"; number 0 means not known and leaves the brackets out.
    const QString shown = name.isEmpty() ? QString::number(m_peerId) : name;
    if (m_kind == Kind::Private) {
        const QString person =
            m_peerNumber != 0 ? QStringLiteral("%1 (%2)").arg(shown).arg(m_peerNumber) : shown;
        ui->peerLabel->setText(QStringLiteral("%1 %2").arg(
            person, online ? QStringLiteral("在线") : QStringLiteral("离线")));
        setWindowTitle(QStringLiteral("与 %1 聊天").arg(shown));
    } else {
        ui->peerLabel->setText(QStringLiteral("%1 (%2)").arg(shown).arg(m_peerId));
        setWindowTitle(QStringLiteral("群 %1").arg(shown));
    }
}

void ImChatWindow::setPeerNumber(quint64 number)
{
    m_peerNumber = number;
    // Running setPeer again redraws the label, so name and number may be set in either order. A
    // group's label does not use the number.
    setPeer(m_peerName, m_peerOnline);
}

void ImChatWindow::appendMessage(const QString& text, const QString& senderName,
                                 const QDateTime& when, bool own)
{
    // The HTML is made now, even for a line that has to wait, so it keeps the sender's name as
    // given here. A name learned later shows only if the lines are cleared and appended again.
    const QString html = ImMessageText::toHtml(text, senderName, when, own);
    if (m_pageReady) {
        m_view->InsertChatInfor(html);
    } else {
        m_pending.append(html);
    }
    if (!own && !isActiveWindow()) {
        QApplication::alert(this); // flashes the window's entry until it is looked at
    }
}

void ImChatWindow::clearMessages()
{
    // Waiting lines are dropped too; otherwise they would turn up beside the ones the owner
    // appends again once the page loads.
    m_pending.clear();
    if (m_pageReady) {
        m_view->ClearInfor();
    }
}

void ImChatWindow::showSendFailed()
{
    // This text stays until the next message that is not empty is sent.
    ui->statusLabel->setText(QStringLiteral("消息发送失败"));
}

void ImChatWindow::send()
{
    // The text is taken before the editor is cleared. An empty result leaves the editor and the
    // status line as they are.
    const QString text = ImMessageText::fromEditor(*m_editor, m_ownNickname);
    if (text.isEmpty()) {
        return;
    }
    // The status is cleared before the signal goes out, so a failure reported by a directly
    // connected slot is not wiped away.
    ui->statusLabel->clear();
    m_editor->clear();
    emit sendRequested(text);
}

void ImChatWindow::toggleFontPanel()
{
    if (m_fontPanel->FontAndEmotionIsShow()) {
        m_fontPanel->hide();
        return;
    }
    // The position is worked out on each opening, in screen coordinates, because the window may
    // have moved since the last one.
    m_fontPanel->SetPosition(ui->fontButton->mapToGlobal(QPoint(0, 0)));
    m_fontPanel->show();
}

bool ImChatWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The send key is tested first, so the line key below is reached only when Ctrl+Enter is
        // not the send key. Returning true keeps the key from the editor, which would otherwise
        // handle it as well.
        if (SendKeyChoice::isSendKey(*key)) {
            send();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Enter as the line key: a new line, as plain Enter gives.
            m_editor->textCursor().insertBlock();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ImChatWindow::changeEvent(QEvent* event)
{
    // ActivationChange comes both when the window gains and when it loses activation; the
    // isActiveWindow test lets only the gain through.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        emit activated();
    }
}

// This and the callbacks below pass the panel's choice straight to the editor; the window keeps no
// copy of the format.
void ImChatWindow::onFont(QFont font, void* context)
{
    windowOf(context)->m_editor->SetFontSytle(font);
}

void ImChatWindow::onColor(QColor color, void* context)
{
    windowOf(context)->m_editor->SetEditFontColor(color);
}

void ImChatWindow::onBold(bool on, void* context)
{
    windowOf(context)->m_editor->SetEditFontBold(on);
}

void ImChatWindow::onSize(QString size, void* context)
{
    windowOf(context)->m_editor->SetFontSize(size);
}

void ImChatWindow::onItalic(bool on, void* context)
{
    windowOf(context)->m_editor->SetTextitalic(on);
}

void ImChatWindow::onUnderline(bool on, void* context)
{
    windowOf(context)->m_editor->SetTextUnderline(on);
}

void ImChatWindow::onEmotion(QString picturePath, void* context)
{
    windowOf(context)->m_editor->addAnimation(picturePath);
}
