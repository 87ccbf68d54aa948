#pragma once

// One gift of the gift picker: a picture cell of the chat library's grid that
// remembers which cell was chosen last and announces the chosen gift.

#include "ExpressionLable.h"
#include "RoomPanelExport.h"

#include <QPointer>

class ROOMPANEL_EXPORT GiftPickerCell : public ExpressionLable
{
    Q_OBJECT

public:
    explicit GiftPickerCell(GiftInfor gift);
    ~GiftPickerCell() override;

    GiftInfor GetCellInfo() const { return gift(); }
    // The cell chosen last (null when none or when it was destroyed).
    static GiftPickerCell* selectedLabel();

signals:
    void updateSelectPixLable(QString giftId);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    static QPointer<GiftPickerCell> s_selected;
};
