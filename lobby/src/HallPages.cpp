/*
 * Provides the lobby's web view, which hands link clicks to its owner, and a black waiting page
 * with an animation.
 */
#include "HallPages.h"

#include "ui_QWaitWidget.h"

#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QWebFrame>
#include <QWebPage>

QHallWebView::QHallWebView(QWidget* parent) : QWebView(parent)
{
    page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    // Clicked links are not followed by the page; it emits linkClicked, which Hall handles.
    page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
}

QHallWebView::~QHallWebView() = default;

void QHallWebView::contextMenuEvent(QContextMenuEvent* event)
{
    // Swallowing the event suppresses the web view's built-in context menu.
    Q_UNUSED(event);
}

QWaitWidget::QWaitWidget(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::QWaitWidget>())
{
    ui->setupUi(this);
    m_movie = new QMovie(QStringLiteral(":/qss/pic_wait"), QByteArray(), this);
    ui->m_waitPicLabel->setMovie(m_movie);
    // A missing animation leaves the page plain black.
    if (m_movie->isValid())
        m_movie->start();
}

QWaitWidget::~QWaitWidget() = default;

void QWaitWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The black goes under the animation label, because child widgets paint after their parent.
    painter.fillRect(rect(), QBrush(QColor(0, 0, 0, 255)));
    painter.end();
    QWidget::paintEvent(event);
}
