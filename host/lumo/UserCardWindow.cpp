#include "UserCardWindow.h"

#include "DialogPlacement.h"
#include "ElidedText.h"
#include "HostLook.h"
#include "ShowDataManager.h"
#include "ui_UserCardWindow.h"

#include <QDialogButtonBox>

namespace lumo {

// A card, not a window of its own: no title bar with minimise and maximise
// buttons (its own button closes it).
UserCardWindow::UserCardWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::UserCardWindow>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("m_userCardWindow"));
    HostLook::apply(this);
    // The card keeps its width; names and signs of any length are broken
    // into lines of it and shortened with "…" (whole in their tool tips).
    setMinimumWidth(kWidth);
    connect(ui->m_buttons, &QDialogButtonBox::rejected, this, &QWidget::hide);
}

UserCardWindow::~UserCardWindow() = default;

bool UserCardWindow::setUser(qint64 userId)
{
    SHOW_USER_INFO user;
    if (!ShowDataManager::instance()->GetUserInfo(userId, user)) {
        return false;
    }
    ElidedText::show(ui->m_nickLabel, user.m_strNickName, 2);
    ElidedText::show(ui->m_idLabel, QString::number(user.m_nUserID));
    ElidedText::show(ui->m_numberLabel, QString::number(user.m_nLumonum));
    ElidedText::show(ui->m_signLabel, user.m_strSign, 3);
    return true;
}

void UserCardWindow::showAt(const QPoint& screenPos, const QWidget* owner)
{
    adjustSize();
    // Whole on the screen, also beside a pointer at its right edge.
    DialogPlacement::openAt(this, owner, screenPos);
}

} // namespace lumo
