/*
 * Stores the channel's name and online count in members and turns them into label text only while
 * painting, so a setter alone changes nothing on screen until a repaint. The two update slots pull
 * their values from the data manager and request that repaint. A right click sizes the borrowed
 * menu to its visible entries and pops it up.
 */
#include "ChannelWidget.h"

#include "ShowDataManager.h"
#include "ui_ChannelWidget.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>

namespace {

const QString kChannelPicture = QStringLiteral(":/SceneAudienceWidget/ico_channel");

} // namespace

ChannelWidget::ChannelWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::ChannelWidgetClass>())
{
    ui->setupUi(this);
    // The channel's name comes from the server: shown as text, never as markup.
    ui->m_chnNameLabel->setTextFormat(Qt::PlainText);
    ui->m_chnPicBtn->setNorPic(kChannelPicture);
    ui->m_chnPicBtn->setEntPic(kChannelPicture);
    ui->m_chnPicBtn->setPrePic(kChannelPicture);
    InitChannelInfo();
}

// Defined here, where the form class is complete, because unique_ptr needs the full type to delete
// it.
ChannelWidget::~ChannelWidget() = default;

void ChannelWidget::SetChannelName(QString name)
{
    m_strChannelName = std::move(name);
}

void ChannelWidget::SetOnlineUserCount(int count)
{
    m_nOnlineUserCount = count;
}

void ChannelWidget::SetChannelMenu(QMenu* menu)
{
    m_channelMenu = menu;
}

void ChannelWidget::InitChannelInfo()
{
    m_nOnlineUserCount = 0;
    m_strChannelName.clear();
    ui->m_chnNameLabel->clear();
    ui->m_chnProNumLabel->setText(QStringLiteral("(0)"));
    // Both widths start equal, so only a later change of width alters the label's minimum width in
    // paintEvent.
    m_nLastWidth = width();
    m_nCurWidth = width();
}

void ChannelWidget::UpdateChannelInfo(int nChannelID)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    const CHANNEL_INFO channel = data->currentChannelInfo();
    // The notification carries the id as a 32-bit value: compare the bits
    // it can hold, so that a room with a larger id still gets its name.
    if (static_cast<quint32>(nChannelID) != static_cast<quint32>(channel.m_nChannelID)) {
        return;
    }
    SetChannelName(channel.m_strChannelName);
    update();
}

void ChannelWidget::UpdateOnlineUserCount()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    const qint64 count = data->onlineUserCount();
    // Clamped before narrowing to int: 3000000000 becomes INT_MAX and a negative count becomes 0.
    SetOnlineUserCount(static_cast<int>(qBound<qint64>(0, count, INT_MAX)));
    update();
}

void ChannelWidget::mousePressEvent(QMouseEvent* event)
{
    // The QPointer turns null when the menu is deleted elsewhere, so a later click shows nothing.
    if (event->button() == Qt::RightButton && m_channelMenu) {
        int visible = 0;
        for (const QAction* action : m_channelMenu->actions()) {
            if (action->isVisible()) {
                ++visible;
            }
        }
        // Hidden entries take no height: 3 visible entries of 5 give 3 * 28 = 84 pixels. Counted
        // at each click, since visibility may change in between.
        m_channelMenu->setFixedSize(kMenuWidth, visible * kMenuEntryHeight);
        m_channelMenu->popup(mapToGlobal(event->pos()));
    }
    QWidget::mousePressEvent(event);
}

void ChannelWidget::paintEvent(QPaintEvent* event)
{
    m_nCurWidth = width();
    if (m_nCurWidth != m_nLastWidth) {
        // The name label follows the header's width, so that a wider header
        // shows more of a long name.
        const int minimum = ui->m_chnNameLabel->minimumWidth() + (m_nCurWidth - m_nLastWidth);
        // A header growing from 200 to 230 pixels raises a minimum of 100 to 130, and shrinking
        // back takes the 30 off again.
        ui->m_chnNameLabel->setMinimumWidth(qMax(0, minimum));
    }
    const QFontMetrics metrics(ui->m_chnNameLabel->font());
    // The member keeps the full name and only the label gets the shortened one, so a wider header
    // can bring back letters cut earlier.
    ui->m_chnNameLabel->setText(metrics.elidedText(
        m_strChannelName, Qt::ElideRight, ui->m_chnNameLabel->width(), Qt::TextShowMnemonic));
    ui->m_chnProNumLabel->setText(QStringLiteral("(%1)").arg(m_nOnlineUserCount));
    // Without this the same width difference would be added again at every paint.
    m_nLastWidth = m_nCurWidth;
    QWidget::paintEvent(event);
}
