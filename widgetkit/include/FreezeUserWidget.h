#pragma once

#include "DropShadowWidget.h"
#include "WidgetKitExport.h"

#include <memory>

class QRadioButton;

namespace Ui {
class FreezeUserWidgetClass;
}

// Collects a freeze of a room user ("冻结用户"): by account for some hours, or
// by machine (hard-disk number, MAC address), with a reason. The room
// protocol has no request for freezing a user, so the confirmation sends
// nothing: it closes the dialog. Closing only hides it; its owner deletes it.
class WIDGETKIT_EXPORT FreezeUserWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    // The flags are not used: the dialog is always a frameless, stay-on-top
    // tool window.
    explicit FreezeUserWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~FreezeUserWidget() override;

    void SetStyleSheet(QString path);
    void InitConnect();

public slots:
    void CloseWidget();
    // The account radio shows the duration row, the machine radio the
    // hard-disk and MAC row; any other caller hides both.
    void RadioChange();
    void checkChange();
    void OkMessage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applySections();

    std::unique_ptr<Ui::FreezeUserWidgetClass> ui;
    QRadioButton* m_pCheckedRadio = nullptr;
    bool m_bDiskChecked = false;
    bool m_bMacChecked = false;

    // Kept for the tests, which reach them through FreezeUserWidgetTestAccess.
    friend struct FreezeUserWidgetTestAccess;
    // The radio button clicked last (the account one at first) and the two
    // machine check boxes' last states.
    QRadioButton* CheckedRadio() const { return m_pCheckedRadio; }
    bool IsDiskChecked() const { return m_bDiskChecked; }
    bool IsMacChecked() const { return m_bMacChecked; }
};
