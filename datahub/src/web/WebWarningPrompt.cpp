#include "WebWarningPrompt.h"

#include "WebReplyTarget.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

WebWarningPrompt::~WebWarningPrompt() = default;

// The interface's out-of-line destructor lives here as well, so that both
// interfaces of the web client have one home for their type information.
WebReplyTarget::~WebReplyTarget() = default;

namespace {

class MessageBoxPrompt : public WebWarningPrompt
{
public:
    void showWarning(const QString& title, const QString& text) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return;
        }
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, nullptr);
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
    }
};

} // namespace

std::unique_ptr<WebWarningPrompt> makeMessageBoxPrompt()
{
    return std::make_unique<MessageBoxPrompt>();
}
