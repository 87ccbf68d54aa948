#include "LumoItemListWidget.h"

#include "LumoListWidget.h"

#include <QListWidgetItem>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>

LumoItemListWidget::LumoItemListWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setMouseTracking(true);
}

LumoItemListWidget::~LumoItemListWidget() = default;

void LumoItemListWidget::SetItemDate(qint64 value)
{
    m_itemDate = value;
}

void LumoItemListWidget::SetItemMenu(QMenu* menu)
{
    m_itemMenu = menu;
}

void LumoItemListWidget::ShowRightMenu(qint64 id)
{
    if (!m_itemMenu) {
        return;
    }
    const QMetaObject* meta = m_itemMenu->metaObject();
    const int index = meta->indexOfMethod("ShowRightMenu(qlonglong)");
    if (index >= 0) {
        meta->method(index).invoke(m_itemMenu, Qt::DirectConnection,
                                   Q_ARG(qlonglong, static_cast<qlonglong>(id)));
    }
}

void LumoItemListWidget::SetCurItemBgColor(const QColor& color)
{
    m_curBgColor = color;
}

void LumoItemListWidget::SetOldItemBgColor(const QColor& color)
{
    m_oldBgColor = color;
    // A row that is not hovered shows its resting colour at once.
    if (m_listItem && !underMouse() && color.isValid()) {
        m_listItem->setBackground(color);
    }
}

void LumoItemListWidget::SetSelected(bool selected)
{
    m_selected = selected;
}

void LumoItemListWidget::SetListItem(QListWidgetItem* item)
{
    // A row that leaves its entry while the pointer is over it (a lazy list
    // gives the widget back, the row is removed) hears no leave event: the
    // entry gets its resting colour back here, or it would stay hovered and
    // the row's next widget would take the hover colour for its rest.
    if (m_hovering && m_listItem && item != m_listItem && m_oldBgColor.isValid()) {
        m_listItem->setBackground(m_oldBgColor);
    }
    m_hovering = false;
    m_listItem = item;
}

QVariant LumoItemListWidget::GetItemData(int role) const
{
    if (!m_listItem) {
        return QVariant();
    }
    return m_listItem->data(LumoListWidget::dataRole(role));
}

void LumoItemListWidget::enterEvent(QEvent* event)
{
    if (m_listItem && !m_selected && m_curBgColor.isValid()) {
        if (!m_oldBgColor.isValid()) {
            m_oldBgColor = m_listItem->background().color();
            if (m_listItem->background().style() == Qt::NoBrush) {
                m_oldBgColor = QColor(Qt::transparent);
            }
        }
        m_listItem->setBackground(m_curBgColor);
        m_hovering = true;
    }
    QWidget::enterEvent(event);
}

void LumoItemListWidget::leaveEvent(QEvent* event)
{
    m_hovering = false;
    if (m_listItem && !m_selected && m_oldBgColor.isValid()) {
        m_listItem->setBackground(m_oldBgColor);
    }
    QWidget::leaveEvent(event);
}

void LumoItemListWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_itemMenu) {
        ShowRightMenu(m_itemDate);
        m_itemMenu->popup(event->globalPos());
    }
    QWidget::mousePressEvent(event);
}
