// LumoListWidget holds row widgets with values per row; its rows colour
// their entries on hover, read their entry's data and pop up their menu.
// LumoLazyListWidget makes the widgets of its lazy rows only while needed.

#include "LumoListWidget.h"

#include "LumoItemListWidget.h"
#include "LumoLazyListWidget.h"
#include "UiKitTestHelpers.h"
#include "testsupport/qt/QtWait.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using uikit_test::sendEnter;
using uikit_test::sendLeave;

// A row like the audience list's: it can ask for a user card.
class CardRow : public LumoItemListWidget
{
    Q_OBJECT

public:
    explicit CardRow(const QString& text) : LumoItemListWidget(nullptr, Qt::WindowFlags())
    {
        auto* layout = new QVBoxLayout(this); // owned by the row
        layout->addWidget(new QLabel(text));  // owned by the layout's widget
        setFixedHeight(24);
    }

    void requestCard(bool show) { emit ShowUserInfoCard(GetItemData(-1).toLongLong(), show); }

signals:
    void ShowUserInfoCard(qlonglong userData, bool show);
};

// A user menu that learns whom it is for.
class UserMenu : public QMenu
{
    Q_OBJECT

public:
    qlonglong target = 0;

public slots:
    void ShowRightMenu(qlonglong nUserId) { target = nUserId; }
};

class LumoListWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.resize(200, 200);
        for (int i = 0; i < 3; ++i) {
            auto* row = new CardRow(QStringLiteral("row %1").arg(i)); // list takes it
            rows.append(row);
            list.InsertItem(i, row);
            list.SetItemData(i, Q_INT64_C(1000) + i, -1);
            list.SetItemData(i, i * 10, -2);
        }
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    void clickRow(int row)
    {
        const QRect rect = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }

    LumoListWidget list;
    QList<QPointer<CardRow>> rows;
};

TEST_F(LumoListWidgetTest, KeepsRowsAndTheirDataInOrder)
{
    ASSERT_EQ(list.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetItemWidget(i), rows[i].data());
        EXPECT_EQ(list.GetItemData(i, -1), 1000 + i);
        EXPECT_EQ(list.GetItemData(i, -2), i * 10);
        EXPECT_EQ(rows[i]->GetItemData(-1).toLongLong(), 1000 + i);
    }
    EXPECT_EQ(list.GetItemRowFromData(1002), 2);
    EXPECT_EQ(list.GetItemRowFromData(999), -1);
    // Out of range: nothing, no crash.
    EXPECT_EQ(list.GetItemWidget(3), nullptr);
    EXPECT_EQ(list.GetItemData(-1, -1), 0);
}

TEST_F(LumoListWidgetTest, InsertingInTheMiddleShiftsTheRowsBelow)
{
    auto* row = new CardRow(QStringLiteral("new")); // list takes it
    list.InsertItem(1, row);
    list.SetItemData(1, Q_INT64_C(5000), -1);
    EXPECT_EQ(list.GetItemWidget(1), row);
    EXPECT_EQ(list.GetItemRowFromData(1001), 2);
    EXPECT_EQ(list.GetItemRowFromData(5000), 1);
    // Positions past the end append.
    auto* last = new CardRow(QStringLiteral("last")); // list takes it
    list.InsertItem(99, last);
    EXPECT_EQ(list.GetItemWidget(list.count() - 1), last);
}

TEST_F(LumoListWidgetTest, SixtyFourBitValuesAreFoundWhole)
{
    const qint64 big = Q_INT64_C(0x100000001);
    list.SetItemData(0, big, -1);
    EXPECT_EQ(list.GetItemRowFromData(big), 0);
    EXPECT_EQ(list.GetItemRowFromData(1), -1);
}

TEST_F(LumoListWidgetTest, RemovingARowDeletesItsWidgetAndUnlinksIt)
{
    QPointer<CardRow> removed = rows[1];
    list.RemoveItem(1);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.GetItemRowFromData(1001), -1);
    EXPECT_EQ(list.GetItemRowFromData(1002), 1);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return removed.isNull(); }));

    list.RemoveItem(7); // out of range: nothing
    EXPECT_EQ(list.count(), 2);

    list.ClearListWidget();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return rows[0].isNull() && rows[2].isNull(); }));
}

TEST_F(LumoListWidgetTest, AClickReportsTheRowAndSelectsIt)
{
    const QColor selection(221, 242, 250, 255);
    list.SetSelItemColor(selection);
    QSignalSpy clicked(&list, &LumoListWidget::ItemData);

    clickRow(2);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(list.SelectedRow(), 2);
    EXPECT_TRUE(rows[2]->IsSelected());
    EXPECT_EQ(list.item(2)->background().color(), selection);

    clickRow(0);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 0);
    EXPECT_FALSE(rows[2]->IsSelected());
    EXPECT_NE(list.item(2)->background().color(), selection);
    EXPECT_EQ(list.item(0)->background().color(), selection);
}

