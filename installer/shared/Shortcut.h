#pragma once

#include <QString>

#include <vector>

// Writes a launcher (a desktop entry file) at `linkPath` that starts
// `target` in `workDir`; its name is the link file's base name and its
// comment the description. Replaces an earlier one. False when it cannot be
// written.
bool CreateShortcut(const QString& target, const QString& linkPath, const QString& workDir,
                    const QString& description);

// One launcher of an installation.
struct InstalledShortcut
{
    QString link; // the desktop entry file
    QString target;
    QString workDir;
    QString description;
};

// The three launchers of an installation in `installDir`: the client
// ("Lumo直播") on the desktop and in the menu's "Lumo" folder, and the
// uninstaller ("卸载") in that folder. The desktop and menu folders come
// from the XDG settings ($XDG_DESKTOP_DIR, $XDG_DATA_HOME/applications).
std::vector<InstalledShortcut> ShortcutsFor(const QString& installDir);

// Whether the launcher file at `link` starts a program of `installDir`, as
// CreateShortcut wrote it for that installation; a launcher of another
// installation, or one the user changed, is not.
bool ShortcutBelongsTo(const QString& link, const QString& installDir);

namespace ShortcutText {
// A value of a desktop entry file, with its escapes.
QString desktopEntryString(const QString& value);
// One program path as the Exec key's single argument: quoted, with the
// characters the shell would read escaped, then as a desktop entry string.
QString desktopEntryExec(const QString& program);
} // namespace ShortcutText
