// The control socket's commands, run directly on widgets of the test.

#include "TestControl.h"

#include "LumoItemListWidget.h"
#include "LumoListWidget.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

#include <testsupport/qt/QtWait.h>

namespace {

// Runs command lines against a small shown window and compares the one-line answers, which begin
// with "ok" or "error". Commands address widgets by object name, here Window/panel and then label,
// edit, secret, button or hiddenLabel. Tests that need other widgets add them to the window or
// open their own, and check the widgets' state or signals besides the answer.
class TestControlTest : public ::testing::Test
{
protected:
    TestControlTest()
    {
        window.setObjectName(QStringLiteral("Window"));
        auto* layout = new QVBoxLayout(&window);
        auto* panel = new QWidget(&window);
        panel->setObjectName(QStringLiteral("panel"));
        auto* panelLayout = new QVBoxLayout(panel);
        // The line break and the backslash are there for the find command, which has to escape
        // both to keep its answer on one line: the break comes back as a backslash and an n, the
        // backslash doubled.
        label = new QLabel(QStringLiteral("line one\nline \\ two"), panel);
        label->setObjectName(QStringLiteral("label"));
        edit = new QLineEdit(panel);
        edit->setObjectName(QStringLiteral("edit"));
        secret = new QLineEdit(panel);
        secret->setObjectName(QStringLiteral("secret"));
        secret->setEchoMode(QLineEdit::Password);
        button = new QPushButton(QStringLiteral("Go"), panel);
        button->setObjectName(QStringLiteral("button"));
        auto* hidden = new QLabel(QStringLiteral("not shown"), panel);
        hidden->setObjectName(QStringLiteral("hiddenLabel"));
        // An explicit hide() lasts when the parent is shown later, so this label stays hidden
        // after window.show().
        hidden->hide();
        // The element type is spelled out because the pointers are of different classes, from
        // which a plain braced list could not deduce one.
        for (QWidget* widget : std::initializer_list<QWidget*>{label, edit, secret, button, hidden})
            panelLayout->addWidget(widget);
        layout->addWidget(panel);
        window.resize(300, 200);
        window.show();
    }

    QString run(const QString& line) { return control->run(line); }

    // The window owns the widgets below through their parents, so the raw pointers are valid as
    // long as it is. It is declared before control and therefore outlives it.
    QWidget window;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QLineEdit* secret = nullptr;
    QPushButton* button = nullptr;
    std::unique_ptr<lumo::TestControl> control = lumo::TestControl::forTests();
};

TEST_F(TestControlTest, FindsByAChainOfNamesAndDescribesTheWidget)
{
    // A full chain and a single name lead to the same widget; a chain whose last name is missing
    // gives null, not the nearest match.
    EXPECT_EQ(lumo::TestControl::findWidget(QStringLiteral("Window/panel/edit")), edit);
    EXPECT_EQ(lumo::TestControl::findWidget(QStringLiteral("edit")), edit);
    EXPECT_EQ(lumo::TestControl::findWidget(QStringLiteral("panel/nothing")), nullptr);
    const QString found = run(QStringLiteral("find Window/panel/label"));
    EXPECT_TRUE(found.startsWith(QStringLiteral("ok visible=1 width=")));
    EXPECT_TRUE(
        found.endsWith(QStringLiteral("class=QLabel picture=0x0 text=line one\\nline \\\\ two")))
        << found.toStdString();
    // A label's picture is described by its size.
    QPixmap picture(48, 40);
    picture.fill(Qt::blue);
    // Setting a pixmap replaces the label's text, so the size in picture= is now what describes
    // it.
    label->setPixmap(picture);
    EXPECT_TRUE(run(QStringLiteral("find Window/panel/label"))
                    .contains(QStringLiteral("class=QLabel picture=48x40 text=")));
    EXPECT_EQ(run(QStringLiteral("find Window/missing")), QStringLiteral("error not found"));
}

TEST_F(TestControlTest, TextsSkipHiddenWidgetsAndPasswords)
{
    // The password contains the user name, so finding "alice" alone would not tell the two fields
    // apart; the check for "alice-pw" does.
    secret->setText(QStringLiteral("alice-pw"));
    edit->setText(QStringLiteral("alice"));
    const QString texts = run(QStringLiteral("texts panel"));
    EXPECT_TRUE(texts.contains(QStringLiteral("alice"))) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("alice-pw")));
    EXPECT_FALSE(texts.contains(QStringLiteral("not shown")));
}

