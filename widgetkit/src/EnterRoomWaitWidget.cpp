/*
 * Shows a waiting dialog with an animated picture and a title that the owner sets through
 * Settitle; its close button only closes the window, and nothing here follows the progress of the
 * wait.
 */
#include "EnterRoomWaitWidget.h"

#include "WindowSetup.h"
#include "ui_EnterRoomWaitWidget.h"

#include <QMovie>
#include <QPixmap>

EnterRoomWaitWidget::EnterRoomWaitWidget(QWidget* parent)
    : DropShadowWidget(parent), ui(std::make_unique<Ui::EnterRoomWaitWidget>())
{
    ui->setupUi(this);
    widgetkit::detail::makeToolWindow(this, false);
    widgetkit::detail::setClosePictures(ui->m_closeBtn, QStringLiteral(":/TickOutChannelWidget/"));
    connect(ui->m_closeBtn, &QPushButton::clicked, this, &QWidget::close);
    const QPixmap title(QStringLiteral(":/TickOutChannelWidget/image/btn_mainmenu_nor.png"));
    if (!title.isNull()) {
        ui->m_picLabel->setPixmap(title);
    }
    // Parented to the dialog, which therefore deletes it; QLabel::setMovie does not take
    // ownership.
    m_pMovie =
        new QMovie(QStringLiteral(":/TickOutChannelWidget/image/wait.gif"), QByteArray(), this);
    ui->m_waitpicLabel->setMovie(m_pMovie);
    // A missing animation leaves the label empty; QMovie does not retry.
    m_pMovie->start();
}

EnterRoomWaitWidget::~EnterRoomWaitWidget() = default;

void EnterRoomWaitWidget::Settitle(QString title)
{
    ui->m_titleLabel->setText(title);
}
