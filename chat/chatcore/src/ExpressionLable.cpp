#include "ExpressionLable.h"

#include <QMouseEvent>
#include <QMovie>

ExpressionLable::ExpressionLable(QWidget* parent) : QLabel(parent) {}

ExpressionLable::ExpressionLable(GiftInfor gift) : QLabel(nullptr), m_gift(std::move(gift)) {}

ExpressionLable::ExpressionLable(QString picturePath, QString name, GridCellFun cellFun,
                                 void* context)
    : QLabel(nullptr), m_cellFun(cellFun), m_context(context)
{
    setMovieInfo(picturePath, name);
}

ExpressionLable::~ExpressionLable() = default;

void ExpressionLable::setMovieInfo(const QString& picturePath, const QString& name)
{
    m_picturePath = picturePath;
    m_name = name;
    setToolTip(name.trimmed());
    if (m_movie) {
        m_movie->stop();
        m_movie->deleteLater();
        m_movie = nullptr;
    }
    auto* movie = new QMovie(picturePath, QByteArray(), this);
    if (!movie->isValid()) {
        // A missing picture leaves an empty cell that still reports presses.
        delete movie;
        clear();
        return;
    }
    m_movie = movie;
    setMovie(m_movie);
    m_movie->start();
}

void ExpressionLable::mousePressEvent(QMouseEvent* event)
{
    // The press is the cell's own: the base label does not see it.
    event->accept();
    if (m_cellFun) {
        m_cellFun(m_picturePath, m_context);
    }
}
