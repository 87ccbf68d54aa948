/*
 * Lays the room's cars out in a grid whose number of columns follows the available width. The car
 * signal deletes the old cells and makes new ones from copies of the owner and car lists; a resize
 * of the container keeps the cells and only places them again. Both paths end in CaculateRowCol
 * and ReSetPosition, and both first call RemoveLayoutData, because cells and spacers must leave
 * the grid before they are added at new positions. CarPark owns the cells through its list and the
 * two spacers through its own pointers.
 */
#include "CarPark.h"

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "ShowPanelWidget.h"
#include "carpark/CarCells.h"
#include "ui_CarInfo.h"
#include "ui_CarPark.h"
#include "ui_CarParkContainer.h"
#include "ui_CarWidget.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>

// ---- CarInfo ----

CarInfo::CarInfo(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), ui(std::make_unique<Ui::CarInfo>())
{
    ui->setupUi(this);
    ui->m_labelCarLogo->setStyleSheet(QStringLiteral("background:transparent;"));
    ui->m_labelCarName->setStyleSheet(
        QStringLiteral("background:transparent;font:18px \"微软雅黑\";font-weight:bold;"));
    const QString small =
        QStringLiteral("background:transparent;font:12px \"微软雅黑\";font-weight:bold;");
    ui->m_labelOwner->setStyleSheet(small);
    ui->m_labelNickName->setStyleSheet(small);
    ui->m_labelNoblePic->setStyleSheet(QStringLiteral("background:transparent"));
    // Names from the server are shown as they are, never as markup.
    ui->m_labelCarName->setTextFormat(Qt::PlainText);
    ui->m_labelNickName->setTextFormat(Qt::PlainText);
}

CarInfo::~CarInfo() = default;

void CarInfo::SetCarInfo(QString brandPic, QString carName, int nobleLevel, QString nickName)
{
    ui->m_labelCarLogo->setPixmap(QPixmap(brandPic));
    ui->m_labelCarName->setText(carName);
    // Levels 1 to 7 have an icon. Any other level clears the picture as well as the property,
    // since the same card is filled again on each hover and would otherwise keep an earlier icon.
    if (nobleLevel >= 1 && nobleLevel <= 7) {
        ShowPanelWidget* panel = ShowPanelWidget::m_PThis.load();
        const QString icon =
            panel ? panel->GetNobelIcon(static_cast<NobleLel>(nobleLevel)) : QString();
        ui->m_labelNoblePic->setPixmap(QPixmap(icon));
        ui->m_labelNoblePic->setProperty("noblePicture", icon);
    } else {
        ui->m_labelNoblePic->setPixmap(QPixmap());
        ui->m_labelNoblePic->setProperty("noblePicture", QString());
    }
    ui->m_labelNickName->setText(nickName);
}

void CarInfo::paintEvent(QPaintEvent* event)
{
    // Loaded at the first paint and then shared by all cards.
    static const QPixmap background(QStringLiteral(":/GiftWeb/bg_carinformation"));
    if (!background.isNull()) {
        // The painter is a temporary, so it is finished with the widget at the end of this
        // statement, before the base class gets the event.
        QPainter(this).drawPixmap(rect(), background);
    }
    QWidget::paintEvent(event);
}

// ---- CarWidget ----

CarWidget::CarWidget() : QWidget(nullptr), ui(std::make_unique<Ui::CarWidget>())
{
    ui->setupUi(this);
    m_pCarInfo = new CarInfo(this); // child of the cell
    m_pCarInfo->hide();
}

CarWidget::~CarWidget() = default;

void CarWidget::SetCarPic(QString path)
{
    m_strCarPic = path;
    ui->m_carPicLabel->setPixmap(QPixmap(path));
}

void CarWidget::SetCarInfo(QString brandPic, QString carName, int nobleLevel, QString nickName)
{
    m_strBrandPic = brandPic;
    m_strCarName = carName;
    m_nNobleLevel = nobleLevel;
    m_strNickName = nickName;
}

void CarWidget::enterEvent(QEvent* event)
{
    // Filling the card on each entry picks up whatever SetCarInfo stored since the last one. The
    // geometry is also set here, because nothing else makes the card follow a cell that has
    // changed size.
    m_pCarInfo->SetCarInfo(m_strBrandPic, m_strCarName, m_nNobleLevel, m_strNickName);
    m_pCarInfo->setGeometry(0, 0, width(), height());
    m_pCarInfo->show();
    m_pCarInfo->raise();
    QWidget::enterEvent(event);
}

void CarWidget::leaveEvent(QEvent* event)
{
    m_pCarInfo->hide();
    QWidget::leaveEvent(event);
}

// ---- CarPark ----

CarPark::CarPark(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::CarPark>()),
      m_pHSpacer(std::make_unique<QSpacerItem>(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)),
      m_pVSpacer(std::make_unique<QSpacerItem>(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding))
{
    ui->setupUi(this);
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpDataUI_GetCarConfig_signle, this,
            &CarPark::slot_UpDataUI_GetCarConfig);
}

CarPark::~CarPark()
{
    // The grid must not delete the spacers this object owns.
    RemoveLayoutData();
    ClearCarInfoList();
}

