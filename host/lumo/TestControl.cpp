/*
 * Lets a test drive the running program over a local socket, with one command per line and one
 * answer line for each. fromEnvironment() opens the socket when an environment variable names its
 * path; lines that arrive go to run(), whose answers begin with "ok" or "error". Commands on a
 * widget name it by a path of object names, which findWidget() resolves, and mostly act through
 * simulated mouse and key events, so that the widgets' own handlers do the work. Time stamps live
 * in a table of their own, filled by noteStamp() and read by the "stamp" command.
 */
#include "TestControl.h"

#include "Hall.h"
#include "LumoItemListWidget.h"
#include "LumoListWidget.h"
#include "UserRightClickMenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <optional>

namespace lumo {

namespace {

// Only this much is read of one command line.
constexpr qint64 kMaxLine = 64 * 1024;

// The table belongs to the process and not to one TestControl object; it is built at first use.
QHash<QString, qint64>& stamps()
{
    static QHash<QString, qint64> table;
    return table;
}

// Takes the first visible match, trying each candidate before the widgets inside it. Without a
// visible one it returns the first hidden match, so that "find" can still report on a hidden
// widget, and null when the name occurs nowhere.
QWidget* findIn(const QList<QWidget*>& candidates, const QString& name)
{
    QWidget* hidden = nullptr;
    for (QWidget* candidate : candidates) {
        if (candidate->objectName() == name) {
            if (candidate->isVisible()) {
                return candidate;
            }
            hidden = hidden ? hidden : candidate;
        }
        const QList<QWidget*> inside = candidate->findChildren<QWidget*>(name);
        for (QWidget* widget : inside) {
            if (widget->isVisible()) {
                return widget;
            }
            hidden = hidden ? hidden : widget;
        }
    }
    return hidden;
}

// The text of this one widget without its children's. The first class that fits decides, and a
// widget of any other kind gives an empty text.
QString ownText(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // What is typed into a password field is not handed out: any echo mode but Normal gives an
        // empty text.
        return edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
    }
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        return edit->toPlainText();
    }
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
        return box->currentText();
    }
    if (auto* view = qobject_cast<QWebView*>(widget)) {
        return view->page()->mainFrame()->toPlainText();
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) {
            texts << list->item(row)->text();
        }
        return texts.join(QLatin1String(" | "));
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        QStringList texts;
        // The iterator goes through the rows of closed branches too, so the result can hold more
        // than the tree shows.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            texts << (*it)->text(0);
        }
        return texts.join(QLatin1String(" | "));
    }
    if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                // A cell that was never given an item is null and is left out, so a text's place
                // in the answer does not tell its column.
                if (const QTableWidgetItem* item = table->item(row, column)) {
                    texts << item->text();
                }
            }
        }
        return texts.join(QLatin1String(" | "));
    }
    return QString();
}

// The index-th (from 0) visible widget of the class inside `widget`.
QWidget* visibleChild(QWidget* widget, const QString& className, int index)
{
    const QByteArray name = className.toLatin1();
    int seen = 0;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // The count goes up only after the class and visibility tests have passed. With index 1
        // and three matches of which the first is hidden, the second counts as 0 and the third as
        // 1, and the third is returned. inherits() accepts subclasses as well.
        if (child->inherits(name.constData()) && child->isVisible() && seen++ == index) {
            return child;
        }
    }
    return nullptr;
}

// "ok window=ID x=X y=Y width=W height=H": the X window that shows the
// widget (its own when it has one, else that of the nearest widget around
// it that has one) and the widget's place in it.
QString windowPlace(QWidget* child)
{
    // internalWinId() only looks; winId() would create a native window for the widget and so
    // change the very thing that is asked.
    QWidget* native = child->internalWinId() ? child : child->nativeParentWidget();
    if (!native || !native->internalWinId()) {
        return QStringLiteral("error no window");
    }
    const QPoint at = native == child ? QPoint() : child->mapTo(native, QPoint());
    return QStringLiteral("ok window=%1 x=%2 y=%3 width=%4 height=%5")
        .arg(native->internalWinId())
        .arg(at.x())
        .arg(at.y())
        .arg(child->width())
        .arg(child->height());
}

