#pragma once

#include "LumoTipTypes.h"
#include "UiKitExport.h"

#include <QColor>
#include <QLabel>

#include <memory>

namespace uikit::detail {
class HoverTip;
}

// A label (text or picture) that can show a tip widget beside itself while
// the pointer is over it, and that can tell its parent about the pointer
// entering and leaving (ShowUserInfoCard).
class UIKIT_EXPORT LumoLabelTip : public QLabel
{
    Q_OBJECT

public:
    explicit LumoLabelTip(QWidget* parent = nullptr);
    ~LumoLabelTip() override;

    // 0: a text label; 1: a picture label (the picture is centred).
    void SetLabelType(int type);
    int LabelType() const { return m_type; }
    // Background colour; an invalid colour paints no background.
    void SetBgColor(const QColor& color);
    void SetTextColor(const QColor& color);

    // The tip: shown (when show is true) beside the label while hovered, at
    // the direction's side moved by offset. Not owned.
    void SetTipWidget(bool show, QWidget* tip, EDIRECTION direction, const QPoint& offset);
    void SetTipWidget(bool show, QWidget* tip, int direction, const QPoint& offset);
    // Switches a tip given earlier on and off (on at construction).
    void SetShowTipWidget(bool show);
    QWidget* TipWidget() const;

    // When on, entering and leaving emit ShowUserInfoCard(true / false).
    void SetSendSinalToParentWidget(bool send);

signals:
    void ShowUserInfoCard(bool show);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::unique_ptr<uikit::detail::HoverTip> m_tip;
    int m_type = 0;
    bool m_sendToParent = false;
};
