#pragma once

#include "UiKitExport.h"

#include <QMenu>

// A Qt menu that also reports clicks that choose nothing: a left click on a
// separator, a disabled entry or the menu's padding emits clicked() (the
// menu stays open). A click on an enabled entry triggers that entry as in
// any QMenu and emits nothing more; a click on an entry with a submenu only
// opens the submenu.
class UIKIT_EXPORT CCustomMenu : public QMenu
{
    Q_OBJECT

public:
    explicit CCustomMenu(QWidget* parent = nullptr);
    CCustomMenu(const QString& title, QWidget* parent = nullptr);
    ~CCustomMenu() override;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
