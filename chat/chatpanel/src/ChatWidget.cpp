/*
 * Feeds a web page with chat lines and moves its scroll bar as the page grows. Signals of the two
 * hubs, or direct calls, reach a slot, which asks MessageManager for an HTML fragment and passes
 * it on to WriteHtml(); the page then reports its new size, and slot_WriteHtml() sets the scroll
 * position. SetChatWidgetType() has to be called before hub signals can arrive, since it makes
 * those connections. The private partner isn't kept in the widget but in ShowDataManager, where
 * the bar with the partner's name looks it up.
 */
#include "ChatWidget.h"

#include "DataIntActGlobalSignal.h"
#include "ElidedText.h"
#include "MessageManager.h"
#include "QChatWebView.h"
#include "ShowDataManager.h"
#include "ShowGlobalSignal.h"
#include "ui_ChatWidget.h"

#include <QBitmap>
#include <QPixmap>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

namespace {

constexpr int kExtraInfoLimit = 300;

} // namespace

ChatWidget::ChatWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::ChatWidgetClass>()),
      m_msgManager(std::make_unique<MessageManager>())
{
    ui->setupUi(this);
    InitPriChaterInfoWidget();
    ui->m_ctrlWidget->show();
    m_nMsgCount = 0;
    m_nScrollValue = 0;
    m_bPublicChat = true;
    connect(ui->m_webView->page()->mainFrame(), &QWebFrame::contentsSizeChanged, this,
            &ChatWidget::slot_WriteHtml);
    ui->m_webView->installEventFilter(this);
}

// Defined here because the header only forward-declares the types held by the two unique_ptr
// members, and deleting them needs the full types.
ChatWidget::~ChatWidget() = default;

