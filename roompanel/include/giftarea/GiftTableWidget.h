#pragma once

// The gift table of the gift bar: 35-pixel cells, one per catalogue gift in
// catalogue order (four to a row, eight rows shown), rebuilt whenever the
// catalogue has been loaded. Choosing a cell announces its gift id on
// GlobalSignal, which the gift bar follows.

#include "DataHubRecords.h"
#include "GiftInfor.h"
#include "RoomPanelExport.h"

#include <QList>
#include <QWidget>

#include <functional>

#include <memory>

class GiftLabel;
class GiftTableItemWidget;
class QTableWidget;

namespace Ui {
class GiftTableWidget;
}

class ROOMPANEL_EXPORT GiftTableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GiftTableWidget(QWidget* parent = nullptr);
    ~GiftTableWidget() override;

    // Rows and columns of 35 pixels, the last row 0, the height fixed.
    void InitTableSize();
    void ResetRowHeights() { InitTableSize(); }

    QTableWidget* table() const { return m_pTable; }
    const QList<GiftLabel*>& cells() const { return m_cells; }
    // The rows the catalogue's gifts fill (four to a row), 0 before any.
    int filledRows() const { return (static_cast<int>(m_cells.size()) + 3) / 4; }

    // The tip data of a gift: pictures, id, name, prices, description, the
    // first preset's count and the first effect's name.
    static GiftInfor tipInfo(const GIFT_INFO& gift);
    // The tip's count and effect for the current count `count` while
    // hovering.
    static void applyHoverRule(const GIFT_INFO& gift, int count, GiftInfor& info);
    // The same for a count typed into the count box (an interior preset
    // leaves the tip unchanged).
    static void applyCountRule(const GIFT_INFO& gift, int count, const QString& countText,
                               GiftInfor& info);
    // Downloads each missing picture of a gift into its local place.
    // Starts background downloads of the gift's missing pictures;
    // `arrived` runs on `context`'s thread for each picture that arrives.
    static void fetchPictures(const GIFT_INFO& gift, QObject* context = nullptr,
                              std::function<void()> arrived = {});

signals:
    // The cells were made anew from the catalogue (filledRows() may differ).
    void cellsChanged();

public slots:
    void slot_UpdateUI_GetGift();
    void slot_LabelSelected(void* label);
    void slot_EnterLabelTip(void* label, QString giftId);
    void slot_UpdatetipUI(QString giftId, QString countText);
    // Selection among GiftTableItemWidget cells placed in the table.
    void slot_TableItemSelected(GiftTableItemWidget* item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the pictures of a gift again once a download brought them.
    void refreshPictures(const QString& giftId);

    std::unique_ptr<Ui::GiftTableWidget> ui;
    QList<GiftLabel*> m_cells;
    QTableWidget* m_pTable = nullptr;
    GiftLabel* m_pSelected = nullptr;
    GiftLabel* m_pHovered = nullptr;
    GiftTableItemWidget* m_pSelectedItem = nullptr;
    int m_nCatalogueSize = 0;

    // Kept for the tests, which reach them through GiftTableWidgetTestAccess.
    friend struct GiftTableWidgetTestAccess;
    GiftLabel* hoveredCell() const { return m_pHovered; }
    GiftLabel* selectedCell() const { return m_pSelected; }
    GiftTableItemWidget* selectedItem() const { return m_pSelectedItem; }
};
