#pragma once

#include "LumoListWidget.h"

#include <QPointer>
#include <QTimer>

#include <functional>

// A LumoListWidget for thousands of rows: it keeps row widgets only for the
// rows that are shown (and a few around them). An entry inserted with
// InsertLazyItem gets its widget from the row factory when it comes into
// view or when GetItemWidget asks for it, and gives it back when it is far
// out of view; its values (SetItemData) stay with the entry. Rows inserted
// with InsertItem keep their widgets as in any LumoListWidget.
//
// All rows have the size of the first one: the view then lays thousands of
// rows out without asking each for its size.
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

    // While an InsertBatch lives, the view's reaction to inserted rows (a
    // new layout of every row and a move of every row widget) is held back
    // and made once when the last batch ends, so that a part of many rows
    // costs one layout, not one per row. Nothing that needs row positions
    // (scrolling, GetItemWidget, RealizeVisibleRows) belongs inside one.
    class UIKIT_EXPORT InsertBatch
    {
    public:
        explicit InsertBatch(LumoLazyListWidget* list);
        ~InsertBatch();
        InsertBatch(const InsertBatch&) = delete;
        InsertBatch& operator=(const InsertBatch&) = delete;

    private:
        QPointer<LumoLazyListWidget> m_list;
    };

    // Makes the widgets of the rows in view now (it also happens by itself
    // after scrolling, resizing, showing, new rows and removed rows).
    void RealizeVisibleRows();

    // A lazy row's widget, made now; null for other rows.
    LumoItemListWidget* RealizeRow(int row);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    void scheduleRealize();
    void releaseFarRows(int first, int last);
    void endInsertBatch();

    RowFactory m_rowFactory;
    QTimer m_realizeTimer;
    int m_lazyWidgets = 0; // lazy rows that have a widget (an upper bound)
    int m_batchDepth = 0;  // open InsertBatch guards
    int m_heldFirst = -1;  // the rows inserted while a batch was open, or -1
    int m_heldLast = -1;
};
