#include "ExpressionLable.h"

#include <QMouseEvent>

ExpressionLable::ExpressionLable(QWidget* parent) : LumoMovieGiftLable(parent) {}

ExpressionLable::ExpressionLable(GiftInfor gift)
    : LumoMovieGiftLable(nullptr), m_gift(std::move(gift))
{}

ExpressionLable::ExpressionLable(QString picturePath, QString name, GridCellFun cellFun,
                                 void* context)
    : LumoMovieGiftLable(nullptr), m_cellFun(cellFun), m_context(context), m_playWhileShown(true)
{
    setMovieInfo(picturePath, name);
}

ExpressionLable::~ExpressionLable() = default;

void ExpressionLable::showEvent(QShowEvent* event)
{
    if (m_playWhileShown) {
        GiftStartPlay();
    }
    LumoMovieGiftLable::showEvent(event);
}

void ExpressionLable::hideEvent(QHideEvent* event)
{
    if (m_playWhileShown) {
        GiftStopPlay();
    }
    LumoMovieGiftLable::hideEvent(event);
}

void ExpressionLable::mousePressEvent(QMouseEvent* event)
{
    // The press is the cell's own: the base label does not see it.
    event->accept();
    if (m_cellFun) {
        // The callback may destroy this cell: nothing of it is used after.
        m_cellFun(GetMoviePath(), m_context);
    }
}
