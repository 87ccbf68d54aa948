/*
 * Plays a gift banner as a sequence of labels shown and hidden by three timers. SetData fills the
 * labels and starts the main clock, whose tickMain walks through the entry pictures, the full
 * banner, the leaving picture and the clean-up. Its fourth step starts the star clock and, for a
 * combo, the combo clock. The main sequence then waits until MoveStar has brought the star to the
 * end of the background, which also ends the combo animation. m_bFree is false from SetData until
 * the last step and tells whether the banner can take another gift.
 */
#include "giftarea/QBroardFlashWidget.h"
#include "ui_StarFlash.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QTimerEvent>

namespace {

// An empty path clears the label, so a picture from the previous gift does not stay.
void setPicture(QLabel* label, const QString& path)
{
    label->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(path));
}

} // namespace

StarFlash::StarFlash(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::StarFlashClass>())
{
    // The form gives the digit labels a minimum height of 34, not 35: the
    // combo animation shrinks a digit to 26 x 34, which a 35-pixel minimum
    // would silently undo.
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_leaveLabel = ui->m_leaveLabel;
    m_normalBgLabel = ui->m_normalBgLabel;
    m_halfNorBgLabel = ui->m_halfNorBgLabel;
    m_firstEnterLabel = ui->m_firstEnterLabel;
    m_starLabel = ui->m_starLabel;
    m_nobelLabel = ui->m_nobelLabel;
    m_userNameLabel = ui->m_userNameLabel;
    m_giftPicLabel = ui->m_giftPicLabel;
    m_giftNumLabel = ui->m_giftNumLabel;
    m_conSendLabel = ui->m_conSendLabel;
    m_nNum1Label = ui->m_nNum1Label;
    m_nNum2Label = ui->m_nNum2Label;
    m_maxXLabel = ui->m_maxXLabel;
    m_nNum3Label = ui->m_nNum3Label;
    m_sendLabel = ui->m_sendLabel;
    m_geLabel = ui->m_geLabel;

    m_conSendLabel->resize(50, 23);
    m_maxXLabel->resize(28, 28);
    for (QLabel* digit : {m_nNum1Label, m_nNum2Label, m_nNum3Label}) {
        digit->resize(35, 46);
    }
    // MoveStar puts the star back here after each run, so the place is read before anything moves
    // it.
    m_starStart = m_starLabel->pos();
    // With a direct connection MoveStar has finished when the emit in tickStar returns, so
    // m_bStarMoving is up to date by then.
    connect(this, &StarFlash::StarFlash_signal, this, &StarFlash::MoveStar, Qt::DirectConnection);
    // Hidden one by one, the labels stay hidden when the banner itself is shown; the tick methods
    // reveal each in its turn.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->hide();
    }
    // The clocks run only while a banner plays (SetData starts them), so
    // that an idle room does not wake the process.
}

StarFlash::~StarFlash()
{
    stopClocks();
}

// Also switches to manual clocks: from then on startClock does nothing, so SetData sets up a
// banner but the tick methods must be called directly to play it.
void StarFlash::stopClocks()
{
    m_bManualClocks = true;
    for (int* id : {&m_nMainTimerId, &m_nStarTimerId, &m_nComboTimerId}) {
        stopClock(*id);
    }
}

// An id of 0 means that the clock is not running. Starting a running clock again would overwrite
// its id, and the first timer could no longer be stopped.
void StarFlash::startClock(int& id, int interval)
{
    if (id == 0 && !m_bManualClocks) {
        id = startTimer(interval, Qt::CoarseTimer);
    }
}

void StarFlash::stopClock(int& id)
{
    if (id != 0) {
        killTimer(id);
        id = 0;
    }
}

bool StarFlash::clocksRunning() const
{
    return m_nMainTimerId != 0 || m_nStarTimerId != 0 || m_nComboTimerId != 0;
}

bool StarFlash::hasDigit(int index) const
{
    return index >= 0 && index < 3 && m_digits[static_cast<std::size_t>(index)];
}

