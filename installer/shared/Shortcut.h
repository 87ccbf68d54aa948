#pragma once

#include <QString>

#include <vector>

// Writes a launcher (a desktop entry file) at `linkPath` that starts
// `target` in `workDir`; its name is the link file's base name, its comment
// the description and its icon the picture file `icon` (none when empty).
// Replaces an earlier one. False when it cannot be written.
bool CreateShortcut(const QString& target, const QString& linkPath, const QString& workDir,
                    const QString& description, const QString& icon = QString());

// One launcher of an installation.
struct InstalledShortcut
{
    QString link; // the desktop entry file
    QString target;
    QString workDir;
    QString description;
    QString icon; // the product's picture in the installation folder
    // The launcher's folder is the installation's own (the menu's "Lumo"
    // folder): made when missing. Any other folder (the desktop) is the
    // user's: when it is missing, the launcher is not written.
    bool ownFolder = false;
};

// The product's picture in an installation folder, named by the launchers.
QString ProductIconOf(const QString& installDir);

// The three launchers of an installation in `installDir`: the client
// ("Lumo直播") on the desktop and in the menu's "Lumo" folder, and the
// uninstaller ("卸载") in that folder. The desktop and menu folders come
// from the XDG settings ($XDG_DESKTOP_DIR, $XDG_DATA_HOME/applications).
std::vector<InstalledShortcut> ShortcutsFor(const QString& installDir);

// Whether the launcher file at `link` starts a program of `installDir`, as
// CreateShortcut wrote it for that installation, under that launcher's name
// or a numbered one of it (NumberedLink); a launcher of another
// installation, or one the user changed, is not.
bool ShortcutBelongsTo(const QString& link, const QString& installDir);

// The name a launcher of a second installation takes when the first one's
// holds the plain name: "Lumo直播 (2).desktop" for `number` 2, in the same
// folder.
QString NumberedLink(const QString& link, int number);
// The highest number NumberedLink is tried with.
constexpr int kMaxNumberedLink = 20;

// The installation folder whose program the launcher at `link` starts, when
// it is a launcher an installation wrote (ShortcutBelongsTo); empty for any
// other file.
QString InstallationOfLauncher(const QString& link);

// Where the launcher `shortcut` of the installation in `installDir` is to be
// written: its own name when that may be written (ShortcutMayBeWritten);
// when another installation's launcher holds the name, a numbered name of
// its own (this installation's from an earlier run, else the first free
// one). Empty when a file of the user's holds the name: that launcher is
// not written.
QString LinkToWrite(const InstalledShortcut& shortcut, const QString& installDir);

// Whether a launcher of the installation in `installDir` may be written at
// `link`: nothing is there yet, or this installation's own launcher from an
// earlier run (ShortcutBelongsTo). A file the user had there is theirs, and
// a link would have the launcher written wherever it points: both are left
// alone.
bool ShortcutMayBeWritten(const QString& link, const QString& installDir);

// Removes the launchers of ShortcutsFor(installDir), under their own or a
// numbered name, that still start that installation (ShortcutBelongsTo),
// and nothing else: not their folders,
// which are the user's (the desktop) or listed in the manifest when the
// installer made them. Returns the number removed.
int RemoveShortcutsOf(const QString& installDir);

namespace ShortcutText {
// A value of a desktop entry file, with its escapes.
QString desktopEntryString(const QString& value);
// One program path as the Exec key's single argument: quoted, with the
// characters the shell would read escaped, then as a desktop entry string.
QString desktopEntryExec(const QString& program);
} // namespace ShortcutText