TEST_F(TestControlTest, TypesAndClicksAsAPersonWould)
{
    // The text to type is the whole rest of the line after the widget's name, spaces included.
    EXPECT_EQ(run(QStringLiteral("type edit hello world")), QStringLiteral("ok"));
    EXPECT_EQ(edit->text(), QStringLiteral("hello world"));
    QSignalSpy clicked(button, &QPushButton::clicked);
    EXPECT_EQ(run(QStringLiteral("click button")), QStringLiteral("ok"));
    EXPECT_EQ(clicked.count(), 1);
    // A disabled button has to be refused with an error, and the count staying at 1 shows that no
    // click got through.
    button->setEnabled(false);
    EXPECT_EQ(run(QStringLiteral("click button")), QStringLiteral("error not clickable"));
    EXPECT_EQ(clicked.count(), 1);
    button->setEnabled(true);
    // Children of a class are numbered from 0. The panel holds a single QPushButton, so 0 is the
    // button and 1 does not exist.
    EXPECT_EQ(run(QStringLiteral("click-child panel QPushButton 0")), QStringLiteral("ok"));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(run(QStringLiteral("click-child panel QPushButton 1")),
              QStringLiteral("error no such child"));
}

TEST_F(TestControlTest, TypesTextOfAnyScriptIntoLinesAndTextAreas)
{
    auto* area = new QTextEdit(&window);
    area->setObjectName(QStringLiteral("area"));
    window.layout()->addWidget(area);
    area->show();
    // Keys where a keyboard has them, the rest as an input method commits
    // it; the order is kept across the switches.
    const char* const texts[] = {"hello world", "今晚九点加场", "请 say hi 吧！", "Erin：ok"};
    for (const char* path : {"edit", "area"}) {
        for (const char* text : texts) {
            // Both fields are emptied for every text, so what is read back was typed by this one
            // command.
            edit->clear();
            area->clear();
            EXPECT_EQ(run(QStringLiteral("type %1 %2").arg(path, QString::fromUtf8(text))),
                      QStringLiteral("ok"));
            const QString typed =
                QLatin1String(path) == QLatin1String("edit") ? edit->text() : area->toPlainText();
            EXPECT_EQ(typed, QString::fromUtf8(text)) << path;
        }
    }
}

TEST_F(TestControlTest, AnAsyncClickAnswersFirstSoThatAWaitingMenuCanBeChosenFrom)
{
    // A tool button whose press opens its menu and waits for a choice.
    auto* tool = new QToolButton(&window);
    tool->setObjectName(QStringLiteral("tool"));
    tool->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the menu can live on the stack.
    QMenu menu;
    menu.addAction(QStringLiteral("麦序"));
    QAction* notice = menu.addAction(QStringLiteral("公告"));
    tool->setMenu(&menu);
    window.layout()->addWidget(tool);
    tool->show();
    QSignalSpy chosen(&menu, &QMenu::triggered);

    // The choice comes while the menu waits, as the next commands do.
    QStringList answers;
    QTimer chooser;
    // The waiting menu runs its own event loop, in which this timer still fires. Attempts before
    // the menu is open are answered with an error and simply repeated 10 ms later; the first "ok"
    // stops the timer, so there is no second choice.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        const QString answer = run(QStringLiteral("menu-choose 公告"));
        answers << answer;
        if (answer == QLatin1String("ok")) {
            chooser.stop();
        }
    });
    chooser.start(10);
    // The answer comes back before the click is made. A click made within the command would not
    // return until the menu had closed, and whoever sent it could not send the choice.
    EXPECT_EQ(run(QStringLiteral("click-async tool")), QStringLiteral("ok"));
    EXPECT_TRUE(chosen.isEmpty()) << "clicked before the answer";
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !chooser.isActive(); }));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<QAction*>(), notice);
    EXPECT_EQ(answers.last(), QStringLiteral("ok"));

    // Whether the widget can be clicked is checked before answering, so even the asynchronous form
    // reports a disabled button.
    tool->setEnabled(false);
    EXPECT_EQ(run(QStringLiteral("click-async tool")), QStringLiteral("error not clickable"));
}

