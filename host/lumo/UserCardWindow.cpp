#include "UserCardWindow.h"

#include "HostLook.h"
#include "ShowDataManager.h"
#include "ui_UserCardWindow.h"

#include <QDialogButtonBox>

namespace lumo {

UserCardWindow::UserCardWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool), ui(std::make_unique<Ui::UserCardWindow>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("m_userCardWindow"));
    HostLook::apply(this);
    connect(ui->m_buttons, &QDialogButtonBox::rejected, this, &QWidget::hide);
}

UserCardWindow::~UserCardWindow() = default;

bool UserCardWindow::setUser(qint64 userId)
{
    SHOW_USER_INFO user;
    if (!ShowDataManager::instance()->GetUserInfo(userId, user)) {
        return false;
    }
    ui->m_nickLabel->setText(user.m_strNickName);
    ui->m_idLabel->setText(QString::number(user.m_nUserID));
    ui->m_numberLabel->setText(QString::number(user.m_nLumonum));
    ui->m_signLabel->setText(user.m_strSign);
    return true;
}

void UserCardWindow::showAt(const QPoint& screenPos)
{
    adjustSize();
    move(screenPos);
    show();
    raise();
}

} // namespace lumo
