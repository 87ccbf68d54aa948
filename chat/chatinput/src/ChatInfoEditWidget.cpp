/*
 * Sets up the chat input box and runs the parts around the text: send keys, emoticon and font
 * choices, the flower countdown, the private-chat pane and the prompt frame. The constructor wires
 * these slots to the child widgets and to the shared signal objects, and control afterwards comes
 * back through those signals or through the panel's static callbacks. Key presses pass through one
 * filter before SendChatText, which checks the room's limits and hands the finished text to
 * SendOutChatText. The public or private mode kept here decides which way that text goes. Pane,
 * splitter and prompt are set from outside and may be absent, so the code using them tests for
 * null first.
 */
#include "ChatInfoEditWidget.h"

#include "SendKeyChoice.h"

#include "ChatEmotion.h"
#include "DataIntActGlobalSignal.h"
#include "EmoticonPanelPlace.h"
#include "FontandEmotionUI.h"
#include "PromptContentNull.h"
#include "QGroupManger.h"
#include "RichTextEditEx.h"
#include "ShowDataManager.h"
#include "ShowGlobalSignal.h"
#include "ui_ChatInfoEditWidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>

namespace {

// Pixels between the input's left edge and its prompt frame.
constexpr int kPromptInset = 2;

// The pointer must have been stored as a ChatInfoEditWidget*. QWidget has two base classes, so a
// void* made from another base pointer could come back as a wrong address, and no check would
// catch it.
ChatInfoEditWidget* boxOf(void* context)
{
    return static_cast<ChatInfoEditWidget*>(context);
}

} // namespace

// Order matters: setupUi creates the children that the Init steps dereference, and
// InitFontAndEmotion fills the tables that the panel's constructor receives.
ChatInfoEditWidget::ChatInfoEditWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::ChatInfoEditWidgetClass>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Qt then paints no background of its own behind the box, so paintEvent has to fill it with
    // m_bgColor.
    setAttribute(Qt::WA_TranslucentBackground);
    SetBgColor(QColor(255, 255, 255, 255));

    m_pFlowerTimer = new QTimer(this);
    m_pFlowerTimer->setInterval(1000);
    connect(m_pFlowerTimer, &QTimer::timeout, this, &ChatInfoEditWidget::AddFlower);
    m_nFlowerCountdown = kFlowerSeconds;
    m_pFlowerTimer->start();

    InitEmotionBtnPic();
    InitPriChatWigBtnPic();
    InitSendInfoBtnPic();
    InitFlowerBtnPic();
    InitAutoBackInfoBtnPic();
    InitReplyMenu();
    InitFontAndEmotion();
    // Built only now because the callback table and the grid values it is given must already be
    // filled in.
    m_pFontAndEmotion =
        std::make_unique<FontandEmotionUI>(m_fontFunList, m_gridPara, this, nullptr);
    InitRichEditFontStyle();
    InitConnect();

    connect(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_setChatMode, this,
            &ChatInfoEditWidget::SetChatMode);
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpDataUI_RecvSendGroupMsgResponse_signle, this,
            &ChatInfoEditWidget::DealSendMsgResponse);
    // Each public line's own answer (the hub's carries only the latest one,
    // of any group line, a friends' group's too).
    connect(QGroupManger::instance(), &QGroupManger::GroupLineAnswered, this,
            &ChatInfoEditWidget::PublicLineAnswered);
    // SendOutChatText starts this timer when a public line begins to wait, PublicLineAnswered
    // stops it once no line is left waiting, and ForgetWaitingPrivateLines stops it when the room
    // is left.
    m_pPublicAnswerTimer = new QTimer(this);
    m_pPublicAnswerTimer->setSingleShot(true);
    m_pPublicAnswerTimer->setInterval(kPublicAnswerWait);
    connect(m_pPublicAnswerTimer, &QTimer::timeout, this,
            &ChatInfoEditWidget::publicAnswersOverdue);
    // A partner's address has arrived: the lines typed before it go now.
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateResponse_signle, this,
            &ChatInfoEditWidget::SendWaitingPrivateLines);
    // ...or will not come: the lines typed for it are reported as not sent.
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateFailed_signle, this,
            &ChatInfoEditWidget::DropWaitingPrivateLines);
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpDataUI_ResetShowDate_signle, this,
            &ChatInfoEditWidget::ForgetWaitingPrivateLines);
    connect(ui->m_chatTextEdit, &QTextEdit::textChanged, this, &ChatInfoEditWidget::TextChanged);
    connect(ui->m_chatTextEdit, &RichTextEditEx::FocusOutEvent, this,
            &ChatInfoEditWidget::FocusOutEvent);
    connect(ui->m_chatTextEdit, &RichTextEditEx::sigMouseRelease, this,
            &ChatInfoEditWidget::TextMouseRelease);
    connect(ui->m_emotionBtn, &QPushButton::clicked, this, &ChatInfoEditWidget::EmtionWidget);

    m_bPublicChat = true;
    m_strEmotionNames = ChatEmotion::names().join(QLatin1Char(','));
    SetStyleSheet(QStringLiteral(":/Qss/chatinfoeditwidgetqss"));
    // The speed limit therefore counts from the creation of the box until a first public line goes
    // out. With an interval of 10 seconds, a limited user who tries to send after 4 seconds is
    // told to wait 6 more.
    m_lastSendTime = std::chrono::steady_clock::now();
    ui->m_chatTextEdit->setAcceptRichText(true);
}

