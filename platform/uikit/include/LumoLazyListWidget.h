#pragma once

#include "LumoListWidget.h"

#include <QTimer>

#include <functional>

// A LumoListWidget for thousands of rows: it keeps row widgets only for the
// rows that are shown (and a few around them). An entry inserted with
// InsertLazyItem gets its widget from the row factory when it comes into
// view or when GetItemWidget asks for it, and gives it back when it is far
// out of view; its values (SetItemData) stay with the entry. Rows inserted
// with InsertItem keep their widgets as in any LumoListWidget.
class UIKIT_EXPORT LumoLazyListWidget : public LumoListWidget
{
    Q_OBJECT

public:
    explicit LumoLazyListWidget(QWidget* parent = nullptr);
    ~LumoLazyListWidget() override;

    // Gets the row and returns a new row widget for it (or null).
    using RowFactory = std::function<LumoItemListWidget*(int row)>;
    void SetRowFactory(RowFactory factory);

    // Inserts an entry without a widget at a position (clamped); the list
    // takes it over. Its values (the roles of dataRole) and size hint are
    // best set before, when they cost no change notices.
    void InsertLazyItem(int row, QListWidgetItem* entry);

    // Makes the widgets of the rows in view now (it also happens by itself
    // after scrolling, resizing and new rows).
    void RealizeVisibleRows();

    // A lazy row's widget, made now; null for other rows.
    LumoItemListWidget* RealizeRow(int row);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void scheduleRealize();
    void releaseFarRows(int first, int last);

    RowFactory m_rowFactory;
    QTimer m_realizeTimer;
    int m_lazyWidgets = 0; // lazy rows that have a widget (an upper bound)
};