TEST_F(TestControlTest, GrabsTheChildOfAClassAsItPaintsItself)
{
    // Two plain coloured areas in a box of the window: the second is grabbed.
    auto* box = new QWidget(&window);
    box->setObjectName(QStringLiteral("box"));
    box->setGeometry(0, 0, 200, 60);
    // The order of creation gives the numbers: red is child 0, blue is child 1.
    QWidget* areas[2] = {new QFrame(box), new QFrame(box)};
    const QColor colours[2] = {Qt::red, Qt::blue};
    for (int i = 0; i < 2; ++i) {
        QPalette palette = areas[i]->palette();
        palette.setColor(QPalette::Window, colours[i]);
        areas[i]->setPalette(palette);
        // Without its own background fill a frame would show what lies behind it, and the colours
        // could not tell the two apart.
        areas[i]->setAutoFillBackground(true);
        areas[i]->setGeometry(10 + 60 * i, 10, 40, 30);
    }
    box->show();
    testsupport::TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "area.png").string());
    EXPECT_EQ(run(QStringLiteral("grab-child box QFrame 1 ") + file), QStringLiteral("ok"));
    const QImage image(file);
    // The picture has the size of the frame, not of the box or the window, and its middle pixel
    // tells which frame was grabbed.
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::blue));
    EXPECT_EQ(run(QStringLiteral("grab-child box QFrame 2 ") + file),
              QStringLiteral("error no such child"));
}

TEST_F(TestControlTest, NamesTheWindowThatShowsTheChildAndItsPlaceInIt)
{
    // The second area is inside a box inside the window: no window of its
    // own, so the window's; a native area is its own window.
    auto* box = new QWidget(&window);
    box->setObjectName(QStringLiteral("box"));
    box->setGeometry(5, 7, 200, 60);
    QWidget* areas[2] = {new QFrame(box), new QFrame(box)};
    for (int i = 0; i < 2; ++i) {
        areas[i]->setGeometry(10 + 60 * i, 10, 40, 30);
    }
    box->show();
    // The place adds up through the box: x is 5 + 10 + 60 = 75 and y is 7 + 10 = 17.
    EXPECT_EQ(run(QStringLiteral("window-of box QFrame 1")),
              QStringLiteral("ok window=%1 x=75 y=17 width=40 height=30").arg(window.winId()));
    // Asking for winId() makes the frame native, and by default Qt makes its ancestors native too.
    // The other frame is therefore asked about first, while the top window is still the one that
    // shows it.
    const WId own = areas[0]->winId();
    EXPECT_EQ(run(QStringLiteral("window-of box QFrame 0")),
              QStringLiteral("ok window=%1 x=0 y=0 width=40 height=30").arg(own));
    EXPECT_EQ(run(QStringLiteral("window-of box QFrame 2")), QStringLiteral("error no such child"));
}

