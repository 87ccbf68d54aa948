// The car park: one cell per car owner whose car is configured, laid out in
// as many columns as the width holds, spacers pushing the cells to the top
// left, and the owner card on hover.

#include "CarPark.h"

#include "CarParkContainerTestAccess.h"
#include "CarParkTestAccess.h"
#include "RoomPanelTestSupport.h"
#include "carpark/CarCells.h"
#include "show/ShowDataManagerLocks.h"
#include "ui_CarInfo.h"

#include <QGridLayout>
#include <QSpacerItem>

#include <utility>

using rptest::hub;

namespace {

// Checks the car park's grid by feeding it through shared state. setCars fills the user list and
// the car configuration in the common data object, rebuild sizes the parent and calls the hub's
// UpDataUI_GetCarConfig, and the helpers then read cells and spacers back from the grid. The data
// has to be in place before that call. Because the data object outlives a test, the fixture
// empties both collections on the way in and on the way out. Positions are (row, column) pairs,
// with (-1, -1) for something the grid does not hold.
class CarParkTest : public RoomPanelTest
{
protected:
    CarParkTest()
    {
        setCars({});
        // A fixed spacing keeps the expected column counts independent of the style's default,
        // which would otherwise shift the widths at which a column is gained.
        park.grid()->setHorizontalSpacing(6);
        park.setCarParkParent(&parentWidget);
    }
    ~CarParkTest() override { setCars({}); }

    // Owners (nickname, car id, noble level); cars 1..4 are configured.
    static void setCars(const std::vector<std::tuple<const char*, quint64, int>>& owners)
    {
        {
            // The inner block ends this lock before the configuration lock is taken, so the helper
            // does not hold the two mutexes together.
            QMutexLocker lock(&rptest::data()->m_onlineUserMutex);
            rptest::data()->m_carUserList.clear();
            for (const auto& owner : owners) {
                SHOW_USER_INFO user;
                user.m_strNickName = QString::fromUtf8(std::get<0>(owner));
                user.m_nCarTypeId = std::get<1>(owner);
                user.m_nNobleLevel = std::get<2>(owner);
                rptest::data()->m_carUserList.append(user);
            }
        }
        QMutexLocker lock(&ShowDataManagerLocks::carConfig(rptest::data()));
        rptest::data()->m_carConfigMap.clear();
        // With no owners the configuration stays empty as well, so setCars({}) is a full reset and
        // not just an empty user list.
        if (owners.empty()) {
            return;
        }
        for (int id = 1; id <= 4; ++id) {
            CARCONFIG car;
            car.m_nCarId = id;
            car.m_strCarName = QStringLiteral("car%1").arg(id);
            car.m_strCarImgPath = QStringLiteral("/skin/gift/car%1.png").arg(id);
            car.m_strBrandImgPath = QStringLiteral("/skin/gift/brand%1.png").arg(id);
            rptest::data()->m_carConfigMap.insert(id, car);
        }
    }

    std::pair<int, int> positionOf(QLayoutItem* item) const
    {
        // For an item outside the layout indexOf gives -1; the position query is then skipped, and
        // row and column keep their -1.
        const int index = park.grid()->indexOf(item);
        int row = -1;
        int column = -1;
        int rowSpan = 0;
        int columnSpan = 0;
        if (index >= 0) {
            park.grid()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        }
        return {row, column};
    }

    std::pair<int, int> positionOf(QWidget* widget) const
    {
        const int index = park.grid()->indexOf(widget);
        return index >= 0 ? positionOf(park.grid()->itemAt(index)) : std::pair<int, int>{-1, -1};
    }

    int occurrences(QLayoutItem* item) const
    {
        // Walks the whole grid comparing pointers, because indexOf stops at the first match and
        // would hide an item that was added twice.
        int count = 0;
        for (int i = 0; i < park.grid()->count(); ++i) {
            count += park.grid()->itemAt(i) == item ? 1 : 0;
        }
        return count;
    }

    QStringList cellNames() const
    {
        QStringList names;
        for (CarWidget* cell : park.cells()) {
            names << cell->nickName();
        }
        return names;
    }

    void rebuild(int width)
    {
        // The width must be set before the rebuild, which derives the number of columns from it.
        parentWidget.resize(width, 100);
        hub()->UpDataUI_GetCarConfig();
    }

