#include "LoginWindow.h"

#include "HostLook.h"
#include "QLoginManger.h"
#include "ui_LoginWindow.h"

#include <QCloseEvent>

namespace lumo {

LoginWindow::LoginWindow(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::LoginWindow>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("LoginWindow"));
    HostLook::apply(this);
    connect(ui->m_loginButton, &QPushButton::clicked, this, &LoginWindow::submit);
    connect(ui->m_passwordEdit, &QLineEdit::returnPressed, this, &LoginWindow::submit);
    connect(ui->m_userEdit, &QLineEdit::returnPressed, ui->m_passwordEdit,
            qOverload<>(&QWidget::setFocus));
    // The data library's and the updater's prompts; they may come from a
    // worker thread, so they are queued to this window.
    connect(QLoginManger::instance(), &QLoginManger::SetLoginPromptInfo_Signal, this,
            [this](const QString& text) { setPrompt(text); }, Qt::QueuedConnection);
    ui->m_userEdit->setFocus();
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::setPrompt(const QString& text, bool error)
{
    ui->m_promptLabel->setStyleSheet(error ? QStringLiteral("color: #E5484D;")
                                           : QStringLiteral("color: #5C6372;"));
    ui->m_promptLabel->setText(text);
}

QString LoginWindow::prompt() const
{
    return ui->m_promptLabel->text();
}

void LoginWindow::setBusy(bool busy)
{
    m_busy = busy;
    ui->m_userEdit->setEnabled(!busy);
    ui->m_passwordEdit->setEnabled(!busy);
    updateButton();
}

void LoginWindow::setLoginBlocked(bool blocked)
{
    m_blocked = blocked;
    updateButton();
}

void LoginWindow::setUserName(const QString& user)
{
    ui->m_userEdit->setText(user);
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    // Hidden by the program while a session runs; closed only by the user.
    event->accept();
    emit closeRequested();
}

void LoginWindow::updateButton()
{
    ui->m_loginButton->setEnabled(!m_busy && !m_blocked);
}

void LoginWindow::submit()
{
    if (m_busy || m_blocked) {
        return;
    }
    const QString user = ui->m_userEdit->text().trimmed();
    const QString password = ui->m_passwordEdit->text();
    if (user.isEmpty() || password.isEmpty()) {
        setPrompt(tr("请输入账号和密码"), true);
        (user.isEmpty() ? ui->m_userEdit : ui->m_passwordEdit)->setFocus();
        return;
    }
    // The field keeps no copy once the value has been handed over.
    ui->m_passwordEdit->clear();
    emit loginRequested(user, password);
}

} // namespace lumo