// Defined here rather than in the header because the unique_ptr members need the complete types of
// the form and the panel to delete them, and the header only declares those.
ChatInfoEditWidget::~ChatInfoEditWidget() = default;

RichTextEditEx* ChatInfoEditWidget::Editor() const
{
    return ui->m_chatTextEdit;
}

// ---- Construction steps ------------------------------------------------------

void ChatInfoEditWidget::InitEmotionBtnPic()
{
    ui->m_emotionBtn->setNorPic(QStringLiteral(":/ChatInfoEditWidget/but_expression_nor"));
    ui->m_emotionBtn->setEntPic(QStringLiteral(":/ChatInfoEditWidget/but_expression_hot"));
    ui->m_emotionBtn->setPrePic(QStringLiteral(":/ChatInfoEditWidget/but_expression_push"));
}

void ChatInfoEditWidget::InitPriChatWigBtnPic()
{
    ui->m_priChatWidBtn->setNorPic(QStringLiteral(":/ChatInfoEditWidget/but_pchat_nor"));
    ui->m_priChatWidBtn->setEntPic(QStringLiteral(":/ChatInfoEditWidget/but_pchat_hot"));
    ui->m_priChatWidBtn->setPrePic(QStringLiteral(":/ChatInfoEditWidget/but_pchat_push"));
}

void ChatInfoEditWidget::InitSendInfoBtnPic()
{
    const QString picture = QStringLiteral(":/ChatInfoEditWidget/sendBtn");
    ui->m_sendBtn->setNorPic(picture);
    ui->m_sendBtn->setEntPic(picture);
    ui->m_sendBtn->setPrePic(picture);
    ui->m_sendBtn->SetActiveFontColor(Qt::black);
    ui->m_sendBtn->SetSelectedFontColor(Qt::black);
    ui->m_sendBtn->SetText(true, QStringLiteral("发送"), QPoint(5, 17));
}

// Runs in the constructor and again at each showEvent, so the pictures follow the VIP level held
// at that moment rather than the one at creation.
void ChatInfoEditWidget::InitFlowerBtnPic()
{
    const bool vip = ShowDataManager::instance()->currentUserInfo().m_nVipLevel != 0;
    const QString base = vip ? QStringLiteral(":/ChatInfoEditWidget/but_vipflower_")
                             : QStringLiteral(":/ChatInfoEditWidget/but_flower_");
    ui->m_flowerBtn->setNorPic(base + QStringLiteral("nor"));
    ui->m_flowerBtn->setEntPic(base + QStringLiteral("hot"));
    ui->m_flowerBtn->setPrePic(base + QStringLiteral("push"));
}

void ChatInfoEditWidget::InitAutoBackInfoBtnPic()
{
    ui->m_autoBackSetBtn->hide();
}

// The two entries are checkable but share no QActionGroup, so Qt does not make them exclusive;
// EnterReply and CtrlEnterReply keep exactly one checked.
void ChatInfoEditWidget::InitReplyMenu()
{
    m_pReplyMenu = new QMenu(this);
    m_pEnterAction = m_pReplyMenu->addAction(QStringLiteral("按Enter键发送消息"));
    m_pCtrlEnterAction = m_pReplyMenu->addAction(QStringLiteral("按Ctrl+Enter键发送消息"));
    m_pEnterAction->setCheckable(true);
    m_pCtrlEnterAction->setCheckable(true);
    m_pEnterAction->setChecked(SendKeyChoice::enterSends());
    m_pCtrlEnterAction->setChecked(!SendKeyChoice::enterSends());
    connect(m_pReplyMenu, &QMenu::triggered, this, &ChatInfoEditWidget::ReplyInfo);
    connect(m_pEnterAction, &QAction::triggered, this, &ChatInfoEditWidget::EnterReply);
    connect(m_pCtrlEnterAction, &QAction::triggered, this, &ChatInfoEditWidget::CtrlEnterReply);
}

