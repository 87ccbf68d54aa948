/*
 * Runs the gift bar: a chosen gift id, an editable count box, a send button and a scrolled gift
 * table with paging buttons. A choice arriving through GlobalSignal refills the count box with the
 * gift's presets; an edit of the count is limited, stored in ShowDataManager and announced.
 * Sending checks the count, the balance state and the anchor, lets choosePayCurrency pick a
 * currency, and then sends through the hub or opens a prompt. Resizes and new table cells both
 * lead to fitWholeRows.
 */
#include "giftarea/GiftListWidget.h"

#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "GiftExpressionLable.h"
#include "GiftPayRule.h"
#include "GlobalSignal.h"
#include "LumoPushButton.h"
#include "PromptWidget.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "giftarea/GiftTableWidget.h"
#include "ui_GiftListWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QUrl>

namespace {

// Both the scroll distance of one paging press, in pixels, and the row height used by
// fitWholeRows; the two must agree for a press to move by exactly one row.
constexpr int kPageStep = 35;
// A bar 329 pixels high shows the paging buttons, one of 330 hides them.
constexpr int kNoPagingHeight = 330;

// The catalogue entry of a gift id; false when there is none.
bool findGift(const QString& giftId, GIFT_INFO& out)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return false;
    }
    // An empty or non-numeric id fails the conversion and is reported as not found.
    bool ok = false;
    const int id = giftId.toInt(&ok);
    if (!ok) {
        return false;
    }
    const QMap<int, GIFT_INFO> gifts = data->giftCatalogue();
    for (const GIFT_INFO& gift : gifts) {
        if (gift.m_nGiftId == id) {
            out = gift;
            return true;
        }
    }
    return false;
}

std::unique_ptr<PromptWidget> makePrompt(const QString& text)
{
    auto prompt = std::make_unique<PromptWidget>();
    prompt->SetTitle(QStringLiteral("操作提示"));
    prompt->SetText(text);
    return prompt;
}

} // namespace

GiftListWidget::GiftListWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::GiftListWidget>())
{
    ui->setupUi(this);
    m_pLabel = ui->label;
    m_pTabBtnPay = ui->tabBtnPay;
    m_pScrollArea = ui->scrollArea;
    m_pTable = ui->widget_2;
    m_pButtonUp = ui->pushButtonUp;
    m_pButtonDown = ui->pushButtonDown;
    // The paging buttons are their pictures; the form's placeholder words
    // would be drawn over them.
    m_pButtonUp->setText(QString());
    m_pButtonDown->setText(QString());
    m_pComboBox = ui->comboBox;
    m_pSendBtn = ui->sendBtn;
    m_pComboBox->setCurrentIndex(0);
    // A full match has two to four digits, 10 to 9999. A single digit is an intermediate match,
    // which can be typed but is not yet finished input.
    m_pComboBox->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("[1-9][0-9][0-9]{0,2}"), Qt::CaseSensitive), m_pComboBox));
    // An editable combo box completes from its entries by default, which could turn a typed 1 into
    // a preset's text.
    m_pComboBox->setCompleter(nullptr);
    if (QLineEdit* countEdit = m_pComboBox->lineEdit()) {
        countEdit->setObjectName(QStringLiteral("m_countEdit")); // where a count is typed
    }
    m_pComboBox->view()->setFixedWidth(125);
    m_pComboBox->setIconSize(QSize(28, 28));
    m_pScrollBar = m_pScrollArea->verticalScrollBar();
    m_nHeight = height();
    // A new catalogue fills another number of rows.
    connect(m_pTable, &GiftTableWidget::cellsChanged, this, &GiftListWidget::fitWholeRows);

    m_pNoMoneyPrompt =
        makePrompt(QStringLiteral("对不起，您的账户余额不足，充值后再重新点击赠送吧"));
    m_pNoMoneyPrompt->SetokBtn(QStringLiteral("充值"));
    // Only this prompt leads to the recharge page; the other two just inform.
    connect(m_pNoMoneyPrompt.get(), &PromptWidget::signal_clicked, this,
            &GiftListWidget::slot_Pay_clicked);
    m_pNoAnchorPrompt = makePrompt(QStringLiteral("没有主播在麦，请稍后再送"));
    m_pSelfGiftPrompt = makePrompt(QStringLiteral("不能给自己送礼物"));

    m_pButtonUp->setPicName(QStringLiteral(":/GiftWeb/skin/but_giftpage_up"),
                            QStringLiteral("_nostate"));
    m_pButtonDown->setPicName(QStringLiteral(":/GiftWeb/skin/but_giftpage_down"),
                              QStringLiteral("_nostate"));
    // The view starts at the top, so the up button starts in the state that slot_sliderMoved gives
    // it at position 0.
    m_pButtonUp->SetSpecialFlag(true);
    m_pButtonUp->installEventFilter(this);
    m_pButtonDown->installEventFilter(this);

    GlobalSignal* global = GlobalSignal::instance();
    connect(global, qOverload<QString>(&GlobalSignal::singal_presssPic), this,
            &GiftListWidget::ClickedLabelPix);
    connect(global, qOverload<QString, QString>(&GlobalSignal::singal_presssPic), this,
            qOverload<QString, QString>(&GiftListWidget::UpdateLabelPix));
    connect(m_pComboBox, &QComboBox::textActivated, this,
            &GiftListWidget::slot_currentIndexChanged);
    connect(m_pComboBox, &QComboBox::editTextChanged, this, &GiftListWidget::slot_editTextChanged);
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, &GiftListWidget::slot_sliderMoved);
    // The form connects the on_<object>_clicked slots by name.
    m_bQueryBalance = false;
}

