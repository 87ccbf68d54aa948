/*
 * Shows the dialog for reporting the channel that is open and sends the report off. The
 * constructor sets up the form, fills it through InitReportWidget and only then connects the
 * buttons; OkMessage gathers the ids, the chosen type and the text, passes them to
 * DataIntActGlobalSignal and closes the window.
 */
#include "ReportWidget.h"

#include "DataIntActGlobalSignal.h"
#include "LumoPushButtonEx.h"
#include "ShowDataManager.h"
#include "ui_ReportWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {
// Type of the combo box's first entry; the others count up from it, so the third entry is 13.
constexpr int kFirstType = 11;
} // namespace

ReportWidget::ReportWidget(QWidget* parent)
    : DropShadowWidget(parent), ui(std::make_unique<Ui::ReportWidgetClass>())
{
    ui->setupUi(this);
    InitReportWidget();
    connect(ui->m_closeBtn, &QAbstractButton::clicked, this, &ReportWidget::CloseWidget);
    connect(ui->m_cancelBtn, &QAbstractButton::clicked, this, &ReportWidget::CloseWidget);
    connect(ui->m_okBtn, &QAbstractButton::clicked, this, &ReportWidget::OkMessage);
}

ReportWidget::~ReportWidget() = default;

void ReportWidget::InitReportWidget()
{
    // Changing the flags hides a widget already on screen, so this belongs before the first show.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    const QPixmap picture(QStringLiteral(":/Hall/btn_mainmenu_nor"));
    ui->m_titlePicLabel->setPixmap(picture);
    ui->m_closeBtn->setNorPic(QStringLiteral(":/CloseUserWidget/btn_close_nor"));
    ui->m_closeBtn->setEntPic(QStringLiteral(":/CloseUserWidget/btn_close_hot"));
    ui->m_closeBtn->setPrePic(QStringLiteral(":/CloseUserWidget/btn_close_push"));
    const QString buttonStyle = QStringLiteral(
        "border:1px solid #dadada;background-color: rgba(238, 239, 241, 255);border-radius:3px;");
    ui->m_okBtn->setStyleSheet(buttonStyle);
    ui->m_cancelBtn->setStyleSheet(buttonStyle);
    ui->m_bottomWidget->setStyleSheet(QStringLiteral("background-color: #F2EDF4"));
    ui->channelNameLineEdit->setText(
        ShowDataManager::instance()->currentChannelInfo().m_strChannelName);
    // The type follows from the entry's position in the form, so reordering the entries there
    // changes the numbers that are sent.
    for (int i = 0; i < ui->comboBox->count(); ++i)
        ui->comboBox->setItemData(i, i + kFirstType, Qt::UserRole);
}

void ReportWidget::OkMessage()
{
    ShowDataManager* data = ShowDataManager::instance();
    const qlonglong channelId = qlonglong(data->currentChannelId());
    const qlonglong publicNumber = qlonglong(data->currentUserInfo().m_nLumonum);
    // With no entry chosen, currentData is invalid and the type becomes 0.
    const int type = ui->comboBox->currentData(Qt::UserRole).toInt();
    DataIntActGlobalSignal::instance()->ReportInfo(channelId, publicNumber, type,
                                                   ui->textEdit->toPlainText(), 1);
    close();
}

void ReportWidget::CloseWidget()
{
    close();
}
