#pragma once

// One gift of the gift table: shows the still picture, or the selected
// picture while selected, and carries the gift's data for its tip.

#include "GiftInfor.h"
#include "RoomPanelExport.h"

#include <QLabel>

#include <memory>

class GiftInfoTipUI;

class ROOMPANEL_EXPORT GiftTableCell : public QLabel
{
    Q_OBJECT

public:
    explicit GiftTableCell(QWidget* parent = nullptr);
    ~GiftTableCell() override;

    // Keeps the data and fills the tip with it.
    void SetGiftInfo(const GiftInfor& info);
    const GiftInfor& giftInfo() const { return m_info; }
    void SetPictures(const QString& still, const QString& animated, const QString& selected);
    void SetSelected(bool selected);
    bool isSelected() const { return m_bSelected; }
    QString shownPicture() const { return m_strShown; }
    GiftInfoTipUI* tip() const { return m_pTip.get(); }

    int m_nOrder = 0;
    int m_nExtra = 0;

signals:
    void signal_clickedLabel(void* label);
    void LabelSelectedPath(QString giftId);
    void signal_enterlabel(void* label, QString giftId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void show(const QString& picture);

    GiftInfor m_info;
    QString m_strStill;
    QString m_strAnimated;
    QString m_strSelected;
    QString m_strShown;
    bool m_bSelected = false;
    std::unique_ptr<GiftInfoTipUI> m_pTip; // a top-level tip window
};