// The table holds plain function pointers, which carry no object. That is why these are static
// methods that get the box back through their context argument.
void ChatInfoEditWidget::InitFontAndEmotion()
{
    m_fontFunList.fontFun = &ChatInfoEditWidget::SetRicheditFontSytle;
    m_fontFunList.colorFun = &ChatInfoEditWidget::SetRicheditFontColor;
    m_fontFunList.boldFun = &ChatInfoEditWidget::SetRicheditFontBold;
    m_fontFunList.sizeFun = &ChatInfoEditWidget::SetRicheditFontSize;
    m_fontFunList.italicFun = &ChatInfoEditWidget::SetRicheditFontItalic;
    m_fontFunList.underlineFun = &ChatInfoEditWidget::SetRicheditFontUnderLine;
    m_gridPara.rowCount = 5;
    m_gridPara.columnCount = 12;
    m_gridPara.cellSize = 37;
    m_gridPara.cellFun = &ChatInfoEditWidget::SetGifPath;
}

void ChatInfoEditWidget::InitRichEditFontStyle()
{
    QFont font = ui->m_chatTextEdit->font();
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setPointSize(12);
    // setFont changes the editor's default font, while setCurrentFont sets the format that newly
    // typed text takes, so both are needed for the two to agree.
    ui->m_chatTextEdit->setFont(font);
    ui->m_chatTextEdit->setCurrentFont(font);
}

void ChatInfoEditWidget::InitConnect()
{
    connect(ui->m_flowerBtn, &QPushButton::clicked, this, &ChatInfoEditWidget::SendFlower);
    connect(ui->m_priChatWidBtn, &QPushButton::clicked, this,
            &ChatInfoEditWidget::ShowOrHidePriChatWig);
    connect(ui->m_sendBtn, &QPushButton::clicked, this, &ChatInfoEditWidget::SendChatText);
    connect(ui->m_chatTextEdit, &RichTextEditEx::EnterClick, this, &ChatInfoEditWidget::EnterSend);
    connect(ui->m_chatTextEdit, &RichTextEditEx::CtrlEnterClick, this,
            &ChatInfoEditWidget::CtrlEnterSend);
}

// ---- Setters -------------------------------------------------------------------

void ChatInfoEditWidget::SetPrompWidget(PromptContentNull* prompt)
{
    // Not owned: the QPointer turns null if the frame is destroyed first, and the prompt methods
    // then do nothing.
    m_pPromptWidget = prompt;
}

void ChatInfoEditWidget::SetPriChatWidget(QWidget* widget)
{
    m_pPriChatWidget = widget;
}

void ChatInfoEditWidget::SetRightSplitterBar(QSplitter* splitter)
{
    m_pRightSplitter = splitter;
}

void ChatInfoEditWidget::SetBgColor(QColor color)
{
    // An invalid colour is ignored and the previous one stays.
    if (color.isValid()) {
        m_bgColor = color;
    }
}

void ChatInfoEditWidget::SetStyleSheet(QString path)
{
    QFile file(path);
    // A file that cannot be opened leaves the present style untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    setStyleSheet(QString::fromLocal8Bit(file.readAll()));
}

void ChatInfoEditWidget::ShortcutSet() {}

QString ChatInfoEditWidget::ChangeQrcToCharter(QString html)
{
    return ChatEmotion::picturesToCodes(html);
}

QString ChatInfoEditWidget::ChangeCharterToQrc(QString /*text*/)
{
    // The result is empty whatever text comes in, so a caller must not put it in place of the text
    // it passed.
    return {};
}

// ---- Send keys -------------------------------------------------------------------

void ChatInfoEditWidget::EnterSend()
{
    // Enter and Ctrl+Enter pass opposite values of the same setting, so one of the two keys sends
    // and the other does not.
    sendOnKey(SendKeyChoice::enterSends());
}

void ChatInfoEditWidget::CtrlEnterSend()
{
    sendOnKey(!SendKeyChoice::enterSends());
}

