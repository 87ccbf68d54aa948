/*
 * Drives the heart, parking and chat controls of the gift area and the line in which a noble user
 * types a shout. A shout is trimmed, checked for length and held to an interval set by the noble
 * level before it goes to the global hub. Hub signals bring back the heart and parking counts and
 * the shouts to pass on. The widget switches between a general view with the chat button and a
 * noble view with the shout line, and tells its surroundings about prompts and results by signals.
 */
#include "giftarea/GiftWebControl.h"

#include "DataIntActGlobalSignal.h"
#include "GiftAreaHtml.h"
#include "ShowDataManager.h"
#include "ui_WebControl.h"

#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyleOption>

namespace {

constexpr int kMaxShoutLength = 100;
// Text longer than this is selected when the shout line opens, so the next key typed replaces it.
constexpr int kSelectAbove = 40;
constexpr int kSecondsPerDay = 24 * 60 * 60;

// One noble level: its title as UTF-8 bytes and the seconds that must pass between two shouts.
struct NobleShout
{
    const char* title;
    int interval;
};

// Indexed by level minus 1, so the order is fixed: level 3 reads index 2, a wait of 10 seconds.
const NobleShout kNobleShouts[] = {{"勋爵", 100}, {"男爵", 60}, {"子爵", 10}, {"伯爵", 10},
                                   {"侯爵", 10},  {"公爵", 3},  {"国王", 3}};
// Far above the 86399 seconds that an elapsed time can reach, so without a title no shout after
// the first gets through.
constexpr int kNoTitleInterval = 10000000;

// One frame counter for all heart buttons: they animate in step.
int g_heartFrame = 0;

} // namespace

// ---- TalkEdit --------------------------------------------------------------------

TalkEdit::TalkEdit(QWidget* parent) : QLineEdit(parent) {}

TalkEdit::~TalkEdit() = default;

// The base handler is not called, so this edit sends no editingFinished when it loses the focus.
void TalkEdit::focusOutEvent(QFocusEvent* /*event*/)
{
    emit sigTalkEditFocusOut();
}

// ---- WebGiftButton1 --------------------------------------------------------------

WebGiftButton1::WebGiftButton1(QWidget* parent) : LumoPushButton(parent) {}

WebGiftButton1::~WebGiftButton1() = default;

// The point is the left end of the text's baseline, not its top left corner.
void WebGiftButton1::SetNumber(QPoint point, QString text)
{
    m_point = point;
    m_strText = text;
    update();
}

void WebGiftButton1::paintEvent(QPaintEvent* event)
{
    // The button picture is painted first; the other way round it would cover the number.
    LumoPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.drawText(m_point, m_strText);
}

// ---- WebGiftButton2 --------------------------------------------------------------

WebGiftButton2::WebGiftButton2(QWidget* parent)
    : QWidget(parent), m_pBadge(new WebGiftButton1(this))
{
    m_pBadge->setPicName(QStringLiteral(":/GiftWeb/skin/bg_nomber"), QStringLiteral("_hover"),
                         QStringLiteral("_pressed"), QStringLiteral("PNG"));
    m_pBadge->SetNumber(QPoint(8, 17), QStringLiteral("0"));
    m_pBadge->move(15, 12);
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &WebGiftButton2::TimerSlot);
    connect(m_pBadge, &QPushButton::clicked, this, &WebGiftButton2::ClickHeartNumBtn);
}

WebGiftButton2::~WebGiftButton2() = default;

void WebGiftButton2::SetPicture(const QString& basePath)
{
    m_strBase = basePath;
    m_strCurrent = basePath + QStringLiteral("_1.png");
    const QPixmap picture(m_strCurrent);
    // paintEvent subtracts the same 10 pixels, so the picture is drawn at its own size. Both
    // places must change together.
    setFixedSize(picture.width() + 10, picture.height());
    update();
}

void WebGiftButton2::ClickHeartNumBtn()
{
    emit WebGiftButtonClicked();
}

