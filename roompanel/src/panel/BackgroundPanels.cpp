/*
 * Paints an activity picture, or a fallback picture, behind each of three panel columns. The hub's
 * signal carries a whole activity record; every column picks its own name and file out of it
 * through the member pointers given to its constructor, keeps them and asks for a repaint.
 * Painting then chooses the picture with columnPicture and loads it anew, so no pixmap is kept
 * between paints.
 */
#include "panel/BackgroundPanels.h"

#include "DataIntActGlobalSignal.h"

#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

#include <utility>

namespace roompanel {
namespace detail {

// Builds pixmaps on each call, so it belongs on the GUI thread.
QPixmap columnPicture(const QString& name, const QString& ownFile, const QString& thirdFile,
                      const QString& defaultPicture)
{
    if (name.isEmpty()) {
        return QPixmap(defaultPicture);
    }
    // The third picture stands for the whole activity: when it did not
    // arrive, no column shows a half-downloaded activity.
    if (QPixmap(thirdFile).isNull()) {
        return QPixmap(defaultPicture);
    }
    return QPixmap(ownFile);
}

} // namespace detail
} // namespace roompanel

namespace {

// The comparison is strict: a column 200 pixels wide is still narrow, one of 201 is wide.
constexpr int kWideColumn = 200;

} // namespace

using roompanel::detail::columnPicture;

ActivityColumnWidget::ActivityColumnWidget(QString VIDEOBACKGROUND::*name,
                                           QString VIDEOBACKGROUND::*file,
                                           QString defaultPicture, Placement placement,
                                           bool onlyWhenWide, QWidget* parent)
    : QWidget(parent), m_name(name), m_file(file), m_defaultPicture(std::move(defaultPicture)),
      m_placement(placement), m_onlyWhenWide(onlyWhenWide)
{
    // Lets the record travel through a queued connection, should the signal be emitted from
    // another thread.
    qRegisterMetaType<VIDEOBACKGROUND>("VIDEOBACKGROUND");
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpdateVideoBackPics_signle, this,
            &ActivityColumnWidget::UpdateBackPic);
}

void ActivityColumnWidget::UpdateBackPic(VIDEOBACKGROUND background)
{
    m_strPicName = background.*m_name;
    m_strPicFile = background.*m_file;
    m_strPic3File = background.m_strPic3Path;
    update();
}

void ActivityColumnWidget::resizeEvent(QResizeEvent* event)
{
    m_bWide = event->size().width() > kWideColumn;
    QWidget::resizeEvent(event);
}

void ActivityColumnWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A narrow side column draws nothing, not even its default picture.
    if (m_onlyWhenWide && !m_bWide) {
        return;
    }
    const QPixmap picture = columnPicture(m_strPicName, m_strPicFile, m_strPic3File,
                                          m_defaultPicture);
    if (picture.isNull()) {
        return;
    }
    int x = 0;
    switch (m_placement) {
    case Placement::Centre:
        // A picture wider than the column gets a negative x and loses the same amount on both
        // sides: 1000 over 800 gives -100. A picture of 600 there gives 100.
        x = -(picture.width() - width()) / 2;
        break;
    case Placement::TopLeft:
        x = 0;
        break;
    case Placement::TopRight:
        // Negative for a wider picture, which is then cut on its left: 300 - 400 = -100.
        x = width() - picture.width();
        break;
    }
    QPainter(this).drawPixmap(x, 0, picture);
}

VideoWidget::VideoWidget(QWidget* parent)
    : ActivityColumnWidget(&VIDEOBACKGROUND::m_strPic3, &VIDEOBACKGROUND::m_strPic3Path,
                           QStringLiteral(":/GiftWeb/skin/bg_video.png"), Placement::Centre,
                           false, parent)
{
}

UserInforNobleWidget::UserInforNobleWidget(QWidget* parent)
    : ActivityColumnWidget(&VIDEOBACKGROUND::m_strPic1, &VIDEOBACKGROUND::m_strPic1Path,
                           QStringLiteral(":/GiftWeb/skin/liftwig.png"), Placement::TopLeft,
                           true, parent)
{
}

UserContributeWidget::UserContributeWidget(QWidget* parent)
    : ActivityColumnWidget(&VIDEOBACKGROUND::m_strPic2, &VIDEOBACKGROUND::m_strPic2Path,
                           QStringLiteral(":/GiftWeb/skin/rightwig.png"), Placement::TopRight,
                           true, parent)
{
}
