/*
 * Draws the title bar's channel pill in its two looks, with a marquee for long names in the lobby
 * look. SetChannelName keeps the full name and decides whether the marquee scrolls; each paint
 * elides the label's text afresh from that full name, so either look can cut it at its own width.
 * The update slots read ShowDataManager's current channel and emit UpdateChannelInfoPos, because
 * new text can change the pill's width and so its place.
 */
#include "ChannelInfoWidget.h"

#include "LumoPushButtonEx.h"
#include "ShowDataManager.h"
#include "StyleSheetFile.h"
#include "ui_ChannelInfoWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
// Pixel limits beyond which a name is elided: the marquee and the lobby label stop at 170, the
// room label at 295.
constexpr int kTickerWidth = 170;
constexpr int kRoomNameWidth = 295;
constexpr int kLobbyNameWidth = 170;
// At 1 px a tick this is 12.5 px a second, so a 200 px text comes round after 16 seconds.
constexpr int kTickMs = 80;
} // namespace

Ticker::Ticker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ticker"));
}

void Ticker::setText(const QString& text)
{
    m_text = text;
    update();
    // The size hint is measured from the text, so a layout has to ask for it again.
    updateGeometry();
}

QSize Ticker::sizeHint() const
{
    return fontMetrics().size(0, m_text);
}

void Ticker::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const int w = fontMetrics().horizontalAdvance(m_text);
    // The width test also keeps the loop finite: an empty text would advance x by 0.
    if (m_scroll && w > 0) {
        // Copies follow each other without a gap until the widget is full. With a 200 px text, a
        // 170 px widget and offset 50 they start at -50 and 150.
        for (int x = -m_offset; x < width(); x += w)
            painter.drawText(x, 0, w, height(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    } else {
        painter.drawText(0, 0, w, height(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
}

void Ticker::showEvent(QShowEvent* event)
{
    // The timer is started only here, so the scroll flag has to be set before the ticker is shown.
    // The zero test prevents a second timer whose id would replace the first.
    if (m_scroll && m_timerId == 0)
        m_timerId = startTimer(kTickMs);
    QWidget::showEvent(event);
}

void Ticker::hideEvent(QHideEvent* event)
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
    // The next hover starts again at the beginning of the name.
    m_offset = 0;
    QWidget::hideEvent(event);
}

void Ticker::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_scroll)
        return;
    ++m_offset;
    // A shift by one full text width looks the same as no shift, so the wrap to 0 is not visible.
    if (m_offset >= fontMetrics().horizontalAdvance(m_text))
        m_offset = 0;
    // Moves the pixels already drawn and repaints just the strip uncovered at the right;
    // paintEvent fills it from the same offset, so the two parts join.
    scroll(-1, 0);
}

void Ticker::mouseReleaseEvent(QMouseEvent* event)
{
    emit clicked();
    QWidget::mouseReleaseEvent(event);
}

ChannelInfoWidget::ChannelInfoWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::ChannelInfoWidgetClass>())
{
    ui->setupUi(this);
    m_gifLabel = ui->m_gifLabel;
    m_chnInfoLabel = ui->m_chnInfoLabel;
    m_chnIDLabel = ui->m_chnIDLabel;
    m_perNumIconLabel = ui->m_perNumIconLabel;
    m_perNumLabel = ui->m_perNumLabel;
    m_chnCloseBtn = ui->m_chnCloseBtn;
    // Channel names come from the server: the form shows them as plain text.
    m_gifLabel->move(10, 16);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    // Movie, still picture and the close button's pictures.
    m_movie = new QMovie(QStringLiteral(":/Hall/pic_audio"), QByteArray(), this);
    m_stillPic = QPixmap(QStringLiteral(":/qss/image/pic_audio.png"));
    m_chnCloseBtn->setNorPic(QStringLiteral(":/Hall/but_closethechannel_nor"));
    m_chnCloseBtn->setEntPic(QStringLiteral(":/Hall/but_closethechannel_hot"));
    m_chnCloseBtn->setPrePic(QStringLiteral(":/Hall/but_closethechannel_push"));
    SetMovieRunning(true);

    // The marquee takes the name label's font and height.
    m_ticker = new Ticker(this);
    StyleSheetFile::apply(this, QStringLiteral(":/qss/hallqss"));
    // The marquee's font has to be final before SetChannelName below, which measures names with
    // it.
    m_ticker->setFont(m_chnInfoLabel->font());
    m_ticker->setFixedHeight(m_chnInfoLabel->height());
    m_ticker->setMaximumWidth(180);
    m_ticker->hide();

    m_chnInfoLabel->adjustSize();
    m_chnIDLabel->adjustSize();
    m_perNumLabel->adjustSize();
    SetChannelName(QString());
    SaveCurWidth();
}