void ChatInfoEditWidget::sendOnKey(bool chosenKey)
{
    const QString text = ui->m_chatTextEdit->toPlainText();
    // Returning here keeps the keys from reaching SendChatText with an empty editor, where it
    // would open or close the send-key menu as the send button does.
    if (text.isEmpty()) {
        return;
    }
    // Either key clears text made only of spaces or line breaks. An embedded picture counts as a
    // character in the plain text, so a message of pictures alone passes.
    if (text.trimmed().isEmpty()) {
        ui->m_chatTextEdit->clear();
        return;
    }
    if (chosenKey) {
        SendChatText();
    }
}

void ChatInfoEditWidget::EnterReply()
{
    // Qt toggles a checkable entry before it emits triggered, so clicking the entry already chosen
    // would uncheck it; setting both states here puts that right.
    m_pEnterAction->setChecked(true);
    m_pCtrlEnterAction->setChecked(false);
    SendKeyChoice::setEnterSends(true);
}

void ChatInfoEditWidget::CtrlEnterReply()
{
    m_pCtrlEnterAction->setChecked(true);
    m_pEnterAction->setChecked(false);
    SendKeyChoice::setEnterSends(false);
}

void ChatInfoEditWidget::ReplyInfo(QAction* /*action*/) {}

void ChatInfoEditWidget::SetChatMode(bool publicChat)
{
    // Read when a text is sent, so a change affects the next line and not the private lines
    // already waiting for an address.
    m_bPublicChat = publicChat;
}

void ChatInfoEditWidget::DealSendMsgResponse(int /*result*/)
{
    // The hub's answer is the latest group line's, whichever window sent
    // it: each public line is answered by PublicLineAnswered instead.
}

void ChatInfoEditWidget::promptPublicLineNotSent(int result)
{
    // The service's codes, one reason each; 0 here: not sent at all, -1 no
    // answer came.
    QString reason;
    // The 0 here does not clash with the service's success code: PublicLineAnswered shows the line
    // when the result is 0 and calls this method only for other values.
    switch (result) {
    case 0:
        reason = QStringLiteral("无法连接服务器。");
        break;
    case -1:
        reason = QStringLiteral("服务器没有回应。");
        break;
    case 403:
        reason = QStringLiteral("你已不在频道中。");
        break;
    case 423:
        reason = QStringLiteral("你已被管理员禁止打字。");
        break;
    case 424:
        reason = QStringLiteral("当前频道禁止黄马以下身份打字。");
        break;
    case 425:
        reason = QStringLiteral("当前频道禁止游客打字。");
        break;
    case 429:
        reason = QStringLiteral("发言太频繁，请稍后再试。");
        break;
    default:
        reason = QStringLiteral("服务器拒绝了这条消息。");
        break;
    }
    showPrompt(QStringLiteral("公屏消息没有发出，"), reason);
}

// ---- Emoticons and fonts -------------------------------------------------------

namespace chatinput {
namespace detail {

// Works in global coordinates. On a screen from 0 to 1920 with a panel 460 wide, a button at 500
// gives x = 490; one at 1700 would reach 2160, so x becomes 1920 - 460 = 1460. Adding screen.x()
// makes this hold for a second screen that does not start at 0. An invalid rectangle means no
// limit at the right edge.
QPoint emoticonPanelPosition(QPoint button, int panelWidth, const QRect& screen)
{
    int x = button.x() - 10;
    if (screen.isValid() && button.x() + panelWidth > screen.x() + screen.width()) {
        x = screen.x() + screen.width() - panelWidth;
    }
    return QPoint(x, button.y() - 50);
}

} // namespace detail
} // namespace chatinput

void ChatInfoEditWidget::EmtionWidget()
{
    const QPoint p = ui->m_emotionBtn->mapToGlobal(QPoint(0, 0));
    // The panel stays on the screen the button is on, not on the primary one.
    const QScreen* screen = QGuiApplication::screenAt(p);
    // screenAt returns null when the button's corner lies outside all screens, as when the window
    // is dragged partly off the desktop.
    if (!screen) {
        screen = ui->m_emotionBtn->screen();
    }
    const QRect area = screen ? screen->geometry() : QRect();
    // Worked out at each opening, since the window may have moved since the last one.
    m_pFontAndEmotion->SetPosition(chatinput::detail::emoticonPanelPosition(
        p, m_pFontAndEmotion->FontAndEmotionWidth(), area));
    m_pFontAndEmotion->show();
}

