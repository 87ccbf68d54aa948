#pragma once

// The login window: user name, password, the login button and the prompt
// line. The prompt line shows what the data library and the updater write
// through QLoginManger::SetLoginPromptInfo, and the program's own words for
// every failure. The window hands the typed name and password to its owner
// and keeps no copy of the password once it has been handed over.

#include <QWidget>

#include <memory>

namespace Ui {
class LoginWindow;
}

namespace lumo {

class LoginWindow : public QWidget
{
    Q_OBJECT

public:
    explicit LoginWindow(QWidget* parent = nullptr);
    ~LoginWindow() override;

    // Writes the prompt line; `error` colours it as a failure.
    void setPrompt(const QString& text, bool error = false);
    QString prompt() const;
    // While busy (looking up, logging in) the fields and the button are
    // disabled.
    void setBusy(bool busy);
    // No login at all (settings that cannot be used): the button stays off.
    void setLoginBlocked(bool blocked);
    void setUserName(const QString& user);

signals:
    // The user asked to log in with these values (both non-empty).
    void loginRequested(const QString& user, const QString& password);
    // The user closed the window: the program ends.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void submit();

private:
    void updateButton();

    std::unique_ptr<Ui::LoginWindow> ui;
    bool m_busy = false;
    bool m_blocked = false;
};

} // namespace lumo
