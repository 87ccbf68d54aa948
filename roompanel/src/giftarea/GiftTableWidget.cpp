/*
 * Fills a fixed grid with one gift cell per catalogue entry and keeps the pictures, tips and
 * selection of those cells current. A catalogue signal rebuilds the whole grid and starts the
 * missing picture downloads, which later write their paths into whatever cells exist by then.
 * Hovering a cell or changing the gift count rewrites the tip from the gift's count presets and
 * effects. Cells carry the catalogue key under which their gift is looked up again, and remembered
 * cell pointers hold only until the next rebuild.
 */
#include "giftarea/GiftTableWidget.h"

#include "BackgroundDownload.h"
#include "DataIntActGlobalSignal.h"
#include "GiftLabel.h"
#include "GiftTableItems.h"
#include "GlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "ui_GiftTableWidget.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

namespace {

// The ninth row is kept at height 0, so 8 * 4 = 32 cells are visible; kShownRows has to stay one
// less than this.
constexpr int kRows = 9;
constexpr int kColumns = 4;
constexpr int kCell = 35;
constexpr int kShownRows = 8;

// Yields an empty map when there is no data manager, so callers simply find no gift and need no
// null check of their own.
QMap<int, GIFT_INFO> catalogue()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return {};
    }
    return data->giftCatalogue();
}

} // namespace

GiftTableWidget::GiftTableWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::GiftTableWidget>())
{
    ui->setupUi(this);
    m_pTable = ui->tableWidget;
    // Rows shrink to 0 (the last one), below the style's minimum.
    m_pTable->verticalHeader()->setMinimumSectionSize(0);
    m_pTable->setRowCount(kRows);
    m_pTable->setColumnCount(kColumns);
    // Loops over the table's own row and column counts, so both must be set before this call.
    InitTableSize();
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        connect(hub, &DataIntActGlobalSignal::UpDataUI_GetGift_signle, this,
                &GiftTableWidget::slot_UpdateUI_GetGift);
    }
}

GiftTableWidget::~GiftTableWidget() = default;

void GiftTableWidget::InitTableSize()
{
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        m_pTable->setRowHeight(row, row == m_pTable->rowCount() - 1 ? 0 : kCell);
    }
    for (int column = 0; column < m_pTable->columnCount(); ++column) {
        m_pTable->setColumnWidth(column, kCell);
    }
    // The hidden last row is taken off again: 9 * 35 - 35 = 280, exactly the eight rows of 35 that
    // show.
    m_pTable->setFixedHeight(m_pTable->rowCount() * kCell - kCell);
}

void GiftTableWidget::resizeEvent(QResizeEvent* /*event*/) {}

// Gives the tip its starting values: the first preset count and the first effect. With an empty
// list the matching field keeps the default of GiftInfor. The hover rule later overrides just
// these two fields.
GiftInfor GiftTableWidget::tipInfo(const GIFT_INFO& gift)
{
    GiftInfor info;
    info.animationPath = gift.m_strPicGifPath;
    info.picturePath = gift.m_strPicPath;
    info.giftId = QString::number(gift.m_nGiftId);
    info.name = gift.m_strName;
    info.firstPrice = gift.m_strLmoney;
    info.secondPrice = gift.m_strLticket;
    info.remark = gift.m_strDesc;
    if (!gift.m_listGroup.isEmpty()) {
        info.effectCount = QString::number(gift.m_listGroup.first().m_nCounts);
    }
    if (!gift.m_listEffect.isEmpty()) {
        info.effectLevel = gift.m_listEffect.first().m_strEffectName;
    }
    return info;
}

// Fits the tip to the current count. With presets 10, 50, 100, a count of 5 is raised to 10 with
// the first effect, 30 stays 30 with the first effect, and 200 is cut to 100 with the last effect.
void GiftTableWidget::applyHoverRule(const GIFT_INFO& gift, int count, GiftInfor& info)
{
    const QList<GIFT_GROUP>& presets = gift.m_listGroup;
    const QList<GIFT_EFFECT>& effects = gift.m_listEffect;
    // Without presets or effects the tip keeps the gift's own values.
    if (presets.isEmpty() || effects.isEmpty()) {
        return;
    }
    // value() returns a default effect for an index past the end, so a gift with fewer effects
    // than presets does not fail here as it would with at().
    auto effect = [&](int index) { return effects.value(index).m_strEffectName; };
    if (count <= presets.first().m_nCounts) {
        info.effectCount = QString::number(presets.first().m_nCounts);
        info.effectLevel = effect(0);
    } else if (count < presets.last().m_nCounts) {
        for (int i = 0; i + 1 < presets.size(); ++i) {
            // Both ends are inclusive and the loop runs on, so a count equal to a middle preset
            // matches twice and the later match wins: 50 among 10, 50, 100 ends with effect 1.
            if (presets.at(i).m_nCounts <= count && count <= presets.at(i + 1).m_nCounts) {
                info.effectCount = QString::number(count);
                info.effectLevel = effect(i);
            }
        }
    } else {
        info.effectCount = QString::number(presets.last().m_nCounts);
        info.effectLevel = effects.last().m_strEffectName;
    }
}

