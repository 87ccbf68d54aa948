#pragma once

#include "ChatPanelExport.h"
#include "UserRightClickMenu.h"

#include <QPointer>
#include <QWebView>

class QAction;
class QContextMenuEvent;
class QMenu;

// The web view of a chat view: the page to which the chat view appends its
// fragments, and a right-click menu to lock the scroll position, clear the
// page, copy or select text and stop receiving messages or pictures. A right
// click on a user's name opens the room's user action menu for that user
// instead.
//
// The page runs no script, loads nothing from the network and follows no
// link: every link click is handed to the application (linkClicked).
class CHATPANEL_EXPORT QChatWebView : public QWebView
{
    Q_OBJECT

public:
    explicit QChatWebView(QWidget* parent = nullptr);
    ~QChatWebView() override;

    // The three switches of the menu; false with every new view.
    bool IsLocked() const { return m_bLocked; }
    bool IsRejectMsg() const { return m_bRejectMsg; }
    bool IsRejectPic() const { return m_bRejectPic; }

    // A null pointer keeps the menu already set.
    void SetUserRightClickMenu(UserRightClickMenu* menu);
    UserRightClickMenu* UserMenu() const { return m_pUserMenu; }

    // The page as it starts and as the reset writes it.
    static QString InitialPageHtml();
    static QString ResetPageHtml();

    // The chat menu and its actions (for the owner and tests).
    QMenu* ChatMenu() const { return m_pMenu; }
    QAction* LockAction() const { return m_pLockAction; }
    QAction* ClearAction() const { return m_pClearAction; }
    QAction* CopyAction() const { return m_pCopyAction; }
    QAction* SelectAllAction() const { return m_pSelectAllAction; }
    QAction* RejectMsgAction() const { return m_pRejectMsgAction; }
    QAction* RejectPicAction() const { return m_pRejectPicAction; }

public slots:
    void LockScreen();
    void ClearScreen();
    void Copy();
    void SelectAlll();
    void RejectMessage();
    void RejectPicAndEmo();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void InitMenu();

    bool m_bLocked = false;
    bool m_bRejectMsg = false;
    bool m_bRejectPic = false;
    QMenu* m_pMenu = nullptr; // child
    QAction* m_pLockAction = nullptr;
    QAction* m_pClearAction = nullptr;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pSelectAllAction = nullptr;
    QAction* m_pRejectMsgAction = nullptr;
    QAction* m_pRejectPicAction = nullptr;
    QPointer<UserRightClickMenu> m_pUserMenu;
};
