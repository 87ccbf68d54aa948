/*
 * Shows a message dialog that reports when it goes away: both button handlers call close(), which
 * hides the widget, and hideEvent then emits dismissed. The title bar's button also sets the login
 * prompt first.
 */
#include "LumoUpdateUptodate.h"

#include "QLoginManger.h"
#include "ui_LumoUpdateUptodate.h"

#include <QHideEvent>

LumoUpdateUptodate::LumoUpdateUptodate(QWidget* parent)
    : BaseWidget(parent), ui(std::make_unique<Ui::LumoUpdateUptodate>())
{
    ui->setupUi(this);
    useCloseArt(ui->pBtn_close);
}

LumoUpdateUptodate::~LumoUpdateUptodate() = default;

void LumoUpdateUptodate::hideEvent(QHideEvent* event)
{
    BaseWidget::hideEvent(event);
    // Not when the window system hides it (minimised): it is still open.
    if (!event->spontaneous()) {
        emit dismissed();
    }
}

void LumoUpdateUptodate::setMessage(const QString& text)
{
    ui->label->setWordWrap(true);
    // The label spans the dialog's width less 20 pixels on either side.
    ui->label->setGeometry(20, 148, width() - 40, 44);
    ui->label->setText(text);
}

void LumoUpdateUptodate::on_pBtn_close_clicked()
{
    QLoginManger::instance()->SetLoginPromptInfo(QStringLiteral("现在可以登陆了"));
    close();
}

void LumoUpdateUptodate::on_pushButton_clicked()
{
    close();
}
