/*
 * Collects a number of minutes and a reason for putting one user out of the room, and hands both
 * to DataIntActGlobalSignal as a kick request. The caller sets the user's id and the name shown
 * before the dialog is confirmed; the name is display only and does not travel with the request.
 * The OK button sends the request and closes the dialog, while the close and cancel buttons close
 * it without sending anything.
 */
#include "TickOutChannelWidget.h"

#include "DataIntActGlobalSignal.h"
#include "WindowSetup.h"
#include "ui_TickOutChannelWidget.h"

#include <QPixmap>
#include <QRegularExpressionValidator>

namespace {

constexpr int kReasonMaxLength = 40;

} // namespace

TickOutChannelWidget::TickOutChannelWidget(QWidget* parent, Qt::WindowFlags)
    : DropShadowWidget(parent), ui(std::make_unique<Ui::TickOutChannelWidgetClass>())
{
    ui->setupUi(this);
    widgetkit::detail::makeToolWindow(this, true);
    widgetkit::detail::setClosePictures(ui->m_closeBtn, QStringLiteral(":/TickOutChannelWidget/"));
    connect(ui->m_closeBtn, &QPushButton::clicked, this, &TickOutChannelWidget::CloseWidget);
    connect(ui->m_cancelBtn, &QPushButton::clicked, this, &TickOutChannelWidget::CloseWidget);
    connect(ui->m_okBtn, &QPushButton::clicked, this, &TickOutChannelWidget::OkMessage);

    // With plain text a name that contains markup such as <b> is shown letter by letter instead of
    // being rendered.
    ui->m_userNameLabel->setTextFormat(Qt::PlainText);
    // Only whole minutes can be typed.
    ui->lineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,6}")), ui->lineEdit));
    ui->m_tickoutReasonTextEdit->setMaxLength(kReasonMaxLength);
    // The prompt is the box's text: a manager who confirms without typing a
    // reason sends it as it stands.
    ui->m_tickoutReasonTextEdit->setPlainText(QStringLiteral("在此输入踢出房间的理由最多40个汉字"));
    const QPixmap title(QStringLiteral(":/TickOutChannelWidget/image/btn_mainmenu_nor.png"));
    if (!title.isNull()) {
        ui->m_titlePicLabel->setPixmap(title);
    }
}

TickOutChannelWidget::~TickOutChannelWidget() = default;

void TickOutChannelWidget::SetStyleSheet(QString path)
{
    widgetkit::detail::applyStyleSheetFile(this, path);
}

void TickOutChannelWidget::SetBeTickOutUserId(qint64 id)
{
    m_nBeTickOutUserId = id;
}

void TickOutChannelWidget::SetUserName(QString name)
{
    ui->m_userNameLabel->setText(name);
}

void TickOutChannelWidget::CloseWidget()
{
    close();
}

void TickOutChannelWidget::OkMessage()
{
    const QString reason = ui->m_tickoutReasonTextEdit->toPlainText();
    bool ok = false;
    int minutes = ui->lineEdit->text().toInt(&ok, 10);
    // An empty field makes toInt fail, so it is sent as 0 minutes. The validator allows six digits
    // at most, so the largest value, 999999, fits an int, and base 10 reads "007" as 7.
    if (!ok || minutes < 0) {
        minutes = 0;
    }
    DataIntActGlobalSignal::instance()->KickChannelUserRequest(m_nBeTickOutUserId, minutes, reason);
    close();
}