// The middle of the first element of the view's page that matches the
// selector, scrolled to where a person sees it; empty with the reason in
// `error` when there is none.
std::optional<QPoint> webElementPoint(QWebView* view, const QString& selector, QString& error)
{
    QWebFrame* frame = view->page()->mainFrame();
    QWebElement element = frame->findFirstElement(selector);
    if (element.isNull()) {
        error = QStringLiteral("error no element");
        return std::nullopt;
    }
    element.evaluateJavaScript(QStringLiteral("this.scrollIntoView(true);"));
    // The geometry is in page coordinates, so the scroll position, read after the scrolling, is
    // taken off. A middle at y 1250 on a page scrolled to 1200 lies at y 50 of the view.
    const QPoint point = element.geometry().center() - frame->scrollPosition();
    // Scrolling may not be enough: an element without any size, or one whose middle still lies
    // outside the view, counts as not shown.
    if (element.geometry().isEmpty() || !view->rect().contains(point)) {
        error = QStringLiteral("error element not shown");
        return std::nullopt;
    }
    return point;
}

// Clicks the middle of the first element of the view's page that matches
// the selector, where a person would see it.
QString clickWebElement(QWebView* view, const QString& selector)
{
    QString error;
    const std::optional<QPoint> point = webElementPoint(view, selector, error);
    if (!point) {
        return error;
    }
    // The click goes to the view and not to the element, so the page itself works out what lies at
    // that point.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, *point);
    return QStringLiteral("ok");
}

// The pictures of the view's page: how many there are, how many are still
// loading, and the addresses of those that ended without a picture (a
// missing file, a wrong address, an unreachable picture host).
QString webPictures(QWebView* view)
{
    int count = 0;
    int loading = 0;
    QStringList broken;
    for (const QWebElement& found :
         view->page()->mainFrame()->findAllElements(QStringLiteral("img"))) {
        // evaluateJavaScript() is not const, so it needs a copy; the copy still refers to the same
        // element of the page.
        QWebElement image = found;
        ++count;
        // A picture that failed to load is "complete" as well, but has a natural width of 0. That
        // tells the broken ones from those still loading.
        if (!image.evaluateJavaScript(QStringLiteral("this.complete")).toBool()) {
            ++loading;
        } else if (image.evaluateJavaScript(QStringLiteral("this.naturalWidth")).toInt() <= 0) {
            broken << image.attribute(QStringLiteral("src"));
        }
    }
    // The addresses are put in last, so a percent sign followed by digits in one of them is not
    // taken for a place holder.
    return QStringLiteral("ok count=%1 loading=%2 broken=%3")
        .arg(count)
        .arg(loading)
        .arg(TestControl::escaped(broken.join(QLatin1Char(' '))));
}

// Double-clicks the first row whose first column shows the text.
QString doubleClickItem(QWidget* widget, const QString& text)
{
    QWidget* viewport = nullptr;
    QRect rect;
    if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        const QList<QTreeWidgetItem*> items =
            tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        if (!items.isEmpty()) {
            // Scrolled before the rectangle is read, because visualItemRect() is relative to the
            // viewport and moves with the scrolling. Scrolling to an item also opens the closed
            // branches above it.
            tree->scrollToItem(items.first());
            viewport = tree->viewport();
            rect = tree->visualItemRect(items.first());
        }
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        if (!items.isEmpty()) {
            list->scrollToItem(items.first());
            viewport = list->viewport();
            rect = list->visualItemRect(items.first());
        }
    }
    // An empty rectangle means that the row was found but takes up no place in the view; it is
    // answered like a missing row.
    if (!viewport || rect.isEmpty()) {
        return QStringLiteral("error no such row");
    }
    // What a double click delivers: press and release, then the double
    // click and its release.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
    return QStringLiteral("ok");
}