ChannelInfoWidget::~ChannelInfoWidget() = default;

// Measures with the marquee's font, not the label's. A 200 px name gets a 170 px marquee that
// scrolls; a 120 px name gets one of exactly 120 px that stands still.
void ChannelInfoWidget::SetChannelName(QString name)
{
    m_strChannelName = name;
    const QFontMetrics tickerMetrics = m_ticker->fontMetrics();
    const QString elided =
        tickerMetrics.elidedText(name, Qt::ElideRight, kTickerWidth, Qt::TextShowMnemonic);
    if (elided != name) {
        m_ticker->setFixedWidth(kTickerWidth);
        m_bNameElided = true;
    } else {
        m_ticker->setFixedWidth(tickerMetrics.horizontalAdvance(name));
        m_bNameElided = false;
    }
    m_ticker->setScrolling(m_bNameElided);
    ApplyRoomWidths();
}

// Judges the name by the label's own font and limit, independently of m_bNameElided: a name too
// long for the marquee can still fit here whole. A cut name gives the pill a fixed 470 px,
// otherwise it is the label's width plus 170.
void ChannelInfoWidget::ApplyRoomWidths()
{
    const QString elided =
        m_chnInfoLabel->fontMetrics().elidedText(m_strChannelName, Qt::ElideRight, kRoomNameWidth);
    const QString text = QStringLiteral(" %1 ").arg(elided);
    if (elided != m_strChannelName) {
        setFixedWidth(470);
        m_chnInfoLabel->setText(text);
    } else {
        m_chnInfoLabel->setText(text);
        setFixedWidth(m_chnInfoLabel->width() + 170);
    }
}

void ChannelInfoWidget::ApplyLobbyWidths()
{
    const QString elided =
        m_chnInfoLabel->fontMetrics().elidedText(m_strChannelName, Qt::ElideRight, kLobbyNameWidth);
    m_chnInfoLabel->setText(QStringLiteral(" %1").arg(elided));
    // A name that fits leaves the width alone; enterEvent and leaveEvent set it in that case.
    if (elided != m_strChannelName)
        setFixedWidth(220);
}

void ChannelInfoWidget::SetRoomStyle(bool room)
{
    m_bRoomStyle = room;
    if (room) {
        m_chnInfoLabel->setStyleSheet(QStringLiteral("font: 14px \"宋体\"; color:#686c74"));
        m_chnIDLabel->setStyleSheet(QStringLiteral("font: 12px \"微软雅黑\"; color:#686c74"));
        m_perNumLabel->setStyleSheet(QStringLiteral("font: 12px \"微软雅黑\"; color:#686c74"));
        // The room look's width at once: the lobby places the pill by its
        // width before the next paint, and the lobby look's narrower width
        // would put it off centre, over the title bar's controls.
        ApplyRoomWidths();
    } else {
        m_chnInfoLabel->setStyleSheet(QStringLiteral("font: 18px \"微软雅黑\"; color:#666666"));
    }
    m_ticker->hide();
}

void ChannelInfoWidget::ShowIdAndCount(bool show)
{
    m_chnIDLabel->setVisible(show);
    m_perNumIconLabel->setVisible(show);
    m_perNumLabel->setVisible(show);
}

void ChannelInfoWidget::SetCloseBtnOnHover(bool onHover)
{
    m_bCloseOnHover = onHover;
}

void ChannelInfoWidget::ShowCloseBtn(bool show)
{
    m_chnCloseBtn->setVisible(show);
}