TEST_F(TestControlTest, DoubleClicksTheRowThatShowsTheText)
{
    // The tree is a window of its own; commands find widgets by name in any top-level window, not
    // just in the fixture's.
    QTreeWidget tree;
    tree.setObjectName(QStringLiteral("tree"));
    auto* branch = new QTreeWidgetItem(&tree, {QStringLiteral("我的好友")});
    new QTreeWidgetItem(branch, {QStringLiteral("Alice")});
    auto* carol = new QTreeWidgetItem(branch, {QStringLiteral("主播Carol")});
    // Rows inside a closed branch are not shown and could not be double-clicked.
    tree.expandAll();
    tree.show();
    QList<QTreeWidgetItem*> activated;
    QObject::connect(&tree, &QTreeWidget::itemActivated,
                     [&activated](QTreeWidgetItem* item) { activated << item; });

    // Texts are listed from top to bottom with the branch before its rows, joined by " | ".
    EXPECT_EQ(run(QStringLiteral("texts tree")), QStringLiteral("ok 我的好友 | Alice | 主播Carol"));
    EXPECT_EQ(run(QStringLiteral("dclick-item tree 主播Carol")), QStringLiteral("ok"));
    EXPECT_EQ(activated, QList<QTreeWidgetItem*>{carol});
    EXPECT_EQ(run(QStringLiteral("dclick-item tree Bob")), QStringLiteral("error no such row"));
    // A widget that is not a tree is answered like a tree without the row.
    EXPECT_EQ(run(QStringLiteral("dclick-item label Alice")), QStringLiteral("error no such row"));
    EXPECT_EQ(activated.size(), 1);
}

TEST_F(TestControlTest, ClicksAWebElementWhereItIsShown)
{
    // A link far down the page: the click finds it only after scrolling.
    QWebView view;
    view.setObjectName(QStringLiteral("web"));
    // With links delegated, a click emits linkClicked and does not load the address, so the test
    // needs no server.
    view.page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    view.resize(300, 200);
    view.show();
    // The spy is in place before setHtml(), so the end of the load cannot be missed.
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.setHtml(QStringLiteral("<body><a id=\"top\" href=\"http://127.0.0.1/1\">one</a>"
                                "<div style=\"height:2000px\"></div>"
                                "<p class=\"room\" data-room=\"2\">"
                                "<a href=\"http://127.0.0.1/2\">two</a></p></body>"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return loaded.count() > 0; }));
    QSignalSpy clicked(view.page(), &QWebPage::linkClicked);

    // Everything after the view's name is one CSS selector, so it may contain spaces. The link it
    // names lies below a spacer of 2000 px in a view 200 px high, which is why the scroll position
    // must have moved.
    EXPECT_EQ(run(QStringLiteral("click-web web p.room[data-room=\"2\"] a")), QStringLiteral("ok"));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toUrl(), QUrl(QStringLiteral("http://127.0.0.1/2")));
    EXPECT_GT(view.page()->mainFrame()->scrollPosition().y(), 0);

    EXPECT_EQ(run(QStringLiteral("click-web web p.missing")), QStringLiteral("error no element"));
    EXPECT_EQ(run(QStringLiteral("click-web label a")),
              QStringLiteral("error not a shown web view"));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(TestControlTest, ChoosesAComboEntryWithTheKeyboard)
{
    auto* box = new QComboBox(&window);
    box->setObjectName(QStringLiteral("box"));
    box->addItems(
        {QStringLiteral("禁止使用"), QStringLiteral("Camera A"), QStringLiteral("Camera B")});
    box->show();
    // QComboBox emits activated for a choice made by the user and not for setCurrentIndex(), so
    // the signal shows that the entry was really chosen.
    QSignalSpy activated(box, QOverload<int>::of(&QComboBox::activated));

    EXPECT_EQ(run(QStringLiteral("choose box Camera B")), QStringLiteral("ok"));
    EXPECT_EQ(box->currentIndex(), 2);
    ASSERT_FALSE(activated.isEmpty());
    // The last activation is the one that counts; keyboard steps on the way to the entry may cause
    // earlier ones.
    EXPECT_EQ(activated.last().at(0).toInt(), 2);
    // A text without an entry leaves the current choice as it was.
    EXPECT_EQ(run(QStringLiteral("choose box Camera C")), QStringLiteral("error no such entry"));
    EXPECT_EQ(box->currentIndex(), 2);
}

