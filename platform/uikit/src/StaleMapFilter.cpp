#include "StaleMapFilter.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace WindowActivation {
namespace {

// Whether the X window is that of a top-level window of the program that is
// hidden now.
bool isHiddenTopLevel(xcb_window_t id)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Only windows with a platform window have an id; winId() would
        // create one for the others.
        if (window->handle() && static_cast<xcb_window_t>(window->winId()) == id) {
            return !window->isVisible();
        }
    }
    return false;
}

} // namespace

StaleMapFilter::StaleMapFilter()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->installNativeEventFilter(this);
    }
}

StaleMapFilter::~StaleMapFilter()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->removeNativeEventFilter(this);
    }
}

bool StaleMapFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) {
        return false;
    }
    const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
    // The window's own report (StructureNotify), the one Qt acts on; a
    // parent's report of a child (SubstructureNotify) is left alone, and so
    // are child windows, which stay mapped while their top-level is hidden
    // and get no new notice when it is shown again.
    if (map->event != map->window) {
        return false;
    }
    return isHiddenTopLevel(map->window);
}

} // namespace WindowActivation
