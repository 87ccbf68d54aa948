#include "GiftInfoTipUI.h"

#include "ui_GiftInfoTipUI.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

GiftInfoTipUI::GiftInfoTipUI(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::GiftInfoTipUI>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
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

void GiftInfoTipUI::fitWidth()
{
    // The designed width holds a short gift; a long effect name or remark
    // widens the card rather than being cut at its edge.
    constexpr int kDesignedWidth = 281;
    ensurePolished();
    layout()->invalidate();
    resize(qMax(kDesignedWidth, layout()->minimumSize().width()), height());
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
    // Invalidating an active layout posts a layout request for the card,
    // which would run this fit again, and again for as long as the card
    // lives (hidden in every gift cell of a room). The layout is active and
    // the card fitted now: that request has nothing left to do.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

bool GiftInfoTipUI::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A label's text or font changed (its fonts are final only once the
    // card is shown): the card follows its lines.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitWidth();
    return handled;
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
    ui->m_GiftName->setText(name);
    ui->m_GiftPrice->setText(QStringLiteral("(%1L币/%2L劵)").arg(price1, price2));
    fitWidth();
}

void GiftInfoTipUI::SetGiftMark(QString mark)
{
    ui->m_GiftMark->setText(mark);
    fitWidth();
}

void GiftInfoTipUI::SetGiftNum(QString number)
{
    ui->GiftNum->setText(number);
    fitWidth();
}

void GiftInfoTipUI::SetEffectLevel(QString level)
{
    ui->label_3->setText(level);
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
    return ui->label_3->text();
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
    QPoint at = pointer + QPoint(10, 10);
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize card = size();
        if (at.x() + card.width() - 1 > area.right()) {
            at.setX(pointer.x() - 10 - card.width());
        }
        if (at.y() + card.height() - 1 > area.bottom()) {
            at.setY(pointer.y() - 10 - card.height());
        }
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - card.width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - card.height())));
    }
    move(at);
    show();
}