TEST_F(LumoListWidgetTest, AClickOnTheRowWidgetReachesTheList)
{
    QSignalSpy clicked(&list, &LumoListWidget::ItemData);
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
}

TEST_F(LumoListWidgetTest, SetCurPosBgClrMarksTheRow)
{
    list.SetSelItemColor(Qt::yellow);
    list.SetCurPosBgClr(list.item(1));
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_EQ(list.item(1)->background().color(), QColor(Qt::yellow));
    list.SetCurPosBgClr(nullptr);
    EXPECT_EQ(list.SelectedRow(), 1);
}

TEST_F(LumoListWidgetTest, HoverColoursTheEntryAndLeavingRestoresIt)
{
    const QColor hover(119, 130, 152);
    rows[0]->SetCurItemBgColor(hover);
    sendEnter(rows[0]);
    EXPECT_EQ(list.item(0)->background().color(), hover);
    sendLeave(rows[0]);
    EXPECT_NE(list.item(0)->background().color(), hover);

    // With a resting colour the entry returns to it.
    rows[0]->SetOldItemBgColor(Qt::cyan);
    sendEnter(rows[0]);
    EXPECT_EQ(list.item(0)->background().color(), hover);
    sendLeave(rows[0]);
    EXPECT_EQ(list.item(0)->background().color(), QColor(Qt::cyan));
}

TEST_F(LumoListWidgetTest, ASelectedRowKeepsItsColourOnHover)
{
    list.SetSelItemColor(Qt::yellow);
    rows[1]->SetCurItemBgColor(Qt::red);
    clickRow(1);
    sendEnter(rows[1]);
    EXPECT_EQ(list.item(1)->background().color(), QColor(Qt::yellow));
    sendLeave(rows[1]);
    EXPECT_EQ(list.item(1)->background().color(), QColor(Qt::yellow));
}

TEST_F(LumoListWidgetTest, RowsRelayTheirUserCardRequests)
{
    QSignalSpy cards(&list, &LumoListWidget::ShowUserInfoCard);
    rows[2]->requestCard(true);
    rows[2]->requestCard(false);
    ASSERT_EQ(cards.count(), 2);
    EXPECT_EQ(cards.at(0).at(0).toLongLong(), 1002);
    EXPECT_TRUE(cards.at(0).at(1).toBool());
    EXPECT_FALSE(cards.at(1).at(1).toBool());
}

TEST_F(LumoListWidgetTest, ARowOutsideAListReadsNoData)
{
    CardRow loose(QStringLiteral("loose"));
    EXPECT_FALSE(loose.GetItemData(-1).isValid());
    QPointer<CardRow> row = rows[0];
    list.RemoveItem(0);
    if (row) {
        EXPECT_FALSE(row->GetItemData(-1).isValid());
    }
}

TEST_F(LumoListWidgetTest, EnteringARowReportsItsValue)
{
    QSignalSpy values(&list, &LumoListWidget::ItemDataValue);
    emit list.itemEntered(list.item(1));
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toLongLong(), 1001);
}

TEST_F(LumoListWidgetTest, ARightClickTellsTheMenuItsTargetAndPopsItUp)
{
    UserMenu menu;
    menu.addAction(QStringLiteral("私聊"));
    rows[1]->SetItemDate(Q_INT64_C(77));
    rows[1]->SetItemMenu(&menu);
    QTest::mouseClick(rows[1], Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(menu.target, 77);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return menu.isVisible(); }));
    menu.close();

    // Without a menu a right click does nothing; a deleted menu is forgotten.
    auto gone = std::make_unique<UserMenu>();
    rows[0]->SetItemMenu(gone.get());
    gone.reset();
    EXPECT_EQ(rows[0]->GetItemMenu(), nullptr);
    QTest::mouseClick(rows[0], Qt::RightButton, {}, QPoint(5, 5));
}

// A list of lazy rows: entries with values, their widgets made by a factory.
class LazyListTest : public ::testing::Test
{
protected:
    static constexpr int kRows = 2000;

    void SetUp() override
    {
        list.resize(200, 240); // about ten rows of 24 pixels in view
        list.SetRowFactory([this](int row) {
            ++made;
            auto* widget = new CardRow(QStringLiteral("lazy %1").arg(row)); // the list takes it
            widget->SetItemDate(list.item(row)->data(LumoListWidget::dataRole(-1)).toLongLong());
            return widget;
        });
        for (int i = 0; i < kRows; ++i) {
            auto* entry = new QListWidgetItem; // the list takes it
            entry->setSizeHint(QSize(200, 24));
            entry->setData(LumoListWidget::dataRole(-1), Q_INT64_C(5000) + i);
            list.InsertLazyItem(i, entry);
        }
    }