bool ChatWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->m_webView && event->type() == QEvent::Resize && !ui->m_webView->IsLocked()) {
        // Seen before the view takes its new size: where it stands now.
        QWebFrame* frame = ui->m_webView->page()->mainFrame();
        if (frame->scrollBarValue(Qt::Vertical) >= frame->scrollBarMaximum(Qt::Vertical)) {
            // Queued so that the view has handled the resize by then; a direct call would scroll
            // to the maximum of the old size.
            QMetaObject::invokeMethod(
                this, [this] { ScrollToBottom(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QChatWebView* ChatWidget::WebView() const
{
    return ui->m_webView;
}

void ChatWidget::InitPriChaterInfoWidget()
{
    // The tip picture may be missing from the host's resources; the label
    // then stays empty.
    const QPixmap tip(QStringLiteral(":/ChatWidget/ico_title!"));
    if (!tip.isNull()) {
        ui->m_tipPicLabel->setPixmap(tip);
        ui->m_tipPicLabel->setFixedSize(tip.size());
        ui->m_tipPicLabel->setMask(tip.mask());
    }
    ui->m_closeBtn->setNorPic(QStringLiteral(":/ChatWidget/but_sclose_nor"));
    ui->m_closeBtn->setEntPic(QStringLiteral(":/ChatWidget/but_sclose_hot"));
    ui->m_closeBtn->setPrePic(QStringLiteral(":/ChatWidget/but_sclose_push"));
    // A plain connection, so this method is meant to run once, from the constructor; another run
    // would make each click call Close() again.
    connect(ui->m_closeBtn, &QPushButton::clicked, this, &ChatWidget::Close);
}

void ChatWidget::InitWebView()
{
    // SetChatWidgetType() calls this each time, and the unique connection keeps repeats from
    // adding up. Made after the constructor's connection, it runs after slot_WriteHtml() on a size
    // change.
    connect(ui->m_webView->page()->mainFrame(), &QWebFrame::contentsSizeChanged, this,
            &ChatWidget::contentsSizeChanged, Qt::UniqueConnection);
}

// Connections are added and not taken away: a repeat with the same kind adds none, but switching
// kinds leaves the signals of the former kind connected. A view should therefore keep the kind it
// got first.
void ChatWidget::SetChatWidgetType(bool bPublic)
{
    InitWebView();
    m_bPublicChat = bPublic;

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    ShowGlobalSignal* chat = ShowGlobalSignal::instance();
    const auto unique = Qt::UniqueConnection;
    if (bPublic) {
        connect(chat, &ShowGlobalSignal::single_public_NoEnoughFlowerMessage, this,
                &ChatWidget::PublicNoEnoughFlowerMessage, unique);
        connect(hub, &DataIntActGlobalSignal::UpDataUI_SetAmusementTaskFlower_signle, this,
                &ChatWidget::PublicSendFlowerMessage, unique);
        connect(hub, &DataIntActGlobalSignal::UpDataUI_RecvPublicChatMsg_signle, this,
                &ChatWidget::RecvPublicChatMsg, unique);
        connect(chat, &ShowGlobalSignal::single_public_ChatMessage, this,
                &ChatWidget::PublicChatMessage, unique);
    } else {
        connect(ui->m_webView->page(), &QWebPage::linkClicked, this, &ChatWidget::linkClicked,
                unique);
        connect(hub, &DataIntActGlobalSignal::UpDataUI_RecvPrivateChatMsg_signle, this,
                &ChatWidget::RecvPrivateChatMsg, unique);
        connect(chat, &ShowGlobalSignal::single_private_ChatMessage, this,
                &ChatWidget::PrivateChatMessage, unique);
    }
    // The room's notices (devices, media, the microphone queue) are written
    // in each view, so that the private chat, when it is the one in sight,
    // tells them too.
    connect(hub, &DataIntActGlobalSignal::Signal_CheckAudioDeviceSet, this,
            &ChatWidget::slot_CheckAudioDevice, unique);
    connect(hub, &DataIntActGlobalSignal::Signal_CheckVedioDeviceSet, this,
            &ChatWidget::slot_CheckVideoDevice, unique);
    connect(hub, &DataIntActGlobalSignal::Signal_SetVedioAndAudioState, this,
            &ChatWidget::slot_SetVedioAndAudioState, unique);
    connect(hub, &DataIntActGlobalSignal::Signal_EmbraceUserOnMicOrder, this,
            &ChatWidget::EmbraceUserOnMicOrder, unique);

    ShowPriChaterInfoWidget(!bPublic);
}

void ChatWidget::SetUserRightClickMenu(UserRightClickMenu* menu)
{
    m_pUserMenu = menu;
    ui->m_webView->SetUserRightClickMenu(menu);
}

void ChatWidget::ShowPriChaterInfoWidget(bool show)
{
    ui->m_ctrlWidget->setVisible(show);
}

void ChatWidget::SetPriChatUserName()
{
    // The bar names the partner that typed private text goes to: the one
    // chosen here or, since a received line makes its sender the partner,
    // the last sender.
    ShowDataManager* data = ShowDataManager::instance();
    const qint64 partner = data->privateChatUserId();
    // Id 0 means that no partner is chosen; a partner whose record isn't found is shown by number
    // instead.
    if (partner == 0) {
        ElidedText::show(ui->m_chatUserNameLabel, QStringLiteral("请选择私聊对象"));
        return;
    }
    SHOW_USER_INFO user;
    // A name longer than the bar ends with "…" (whole in its tool tip), and
    // the bar keeps its close button in view.
    ElidedText::show(ui->m_chatUserNameLabel,
                     data->GetUserInfo(partner, user) ? user.m_strNickName : QString::number(partner));
}

void ChatWidget::SendUserID(qint64 id)
{
    ShowDataManager* data = ShowDataManager::instance();
    SHOW_USER_INFO user;
    if (!data->GetUserInfo(id, user)) {
        return;
    }
    ElidedText::show(ui->m_chatUserNameLabel, user.m_strNickName);
    // Stored before the mode changes, so that code reacting to the change already reads the new
    // partner.
    data->setPrivateChatUserId(id);
    ShowPriChaterInfoWidget(true);
    ShowGlobalSignal::instance()->setChatMode(false);
}

void ChatWidget::linkClicked(const QUrl& url)
{
    if (m_bPublicChat) {
        return;
    }
    bool ok = false;
    // The links that MessageManager builds read "userid:10023"; dropping the 7 characters of
    // "userid:" leaves 10023. A rest that isn't a number is ignored.
    const qint64 id = url.toString().mid(7).toLongLong(&ok);
    if (ok) {
        SendUserID(id);
    }
}

// The partner id in ShowDataManager is kept; just the bar goes and the mode switches back.
void ChatWidget::Close()
{
    ShowPriChaterInfoWidget(false);
    ShowGlobalSignal::instance()->setChatMode(true);
}

void ChatWidget::WriteHtml(QString& html)
{
    QChatWebView* view = ui->m_webView;
    // Dropped fragments are neither counted nor kept for later.
    if (view->IsRejectMsg()) {
        return;
    }
    ++m_nMsgCount;
    QWebFrame* frame = view->page()->mainFrame();
    // Counts the div elements on the page, not m_nMsgCount. With one div per fragment and no
    // others, the page grows to 201, and the next write clears it first and leaves 1. m_nMsgCount
    // runs on across such a reset, which is how it can pass the limit in DeleteExtraChatInfo().
    if (frame->documentElement().findAll(QStringLiteral("div")).count() > kMaxPageBlocks) {
        view->ClearScreen();
    }
    // The root element is fetched again because clearing may have replaced the document. The
    // string is parsed as markup, so text from users has to be escaped before it gets here.
    frame->documentElement().findFirst(QStringLiteral("body")).appendInside(html);
    view->update();
}

void ChatWidget::ClearHtmlContext()
{
    // Unlike the reset in WriteHtml(), this one also starts the count anew.
    m_nMsgCount = 0;
    ui->m_webView->ClearScreen();
}

void ChatWidget::ClearHtml() {}

QString ChatWidget::DeleteExtraChatInfo(QString html)
{
    if (m_nMsgCount <= kExtraInfoLimit) {
        return html;
    }
    const int start = html.indexOf(QLatin1String("<div"));
    const int end = html.indexOf(QLatin1String("</div>"));
    // Also covers a missing end tag, whose index of -1 is below start.
    if (start < 0 || end < start) {
        return html;
    }
    // 6 is the length of "</div>": for "<div>a</div><div>b</div>" start is 0 and end is 6, so 12
    // characters go and "<div>b</div>" is left.
    html.remove(start, end + 6 - start);
    --m_nMsgCount;
    return html;
}

void ChatWidget::ScrollToBottom()
{
    QWebFrame* frame = ui->m_webView->page()->mainFrame();
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
}

void ChatWidget::SetAutoScrollToBottom(bool autoScroll)
{
    m_bAutoScroll = autoScroll;
}

// Moves the scroll bar and writes no HTML. It hangs on the size signal because the scroll maximum
// doesn't cover a new fragment until the page has been laid out. A locked view goes back to the
// position recorded at the previous size change.
void ChatWidget::slot_WriteHtml(const QSize& /*size*/)
{
    QWebFrame* frame = ui->m_webView->page()->mainFrame();
    const int value =
        ui->m_webView->IsLocked() ? m_nScrollValue : frame->scrollBarMaximum(Qt::Vertical);
    frame->setScrollBarValue(Qt::Vertical, value);
    // Read back because the frame limits the value to its range: if the page has shrunk, a
    // recorded 900 may become 300.
    m_nScrollValue = frame->scrollBarValue(Qt::Vertical);
}

void ChatWidget::contentsSizeChanged(const QSize& /*size*/)
{
    if (m_bAutoScroll) {
        ScrollToBottom();
    }
}

void ChatWidget::writeIfAny(QString html)
{
    // An empty text means nothing to show; passing it on would raise the count and might clear a
    // full page for nothing.
    if (!html.isEmpty()) {
        WriteHtml(html);
    }
}

// ---- Messages ----------------------------------------------------------------

void ChatWidget::PublicChatMessage(qint64 sender, QString text)
{
    // The builder reads this setting, so it has to be handed over before each build.
    m_msgManager->SetRejectPicture(ui->m_webView->IsRejectPic());
    writeIfAny(m_msgManager->GetPublicChatHtml(sender, text));
}

void ChatWidget::RecvPublicChatMsg(qint64 sender, QString text)
{
    PublicChatMessage(sender, text);
}

void ChatWidget::PrivateChatMessage(qint64 sender, qint64 receiver, QString text)
{
    QString html = m_msgManager->GetPrivateChatHtml(sender, receiver, text);
    WriteHtml(html);
}

void ChatWidget::RecvPrivateChatMsg(qint64 sender, qint64 receiver, QString text)
{
    PrivateChatMessage(sender, receiver, text);
    SetPriChatUserName();
}

void ChatWidget::PublicSendFlowerMessage(qint64 giver, qint64 anchor, int count)
{
    m_msgManager->SetRejectPicture(ui->m_webView->IsRejectPic());
    const QString html = m_msgManager->GetSendFlowerHtml(giver, anchor, count);
    if (html.isEmpty()) {
        return;
    }
    writeIfAny(html);
    // A locked view keeps its position here too.
    if (!ui->m_webView->IsLocked()) {
        ScrollToBottom();
    }
}

void ChatWidget::PublicNoEnoughFlowerMessage(int seconds)
{
    writeIfAny(m_msgManager->FlowerNumNotEnough(seconds));
}

void ChatWidget::FlowerNumNotEnough(int seconds)
{
    writeIfAny(m_msgManager->FlowerNumNotEnough(seconds));
}

// ---- Notices -----------------------------------------------------------------

void ChatWidget::ChannelDisableWord(int type)
{
    // The notice slots share this shape: MessageManager builds, writeIfAny() appends. A view that
    // rejects messages drops notices too.
    writeIfAny(m_msgManager->ChannelDisableWord(type));
}

void ChatWidget::DisableWord(int type)
{
    writeIfAny(m_msgManager->DisableWord(type));
}

void ChatWidget::DisableWord(QString admin, int type)
{
    writeIfAny(m_msgManager->DisableWord(admin, type));
}

void ChatWidget::DisableTalkOrWord(QString admin, QString user, bool forbid, bool voice)
{
    // The three overloads are told apart by where the strings stand among the flags; connecting a
    // signal to one needs qOverload to pick it.
    writeIfAny(m_msgManager->DisableTalkOrWord(admin, user, forbid, voice));
}

void ChatWidget::DisableTalkOrWord(QString admin, bool forbid, bool voice)
{
    writeIfAny(m_msgManager->DisableTalkOrWord(admin, forbid, voice));
}

void ChatWidget::DisableTalkOrWord(bool forbid, bool voice, QString user)
{
    writeIfAny(m_msgManager->DisableTalkOrWord(forbid, voice, user));
}

void ChatWidget::NoTalkOrWord(bool voice)
{
    writeIfAny(m_msgManager->NoTalkOrWord(voice));
}

void ChatWidget::EmbraceUserOnMicOrder(QString admin, QString user, bool done)
{
    // SetChatWidgetType() connects this slot in both kinds of view, like the device and media
    // slots below.
    writeIfAny(m_msgManager->EmbraceUserOnMicOrder(admin, user, done));
}

void ChatWidget::IncreaseUserIdentity(QString admin, QString user, QString oldRole, QString newRole)
{
    writeIfAny(m_msgManager->IncreaseUserIdentity(admin, user, oldRole, newRole));
}

void ChatWidget::MoveToBlackList(QString admin, QString user, QString channel, QString reason)
{
    writeIfAny(m_msgManager->MoveToBlackList(admin, user, channel, reason));
}

void ChatWidget::RemoveFromBlackList(QString admin, QString user)
{
    writeIfAny(m_msgManager->RemoveFromBlackList(admin, user));
}

void ChatWidget::TickOutOfChannel(QString admin, QString user, QString channel)
{
    writeIfAny(m_msgManager->TickOutOfChannel(admin, user, channel));
}

void ChatWidget::ShowChannelBroadcast(QString sender, QString text)
{
    writeIfAny(m_msgManager->ShowChannelBroadcast(sender, text));
}

void ChatWidget::slot_CheckAudioDevice()
{
    writeIfAny(m_msgManager->CheckAudioDevice());
}

void ChatWidget::slot_CheckVideoDevice()
{
    writeIfAny(m_msgManager->CheckVideoDevice());
}

void ChatWidget::slot_SetVedioAndAudioState(quint64 code)
{
    // The code is passed on unread; MessageManager decides whether it gives a notice.
    writeIfAny(m_msgManager->SetVedioAndAudioState(code));
}
