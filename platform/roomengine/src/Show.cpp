/*
 * Builds a room window with one row, a horizontal splitter whose left column holds the user card
 * and whose right side is the empty centre. SetLeftSplittrerHeight() stores the width rule for the
 * left column and applies it through updateLeftRightSplitter(), which can be called again after a
 * resize to apply the same rule. Qt's parent links own every widget made here, so the destructor
 * has nothing to delete.
 */
#include "Show.h"

#include "ActiveUserInfoWidget.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

Show::Show(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("Show"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("m_leftRightSplitter"));
    m_leftColumn = new QWidget(m_splitter);
    m_leftColumn->setObjectName(QStringLiteral("m_leftColumn"));
    auto* leftLayout = new QVBoxLayout(m_leftColumn);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_userCard = new ActiveUserInfoWidget(m_leftColumn);
    m_userCard->setObjectName(QStringLiteral("m_activeUserInfoWidget"));
    leftLayout->addWidget(m_userCard);
    leftLayout->addStretch(1);
    m_centre = new QWidget(m_splitter);
    m_centre->setObjectName(QStringLiteral("m_roomCentre"));
    m_splitter->addWidget(m_leftColumn);
    m_splitter->addWidget(m_centre);
    // Index 1 is the centre: it takes the extra width when the window grows.
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter);
}

Show::~Show() = default;

ActiveUserInfoWidget* Show::GetCurUserInfoWidget() const
{
    return m_userCard;
}

void Show::SetLeftSplittrerHeight(bool fixed, int leftWidth, int top, bool collapse)
{
    Q_UNUSED(top);
    // A width of zero or less counts as not fixed, even when `fixed` is true.
    m_fixedLeft = fixed && leftWidth > 0;
    m_fixedLeftWidth = m_fixedLeft ? leftWidth : 0;
    m_splitter->setChildrenCollapsible(collapse);
    updateLeftRightSplitter();
}

void Show::OnExitChannel()
{
    ++m_exitCount;
    m_userCard->ResetActiveUserInfo();
}

void Show::setMaxingFlag()
{
    m_maxing = true;
}

void Show::updateLeftRightSplitter()
{
    const int total = qMax(m_splitter->width(), 1);
    // The left column never gets more than the whole: with 300 fixed, a total of 1000 divides as
    // 300 and 700, a total of 200 as 200 and 0.
    const int left = qMin(m_fixedLeft ? m_fixedLeftWidth : m_leftColumn->sizeHint().width(), total);
    m_splitter->setSizes({left, qMax(total - left, 0)});
}

int Show::LeftWidth() const
{
    const QList<int> sizes = m_splitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.first();
}