    // Rows that have a widget now (widgets given back are deleted later).
    int widgetsMade() const
    {
        int count = 0;
        for (int row = 0; row < list.count(); ++row) {
            count += list.itemWidget(list.item(row)) ? 1 : 0;
        }
        return count;
    }

    LumoLazyListWidget list;
    int made = 0;
};

TEST_F(LazyListTest, OnlyTheRowsInViewGetWidgets)
{
    EXPECT_EQ(list.count(), kRows);
    EXPECT_EQ(made, 0) << "a hidden list makes no widgets";
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.RealizeVisibleRows();
    EXPECT_GT(widgetsMade(), 0);
    EXPECT_LE(widgetsMade(), 12);
    EXPECT_EQ(list.GetItemWidget(0)->GetItemDate(), 5000);
    EXPECT_EQ(list.GetItemRowFromData(5000 + kRows - 1), kRows - 1);
}

TEST_F(LazyListTest, AskingForARowMakesItsWidgetOnce)
{
    LumoItemListWidget* far = list.GetItemWidget(1500);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->GetItemDate(), 6500);
    EXPECT_EQ(far->GetItemData(-1).toLongLong(), 6500) << "linked to its entry";
    EXPECT_EQ(list.GetItemWidget(1500), far);
    EXPECT_EQ(made, 1);
}

TEST_F(LazyListTest, ScrollingThroughKeepsTheWidgetsBounded)
{
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    for (int row = 0; row < kRows; row += 10) {
        list.scrollToItem(list.item(row), QAbstractItemView::PositionAtTop);
        list.RealizeVisibleRows();
        EXPECT_LE(widgetsMade(), 2 * 12 + 64) << "at row " << row;
    }
    // The rows at the end are shown with their own widgets.
    list.scrollToBottom();
    list.RealizeVisibleRows();
    EXPECT_EQ(list.GetItemWidget(kRows - 1)->GetItemDate(), 5000 + kRows - 1);
    EXPECT_GE(made, kRows / 12);
}

TEST_F(LazyListTest, ARowGivenBackUnderThePointerLeavesItsEntryUnhovered)
{
    // The pointer rests on the first row while the list scrolls far away
    // (by the wheel, say): the row's widget is given back without a leave
    // event, and its entry must not stay in the hover colour.
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.RealizeVisibleRows();
    const QColor hover(119, 130, 152);
    LumoItemListWidget* first = list.GetItemWidget(0);
    ASSERT_NE(first, nullptr);
    first->SetCurItemBgColor(hover);
    sendEnter(first);
    ASSERT_EQ(list.item(0)->background().color(), hover);
    for (int row = 0; row < 400; row += 10) {
        list.scrollToItem(list.item(row), QAbstractItemView::PositionAtTop);
        list.RealizeVisibleRows();
    }
    ASSERT_EQ(list.itemWidget(list.item(0)), nullptr) << "the widget was not given back";
    EXPECT_NE(list.item(0)->background().color(), hover);
}

TEST_F(LazyListTest, RemovingAndClearingLazyRowsKeepsTheRest)
{
    list.GetItemWidget(5);
    list.RemoveItem(5);
    EXPECT_EQ(list.count(), kRows - 1);
    EXPECT_EQ(list.GetItemRowFromData(5005), -1);
    EXPECT_EQ(list.GetItemWidget(5)->GetItemDate(), 5006);
    list.ClearListWidget();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.GetItemWidget(0), nullptr);
}

// A lazy list that counts how often the view lays out all of its rows.
class CountingLazyList : public LumoLazyListWidget
{
public:
    void doItemsLayout() override
    {
        ++layouts;
        LumoLazyListWidget::doItemsLayout();
    }
    int layouts = 0;
};

QListWidgetItem* lazyEntry(qint64 id)
{
    auto* entry = new QListWidgetItem; // the caller hands it to a list
    entry->setSizeHint(QSize(200, 24));
    entry->setData(LumoListWidget::dataRole(-1), id);
    return entry;
}

