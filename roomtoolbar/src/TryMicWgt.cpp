/*
 * Runs the microphone test wizard as a small state machine whose state is the current page of the
 * stacked widget. The two answer buttons move it along; on either end page one button is left,
 * which reads "完成" and closes the window. As the window has no system frame, the mouse handlers
 * move it, and paintEvent() cuts its rounded shape and paints the title strip.
 */
#include "TryMicWgt.h"

#include "ui_TryMicWgt.h"

#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kCornerRadius = 5;
constexpr int kTitleHeight = 33;
constexpr int kDoneButtonWidth = 60;

const char* const kLevelBarPicture = ":/label/pic_voice_nor";

// One look for both level bars. The background picture comes from the
// host's resources; without it the sheet leaves it out, since the style
// engine would complain about the missing picture at every repaint.
QString levelBarStyle()
{
    QString style = QStringLiteral(
        "QProgressBar{border: none; border-radius: 0px;%1}"
        "QProgressBar::chunk{background-color: #73CDFE; width: 5px; margin: 0.5px;}");
    const QString picture = QString::fromLatin1(kLevelBarPicture);
    return style.arg(QFile::exists(picture)
                         ? QStringLiteral(" background-image:url(%1);").arg(picture)
                         : QString());
}

} // namespace

TryMicWgt::TryMicWgt(QWidget* parent)
    : QWidget(parent), m_topColor(183, 96, 142), ui(std::make_unique<Ui::TryMicWgt>())
{
    setWindowFlags(Qt::FramelessWindowHint);
    ui->setupUi(this);
    ui->pBtn_Min->setPicName(QStringLiteral(":/Button/btn_min"), QStringLiteral("_hover"),
                             QStringLiteral("_pressed"), QStringLiteral("PNG"));
    ui->pBtn_Close->setPicName(QStringLiteral(":/Button/btn_close"), QStringLiteral("_hover"),
                               QStringLiteral("_pressed"), QStringLiteral("PNG"));
    setWindowIcon(QIcon(QStringLiteral(":/trayPic/icon_Lumo1")));
    const QString barStyle = levelBarStyle();
    ui->progressBar->setStyleSheet(barStyle);
    ui->progressBar_2->setStyleSheet(barStyle);
    connect(ui->pBtn_Listen, &QPushButton::clicked, this, &TryMicWgt::slot_OK_clicked);
    connect(ui->pBtn_notListen, &QPushButton::clicked, this, &TryMicWgt::slot_Cancel_clicked);
}

TryMicWgt::~TryMicWgt() = default;

int TryMicWgt::CurrentPage() const
{
    return ui->stackedWidget->currentIndex();
}

// Nothing in this class undoes these changes, which fits a wizard that stays on its end page once
// it got there.
void TryMicWgt::showSingleDoneButton(QWidget* keep, QWidget* hide)
{
    hide->hide();
    keep->setFixedWidth(kDoneButtonWidth);
    // The cast is unchecked, so keep must be a QPushButton; both callers pass one of the two
    // answer buttons.
    static_cast<QPushButton*>(keep)->setText(QStringLiteral("完成"));
}

void TryMicWgt::slot_OK_clicked()
{
    switch (CurrentPage()) {
    case FirstTest:
    case SecondTest:
        // The enum values are page indexes, and Success (1) lies between the two tests (0 and 2),
        // so a step is not simply the next index.
        ui->stackedWidget->setCurrentIndex(Success);
        showSingleDoneButton(ui->pBtn_Listen, ui->pBtn_notListen);
        break;
    case Success:
        close();
        break;
    // On the Failure page pBtn_Listen is hidden, so this is for direct calls.
    default:
        break;
    }
}

void TryMicWgt::slot_Cancel_clicked()
{
    // Repeated "not heard" answers go from page 0 to 2, then to 3, and the next one closes the
    // window.
    switch (CurrentPage()) {
    case FirstTest:
        ui->stackedWidget->setCurrentIndex(SecondTest);
        break;
    case SecondTest:
        ui->stackedWidget->setCurrentIndex(Failure);
        showSingleDoneButton(ui->pBtn_notListen, ui->pBtn_Listen);
        break;
    case Failure:
        close();
        break;
    default:
        break;
    }
}

void TryMicWgt::setTopColor(QColor color)
{
    // Shown at the next repaint; no repaint is asked for here.
    m_topColor = color;
}

void TryMicWgt::mousePressEvent(QMouseEvent* event)
{
    // buttons() holds all the buttons that are down, so pressing left while right is held starts
    // no drag.
    if (event->buttons() == Qt::LeftButton) {
        m_bDrag = true;
        // The distance from the window's corner to the cursor stays fixed during a drag. With the
        // window at (200, 200) and a press at (250, 215) it is (50, 15); moving the cursor to
        // (280, 255) puts the window at (230, 240).
        m_dragOffset = event->globalPos() - pos();
    }
    QWidget::mousePressEvent(event);
}

void TryMicWgt::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the drag.
    m_bDrag = false;
    QWidget::mouseReleaseEvent(event);
}

void TryMicWgt::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDrag) {
        move(event->globalPos() - m_dragOffset);
    }
    QWidget::mouseMoveEvent(event);
}

void TryMicWgt::paintEvent(QPaintEvent* event)
{
    // The rounded outline is also the window's shape; the mask is set again
    // only when the size changed, so painting never asks for more painting.
    if (m_maskSize != size()) {
        // m_maskSize starts as an invalid size, so the first paint sets the mask.
        m_maskSize = size();
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }
    {
        QPainter painter(this);
        // The strip starts one pixel in and is painted first, so the outline drawn afterwards lies
        // on top.
        painter.fillRect(QRect(1, 1, width() - 2, kTitleHeight), m_topColor);
        m_paintedTopColor = m_topColor;
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.drawPath(frame);
    }
    QWidget::paintEvent(event);
}
