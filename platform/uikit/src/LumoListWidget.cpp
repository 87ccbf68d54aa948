/*
 * Runs a list whose entries show row widgets, with its own record of the selected entry and its
 * colour. linkRow ties a widget to its entry, and removal, clearing and destruction untie it while
 * the entry still exists. A click passes through selectItem and comes out as ItemData with the
 * row; hovering emits ItemDataValue with the number stored under role -1.
 */
#include "LumoListWidget.h"

#include "LumoItemListWidget.h"
#include "LumoLazyListWidget.h"
#include "ListRowLink.h"

#include <QMetaMethod>

namespace {

// Callers' role numbers live far above Qt's own roles.
constexpr int kRoleBase = Qt::UserRole + 0x10000;

} // namespace

LumoListWidget::LumoListWidget(QWidget* parent) : QListWidget(parent)
{
    // itemEntered needs mouse tracking to arrive while no button is held.
    setMouseTracking(true);
    connect(this, &QListWidget::itemClicked, this, &LumoListWidget::onItemClicked);
    connect(this, &QListWidget::itemEntered, this, &LumoListWidget::onItemEntered);
}

LumoListWidget::~LumoListWidget()
{
    // Rows must not touch their entries while the view tears down.
    for (int row = 0; row < count(); ++row) {
        if (auto* widget = qobject_cast<LumoItemListWidget*>(itemWidget(item(row)))) {
            widget->SetListItem(nullptr); // only the widgets there are: none is made here
        }
    }
}

int LumoListWidget::dataRole(int role)
{
    // Role -1 becomes Qt::UserRole + 0xffff. Role -16 would land on the lazy list's marker at +
    // 0xfff0, so callers must not use it.
    return kRoleBase + role;
}

void LumoListWidget::InsertItem(int row, LumoItemListWidget* item)
{
    if (!item) {
        return;
    }
    // In a list of 3 rows, -1 becomes 0 and 10 becomes 3, which appends.
    row = qBound(0, row, count());
    auto* entry = new QListWidgetItem; // owned by the list from insertItem on
    entry->setSizeHint(item->sizeHint().isValid() ? item->sizeHint() : item->size());
    // Comes before linkRow, because setItemWidget needs an entry that is already in the list.
    insertItem(row, entry);
    uikit::detail::linkRow(this, entry, item);
}

namespace uikit::detail {

void linkRow(LumoListWidget* list, QListWidgetItem* entry, LumoItemListWidget* item)
{
    list->setItemWidget(entry, item);
    item->SetListItem(entry);

    // Rows that can ask for a user card have the list pass it on.
    const QMetaObject* meta = item->metaObject();
    int signalIndex = meta->indexOfSignal("ShowUserInfoCard(qlonglong,bool)");
    // The signal is looked up by its spelling in the row's class, so both names of the 64-bit type
    // are tried.
    if (signalIndex < 0) {
        signalIndex = meta->indexOfSignal("ShowUserInfoCard(qint64,bool)");
    }
    if (signalIndex >= 0) {
        const QMetaObject* listMeta = list->metaObject();
        const QMetaMethod relay =
            listMeta->method(listMeta->indexOfSignal("ShowUserInfoCard(qint64,bool)"));
        // Linking the same row again does not make the list pass each request on twice.
        QObject::connect(item, meta->method(signalIndex), list, relay, Qt::UniqueConnection);
    }
}

} // namespace uikit::detail

void LumoListWidget::RemoveItem(int row)
{
    if (row < 0 || row >= count()) {
        return;
    }
    QListWidgetItem* entry = item(row);
    if (auto* widget = qobject_cast<LumoItemListWidget*>(itemWidget(entry))) {
        // SetListItem may repaint the old entry with its resting colour, so it must run before the
        // entry is deleted.
        widget->SetListItem(nullptr);
    }
    if (entry == m_selItem) {
        // Otherwise SelectedRow and selectItem would use a deleted entry.
        m_selItem = nullptr;
    }
    removeItemWidget(entry); // the view deletes the row widget
    delete takeItem(row);
}

