#include "RecentWidget.h"

#include "Hall.h"
#include "LobbyStyle.h"
#include "LumoListWidget.h"
#include "ShowDataManager.h"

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
    : LumoItemListWidget(parent, flags)
{
    setObjectName(QStringLiteral("RecentItemWidgetClass"));
    setFixedSize(235, 68);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->setContentsMargins(10, 10, 0, 10);
    m_recPicLabel = new QLabel(QStringLiteral("TextLabel"), this);
    m_recPicLabel->setObjectName(QStringLiteral("m_recPicLabel"));
    m_recPicLabel->setFixedSize(58, 45);
    row->addWidget(m_recPicLabel);
    auto* column = new QVBoxLayout();
    column->setSpacing(10);
    m_achNameLabel = new QLabel(this);
    m_achNameLabel->setObjectName(QStringLiteral("m_achNameLabel"));
    m_achNameLabel->setMinimumWidth(182);
    m_achNameLabel->setMargin(0);
    column->addWidget(m_achNameLabel);
    auto* line = new QHBoxLayout();
    line->setSpacing(4);
    m_broIconLab = new QLabel(this);
    m_broIconLab->setObjectName(QStringLiteral("m_broIconLab"));
    m_broIconLab->setFixedSize(16, 16);
    m_broStateLabel = new QLabel(QStringLiteral("正在播放"), this);
    m_broStateLabel->setObjectName(QStringLiteral("m_broStateLabel"));
    m_broStateLabel->setMaximumWidth(50);
    m_chnIDLabel = new QLabel(QStringLiteral("ID:12345"), this);
    m_chnIDLabel->setObjectName(QStringLiteral("m_chnIDLabel"));
    m_chnIDLabel->setMinimumSize(16, 16);
    m_chnIDLabel->setTextFormat(Qt::PlainText);
    m_achNameLabel->setTextFormat(Qt::PlainText);
    line->addWidget(m_broIconLab);
    line->addWidget(m_broStateLabel);
    line->addWidget(m_chnIDLabel);
    column->addLayout(line);
    row->addLayout(column);

    ShowPlayIcon(QStringLiteral(":/Hall/but_zplay_nor"));
    m_achNameLabel->setStyleSheet(QLatin1String(kNameDark));
    m_broStateLabel->setStyleSheet(QLatin1String(kGrey));
    m_chnIDLabel->setStyleSheet(QLatin1String(kGrey));
}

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
    m_achNameLabel->setText(info.m_strChannelName);
    setToolTip(info.m_strChannelName.toHtmlEscaped());
    m_broIconLab->setVisible(info.m_bChannelFlag1);
    m_broStateLabel->setVisible(info.m_bChannelFlag1);
    m_chnIDLabel->setText(QStringLiteral("ID:%1").arg(info.m_nChannelID));
}

void RecentItemWidget::enterEvent(QEvent* event)
{
    if (!IsSelected() && GetListItem()) {
        m_rememberedColor = GetListItem()->background().color();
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

RecentWidget::RecentWidget(Hall* hall) : QWidget(hall), m_hall(hall)
{
    setObjectName(QStringLiteral("RecentWidgetClass"));
    setMinimumSize(250, 360);
    setMaximumSize(306, 372);
    setStyleSheet(QLatin1String(kPopupSheet));
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(8, 18, 8, 10);
    auto* inner = new QHBoxLayout();
    inner->setSpacing(6);
    inner->setContentsMargins(0, 0, 0, 0);
    m_recentListWidget = new LumoListWidget(this);
    m_recentListWidget->setObjectName(QStringLiteral("m_recentListWidget"));
    m_recentListWidget->setMouseTracking(true);
    m_recentListWidget->setFocusPolicy(Qt::NoFocus);
    m_recentListWidget->setFrameShape(QFrame::NoFrame);
    m_recentListWidget->setSelectionMode(QAbstractItemView::NoSelection);
    inner->addWidget(m_recentListWidget);
    outer->addLayout(inner);

    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_recentListWidget, SIGNAL(ItemData(int)), this, SLOT(GetItemData(int)));
    LobbyStyle::applySheet(this, QStringLiteral(":/qss/hallqss"));
    resize(288, 342);
}

LumoListWidget* RecentWidget::GetListWidget()
{
    m_recentListWidget->verticalScrollBar()->setSingleStep(20);
    return m_recentListWidget;
}

void RecentWidget::AddItem(int row, const CHANNEL_INFO& info)
{
    auto* item = new RecentItemWidget(nullptr); // the list takes it over
    item->SetRecChnInfo(info);
    item->SetCurItemBgColor(QColor(119, 130, 152));
    m_recentListWidget->InsertItem(row, item);
    m_recentListWidget->SetItemData(row, QVariant(qint64(info.m_nChannelID)), kRowDataRole);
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
}

void RecentWidget::SetListSelColor(const QColor& colour)
{
    m_recentListWidget->SetSelItemColor(colour);
}

void RecentWidget::GetItemData(int nRow)
{
    const int id = m_recentListWidget->GetItemData(nRow, kRowDataRole);
    ShowDataManager* data = ShowDataManager::instance();
    if (data->currentChannelId() != 0) {
        data->m_nPendingChannelId = id;
        m_hall->CloseRecWidget();
        return;
    }
    emit Single_EnterChn(id);
    hide();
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
