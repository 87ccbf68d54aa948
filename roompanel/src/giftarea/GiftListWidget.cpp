#include "giftarea/GiftListWidget.h"

#include "DataIntActGlobalSignal.h"
#include "GiftPayRule.h"
#include "GlobalSignal.h"
#include "LumoPushButton.h"
#include "PromptWidget.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "giftarea/GiftTableWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QUrl>

namespace {

constexpr int kPageStep = 35;
constexpr int kNoPagingHeight = 330;

// The catalogue entry of a gift id; false when there is none.
bool findGift(const QString& giftId, GIFT_INFO& out)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return false;
    }
    bool ok = false;
    const int id = giftId.toInt(&ok);
    if (!ok) {
        return false;
    }
    QMutexLocker locker(&data->m_giftMapMutex);
    for (const GIFT_INFO& gift : data->m_giftMap) {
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

GiftListWidget::GiftListWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    m_pComboBox->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("[1-9][0-9][0-9]{0,2}"), Qt::CaseSensitive), m_pComboBox));
    m_pComboBox->setCompleter(nullptr);
    m_pComboBox->view()->setFixedWidth(125);
    m_pComboBox->setIconSize(QSize(28, 28));
    m_pScrollBar = m_pScrollArea->verticalScrollBar();
    m_nHeight = height();

    m_pNoMoneyPrompt =
        makePrompt(QStringLiteral("对不起，您的账户余额不足，充值后再重新点击赠送吧"));
    m_pNoMoneyPrompt->SetokBtn(QStringLiteral("充值"));
    connect(m_pNoMoneyPrompt.get(), &PromptWidget::signal_clicked, this,
            &GiftListWidget::slot_Pay_clicked);
    m_pNoAnchorPrompt = makePrompt(QStringLiteral("没有主播在麦，请稍后再送"));
    m_pSelfGiftPrompt = makePrompt(QStringLiteral("不能给自己送礼物"));

    m_pButtonUp->setPicName(QStringLiteral(":/GiftWeb/skin/but_giftpage_up"),
                            QStringLiteral("_nostate"));
    m_pButtonDown->setPicName(QStringLiteral(":/GiftWeb/skin/but_giftpage_down"),
                              QStringLiteral("_nostate"));
    m_pButtonUp->SetSpecialFlag(true);
    m_pButtonUp->installEventFilter(this);
    m_pButtonDown->installEventFilter(this);

    GlobalSignal* global = GlobalSignal::instance();
    connect(global, qOverload<QString>(&GlobalSignal::singal_presssPic), this,
            &GiftListWidget::ClickedLabelPix);
    connect(global, qOverload<QString, QString>(&GlobalSignal::singal_presssPic), this,
            &GiftListWidget::UpdateLabelPix);
    connect(m_pComboBox, &QComboBox::textActivated, this,
            &GiftListWidget::slot_currentIndexChanged);
    connect(m_pComboBox, &QComboBox::editTextChanged, this, &GiftListWidget::slot_editTextChanged);
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, &GiftListWidget::slot_sliderMoved);
    connect(m_pSendBtn, &QPushButton::clicked, this, &GiftListWidget::on_sendBtn_clicked);
    connect(m_pTabBtnPay, &QPushButton::clicked, this, &GiftListWidget::on_tabBtnPay_clicked);
    connect(m_pButtonUp, &QPushButton::clicked, this, &GiftListWidget::on_pushButtonUp_clicked);
    connect(m_pButtonDown, &QPushButton::clicked, this, &GiftListWidget::on_pushButtonDown_clicked);
    m_bQueryBalance = false;
}

GiftListWidget::~GiftListWidget() = default;

