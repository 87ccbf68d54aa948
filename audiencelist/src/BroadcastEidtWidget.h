#pragma once

// The "频道广播" dialog: a channel manager ticks the groups of manage levels
// that receive the broadcast, writes the text, may pick a colour and a size,
// and sends it. The text travels behind a compact JSON header with the
// colour, font family, receiver flags and point size; the data library
// turns the request into the room server's channel broadcast.

#include "DropShadowWidget.h"

#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class BroadcastEidtWidgetClass;
}

class BroadcastEidtWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    // Shows a message to the user (title, text). The default is a message
    // box without parent.
    using PromptFunction = std::function<void(const QString& title, const QString& text)>;

    explicit BroadcastEidtWidget(QWidget* parent = nullptr,
                                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~BroadcastEidtWidget() override;

    void SetPromptFunction(PromptFunction prompt);

    // The receiver flags "#" + one character per manage level + 1.
    static constexpr int kFlagsLength = 10;

public slots:
    void SetTextEditFontType(int index);
    void SetTextEditFontColor(int index);
    void SetTextEditFontSize(int index);
    void CloseWidget();
    void SendMessage();

private:
    void prompt(const QString& text);
    void fillColorList();
    void fillSizeList();

    std::unique_ptr<Ui::BroadcastEidtWidgetClass> ui;
    PromptFunction m_prompt;
};
