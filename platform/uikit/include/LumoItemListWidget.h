#pragma once

#include "UiKitExport.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QListWidgetItem;

// Base of a row widget shown in a LumoListWidget. The list links each row
// to its entry when inserting it; the row then colours its entry's
// background while the pointer is over it, reads the entry's data and pops
// up its item menu on a right click.
class UIKIT_EXPORT LumoItemListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LumoItemListWidget(QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~LumoItemListWidget() override;

    // A free 64-bit value of the row (the list's users keep a user or
    // channel id here).
    void SetItemDate(qint64 value);
    qint64 GetItemDate() const { return m_itemDate; }

    // The menu popped up on a right click (null: none). Not owned.
    void SetItemMenu(QMenu* menu);
    QMenu* GetItemMenu() const { return m_itemMenu; }
    // Prepares the item menu for an id before it pops up: a menu that has a
    // slot ShowRightMenu(qlonglong) gets the id through it.
    virtual void ShowRightMenu(qint64 id);

    // Background of the row's entry while the pointer is over it.
    void SetCurItemBgColor(const QColor& color);
    QColor GetCurItemBgColor() const { return m_curBgColor; }
    // Background the entry returns to when the pointer leaves (invalid: the
    // entry's own background before the pointer came).
    void SetOldItemBgColor(const QColor& color);
    QColor GetOldItemBgColor() const { return m_oldBgColor; }
    // A selected row keeps its background while hovered.
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }

    // The entry of the list the row is shown in (null when not in a list).
    void SetListItem(QListWidgetItem* item);
    QListWidgetItem* GetListItem() const { return m_listItem; }
    // The entry's data for a role as the list stores it (SetItemData);
    // invalid when the row is in no list.
    QVariant GetItemData(int role) const;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    qint64 m_itemDate = 0;
    QPointer<QMenu> m_itemMenu;
    QColor m_curBgColor;
    QColor m_oldBgColor;
    bool m_selected = false;
    bool m_hovering = false; // the entry shows the hover colour this row gave it
    QListWidgetItem* m_listItem = nullptr;
};