// textCursor() returns a copy, so the selection takes effect only through setTextCursor. In an
// empty editor nothing gets selected, and the format then applies to the text typed next.
RichTextEditEx* ChatInfoEditWidget::selectAll()
{
    QTextCursor cursor = ui->m_chatTextEdit->textCursor();
    cursor.select(QTextCursor::Document);
    ui->m_chatTextEdit->setTextCursor(cursor);
    return ui->m_chatTextEdit;
}

void ChatInfoEditWidget::SetGifPath(QString path, void* context)
{
    ChatInfoEditWidget* box = boxOf(context);
    box->ui->m_chatTextEdit->addAnimation(path);
    // Hiding the panel after the insertion means one emoticon is picked per opening.
    box->m_pFontAndEmotion->hide();
}

void ChatInfoEditWidget::SetRicheditFontSytle(QFont font, void* context)
{
    // Only the family is taken from the font; size, weight, slant and underline have callbacks of
    // their own.
    boxOf(context)->selectAll()->setFontFamily(font.family());
}

void ChatInfoEditWidget::SetRicheditFontColor(QColor color, void* context)
{
    boxOf(context)->selectAll()->setTextColor(color);
}

void ChatInfoEditWidget::SetRicheditFontBold(bool on, void* context)
{
    RichTextEditEx* editor = boxOf(context)->selectAll();
    // Starting from the present font keeps its family and size. setFont changes the editor's
    // default font, and the weight call below changes the selected text.
    QFont font = editor->font();
    font.setBold(on);
    editor->setFont(font);
    // Qt's scale for the weights 600 and 400.
    editor->setFontWeight(on ? QFont::DemiBold : QFont::Normal);
}

void ChatInfoEditWidget::SetRicheditFontSize(QString size, void* context)
{
    bool ok = false;
    const int points = size.toInt(&ok);
    // Texts such as "abc", "12.5", "0" or "-3" are dropped before selectAll, so a bad size leaves
    // the user's selection alone as well.
    if (!ok || points <= 0) {
        return;
    }
    boxOf(context)->selectAll()->setFontPointSize(points);
}

void ChatInfoEditWidget::SetRicheditFontItalic(bool on, void* context)
{
    boxOf(context)->selectAll()->setFontItalic(on);
}

void ChatInfoEditWidget::SetRicheditFontUnderLine(bool on, void* context)
{
    boxOf(context)->selectAll()->setFontUnderline(on);
}

// ---- Flowers ---------------------------------------------------------------------

void ChatInfoEditWidget::AddFlower()
{
    // Called once a second. Starting from 30, tick 30 brings the countdown to 0 and tick 31 adds
    // the flower, resets to 30 and at once counts down to 29; later flowers follow 30 ticks apart.
    // The countdown restarts without asking whether the maximum was already reached.
    if (m_nFlowerCountdown == 0) {
        ShowDataManager::instance()->AddOwnFlower(kMaxFlowers);
        m_nFlowerCountdown = kFlowerSeconds;
    }
    --m_nFlowerCountdown;
}

void ChatInfoEditWidget::SendFlower()
{
    const auto inHand = static_cast<qint32>(ShowDataManager::instance()->OwnFlowerCount());
    if (inHand > 0) {
        DataIntActGlobalSignal::instance()->SetAmusementTaskFlowerRequest();
    } else {
        // With no flower in hand no request is made; the notice gets the current countdown, a
        // value from 0 to 30.
        ShowGlobalSignal::instance()->public_NoEnoughFlowerMessage(m_nFlowerCountdown);
    }
}

// ---- Private-chat area -----------------------------------------------------------

void ChatInfoEditWidget::ShowOrHidePriChatWig()
{
    if (!m_pPriChatWidget || !m_pRightSplitter) {
        return;
    }
    const QList<int> h = m_pRightSplitter->sizes();
    // Panes 0 to 3 are read below, and pane 2 is the private chat. Leaving here also keeps the
    // chat mode as it was.
    if (h.size() < 4) {
        return;
    }
    if (m_pPriChatWidget->isVisible()) {
        // The closed pane's height or width goes to pane 1, so the total stays the same: 300, 200,
        // 100, 150 becomes 300, 300, 0, 150.
        m_pRightSplitter->setSizes({h[0], h[1] + h[2], 0, h[3]});
        m_pPriChatWidget->hide();
        SetChatMode(true);
    } else {
        openPriChatArea();
        SetChatMode(false);
    }
}

void ChatInfoEditWidget::ShowPriChatWidget()
{
    // Open is open also while the room window itself is not on the screen
    // (a line that arrives while the lobby's own page shows).
    if (!m_pPriChatWidget || !m_pRightSplitter || !m_pPriChatWidget->isHidden()) {
        return;
    }
    // The chat mode is deliberately not touched, unlike in ShowOrHidePriChatWig: opening the pane
    // this way does not redirect what the user is typing.
    openPriChatArea();
}

