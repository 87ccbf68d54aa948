#include "TalkModeWidget.h"

#include <QPainter>
#include <QStyleOption>

namespace {

// The selectors name the tool bar's object, so the looks apply only there.
const char* const kHoverSheet =
    "QWidget#m_talkWidget{border-image:url(:/ShowToolBarWidget/bg) 12 12 12 12 stretched "
    "stretched; border:1em;}";
const char* const kPressedSheet =
    "QWidget#m_talkWidget{border-image:url(:/ShowToolBarWidget/but_tbut_hot) 12 12 12 12 "
    "stretched stretched;; border:1em;}";
const char* const kReleasedSheet =
    "QWidget#m_talkWidget{border-image:url(:/ShowToolBarWidget/bg) 12 12 12 12 stretched "
    "stretched;; border:1em;}";

} // namespace

TalkModeWidget::TalkModeWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

TalkModeWidget::~TalkModeWidget() = default;

void TalkModeWidget::mousePressEvent(QMouseEvent* event)
{
    setStyleSheet(QString::fromLatin1(kPressedSheet));
    // The content moves one pixel right and down while held. The margins
    // before the press are kept and put back at the release, so that a
    // margin that cannot shrink below 0 does not make the content creep.
    const QMargins m = contentsMargins();
    if (!m_marginsBeforePress) {
        m_marginsBeforePress = m;
        setContentsMargins(m.left() + 1, m.top() + 1, m.right() - 1, m.bottom() - 1);
    }
    QWidget::mousePressEvent(event);
}

void TalkModeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    setStyleSheet(QString::fromLatin1(kReleasedSheet));
    if (m_marginsBeforePress) {
        setContentsMargins(*m_marginsBeforePress);
        m_marginsBeforePress.reset();
    }
    emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void TalkModeWidget::enterEvent(QEvent* event)
{
    setStyleSheet(QString::fromLatin1(kHoverSheet));
    QWidget::enterEvent(event);
}

void TalkModeWidget::leaveEvent(QEvent* event)
{
    setStyleSheet(QString());
    QWidget::leaveEvent(event);
}

void TalkModeWidget::paintEvent(QPaintEvent* event)
{
    // Lets the style sheet's border image paint on a plain widget.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
