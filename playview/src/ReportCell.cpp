/*
 * Draws one evidence picture, with a border while hovered or selected, and passes a click on to
 * the owning dialog. The cell stores just the file path; the check mark is a child label, separate
 * from the border that paintEvent draws from the two flags.
 */
#include "ReportCell.h"

#include "PlayViewDetail.h"
#include "Report.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

ReportCell::ReportCell(QWidget* parent) : QWidget(parent)
{
    // The fixed size comes first because the check mark's place is worked out from width(): a mark
    // 20 wide sits at x = 124 - 20 - 6 = 98.
    setFixedSize(124, 93);
    const QPixmap check(playview::detail::applicationFolder() +
                        QStringLiteral("/skin/vedio/but_chosereport_push.png"));
    m_pCheck = new QLabel(this);
    m_pCheck->setPixmap(check);
    m_pCheck->resize(check.size());
    m_pCheck->hide();
    m_pCheck->move(width() - check.width() - 6, 6);
}

ReportCell::~ReportCell() = default;

void ReportCell::SetOwner(Report* owner)
{
    m_pReport = owner;
}

void ReportCell::SetPicture(QString file)
{
    m_strPicture = file;
}

void ReportCell::SetUserId(quint64 userId)
{
    m_userId = userId;
}

void ReportCell::SetSelected(bool selected)
{
    m_bSelected = selected;
    if (selected) {
        m_pCheck->show();
    }
}

void ReportCell::Unselect()
{
    m_bHover = false;
    m_bSelected = false;
    m_pCheck->hide();
    update();
}

bool ReportCell::IsCheckShown() const
{
    // True also while the cell itself is hidden, for example on the page not in front.
    return m_pCheck->isVisibleTo(const_cast<ReportCell*>(this));
}

void ReportCell::mousePressEvent(QMouseEvent* event)
{
    if (m_pReport) {
        // Clearing has to come before SetSelected, since it covers this cell too. It also requests
        // the repaint, which runs after this handler and so draws the new border.
        m_pReport->ClearPictureSelection();
    }
    SetSelected(true);
    m_pCheck->show();
    if (m_pReport) {
        m_pReport->m_strPicPath = m_strPicture;
        m_pReport->m_nPicUserId = m_userId;
    }
    QWidget::mousePressEvent(event);
}

void ReportCell::enterEvent(QEvent* event)
{
    m_bHover = true;
    update();
    QWidget::enterEvent(event);
}

void ReportCell::leaveEvent(QEvent* event)
{
    m_bHover = false;
    update();
    QWidget::leaveEvent(event);
}

void ReportCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap picture(m_strPicture);
    if (!picture.isNull()) {
        painter.drawPixmap(rect(), picture);
    }
    if (m_bHover || m_bSelected) {
        QPen pen(QColor(40, 220, 220, 255));
        pen.setWidth(4);
        pen.setStyle(Qt::SolidLine);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::BevelJoin);
        painter.setPen(pen);
        painter.drawRect(rect());
    }
}
