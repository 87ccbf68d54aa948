/*
 * Builds paths as plain strings and changes nothing on disk. The start folder is settled in steps:
 * the settings file is located, its program folder read, and the user's data folder taken when
 * that yields nothing. An empty string means "not found" between these steps.
 */
#include "InstallPaths.h"

#include "RegistryKeyStack.h"

#include <QFile>
#include <QStandardPaths>

namespace InstallPaths {

QString Join(const QString& first, const QString& second)
{
    // Only the end of the first part is looked at: "/" and "Lumo" give "/Lumo". An empty first
    // part would also give "/Lumo", a folder at the root, so DefaultInstallDir and
    // InitialInstallDir test for empty before joining.
    if (first.endsWith(QLatin1Char('/'))) {
        return first + second;
    }
    return first + QLatin1Char('/') + second;
}

QString ClientFolder(const QString& installDir)
{
    return Join(installDir, QLatin1String(kClientFolder));
}

QString ClientProgram(const QString& installDir)
{
    return Join(ClientFolder(installDir), QLatin1String(kClientProgram));
}

QString RemoverProgram(const QString& installDir)
{
    return Join(installDir, QLatin1String(kRemoverProgram));
}

QString CompleteInstallDir(const QString& chosen)
{
    // Without a '/', lastIndexOf gives -1, so mid(0) takes the whole string.
    const QString last = chosen.mid(chosen.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.compare(QLatin1String(kProductFolder), Qt::CaseInsensitive) == 0) {
        return chosen;
    }
    return Join(chosen, QLatin1String(kProductFolder));
}

QString DefaultInstallDir(const QString& settingsFile)
{
    if (settingsFile.isEmpty()) {
        return {};
    }
    RegistryKeyStack keys(settingsFile);
    QString programFiles;
    if (!keys.Open(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"))) {
        return {};
    }
    const bool read = keys.ReadString(QStringLiteral("ProgramFilesDir"), &programFiles, 520);
    keys.Close();
    return read && !programFiles.isEmpty() ? Join(programFiles, QLatin1String(kProductFolder))
                                           : QString();
}

QString InitialInstallDir(const QString& settingsFile)
{
    const QString configured = DefaultInstallDir(settingsFile);
    if (!configured.isEmpty()) {
        return configured;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : Join(data, QLatin1String(kProductFolder));
}

PayloadSource ChoosePayload(const QString& builtIn, const QString& programFolder)
{
    if (QFile::exists(builtIn)) {
        return {builtIn, false};
    }
    // The path is returned even when no such file exists; CInstallThread::Run checks for its
    // payload file itself.
    return {Join(programFolder, QStringLiteral("payload.zip")), true};
}

QString MachineSettingsFile()
{
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                  QStringLiteral("Kora/registry.ini"));
}

} // namespace InstallPaths
