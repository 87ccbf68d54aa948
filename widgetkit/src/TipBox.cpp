/*
 * Shows up to five rows of a name and a value in a small frameless window whose height follows the
 * row count. Each time it is shown it asks for the current anchor's level; the answer comes back
 * through a signal, and the slot then fills rows 1 to 3 from ShowDataManager. Filling rows does
 * not change the row count, so the owner has to call setLabsCount to make room for them.
 */
#include "TipBox.h"

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "ui_TipBox.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOption>

namespace {

constexpr int kRows = 5;

} // namespace

TipBox::TipBox(QWidget* parent, Qt::WindowFlags)
    : QWidget(parent), ui(std::make_unique<Ui::m_wdgMain>())
{
    ui->setupUi(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    // Every row starts hidden and appears once setLabPropertyAndValue fills it, so unused rows
    // show no designer text.
    const QList<QLabel*> labels = {
        ui->m_labName_1,  ui->m_labValue_1, ui->m_labName_2,  ui->m_labValue_2, ui->m_labName_3,
        ui->m_labValue_3, ui->m_labName_4,  ui->m_labValue_4, ui->m_labName_5,  ui->m_labValue_5};
    for (QLabel* label : labels) {
        label->hide();
    }
    const QString valueColour = QStringLiteral("color: rgb(103, 177, 231)");
    ui->m_labValue_1->setStyleSheet(valueColour);
    ui->m_labValue_2->setStyleSheet(valueColour);
    ui->m_labValue_3->setStyleSheet(valueColour);
    // This connection is resolved by name at run time: renaming the signal or the slot still
    // compiles, but the tip would no longer be filled.
    connect(DataIntActGlobalSignal::instance(), SIGNAL(UpdateAncLev_signle()), this,
            SLOT(UpdateAncLevInfo()));
    m_nLabsCount = 1;
    applyHeight();
}

TipBox::~TipBox() = default;

void TipBox::setLabsCount(int count)
{
    // A count outside 1 to 5 is ignored and the previous count stays in force.
    if (count < 1 || count > kRows) {
        return;
    }
    m_nLabsCount = count;
    applyHeight();
}

void TipBox::applyHeight()
{
    // 25 pixels plus 20 for each row: 1 row gives 45, 3 rows give 85 and 5 rows give 125.
    setFixedHeight(25 + 20 * m_nLabsCount);
}

void TipBox::setLabPropertyAndValue(QString name, QString value, int row)
{
    QLabel* names[kRows] = {ui->m_labName_1, ui->m_labName_2, ui->m_labName_3, ui->m_labName_4,
                            ui->m_labName_5};
    QLabel* values[kRows] = {ui->m_labValue_1, ui->m_labValue_2, ui->m_labValue_3, ui->m_labValue_4,
                             ui->m_labValue_5};
    // Rows are counted from 1, so row 1 is index 0 of the arrays; rows 0 and 6 are ignored.
    if (row < 1 || row > kRows) {
        return;
    }
    names[row - 1]->setText(name);
    values[row - 1]->setText(value);
    names[row - 1]->show();
    values[row - 1]->show();
}

void TipBox::UpdateAncLevInfo()
{
    // One copy feeds all three rows, so they show values from the same reading.
    const ANCHOR_INFO anchor = ShowDataManager::instance()->currentAnchorInfo();
    setLabPropertyAndValue(QStringLiteral("主播成长等级:"),
                           QStringLiteral("LV%1").arg(anchor.m_nAnchorValue2), 1);
    setLabPropertyAndValue(QStringLiteral("累计成长值:"), QString::number(anchor.m_nAnchorValue3),
                           2);
    setLabPropertyAndValue(QStringLiteral("升级还需成长值:"),
                           QString::number(anchor.m_nAnchorValue4), 3);
}

void TipBox::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass paints no style sheet background by itself; drawing PE_Widget with
    // its own option does that.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    applyHeight();
}

void TipBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    DataIntActGlobalSignal::instance()->GetAncLev(
        ShowDataManager::instance()->currentAnchorInfo().m_Anchor_id);
}