QGridLayout* CarPark::grid() const
{
    return ui->gridLayout;
}

void CarPark::setCarParkParent(QWidget* parent)
{
    m_pParent = parent;
}

void CarPark::slot_UpDataUI_GetCarConfig()
{
    // The container registers itself as the parent to measure; without one the page uses its own
    // width.
    m_nWidth = m_pParent ? m_pParent->width() : width();
    RemoveLayoutData();
    SetListData();
}

// Places the existing cells for a new width without reading the car data again. The width is
// remembered for callers that place cells later.
void CarPark::ReSetCarPark(int width)
{
    m_nWidth = width;
    RemoveLayoutData();
    CaculateRowCol(m_nWidth);
}

void CarPark::SetListData()
{
    ClearCarInfoList();
    ShowDataManager* data = ShowDataManager::instance();
    // Copies taken under the data library's locks; the data library has
    // fetched the pictures before it announced the change, and the paths
    // it stores are the ones its downloads wrote.
    const QList<SHOW_USER_INFO> owners = data->carOwners();
    const QMap<int, CARCONFIG> cars = data->carConfigs();
    for (const SHOW_USER_INFO& owner : owners) {
        // Keeps the low 32 bits of the type id so that it fits the int keys of the car map.
        const int carId = static_cast<int>(static_cast<quint32>(owner.m_nCarTypeId));
        const auto car = cars.constFind(carId);
        if (car == cars.constEnd()) {
            // An owner whose car type has no entry in the map gets no cell, so there can be fewer
            // cells than owners.
            continue;
        }
        // The cell starts without a parent and gets one when the grid takes it in. If the width
        // allows no placement it stays parentless, and the list is then the only thing that can
        // delete it.
        auto* cell = new CarWidget(); // owned through m_CarWidgetList
        cell->SetCarPic(car->m_strCarImgPath);
        cell->SetCarInfo(car->m_strBrandImgPath, car->m_strCarName, owner.m_nNobleLevel,
                         owner.m_strNickName);
        m_CarWidgetList.append(cell);
    }
    CaculateRowCol(m_nWidth);
}

void CarPark::ClearCarInfoList()
{
    for (CarWidget* cell : m_CarWidgetList) {
        ui->gridLayout->removeWidget(cell);
        delete cell;
    }
    m_CarWidgetList.clear();
}

void CarPark::RemoveLayoutData()
{
    // removeItem hands an item back without deleting it and does nothing for one that is not in
    // the grid, so this also works before the first placement.
    ui->gridLayout->removeItem(m_pHSpacer.get());
    ui->gridLayout->removeItem(m_pVSpacer.get());
    for (CarWidget* cell : m_CarWidgetList) {
        ui->gridLayout->removeWidget(cell);
    }
}

void CarPark::CaculateRowCol(int width)
{
    if (width <= 0) {
        return;
    }
    // Each column is counted as one cell plus one gap. With a cell of 190 and a gap of 10, for
    // example, a width of 650 gives 650 / 200 = 3 columns.
    const int cols = width / (ui->gridLayout->horizontalSpacing() + m_nCellWidth);
    // A width too small for one column ends here, which also keeps the divisions below from
    // dividing by zero.
    if (cols <= 0) {
        return;
    }
    const int count = m_CarWidgetList.size();
    // Rounds up for a last row that is not full: 7 cars in 3 columns need 2 + 1 = 3 rows, 6 cars
    // need 2.
    const int rows = count / cols + (count % cols != 0 ? 1 : 0);
    ReSetPosition(rows, cols);
}

void CarPark::ReSetPosition(int rows, int cols)
{
    for (int j = 0; j < m_CarWidgetList.size(); ++j) {
        // Fills row by row: with 3 columns, index 4 goes to row 1, column 1.
        ui->gridLayout->addWidget(m_CarWidgetList.at(j), j / cols, j % cols);
    }
    // The spacers sit just past the last column and the last row and take up the spare room, so
    // the cells stay together at the top left. For 7 cars in 3 columns they go to (0, 3) and (3,
    // 0).
    ui->gridLayout->addItem(m_pHSpacer.get(), 0, cols, 1, 1);
    ui->gridLayout->addItem(m_pVSpacer.get(), rows, 0, 1, 1);
}

// ---- CarParkContainer ----

CarParkContainer::CarParkContainer(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::carParkContainer>())
{
    ui->setupUi(this);
    setCarParkParent();
}

CarParkContainer::~CarParkContainer() = default;

CarPark* CarParkContainer::carPark() const
{
    return ui->scrollAreaWidgetContents;
}

void CarParkContainer::setCarParkParent()
{
    ui->scrollAreaWidgetContents->setCarParkParent(this);
}

void CarParkContainer::resizeEvent(QResizeEvent* event)
{
    const int w = width();
    // The scroll area follows the container through the layout; fixing its
    // width as well would keep the container from ever getting narrower.
    ui->scrollAreaWidgetContents->setFixedWidth(w);
    // Must follow every width change, because the number of columns is worked out only when the
    // cells are placed.
    ui->scrollAreaWidgetContents->ReSetCarPark(w);
    QWidget::resizeEvent(event);
}
