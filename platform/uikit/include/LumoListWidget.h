#pragma once

#include "UiKitExport.h"

#include <QColor>
#include <QListWidget>
#include <QVariant>

class LumoItemListWidget;

// A list of row widgets (LumoItemListWidget) with values stored per row
// under integer roles. Roles are the caller's own numbers (for example -1
// and -2); they never clash with Qt's roles.
//
// Signals: ItemData(row) when a row is clicked; ItemDataValue(value) with
// the role -1 value of the row the pointer enters; ShowUserInfoCard(value,
// show) relayed from rows that have a signal ShowUserInfoCard(qlonglong,bool).
class UIKIT_EXPORT LumoListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit LumoListWidget(QWidget* parent = nullptr);
    ~LumoListWidget() override;

    // Inserts a row at a position (clamped to 0..count); the list takes the
    // row widget over and links it to its entry.
    void InsertItem(int row, LumoItemListWidget* item);
    // Removes a row and its widget; a row out of range changes nothing.
    void RemoveItem(int row);
    void ClearListWidget();

    void SetItemData(int row, const QVariant& value, int role);
    // The row's value for a role as an int (0 when absent or out of range).
    int GetItemData(int row, int role) const;
    // The first row whose role -1 value equals value, or -1.
    int GetItemRowFromData(qint64 value) const;
    LumoItemListWidget* GetItemWidget(int row) const;

    // Background of the selected (clicked) row.
    void SetSelItemColor(const QColor& color);
    QColor GetSelItemColor() const { return m_selColor; }
    // Marks a row as the current one: it becomes the selected row.
    void SetCurPosBgClr(QListWidgetItem* item);
    // The selected row, or -1.
    int SelectedRow() const;

    // The data role that a caller's role number is stored under.
    static int dataRole(int role);

signals:
    void ItemData(int row);
    void ItemDataValue(qint64 value);
    void ShowUserInfoCard(qint64 value, bool show);

private:
    void selectItem(QListWidgetItem* item);
    void onItemClicked(QListWidgetItem* item);
    void onItemEntered(QListWidgetItem* item);

    QColor m_selColor;
    QListWidgetItem* m_selItem = nullptr;
};
