#include "ImFriendsWindow.h"

#include "HostLook.h"
#include "ui_ImFriendsWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kIdRole = ImFriendsWindow::kIdRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;
constexpr int kOnlineRole = Qt::UserRole + 3;
constexpr int kFriend = 1;
constexpr int kGroup = 2;

// Draws an entry's unread count as a badge at the right end of its name
// cell, and the name elided in what is left: however long the name and
// however narrow the window, the count stays in view.
class UnreadBadgeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int count = index.data(ImFriendsWindow::kUnreadRole).toInt();
        if (count <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect badge = badgeRect(option, count);
        QStyleOptionViewItem name = option;
        name.rect.setRight(badge.left() - kGap);
        QStyledItemDelegate::paint(painter, name, index);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ImFriendsWindow::badgeColor());
        const qreal radius = badge.height() / 2.0;
        painter->drawRoundedRect(badge, radius, radius);
        painter->setPen(Qt::white);
        painter->setFont(badgeFont(option));
        painter->drawText(badge, Qt::AlignCenter, ImFriendsWindow::badgeText(count));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int count = index.data(ImFriendsWindow::kUnreadRole).toInt();
        if (count > 0) {
            size.rwidth() += badgeSize(option, count).width() + 2 * kGap;
        }
        return size;
    }

private:
    static constexpr int kGap = 4;

    static QFont badgeFont(const QStyleOptionViewItem& option)
    {
        QFont font = option.font;
        font.setBold(true);
        return font;
    }
    static QSize badgeSize(const QStyleOptionViewItem& option, int count)
    {
        const QFontMetrics metrics(badgeFont(option));
        const int height = metrics.height();
        const int width = metrics.horizontalAdvance(ImFriendsWindow::badgeText(count)) + height / 2 + 4;
        return QSize(std::max(width, height), height);
    }
    // The badge's place: the right end of the cell, never left of its start.
    static QRect badgeRect(const QStyleOptionViewItem& option, int count)
    {
        const QSize size = badgeSize(option, count);
        const QRect cell = option.rect;
        const int left = std::max(cell.left(), cell.right() - kGap - size.width() + 1);
        const int top = cell.top() + (cell.height() - size.height()) / 2;
        return QRect(QPoint(left, top), size);
    }
};

QString friendName(const FriendBaseInfo& info)
{
    const QString remark = QString::fromUtf8(info.m_szRemark);
    const QString nick = QString::fromUtf8(info.m_szNickName);
    if (!remark.isEmpty()) {
        return remark;
    }
    return nick.isEmpty() ? QString::number(info.m_nUserID) : nick;
}

} // namespace

ImFriendsWindow::ImFriendsWindow(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ImFriendsWindow>())
{
    ui->setupUi(this);
    // Closed from the window itself as well: without a window manager it has
    // no title bar to close it from.
    connect(ui->m_buttons, &QDialogButtonBox::rejected, this, &QWidget::hide);
    setObjectName(QStringLiteral("ImFriendsWindow"));
    HostLook::apply(this);
    // The name column takes the width the state leaves, so that a badge at
    // its end is never pushed out of view.
    QHeaderView* header = ui->friendTree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui->friendTree->setItemDelegateForColumn(0, new UnreadBadgeDelegate(ui->friendTree));
    ui->groupTree->setItemDelegateForColumn(0, new UnreadBadgeDelegate(ui->groupTree));
    connect(ui->friendTree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { onItemActivated(item); });
    connect(ui->groupTree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { onItemActivated(item); });
}

ImFriendsWindow::~ImFriendsWindow() = default;

QString ImFriendsWindow::stateText(int state)
{
    return isOnline(state) ? QStringLiteral("在线") : QStringLiteral("离线");
}

void ImFriendsWindow::setOwnName(const QString& name, qint64 userId)
{
    ui->ownLabel->setText(QStringLiteral("%1 (%2)").arg(name).arg(userId));
}

