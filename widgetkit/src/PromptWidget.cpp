#include "PromptWidget.h"

#include "WindowSetup.h"
#include "ui_PromptWidget.h"

#include <QPixmap>

PromptWidget::PromptWidget(QWidget* parent)
    : DropShadowWidget(parent), ui(std::make_unique<Ui::PromptWidget>())
{
    ui->setupUi(this);
    widgetkit::detail::makeToolWindow(this, true);
    ui->m_cancelBtn->hide();
    widgetkit::detail::setClosePictures(ui->m_closeBtn, QStringLiteral(":/TickOutChannelWidget/"));
    connect(ui->m_closeBtn, &QPushButton::clicked, this, &PromptWidget::CloseWidget);
    connect(ui->m_okBtn, &QPushButton::clicked, this, &PromptWidget::ClosePayWidget);
    connect(ui->m_cancelBtn, &QPushButton::clicked, this, &PromptWidget::ClosecancelWidget);

    const QPixmap title(QStringLiteral(":/TickOutChannelWidget/image/btn_mainmenu_nor.png"));
    if (!title.isNull()) {
        ui->m_picLabel->setPixmap(title);
    }
    // Long messages wrap whether or not the title picture is there.
    ui->m_textLabel->setWordWrap(true);
}

PromptWidget::~PromptWidget() = default;

void PromptWidget::SetTitle(QString title)
{
    ui->m_titleLabel->setText(title);
}

void PromptWidget::SetText(QString text)
{
    ui->m_textLabel->setText(text);
}

void PromptWidget::SetokBtn(QString text)
{
    ui->m_okBtn->setText(text);
}

void PromptWidget::SetcancelBtn()
{
    SetcancelBtn(QStringLiteral("取消"));
}

void PromptWidget::SetcancelBtn(QString text)
{
    ui->m_cancelBtn->setText(text);
    ui->m_cancelBtn->show();
}

void PromptWidget::CloseWidget()
{
    close();
}

void PromptWidget::ClosePayWidget()
{
    close();
    emit signal_clicked(this);
}

void PromptWidget::ClosecancelWidget()
{
    close();
    emit signal_cancel(this);
}
