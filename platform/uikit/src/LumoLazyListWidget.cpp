#include "LumoLazyListWidget.h"

#include "ListRowLink.h"
#include "LumoItemListWidget.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Marks an entry whose widget the row factory makes (and may take back).
constexpr int kLazyRole = Qt::UserRole + 0x0fff0;
// Lazy rows kept with widgets beyond the ones in view.
constexpr int kSpareRows = 64;

} // namespace

LumoLazyListWidget::LumoLazyListWidget(QWidget* parent) : LumoListWidget(parent)
{
    setUniformItemSizes(true);
    m_realizeTimer.setSingleShot(true);
    m_realizeTimer.setInterval(0);
    connect(&m_realizeTimer, &QTimer::timeout, this, &LumoLazyListWidget::RealizeVisibleRows);
}

LumoLazyListWidget::~LumoLazyListWidget() = default;

void LumoLazyListWidget::SetRowFactory(RowFactory factory)
{
    m_rowFactory = std::move(factory);
    scheduleRealize();
}

void LumoLazyListWidget::InsertLazyItem(int row, QListWidgetItem* entry)
{
    if (!entry) {
        return;
    }
    entry->setData(kLazyRole, true);
    insertItem(qBound(0, row, count()), entry); // owned by the list from here on
}

LumoItemListWidget* LumoLazyListWidget::RealizeRow(int row)
{
    QListWidgetItem* entry = item(row);
    if (!entry || !m_rowFactory || !entry->data(kLazyRole).toBool()) {
        return nullptr;
    }
    LumoItemListWidget* widget = m_rowFactory(row);
    if (!widget) {
        return nullptr;
    }
    uikit::detail::linkRow(this, entry, widget);
    if (row == SelectedRow()) {
        widget->SetSelected(true);
        if (GetSelItemColor().isValid()) {
            widget->SetOldItemBgColor(GetSelItemColor());
        }
    }
    ++m_lazyWidgets;
    return widget;
}

void LumoLazyListWidget::RealizeVisibleRows()
{
    m_realizeTimer.stop();
    if (!m_rowFactory || count() == 0) {
        return;
    }
    // The rows in view: from the top of the viewport down to its bottom (or
    // the last row); a hidden list has none in view. The viewport's own
    // area, not the part of it that its window and the widgets over it leave
    // visible: when a window that clipped the list grows, or a widget that
    // covered it goes, the list hears nothing, and rows counted out then
    // would stay without widgets.
    if (!isVisible()) {
        return;
    }
    const QRect area = viewport()->rect();
    if (area.isEmpty()) {
        return;
    }
    const QModelIndex top = indexAt(area.topLeft());
    if (!top.isValid()) {
        return;
    }
    const int first = top.row();
    const QModelIndex bottom = indexAt(QPoint(area.left(), area.bottom()));
    const int last = bottom.isValid() ? bottom.row() : count() - 1;
    for (int row = first; row <= last; ++row) {
        if (!itemWidget(item(row))) {
            RealizeRow(row);
        }
    }
    releaseFarRows(first, last);
}

void LumoLazyListWidget::releaseFarRows(int first, int last)
{
    const int budget = 2 * (last - first + 1) + kSpareRows;
    if (m_lazyWidgets <= budget) {
        return;
    }
    // Lazy rows far from the view give their widgets back, the farthest
    // first, until the budget holds; their entries (and data) stay.
    std::vector<std::pair<int, int>> made; // distance, row
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        if (entry->data(kLazyRole).toBool() && itemWidget(entry)) {
            const int distance = row < first ? first - row : (row > last ? row - last : 0);
            made.emplace_back(distance, row);
        }
    }
    m_lazyWidgets = static_cast<int>(made.size());
    std::sort(made.begin(), made.end(), std::greater<>());
    for (const auto& [distance, row] : made) {
        if (m_lazyWidgets <= budget || distance == 0) {
            break;
        }
        QListWidgetItem* entry = item(row);
        if (auto* widget = qobject_cast<LumoItemListWidget*>(itemWidget(entry))) {
            widget->SetListItem(nullptr);
        }
        removeItemWidget(entry); // the view deletes the row widget
        --m_lazyWidgets;
    }
}

void LumoLazyListWidget::scheduleRealize()
{
    if (m_rowFactory && !m_realizeTimer.isActive()) {
        m_realizeTimer.start();
    }
}

void LumoLazyListWidget::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    scheduleRealize();
}

void LumoLazyListWidget::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    scheduleRealize();
}

void LumoLazyListWidget::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    scheduleRealize();
}

void LumoLazyListWidget::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (m_batchDepth > 0) {
        // Rows held back earlier at or after start move down with this one.
        m_heldFirst = m_heldFirst < 0 ? start : qMin(m_heldFirst, start);
        m_heldLast = m_heldLast < 0 ? end : qMax(m_heldLast + (end - start + 1), end);
        return;
    }
    QListWidget::rowsInserted(parent, start, end);
    scheduleRealize();
}

void LumoLazyListWidget::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The rows below the removed ones move up, into view, without a scroll.
    QListWidget::rowsAboutToBeRemoved(parent, start, end);
    scheduleRealize();
}

void LumoLazyListWidget::endInsertBatch()
{
    if (--m_batchDepth > 0 || m_heldFirst < 0) {
        return;
    }
    const int first = m_heldFirst;
    const int last = qMin(m_heldLast, count() - 1);
    m_heldFirst = m_heldLast = -1;
    if (first > last) {
        return; // the list was emptied meanwhile, which the view has seen
    }
    // The view forgets its layout and places its row widgets again, once.
    QListWidget::rowsInserted(QModelIndex(), first, last);
    scheduleRealize();
}

LumoLazyListWidget::InsertBatch::InsertBatch(LumoLazyListWidget* list) : m_list(list)
{
    if (m_list) {
        ++m_list->m_batchDepth;
    }
}

LumoLazyListWidget::InsertBatch::~InsertBatch()
{
    if (m_list) {
        m_list->endInsertBatch();
    }
}
