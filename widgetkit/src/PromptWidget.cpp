#include "PromptWidget.h"

#include "WindowSetup.h"
#include "ui_PromptWidget.h"

#include <QPixmap>

namespace {

// The body's height in the form: room for the texts of a few lines.
constexpr int kBodyHeight = 90;

} // namespace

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
    // A text of more lines than the body was drawn for (a long name, a
    // friend request's remark) makes the body and the dialog taller, so
    // that no line is cut off at the body's bottom.
    const QMargins margins = ui->m_bodyWidget->layout()->contentsMargins();
    const int needed = ui->m_textLabel->heightForWidth(ui->m_textLabel->maximumWidth()) +
                       margins.top() + margins.bottom();
    ui->m_bodyWidget->setMaximumHeight(qMax(kBodyHeight, needed));
    ui->m_bodyWidget->setMinimumHeight(qMin(needed, ui->m_bodyWidget->maximumHeight()));
    resize(size().expandedTo(sizeHint()));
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
