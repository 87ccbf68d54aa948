/*
 * Shows a nick name beside an intimacy value and reports the pointer's entry with the row and
 * column from SetCell. SetInfo keeps the whole nick name; each paint fits the name label to the
 * cell and shortens the name again.
 */
#include "AnchorInfoWidget.h"

#include "CardText.h"
#include "ui_AnchorInfoWidget.h"

namespace {

// Room left of the nick name besides the intimacy column.
constexpr int kNickNameInset = 40;

} // namespace

AnchorInfoWidget::AnchorInfoWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::AnchorInfoWidget>())
{
    ui->setupUi(this);
    ui->m_nicknameLabel->resize(140, 30);
    ui->m_intimacyLabel->setAlignment(Qt::AlignLeft);
}

AnchorInfoWidget::~AnchorInfoWidget() = default;

void AnchorInfoWidget::SetCell(int row, int col)
{
    m_nRow = row;
    m_nCol = col;
}

void AnchorInfoWidget::SetInfo(QString nickName, QString intimacy)
{
    m_strNickName = nickName;
    m_strIntimacy = intimacy;
    showNickName();
    ui->m_intimacyLabel->setText(m_strIntimacy);
}

// Starts from the kept name, not from the label's text, so a shortened name grows back when the
// cell widens.
void AnchorInfoWidget::showNickName()
{
    ui->m_nicknameLabel->setText(cards::detail::elidedForLabel(ui->m_nicknameLabel, m_strNickName,
                                                               ui->m_nicknameLabel->width()));
}

void AnchorInfoWidget::enterEvent(QEvent* event)
{
    emit CellEntered(m_nRow, m_nCol);
    QWidget::enterEvent(event);
}

void AnchorInfoWidget::paintEvent(QPaintEvent* event)
{
    // The name takes what the cell leaves beside the intimacy column.
    ui->m_nicknameLabel->resize(width() - ui->widget->width() - kNickNameInset,
                                ui->m_nicknameLabel->height());
    // Must follow the resize: a cell 300 wide with a column of 100 leaves the name 160.
    showNickName();
    QWidget::paintEvent(event);
}
