#include "FontAndEmotion.h"

#include "FontBar.h"
#include "GridControl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QVBoxLayout>

FontAndEmotion::FontAndEmotion(FontFunList funs, GridWidgetPara para, void* context)
    : QWidget(nullptr), m_context(context), m_layout(new QVBoxLayout(this))
{
    setWindowFlags(Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    m_layout->setContentsMargins(15, 10, 15, 10);
    m_layout->setSpacing(20);

    m_fontBar = new FontBar(funs, m_context, nullptr);

    m_grid = new GridControl(nullptr);
    m_grid->EdgingColor(Qt::gray);
    m_grid->SetCallFooAndUISytle(para, m_context);
    m_grid->SetEmotionPic(QCoreApplication::applicationDirPath() + QStringLiteral("/emotion"));

    m_layout->addWidget(m_fontBar);
    m_layout->addWidget(m_grid);
}

FontAndEmotion::~FontAndEmotion() = default;

void FontAndEmotion::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 40), QColor(196, 236, 255));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::gray, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(rect());
}

void FontAndEmotion::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hideUnlessActive();
}

void FontAndEmotion::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Focus moving to a child (the font box) leaves the panel active; another
    // window becoming active takes the activation away, which a panel whose
    // focus already sat in a child would not otherwise notice.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        hideUnlessActive();
    }
}

void FontAndEmotion::hideUnlessActive()
{
    if (m_grid->isActiveWindow() || m_fontBar->isActiveWindow()) {
        // The focus moved inside the panel: keep it open and take the focus
        // back unless a child of the panel now holds it.
        if (!isAncestorOf(QApplication::focusWidget())) {
            setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    hide();
}