void GiftListWidget::buildForm()
{
    setObjectName(QStringLiteral("GiftListWidget"));
    setWindowTitle(QStringLiteral("giftListWidget"));
    resize(156, 158);
    setMaximumWidth(156);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QGridLayout();
    rows->setObjectName(QStringLiteral("gridLayout_3"));
    rows->setSpacing(0);
    rows->setContentsMargins(rows->contentsMargins().left(), rows->contentsMargins().top(), 0,
                             rows->contentsMargins().bottom());
    outer->addLayout(rows, 0, 0);

    auto* header = new QGridLayout();
    header->setObjectName(QStringLiteral("gridLayout_5"));
    header->setSpacing(0);
    header->setContentsMargins(header->contentsMargins().left(), 5,
                               header->contentsMargins().right(), 5);
    m_pLabel = new QLabel(QStringLiteral("礼物"), this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setMinimumHeight(22);
    m_pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->addWidget(m_pLabel, 0, 0);
    header->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    m_pTabBtnPay = new QPushButton(QStringLiteral("充值"), this);
    m_pTabBtnPay->setObjectName(QStringLiteral("tabBtnPay"));
    m_pTabBtnPay->setMaximumSize(27, 22);
    m_pTabBtnPay->setLayoutDirection(Qt::RightToLeft);
    header->addWidget(m_pTabBtnPay, 0, 2);
    rows->addLayout(header, 0, 0);

    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setLineWidth(0);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setAlignment(Qt::AlignCenter);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* contentsLayout = new QGridLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("gridLayout_8"));
    contentsLayout->setVerticalSpacing(0);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    auto* widgetNew = new QWidget(contents);
    widgetNew->setObjectName(QStringLiteral("widget_new"));
    widgetNew->setStyleSheet(
        QStringLiteral(" QWidget#widget_new\n{\n\n   background-color: rgb(255, 255, 255);\n\n}"));
    auto* tableLayout = new QGridLayout(widgetNew);
    tableLayout->setObjectName(QStringLiteral("gridLayout_4"));
    tableLayout->setSpacing(0);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_pTable = new GiftTableWidget(widgetNew);
    m_pTable->setObjectName(QStringLiteral("widget_2"));
    tableLayout->addWidget(m_pTable, 0, 0);
    tableLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1,
                         0);
    contentsLayout->addWidget(widgetNew, 0, 0);
    m_pScrollArea->setWidget(contents);
    rows->addWidget(m_pScrollArea, 1, 0);

    auto* paging = new QGridLayout();
    paging->setObjectName(QStringLiteral("gridLayout_6"));
    paging->setSpacing(0);
    paging->setContentsMargins(paging->contentsMargins().left(), paging->contentsMargins().top(),
                               paging->contentsMargins().right(), 4);
    m_pButtonUp = new LumoPushButton5(this);
    m_pButtonUp->setObjectName(QStringLiteral("pushButtonUp"));
    m_pButtonDown = new LumoPushButton5(this);
    m_pButtonDown->setObjectName(QStringLiteral("pushButtonDown"));
    paging->addWidget(m_pButtonUp, 0, 0);
    paging->addWidget(m_pButtonDown, 0, 1);
    rows->addLayout(paging, 2, 0);

    auto* bottom = new QGridLayout();
    bottom->setObjectName(QStringLiteral("gridLayout_7"));
    bottom->setSpacing(0);
    bottom->setContentsMargins(bottom->contentsMargins().left(), 1,
                               bottom->contentsMargins().right(),
                               bottom->contentsMargins().bottom());
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* widgetLayout = new QGridLayout(widget);
    widgetLayout->setObjectName(QStringLiteral("gridLayout"));
    widgetLayout->setSpacing(0);
    widgetLayout->setContentsMargins(0, 0, 0, 0);
    m_pComboBox = new QComboBox(widget);
    m_pComboBox->setObjectName(QStringLiteral("comboBox"));
    m_pComboBox->setEditable(true);
    m_pComboBox->setMinimumHeight(25);
    m_pComboBox->setFocusPolicy(Qt::WheelFocus);
    m_pComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pComboBox->setStyleSheet(
        QStringLiteral("QComboBox{border: 1px solid rgb(231, 227, 235);outline: none;}"
                       "QComboBox::down-arrow{image: url(:/GiftWeb/but_down_nor.png);}"
                       "QComboBox::down-arrow:on{image: url(:/GiftWeb/but_down_hot.png);}"));
    for (const char* preset : {"1", "10(十全十美)", "30(想你...)", "66(一切顺利)", "188(要抱抱)",
                               "520(我爱你)", "1314(一生一世)"}) {
        m_pComboBox->addItem(QString::fromUtf8(preset));
    }
    m_pComboBox->setCurrentIndex(0);
    widgetLayout->addWidget(m_pComboBox, 0, 0);
    m_pSendBtn = new QPushButton(widget);
    m_pSendBtn->setObjectName(QStringLiteral("sendBtn"));
    m_pSendBtn->setFixedSize(50, 25);
    widgetLayout->addWidget(m_pSendBtn, 0, 1);
    bottom->addWidget(widget, 0, 0);
    rows->addLayout(bottom, 3, 0);
}