GiftListWidget::~GiftListWidget() = default;

QString GiftListWidget::GetNumFromText(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // QChar::isDigit would also accept the digits of other scripts; only 0 to 9 are wanted
        // here.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

QString GiftListWidget::RechargeAddress()
{
    return QStringLiteral("https://") + WebApiSettings::current().webApiHost +
           QStringLiteral("/index/pay/originate/IMpersonalcomputer");
}

void GiftListWidget::openRecharge()
{
    QDesktopServices::openUrl(QUrl(RechargeAddress()));
}

void GiftListWidget::on_tabBtnPay_clicked()
{
    openRecharge();
}

void GiftListWidget::slot_Pay_clicked(void* /*prompt*/)
{
    openRecharge();
}

void GiftListWidget::on_sendBtn_clicked()
{
    bool ok = false;
    const int count = m_pComboBox->currentText().toInt(&ok);
    if (!ok || count <= 0) {
        return;
    }
    ShowDataManager* data = ShowDataManager::instance();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // The flag is cleared after a gift is sent, so further presses do nothing until it is set
    // again. This keeps a gift from being weighed against the balance from before the previous
    // one.
    if (!data || !hub || !data->m_bBalanceUpdated.load()) {
        return;
    }
    const ANCHOR_INFO anchor = data->currentAnchorInfo();
    if (anchor.m_Anchor_id == 0) {
        // The two prompts are not stacked: this one waits while the balance prompt is open, and
        // the shortage branch below makes the reverse check.
        if (m_pNoMoneyPrompt->isHidden()) {
            showPrompt(*m_pNoAnchorPrompt);
        }
        return;
    }
    if (anchor.m_Anchor_id == data->currentUserId()) {
        showPrompt(*m_pSelfGiftPrompt);
        return;
    }
    GIFT_INFO gift;
    if (!findGift(m_strGiftId, gift)) {
        // No gift chosen (or the catalogue no longer has it): nothing to send.
        return;
    }
    // m_bQueryBalance goes in by reference and outlives the press, so a bond shortage found now
    // still counts on the next press.
    const int currency = giftarea::choosePayCurrency(
        data->accountRemains(), gift.m_strLmoney.toDouble(), gift.m_strLticket.toDouble(), count,
        m_bQueryBalance, [hub] { hub->GetQueryAccountBalanceRequest(); });
    if (currency != giftarea::kPayNone) {
        hub->SendGiftRequest(m_strGiftId, count, currency);
        data->m_bBalanceUpdated = false;
    } else if (m_pNoAnchorPrompt->isHidden()) {
        showPrompt(*m_pNoMoneyPrompt);
    }
}

void GiftListWidget::showPrompt(PromptWidget& prompt)
{
    // The prompts are windows of their own: over the room they belong to,
    // not where the window manager (or none) would put them.
    DialogPlacement::openOver(&prompt, this);
}

void GiftListWidget::on_pushButtonUp_clicked()
{
    // The scroll bar clamps the value to its range, so a press at position 20 ends at 0 and not at
    // -15.
    m_pScrollBar->setValue(m_pScrollBar->value() - kPageStep);
}

void GiftListWidget::on_pushButtonDown_clicked()
{
    m_pScrollBar->setValue(m_pScrollBar->value() + kPageStep);
}

void GiftListWidget::slot_sliderMoved(int position)
{
    // With a maximum of 70, position 0 marks the up button, 35 marks neither and 70 marks the down
    // button.
    if (position == 0) {
        m_pButtonUp->SetSpecialFlag(true);
        m_pButtonDown->SetSpecialFlag(false);
    } else {
        m_pButtonUp->SetSpecialFlag(false);
        m_pButtonDown->SetSpecialFlag(position == m_pScrollBar->maximum());
    }
    m_pButtonUp->update();
    m_pButtonDown->update();
}

void GiftListWidget::ResetScroll()
{
    m_pScrollBar->setValue(0);
    // A bar already at 0 emits no valueChanged, so slot_sliderMoved cannot be relied on to set the
    // buttons.
    m_pButtonUp->SetSpecialFlag(true);
    m_pButtonDown->SetSpecialFlag(false);
}

void GiftListWidget::slot_currentIndexChanged(QString text)
{
    // An entry such as 66(name) becomes the bare count 66, which the send button can convert to a
    // number.
    m_pComboBox->setEditText(GetNumFromText(text));
}

void GiftListWidget::slot_editTextChanged(QString text)
{
    // An emptied field, as while a count is being retyped, leaves the stored count alone and
    // announces nothing.
    if (text.isEmpty()) {
        return;
    }
    GIFT_INFO gift;
    if (!findGift(m_strGiftId, gift)) {
        return;
    }
    if (!gift.m_listGroup.isEmpty()) {
        // The last preset serves as the limit, which relies on the list being in ascending order.
        // If it ends with 500, a typed 800 becomes 500.
        const int largest = gift.m_listGroup.last().m_nCounts;
        if (text.toInt() > largest) {
            // Set without a second round through this slot: the count is
            // stored and announced once, below.
            const QSignalBlocker blocker(m_pComboBox);
            m_pComboBox->setEditText(QString::number(largest));
        }
    }
    if (ShowDataManager* data = ShowDataManager::instance()) {
        // Read from the box because the argument still holds the count from before the limit was
        // applied.
        data->m_nGiftCount = m_pComboBox->currentText().toInt();
    }
    emit GlobalSignal::instance()->GiftIdandNum(m_strGiftId, m_pComboBox->currentText());
}

// Rebuilds the entries with signals blocked, because clearing and adding items changes the edit
// text and would store and announce counts nobody chose. Callers set the edit text after the
// return, when a change reaches slot_editTextChanged again. An unknown gift leaves the box empty.
bool GiftListWidget::refillCountBox(const QString& giftId, const QString* icon, GIFT_INFO& gift)
{
    const bool found = findGift(giftId, gift);
    const QSignalBlocker blocker(m_pComboBox);
    m_pComboBox->clear();
    if (!found) {
        return false;
    }
    const QIcon entryIcon(icon ? *icon : gift.m_strPicPath);
    m_pComboBox->addItem(entryIcon, QStringLiteral("1"));
    for (const GIFT_GROUP& preset : gift.m_listGroup) {
        m_pComboBox->addItem(entryIcon,
                             QStringLiteral("%1(%2)").arg(preset.m_nCounts).arg(preset.m_strName));
    }
    return true;
}

// Carries the stored count over to the new gift, whereas the overloads with a picture start from
// the first preset. m_strGiftId has to be set before the edit text, since slot_editTextChanged
// looks up the limit through it.
void GiftListWidget::ClickedLabelPix(QString giftId)
{
    ShowDataManager* data = ShowDataManager::instance();
    const int stored = data ? data->m_nGiftCount : 1;
    m_strGiftId = giftId;
    GIFT_INFO gift;
    if (refillCountBox(giftId, nullptr, gift)) {
        m_pComboBox->setEditText(QString::number(stored));
    }
}

void GiftListWidget::UpdateLabelPix(QString giftId, QString pixPath)
{
    m_strGiftId = giftId;
    showPresetsWithPicture(giftId, pixPath);
}

void GiftListWidget::UpdateLabelPix(QString pixPath)
{
    GiftExpressionLable* picked = GiftExpressionLable::GetSelected();
    if (!picked) {
        return;
    }
    GiftInfor info;
    picked->CopyGiftInfor(info);
    showPresetsWithPicture(info.giftId, pixPath);
}

void GiftListWidget::showPresetsWithPicture(const QString& giftId, const QString& pixPath)
{
    GIFT_INFO gift;
    // A gift without presets keeps the plain 1 that the refill added as its first entry.
    if (refillCountBox(giftId, &pixPath, gift) && !gift.m_listGroup.isEmpty()) {
        m_pComboBox->setEditText(QString::number(gift.m_listGroup.first().m_nCounts));
    }
}

bool GiftListWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Swallows key presses on the paging buttons, so the space bar does not click a focused one;
    // their other events pass through.
    if ((watched == m_pButtonUp || watched == m_pButtonDown) && event->type() == QEvent::KeyPress) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GiftListWidget::resizeEvent(QResizeEvent* event)
{
    m_nHeight = height();
    const bool paging = m_nHeight < kNoPagingHeight;
    m_pButtonUp->setVisible(paging);
    m_pButtonDown->setVisible(paging);
    fitWholeRows();
    QWidget::resizeEvent(event);
}

void GiftListWidget::fitWholeRows()
{
    // The gift area shows whole rows of the table: a row cut at the bottom
    // edge would page by half rows. What the other lines of the bar leave
    // is rounded down to whole rows; the rest stays empty below the paging
    // buttons.
    const int others = ui->gridLayout_5->sizeHint().height() +
                       ui->gridLayout_6->sizeHint().height() +
                       ui->gridLayout_7->sizeHint().height();
    // A bar of 300 pixels whose other lines take 120 leaves 180, which holds five rows, so the
    // area is limited to 175. With only three filled rows the limit drops to 105.
    const int room = height() - others;
    int rows = room / kPageStep;
    // A tall bar (a maximised room) shows no empty rows under the gifts: the
    // space below the last filled row stays blank instead.
    if (const int filled = m_pTable ? m_pTable->filledRows() : 0; filled > 0) {
        rows = qMin(rows, filled);
    }
    // If not even one row fits, the remaining room is the limit, held at zero or above because Qt
    // allows no negative maximum size.
    m_pScrollArea->setMaximumHeight(rows > 0 ? rows * kPageStep : qMax(room, 0));
}