void ChannelInfoWidget::SetMovieRunning(bool running)
{
    if (running) {
        m_gifLabel->setMovie(m_movie);
        if (m_movie->isValid())
            m_movie->start();
    } else {
        m_movie->stop();
        // Setting a pixmap detaches the movie from the label, which is what IsMovieRunning tests.
        // The movie object stays with the pill for the next start.
        m_gifLabel->setPixmap(m_stillPic);
    }
}

bool ChannelInfoWidget::IsMovieRunning() const
{
    return m_gifLabel->movie() == m_movie;
}

int ChannelInfoWidget::SaveCurWidth()
{
    m_nRecordedWidth = width();
    return m_nRecordedWidth;
}

// Sets the fields directly, without SetChannelName, so the widths follow at the next paint, which
// uses the room look.
void ChannelInfoWidget::ResetChnInfo()
{
    m_strChannelName.clear();
    m_chnInfoLabel->clear();
    m_bCloseOnHover = false;
    m_bRoomStyle = true;
    m_bHovered = false;
    m_bNameElided = false;
    m_chnIDLabel->setText(QStringLiteral("ID：0"));
    m_perNumLabel->setText(QStringLiteral("0"));
    m_ticker->setText(QString());
}

void ChannelInfoWidget::UpdateChannelID()
{
    m_chnIDLabel->setText(
        QStringLiteral("ID：%1").arg(ShowDataManager::instance()->currentChannelId()));
    emit UpdateChannelInfoPos();
}

void ChannelInfoWidget::UpdateChannelInfo(int nChannelID)
{
    // The argument only filters out answers for other rooms; the data shown is the stored current
    // channel. Id 3000000000 arrives as -1294967296, and both sides then compare as 3000000000.
    const CHANNEL_INFO current = ShowDataManager::instance()->currentChannelInfo();
    // The hub's signal carries the answered channel as a 32-bit int: compare
    // its bits with the low 32 bits of the room's 64-bit id (a sign-widened
    // compare never matches ids of 2^31 and above) and show the whole id.
    if (quint32(nChannelID) != quint32(quint64(current.m_nChannelID)))
        return;
    SetChannelName(current.m_strChannelName);
    m_chnIDLabel->setText(QStringLiteral("ID：%1").arg(current.m_nChannelID));
    update();
    emit UpdateChannelInfoPos();
}

void ChannelInfoWidget::UpdateOnlineUserCount()
{
    m_perNumLabel->setText(
        QString::number(quint64(ShowDataManager::instance()->onlineUserCount())));
    emit UpdateChannelInfoPos();
}

void ChannelInfoWidget::paintEvent(QPaintEvent* event)
{
    if (m_bRoomStyle) {
        ApplyRoomWidths();
        // A switch to the room look during a hover leaves the label hidden by enterEvent, so it is
        // shown again here.
        m_chnInfoLabel->show();
    } else {
        ApplyLobbyWidths();
        if (m_bHovered) {
            m_chnInfoLabel->hide();
            // Repeated on each paint while hovered, so a name that changes under the mouse reaches
            // the marquee too.
            m_ticker->setText(m_strChannelName);
            m_ticker->show();
        }
    }
    QWidget::paintEvent(event);
}

void ChannelInfoWidget::enterEvent(QEvent* event)
{
    if (m_bCloseOnHover)
        m_chnCloseBtn->show();
    m_bHovered = true;
    if (!m_bRoomStyle) {
        m_ticker->move(m_chnInfoLabel->pos() + QPoint(0, 10));
        m_chnInfoLabel->hide();
        m_ticker->setText(m_strChannelName);
        m_ticker->show();
        // SetChannelName has already fixed the marquee's width, so a 120 px name gives a 170 px
        // pill.
        setFixedWidth(m_bNameElided ? 220 : m_ticker->width() + 50);
    }
    QWidget::enterEvent(event);
}

void ChannelInfoWidget::leaveEvent(QEvent* event)
{
    if (m_bCloseOnHover)
        m_chnCloseBtn->hide();
    m_bHovered = false;
    if (!m_bRoomStyle) {
        m_ticker->hide();
        m_chnInfoLabel->show();
    }
    // An elided name keeps the 220 px set on entering in the lobby look.
    if (!m_bNameElided)
        setFixedWidth(m_chnInfoLabel->width() + 50);
    QWidget::leaveEvent(event);
}