void ImFriendsWindow::setFriends(const QMap<qint64, CROWD_INFO>& branches)
{
    ui->friendTree->clear();
    for (const CROWD_INFO& branch : branches) {
        auto* top = new QTreeWidgetItem(ui->friendTree); // owned by the tree
        const QString branchName =
            branch.m_strCrowdName.isEmpty() ? QStringLiteral("我的好友") : branch.m_strCrowdName;
        for (const FriendBaseInfo& info : branch.m_mapFriend) {
            auto* item = new QTreeWidgetItem(top); // owned by the branch item
            item->setData(0, kIdRole, info.m_nUserID);
            item->setData(0, kNameRole, friendName(info));
            item->setData(0, kKindRole, kFriend);
            showState(item, info.m_nOnlineState);
            showUnread(item, m_unreadFriends.value(info.m_nUserID));
        }
        top->setData(0, kNameRole, branchName);
        countOnline(top);
        top->setExpanded(true);
    }
}

void ImFriendsWindow::setGroups(const QMap<qint64, GROUP_INFO>& groups)
{
    ui->groupTree->clear();
    for (const GROUP_INFO& group : groups) {
        auto* item = new QTreeWidgetItem(ui->groupTree); // owned by the tree
        const QString name = group.m_strGroupName.isEmpty() ? QString::number(group.m_nGroupId)
                                                            : group.m_strGroupName;
        item->setData(0, kIdRole, group.m_nGroupId);
        item->setData(0, kNameRole, name);
        item->setData(0, kKindRole, kGroup);
        showUnread(item, m_unreadGroups.value(group.m_nGroupId));
    }
}

void ImFriendsWindow::setOnlineState(qint64 userId, int state)
{
    for (int b = 0; b < ui->friendTree->topLevelItemCount(); ++b) {
        QTreeWidgetItem* branch = ui->friendTree->topLevelItem(b);
        for (int f = 0; f < branch->childCount(); ++f) {
            QTreeWidgetItem* item = branch->child(f);
            if (item->data(0, kIdRole).toLongLong() == userId) {
                showState(item, state);
            }
        }
        countOnline(branch);
    }
}

void ImFriendsWindow::showState(QTreeWidgetItem* item, int state)
{
    item->setText(1, stateText(state));
    item->setData(0, kOnlineRole, isOnline(state));
}

void ImFriendsWindow::countOnline(QTreeWidgetItem* branch)
{
    // The header counts the rows that read online, so the two always agree.
    int online = 0;
    for (int f = 0; f < branch->childCount(); ++f) {
        online += branch->child(f)->data(0, kOnlineRole).toBool() ? 1 : 0;
    }
    branch->setText(0, QStringLiteral("%1 [%2/%3]")
                           .arg(branch->data(0, kNameRole).toString())
                           .arg(online)
                           .arg(branch->childCount()));
}

void ImFriendsWindow::setUnread(qint64 peerId, bool group, int count)
{
    (group ? m_unreadGroups : m_unreadFriends)[peerId] = count;
    QTreeWidget* tree = group ? ui->groupTree : ui->friendTree;
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
        if ((*it)->data(0, kKindRole).toInt() == (group ? kGroup : kFriend) &&
            (*it)->data(0, kIdRole).toLongLong() == peerId) {
            showUnread(*it, count);
        }
    }
}

void ImFriendsWindow::showUnread(QTreeWidgetItem* item, int count)
{
    // The name stays whole in the item (the view elides it, the tool tip
    // shows it all); the count is drawn beside it as a badge.
    const QString name = item->data(0, kNameRole).toString();
    item->setText(0, name);
    item->setData(0, kUnreadRole, std::max(count, 0));
    item->setToolTip(0, count > 0 ? QStringLiteral("%1 (%2条新消息)").arg(name).arg(count) : name);
    QFont font = item->font(0);
    font.setBold(count > 0);
    item->setFont(0, font);
}

void ImFriendsWindow::onItemActivated(QTreeWidgetItem* item)
{
    if (!item) {
        return;
    }
    const qint64 id = item->data(0, kIdRole).toLongLong();
    switch (item->data(0, kKindRole).toInt()) {
    case kFriend:
        emit openPrivateChat(id);
        break;
    case kGroup:
        emit openGroupChat(id);
        break;
    default:
        break; // a branch
    }
}
