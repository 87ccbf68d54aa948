#pragma once

// The checks of the two settings files beside the program, "webapi.ini" (the
// web API, the server look-up and the pictures) and "update.ini" (the
// updater). The libraries read the files themselves and skip values they
// cannot use; the desktop client checks them first so that a person learns
// in the login window, in words, what is wrong with which file and key,
// instead of the login failing without a reason.

#include <QString>
#include <QStringList>

namespace lumo {

// The problems of "webapi.ini" at `path`, each one sentence; empty when the
// file can be used. A missing or unreadable file is a problem.
QStringList checkWebApiSettings(const QString& path);
// The same for "update.ini". A missing file is no problem (the updater's
// defaults hold); an unreadable file or a bad value is.
QStringList checkUpdateSettings(const QString& path);

// Hands the page hosts of "webapi.ini" to the libraries that open pages but
// do not read the file: the anchor card's contract page lives on the lobby's
// user-centre host.
void applyPageHosts();

} // namespace lumo