TEST(LazyListBatchTest, ABatchIsLaidOutOnceAndItsRowsShowTheirOwnEntries)
{
    struct BatchCase
    {
        const char* name;
        int firstRow; // where the batch's first row goes; each next one below it
    };
    const BatchCase cases[] = {
        {"at the top", 0}, {"among the rows in view", 3}, {"at the end", 50}};
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        CountingLazyList list;
        list.resize(200, 240); // about ten rows of 24 pixels in view
        list.SetRowFactory([&list](int row) {
            auto* widget = new CardRow(QStringLiteral("lazy %1").arg(row)); // the list takes it
            widget->SetItemDate(list.item(row)->data(LumoListWidget::dataRole(-1)).toLongLong());
            return widget;
        });
        for (int i = 0; i < 50; ++i) {
            list.InsertLazyItem(i, lazyEntry(5000 + i));
        }
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.RealizeVisibleRows();
        ASSERT_NE(list.itemWidget(list.item(0)), nullptr);

        const int layoutsBefore = list.layouts;
        {
            const LumoLazyListWidget::InsertBatch batch(&list);
            for (int i = 0; i < 100; ++i) {
                list.InsertLazyItem(c.firstRow + i, lazyEntry(9000 + i));
            }
            EXPECT_EQ(list.layouts, layoutsBefore) << "nothing is laid out while the batch is open";
        }
        EXPECT_LE(list.layouts - layoutsBefore, 1);

        ASSERT_EQ(list.count(), 150);
        for (int row = 0; row < list.count(); ++row) {
            const qint64 expected = row < c.firstRow         ? 5000 + row
                                    : row < c.firstRow + 100 ? 9000 + (row - c.firstRow)
                                                             : 5000 + (row - 100);
            ASSERT_EQ(list.item(row)->data(LumoListWidget::dataRole(-1)).toLongLong(), expected)
                << "row " << row;
        }
        // Every row widget in view sits on its own entry and shows it.
        EXPECT_TRUE(testsupport::qtWaitUntil([&] {
            list.RealizeVisibleRows();
            for (int row = 0; row < 10; ++row) {
                auto* widget = qobject_cast<LumoItemListWidget*>(list.itemWidget(list.item(row)));
                if (!widget || widget->geometry() != list.visualItemRect(list.item(row)) ||
                    widget->GetItemData(-1).toLongLong() !=
                        list.item(row)->data(LumoListWidget::dataRole(-1)).toLongLong()) {
                    return false;
                }
            }
            return true;
        }));
    }
}

TEST(LazyListBatchTest, NestedBatchesHoldTheLayoutUntilTheOuterOneEnds)
{
    CountingLazyList list;
    list.resize(200, 240);
    list.SetRowFactory([](int) { return new CardRow(QStringLiteral("row")); });
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.InsertLazyItem(0, lazyEntry(1));
    list.RealizeVisibleRows();
    const int layoutsBefore = list.layouts;
    {
        const LumoLazyListWidget::InsertBatch outer(&list);
        {
            const LumoLazyListWidget::InsertBatch inner(&list);
            list.InsertLazyItem(0, lazyEntry(2));
        }
        list.InsertLazyItem(0, lazyEntry(3));
        EXPECT_EQ(list.layouts, layoutsBefore);
    }
    EXPECT_LE(list.layouts - layoutsBefore, 1);
    EXPECT_EQ(list.GetItemRowFromData(3), 0);
    EXPECT_EQ(list.GetItemRowFromData(2), 1);
    EXPECT_EQ(list.GetItemRowFromData(1), 2);
}

} // namespace

// The rows a view shows can change without the list being scrolled, resized
// or shown again: rows removed above them pull later rows into view, and a
// list clipped by a window that holds it (a pane not laid out yet) is
// uncovered when that window grows. Those rows get their widgets all the
// same.
TEST_F(LazyListTest, RowsThatComeIntoViewWithoutAScrollGetTheirWidgets)
{
    const auto emptyInView = [](LumoLazyListWidget& view) {
        int empty = 0;
        for (int row = 0; row < 9 && row < view.count(); ++row) {
            empty += view.itemWidget(view.item(row)) ? 0 : 1;
        }
        return empty;
    };

    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return emptyInView(list) == 0; }));
    for (int i = 0; i < 5; ++i) {
        list.RemoveItem(0);
    }
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return emptyInView(list) == 0; }))
        << emptyInView(list) << " rows in view without a widget after rows above them left";

    // A list in a window that clips it away, then grows around it.
    QWidget window;
    window.resize(200, 240);
    auto* pane = new QWidget(&window); // the window takes it
    pane->setGeometry(0, 0, 200, 0);
    LumoLazyListWidget clipped(pane);
    clipped.setGeometry(0, 0, 200, 240);
    clipped.SetRowFactory([&clipped](int row) {
        auto* widget = new CardRow(QStringLiteral("clipped %1").arg(row)); // the list takes it
        widget->SetItemDate(clipped.item(row)->data(LumoListWidget::dataRole(-1)).toLongLong());
        return widget;
    });
    for (int i = 0; i < 20; ++i) {
        auto* entry = new QListWidgetItem; // the list takes it
        entry->setSizeHint(QSize(200, 24));
        entry->setData(LumoListWidget::dataRole(-1), Q_INT64_C(7000) + i);
        clipped.InsertLazyItem(i, entry);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    pane->resize(200, 240);
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return emptyInView(clipped) == 0; }))
        << emptyInView(clipped) << " rows in view without a widget once the pane grew";
}

#include "LumoListWidgetTest.moc"
