#include "RecentWidget.h"

#include "ElidedText.h"
#include "Hall.h"
#include "LumoListWidget.h"
#include "PlainText.h"
#include "ShowDataManager.h"
#include "StyleSheetFile.h"
#include "ui_RecentItemWidget.h"
#include "ui_RecentWidget.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidgetItem>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

constexpr int kRowDataRole = -1;
const char* const kNameDark = "font: 12px \"微软雅黑\"; color:#333333";
const char* const kGrey = "font: 12px \"微软雅黑\"; color:#999999";
const char* const kWhite = "font: 12px \"微软雅黑\"; color:#ffffff";

const char* const kPopupSheet =
    "QScrollBar:vertical{margin:0px;border:0;width:12px;background-color:#ffffff;}"
    "QScrollBar:vertical:hover{background-color:#f2f2f2;}"
    "QScrollBar::handle{background-color:#c8c8c8;border:1px solid "
    "#ffffff;border-radius:5px;min-height:20px;width:10px;}"
    "QScrollBar::handle:hover{background-color:#afafaf;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{width:0px;height:0px;}"
    "QWidget#RecentWidgetClass{border-image:url(:/Hall/bg_record) 51 50 35 50 stretch stretch;"
    "border-width:3em 1em 1em 1em;}";

} // namespace

RecentItemWidget::RecentItemWidget(QWidget* parent, Qt::WindowFlags flags)
    : LumoItemListWidget(parent, flags), ui(std::make_unique<Ui::RecentItemWidgetClass>())
{
    ui->setupUi(this);
    m_recPicLabel = ui->m_recPicLabel;
    m_achNameLabel = ui->m_achNameLabel;
    m_broIconLab = ui->m_broIconLab;
    m_broStateLabel = ui->m_broStateLabel;
    m_chnIDLabel = ui->m_chnIDLabel;

    ShowPlayIcon(QStringLiteral(":/Hall/but_zplay_nor"));
    m_achNameLabel->setStyleSheet(QLatin1String(kNameDark));
    // The name takes the row's width beside the picture, no more: drawn for
    // a wider row, it ran past the row's edge, and a long name was cut
    // there before its "…".
    m_achNameLabel->setMinimumWidth(0);
    m_broStateLabel->setStyleSheet(QLatin1String(kGrey));
    m_chnIDLabel->setStyleSheet(QLatin1String(kGrey));
}

RecentItemWidget::~RecentItemWidget() = default;

void RecentItemWidget::ShowPlayIcon(const QString& path)
{
    const QPixmap picture(path);
    if (picture.isNull()) {
        m_broIconLab->clear();
        return;
    }
    m_broIconLab->setFixedSize(picture.size());
    m_broIconLab->setPixmap(picture);
    m_broIconLab->setMask(picture.mask());
}

