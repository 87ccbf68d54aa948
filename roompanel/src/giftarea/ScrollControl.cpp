/*
 * Runs a strip in which nicknames, each followed by a fixed text and a heart picture, travel from
 * right to left. NotifyClikedHeartPerInfo only queues a nickname and wakes the timer; cycleHeart
 * does the rest on each tick. It moves the cells, retires those that have left, admits at most one
 * waiting name and stops the timer once nothing moves. Cells go from m_movingCells to m_spareCells
 * and back, so they are reused rather than rebuilt. A change of channel drops the queue and
 * deletes the cells of both lists.
 */
#include "giftarea/ScrollControl.h"

#include "DataIntActGlobalSignal.h"
#include "GiftAreaHtml.h"
#include "ui_ScrollCell.h"
#include "ui_ScrollControl.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int kTickMs = 20;
constexpr int kStepPixels = 2;

} // namespace

// ---- ScrollCell ------------------------------------------------------------------

ScrollCell::ScrollCell(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::ScrollCell>())
{
    ui->setupUi(this);
    m_pNameLabel = ui->nameLabel;
    m_pContentLabel = ui->contentLabel;
    m_pPictureLabel = ui->pictureLabel;
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
ScrollCell::~ScrollCell() = default;

QString ScrollCell::name() const
{
    return m_pNameLabel->text();
}

// Lays the three labels out by hand, so each is sized before its width is read. With a name of 60
// pixels, a content of 40 and a heart of 20, they start at 0, 60 and 100, and the cell becomes 150
// wide. The last 30 pixels are the gap to the next cell, since cycleHeart spaces cells by their
// width.
void ScrollCell::SetInfo(const QString& name, const QString& content)
{
    // Nicknames are shown as plain text, never as markup.
    m_pNameLabel->setTextFormat(Qt::PlainText);
    m_pNameLabel->setText(name);
    m_pNameLabel->adjustSize();
    m_pContentLabel->setText(content);
    m_pContentLabel->adjustSize();
    const QPixmap heart(QStringLiteral(":/GiftWeb/skin/pic_heart.png"));
    m_pPictureLabel->setPixmap(heart);
    m_pPictureLabel->resize(heart.size());
    const int nameWidth = m_pNameLabel->width();
    const int contentWidth = m_pContentLabel->width();
    m_pNameLabel->move(0, 8);
    m_pContentLabel->move(nameWidth, 8);
    m_pPictureLabel->move(nameWidth + contentWidth, 4);
    setFixedWidth(nameWidth + contentWidth + m_pPictureLabel->width() + 30);
}

// ---- ScrollControl ---------------------------------------------------------------

ScrollControl::ScrollControl(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ScrollControl>())
{
    ui->setupUi(this);
    m_pCycleFrame = ui->cycleFrame;
    m_pInfoLabel = ui->infoLabel;

    setStyleSheet(QStringLiteral("border: none"));
    m_pInfoLabel->setStyleSheet(QStringLiteral("border: none"));
    // The selector keeps the picture off the cells inside the frame, which inherit its style
    // sheet. Nothing separates %1 from the border rule, so the inserted text must bring its own
    // semicolon.
    m_pCycleFrame->setStyleSheet(
        QStringLiteral("QFrame#cycleFrame{%1border: none}")
            .arg(giftarea::backgroundImage(QStringLiteral(":/GiftWeb/skin/bg_heart_down.png"))));
    m_pInfoLabel->adjustSize();

    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ScrollControl::cycleHeart);
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        connect(hub, &DataIntActGlobalSignal::UpDataUI_SetAmusementTaskHeart_signle, this,
                &ScrollControl::NotifyClikedHeartPerInfo);
        connect(hub, &DataIntActGlobalSignal::sigChangeChannel, this,
                &ScrollControl::setChangeChannelFlag);
    }
}

ScrollControl::~ScrollControl() = default;

void ScrollControl::NotifyClikedHeartPerInfo(qlonglong /*userId*/, QString nickname)
{
    // Starting a running timer would begin its interval anew, and a burst of hearts would then
    // hold up the movement.
    if (!m_timer.isActive()) {
        m_timer.start(kTickMs);
    }
    m_waitingNames.append(nickname);
}

void ScrollControl::cycleHeart()
{
    // Goes backwards because removeAt shifts the later entries down, which would make a forward
    // loop skip a cell.
    for (int i = m_movingCells.size() - 1; i >= 0; --i) {
        ScrollCell* cell = m_movingCells.at(i);
        cell->move(cell->x() - kStepPixels, cell->y());
        // A cell 150 pixels wide is still kept at x = -150 and becomes spare at -152.
        if (cell->x() < -cell->width()) {
            m_movingCells.removeAt(i);
            m_spareCells.append(cell);
        }
    }
    const int frameWidth = m_pCycleFrame->width();
    // The last entry is the newest cell and the one furthest right. A cell of 150 pixels starts at
    // the frame's right edge and is fully inside after 75 ticks of 2 pixels, and that same tick
    // admits the next name.
    if (!m_waitingNames.isEmpty() &&
        (m_movingCells.isEmpty() ||
         m_movingCells.last()->x() + m_movingCells.last()->width() <= frameWidth)) {
        ScrollCell* cell =
            m_spareCells.isEmpty() ? new ScrollCell(m_pCycleFrame) : m_spareCells.takeFirst();
        cell->SetInfo(m_waitingNames.takeFirst(), QStringLiteral("已送心"));
        cell->move(frameWidth, 3);
        cell->show();
        m_movingCells.append(cell);
    }
    // No cell moving means no name waiting either, as the step above would have admitted one. The
    // timer can stop without stranding a name.
    if (m_movingCells.isEmpty()) {
        m_pInfoLabel->show();
        m_timer.stop();
    } else {
        m_pInfoLabel->hide();
    }
}

void ScrollControl::setChangeChannelFlag(qlonglong channelId)
{
    // A repeated signal for the current channel must not wipe the hearts that are still passing.
    if (channelId == m_nChannelId) {
        return;
    }
    m_timer.stop();
    m_nChannelId = channelId;
    m_waitingNames.clear();
    for (QList<ScrollCell*>* cells : {&m_movingCells, &m_spareCells}) {
        for (ScrollCell* cell : *cells) {
            cell->setParent(nullptr);
            delete cell;
        }
        cells->clear();
    }
    m_pInfoLabel->show();
}

void ScrollControl::placeInfoLabel()
{
    // Centred, then shifted 30 right and 2 down: a 100 x 16 label in a 300 x 30 frame lands at
    // (130, 9).
    const int x = (m_pCycleFrame->width() - m_pInfoLabel->width()) / 2 + 30;
    const int y = (m_pCycleFrame->height() - m_pInfoLabel->height()) / 2 + 2;
    m_pInfoLabel->move(x, y);
}

void ScrollControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label's own flag: the strip itself may not be on screen yet.
    if (!m_pInfoLabel->isHidden()) {
        placeInfoLabel();
    }
}
