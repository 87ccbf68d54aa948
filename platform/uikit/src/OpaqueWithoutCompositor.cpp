#include "OpaqueWithoutCompositor.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <memory>
#include <string>

namespace OpaqueWithoutCompositor {
namespace {

// A compositing manager owns the selection _NET_WM_CM_S<screen> of the
// screen it composes: that is how window managers tell each other.
bool compositingManagerOwnsScreen()
{
    int screen = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screen), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get())) {
        // Qt reached the display, we did not: assume nothing composes.
        return false;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(connection.get(),
                              xcb_intern_atom(connection.get(), 1,
                                              static_cast<uint16_t>(name.size()), name.c_str()),
                              nullptr),
        &free);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        // Nobody ever asked for the name: no compositing manager has run.
        return false;
    }
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(
            connection.get(), xcb_get_selection_owner(connection.get(), atom->atom), nullptr),
        &free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

class ShowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->testAttribute(Qt::WA_TranslucentBackground)) {
                // Asked only for the translucent windows, and only when they
                // are shown: a compositing manager may come or go meanwhile.
                prepare(widget, translucencyShown());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool translucencyShown()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    return compositingManagerOwnsScreen();
}

void prepare(QWidget* window, bool shown)
{
    if (!window || !window->testAttribute(Qt::WA_TranslucentBackground)) {
        return;
    }
    if (!shown) {
        // The window's own paint comes on top of the fill, so its shadow
        // band and rounded content still show, now against the palette's
        // colour.
        // A translucent window also skips its system background, which is
        // where the fill is painted.
        window->setAttribute(Qt::WA_NoSystemBackground, false);
        window->setAutoFillBackground(true);
    }
}

void install()
{
    auto* app = QCoreApplication::instance();
    static const QString kName = QStringLiteral("OpaqueWithoutCompositor");
    if (!app || app->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* watch = new ShowWatch(app);
    watch->setObjectName(kName);
    app->installEventFilter(watch);
}

} // namespace OpaqueWithoutCompositor
