#pragma once

#include "CCustomMenu.h"
#include "WidgetKitExport.h"

#include <QString>

#include <memory>

class QAction;
class QEvent;
class QShowEvent;

namespace Ui {
class UserRightClickMenu;
}

// The context menu that the room's user interface opens on a user of the
// room (the target). It offers what the own user may do to that user and
// reports the chosen action through ShowGlobalSignal; it carries nothing out
// itself. A level change first records the pending manager change in the
// room state (ShowDataManager::m_manageUserRequest) for the answer handler of
// the manager-setting request.
//
// Which entries are offered follows the room state of ShowDataManager: the
// own user's rights (HasAuthority with the manage-level grade class and the
// own level), the own and the target's manage levels, the target's platform,
// the channel's private-chat setting and the room's talk and typing bans.
//
// Reused for every target: ShowRightMenu recomputes everything that belongs
// to the target; the two reject toggles belong to the menu and keep their
// state across targets. GUI thread only.
//
// The menu's window shows no system drop shadow (Qt::NoDropShadowWindowHint).
class WIDGETKIT_EXPORT UserRightClickMenu : public CCustomMenu
{
    Q_OBJECT

public:
    explicit UserRightClickMenu(QWidget* parent = nullptr);
    ~UserRightClickMenu() override;

    // Marks the action of a manage level (0 to 5) with the check picture
    // after clearing all six; levels 6 to 8 mark none.
    void SetVestUI(int level);
    // Shows or hides one entry (for the level submenu: its menu action).
    void SetActionEnable(QAction* action, bool enable);
    void SetForbidTalk(bool forbid);
    void SetForbidText(bool forbid);
    // Hides "拒收此人文字消息" unless the own user has right 10006 (not part of
    // ShowRightMenu).
    void SetDisRecWordMess();

    // The steps of ShowRightMenu, in the order it runs them.
    void ResetWeskitState();
    void ResetActionState();
    void SetAuthority();
    void SetSendPrivateChat();
    void SetAddToMicOrder();
    void SetKeyWord();
    void SetDisTalk();
    void SetDisWord();
    void SetTickOutChn();
    void SetEncloBlkList();
    void SetFreezeUser();
    void setRightMenuForbidTextAndTalk(qint64 nUserId);

    // Gives every action its id (its data string) and connects the menu's
    // triggered(QAction*) to ActionTriggered.
    void AddActionData();
    void AddConnect();

    // The user that ShowRightMenu last took from the room as its target.
    qint64 TargetUserId() const { return m_nTargetUserId; }
    // A manage level's name as its action in the "设置权限" submenu reads it
    // (levels 0 to 5); empty for the levels that no action sets (6 to 8).
    QString LevelName(int level) const;

public slots:
    // Prepares the menu for a target; the caller then pops it up at the
    // click position. Does nothing visible for the own user: the menu stays
    // hidden until it is prepared for someone else.
    void ShowRightMenu(qlonglong nUserId);
    void ActionTriggered(QAction* a);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool hasRight(int code) const;
    int ownLevel() const;
    // Whether the own user outranks the target so far that a sanction may
    // be offered: the target is below the own level and not the owner.
    bool targetBelowOwnAndNotOwner() const;
    QAction* levelAction(int level) const;
    void markLevel(int level);
    void emitLevelChange(int level);

    std::unique_ptr<Ui::UserRightClickMenu> ui;

    qint64 m_nTargetUserId = 0;
    int m_nTargetManageLevel = 0;
    QString m_strTargetName;
    int m_nTargetPlatformType = 0;
    bool m_bTargetInRoom = false;
    bool m_bForbidTalk = false;
    bool m_bForbidText = false;
    bool m_bRejectText = false;
    bool m_bRejectVoice = false;
    // Set while the target is the own user: the menu must not appear.
    bool m_bSuppressed = false;
    QAction* m_pCheckedLevelAction = nullptr;

    // Kept for the tests, which reach them through UserRightClickMenuTestAccess.
    friend struct UserRightClickMenuTestAccess;
    // The target as ShowRightMenu last took it from the room.
    int TargetManageLevel() const { return m_nTargetManageLevel; }
    QString TargetName() const { return m_strTargetName; }
    bool TargetInRoom() const { return m_bTargetInRoom; }
    // The level action that carries the check picture, or null.
    QAction* CheckedLevelAction() const { return m_pCheckedLevelAction; }
};
