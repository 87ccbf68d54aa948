#pragma once

#include "ChatCoreExport.h"
#include "GiftInfor.h"
#include "GridWidgetPara.h"
#include "LumoMovieGiftLable.h"

// One clickable picture cell of a grid: an emoticon, or a gift of the gift
// selector (whose cells derive from this class). A press calls the owner's
// plain callback with the cell's picture path (the path given to
// setMovieInfo) and the owner's context.
class CHATCORE_EXPORT ExpressionLable : public LumoMovieGiftLable
{
    Q_OBJECT

public:
    explicit ExpressionLable(QWidget* parent = nullptr);
    // A gift cell: keeps a copy of the gift; no callback.
    explicit ExpressionLable(GiftInfor gift);
    // A picture cell that plays picturePath while it is shown (UiKit shows
    // the name as its caption or tip) and reports presses to cellFun.
    ExpressionLable(QString picturePath, QString name, GridCellFun cellFun, void* context);
    ~ExpressionLable() override;

    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }

    const GiftInfor& gift() const { return m_gift; }

signals:
    // For owners that close their window on a choice; the cell never emits it.
    void CloseExpressionWindow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_index = -1;
    int m_type = 0;
    GridCellFun m_cellFun = nullptr;
    void* m_context = nullptr;
    GiftInfor m_gift;
    // Picture cells animate only while seen: the emoticon panel keeps its 60
    // cells while it is closed, and their clocks would wake an idle room.
    bool m_playWhileShown = false;
};
