#pragma once

#include "WidgetKitExport.h"

#include <QFrame>
#include <QString>

#include <memory>

namespace Ui {
class PromptContentNull;
}

// A two-line hint frame (188 x 53), by default "发送内容不能为空，请重新输" /
// "入。": the message to send must not be empty. Shown by the chat input and
// the room panel.
class WIDGETKIT_EXPORT PromptContentNull : public QFrame
{
    Q_OBJECT

public:
    explicit PromptContentNull(QWidget* parent = nullptr);
    ~PromptContentNull() override;

    // Both set the first line.
    void SetText(QString text);
    void SetContentLabel1Text(QString text);
    void SetContentLabel2Text(QString text);
    // Shows or hides the second line; nothing else moves.
    void SetTextVisible(bool visible);
    // Shows or hides the second line; hidden, the icon and the first line
    // move down to the middle of the frame (y 12 and 10).
    void SetContentLabel2Visible(bool visible);

private:
    std::unique_ptr<Ui::PromptContentNull> ui;
};