// Types as a person does: characters a keyboard has (printable ASCII) as
// key presses, any other text as an input method hands it over (committed
// text). Key presses for other characters have no key code: the test
// library would stop the program on them.
void typeText(QWidget* widget, const QString& text)
{
    // Collects characters until a keyboard one or the end of the text follows. "a你好b" becomes a
    // key click, one commit of "你好" and another key click, so the order is kept.
    QString committed;
    const auto commit = [widget, &committed] {
        if (!committed.isEmpty()) {
            QInputMethodEvent event;
            event.setCommitString(committed);
            QApplication::sendEvent(widget, &event);
            committed.clear();
        }
    };
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            commit();
            QTest::keyClick(widget, c.toLatin1());
        } else {
            // Both halves of a surrogate pair land here one after the other, so such a character
            // is committed whole.
            committed += c;
        }
    }
    commit();
}

// The first visible widget, the given one or one inside it, whose own text
// is `text`.
QWidget* widgetShowing(QWidget* widget, const QString& text)
{
    if (widget->isVisible() && ownText(widget) == text) {
        return widget;
    }
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (child->isVisible() && ownText(child) == text) {
            return child;
        }
    }
    return nullptr;
}

// What a right click on an X server delivers: the press, then the context
// menu event, then the release, which goes to a menu the press opened
// (it holds the pointer) and not to the widget under it.
QString rightClick(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    if (!widget->isVisible() || !widget->isEnabled()) {
        return QStringLiteral("error not clickable");
    }
    const QPoint point = at.value_or(widget->rect().center());
    const QPoint global = widget->mapToGlobal(point);
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, point);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, point, global);
    QApplication::sendEvent(widget, &menuEvent);
    // Looked up after both events, since either of them may have opened the menu. The release is
    // then mapped from the screen position into the menu's own coordinates.
    QWidget* target = QApplication::activePopupWidget();
    if (target) {
        QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, target->mapFromGlobal(global));
    } else {
        QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, point);
    }
    return QStringLiteral("ok");
}

// The entries of a menu a person sees: visible, and not separators.
QList<QAction*> shownEntries(const QMenu* menu)
{
    QList<QAction*> entries;
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            entries << action;
        }
    }
    return entries;
}

QString menuTexts()
{
    // Only the topmost pop-up counts: with a submenu open, its entries are listed and not those of
    // the menu it came from. A pop-up that is not a menu, such as a combo box list, is answered as
    // no menu. Disabled entries are listed like the others.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        return QStringLiteral("error no menu open");
    }
    QStringList texts;
    for (const QAction* action : shownEntries(menu)) {
        texts << action->text();
    }
    return QStringLiteral("ok ") + TestControl::escaped(texts.join(QLatin1String(" | ")));
}

// Clicks the entry where the menu shows it.
// Clicks the tab that shows `text`, where the tab bar shows it.
QString chooseTab(QTabWidget* tabs, const QString& text)
{
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // A disabled tab, or a tab bar that is not visible, is answered like a missing entry.
        if (bar->tabText(i) == text && bar->isVisible() && bar->isTabEnabled(i)) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            // The result is read back from the tab widget, since a handler of the click may have
            // changed the page again.
            return tabs->currentIndex() == i ? QStringLiteral("ok")
                                             : QStringLiteral("error not chosen");
        }
    }
    return QStringLiteral("error no such entry");
}

QString chooseMenuEntry(const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        return QStringLiteral("error no menu open");
    }
    for (QAction* action : shownEntries(menu)) {
        // Compared with the raw text of the action, with any "&" that marks a shortcut letter,
        // which is also how "menu-texts" lists it.
        if (action->text() != text) {
            continue;
        }
        // The first shown entry with the text decides; a later one with the same text is not tried
        // when this one is disabled.
        if (!action->isEnabled()) {
            return QStringLiteral("error disabled");
        }
        const QRect rect = menu->actionGeometry(action);
        if (rect.isEmpty()) {
            return QStringLiteral("error entry not shown");
        }
        // The menu gets the click at the entry's place, so closing itself and triggering the
        // action stay its own work.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, rect.center());
        return QStringLiteral("ok");
    }
    return QStringLiteral("error no entry");
}

