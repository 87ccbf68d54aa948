#pragma once

#include "DataHubRecords.h"

#include <QColor>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class ImFriendsWindow;
}

// The friends and groups window: the friend list by branch with each
// friend's online state, and the group list. A double click opens the
// conversation; an entry with unread messages is marked until its
// conversation is opened. Every name is shown as plain text.
class ImFriendsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ImFriendsWindow(QWidget* parent = nullptr);
    ~ImFriendsWindow() override;

    void setOwnName(const QString& name, qint64 userId);
    void setFriends(const QMap<qint64, CROWD_INFO>& branches);
    void setGroups(const QMap<qint64, GROUP_INFO>& groups);
    // Updates the state column of every entry of the friend and the online
    // count of its branch.
    void setOnlineState(qint64 userId, int state);
    // Marks or clears the unread messages of a friend or a group.
    void setUnread(qint64 peerId, bool group, int count);

    static bool isOnline(int state) { return state == 1; }
    static QString stateText(int state);
    // An entry's unread count (item data of the name column) and the badge
    // that shows it beside the name.
    static constexpr int kUnreadRole = Qt::UserRole + 4;
    // An entry's friend or group id (item data of the name column).
    static constexpr int kIdRole = Qt::UserRole;
    static QString badgeText(int count)
    {
        return count > 99 ? QStringLiteral("99+") : QString::number(count);
    }
    static QColor badgeColor() { return QColor(0xe0, 0x3e, 0x52); }

signals:
    void openPrivateChat(qint64 userId);
    void openGroupChat(qint64 groupId);

private:
    void onItemActivated(QTreeWidgetItem* item);
    void showUnread(QTreeWidgetItem* item, int count);
    void showState(QTreeWidgetItem* item, int state);
    // Writes a branch's header: its name, online rows and all rows.
    static void countOnline(QTreeWidgetItem* branch);

    std::unique_ptr<Ui::ImFriendsWindow> ui;
    QMap<qint64, int> m_unreadFriends;
    QMap<qint64, int> m_unreadGroups;
};
