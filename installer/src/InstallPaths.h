#pragma once

#include <QString>

// Where the installer puts things, relative to the installation folder F.
namespace InstallPaths {
// The folder name every installation ends in.
inline const char kProductFolder[] = "Lumo";
// F/bin/Lumo: the client; it runs in F/bin. F/Remover: the uninstaller.
inline const char kClientFolder[] = "bin";
inline const char kClientProgram[] = "Lumo";
inline const char kRemoverProgram[] = "Remover";

QString ClientProgram(const QString& installDir);
QString ClientFolder(const QString& installDir);
QString RemoverProgram(const QString& installDir);

// Joins two parts with one '/' between them.
QString Join(const QString& first, const QString& second);

// The folder to install into for a folder the user chose: the chosen folder
// itself when it is named "Lumo" (any letter case), else its sub-folder
// "Lumo" (the root "/" gives "/Lumo").
QString CompleteInstallDir(const QString& chosen);

// The default installation folder: the machine's program folder setting
// ("ProgramFilesDir" of "Software\Microsoft\Windows\CurrentVersion" in the
// settings file) followed by "Lumo"; empty when the setting cannot be read.
QString DefaultInstallDir(const QString& settingsFile);

// The folder the window starts with: DefaultInstallDir() when the setting
// can be read, else "Lumo" in the user's data folder ($XDG_DATA_HOME,
// normally ~/.local/share), which needs no special rights.
QString InitialInstallDir(const QString& settingsFile);

// Where the payload archive comes from: the one built into the program when
// there is one, else "payload.zip" beside the program. An archive from beside
// the program is only unpacked when its SHA-256 equals the digest the
// program was built with (mustVerify).
struct PayloadSource
{
    QString path;
    bool mustVerify = false;
};
PayloadSource ChoosePayload(const QString& builtIn, const QString& programFolder);

// The machine settings file: "Kora/registry.ini" in the user's configuration
// folder, else in the system's ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS); empty
// when there is none.
QString MachineSettingsFile();

} // namespace InstallPaths
