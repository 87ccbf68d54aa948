#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class InstallManifest;
class RecordedUpdates;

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
    // Items of the installation that could not be removed (no right, in
    // use), and for each why (leftWhy, in the same order). A folder that
    // stays because it holds the user's files is not among them: its files
    // are named in `kept`.
    QStringList left;
    QStringList leftWhy;
    // The installation folder itself is gone.
    bool folderGone = false;
    // Items were left, and the uninstaller stays to be run again.
    bool uninstallerKept = false;
    // What stays in the folder that neither the installation nor its
    // programs made (the user's own files and folders, as paths relative to
    // the folder), when the folder stays.
    QStringList kept;
};

// What the installation's programs recorded writing into its run-time
// folders: the names of the logs they made in bin/log (its ".written"), and
// the files an update staged in temp/ with their digests (update.record).
struct RunTimeWrites
{
    const InstallManifest* manifest = nullptr;
    const RecordedUpdates* updates = nullptr;
    QStringList logs;
    QString folder; // the installation folder
};

// Whether the programs of the installation wrote `path` (relative to the
// installation folder) into one of its run-time folders: a log they
// recorded making, a downloaded picture, a file an update recorded staging
// that still has the recorded digest, the update program's kept copies of
// the installation's files and its journal. Anything else found there is
// the user's, also under a name the programs use.
bool WrittenByPrograms(const QString& path, const RunTimeWrites& writes);

// Whether `folder` holds an installation (a real folder with a valid
// manifest).
bool LooksInstalled(const QString& folder);

// Removes the listed files, what the programs wrote into the run-time
// folders (WrittenByPrograms) and those folders once empty, the listed
// folders once empty, the manifest (unless an item of the installation could
// not be removed), the folder itself once empty, and the folders the
// installer made above it once empty (never the home folder or one above
// it). The listed launcher folders go once empty, and only those that lie
// at or below `launcherRoot` (the menu's folder of this session) or on the
// way to it below the home folder; none when it is empty.
//
// The programs (the client, the update program, the uninstaller last) and
// the records go after everything else, and `removeLaunchers` is called
// just before them: a removal cut short leaves the uninstaller, its
// launcher and the list, and running it again finishes the removal.
Result RemoveInstallation(const QString& folder, const QString& launcherRoot = QString(),
                          const std::function<void()>& removeLaunchers = {});

} // namespace Uninstall
