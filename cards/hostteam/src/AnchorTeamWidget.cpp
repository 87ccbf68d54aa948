/*
 * Shows the supporter team as a two-column table, rank beside member, and rebuilds it when the hub
 * signal announces a new list. UpdateAnchorTeamInfo copies the members under the list's mutex,
 * empties the table and hands them to InsertItem one at a time. InsertItem and DeleteItem both
 * renew the rank column through SetContriIndex and tell the moved cell widgets their new rows,
 * because those widgets report the pointer with a row number they hold themselves. Hover and click
 * colour the table items of a row; m_nEnterRow and m_nClickRow remember which row to put back to
 * rest, with -1 for none.
 */
#include "AnchorTeamWidget.h"

#include "AnchorIndexWidget.h"
#include "AnchorInfoWidget.h"
#include "CardText.h"
#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "StyleSheetFile.h"
#include "ui_AnchorTeamWidget.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QScrollBar>
#include <QVector>

#include <algorithm>
#include <utility>

namespace {

const char* const kStyleSheet = ":/Qss/anchorteamwidgetqss";
const char* const kMedalPictures[] = {":/AnchorTeamWidget/pic_no.1", ":/AnchorTeamWidget/pic_no.2",
                                      ":/AnchorTeamWidget/pic_no.3"};
const char* const kBackupPicture = ":/AnchorTeamWidget/pic_backupforces_nor";
const char* const kHelpPicture = ":/AnchorTeamWidget/pic_help1";
// Must equal the number of entries in kMedalPictures: SetContriIndex indexes that array with every
// row below this value.
constexpr int kMedalRows = 3;
constexpr int kRowHeight = 25;
constexpr int kRankColumnWidth = 24;
constexpr int kMemberColumnWidth = 233;
// Room the member column leaves for the rank column, with and without the
// vertical scroll bar.
constexpr int kMemberInsetWithScrollBar = 36;
constexpr int kMemberInset = 23;
// Rows that fit without scrolling.
constexpr int kVisibleRows = 5;

} // namespace

AnchorTeamWidget::AnchorTeamWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::AnchorTeamWidgetClass>())
{
    ui->setupUi(this);

    m_bgColor = QColor(250, 250, 250);
    SetBgColor(m_bgColor);
    m_defItemColor = QColor(250, 250, 250);
    m_selItemColor = QColor(206, 237, 250);
    m_actItemColor = QColor(221, 242, 250);
    m_nEnterRow = -1;
    m_nClickRow = -1;

    // These connections are by name, so the compiler does not check them: renaming a slot, or
    // respelling the hub signal, makes connect fail at run time with only a warning.
    connect(ui->m_contriTableWidget, SIGNAL(cellEntered(int, int)), this,
            SLOT(CellEntered(int, int)));
    connect(ui->m_contriTableWidget, SIGNAL(cellClicked(int, int)), this,
            SLOT(CellClicked(int, int)));
    connect(ui->m_acrProblemBtn, SIGNAL(clicked()), this, SLOT(TeamProgram()));
    // The hub may emit from a worker thread. The automatic connection then queues the slot, so the
    // widgets are only touched in the panel's own thread.
    connect(DataIntActGlobalSignal::instance(), SIGNAL(UpDataUI_GetSupportTeams_signle()), this,
            SLOT(UpdateAnchorTeamInfo()));

    InitTableWidget();
    SetSelItemColor(m_selItemColor);

    ui->m_ancBackLabel->setStyleSheet(QStringLiteral("color:#51B6ED;"));
    ui->m_acrBackupBtn->setNorPic(QString::fromLatin1(kBackupPicture));
    ui->m_acrBackupBtn->setEntPic(QString::fromLatin1(kBackupPicture));
    ui->m_acrBackupBtn->setPrePic(QString::fromLatin1(kBackupPicture));
    ui->m_acrProblemBtn->setNorPic(QString::fromLatin1(kHelpPicture));
    ui->m_acrProblemBtn->setEntPic(QString::fromLatin1(kHelpPicture));
    ui->m_acrProblemBtn->setPrePic(QString::fromLatin1(kHelpPicture));
    ui->m_acrProblemBtn->setToolTip(
        QStringLiteral("勾选直播时通知后，点心增长亲密度，亲密度越高排名越高！"));

    SetStyleSheet(QString::fromLatin1(kStyleSheet));
    ui->m_contriTableWidget->setShowGrid(true);
    SetStyleSheet(QString::fromLatin1(kStyleSheet));
}

AnchorTeamWidget::~AnchorTeamWidget() = default;

void AnchorTeamWidget::InitTableWidget()
{
    ui->m_contriTableWidget->setFocusPolicy(Qt::NoFocus);
    // The style's default minimum section size would widen the rank column.
    ui->m_contriTableWidget->horizontalHeader()->setMinimumSectionSize(0);
    ui->m_contriTableWidget->setColumnWidth(0, kRankColumnWidth);
    ui->m_contriTableWidget->setColumnWidth(1, kMemberColumnWidth);
}

