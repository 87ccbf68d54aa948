#pragma once

// One gift of the gift picker: a picture cell of the chat library's grid.
// It shows the gift's picture, plays it and shows the gift tip while
// hovered, and draws a cyan frame while hovered or picked. At most one cell
// of the process is picked: picking one releases the others.

#include "ExpressionLable.h"
#include "RoomPanelExport.h"

#include <QList>

#include <memory>

class GiftInfoTipUI;

class ROOMPANEL_EXPORT GiftExpressionLable : public ExpressionLable
{
    Q_OBJECT

public:
    explicit GiftExpressionLable(GiftInfor info);
    ~GiftExpressionLable() override;

    static bool HasSelection();
    // The picked cell, or null.
    static GiftExpressionLable* GetSelected();
    void CopyGiftInfor(GiftInfor& out) const;
    void SetSelected(bool on);
    bool isSelected() const { return m_bSelected; }
    bool isHovered() const { return m_bHover; }
    GiftInfoTipUI* tip() const { return m_pTip.get(); }

signals:
    void updateSelectPixLable(QString pixPath);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    GiftInfor m_GiftInfor;
    std::unique_ptr<GiftInfoTipUI> m_pTip; // a top-level tip window
    bool m_bHover = false;
    bool m_bSelected = false;

    // The live cells and the picked one (GUI thread only).
    static QList<GiftExpressionLable*> s_LableList;
    static GiftExpressionLable* s_pSelected;
};
