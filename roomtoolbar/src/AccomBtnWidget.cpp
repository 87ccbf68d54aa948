/*
 * Draws a fixed 70 by 99 pixel tile whose look depends on two flags. The enter and leave handlers
 * flip the flags and call update(), and paintEvent() then picks the frame from them. The picture,
 * text and menu button are child widgets from the form and are painted over that frame. Press and
 * release work as a pair through m_marginsBeforePress, which is filled only while the tile is
 * held.
 */
#include "AccomBtnWidget.h"

#include "ui_AccomBtnWidget.h"

#include <QBitmap>
#include <QPainter>

AccomBtnWidget::AccomBtnWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::AccomBtnWidgetClass>())
{
    ui->setupUi(this);
    // A child widget: the frameless flag alone keeps it inside its parent.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(70, 99);
    m_bNormal = true;
    m_bHover = false;
}

AccomBtnWidget::~AccomBtnWidget() = default;

void AccomBtnWidget::SetPic(const QString& picture)
{
    const QPixmap pixmap(picture);
    // The label takes exactly the picture's size; a path that does not load gives a 0 by 0 label.
    ui->m_picLabel->setFixedSize(pixmap.size());
    if (!pixmap.isNull()) {
        // Cuts the label to the picture's opaque pixels.
        ui->m_picLabel->setMask(pixmap.mask());
    }
    ui->m_picLabel->setPixmap(pixmap);
}

void AccomBtnWidget::SetText(const QString& text)
{
    ui->m_textLabel->setText(text);
}

void AccomBtnWidget::SetMenuBtnVisible(bool visible)
{
    ui->m_menuButton->setVisible(visible);
}

void AccomBtnWidget::SetNormalColor(const QColor& color)
{
    if (color.isValid()) {
        m_normalColor = color;
    }
}

void AccomBtnWidget::SetHoverColor(const QColor& color)
{
    if (color.isValid()) {
        m_hoverColor = color;
    }
}

QString AccomBtnWidget::Text() const
{
    return ui->m_textLabel->text();
}

bool AccomBtnWidget::IsMenuBtnShown() const
{
    // isHidden() reads the button's own flag, so the answer is right even while the tile or its
    // parent is not on screen; isVisible() would be false then.
    return !ui->m_menuButton->isHidden();
}

void AccomBtnWidget::mousePressEvent(QMouseEvent* event)
{
    // The content moves one pixel right and down while held. The margins
    // before the press are kept and put back at the release, so that a
    // margin that cannot shrink below 0 does not make the content creep.
    const QMargins m = contentsMargins();
    // A second mouse button pressed while the first is held finds the margins already kept and
    // shifts nothing further.
    if (!m_marginsBeforePress) {
        m_marginsBeforePress = m;
        setContentsMargins(m.left() + 1, m.top() + 1, m.right() - 1, m.bottom() - 1);
    }
    QWidget::mousePressEvent(event);
}

void AccomBtnWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a kept press has nothing to restore.
    if (m_marginsBeforePress) {
        setContentsMargins(*m_marginsBeforePress);
        m_marginsBeforePress.reset();
    }
    emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void AccomBtnWidget::enterEvent(QEvent* event)
{
    // The two flags are kept opposite here and in leaveEvent(), so paintEvent() draws one look,
    // not both.
    m_bHover = true;
    m_bNormal = false;
    update();
    QWidget::enterEvent(event);
}

void AccomBtnWidget::leaveEvent(QEvent* event)
{
    m_bHover = false;
    m_bNormal = true;
    update();
    QWidget::leaveEvent(event);
}

void AccomBtnWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class handler runs.
        QPainter painter(this);
        QRect area = rect();
        // setLeft() and setTop() move one edge and keep the opposite one, so they also enlarge the
        // rectangle. A 70 by 99 tile gives an area at (-1, -1) of 72 by 101, which puts part of
        // the 4 pixel pen outside the tile.
        area.setLeft(area.left() - 1);
        area.setTop(area.top() - 1);
        area.setWidth(area.width() + 1);
        area.setHeight(area.height() + 1);
        if (m_bNormal) {
            painter.setPen(
                QPen(QBrush(m_normalColor), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawRect(area);
            painter.setBrush(QBrush(m_normalColor));
            painter.drawRoundedRect(area, 10, 10, Qt::RelativeSize);
        }
        if (m_bHover) {
            painter.setPen(
                QPen(QBrush(m_normalColor), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawRect(area);
            QRect outer = area;
            // The right and bottom edges stay, so the 72 by 101 area grows to 74 by 103 from (-3,
            // -3).
            outer.setLeft(outer.left() - 2);
            outer.setTop(outer.top() - 2);
            painter.setBrush(QBrush(m_hoverColor));
            painter.drawRoundedRect(outer, 22, 22, Qt::RelativeSize);
        }
    }
    QWidget::paintEvent(event);
}
