#include "PlayWidget.h"

#include "FrameMailbox.h"
#include "PlayerApiMedia.h"

#include <QPainter>
#include <QStyle>

#include <memory>

namespace {

// The engine's picture as an image that shares its pixels (B, G, R, unused
// bytes are Qt's RGB32 on this little-endian platform).
QImage imageOf(const playerapi::VideoFrame& frame)
{
    auto* keep = new std::shared_ptr<const std::vector<std::uint8_t>>(frame.pixels);
    return QImage(
        frame.pixels->data(), frame.width, frame.height, frame.width * 4, QImage::Format_RGB32,
        [](void* data) {
            delete static_cast<std::shared_ptr<const std::vector<std::uint8_t>>*>(data);
        },
        keep);
}

// Where a picture of `size` is drawn in `area`: as large as fits with its
// proportions kept, centred.
QRect pictureArea(const QSize& size, const QRect& area)
{
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                               size.scaled(area.size(), Qt::KeepAspectRatio), area);
}

bool usable(const playerapi::VideoFrame& frame)
{
    return frame.pixels && frame.width > 0 && frame.height > 0 &&
           frame.pixels->size() >= std::size_t(frame.width) * std::size_t(frame.height) * 4;
}

} // namespace

PlayWidget::PlayWidget(QWidget* parent)
    : QWidget(parent), m_mailbox(std::make_unique<playview::detail::FrameMailbox>())
{
    setUpdatesEnabled(false);
    // Runs on a streaming thread of the engine with the sink registry
    // locked: it only parks the picture and, when none was waiting, posts
    // one call to the GUI thread, which the destructor's clear outlives (a
    // posted call dies with its receiver).
    playerapi::setWindowSink(EngineWindow(), [this](const playerapi::VideoFrame& frame) {
        if (usable(frame) && m_mailbox->put(frame)) {
            QMetaObject::invokeMethod(
                this, [this] { showLatestPicture(); }, Qt::QueuedConnection);
        }
    });
}

PlayWidget::~PlayWidget()
{
    playerapi::clearWindowSink(EngineWindow());
}

void* PlayWidget::EngineWindow() const
{
    return const_cast<PlayWidget*>(this);
}

void PlayWidget::showLatestPicture()
{
    std::optional<playerapi::VideoFrame> frame = m_mailbox->take();
    if (!frame) {
        return;
    }
    m_picture = imageOf(*frame);
    setUpdatesEnabled(true);
    update();
}

void PlayWidget::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull()) {
        return;
    }
    // The picture keeps its proportions whatever the widget's share of the
    // row; the bands beside it are black, as around a picture on a screen.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect picture = pictureArea(m_picture.size(), rect());
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(picture, m_picture);
}

void PlayWidget::SetHost(bool host)
{
    m_bHost = host;
}

bool PlayWidget::IsHost() const
{
    return m_bHost;
}

void PlayWidget::SetUserId(quint64 userId)
{
    m_userId = static_cast<qint64>(userId);
}

bool PlayWidget::GetUserId(quint64& userId) const
{
    if (m_userId == -1) {
        return false;
    }
    userId = static_cast<quint64>(m_userId);
    return true;
}

void PlayWidget::SetHandle(void* handle)
{
    m_handle = handle;
}

void* PlayWidget::GetHandle() const
{
    return m_handle;
}

void PlayWidget::SetRecording(bool recording)
{
    m_bRecording = recording;
}

bool PlayWidget::IsRecording() const
{
    return m_bRecording;
}
