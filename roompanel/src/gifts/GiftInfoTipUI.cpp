#include "GiftInfoTipUI.h"

#include "ui_GiftInfoTipUI.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <initializer_list>

GiftInfoTipUI::GiftInfoTipUI(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::GiftInfoTipUI>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // No gift text makes the card wider than this: longer ones are shortened.
    setMaximumWidth(kMaxWidth);
    // The panel's style sheet gives the labels their fonts and colours.
    QFile sheet(QStringLiteral(":/GiftWeb/skin/ShowPanelWidget.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
        sheet.close();
    }
    // Texts from the gift catalogue are shown as they are, never as markup.
    for (QLabel* label :
         {ui->m_GiftName, ui->m_GiftPrice, ui->m_GiftMark, ui->GiftNum, ui->label_3}) {
        label->setTextFormat(Qt::PlainText);
    }
}

namespace {

// What of the text fits `width` pixels of the label's font.
void showFitting(QLabel* label, const QString& text, int width)
{
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, width));
    if (label->text() != shown)
        label->setText(shown);
}

// The widths of a row's other labels and the row's spacing and margins.
int rowTaken(const QWidget* row, std::initializer_list<const QLabel*> others)
{
    const QLayout* layout = row->layout();
    const QMargins margins = layout->contentsMargins();
    int taken = margins.left() + margins.right();
    for (const QLabel* label : others)
        taken += label->sizeHint().width() + layout->spacing();
    return taken;
}

} // namespace

void GiftInfoTipUI::fitTexts(int slack)
{
    // The text column starts where the picture and its spacing end, the
    // same for every card; the widest card leaves it this much room.
    layout()->activate();
    const int column =
        kMaxWidth - ui->widget->x() - layout()->contentsMargins().right() - 2 - slack;
    showFitting(ui->m_GiftName, m_name, column - rowTaken(ui->widget, {ui->m_GiftPrice}));
    showFitting(ui->m_GiftMark, m_mark, column);
    showFitting(ui->label_3, m_level,
                column - rowTaken(ui->widget_2, {ui->label_4, ui->GiftNum, ui->label_2, ui->label}));
}

void GiftInfoTipUI::fitWidth()
{
    // The designed width holds a short gift; a long effect name or remark
    // widens the card rather than being cut at its edge, up to the widest
    // card, whose texts are shortened.
    ensurePolished();
    fitTexts(0);
    // What the layout adds beyond the text column's own measure comes off
    // the texts once more, before the card is resized (once).
    int slack = 0;
    for (int needed = neededWidth(), pass = 0; needed > kMaxWidth && pass < 4; ++pass) {
        slack += needed - kMaxWidth;
        fitTexts(slack);
        needed = neededWidth();
    }
    fitToLines();
    keepOnScreen();
    // Invalidating an active layout posts a layout request for the card,
    // which would run this fit again, and again for as long as the card
    // lives (hidden in every gift cell of a room). The layout is active and
    // the card fitted now: that request has nothing left to do.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

int GiftInfoTipUI::neededWidth()
{
    // Activated, so that the card's minimum follows shortened texts.
    layout()->invalidate();
    layout()->activate();
    return qMax(kDesignedWidth, layout()->minimumSize().width());
}

void GiftInfoTipUI::fitToLines()
{
    resize(neededWidth(), height());
    // The layout's own minimum leaves out part of the fixed spacing beside
    // the picture: what a line still lacks once laid out is added.
    layout()->activate();
    int lacking = 0;
    for (const QWidget* line :
         {static_cast<QWidget*>(ui->widget), ui->widget_2, static_cast<QWidget*>(ui->m_GiftMark)}) {
        lacking = qMax(lacking, line->minimumSizeHint().width() - line->width());
    }
    if (lacking > 0)
        resize(width() + lacking, height());
}

bool GiftInfoTipUI::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A label's text or font changed (its fonts are final only once the
    // card is shown): the card follows its lines.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitWidth();
    else if (event->type() == QEvent::Move)
        keepOnScreen();
    return handled;
}

void GiftInfoTipUI::keepOnScreen()
{
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::screenAt(pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QPoint place = pos();
    // The card is placed 10 pixels right of and below the pointer; on the
    // other side it ends 10 pixels before the pointer.
    if (place.x() + width() - 1 > area.right())
        place.setX(place.x() - 20 - width());
    if (place.y() + height() - 1 > area.bottom())
        place.setY(place.y() - 20 - height());
    place.setX(qBound(area.left(), place.x(), qMax(area.left(), area.right() - width() + 1)));
    place.setY(qBound(area.top(), place.y(), qMax(area.top(), area.bottom() - height() + 1)));
    if (place != pos())
        move(place);
}

GiftInfoTipUI::~GiftInfoTipUI()
{
    ui->giftImg->setMovie(nullptr);
}

void GiftInfoTipUI::SetGiftMovie(QString path)
{
    auto movie = std::make_unique<QMovie>(path);
    ui->giftImg->setPixmap(QPixmap(path));
    movie->setScaledSize(QSize(ui->giftImg->width(), ui->giftImg->height()));
    ui->giftImg->setMovie(movie.get());
    if (isVisible()) {
        movie->start();
    }
    // The label no longer refers to the previous animation.
    m_pMovie = std::move(movie);
}

void GiftInfoTipUI::SetGiftNameAndPrice(QString name, QString price1, QString price2)
{
    m_name = name;
    ui->m_GiftPrice->setText(QStringLiteral("(%1L币/%2L劵)").arg(price1, price2));
    fitWidth();
}

void GiftInfoTipUI::SetGiftMark(QString mark)
{
    m_mark = mark;
    fitWidth();
}

void GiftInfoTipUI::SetGiftNum(QString number)
{
    ui->GiftNum->setText(number);
    fitWidth();
}

void GiftInfoTipUI::SetEffectLevel(QString level)
{
    m_level = level;
    fitWidth();
}

void GiftInfoTipUI::SetGift(const GiftInfor& info)
{
    SetGiftMovie(info.animationPath);
    SetGiftNameAndPrice(info.name, info.firstPrice, info.secondPrice);
    SetGiftMark(info.remark);
    SetGiftNum(info.effectCount);
    SetEffectLevel(info.effectLevel);
}

QString GiftInfoTipUI::GetGiftNum() const
{
    return ui->GiftNum->text();
}

QString GiftInfoTipUI::GetEffectLevel() const
{
    return m_level;
}

void GiftInfoTipUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(Qt::white, Qt::SolidPattern));
    painter.setPen(
        QPen(QBrush(QColor(202, 202, 202)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(rect());
    painter.setPen(
        QPen(QBrush(QColor(220, 220, 220)), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(88, 10, 88, 77);
}

void GiftInfoTipUI::showEvent(QShowEvent* event)
{
    if (m_pMovie && m_pMovie->state() != QMovie::Running) {
        m_pMovie->start();
    }
    QWidget::showEvent(event);
}

void GiftInfoTipUI::hideEvent(QHideEvent* event)
{
    if (m_pMovie) {
        m_pMovie->stop();
    }
    QWidget::hideEvent(event);
}

void GiftInfoTipUI::ShowBeside(const QPoint& pointer)
{
    // Right of and below the pointer; keepOnScreen turns it to the other
    // side of the pointer where the screen ends, once its size is known.
    move(pointer + QPoint(10, 10));
    show();
    keepOnScreen();
}