TEST_F(TestControlTest, ChoosesATabByClickingIt)
{
    auto* tabs = new QTabWidget(&window);
    tabs->setObjectName(QStringLiteral("tabs"));
    // The first tab added becomes the current one, so the command has to move from index 0 to 1.
    tabs->addTab(new QWidget, QStringLiteral("好友"));
    tabs->addTab(new QWidget, QStringLiteral("群"));
    tabs->resize(200, 100);
    tabs->show();

    EXPECT_EQ(run(QStringLiteral("choose tabs 群")), QStringLiteral("ok"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(run(QStringLiteral("choose tabs 消息")), QStringLiteral("error no such entry"));
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// A row of a list as the room's lists build them: a name on a label, and a
// menu that a right press on the row pops up. It counts the events a right
// click delivers to it.
class MenuRow : public QWidget
{
public:
    explicit MenuRow(QWidget* parent)
        : QWidget(parent), menu(this), levels(QStringLiteral("设置权限"))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Bob"), this));
        info = menu.addAction(QStringLiteral("个人信息"));
        menu.addSeparator();
        kick = menu.addAction(QStringLiteral("踢出频道"));
        // One hidden and one disabled entry let the test tell the two refusals apart: the hidden
        // one counts as missing, the other as disabled.
        kick->setVisible(false);
        mute = menu.addAction(QStringLiteral("禁止打字"));
        mute->setEnabled(false);
        member = levels.addAction(QStringLiteral("会员"));
        // The row keeps ownership of the submenu; the menu gains an entry with its title.
        menu.addMenu(&levels);
    }

    QMenu menu;
    QMenu levels;
    QAction* info = nullptr;
    QAction* kick = nullptr;
    QAction* mute = nullptr;
    QAction* member = nullptr;
    int contextEvents = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            // popup() returns at once, so the press ends while the menu stays open. With exec()
            // the command that sent the press would be stuck until a choice.
            menu.popup(event->globalPos());
        }
    }
    // A release that arrived here would mean that the open menu had not received it.
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void contextMenuEvent(QContextMenuEvent*) override { ++contextEvents; }
};

