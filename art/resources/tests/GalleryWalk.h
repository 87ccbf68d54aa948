#pragma once

// Shows every window of the gallery in turn, laid out and painted once (texts
// and tips that a widget sets while it paints are there then), hands it to
// `check` and hides it again; returns how many windows there were.

#include "Gallery.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

inline int forEachGalleryWindow(Gallery& gallery,
                                const std::function<void(const Gallery::Window&)>& check)
{
    int windows = 0;
    for (const Gallery::Window& window : gallery.windows()) {
        if (!window.widget)
            continue;
        SCOPED_TRACE(window.name.toStdString());
        ++windows;
        window.widget->show();
        window.widget->grab();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.widget->grab();
        check(window);
        window.widget->hide();
    }
    return windows;
}
