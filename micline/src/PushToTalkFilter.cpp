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

PushToTalkFilter::PushToTalkFilter(QObject* parent) : QObject(parent), m_key(Qt::Key_F2) {}

PushToTalkFilter::~PushToTalkFilter() = default;

void PushToTalkFilter::setKey(int key)
{
    m_key = key;
}

void PushToTalkFilter::setMouseButton(Qt::MouseButton button)
{
    m_button = button;
}

bool PushToTalkFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees every event of the application, also those sent to
    // objects being built or destroyed: the receiver is looked at only for
    // the key and mouse events it handles. Every such event of the window
    // system reaches a window first, once; the copies passed on to widgets
    // and their parents are not counted again.
    bool pressed = false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_key == 0 || key->key() != m_key || (key->modifiers() & Qt::AltModifier)) {
            return false;
        }
        pressed = event->type() == QEvent::KeyPress;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_button == Qt::NoButton || mouse->button() != m_button) {
            return false;
        }
        pressed = event->type() == QEvent::MouseButtonPress;
        break;
    }
    default:
        return false;
    }
    if (watched->isWindowType()) {
        report(pressed);
    }
    return false;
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
