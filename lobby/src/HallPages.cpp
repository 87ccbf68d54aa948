#include "HallPages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>

QHallWebView::QHallWebView(QWidget* parent) : QWebView(parent)
{
    page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
}

QHallWebView::~QHallWebView() = default;

void QHallWebView::contextMenuEvent(QContextMenuEvent* event)
{
    Q_UNUSED(event);
}

QWaitWidget::QWaitWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWaitWidget"));
    resize(747, 459);
    setWindowTitle(QStringLiteral("QWaitWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    m_waitPicLabel = new QLabel(this);
    m_waitPicLabel->setObjectName(QStringLiteral("m_waitPicLabel"));
    m_waitPicLabel->setMinimumSize(360, 360);
    m_waitPicLabel->setMaximumSize(360, 360);
    row->addWidget(m_waitPicLabel);
    outer->addLayout(row);

    m_movie = new QMovie(QStringLiteral(":/qss/pic_wait"), QByteArray(), this);
    m_waitPicLabel->setMovie(m_movie);
    // A missing animation leaves the page plain black.
    if (m_movie->isValid())
        m_movie->start();
}

QWaitWidget::~QWaitWidget() = default;

void QWaitWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(QColor(0, 0, 0, 255)));
    painter.end();
    QWidget::paintEvent(event);
}
