#pragma once

#include "Uninstall.h"

#include <QString>

// What the uninstaller tells the user after a removal, and the status it
// ends with.
struct RemovalReport
{
    // The box's text: what was done, the user's files kept and the items
    // left, each list named up to a few items.
    QString text;
    // Every item of a list that the text cut short (the box's details);
    // empty when the text names them all.
    QString details;
    // 0 when everything of the installation went, 3 when items are left.
    int exitCode = 0;

    static RemovalReport Of(const Uninstall::Result& result, const QString& folder);
    // The most items of a list that the text names itself.
    static constexpr int kShown = 8;
};
