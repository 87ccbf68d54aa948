#pragma once

// Alternative pieces of the gift table that the library offers but does not
// create itself: a gift cell with its own tip (GiftTableItemWidget), a scroll
// area that follows its vertical scroll bar, and a slider that ignores
// slider changes.

#include "GiftInfor.h"
#include "RoomPanelExport.h"

#include <QAbstractSlider>
#include <QScrollArea>
#include <QWidget>

#include <memory>

class GiftInfoTipUI;

namespace Ui {
class GiftTableItemWidget;
}

class ROOMPANEL_EXPORT GiftTableItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GiftTableItemWidget(QWidget* parent = nullptr);
    ~GiftTableItemWidget() override;

    void SetGiftInfo(const GiftInfor& info);
    void SetPicture(const QString& file);
    const GiftInfor& giftInfo() const { return m_info; }
    GiftInfoTipUI* tip() const { return m_pTip.get(); }

    bool m_bSelected = false;
    bool m_bHover = false;

signals:
    void TableItemSelected(GiftTableItemWidget* item);
    void TableItemSelectedPath(QString giftId, QString picture);
    void TableItemEnter(GiftTableItemWidget* item);
    void TableItemLeave(GiftTableItemWidget* item);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::GiftTableItemWidget> ui;
    GiftInfor m_info;
    std::unique_ptr<GiftInfoTipUI> m_pTip; // a top-level tip window
};

class ROOMPANEL_EXPORT QGiftScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit QGiftScrollArea(QWidget* parent = nullptr);
    ~QGiftScrollArea() override;

public slots:
    void slot_sliderMoved(int position);
};

class ROOMPANEL_EXPORT QMySlider : public QAbstractSlider
{
    Q_OBJECT

public:
    explicit QMySlider(QWidget* parent = nullptr);
    ~QMySlider() override;

protected:
    void sliderChange(SliderChange change) override;
};