void WebGiftButton2::TimerSlot()
{
    // Cycles 1, 2, 3: from 0 or 3 the next frame is 1, so the number always names one of the three
    // pictures.
    g_heartFrame = g_heartFrame % 3 + 1;
    m_strCurrent = m_strBase + QStringLiteral("_%1.png").arg(g_heartFrame);
    update();
}

void WebGiftButton2::paintEvent(QPaintEvent* /*event*/)
{
    const QPixmap picture(m_strCurrent);
    if (picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, width() - 10, height(), picture);
}

void WebGiftButton2::enterEvent(QEvent* event)
{
    // The animation runs only while the pointer is inside; after it leaves, the last frame stays
    // on screen.
    m_timer.start();
    QWidget::enterEvent(event);
}

void WebGiftButton2::leaveEvent(QEvent* event)
{
    m_timer.stop();
    QWidget::leaveEvent(event);
}

void WebGiftButton2::mouseReleaseEvent(QMouseEvent* event)
{
    // A left click on the badge is taken by the badge and arrives through ClickHeartNumBtn
    // instead, so one click does not signal twice.
    emit WebGiftButtonClicked();
    QWidget::mouseReleaseEvent(event);
}

// ---- GiftWebControl --------------------------------------------------------------

GiftWebControl::GiftWebControl(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WebControl>()),
      m_clock([] { return QTime::currentTime(); })
{
    ui->setupUi(this);
    m_pTalkFrame = ui->talkFrame;
    m_pTalkEdit = ui->talkEdit;
    m_pTalkButton = ui->talkButton;
    m_pChatButton = ui->chatButton;
    m_pParkButton = ui->parkButton;
    m_pHeartButton = ui->heartButton;

    m_bFirstShout = true;
    // Stays hidden until UpdateGetHeartInfo brings a count other than 0.
    m_pHeartButton->badge()->hide();
    GeneralView();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pChatButton->setPicName(QStringLiteral(":/GiftWeb/skin/but_speaker"),
                              QStringLiteral("_hover"), QStringLiteral("_pressed"),
                              QStringLiteral("PNG"));
    m_pParkButton->setPicName(QStringLiteral(":/GiftWeb/skin/but_stop"), QStringLiteral("_hover"),
                              QStringLiteral("_pressed"), QStringLiteral("PNG"));
    m_pParkButton->SetNumber(QPoint(12, 29), QStringLiteral("0"));
    m_pHeartButton->SetPicture(QStringLiteral(":/GiftWeb/skin/but_heart"));
    // The frame's picture is stretched by its border, not tiled: tiled, its
    // rounded corners repeated across the wider frame in broken pieces.
    const QString framePicture = QStringLiteral(":/GiftWeb/skin/bg_propaganda.png");
    m_pTalkFrame->setStyleSheet(
        QFile::exists(framePicture)
            ? QStringLiteral("QFrame#talkFrame{background-color: #ffffff;border-width: 4px;"
                             "border-image: url(%1) 4 4 4 4 stretch stretch;}")
                  .arg(framePicture)
            : QStringLiteral("QFrame#talkFrame{background-color: #ffffff;border-radius: 4px;}"));
    m_pTalkEdit->setStyleSheet(QStringLiteral("background-color: #ffffff;border: 0px"));
    m_pTalkButton->setStyleSheet(
        QStringLiteral(":!pressed{border: 0px;%1}:pressed{border: 0px;%2}:hover{border: 0px;%3}")
            .arg(
                giftarea::backgroundImage(QStringLiteral(":/GiftWeb/skin/but_propaganda_nor.png")),
                giftarea::backgroundImage(QStringLiteral(":/GiftWeb/skin/but_propaganda_push.png")),
                giftarea::backgroundImage(
                    QStringLiteral(":/GiftWeb/skin/but_propaganda_hot.png"))));

    connect(m_pHeartButton, &WebGiftButton2::WebGiftButtonClicked, this,
            &GiftWebControl::SendHeart);
    connect(m_pChatButton, &QPushButton::clicked, this, &GiftWebControl::OnChatButtonClicked);
    connect(m_pTalkButton, &QPushButton::clicked, this, &GiftWebControl::OnTalkButtonClick);
    connect(m_pTalkEdit, &TalkEdit::sigTalkEditFocusOut, this,
            &GiftWebControl::OnTalkFrameLostFocus);
    connect(m_pTalkEdit, &QLineEdit::textChanged, this, &GiftWebControl::OnTalkEditTextChanged);
    // on_parkButton_clicked is connected by name by the form.
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        connect(hub, &DataIntActGlobalSignal::UpDataUI_GetAmusementTask_signle, this,
                &GiftWebControl::UpdateGetHeartInfo);
        connect(hub, &DataIntActGlobalSignal::UpDataUI_GetCarNum_signle, this,
                &GiftWebControl::UpdateGetCarNum);
        // Both trumpet signals end in TalkToAnchor: the one without arguments takes the text from
        // the edit, the other brings user and text along.
        connect(hub, &DataIntActGlobalSignal::sigUpDataUI_ShoutTrumpet, this,
                qOverload<>(&GiftWebControl::TalkToAnchor));
        connect(hub, &DataIntActGlobalSignal::sigUpDataUI_NotifyShoutTrumpet, this,
                qOverload<qlonglong, QString, QString>(&GiftWebControl::TalkToAnchor));
    }
}

