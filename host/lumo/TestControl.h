#pragma once

// A control socket for the graphical end-to-end tests and the start-up
// benchmark: they drive the real program as a person would (typing into its
// fields, clicking its buttons, choosing menu entries) and read what its
// widgets show. It exists only when the environment variable
// LUMO_TEST_CONTROL names a socket path; the socket is a local (Unix)
// socket that only the same user may open. Commands are never logged: a
// typed password travels through them.
//
// One command per line, one answer line each ("ok ..." or "error ...");
// texts in answers have "\" written as "\\" and line ends as "\n".
//
//   ping                      ok
//   find PATH                 ok visible=V width=W height=H enabled=E class=C
//                             picture=WxH text=T (picture: a label's, 0x0
//                             for none and for other widgets)
//   texts PATH                ok T (the texts of the widget and of every
//                             visible widget inside it, joined by " | ")
//   type PATH TEXT            types TEXT into the widget (key events; text
//                             a keyboard has no keys for as an input method
//                             commits it)
//   key PATH return|escape|select-all
//                             presses a key on the widget (Ctrl+A for
//                             select-all)
//   click PATH                clicks the middle of the widget
//   click-async PATH          answers, then clicks the middle of the widget:
//                             for a button whose click waits for a choice in
//                             the menu it opens (menu-choose then chooses)
//   click-child PATH CLASS N  clicks the N-th (from 0) visible widget of the
//                             class CLASS inside the widget
//   click-web PATH SELECTOR   clicks the middle of the first element of the
//                             web view's page that matches the CSS selector
//                             (scrolled into view first)
//   web-pictures PATH         ok count=N loading=L broken=ADDRESSES: the
//                             pictures of the web view's page, those still
//                             loading, and the addresses (joined by " ") of
//                             those that ended without a picture
//   right-click PATH          right-clicks the middle of the widget (a
//                             context menu opens where it offers one)
//   right-click-web PATH SELECTOR
//                             right-clicks the middle of the first element of
//                             the web view's page that matches the CSS
//                             selector (a user link of a chat view opens the
//                             user menu)
//   right-click-text PATH TEXT
//                             right-clicks the first visible widget inside
//                             PATH (or PATH itself) whose own text is TEXT,
//                             such as the name on a row of a list
//   menu-texts                ok T: the visible entries of the open pop-up
//                             menu, joined by " | " (error when none is open)
//   menu-choose TEXT          clicks the entry TEXT of the open pop-up menu;
//                             an entry with a submenu opens the submenu,
//                             whose entries the next command sees
//   menu-close                closes the open pop-up menu (and the menus
//                             that opened it) with the escape key
//   choose PATH TEXT          picks the entry TEXT of a combo box with the
//                             keyboard (arrow keys from the first entry), or
//                             clicks the tab TEXT of a tab widget
//   dclick-item PATH TEXT     double-clicks the row of a tree or list whose
//                             first column shows TEXT
//   active                    ok NAME: the object name of the active window
//                             (empty when none is)
//   hover PATH                moves the pointer to the middle of the widget
//   grab PATH FILE            saves the widget's window as a PNG, with the
//                             pop-up menus open over it
//   grab-child PATH CLASS N FILE
//                             saves the N-th (from 0) visible widget of the
//                             class CLASS inside the widget (as it paints
//                             itself, children included) as a PNG
//   window-of PATH CLASS N    ok window=ID x=X y=Y width=W height=H: the X
//                             window that shows the N-th (from 0) visible
//                             widget of the class CLASS inside the widget
//                             (its own, or that of its nearest native
//                             ancestor) and the widget's place in it, so
//                             that a test can read from the X server what
//                             the screen shows there
//   window-of-row PATH VALUE CLASS N
//                             the same inside the row of the list PATH whose
//                             data is VALUE (an audience row holds its
//                             user's id; its first label is his status light)
//   link URL                  the lobby's room list was clicked at URL
//   user-menu USERID TEXT     opens the room's user menu on a user and
//                             chooses the entry TEXT
//   stamp NAME                ok MS: the monotonic clock (CLOCK_MONOTONIC, in
//                             milliseconds) when NAME first happened:
//                             "login-window" and "lobby" (each window painted first); error
//                             while it has not happened
//
// PATH is a chain of object names joined by "/": the first is looked for
// among every window and its children (visible ones first), each next one
// inside the one before.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace lumo {

class TestControl : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kVariable = "LUMO_TEST_CONTROL";

    // The control when the variable is set (null otherwise or when the
    // socket cannot be opened).
    static std::unique_ptr<TestControl> fromEnvironment();
    ~TestControl() override;

    // Notes the first time something happened (for `stamp`).
    static void noteStamp(const QString& name);

    // ---- For the tests of the control itself ----
    // A control without a socket; commands go through run().
    static std::unique_ptr<TestControl> forTests();
    static QWidget* findWidget(const QString& path);
    static QString widgetText(QWidget* widget);
    static QString escaped(const QString& text);
    QString run(const QString& line);

private:
    TestControl();
    bool listen(const QString& path);
    void onConnection();
    void onReadable(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> m_server;
};

} // namespace lumo