// Works on a tip that already has values. A count strictly between two neighbouring presets shows
// countText as given, with the effect of the lower neighbour; at or beyond either end the
// outermost preset is shown instead.
void GiftTableWidget::applyCountRule(const GIFT_INFO& gift, int count, const QString& countText,
                                     GiftInfor& info)
{
    const QList<GIFT_GROUP>& presets = gift.m_listGroup;
    const QList<GIFT_EFFECT>& effects = gift.m_listEffect;
    if (presets.isEmpty() || effects.isEmpty()) {
        return;
    }
    if (count <= presets.first().m_nCounts) {
        info.effectCount = QString::number(presets.first().m_nCounts);
        info.effectLevel = effects.first().m_strEffectName;
    }
    // Not an else: with a single preset and a count equal to it both blocks run, and the last
    // effect stands.
    if (count >= presets.last().m_nCounts) {
        info.effectCount = QString::number(presets.last().m_nCounts);
        info.effectLevel = effects.last().m_strEffectName;
    }
    for (int i = 0; i + 1 < presets.size(); ++i) {
        if (presets.at(i).m_nCounts < count && count < presets.at(i + 1).m_nCounts) {
            info.effectCount = countText;
            info.effectLevel = effects.value(i).m_strEffectName;
        }
    }
}

void GiftTableWidget::fetchPictures(const GIFT_INFO& gift, QObject* context,
                                    std::function<void()> arrived)
{
    const QPair<QString, QString> pictures[] = {{gift.m_strPic, gift.m_strPicPath},
                                                {gift.m_strPicGif, gift.m_strPicGifPath},
                                                {gift.m_strMpicgif, gift.m_strMpicgifPath},
                                                {gift.m_strSelectpic, gift.m_strSelectpicPath}};
    for (const auto& picture : pictures) {
        // Skips a picture that has no remote name, no local target, or is already on disk, so a
        // rebuild does not fetch existing files again.
        if (picture.first.isEmpty() || picture.second.isEmpty() ||
            QFileInfo::exists(picture.second)) {
            continue;
        }
        // In the background: the cells show the picture once it is there,
        // and the table may be rebuilt meanwhile without waiting for it.
        commonutil::downloadInBackground(WebApiSettings::imageUrl(picture.first),
                                         QFileInfo(picture.second).absolutePath(), context,
                                         [arrived](int result) {
                                             // Each picture reports separately, so arrived can run
                                             // up to four times for one gift. Any result other
                                             // than 0 leaves the cells as they are.
                                             if (result == 0 && arrived) {
                                                 arrived();
                                             }
                                         });
    }
}

void GiftTableWidget::slot_UpdateUI_GetGift()
{
    m_pTable->clearContents();
    // The cells are destroyed at once, so the remembered pointers are reset together with them,
    // before anything can read them again.
    qDeleteAll(m_cells);
    m_cells.clear();
    m_pSelected = nullptr;
    m_pHovered = nullptr;
    m_pSelectedItem = nullptr;
    const QMap<int, GIFT_INFO> gifts = catalogue();
    m_nCatalogueSize = gifts.size();
    // Advances only when a gift was placed, so the catalogue is expected to run 1, 2, 3 without
    // gaps; the first missing key leaves the remaining cells empty. Filling goes row by row: key 6
    // lands in row 1, column 1.
    int key = 1;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            m_pTable->setRowHeight(row, kCell);
            // In the last round the line above gives this row its full height, so it has to be
            // collapsed again afterwards.
            m_pTable->setRowHeight(kRows - 1, 0);
            const auto it = gifts.constFind(key);
            if (it == gifts.constEnd()) {
                continue;
            }
            const GIFT_INFO& gift = it.value();
            const QString giftId = QString::number(gift.m_nGiftId);
            // The callback captures the gift id and not the cell, because a rebuild may have
            // deleted the cell before the download ends.
            fetchPictures(gift, this, [this, giftId] { refreshPictures(giftId); });
            auto* cell = new GiftLabel(m_pTable);
            cell->SetGiftInfor(tipInfo(gift));
            cell->SetPictures(gift.m_strPicPath, gift.m_strMpicgifPath, gift.m_strSelectpicPath);
            // refreshPictures and slot_UpdatetipUI search the catalogue with this value, so
            // m_nOrder must equal the gift's map key.
            cell->m_nGiftKey = gift.m_nOrder;
            cell->m_nDownloadId = gift.m_nLmetacs;
            connect(cell, &GiftLabel::signal_clickedLabel, this,
                    &GiftTableWidget::slot_LabelSelected);
            connect(cell, &GiftLabel::signal_enterlabel, this,
                    &GiftTableWidget::slot_EnterLabelTip);
            connect(cell, &GiftLabel::LabelSelectedPath, GlobalSignal::instance(),
                    qOverload<QString>(&GlobalSignal::singal_presssPic));
            m_pTable->setCellWidget(row, column, cell);
            m_cells.append(cell);
            ++key;
            m_pTable->setColumnWidth(column, kCell);
        }
    }
    if (!m_cells.isEmpty() && m_pTable->cellWidget(0, 0) == m_cells.first()) {
        m_pSelected = m_cells.first();
        m_pSelected->SetSelected(true);
    }
    emit cellsChanged();
}

