#include "PushToTalkFilter.h"

#include "DataIntActGlobalSignal.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

QPointer<PushToTalkFilter> g_installed;

void report(bool talking)
{
    if (DataIntActGlobalSignal::isInstance()) {
        DataIntActGlobalSignal::instance()->UpF2State(talking);
    }
}

} // namespace

PushToTalkFilter::PushToTalkFilter(QObject* parent) : QObject(parent), m_key(Qt::Key_F2)
{
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(kRepeatGapMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &PushToTalkFilter::stopTalking);
}

PushToTalkFilter::~PushToTalkFilter() = default;

void PushToTalkFilter::setKey(int key)
{
    m_key = key;
}

void PushToTalkFilter::setMouseButton(Qt::MouseButton button)
{
    m_button = button;
}

void PushToTalkFilter::press()
{
    // A press right after a release is the key repeating: the hold goes on.
    m_releaseTimer.stop();
    if (!m_talking) {
        m_talking = true;
        report(true);
    }
}

void PushToTalkFilter::stopTalking()
{
    m_releaseTimer.stop();
    if (m_talking) {
        m_talking = false;
        report(false);
    }
}

bool PushToTalkFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees every event of the application, also those sent to
    // objects being built or destroyed: the receiver is looked at only for
    // the key and mouse events it handles. Every such event of the window
    // system reaches a window first, once; the copies passed on to widgets
    // and their parents are not counted again.
    switch (event->type()) {
    case QEvent::ApplicationDeactivate:
        // The release of a key held while the focus leaves goes elsewhere.
        stopTalking();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_key == 0 || key->key() != m_key || (key->modifiers() & Qt::AltModifier) ||
            !watched->isWindowType()) {
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            press();
        } else if (!key->isAutoRepeat() && m_talking) {
            m_releaseTimer.start();
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_button == Qt::NoButton || mouse->button() != m_button || !watched->isWindowType()) {
            return false;
        }
        // A mouse button does not repeat: its release ends the hold at once.
        if (event->type() == QEvent::MouseButtonPress) {
            press();
        } else {
            stopTalking();
        }
        return false;
    }
    default:
        return false;
    }
}

PushToTalkFilter* PushToTalkFilter::installOnApplication()
{
    if (!g_installed && QCoreApplication::instance()) {
        g_installed = new PushToTalkFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_installed);
    }
    return g_installed;
}

void PushToTalkFilter::removeFromApplication()
{
    if (g_installed) {
        QCoreApplication::instance()->removeEventFilter(g_installed);
        delete g_installed;
    }
}

PushToTalkFilter* PushToTalkFilter::installed()
{
    return g_installed;
}
