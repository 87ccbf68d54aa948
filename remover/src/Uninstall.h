#pragma once

#include <QString>
#include <QStringList>

// Removes an installation: what its manifest (InstallManifest) lists and
// nothing else. Nothing is followed through a link: a link in the folder is
// removed as a link when listed, and never entered.
namespace Uninstall {

struct Result
{
    // The folder has no valid manifest (or a path in it reaches outside):
    // nothing was removed.
    bool refused = false;
    // Listed items that were removed.
    int removed = 0;
    // Listed items still there (not empty, not ours to remove, in use).
    QStringList left;
    // The installation folder itself is gone.
    bool folderGone = false;
    // What stays in the folder that the installation did not make (the
    // user's own files and folders, as paths relative to the folder), when
    // the folder stays.
    QStringList kept;
};

// Whether `folder` holds an installation (a real folder with a valid
// manifest).
bool LooksInstalled(const QString& folder);

// Removes the listed files, the run-time folders with what they hold, the
// listed folders once empty, the manifest, and the folder itself once empty.
// The listed launcher folders go once empty, and only those that lie at or
// below `launcherRoot` (the menu's folder of this session); none when it is
// empty.
Result RemoveInstallation(const QString& folder, const QString& launcherRoot = QString());

} // namespace Uninstall
