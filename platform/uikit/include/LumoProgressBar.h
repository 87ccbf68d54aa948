#pragma once

#include "LumoTipTypes.h"
#include "UiKitExport.h"

#include <QProgressBar>

#include <memory>

namespace uikit::detail {
class HoverTip;
}

// A progress bar that can show a tip widget beside itself while the pointer
// is over it.
class UIKIT_EXPORT LumoProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit LumoProgressBar(QWidget* parent = nullptr);
    ~LumoProgressBar() override;

    // As LumoLabelTip::SetTipWidget.
    void SetTipWidget(bool show, QWidget* tip, EDIRECTION direction, const QPoint& offset);
    void SetTipWidget(bool show, QWidget* tip, int direction, const QPoint& offset);
    void SetShowTipWidget(bool show);
    QWidget* TipWidget() const;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::unique_ptr<uikit::detail::HoverTip> m_tip;
};