GiftWebControl::~GiftWebControl() = default;

// Writes the title only for levels 1 to 7; otherwise the caller's string keeps its earlier value.
// Level 4 reads index 3 and returns 10.
int GiftWebControl::ShoutInterval(int level, QString& title)
{
    if (level < 1 || level > 7) {
        return kNoTitleInterval;
    }
    const NobleShout& shout = kNobleShouts[level - 1];
    title = QString::fromUtf8(shout.title);
    return shout.interval;
}

// Ampersands are left alone, so a second pass changes nothing: "<b>" becomes "&lt;b&gt;" and stays
// that. This matters because sendShout and TalkToAnchor both run it over the same text.
QString GiftWebControl::EscapeAngles(QString text)
{
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

void GiftWebControl::GeneralView()
{
    m_pChatButton->show();
    m_pTalkFrame->hide();
    emit sigClosePromptNull();
}

void GiftWebControl::NobleView()
{
    m_pTalkEdit->setFocus();
    m_pChatButton->hide();
    m_pTalkFrame->show();
    if (m_pTalkEdit->text().trimmed().length() > kSelectAbove) {
        m_pTalkEdit->selectAll();
    }
}

// The level is read at each click, so a title gained meanwhile counts at once. Level 0, or no data
// manager, leads to the purchase signal.
void GiftWebControl::OnChatButtonClicked()
{
    ShowDataManager* data = ShowDataManager::instance();
    const int level = data ? data->currentUserInfo().m_nNobleLevel : 0;
    if (level != 0) {
        NobleView();
    } else {
        emit PurchaseNoble();
    }
}

void GiftWebControl::sendShout(const QString& trimmed)
{
    const QString escaped = EscapeAngles(trimmed);
    // The edit must hold the escaped text before the request goes out, because the answer handled
    // by TalkToAnchor reads it from there.
    m_pTalkEdit->setText(escaped);
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        hub->ShoutTrumpetRequest(escaped);
    }
}

void GiftWebControl::OnTalkButtonClick()
{
    const QString trimmed = m_pTalkEdit->text().trimmed();
    if (trimmed.isEmpty()) {
        emit sigTalkContentNULL();
        m_pTalkEdit->setFocus();
        return;
    }
    // Measured before escaping, so an angle bracket counts as one character and not as four.
    if (trimmed.length() > kMaxShoutLength) {
        emit sigTalkContentTooMuch();
        m_pTalkEdit->selectAll();
        m_pTalkEdit->setFocus();
        return;
    }
    ShowDataManager* data = ShowDataManager::instance();
    const int level = data ? data->currentUserInfo().m_nNobleLevel : 0;
    const int interval = ShoutInterval(level, m_strNobleTitle);
    const QTime now = m_clock();
    // The first shout has no earlier time to compare with, so it passes at any level and only
    // starts the interval.
    if (m_bFirstShout) {
        m_lastShoutTime = now;
        sendShout(trimmed);
        m_bFirstShout = false;
        return;
    }
    int elapsed = m_lastShoutTime.secsTo(now);
    if (elapsed < 0) {
        // The last shout was before midnight.
        elapsed += kSecondsPerDay;
    }
    const int wait = interval - elapsed;
    if (wait > 0) {
        emit sigTalkIntervalTooShort(wait, m_strNobleTitle);
        m_pTalkEdit->setFocus();
        return;
    }
    sendShout(trimmed);
    // Moved only by a shout that went out, so refused attempts do not lengthen the wait.
    m_lastShoutTime = now;
}

