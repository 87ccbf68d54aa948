#include "CloseUserWidget.h"

#include "DataIntActGlobalSignal.h"
#include "WindowSetup.h"
#include "ui_CloseUserWidget.h"

#include <QPixmap>

CloseUserWidget::CloseUserWidget(QWidget* parent, Qt::WindowFlags)
    : DropShadowWidget(parent), ui(std::make_unique<Ui::CloseUserWidgetClass>())
{
    ui->setupUi(this);
    widgetkit::detail::makeToolWindow(this, true);
    widgetkit::detail::setClosePictures(ui->m_closeBtn, QStringLiteral(":/CloseUserWidget/"));
    connect(ui->m_closeBtn, &QPushButton::clicked, this, &CloseUserWidget::CloseWidget);
    connect(ui->m_cancelBtn, &QPushButton::clicked, this, &CloseUserWidget::CloseWidget);
    connect(ui->m_okBtn, &QPushButton::clicked, this, &CloseUserWidget::OkMessage);

    // A nickname is shown as it is, never as markup.
    ui->m_userNameLabel->setTextFormat(Qt::PlainText);
    // The ban kinds are not offered: the request has no kind.
    ui->radioButton->hide();
    ui->radioButton_2->hide();

    // The title picture is decoration: the dialog works without it.
    const QPixmap title(QStringLiteral(":/TickOutChannelWidget/image/btn_mainmenu_nor.png"));
    if (!title.isNull()) {
        ui->m_picLabel->setFixedSize(title.size());
        ui->m_picLabel->setPixmap(title);
    }
    SetStyleSheet(QStringLiteral(":/CloseUserWidget/closeuserwidget.qss"));
    ui->comboBox->addItems(
        {QStringLiteral("恶意刷屏"), QStringLiteral("内容涉黄"), QStringLiteral("攻击主播")});
    ui->comboBox->setCurrentIndex(0);
}

CloseUserWidget::~CloseUserWidget() = default;

void CloseUserWidget::SetStyleSheet(QString path)
{
    widgetkit::detail::applyStyleSheetFile(this, path);
}

void CloseUserWidget::SetBeCloseUserInfo(quint64 id, QString name)
{
    m_nBeCloseUserId = id;
    m_strBeCloseUserName = name;
    ui->m_userNameLabel->setText(m_strBeCloseUserName);
}

void CloseUserWidget::CloseWidget()
{
    close();
}

void CloseUserWidget::OkMessage()
{
    m_strReason = ui->comboBox->currentText();
    DataIntActGlobalSignal::instance()->SetBlackListRequest(m_nBeCloseUserId, m_strReason);
    close();
}

void CloseUserWidget::paintEvent(QPaintEvent* event)
{
    // Keeps the label with the stored nickname (QLabel ignores an equal text).
    ui->m_userNameLabel->setText(m_strBeCloseUserName);
    DropShadowWidget::paintEvent(event);
}
