/*
 * Dresses a window in a mark, a sheet and an icon, and tests for the same three. Sheet and icon
 * come from resources compiled into the library, and the sheet is read again on each call.
 */
#include "HostLook.h"

#include "StyleSheetFile.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kSheetPath = ":/HostLook/host.qss";
const char* const kIconPath = ":/HostLook/icon";

} // namespace

const char* const HostLook::kProperty = "hostLook";

QString HostLook::styleSheet()
{
    QString sheet;
    StyleSheetFile::read(QLatin1String(kSheetPath), &sheet);
    return sheet;
}

QIcon HostLook::windowIcon()
{
    return QIcon(QLatin1String(kIconPath));
}

void HostLook::apply(QWidget* window)
{
    if (!window) {
        return;
    }
    // The mark first: the sheet's rules are matched when it is set.
    window->setProperty(kProperty, true);
    window->setStyleSheet(styleSheet());
    window->setWindowIcon(windowIcon());
    // The search covers nested children too, but only boxes that exist by now, so the form must be
    // built first.
    const auto boxes = window->findChildren<QDialogButtonBox*>();
    for (QDialogButtonBox* box : boxes) {
        const auto buttons = box->buttons();
        for (QAbstractButton* button : buttons) {
            button->setIcon(QIcon());
        }
    }
}

bool HostLook::isApplied(const QWidget* window)
{
    // Without the empty check, a marked window with no sheet would match a sheet that came back
    // empty.
    return window && window->property(kProperty).toBool() && !styleSheet().isEmpty() &&
           window->styleSheet() == styleSheet() && !window->windowIcon().isNull();
}
