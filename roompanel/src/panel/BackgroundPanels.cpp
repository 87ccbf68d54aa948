#include "panel/BackgroundPanels.h"

#include "DataIntActGlobalSignal.h"

#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

namespace roompanel {
namespace detail {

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

constexpr int kWideColumn = 200;

template <typename Panel> void connectBackground(Panel* panel)
{
    qRegisterMetaType<VIDEOBACKGROUND>("VIDEOBACKGROUND");
    QObject::connect(DataIntActGlobalSignal::instance(),
                     &DataIntActGlobalSignal::UpdateVideoBackPics_signle, panel,
                     &Panel::UpdateBackPic);
}

} // namespace

using roompanel::detail::columnPicture;

VideoWidget::VideoWidget(QWidget* parent) : QWidget(parent)
{
    connectBackground(this);
}

void VideoWidget::UpdateBackPic(VIDEOBACKGROUND background)
{
    m_strPicName = background.m_strPic3;
    m_strPicFile = background.m_strPic3Path;
    m_strPic3File = background.m_strPic3Path;
    update();
}

void VideoWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    const QPixmap picture = columnPicture(m_strPicName, m_strPicFile, m_strPic3File,
                                          QStringLiteral(":/GiftWeb/skin/bg_video.png"));
    if (picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(-(picture.width() - width()) / 2, 0, picture);
}

UserInforNobleWidget::UserInforNobleWidget(QWidget* parent) : QWidget(parent)
{
    connectBackground(this);
}

void UserInforNobleWidget::UpdateBackPic(VIDEOBACKGROUND background)
{
    m_strPicName = background.m_strPic1;
    m_strPicFile = background.m_strPic1Path;
    m_strPic3File = background.m_strPic3Path;
    update();
}

void UserInforNobleWidget::resizeEvent(QResizeEvent* event)
{
    m_bWide = event->size().width() > kWideColumn;
    QWidget::resizeEvent(event);
}

void UserInforNobleWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_bWide) {
        return;
    }
    const QPixmap picture = columnPicture(m_strPicName, m_strPicFile, m_strPic3File,
                                          QStringLiteral(":/GiftWeb/skin/liftwig.png"));
    if (!picture.isNull()) {
        QPainter(this).drawPixmap(0, 0, picture);
    }
}

UserContributeWidget::UserContributeWidget(QWidget* parent) : QWidget(parent)
{
    connectBackground(this);
}

void UserContributeWidget::UpdateBackPic(VIDEOBACKGROUND background)
{
    m_strPicName = background.m_strPic2;
    m_strPicFile = background.m_strPic2Path;
    m_strPic3File = background.m_strPic3Path;
    update();
}

void UserContributeWidget::resizeEvent(QResizeEvent* event)
{
    m_bWide = event->size().width() > kWideColumn;
    QWidget::resizeEvent(event);
}

void UserContributeWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_bWide) {
        return;
    }
    const QPixmap picture = columnPicture(m_strPicName, m_strPicFile, m_strPic3File,
                                          QStringLiteral(":/GiftWeb/skin/rightwig.png"));
    if (!picture.isNull()) {
        QPainter(this).drawPixmap(width() - picture.width(), 0, picture);
    }
}
