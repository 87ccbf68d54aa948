// The play area follows the panel's size: the camera's picture scales with
// it when the room is maximized, and back.

#include "PlayAreaSize.h"
#include "PlayView.h"
#include "ShowPanelWidget.h"
#include "ui_ShowPanelWidget.h"

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QtGlobal>

namespace roompanel::detail {

QSize playAreaSize(const QSize& panel, int besideWidth)
{
    const double byWidth = double(panel.width() - besideWidth) / kLeastPlayArea.width();
    const double byHeight = double(panel.height()) / kLeastPanelHeight;
    const double scale = qMin(byWidth, byHeight);
    if (scale <= 1.0) {
        return kLeastPlayArea;
    }
    // Whole pixels in the proportions of the least size (4:3).
    const int height = int(kLeastPlayArea.height() * scale) / 3 * 3;
    return QSize(height / 3 * 4, height);
}

} // namespace roompanel::detail

namespace {

int leastWidth(const QWidget* widget)
{
    return qMax(widget->minimumWidth(), widget->minimumSizeHint().width());
}

} // namespace

void ShowPanelWidget::fitPlayArea()
{
    using namespace roompanel::detail;
    const QSize play = playAreaSize(size(), leastWidth(ui->widget_4) + leastWidth(ui->widget_5));
    if (ui->m_PlayWndstackedWidget->size() == play &&
        ui->topWidget->height() == play.height() + kTopBandBesidePlayArea) {
        return;
    }
    // The stack's pages have no layout: their pictures and the play window
    // are sized with it.
    ui->m_PlayWndstackedWidget->setFixedSize(play);
    ui->videoWidget->setFixedSize(play);
    ui->AVPlayWnd->setFixedSize(play);
    ui->widget_2->setFixedWidth(play.width());
    ui->topWidget->setFixedHeight(play.height() + kTopBandBesidePlayArea);
}

void ShowPanelWidget::showPlayAreaPicture(const QString& path)
{
    const QPixmap picture(path);
    ui->videoWidget->setPixmap(picture);
    // The picture is centred in the play area; a maximized room's area is
    // larger than the picture, and the rest of it (and the waiting
    // animation's surroundings) shows the picture's own ground, not the top
    // band's activity picture behind it.
    if (!picture.isNull()) {
        QPalette palette = ui->videoWidget->palette();
        palette.setColor(QPalette::Window, picture.toImage().pixelColor(0, 0));
        ui->videoWidget->setPalette(palette);
        ui->videoWidget->setAutoFillBackground(true);
    }
}

QSize ShowPanelWidget::minimumSizeHint() const
{
    const QSize grown =
        ui->m_PlayWndstackedWidget->minimumSize() - roompanel::detail::kLeastPlayArea;
    return QWidget::minimumSizeHint() - grown.expandedTo(QSize(0, 0));
}

int ShowPanelWidget::topBandGrowth() const
{
    return ui->topWidget->minimumHeight() - roompanel::detail::kLeastPlayArea.height() -
           roompanel::detail::kTopBandBesidePlayArea;
}
