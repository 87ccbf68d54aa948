#pragma once

// The car park page of the gift area: a scrolled grid with one cell per
// room user who drives a car, showing the car; hovering a cell covers it
// with an owner card (brand logo, car name, the owner's noble badge and
// nickname). The grid is rebuilt when the data library reports a change of
// the car catalogue or of the car owners, and re-laid out when the page's
// width changes.

#include "RoomPanelExport.h"

#include <QList>
#include <QWidget>

#include <memory>

class CarWidget;
class QSpacerItem;
class QGridLayout;

namespace Ui {
class CarPark;
class carParkContainer;
} // namespace Ui

class ROOMPANEL_EXPORT CarPark : public QWidget
{
    Q_OBJECT

public:
    explicit CarPark(QWidget* parent = nullptr);
    ~CarPark() override;

    // The widget whose width a rebuild lays the cells out by.
    void setCarParkParent(QWidget* parent);
    // Lays the cells out again for a new width.
    void ReSetCarPark(int width);

    // For the container and tests.
    QGridLayout* grid() const;
    const QList<CarWidget*>& cells() const { return m_CarWidgetList; }

public slots:
    void slot_UpDataUI_GetCarConfig();

private:
    void SetListData();
    void ClearCarInfoList();
    void RemoveLayoutData();
    void CaculateRowCol(int width);
    void ReSetPosition(int rows, int cols);

    std::unique_ptr<Ui::CarPark> ui;
    int m_nWidth = 500;
    int m_nCellWidth = 172;
    QList<CarWidget*> m_CarWidgetList; // owned
    std::unique_ptr<QSpacerItem> m_pHSpacer;
    std::unique_ptr<QSpacerItem> m_pVSpacer;
    QWidget* m_pParent = nullptr;

    // Kept for the tests, which reach them through CarParkTestAccess.
    friend struct CarParkTestAccess;
    QSpacerItem* horizontalSpacer() const { return m_pHSpacer.get(); }
    QSpacerItem* verticalSpacer() const { return m_pVSpacer.get(); }
};

class ROOMPANEL_EXPORT CarParkContainer : public QWidget
{
    Q_OBJECT

public:
    explicit CarParkContainer(QWidget* parent = nullptr);
    ~CarParkContainer() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCarParkParent();

    std::unique_ptr<Ui::carParkContainer> ui;

    // Kept for the tests, which reach them through CarParkContainerTestAccess.
    friend struct CarParkContainerTestAccess;
    CarPark* carPark() const;
};
