/*
 * Switches a label between picture files as the pointer enters, leaves and clicks. m_bSelected
 * decides which still picture returns after a hover or when new files are set, and m_strShown
 * follows what was last put on the label. The tip is filled ahead by SetGiftInfor and only placed
 * and shown on entry.
 */
#include "GiftLabel.h"

#include "GiftInfoTipUI.h"

#include <QCursor>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>

GiftLabel::GiftLabel(QWidget* parent) : QLabel(parent), m_pTip(std::make_unique<GiftInfoTipUI>())
{
    m_pTip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAlignment(Qt::AlignCenter);
}

GiftLabel::~GiftLabel()
{
    // The label may still show the movie's frames: detach it first.
    setMovie(nullptr);
}

void GiftLabel::showPicture(const QString& picture)
{
    m_strShown = picture;
    setPixmap(picture.isEmpty() ? QPixmap() : QPixmap(picture));
}

void GiftLabel::stopMovie()
{
    if (m_pMovie) {
        m_pMovie->stop();
    }
}

bool GiftLabel::moviePlaying() const
{
    return m_pMovie && m_pMovie->state() == QMovie::Running;
}

void GiftLabel::SetGiftInfor(const GiftInfor& info)
{
    m_GiftInfor = info;
    m_pTip->SetGift(info);
}

void GiftLabel::SetPictures(const QString& normal, const QString& movie, const QString& selected)
{
    m_strNormalPic = normal;
    m_strMoviePic = movie;
    m_strSelectPic = selected;
    // Pictures given again after a download keep a selected cell's look.
    showPicture(m_bSelected ? m_strSelectPic : m_strNormalPic);
}

void GiftLabel::SetSelected(bool on)
{
    // The label does not own the movie, so replacing it with a pixmap alone would leave it
    // running.
    stopMovie();
    showPicture(on ? m_strSelectPic : m_strNormalPic);
    m_bSelected = on;
    emit LabelSelectedPath(m_GiftInfor.giftId);
}

// QLabel's handler is not called, as an ignored press would go to the parent together with its
// release.
void GiftLabel::mousePressEvent(QMouseEvent* event)
{
    // The click counts on release.
    event->accept();
}

void GiftLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    if (!m_bSelected) {
        m_bSelected = true;
        stopMovie();
        showPicture(m_strSelectPic);
    }
    // A click on an already selected label changes no picture but still emits both signals.
    emit signal_clickedLabel(this);
    emit LabelSelectedPath(m_GiftInfor.giftId);
}

void GiftLabel::enterEvent(QEvent* event)
{
    if (!m_pMovie && !m_strMoviePic.isEmpty()) {
        m_pMovie = std::make_unique<QMovie>(m_strMoviePic);
    }
    // With an unreadable movie file the current picture simply stays.
    if (m_pMovie && m_pMovie->isValid()) {
        m_strShown = m_strMoviePic;
        setMovie(m_pMovie.get());
        m_pMovie->start();
    }
    m_pTip->ShowBeside(QCursor::pos());
    emit signal_enterlabel(this, m_GiftInfor.giftId);
    QLabel::enterEvent(event);
}

void GiftLabel::leaveEvent(QEvent* event)
{
    stopMovie();
    showPicture(m_bSelected ? m_strSelectPic : m_strNormalPic);
    m_pTip->hide();
    QLabel::leaveEvent(event);
}