// Expects an index from 0 to 2 and does not check it. The digit is only prepared and marked as
// used here; tickCombo shows it later.
void StarFlash::setDigit(int index, int digit)
{
    QLabel* labels[] = {m_nNum1Label, m_nNum2Label, m_nNum3Label};
    const QString path = QStringLiteral(":/StarFlash/pic_%1").arg(digit);
    setPicture(labels[index], path);
    m_digitPictures[static_cast<std::size_t>(index)] = path;
    m_digits[static_cast<std::size_t>(index)] = true;
}

void StarFlash::SetData(int level, QString nobleIcon, QString name, QString giftPicture,
                        QString countText, int comboNumber)
{
    // Level 3 gives ":/StarFlash/bg_3s"; a level outside 1 to 7 leaves the path empty, which
    // clears both backgrounds.
    m_strBackground =
        level >= 1 && level <= 7 ? QStringLiteral(":/StarFlash/bg_%1s").arg(level) : QString();
    setPicture(m_normalBgLabel, m_strBackground);
    setPicture(m_halfNorBgLabel, m_strBackground);
    setPicture(m_nobelLabel, nobleIcon);
    const QFontMetrics metrics(m_userNameLabel->font());
    // Names wider than 90 pixels are cut and end in an ellipsis.
    m_userNameLabel->setText(metrics.elidedText(name, Qt::ElideRight, 90, Qt::TextShowMnemonic));
    m_userNameLabel->adjustSize();
    setPicture(m_giftPicLabel, giftPicture);
    m_giftNumLabel->setText(countText);

    m_nComboNumber = comboNumber;
    // The marks of the previous gift go first, or a short number would keep the second or third
    // digit of a longer one.
    m_digits = {{false, false, false}};
    // Digits fill the labels from the left: 7 uses only the first, 42 gives 4 and 2, and 305 gives
    // 305 / 100 = 3, 30 % 10 = 0 and 305 % 10 = 5. A count of 0 or 1 is no combo and sets none.
    if (comboNumber >= 2 && comboNumber <= 9) {
        setDigit(0, comboNumber);
    } else if (comboNumber >= 10 && comboNumber <= 99) {
        setDigit(0, comboNumber / 10);
        setDigit(1, comboNumber % 10);
    } else if (comboNumber >= 100 && comboNumber <= 999) {
        setDigit(0, comboNumber / 100);
        setDigit(1, comboNumber / 10 % 10);
        setDigit(2, comboNumber % 10);
    }
    m_bFree = false;
    // Nothing is shown yet: the first picture appears with the first tick of the main clock.
    m_nMainStep = 1;
    startClock(m_nMainTimerId, kMainIntervalMs);
}

void StarFlash::hideAll(const std::initializer_list<QLabel*>& labels)
{
    for (QLabel* label : labels) {
        label->hide();
    }
}

// Each call performs one step and names the next, so a picture stays for one interval of the main
// clock. Only step 5 can last longer.
void StarFlash::tickMain()
{
    switch (m_nMainStep) {
    case 1:
        m_firstEnterLabel->show();
        m_nMainStep = 2;
        break;
    case 2:
        m_firstEnterLabel->hide();
        m_halfNorBgLabel->show();
        m_nMainStep = 3;
        break;
    case 3:
        m_halfNorBgLabel->hide();
        for (QLabel* label : {m_normalBgLabel, m_nobelLabel, m_userNameLabel, m_sendLabel,
                              m_giftPicLabel, m_giftNumLabel, m_geLabel}) {
            label->show();
        }
        m_nMainStep = 4;
        break;
    case 4:
        m_starLabel->show();
        m_bStarMoving = true;
        startClock(m_nStarTimerId, kStarIntervalMs);
        // The combo animation shares the star's lifetime: it starts with it here, and MoveStar
        // stops both.
        if (m_nComboNumber != 0 && m_nComboNumber != 1) {
            m_conSendLabel->show();
            m_bComboAnimating = true;
            m_nComboStep = 1;
            startClock(m_nComboTimerId, kComboIntervalMs);
        }
        m_nMainStep = 5;
        break;
    case 5:
        // The step number stays at 5, so each tick asks again until MoveStar has cleared the flag.
        if (m_bStarMoving) {
            break;
        }
        m_normalBgLabel->hide();
        m_leaveLabel->show();
        hideAll({m_starLabel, m_nobelLabel, m_userNameLabel, m_sendLabel, m_giftPicLabel,
                 m_giftNumLabel, m_geLabel, m_conSendLabel, m_nNum1Label, m_nNum2Label,
                 m_nNum3Label});
        // tickCombo has shrunk these labels; the next banner must start from the full sizes again.
        m_conSendLabel->resize(50, 23);
        for (QLabel* digit : {m_nNum1Label, m_nNum2Label, m_nNum3Label}) {
            digit->resize(35, 46);
        }
        m_nMainStep = 6;
        break;
    case 6:
        hideAll({m_leaveLabel, m_starLabel, m_nobelLabel, m_userNameLabel, m_giftPicLabel,
                 m_giftNumLabel, m_conSendLabel, m_maxXLabel, m_nNum1Label, m_nNum2Label,
                 m_nNum3Label});
        m_nComboNumber = 0;
        m_digits = {{false, false, false}};
        // Only now may the banner be taken for another gift. Step 7 matches no case, so further
        // calls do nothing until SetData returns to step 1.
        m_bFree = true;
        m_nMainStep = 7;
        stopClock(m_nMainTimerId);
        break;
    default:
        break;
    }
}