QString GiftListWidget::TakeDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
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
    if (!data || !hub || !data->m_bBalanceUpdated.load()) {
        return;
    }
    const ANCHOR_INFO anchor = data->currentAnchorInfo();
    if (anchor.m_Anchor_id == 0) {
        if (m_pNoMoneyPrompt->isHidden()) {
            m_pNoAnchorPrompt->show();
        }
        return;
    }
    if (anchor.m_Anchor_id == data->currentUserId()) {
        m_pSelfGiftPrompt->show();
        return;
    }
    GIFT_INFO gift;
    if (!findGift(m_strGiftId, gift)) {
        // No gift chosen (or the catalogue no longer has it): nothing to send.
        return;
    }
    QMap<int, double> balances;
    {
        QMutexLocker locker(&data->m_accountBalanceMutex);
        for (auto it = data->m_accountBalanceMap.cbegin(); it != data->m_accountBalanceMap.cend();
             ++it) {
            balances.insert(it.key(), it.value().remain);
        }
    }
    const int currency = giftarea::choosePayCurrency(
        balances, gift.m_strLmoney.toDouble(), gift.m_strLticket.toDouble(), count, m_bQueryBalance,
        [hub] { hub->GetQueryAccountBalanceRequest(); });
    if (currency != giftarea::kPayNone) {
        hub->SendGiftRequest(m_strGiftId, count, currency);
        data->m_bBalanceUpdated = false;
    } else if (m_pNoAnchorPrompt->isHidden()) {
        m_pNoMoneyPrompt->show();
    }
    QCoreApplication::processEvents();
}

void GiftListWidget::on_pushButtonUp_clicked()
{
    m_pScrollBar->setValue(m_pScrollBar->value() - kPageStep);
}

void GiftListWidget::on_pushButtonDown_clicked()
{
    m_pScrollBar->setValue(m_pScrollBar->value() + kPageStep);
}

void GiftListWidget::slot_sliderMoved(int position)
{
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
    m_pButtonUp->SetSpecialFlag(true);
    m_pButtonDown->SetSpecialFlag(false);
}

void GiftListWidget::slot_currentIndexChanged(QString text)
{
    m_pComboBox->setEditText(TakeDigits(text));
}

void GiftListWidget::slot_editTextChanged(QString text)
{
    if (text.isEmpty()) {
        return;
    }
    GIFT_INFO gift;
    if (!findGift(m_strGiftId, gift)) {
        return;
    }
    if (!gift.m_listGroup.isEmpty()) {
        const int largest = gift.m_listGroup.last().m_nCounts;
        if (text.toInt() > largest) {
            m_pComboBox->setEditText(QString::number(largest));
        }
    }
    if (ShowDataManager* data = ShowDataManager::instance()) {
        data->m_nGiftCount = m_pComboBox->currentText().toInt();
    }
    emit GlobalSignal::instance()->GiftIdandNum(m_strGiftId, m_pComboBox->currentText());
}

void GiftListWidget::refillCountBox(const QString& giftId)
{
    m_strGiftId = giftId;
    GIFT_INFO gift;
    const bool found = findGift(giftId, gift);
    const QSignalBlocker blocker(m_pComboBox);
    m_pComboBox->clear();
    m_pComboBox->addItem(QStringLiteral("1"));
    if (!found) {
        return;
    }
    const QIcon icon(gift.m_strPicPath);
    for (const GIFT_GROUP& preset : gift.m_listGroup) {
        m_pComboBox->addItem(icon,
                             QStringLiteral("%1(%2)").arg(preset.m_nCounts).arg(preset.m_strName));
    }
}

void GiftListWidget::ClickedLabelPix(QString giftId)
{
    ShowDataManager* data = ShowDataManager::instance();
    const int stored = data ? data->m_nGiftCount : 1;
    refillCountBox(giftId);
    m_pComboBox->setEditText(QString::number(stored));
}

void GiftListWidget::UpdateLabelPix(QString giftId, QString /*picture*/)
{
    refillCountBox(giftId);
    GIFT_INFO gift;
    if (findGift(giftId, gift) && !gift.m_listGroup.isEmpty()) {
        m_pComboBox->setEditText(QString::number(gift.m_listGroup.first().m_nCounts));
    }
}

bool GiftListWidget::eventFilter(QObject* watched, QEvent* event)
{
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
    QWidget::resizeEvent(event);
}