// Puts one member at `row` and brings everything that depends on row numbers up to date: rank
// column, cells below, scroll bar. The icon is not used.
void AnchorTeamWidget::InsertItem(int row, QIcon /*icon*/, QString nickName, QString intimacy)
{
    QTableWidget* table = ui->m_contriTableWidget;
    table->insertRow(row);
    const int count = table->rowCount();
    // The whole rank column is renewed, not just this row. Inserting at row 0 makes the former
    // first row second, so its medal has to change too.
    SetContriIndex(count);

    QTableWidgetItem* item = table->item(row, 1);
    const bool placed = item != nullptr;
    if (!placed) {
        // The item carries no text, as the cell widget shows the member. It is needed for the
        // row's background and for the selection test in CellEntered and CellClicked.
        item = new QTableWidgetItem; // owned by the table once placed below
    }
    auto* cell = new AnchorInfoWidget(this); // the table takes it over as cell widget
    cell->SetCell(row, 1);
    cell->SetInfo(nickName, intimacy);
    connect(cell, SIGNAL(CellEntered(int, int)), this, SLOT(CellEntered(int, int)));
    table->setCellWidget(row, 1, cell);
    table->setRowHeight(row, kRowHeight);
    if (!placed) {
        table->setItem(row, 1, item);
    }

    // Rows below an insertion moved down: their cells report their new rows.
    for (int i = row + 1; i < count; ++i) {
        if (auto* below = qobject_cast<AnchorInfoWidget*>(table->cellWidget(i, 1))) {
            below->SetCell(i, 1);
        }
    }

    // Decided after the row is in: the fifth member still leaves the bar off, the sixth turns it
    // on. In a rebuild the last insertion therefore settles the policy.
    if (count > kVisibleRows) {
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    } else {
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    table->update();
}

// Removes one row and closes the gap in ranks and cell rows. For a row outside the table removeRow
// does nothing, and the rest only repeats the current numbering.
void AnchorTeamWidget::DeleteItem(int row)
{
    QTableWidget* table = ui->m_contriTableWidget;
    table->removeRow(row);
    const int count = table->rowCount();
    // Rows below the removed one moved up: their cells report their new rows.
    for (int i = std::max(row, 0); i < count; ++i) {
        if (auto* below = qobject_cast<AnchorInfoWidget*>(table->cellWidget(i, 1))) {
            below->SetCell(i, 1);
        }
    }
    SetContriIndex(count);
}

int AnchorTeamWidget::GetTableWidgetRowCount()
{
    return ui->m_contriTableWidget->rowCount();
}

// Empties the table and forgets the hovered and clicked rows; otherwise the next hover or click
// would recolour a row of the new team that merely has the old number.
void AnchorTeamWidget::ResetAnchorTeam()
{
    m_nEnterRow = -1;
    m_nClickRow = -1;
    QTableWidget* table = ui->m_contriTableWidget;
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        table->removeRow(row);
    }
    table->clear();
}

// Fills column 0 for rows 0 to count - 1: a medal for the first three, the number i + 1 for the
// others, so row 3 reads "4". Both callers pass the current row count, so setRowCount changes
// nothing for them.
void AnchorTeamWidget::SetContriIndex(int count)
{
    QTableWidget* table = ui->m_contriTableWidget;
    table->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        QTableWidgetItem* item = table->item(i, 0);
        const bool placed = item != nullptr;
        if (!placed) {
            item = new QTableWidgetItem; // owned by the table once placed below
        }
        if (i < kMedalRows) {
            // A new medal is made on each pass, because a row may have moved to another rank.
            // setCellWidget deletes the widget it replaces.
            auto* medal = new AnchorIndexWidget(this); // the table takes it over
            medal->SetCell(i, 0);
            medal->SetIndexPic(QString::fromLatin1(kMedalPictures[i]));
            medal->setFixedSize(22, 24);
            connect(medal, SIGNAL(CellEntered(int, int)), this, SLOT(CellEntered(int, int)));
            table->setCellWidget(i, 0, medal);
        } else {
            item->setText(QStringLiteral("%1").arg(i + 1));
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        }
        if (!placed) {
            table->setItem(i, 0, item);
        }
    }
}

// An invalid colour is ignored and the one held stays. The new colour shows at the next paint.
void AnchorTeamWidget::SetBgColor(QColor color)
{
    if (color.isValid()) {
        m_bgColor = color;
    }
}

void AnchorTeamWidget::SetDefItemColor(QColor color)
{
    m_defItemColor = color;
}

