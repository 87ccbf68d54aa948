#pragma once

// A picker grid of the catalogue's gifts (eight rows of four 35-pixel cells)
// that offers the chosen cell's animated picture to its host. It rebuilds
// itself whenever the catalogue has been loaded.

#include "RoomPanelExport.h"

#include <QList>
#include <QWidget>

#include <memory>

class GiftExpressionLable;
class GridControl;
class QVBoxLayout;

namespace Ui {
class GiftSelectWidget;
}

class ROOMPANEL_EXPORT GiftSelectWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GiftSelectWidget(QWidget* parent = nullptr);
    ~GiftSelectWidget() override;

    // The animated picture file of the chosen cell; empty when none.
    void GetGiftInfor(QString& picture);
    static void GiftCallBack(QString picture, void* context);
    void InitGiftListSytle();

    GridControl* grid() const { return m_pGrid; }

public slots:
    void Slot_UpdateUI_GetGift();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Plays a gift's picture again once a download brought it.
    void refreshPictures(const QString& giftId);

    std::unique_ptr<Ui::GiftSelectWidget> ui;
    QVBoxLayout* m_pLayout = nullptr;
    GridControl* m_pGrid = nullptr;
    QList<GiftExpressionLable*> m_cells;
    int m_nCellCount = 0;

    // Kept for the tests, which reach them through GiftSelectWidgetTestAccess.
    friend struct GiftSelectWidgetTestAccess;
    int cellCount() const { return m_nCellCount; }
    const QList<GiftExpressionLable*>& cellList() const { return m_cells; }
};
