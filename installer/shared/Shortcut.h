#pragma once

#include <QString>

// Writes a launcher (a desktop entry file) at `linkPath` that starts
// `target` in `workDir`; its name is the link file's base name and its
// comment the description. Replaces an earlier one. False when it cannot be
// written.
bool CreateShortcut(const QString& target, const QString& linkPath, const QString& workDir,
                    const QString& description);

namespace ShortcutText {
// A value of a desktop entry file, with its escapes.
QString desktopEntryString(const QString& value);
// One program path as the Exec key's single argument: quoted, with the
// characters the shell would read escaped, then as a desktop entry string.
QString desktopEntryExec(const QString& program);
} // namespace ShortcutText
