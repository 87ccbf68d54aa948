#include "PlayWidget.h"

#include "PlayerApiMedia.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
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

} // namespace

PlayWidget::PlayWidget(QWidget* parent) : QWidget(parent)
{
    setUpdatesEnabled(false);
}

PlayWidget::~PlayWidget()
{
    detachFromEngine();
}

bool PlayWidget::event(QEvent* event)
{
    // The engine is given the native window id, which exists from the
    // first request for it on; that is when pictures can be addressed to it.
    if (event->type() == QEvent::WinIdChange) {
        detachFromEngine();
        attachToEngine();
    }
    return QWidget::event(event);
}

void PlayWidget::attachToEngine()
{
    if (!internalWinId()) {
        return;
    }
    m_engineWindow = reinterpret_cast<void*>(internalWinId());
    // Runs on a thread of the engine with the registry locked; the widget is
    // reached only through the queued call, which the destructor's detach
    // outlives.
    playerapi::setWindowSink(m_engineWindow, [this](const playerapi::VideoFrame& frame) {
        if (!frame.pixels) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, frame] {
                m_picture = imageOf(frame);
                setUpdatesEnabled(true);
                update();
            },
            Qt::QueuedConnection);
    });
}

void PlayWidget::detachFromEngine()
{
    if (m_engineWindow) {
        playerapi::clearWindowSink(m_engineWindow);
        m_engineWindow = nullptr;
    }
}

void PlayWidget::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull()) {
        return;
    }
    // The picture keeps its proportions whatever the widget's share of the
    // row; the bands beside it are black, as around a picture on a screen.
    QPainter painter(this);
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