void RecentItemWidget::SetRecChnInfo(const CHANNEL_INFO& info)
{
    const QString fallback = QStringLiteral(":/Hall/pic_nor");
    QImage image(info.m_strPicPath.isEmpty() ? fallback : info.m_strPicPath);
    if (image.isNull())
        image = QImage(fallback);
    if (!image.isNull()) {
        const QPixmap picture =
            QPixmap::fromImage(image.scaled(58, 45, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_recPicLabel->setFixedSize(picture.size());
        m_recPicLabel->setPixmap(picture);
    } else {
        // Without even the fallback picture the row shows an empty frame.
        m_recPicLabel->clear();
    }
    // A name longer than the row ends with "…" (whole in the row's tool tip).
    ElidedText::show(m_achNameLabel, info.m_strChannelName);
    setToolTip(PlainText::toolTip(info.m_strChannelName));
    m_broIconLab->setVisible(info.m_bChannelFlag1);
    m_broStateLabel->setVisible(info.m_bChannelFlag1);
    m_chnIDLabel->setText(QStringLiteral("ID:%1").arg(info.m_nChannelID));
    m_nChannelID = qint64(info.m_nChannelID);
}

QColor RecentItemWidget::HoverColor()
{
    return QColor(119, 130, 152);
}

void RecentItemWidget::enterEvent(QEvent* event)
{
    if (!IsSelected() && GetListItem()) {
        // A row without a background of its own rests white: the colour of
        // an empty brush is black, which the row would keep after the mouse;
        // nor does a row still lit from before rest in its highlight. The
        // base remembers the same resting colour, before the highlight is on.
        const QBrush resting = GetListItem()->background();
        const bool plain = resting.style() == Qt::NoBrush || resting.color() == GetCurItemBgColor();
        m_rememberedColor = plain ? QColor(255, 255, 255, 255) : resting.color();
        SetOldItemBgColor(m_rememberedColor);
        GetListItem()->setBackground(GetCurItemBgColor());
        m_achNameLabel->setStyleSheet(QLatin1String(kWhite));
        m_broStateLabel->setStyleSheet(QLatin1String(kWhite));
        m_chnIDLabel->setStyleSheet(QLatin1String(kWhite));
        ShowPlayIcon(QStringLiteral(":/Hall/image/but_zplay_hot.png"));
    }
    LumoItemListWidget::enterEvent(event);
}

void RecentItemWidget::leaveEvent(QEvent* event)
{
    if (!m_rememberedColor.isValid())
        m_rememberedColor = QColor(255, 255, 255, 255);
    if (GetListItem()) {
        GetListItem()->setBackground(m_rememberedColor);
        m_achNameLabel->setStyleSheet(QLatin1String(kNameDark));
        m_broStateLabel->setStyleSheet(QLatin1String(kGrey));
        m_chnIDLabel->setStyleSheet(QLatin1String(kGrey));
        ShowPlayIcon(QStringLiteral(":/Hall/but_zplay_nor"));
    }
    LumoItemListWidget::leaveEvent(event);
}

RecentWidget::RecentWidget(Hall* hall)
    : QWidget(hall), ui(std::make_unique<Ui::RecentWidgetClass>()), m_hall(hall)
{
    ui->setupUi(this);
    m_recentListWidget = ui->m_recentListWidget;
    setStyleSheet(QLatin1String(kPopupSheet));

    // A pop-up: a click anywhere else closes it and goes no further (it
    // entered the room under it), pressing its button again too.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_recentListWidget, &LumoListWidget::ItemData, this, &RecentWidget::GetItemData);
    StyleSheetFile::apply(this, QStringLiteral(":/qss/hallqss"));
    resize(288, 342);

    // Without rooms the pop-up says so instead of showing a blank panel.
    m_emptyNote = new QLabel(QStringLiteral("暂无最近浏览的房间"), this);
    m_emptyNote->setObjectName(QStringLiteral("m_emptyNote"));
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setStyleSheet(QLatin1String(kGrey));
    ui->innerLayout->addWidget(m_emptyNote);
    UpdateEmptyNote();
}

void RecentWidget::UpdateEmptyNote()
{
    const bool empty = m_recentListWidget->count() == 0;
    m_emptyNote->setVisible(empty);
    m_recentListWidget->setVisible(!empty);
}

RecentWidget::~RecentWidget() = default;

LumoListWidget* RecentWidget::GetListWidget()
{
    m_recentListWidget->verticalScrollBar()->setSingleStep(20);
    return m_recentListWidget;
}

void RecentWidget::AddItem(int row, const CHANNEL_INFO& info)
{
    auto* item = new RecentItemWidget(nullptr); // the list takes it over
    item->SetRecChnInfo(info);
    item->SetCurItemBgColor(RecentItemWidget::HoverColor());
    m_recentListWidget->InsertItem(row, item);
    m_recentListWidget->SetItemData(row, QVariant(qint64(info.m_nChannelID)), kRowDataRole);
    UpdateEmptyNote();
}

void RecentWidget::UpdateItem(int row, const CHANNEL_INFO& info)
{
    if (auto* item = qobject_cast<RecentItemWidget*>(m_recentListWidget->GetItemWidget(row)))
        item->SetRecChnInfo(info);
    m_recentListWidget->SetItemData(row, QVariant(qint64(info.m_nChannelID)), kRowDataRole);
}

void RecentWidget::RemoveRow(int row)
{
    m_recentListWidget->RemoveItem(row);
    UpdateEmptyNote();
}

void RecentWidget::SetListSelColor(const QColor& colour)
{
    m_recentListWidget->SetSelItemColor(colour);
}

void RecentWidget::GetItemData(int nRow)
{
    // The list's own data accessor reads ints; the row keeps the whole id.
    const auto* row = qobject_cast<RecentItemWidget*>(m_recentListWidget->GetItemWidget(nRow));
    if (!row) {
        return;
    }
    const qint64 id = row->ChannelId();
    ShowDataManager* data = ShowDataManager::instance();
    if (data->currentChannelId() != 0 && quint64(id) == data->currentChannelId()) {
        // The room that is open: back to it, as its link in the lobby does.
        // Leaving it to enter it again would take the anchor off her
        // microphone, her viewers' pictures down and her chat away.
        hide();
        m_hall->ReturnChannel();
        return;
    }
    if (data->currentChannelId() != 0) {
        // Another room while one is open: it is left first and the chosen
        // one entered after; the pop-up stays until the lobby hides it.
        data->m_nPendingChannelId = id;
        m_hall->CloseRecWidget();
        return;
    }
    hide();
    emit Single_EnterChn(id);
}

void RecentWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QWidget::paintEvent(event);
}
