#pragma once

#include "DropShadowWidget.h"
#include "WidgetKitExport.h"

#include <QString>

#include <memory>

namespace Ui {
class PromptWidget;
}

// A message dialog with a title, one text, an OK button and an optional
// cancel button. OK and cancel close the dialog and then report the button
// with the dialog's own address, so that one receiver can serve several
// dialogs; the close button only closes. Closing hides the dialog.
class WIDGETKIT_EXPORT PromptWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit PromptWidget(QWidget* parent = nullptr);
    ~PromptWidget() override;

    void SetTitle(QString title);
    // Shown as plain text.
    void SetText(QString text);
    // The OK button's text ("确定" until changed).
    void SetokBtn(QString text);
    // Shows the cancel button ("取消"); it starts hidden.
    void SetcancelBtn();
    // Shows the cancel button with another text (a choice such as
    // "拒绝" rather than a way out).
    void SetcancelBtn(QString text);

signals:
    void signal_clicked(void*);
    void signal_cancel(void*);

public slots:
    void CloseWidget();
    void ClosePayWidget();
    void ClosecancelWidget();

private:
    std::unique_ptr<Ui::PromptWidget> ui;
};