// An invalid colour keeps the one held, but the rule is still written again. Each call puts one
// more rule in front of the table's sheet; 206, 237, 250 gives "#CEEDFA".
void AnchorTeamWidget::SetSelItemColor(QColor color)
{
    if (color.isValid()) {
        m_selItemColor = color;
    }
    const QString rule =
        QString::asprintf("QTableWidget{selection-background-color:#%02X%02X%02X;}",
                          m_selItemColor.red(), m_selItemColor.green(), m_selItemColor.blue());
    ui->m_contriTableWidget->setStyleSheet(rule + ui->m_contriTableWidget->styleSheet());
}

void AnchorTeamWidget::SetActItemColor(QColor color)
{
    m_actItemColor = color;
}

void AnchorTeamWidget::SetStyleSheet(QString path)
{
    StyleSheetFile::apply(this, path);
}

// Colours both cells of a row or neither. item() returns null for a row outside the table, so -1
// and rows that no longer exist are harmless here.
void AnchorTeamWidget::colourRow(int row, const QColor& color)
{
    QTableWidget* table = ui->m_contriTableWidget;
    QTableWidgetItem* rank = table->item(row, 0);
    QTableWidgetItem* member = table->item(row, 1);
    if (rank && member) {
        rank->setBackground(color);
        member->setBackground(color);
    }
}

// The row left goes back to the rest colour even if it is selected. A selected row that is entered
// is not given the hover colour.
void AnchorTeamWidget::CellEntered(int nRow, int nCol)
{
    QTableWidget* table = ui->m_contriTableWidget;
    if (table->item(m_nEnterRow, 0)) {
        colourRow(m_nEnterRow, m_defItemColor);
    }
    QTableWidgetItem* item = table->item(nRow, nCol);
    if (item && !item->isSelected()) {
        colourRow(nRow, m_actItemColor);
    }
    m_nEnterRow = nRow;
}

// The previous row is reset first, so clicking the same row twice ends with the selected colour.
// The selection was already made by the press when the click is reported.
void AnchorTeamWidget::CellClicked(int nRow, int nCol)
{
    QTableWidget* table = ui->m_contriTableWidget;
    if (table->item(m_nClickRow, 0)) {
        colourRow(m_nClickRow, m_defItemColor);
    }
    QTableWidgetItem* item = table->item(nRow, nCol);
    if (item && item->isSelected()) {
        colourRow(nRow, m_selItemColor);
    }
    m_nClickRow = nRow;
}

void AnchorTeamWidget::AnchorMusic()
{
    DeleteItem(1);
}

void AnchorTeamWidget::TeamProgram() {}

void AnchorTeamWidget::UpdateAnchorTeamInfo()
{
    ShowDataManager* data = ShowDataManager::instance();
    // The members are copied under the list's mutex, so the data layer cannot
    // change the list while it is read; the rows are then built without
    // holding it, so its callback worker never waits for the widgets.
    QVector<std::pair<QString, QString>> members;
    {
        QMutexLocker locker(&data->m_supportTeamMutex);
        // Capping here also bounds the time the lock is held: of 64 members only the first
        // kMaxMembers are copied.
        const int count = std::min(int(data->m_supportTeamList.size()), kMaxMembers);
        members.reserve(count);
        for (int i = 0; i < count; ++i) {
            const SUPPORTGRP_INFO& member = data->m_supportTeamList.at(i);
            members.append({member.m_strNickName, QString::number(member.m_nIntimateValue)});
        }
    }

    QTableWidget* table = ui->m_contriTableWidget;
    // From the last row up, so that no remaining row changes its number during the loop.
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        table->removeRow(row);
    }
    table->clear();
    // Each member is appended at the end, so the rows keep the list's order and no earlier cell
    // has to move.
    for (int i = 0; i < members.size(); ++i) {
        InsertItem(i, QIcon(QString()), members.at(i).first, members.at(i).second);
    }
}

void AnchorTeamWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    QWidget::mousePressEvent(event);
}

void AnchorTeamWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void AnchorTeamWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setBrush(QBrush(m_bgColor, Qt::SolidPattern));
    // The rectangle starts one pixel outside and is drawn one pixel beyond its size, so the pen's
    // outline falls outside the widget on all sides. In a panel 294 pixels wide the right outline
    // lies at x = 294, past the last pixel 293.
    painter.drawRect(rect().adjusted(-1, -1, 0, 0));

    QTableWidget* table = ui->m_contriTableWidget;
    const int inset =
        table->verticalScrollBar()->isVisible() ? kMemberInsetWithScrollBar : kMemberInset;
    // The member column follows the table here, at each paint: a table 260 pixels wide gives 237,
    // or 224 with the scroll bar. Setting an unchanged width has no effect, so this does not cause
    // endless repaints.
    table->setColumnWidth(1, table->width() - inset);
    QWidget::paintEvent(event);
}
