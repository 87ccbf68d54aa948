/*
 * Keeps one set of update settings for the whole process, guarded by a mutex. The first call of
 * current lays update.ini, found beside the program, over the built-in defaults; callers get a
 * copy. apply replaces the whole set, and loadFile lays a further file over the values in force.
 */
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {

struct SettingsStore
{
    // Guards both loaded and values; hold it whenever either is touched.
    QMutex mutex;
    bool loaded = false;
    UpdateSettings::Values values = UpdateSettings::defaults();
};

SettingsStore& store()
{
    // Built on the first call, which C++ makes safe against several threads arriving together.
    static SettingsStore instance;
    return instance;
}

void readInto(const QString& path, UpdateSettings::Values* values)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("update"));
    // A key left empty keeps the value in force.
    const auto text = [&ini](const char* key, QString* target) {
        const QString value = ini.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty()) {
            *target = value;
        }
    };
    text("staticFileServer", &values->staticFileServer);
    text("downloadFolder", &values->downloadFolder);
    text("officialSite", &values->officialSite);
    text("updateProgram", &values->updateProgram);
    text("clientExecutable", &values->clientExecutable);
    while (values->staticFileServer.endsWith(QLatin1Char('/'))) {
        values->staticFileServer.chop(1);
    }
}

} // namespace

UpdateSettings::Values UpdateSettings::defaults()
{
    Values values;
    values.staticFileServer = QStringLiteral("https://static.lumo.example");
    // A per-user cache folder takes the place of a fixed drive folder.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        cache = QDir::tempPath();
    }
    values.downloadFolder = QDir::cleanPath(cache + QStringLiteral("/Lumo_Install"));
    values.officialSite = QStringLiteral("http://www.lumo.example/");
    values.clientExecutable = QStringLiteral("Lumo");
    return values;
}

UpdateSettings::Values UpdateSettings::current()
{
    SettingsStore& settings = store();
    QMutexLocker locker(&settings.mutex);
    if (!settings.loaded) {
        // Set before the file is looked for, so the lookup happens once even when there is no
        // file. The path comes from QCoreApplication, so the application object has to exist by
        // then.
        settings.loaded = true;
        const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/update.ini");
        if (QFileInfo::exists(file)) {
            readInto(file, &settings.values);
        }
    }
    return settings.values;
}

void UpdateSettings::apply(const Values& values)
{
    SettingsStore& settings = store();
    QMutexLocker locker(&settings.mutex);
    // Without this a first call of current after apply would read update.ini over the values just
    // given.
    settings.loaded = true;
    settings.values = values;
}

void UpdateSettings::resetToDefaults()
{
    apply(defaults());
}

bool UpdateSettings::loadFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return false;
    }
    // current and apply each lock the mutex themselves. It is not recursive, so holding it here
    // would deadlock.
    Values values = current();
    readInto(path, &values);
    apply(values);
    return true;
}
