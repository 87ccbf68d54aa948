#include "ReportWidget.h"

#include "DataIntActGlobalSignal.h"
#include "LumoPushButtonEx.h"
#include "ShowDataManager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char* const kTypes[] = {"色情", "欺诈", "低俗", "反动", "恶意广告", "传播病毒", "其他违规"};
constexpr int kFirstType = 11;

QWidget* named(QWidget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

ReportWidget::ReportWidget(QWidget* parent) : DropShadowWidget(parent)
{
    setObjectName(QStringLiteral("ReportWidgetClass"));
    resize(447, 269);
    setMinimumHeight(200);
    setMaximumHeight(281);
    setStyleSheet(QStringLiteral(
        "QWidget#mainWidget{background-color:rgba(255,255,255,255);border-radius:5px;border:2px "
        "solid #cdd5db;}"
        "QWidget#m_headWidget{border-top-left-radius:3px;border-top-right-radius:3px;"
        "border:1px solid rgba(183,95,142,255);}"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    QWidget* mainWidget = named(new QWidget(this), "mainWidget");
    outer->addWidget(mainWidget);
    auto* frame = new QVBoxLayout(mainWidget);
    frame->setSpacing(0);
    frame->setContentsMargins(2, 2, 2, 1);

    QWidget* head = named(new QWidget(mainWidget), "m_headWidget");
    head->setFixedHeight(31);
    head->setStyleSheet(
        QStringLiteral("QWidget#m_headWidget{background-color:rgba(183,95,142,255);}"
                       "QLabel#m_titleLabel{color:rgb(255,255,255);}"));
    auto* titleRow = new QHBoxLayout(head);
    titleRow->setContentsMargins(-1, 6, -1, 6);
    m_titlePicLabel = static_cast<QLabel*>(named(new QLabel(head), "m_titlePicLabel"));
    m_titlePicLabel->setFixedSize(24, 20);
    m_titleLabel =
        static_cast<QLabel*>(named(new QLabel(QStringLiteral("举报"), head), "m_titleLabel"));
    m_closeBtn = static_cast<LumoPushButtonEx*>(named(new LumoPushButtonEx(head), "m_closeBtn"));
    titleRow->addWidget(m_titlePicLabel);
    titleRow->addWidget(m_titleLabel);
    titleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    titleRow->addWidget(m_closeBtn);
    frame->addWidget(head);

    QWidget* body = named(new QWidget(mainWidget), "m_bodyWidget");
    body->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    auto* rows = new QVBoxLayout(body);
    rows->setSpacing(13);
    rows->setContentsMargins(9, 13, 9, 0);
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(named(new QLabel(QStringLiteral("频道名称"), body), "label"));
    channelNameLineEdit =
        static_cast<QLineEdit*>(named(new QLineEdit(body), "channelNameLineEdit"));
    channelNameLineEdit->setFixedHeight(25);
    channelNameLineEdit->setReadOnly(true);
    nameRow->addWidget(channelNameLineEdit);
    rows->addLayout(nameRow);
    auto* typeRow = new QHBoxLayout();
    auto* typeLabel = named(new QLabel(QStringLiteral("举报类型"), body), "label_2");
    typeLabel->setMaximumWidth(48);
    typeRow->addWidget(typeLabel);
    comboBox = static_cast<QComboBox*>(named(new QComboBox(body), "comboBox"));
    comboBox->setFixedHeight(25);
    for (const char* type : kTypes)
        comboBox->addItem(QString::fromUtf8(type));
    typeRow->addWidget(comboBox);
    rows->addLayout(typeRow);
    auto* textRow = new QHBoxLayout();
    textRow->setContentsMargins(0, 0, 0, 18);
    auto* textLabel =
        static_cast<QLabel*>(named(new QLabel(QStringLiteral("详细描述"), body), "label_3"));
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textRow->addWidget(textLabel);
    textEdit = static_cast<QTextEdit*>(named(new QTextEdit(body), "textEdit"));
    textEdit->setFixedHeight(100);
    textEdit->setAcceptRichText(false);
    textRow->addWidget(textEdit);
    rows->addLayout(textRow);
    frame->addWidget(body);

    m_bottomWidget = named(new QWidget(mainWidget), "m_bottomWidget");
    auto* bottomRow = new QHBoxLayout(m_bottomWidget);
    bottomRow->setContentsMargins(-1, 0, 10, 6);
    bottomRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_okBtn = static_cast<QPushButton*>(
        named(new QPushButton(QStringLiteral("确定"), m_bottomWidget), "m_okBtn"));
    m_cancelBtn = static_cast<QPushButton*>(
        named(new QPushButton(QStringLiteral("取消"), m_bottomWidget), "m_cancelBtn"));
    for (QPushButton* button : {m_okBtn, m_cancelBtn}) {
        button->setFixedSize(50, 24);
        bottomRow->addWidget(button);
    }
    frame->addWidget(m_bottomWidget);
    frame->addWidget(named(new QWidget(mainWidget), "widget"));

    InitReportWidget();
    connect(m_closeBtn, SIGNAL(clicked()), this, SLOT(CloseWidget()));
    connect(m_cancelBtn, SIGNAL(clicked()), this, SLOT(CloseWidget()));
    connect(m_okBtn, SIGNAL(clicked()), this, SLOT(OkMessage()));
}

void ReportWidget::InitReportWidget()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    const QPixmap picture(QStringLiteral(":/Hall/btn_mainmenu_nor"));
    m_titlePicLabel->setPixmap(picture);
    m_closeBtn->setNorPic(QStringLiteral(":/CloseUserWidget/btn_close_nor"));
    m_closeBtn->setEntPic(QStringLiteral(":/CloseUserWidget/btn_close_hot"));
    m_closeBtn->setPrePic(QStringLiteral(":/CloseUserWidget/btn_close_push"));
    const QString buttonStyle = QStringLiteral(
        "border:1px solid #dadada;background-color: rgba(238, 239, 241, 255);border-radius:3px;");
    m_okBtn->setStyleSheet(buttonStyle);
    m_cancelBtn->setStyleSheet(buttonStyle);
    m_bottomWidget->setStyleSheet(QStringLiteral("background-color: #F2EDF4"));
    channelNameLineEdit->setText(
        ShowDataManager::instance()->currentChannelInfo().m_strChannelName);
    for (int i = 0; i < comboBox->count(); ++i)
        comboBox->setItemData(i, i + kFirstType, Qt::UserRole);
}

void ReportWidget::OkMessage()
{
    ShowDataManager* data = ShowDataManager::instance();
    const qlonglong channelId = qlonglong(data->currentChannelId());
    const qlonglong publicNumber = qlonglong(data->currentUserInfo().m_nLumonum);
    const int type = comboBox->currentData(Qt::UserRole).toInt();
    DataIntActGlobalSignal::instance()->ReportInfo(channelId, publicNumber, type,
                                                   textEdit->toPlainText(), 1);
    close();
}

void ReportWidget::CloseWidget()
{
    close();
}