TEST_F(TestControlTest, RightClicksTheRowThatShowsTheTextAndChoosesFromItsMenu)
{
    auto* row = new MenuRow(&window);
    row->setObjectName(QStringLiteral("row"));
    window.layout()->addWidget(row);
    row->show();
    // A menu also emits triggered for entries of its submenus, so this one spy sees the choices
    // from both.
    QSignalSpy chosen(&row->menu, &QMenu::triggered);
    EXPECT_EQ(run(QStringLiteral("menu-texts")), QStringLiteral("error no menu open"));
    EXPECT_EQ(run(QStringLiteral("menu-choose 个人信息")), QStringLiteral("error no menu open"));
    EXPECT_EQ(run(QStringLiteral("right-click-text Window Nobody")),
              QStringLiteral("error no such text"));

    // The label takes no click: the press reaches the row under it, the
    // release the menu it opened.
    EXPECT_EQ(run(QStringLiteral("right-click-text Window Bob")), QStringLiteral("ok"));
    // Checked without waiting: the menu is open by the time the command answers.
    ASSERT_EQ(QApplication::activePopupWidget(), &row->menu);
    EXPECT_EQ(row->contextEvents, 1);
    EXPECT_EQ(row->releases, 0);
    // The separator and the hidden entry are left out, the disabled entry is listed, and the
    // submenu appears by its title.
    EXPECT_EQ(run(QStringLiteral("menu-texts")),
              QStringLiteral("ok 个人信息 | 禁止打字 | 设置权限"));

    struct Case
    {
        const char* entry;
        const char* answer;
    };
    const Case refused[] = {
        {"踢出频道", "error no entry"}, // hidden
        {"禁止打字", "error disabled"},
        {"会员", "error no entry"}, // in the submenu, not yet open
    };
    for (const Case& c : refused) {
        EXPECT_EQ(run(QStringLiteral("menu-choose ") + QString::fromUtf8(c.entry)),
                  QString::fromUtf8(c.answer))
            << c.entry;
    }
    // None of the refused choices may have triggered an action.
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(run(QStringLiteral("menu-choose 个人信息")), QStringLiteral("ok"));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<QAction*>(), row->info);
    EXPECT_TRUE(testsupport::qtWaitUntil([] { return !QApplication::activePopupWidget(); }));

    // An entry with a submenu opens it; its entries are chosen the same way.
    EXPECT_EQ(run(QStringLiteral("right-click row")), QStringLiteral("ok"));
    EXPECT_EQ(run(QStringLiteral("menu-choose 设置权限")), QStringLiteral("ok"));
    // The submenu may open after the answer, so the next command waits until it is the active
    // popup.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [row] { return QApplication::activePopupWidget() == &row->levels; }));
    // With the submenu open, the menu commands speak of the submenu alone.
    EXPECT_EQ(run(QStringLiteral("menu-texts")), QStringLiteral("ok 会员"));
    EXPECT_EQ(run(QStringLiteral("menu-choose 会员")), QStringLiteral("ok"));
    // One choice from the menu and one from the submenu make 2; opening the submenu does not count
    // as a choice.
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).value<QAction*>(), row->member);
    EXPECT_TRUE(testsupport::qtWaitUntil([] { return !QApplication::activePopupWidget(); }));

    // Closed without a choice, the submenu with the menu that opened it.
    EXPECT_EQ(run(QStringLiteral("right-click row")), QStringLiteral("ok"));
    EXPECT_EQ(run(QStringLiteral("menu-choose 设置权限")), QStringLiteral("ok"));
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [row] { return QApplication::activePopupWidget() == &row->levels; }));
    EXPECT_EQ(run(QStringLiteral("menu-close")), QStringLiteral("ok"));
    // No wait here: both menus have to be gone when the command answers.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(row->menu.isVisible());
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(run(QStringLiteral("menu-close")), QStringLiteral("error no menu open"));

    // A disabled row is not clicked at all.
    row->setEnabled(false);
    EXPECT_EQ(run(QStringLiteral("right-click row")), QStringLiteral("error not clickable"));
    // Three right clicks arrived, one on the text and two on the row by name; the refused fourth
    // adds nothing.
    EXPECT_EQ(row->contextEvents, 3);
}

TEST_F(TestControlTest, TheWindowsPictureShowsTheMenuOpenOverIt)
{
    // Red for the window and blue for the menu let single pixels tell which of them the picture
    // shows.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    QMenu menu;
    menu.setStyleSheet(QStringLiteral("QMenu { background: #0000ff; border: none; }"));
    menu.addAction(QStringLiteral("个人信息"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    testsupport::TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "window.png").string());

    // The menu's corner is at (150, 20) in the window, so (160, 25) lies 10 px right and 5 px
    // below it, inside the menu, while (140, 25) lies 10 px to its left and shows the window.
    menu.popup(window.mapToGlobal(QPoint(150, 20)));
    ASSERT_TRUE(testsupport::qtWaitUntil([&menu] { return menu.isVisible(); }));
    // Naming the label still saves the whole window that holds it, as the size check confirms.
    EXPECT_EQ(run(QStringLiteral("grab label ") + file), QStringLiteral("ok"));
    const QImage open(file);
    ASSERT_EQ(open.size(), window.size());
    EXPECT_EQ(open.pixelColor(160, 25), QColor(Qt::blue));
    EXPECT_EQ(open.pixelColor(140, 25), QColor(Qt::red));

    // The same grab again without the menu: the pixel turns red, so the blue did come from the
    // menu.
    menu.hide();
    EXPECT_EQ(run(QStringLiteral("grab label ") + file), QStringLiteral("ok"));
    EXPECT_EQ(QImage(file).pixelColor(160, 25), QColor(Qt::red));
}

TEST_F(TestControlTest, NamesTheActiveWindow)
{
    window.activateWindow();
    // Activation goes through the window system and may take effect later, so the command is run
    // once the window is active.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return QApplication::activeWindow() == &window; }));
    EXPECT_EQ(run(QStringLiteral("active")), QStringLiteral("ok Window"));
}