    QWidget parentWidget;
    CarPark park;
};

TEST_F(CarParkTest, OwnersWithConfiguredCarsGetCellsInListOrder)
{
    // Car id 0x100000002 is 4294967298; cut to 32 bits it is 2, hence the car2 picture for "c".
    // Owner "b" drops out, so "c" is cell 1.
    setCars({{"a", 1, 0}, {"b", 9, 0}, {"c", 0x100000002ull, 3}, {"d", 4, 7}});
    rebuild(500);
    EXPECT_EQ(cellNames(), (QStringList{"a", "c", "d"})); // car 9 unknown; low 32 bits of c's id
    EXPECT_EQ(park.cells().at(1)->carPic(), QStringLiteral("/skin/gift/car2.png"));
}

struct ColumnsCase
{
    int width;
    int cells;
    std::pair<int, int> lastCell; // (row, column), (-1, -1) when not laid out
    std::pair<int, int> hSpacer;
    std::pair<int, int> vSpacer;
};

TEST_F(CarParkTest, ColumnsFollowTheWidth)
{
    // At 500 px two columns fit: the fifth cell, index 4, lands in row 4 / 2 = 2, column 4 % 2 =
    // 0, with the spacers in column 2 and row 3. The cases share one park, so the rows with (-1,
    // -1) also show that what an earlier case placed has been taken out again, though cells()
    // still lists the owners.
    const ColumnsCase cases[] = {
        {296, 5, {4, 0}, {0, 1}, {5, 0}},
        {500, 5, {2, 0}, {0, 2}, {3, 0}},
        {0, 5, {-1, -1}, {-1, -1}, {-1, -1}},
        {177, 1, {-1, -1}, {-1, -1}, {-1, -1}}, // narrower than a cell and the spacing
        {500, 0, {-1, -1}, {0, 2}, {0, 0}},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, " << c.cells << " cells");
        std::vector<std::tuple<const char*, quint64, int>> owners;
        for (int i = 0; i < c.cells; ++i) {
            // Ids wrap after 4 to stay within the configured cars: the fifth owner gets 1 + 4 % 4
            // = 1.
            owners.emplace_back("o", 1 + i % 4, 0);
        }
        setCars(owners);
        rebuild(c.width);
        ASSERT_EQ(park.cells().size(), c.cells);
        if (c.cells > 0) {
            EXPECT_EQ(positionOf(park.cells().last()), c.lastCell);
        }
        EXPECT_EQ(positionOf(CarParkTestAccess::horizontalSpacer(park)), c.hSpacer);
        EXPECT_EQ(positionOf(CarParkTestAccess::verticalSpacer(park)), c.vSpacer);
    }
}

// Mixes rebuilds with plain width changes, since both place the spacers again. Round 1 runs
// without owners, so the count of one must hold for an empty park too.
TEST_F(CarParkTest, RepeatedRebuildsAndResizesKeepEachSpacerOnce)
{
    setCars({{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}});
    for (int round = 0; round < 3; ++round) {
        rebuild(500);
        park.ReSetCarPark(296);
        park.ReSetCarPark(500);
        setCars(round == 1 ? std::vector<std::tuple<const char*, quint64, int>>{}
                           : std::vector<std::tuple<const char*, quint64, int>>{{"a", 1, 0}});
        rebuild(296);
        EXPECT_EQ(occurrences(CarParkTestAccess::horizontalSpacer(park)), 1);
        EXPECT_EQ(occurrences(CarParkTestAccess::verticalSpacer(park)), 1);
    }
}

TEST_F(CarParkTest, ContainerLaysTheParkOutByItsOwnWidth)
{
    setCars({{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}});
    CarParkContainer container;
    CarParkContainerTestAccess::carPark(container)->grid()->setHorizontalSpacing(6);
    container.resize(500, 300);
    // The container has to be visible for its later resize to be delivered at once; a hidden
    // widget gets its resize event when it is shown.
    container.show();
    hub()->UpDataUI_GetCarConfig();
    ASSERT_EQ(CarParkContainerTestAccess::carPark(container)->cells().size(), 3);
    const int index = CarParkContainerTestAccess::carPark(container)->grid()->indexOf(CarParkContainerTestAccess::carPark(container)->cells().at(1));
    int row = 0, column = 0, rs = 0, cs = 0;
    CarParkContainerTestAccess::carPark(container)->grid()->getItemPosition(index, &row, &column, &rs, &cs);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(0, 1));
    // No rebuild follows here: the resize alone must move cell 1 from (0, 1) to (1, 0), as 296 px
    // leaves room for one column.
    container.resize(296, 300);
    CarParkContainerTestAccess::carPark(container)->grid()->getItemPosition(
        CarParkContainerTestAccess::carPark(container)->grid()->indexOf(CarParkContainerTestAccess::carPark(container)->cells().at(1)), &row, &column,
        &rs, &cs);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(1, 0));
}

TEST_F(CarParkTest, HoverShowsTheOwnerCardOverTheCell)
{
    setCars({{"<b>owner</b>", 2, 5}, {"plain", 3, 0}});
    rebuild(500);
    CarWidget* cell = park.cells().first();
    // The card is expected to cover the cell exactly, so the cell gets a known size before the
    // enter event.
    cell->resize(172, 122);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(cell, &enter);
    CarInfo* card = cell->card();
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(card->geometry(), QRect(0, 0, 172, 122));
    EXPECT_EQ(card->form()->m_labelOwner->text(), QStringLiteral("车主："));
    EXPECT_EQ(card->form()->m_labelNickName->text(), QStringLiteral("<b>owner</b>"));
    // Plain text makes a nickname with markup appear literally; automatic detection would render
    // the tags as formatting.
    EXPECT_EQ(card->form()->m_labelNickName->textFormat(), Qt::PlainText);
    EXPECT_EQ(card->form()->m_labelCarName->text(), QStringLiteral("car2"));
    EXPECT_EQ(card->form()->m_labelNoblePic->property("noblePicture").toString(),
              QStringLiteral(":/GiftWeb/ho_16"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(cell, &leave);
    EXPECT_TRUE(card->isHidden());

    CarWidget* plain = park.cells().at(1);
    // The second owner has noble level 0, for which the picture property must stay empty.
    QCoreApplication::sendEvent(plain, &enter);
    EXPECT_TRUE(
        plain->card()->form()->m_labelNoblePic->property("noblePicture").toString().isEmpty());
}

} // namespace