// The window as a person sees it: with the pop-up menus open over it (each
// a window of its own, which the window's own picture leaves out), the
// active one on top.
QPixmap windowAsShown(QWidget* window)
{
    QPixmap picture = window->grab();
    QList<QWidget*> menus;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The active pop-up is held back here and added after the loop, so that it is painted last
        // and covers the others.
        if (qobject_cast<QMenu*>(top) && top->isVisible() &&
            top != QApplication::activePopupWidget()) {
            menus << top;
        }
    }
    if (QWidget* active = QApplication::activePopupWidget()) {
        menus << active;
    }
    QPainter painter(&picture);
    for (QWidget* menu : menus) {
        // The difference of the screen positions gives the place in the picture: a menu at 340,260
        // over a window at 300,200 is drawn at 40,60. Whatever reaches beyond the window's edge is
        // cut off.
        painter.drawPixmap(menu->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()),
                           menu->grab());
    }
    return picture;
}

// Each single space separates, so two spaces in a row enclose an empty field. An index past the
// last field gives an empty text.
QString field(const QString& line, int index)
{
    return line.section(QLatin1Char(' '), index, index);
}

// Spaces inside the remainder are kept, which is why a free text or a file name is the last
// argument of a command: for "type Box two words", rest(line, 2) is "two words".
QString rest(const QString& line, int from)
{
    return line.section(QLatin1Char(' '), from);
}

} // namespace

// Null means that there is no control, either because the variable is unset or empty or because
// listening on the path failed. The caller gets no reason.
std::unique_ptr<TestControl> TestControl::fromEnvironment()
{
    const QString path = qEnvironmentVariable(kVariable);
    if (path.isEmpty()) {
        return nullptr;
    }
    std::unique_ptr<TestControl> control(new TestControl());
    if (!control->listen(path)) {
        return nullptr;
    }
    return control;
}

// Gives a control that listens on no socket; its run() can be called directly.
std::unique_ptr<TestControl> TestControl::forTests()
{
    return std::unique_ptr<TestControl>(new TestControl());
}

TestControl::TestControl() = default;

// Defined here, where QLocalServer is a complete type, as the owning pointer needs it to delete
// the server.
TestControl::~TestControl() = default;

bool TestControl::listen(const QString& path)
{
    m_server = std::make_unique<QLocalServer>();
    // Must come before listen(), which applies the option when it creates the socket: only the
    // user who runs the program may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left behind by a program that crashed would make listen() fail.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &TestControl::onConnection);
    return true;
}

void TestControl::onConnection()
{
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // The socket is deleted later and not at once, since it may be in the middle of its own
        // signal.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestControl::onReadable(QLocalSocket* socket)
{
    // Only whole lines are run, in the order they came; the start of a line stays in the buffer
    // until the rest arrives.
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine(kMaxLine)).trimmed();
        socket->write(run(line).toUtf8() + '\n');
    }
    // What is left now has no line end. Once it is longer than 65,536 bytes the connection is
    // dropped, so the buffer does not grow without limit.
    if (socket->bytesAvailable() > kMaxLine) {
        socket->abort();
    }
}

void TestControl::noteStamp(const QString& name)
{
    // The first call for a name wins; later ones leave its time as it was.
    if (!stamps().contains(name)) {
        // The monotonic clock (CLOCK_MONOTONIC here), comparable with the
        // clock of the process that started this one.
        QElapsedTimer now;
        now.start();
        stamps().insert(name, now.msecsSinceReference());
    }
}