// Runs when a download has arrived. It reads the catalogue afresh and sets the paths again on the
// cells with this gift id; if the gift is gone by then, nothing happens.
void GiftTableWidget::refreshPictures(const QString& giftId)
{
    const QMap<int, GIFT_INFO> gifts = catalogue();
    for (GiftLabel* cell : m_cells) {
        const auto it = gifts.constFind(cell->m_nGiftKey);
        if (cell->giftInfo().giftId == giftId && it != gifts.constEnd()) {
            cell->SetPictures(it->m_strPicPath, it->m_strMpicgifPath, it->m_strSelectpicPath);
        }
    }
}

// The label is only compared by address and never dereferenced, so a pointer to something else
// just matches no cell.
void GiftTableWidget::slot_LabelSelected(void* label)
{
    // Limits the loop to visible cells that exist: 36 cells from 40 gifts give 32, 20 cells from
    // 20 gifts give 20.
    const int shown = qMin(m_cells.size(), qMin(m_nCatalogueSize, kShownRows * kColumns));
    for (int i = 0; i < shown; ++i) {
        m_cells.at(i)->SetSelected(false);
    }
    for (GiftLabel* cell : m_cells) {
        if (cell == label) {
            m_pSelected = cell;
            cell->SetSelected(true);
            return;
        }
    }
}

void GiftTableWidget::slot_EnterLabelTip(void* label, QString giftId)
{
    GiftLabel* hovered = nullptr;
    for (GiftLabel* cell : m_cells) {
        if (cell == label) {
            hovered = cell;
        }
    }
    if (!hovered) {
        return;
    }
    m_pHovered = hovered;
    const QMap<int, GIFT_INFO> gifts = catalogue();
    for (const GIFT_INFO& gift : gifts) {
        if (QString::number(gift.m_nGiftId) != giftId) {
            continue;
        }
        // Starts from the catalogue values, so changes made to this tip by an earlier count are
        // dropped. slot_UpdatetipUI, in contrast, edits the tip the cell already has.
        GiftInfor info = tipInfo(gift);
        ShowDataManager* data = ShowDataManager::instance();
        applyHoverRule(gift, data ? data->m_nGiftCount : 0, info);
        hovered->SetGiftInfor(info);
        return;
    }
}

void GiftTableWidget::slot_UpdatetipUI(QString /*giftId*/, QString countText)
{
    const QMap<int, GIFT_INFO> gifts = catalogue();
    // Text that is not a number becomes 0. The count is applied to all the visible cells,
    // whichever gift it was sent for.
    const int count = countText.toInt();
    const int shown = qMin(m_cells.size(), qMin(m_nCatalogueSize, kShownRows * kColumns));
    for (int i = 0; i < shown; ++i) {
        GiftLabel* cell = m_cells.at(i);
        const auto it = gifts.constFind(cell->m_nGiftKey);
        if (it == gifts.constEnd()) {
            continue;
        }
        GiftInfor info = cell->giftInfo();
        applyCountRule(it.value(), count, countText, info);
        cell->SetGiftInfor(info);
    }
}

void GiftTableWidget::slot_TableItemSelected(GiftTableItemWidget* item)
{
    for (int row = 0; row < kShownRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // The cast gives null for an empty place and for the GiftLabel cells built above, so
            // only GiftTableItemWidget cells are touched.
            if (auto* cell =
                    qobject_cast<GiftTableItemWidget*>(m_pTable->cellWidget(row, column))) {
                cell->m_bSelected = false;
            }
        }
    }
    m_pSelectedItem = item;
    // A null item is allowed and just clears the selection.
    if (item) {
        item->m_bSelected = true;
    }
}
