#pragma once

// The "冻结频道" dialog: a freeze duration in hours and a reason of at most
// 40 characters. The data library offers no channel-freeze request, so OK
// only closes the dialog; the choice and the text stay for the next showing.

#include "DropShadowWidget.h"

#include <memory>

namespace Ui {
class FreezeChannelWidgetClass;
}

class FreezeChannelWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit FreezeChannelWidget(QWidget* parent = nullptr,
                                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~FreezeChannelWidget() override;

    int GetFreezeHours() const { return m_nHours; }

    static constexpr int kReasonMaxLength = 40;

public slots:
    void SelectedChanged(const QString& text);
    void CloseWidget();
    void OkMessage();

private:
    std::unique_ptr<Ui::FreezeChannelWidgetClass> ui;
    int m_nHours = 0;
};