void LumoListWidget::ClearListWidget()
{
    for (int row = 0; row < count(); ++row) {
        if (auto* widget = qobject_cast<LumoItemListWidget*>(itemWidget(item(row)))) {
            widget->SetListItem(nullptr); // only the widgets there are: none is made here
        }
    }
    m_selItem = nullptr;
    clear();
}

void LumoListWidget::SetItemData(int row, const QVariant& value, int role)
{
    if (QListWidgetItem* entry = item(row)) {
        entry->setData(dataRole(role), value);
    }
}

int LumoListWidget::GetItemData(int row, int role) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(dataRole(role)).toInt() : 0;
}

int LumoListWidget::GetItemRowFromData(qint64 value) const
{
    for (int row = 0; row < count(); ++row) {
        const QVariant data = item(row)->data(dataRole(-1));
        // An unset value converts to 0, so without isValid a search for 0 would match rows that
        // have no number.
        if (data.isValid() && data.toLongLong() == value) {
            return row;
        }
    }
    return -1;
}

LumoItemListWidget* LumoListWidget::GetItemWidget(int row) const
{
    QListWidgetItem* entry = item(row);
    if (!entry) {
        return nullptr;
    }
    if (auto* widget = qobject_cast<LumoItemListWidget*>(itemWidget(entry))) {
        return widget;
    }
    // A lazy list makes the row's widget now; that changes no row or value
    // the caller sees.
    if (auto* lazy = qobject_cast<const LumoLazyListWidget*>(this)) {
        return const_cast<LumoLazyListWidget*>(lazy)->RealizeRow(row);
    }
    return nullptr;
}

void LumoListWidget::SetSelItemColor(const QColor& color)
{
    m_selColor = color;
    if (m_selItem && color.isValid()) {
        m_selItem->setBackground(color);
    }
}

void LumoListWidget::SetCurPosBgClr(QListWidgetItem* item)
{
    if (item && row(item) >= 0) {
        selectItem(item);
    }
}

int LumoListWidget::SelectedRow() const
{
    return m_selItem ? row(m_selItem) : -1;
}

void LumoListWidget::selectItem(QListWidgetItem* entry)
{
    // Selecting the same entry again skips the reset.
    if (m_selItem && m_selItem != entry) {
        auto* previous = qobject_cast<LumoItemListWidget*>(itemWidget(m_selItem));
        m_selItem->setBackground(QBrush());
        if (previous) {
            previous->SetSelected(false);
            // The row's resting colour is reset as well, or the next leave event would bring the
            // selection colour back.
            previous->SetOldItemBgColor(QColor(Qt::transparent));
        }
    }
    m_selItem = entry;
    if (auto* widget = qobject_cast<LumoItemListWidget*>(itemWidget(entry))) {
        widget->SetSelected(true);
        if (m_selColor.isValid()) {
            widget->SetOldItemBgColor(m_selColor);
        }
    }
    if (m_selColor.isValid()) {
        // A clicked row is normally under the mouse, where SetOldItemBgColor only records the
        // colour, and an entry may have no widget; the background is therefore set here.
        entry->setBackground(m_selColor);
    }
}

void LumoListWidget::onItemClicked(QListWidgetItem* entry)
{
    const int clickedRow = row(entry);
    if (clickedRow < 0) {
        return;
    }
    // Selecting first means that slots of ItemData already see the new SelectedRow.
    selectItem(entry);
    emit ItemData(clickedRow);
}

void LumoListWidget::onItemEntered(QListWidgetItem* entry)
{
    const QVariant data = entry ? entry->data(dataRole(-1)) : QVariant();
    if (data.isValid()) {
        emit ItemDataValue(data.toLongLong());
    }
}