// Each name narrows the scope to one widget: "Hall/box" looks for "Hall" among the top-level
// windows and inside them, then for "box" at any depth below it. A step settles on one match and
// does not go back to try another of the same name. A path without any name gives null.
QWidget* TestControl::findWidget(const QString& path)
{
    QList<QWidget*> scope = QApplication::topLevelWidgets();
    QWidget* found = nullptr;
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        found = findIn(scope, name);
        if (!found) {
            return nullptr;
        }
        scope = {found};
    }
    return found;
}

QString TestControl::widgetText(QWidget* widget)
{
    QStringList texts;
    const QString own = ownText(widget);
    if (!own.isEmpty()) {
        texts << own;
    }
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the child would show if `widget` did, so the texts of a
        // hidden window can be read too. Direct children of a combo box are skipped, because the
        // line edit of an editable box would repeat the text the box has already given.
        if (!child->isVisibleTo(widget) || qobject_cast<QComboBox*>(child->parentWidget())) {
            continue;
        }
        const QString text = ownText(child);
        if (!text.isEmpty()) {
            texts << text;
        }
    }
    return texts.join(QLatin1String(" | "));
}

QString TestControl::escaped(const QString& text)
{
    QString out = text;
    // Backslashes come first: doubled after the next step, they would also double the one in each
    // "\n" just written. The answer has to stay on one line, since a line end closes it.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char('\r'), QString());
    return out;
}