TEST_F(TestControlTest, HoverMovesThePointerOntoTheWidget)
{
    struct EnterSpy : QObject
    {
        int entered = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            entered += event->type() == QEvent::Enter ? 1 : 0;
            // Returning false passes the event on to the button, whose own hover state is checked
            // below.
            return false;
        }
    } spy;
    button->installEventFilter(&spy);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(run(QStringLiteral("hover button")), QStringLiteral("ok"));
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return button->underMouse(); }));
    // A single move has to enter the button exactly once.
    EXPECT_EQ(spy.entered, 1);
    EXPECT_EQ(run(QStringLiteral("hover hiddenLabel")), QStringLiteral("error not visible"));
}

TEST_F(TestControlTest, StampsAreKeptFromTheirFirstTime)
{
    EXPECT_EQ(run(QStringLiteral("stamp test-event")), QStringLiteral("error not yet"));
    // The stamp is noted through the class and read through the fixture's object, so program code
    // can note one without holding a TestControl.
    lumo::TestControl::noteStamp(QStringLiteral("test-event"));
    const QString first = run(QStringLiteral("stamp test-event"));
    ASSERT_TRUE(first.startsWith(QStringLiteral("ok ")));
    lumo::TestControl::noteStamp(QStringLiteral("test-event"));
    // The second note must not change the time: the whole answer has to equal the first one.
    EXPECT_EQ(run(QStringLiteral("stamp test-event")), first);
    // The widget is looked up before the command word is judged, so an unknown command reports
    // "not found" for a missing widget and "unknown command" for an existing one.
    EXPECT_EQ(run(QStringLiteral("frobnicate x")), QStringLiteral("error not found"));
    EXPECT_EQ(run(QStringLiteral("frobnicate edit")), QStringLiteral("error unknown command"));
}

// A row of a list is found by the value it holds (the audience's rows hold
// their users' ids), and a widget inside it by its class and number.
TEST_F(TestControlTest, NamesTheWindowThatShowsAWidgetOfTheRowThatHoldsTheValue)
{
    auto* list = new LumoListWidget(&window);
    list->setObjectName(QStringLiteral("rows"));
    list->setGeometry(0, 0, 200, 100);
    // Row 0 holds 10003 and row 1 holds 10005; no row holds the 10004 asked for below.
    for (const qint64 id : {10003, 10005}) {
        auto* row = new LumoItemListWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 2; ++i) {
            auto* picture = new QLabel(row);
            picture->setFixedSize(16, 16);
            layout->addWidget(picture);
        }
        list->InsertItem(list->count(), row);
        // The value is attached after the insertion, when count() - 1 is the index of the new row.
        list->SetItemData(list->count() - 1, QVariant(id), -1);
    }
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // value(1) gives null when there is no second label, which the check below turns into a clear
    // failure.
    QLabel* second = list->GetItemWidget(1)->findChildren<QLabel*>().value(1);
    ASSERT_NE(second, nullptr);
    // The expected place is measured from the widget itself, so the test does not depend on how
    // the list lays out its rows.
    const QPoint at = second->mapTo(&window, QPoint());
    EXPECT_EQ(run(QStringLiteral("window-of-row rows 10005 QLabel 1")),
              QStringLiteral("ok window=%1 x=%2 y=%3 width=16 height=16")
                  .arg(window.winId())
                  .arg(at.x())
                  .arg(at.y()));
    EXPECT_EQ(run(QStringLiteral("window-of-row rows 10004 QLabel 0")),
              QStringLiteral("error no such row"));
    // The row exists but holds two labels, numbered 0 and 1, so the child is reported missing and
    // not the row.
    EXPECT_EQ(run(QStringLiteral("window-of-row rows 10003 QLabel 2")),
              QStringLiteral("error no such child"));
    // A widget that is no list has no rows, so the answer is the same as for an unknown value.
    EXPECT_EQ(run(QStringLiteral("window-of-row label 10003 QLabel 0")),
              QStringLiteral("error no such row"));
}

} // namespace