void StarFlash::tickStar()
{
    if (m_bStarMoving) {
        emit StarFlash_signal();
    }
}

// Moves the star by one pixel per call. With the background at x = 10 and 300 wide, a star
// starting at 50 moves up to 309, and the 260th call, which would reach 310, ends the run instead.
void StarFlash::MoveStar()
{
    const int x = m_starLabel->x() + 1;
    if (x >= m_normalBgLabel->x() + m_normalBgLabel->width()) {
        m_bStarMoving = false;
        m_starLabel->hide();
        m_starLabel->move(m_starStart);
        // A combo that has not shown all its digits yet is cut short here.
        m_bComboAnimating = false;
        m_nComboStep = 0;
        stopClock(m_nStarTimerId);
        stopClock(m_nComboTimerId);
        return;
    }
    m_starLabel->move(x, m_starLabel->y());
}

// Plays one step per tick: the text shrinks, the large sign flashes, then each digit appears at
// full size and shrinks on the next tick. For 42, steps 4 to 7 bring in the 4 and the 2, steps 8
// and 9 pass without change, and step 10 stops the clock.
void StarFlash::tickCombo()
{
    if (!m_bComboAnimating) {
        return;
    }
    switch (m_nComboStep) {
    case 1:
        m_conSendLabel->resize(25, 15);
        break;
    case 2:
        m_maxXLabel->show();
        break;
    case 3:
        m_maxXLabel->hide();
        setPicture(m_conSendLabel, QStringLiteral(":/StarFlash/combo_text"));
        m_conSendLabel->resize(35, 32);
        break;
    case 4:
        m_nNum1Label->show();
        break;
    case 5:
        m_nNum1Label->resize(26, 34);
        break;
    case 6:
        if (m_digits[1]) {
            m_nNum2Label->show();
        }
        break;
    case 7:
        if (m_digits[1]) {
            m_nNum2Label->resize(26, 34);
        }
        break;
    case 8:
        if (m_digits[2]) {
            m_nNum3Label->show();
        }
        break;
    case 9:
        if (m_digits[2]) {
            m_nNum3Label->resize(26, 34);
        }
        break;
    default:
        // The animation has shown everything; nothing changes until the
        // star ends it.
        stopClock(m_nComboTimerId);
        break;
    }
    ++m_nComboStep;
}

void StarFlash::timerEvent(QTimerEvent* event)
{
    // A stopped clock has the id 0, which no running timer has, so it cannot match an event here.
    if (event->timerId() == m_nMainTimerId) {
        tickMain();
    } else if (event->timerId() == m_nStarTimerId) {
        tickStar();
    } else if (event->timerId() == m_nComboTimerId) {
        tickCombo();
    } else {
        QWidget::timerEvent(event);
    }
}