void ChatInfoEditWidget::openPriChatArea()
{
    // Read before show(), because showing the pane makes the splitter share out the space anew.
    const QList<int> h = m_pRightSplitter->sizes();
    if (h.size() < 4) {
        return;
    }
    // The area is shown before the sizes are set: a splitter gives a pane
    // that becomes visible afterwards a size of its own choosing.
    m_pPriChatWidget->show();
    // The 100 pixels for the private chat come from pane 1 if it can spare them: 300, 400, 0, 150
    // becomes 300, 300, 100, 150.
    if (h[1] >= 200) {
        m_pRightSplitter->setSizes({h[0], h[1] - 100, 100, h[3]});
    } else if (h[0] <= 55) {
        // Pane 0 is too small to give anything, so pane 3 pays: 50, 150, 0, 300 becomes 50, 150,
        // 100, 200.
        m_pRightSplitter->setSizes({h[0], h[1], 100, h[3] - 100});
    } else if (h[3] <= 100) {
        // Here pane 3 is the small one and pane 0 pays: 400, 150, 0, 80 becomes 300, 150, 100, 80.
        m_pRightSplitter->setSizes({h[0] - 100, h[1], 100, h[3]});
    }
    // With h1 < 200, h0 > 55 and h3 > 100 the splitter keeps its sizes.
}

void ChatInfoEditWidget::ClearEditBox()
{
    ui->m_chatTextEdit->clear();
}

// ---- Prompt frame ----------------------------------------------------------------

void ChatInfoEditWidget::TextChanged()
{
    // Hiding must come first, or it would remove the warning that TalkTooMuch has just shown. The
    // check's result is ignored because typing is only warned about; SendChatText makes the same
    // check and refuses. With a guest limit of 20, the prompt appears at the 21st character and
    // goes once the text is back to 20.
    hidePrompt();
    TalkTooMuch();
}

void ChatInfoEditWidget::FocusOutEvent()
{
    hidePrompt();
}

void ChatInfoEditWidget::TextMouseRelease()
{
    hidePrompt();
}

void ChatInfoEditWidget::hidePrompt()
{
    if (m_pPromptWidget && m_pPromptWidget->isVisible()) {
        m_pPromptWidget->hide();
    }
}

void ChatInfoEditWidget::showPrompt(const QString& line1, const QString& line2)
{
    if (!m_pPromptWidget) {
        return;
    }
    m_pPromptWidget->SetContentLabel1Text(line1);
    m_pPromptWidget->SetContentLabel2Text(line2);
    // The frame sits on the input's top edge, at its left, where the eye
    // is: in the room the input is in the right column, far from the
    // window's left edge. It stays inside the window that holds it.
    const QWidget* promptParent = m_pPromptWidget->parentWidget();
    // move() expects coordinates of the parent, or of the screen for a frame without a parent, so
    // the input's corner is mapped to whichever applies.
    const QPoint input = promptParent ? promptParent->mapFromGlobal(mapToGlobal(QPoint(0, 0)))
                                      : mapToGlobal(QPoint(0, 0));
    const QSize frame = m_pPromptWidget->size();
    int x = input.x() + kPromptInset;
    int y = input.y() - frame.height();
    if (promptParent) {
        // In a parent 1000 wide, a frame of 260 for an input at 800 would start at 802 and is
        // pulled back to 740. The inner qMax keeps the upper bound from falling below 0 when the
        // frame is wider than its parent.
        x = qBound(0, x, qMax(0, promptParent->width() - frame.width()));
        y = qMax(0, y);
    }
    m_pPromptWidget->move(x, y);
    m_pPromptWidget->show();
    // Without this, sibling widgets stacked above the frame could cover it.
    m_pPromptWidget->raise();
}

// ---- Events ----------------------------------------------------------------------

void ChatInfoEditWidget::showEvent(QShowEvent* event)
{
    InitFlowerBtnPic();
    QWidget::showEvent(event);
}

void ChatInfoEditWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The fill comes before the base class's painting and starts one pixel beyond the left and top
    // edges, so no transparent line is left there.
    painter.fillRect(rect().adjusted(-1, -1, 0, 0), m_bgColor);
    QWidget::paintEvent(event);
}

void ChatInfoEditWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    QWidget::mousePressEvent(event);
}

void ChatInfoEditWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}