// Commands that need no widget are handled first. From findWidget() on, the second field is a
// widget path, and below the second null check `widget` is never null, so a new widget command
// belongs there.
QString TestControl::run(const QString& line)
{
    const QString command = field(line, 0);
    if (command == QLatin1String("ping")) {
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("stamp")) {
        // "error not yet" tells a test that is waiting for the stamp to ask again.
        const auto it = stamps().constFind(field(line, 1));
        return it == stamps().constEnd() ? QStringLiteral("error not yet")
                                         : QStringLiteral("ok %1").arg(*it);
    }
    if (command == QLatin1String("link")) {
        Hall* hall = qobject_cast<Hall*>(findWidget(QStringLiteral("Hall")));
        if (!hall) {
            return QStringLiteral("error no lobby");
        }
        // Called directly with the rest of the line as the address, so no page has to show such a
        // link.
        hall->linkClicked(QUrl(rest(line, 1)));
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("user-menu")) {
        auto* menu =
            qobject_cast<UserRightClickMenu*>(findWidget(QStringLiteral("m_userRightClickMenu")));
        if (!menu) {
            return QStringLiteral("error no user menu");
        }
        // Called before the search, so that the entries are seen in the state this call leaves
        // them in. The first field after the command is the user's number, and the entry's text
        // follows.
        menu->ShowRightMenu(field(line, 1).toLongLong());
        const QString text = rest(line, 2);
        // Covers the actions of submenus that the menu owns as well. The entry is triggered
        // directly, without a mouse click.
        for (QAction* action : menu->findChildren<QAction*>()) {
            if (action->text() == text && action->isVisible()) {
                if (!action->isEnabled()) {
                    return QStringLiteral("error disabled");
                }
                action->trigger();
                return QStringLiteral("ok");
            }
        }
        return QStringLiteral("error no entry");
    }

    if (command == QLatin1String("menu-texts")) {
        return menuTexts();
    }
    if (command == QLatin1String("menu-choose")) {
        return chooseMenuEntry(rest(line, 1));
    }
    if (command == QLatin1String("menu-close")) {
        if (!qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            return QStringLiteral("error no menu open");
        }
        // A submenu's escape goes back to its parent menu: one key per menu.
        while (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QTest::keyClick(menu, Qt::Key_Escape);
            // If Escape leaves the same menu on top, the loop would never end, so it stops with an
            // error.
            if (QApplication::activePopupWidget() == menu) {
                return QStringLiteral("error menu stays open");
            }
        }
        return QStringLiteral("ok");
    }

    if (command == QLatin1String("active")) {
        const QWidget* window = QApplication::activeWindow();
        // A bare "ok " means that no window of the program is active, or that the active one has
        // no object name.
        return QStringLiteral("ok ") + (window ? escaped(window->objectName()) : QString());
    }

    QWidget* widget = findWidget(field(line, 1));
    if (command == QLatin1String("find")) {
        if (!widget) {
            return QStringLiteral("error not found");
        }
        const auto* label = qobject_cast<QLabel*>(widget);
        // Asked for by value, a label without a picture gives a null pixmap of size 0x0 instead of
        // a null pointer.
        const QSize picture = label ? label->pixmap(Qt::ReturnByValue).size() : QSize(0, 0);
        // The text comes last because it may hold spaces: everything after "text=" belongs to it.
        return QStringLiteral(
                   "ok visible=%1 width=%2 height=%3 enabled=%4 class=%5 picture=%6x%7 text=%8")
            .arg(widget->isVisible() ? 1 : 0)
            .arg(widget->width())
            .arg(widget->height())
            .arg(widget->isEnabled() ? 1 : 0)
            .arg(QString::fromLatin1(widget->metaObject()->className()))
            .arg(qMax(0, picture.width()))
            .arg(qMax(0, picture.height()))
            .arg(escaped(ownText(widget)));
    }
    if (!widget) {
        return QStringLiteral("error not found");
    }
    if (command == QLatin1String("texts")) {
        return QStringLiteral("ok ") + escaped(widgetText(widget));
    }
    if (command == QLatin1String("type")) {
        // The field is not emptied first. To replace its text, "key" with "select-all" is sent
        // before this command.
        widget->setFocus();
        typeText(widget, rest(line, 2));
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("key")) {
        const QString key = field(line, 2);
        if (key == QLatin1String("select-all")) {
            // As a person takes the whole text before typing over it.
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
            return QStringLiteral("ok");
        }
        // Any name other than "select-all" and "escape" presses Return. The key goes straight to
        // the widget and, unlike "select-all", does not move the focus.
        const Qt::Key code = key == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return;
        QTest::keyClick(widget, code);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("click")) {
        // A person could not click a hidden or disabled widget, so the command refuses it too.
        if (!widget->isVisible() || !widget->isEnabled()) {
            return QStringLiteral("error not clickable");
        }
        // The event goes to the named widget itself, even where a child covers its middle;
        // "click-child" reaches such a part.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("right-click")) {
        return rightClick(widget);
    }
    if (command == QLatin1String("right-click-text")) {
        // Reaches widgets without an object name by what they show; the whole text has to match.
        QWidget* shown = widgetShowing(widget, rest(line, 2));
        return shown ? rightClick(shown) : QStringLiteral("error no such text");
    }
    // A click that opens a dialog and waits for it would hold back this answer. readyRead is not
    // emitted again inside its own handler, so the commands meant to close the dialog would not be
    // read either. The widget is the timer's context, so the click is dropped if the widget is
    // deleted first.
    if (command == QLatin1String("click-async")) {
        if (!widget->isVisible() || !widget->isEnabled()) {
            return QStringLiteral("error not clickable");
        }
        // Clicked once this answer has gone and the socket's handler has
        // returned, so that commands keep coming while the click waits.
        QTimer::singleShot(0, widget, [widget] {
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        });
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("click-child")) {
        // The index counts from 0, so "click-child Box QPushButton 2" clicks the third visible
        // button inside "Box". An index that is left out or is no number becomes 0.
        QWidget* child = visibleChild(widget, field(line, 2), field(line, 3).toInt());
        if (!child) {
            return QStringLiteral("error no such child");
        }
        QTest::mouseClick(child, Qt::LeftButton, Qt::NoModifier, child->rect().center());
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("hover")) {
        if (!widget->isVisible()) {
            return QStringLiteral("error not visible");
        }
        QTest::mouseMove(widget, widget->rect().center());
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("grab-child")) {
        QWidget* child = visibleChild(widget, field(line, 2), field(line, 3).toInt());
        if (!child) {
            return QStringLiteral("error no such child");
        }
        const QString file = rest(line, 4);
        // save() does not create folders, so the target folder is made first. The file is written
        // as PNG whatever its name ends in.
        QDir().mkpath(QFileInfo(file).absolutePath());
        return child->grab().save(file, "PNG") ? QStringLiteral("ok")
                                               : QStringLiteral("error not saved");
    }
    if (command == QLatin1String("window-of")) {
        QWidget* child = visibleChild(widget, field(line, 2), field(line, 3).toInt());
        return child ? windowPlace(child) : QStringLiteral("error no such child");
    }
    if (command == QLatin1String("window-of-row")) {
        auto* list = qobject_cast<LumoListWidget*>(widget);
        // The row is found by the number stored with it, not by its position, so a test need not
        // know the order. A widget of another class gives -1, and the test of `row` below then
        // keeps the null `list` from being used.
        const int row = list ? list->GetItemRowFromData(field(line, 2).toLongLong()) : -1;
        QWidget* shown = row >= 0 ? list->GetItemWidget(row) : nullptr;
        if (!shown || !shown->isVisible()) {
            return QStringLiteral("error no such row");
        }
        // The class and index stand one field further on than in "window-of", as the row's number
        // comes before them.
        QWidget* child = visibleChild(shown, field(line, 3), field(line, 4).toInt());
        return child ? windowPlace(child) : QStringLiteral("error no such child");
    }
    if (command == QLatin1String("click-web")) {
        auto* view = qobject_cast<QWebView*>(widget);
        return view && view->isVisible() ? clickWebElement(view, rest(line, 2))
                                         : QStringLiteral("error not a shown web view");
    }
    if (command == QLatin1String("right-click-web")) {
        auto* view = qobject_cast<QWebView*>(widget);
        if (!view || !view->isVisible()) {
            return QStringLiteral("error not a shown web view");
        }
        QString error;
        const std::optional<QPoint> point = webElementPoint(view, rest(line, 2), error);
        // The element's point takes the place of the view's middle, which rightClick() uses by
        // default.
        return point ? rightClick(view, point) : error;
    }
    if (command == QLatin1String("web-pictures")) {
        auto* view = qobject_cast<QWebView*>(widget);
        return view && view->isVisible() ? webPictures(view)
                                         : QStringLiteral("error not a shown web view");
    }
    if (command == QLatin1String("choose")) {
        const QString text = rest(line, 2);
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            return chooseTab(tabs, text);
        }
        auto* box = qobject_cast<QComboBox*>(widget);
        if (!box || !box->isVisible() || box->findText(text) < 0) {
            return QStringLiteral("error no such entry");
        }
        box->setFocus();
        // Home and Down move the box as a person at the keyboard does, so it also reports the
        // choice as the user's. For the entry at index 2 this takes Home and two Downs. Each entry
        // passed on the way becomes the current one for a moment, and handlers of the change run
        // for it.
        QTest::keyClick(box, Qt::Key_Home);
        // The count limits the steps, so a box that does not follow the keys ends in "error not
        // reached" and not in an endless loop.
        for (int step = 0; step < box->count() && box->currentText() != text; ++step) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        return box->currentText() == text ? QStringLiteral("ok")
                                          : QStringLiteral("error not reached");
    }
    if (command == QLatin1String("dclick-item")) {
        return widget->isVisible() ? doubleClickItem(widget, rest(line, 2))
                                   : QStringLiteral("error not shown");
    }
    if (command == QLatin1String("grab")) {
        const QString file = rest(line, 2);
        QDir().mkpath(QFileInfo(file).absolutePath());
        // Whichever widget is named, the whole window around it is saved, with the open menus;
        // "grab-child" saves a single widget.
        return windowAsShown(widget->window()).save(file, "PNG")
                   ? QStringLiteral("ok")
                   : QStringLiteral("error not saved");
    }
    // Reached only when the widget was found; an unknown command with a path that finds nothing
    // has already been answered "error not found".
    return QStringLiteral("error unknown command");
}

} // namespace lumo