// Focus going anywhere but to the shout button closes the shout line; its text is kept for the
// next opening.
void GiftWebControl::OnTalkFrameLostFocus()
{
    if (m_pTalkButton->hasFocus()) {
        // A press of the pointer on the button moves the focus there first
        // and then clicks it: the click shouts, once. Only a focus move by
        // the keyboard shouts from here.
        if (!m_pTalkButton->underMouse()) {
            OnTalkButtonClick();
        }
    } else {
        GeneralView();
    }
}

void GiftWebControl::OnTalkEditTextChanged(QString text)
{
    // Uses the same trimmed test as the empty-shout check, so typing blanks alone does not close
    // the prompt.
    if (!text.trimmed().isEmpty()) {
        emit sigClosePromptNull();
    }
}

void GiftWebControl::SendHeart()
{
    ShowDataManager* data = ShowDataManager::instance();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!data || !hub) {
        return;
    }
    const SHOW_USER_INFO own = data->currentUserInfo();
    hub->SetAmusementTaskHeartRequest(own.m_nUserID, own.m_strNickName);
}

void GiftWebControl::UpdateGetHeartInfo(int count)
{
    WebGiftButton1* badge = m_pHeartButton->badge();
    if (count == 0) {
        badge->hide();
        return;
    }
    badge->show();
    // Shifts the start left for longer numbers: 7 begins at x 10, 12 at x 5.
    badge->SetNumber(QPoint(count >= 10 ? 5 : 10, 15), QString::number(count));
}

void GiftWebControl::UpdateGetCarNum(qlonglong count)
{
    // Negative counts must stop here, since the minus sign would be taken for a digit when the
    // position is chosen.
    if (count < 0) {
        return;
    }
    const QString text = QString::number(count);
    static const int kX[] = {18, 15, 12};
    // Must come before the lookup, which has places for one to three digits: 7 starts at 18, 42 at
    // 15, 128 at 12. A longer number leaves the old one standing.
    if (text.length() > 3) {
        return;
    }
    m_pParkButton->SetNumber(QPoint(kX[text.length() - 1], 29), text);
}

void GiftWebControl::TalkToAnchor()
{
    ShowDataManager* data = ShowDataManager::instance();
    const qint64 own = data ? data->currentUserId() : 0;
    // The text has to be read before clear() empties the edit. The sender is 0 when there is no
    // data manager.
    emit sigTalkToAnchor(own, EscapeAngles(m_pTalkEdit->text()));
    m_pTalkEdit->clear();
    GeneralView();
}

// For a shout that arrives with its own text; the edit and the current view stay untouched.
void GiftWebControl::TalkToAnchor(qlonglong userId, QString /*nickname*/, QString content)
{
    emit sigTalkToAnchor(userId, EscapeAngles(content));
}

void GiftWebControl::on_parkButton_clicked()
{
    emit ChangeParkState();
}

void GiftWebControl::keyPressEvent(QKeyEvent* event)
{
    // QLineEdit passes Return on to its parent, which is how the key gets here. The keypad's Enter
    // is a different key code and does not shout.
    if (event->key() == Qt::Key_Return && m_pTalkEdit->hasFocus() && m_pTalkEdit->isVisible()) {
        OnTalkButtonClick();
    }
}

void GiftWebControl::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not draw a style sheet background by itself; this primitive
    // does it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
