/*
 * Stores the selected video and audio devices in an INI file and converts between the fixed char
 * arrays of the info structures and the QString values of QSettings. Each read or write opens its
 * own QSettings on m_file, so the path is what the calls share. Reads clear the output first and
 * return false when no device name is stored; writes create the folder, sync and return the
 * resulting status.
 */
#include "UserDBControl.h"

#include "FixedText.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstring>

namespace {

const char* const kVideoFlag = "video/flag";
const char* const kVideoDevice = "video/device";
const char* const kMicDevice = "audio/microphone";
const char* const kSpeakerDevice = "audio/speaker";

using kora::copyBounded;

// The scan stops after N bytes, so an array filled to its last byte without a terminator is not
// read past its end.
template <size_t N> QString fieldText(const char (&field)[N])
{
    return QString::fromLocal8Bit(field, static_cast<int>(qstrnlen(field, N)));
}

} // namespace

UserDBControl::UserDBControl() : m_file(DefaultSettingsFile()) {}

UserDBControl::UserDBControl(const QString& settingsFile) : m_file(settingsFile) {}

QString UserDBControl::DefaultSettingsFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    return QDir(folder).filePath(QStringLiteral("devices.ini"));
}

bool UserDBControl::ReadVideoInfo(MEDIA_INFO& info) const
{
    // Cleared before the lookup, so a caller that gets false holds zeros instead of old values.
    std::memset(&info, 0, sizeof(info));
    const QSettings settings(m_file, QSettings::IniFormat);
    if (!settings.contains(QLatin1String(kVideoDevice))) {
        return false;
    }
    // The flag is cut to one byte, so a stored 257 reads as 1; a missing flag reads as 0.
    info.nFlag = static_cast<unsigned char>(settings.value(QLatin1String(kVideoFlag)).toUInt());
    copyBounded(info.szDeviceName,
                settings.value(QLatin1String(kVideoDevice)).toString().toLocal8Bit());
    return true;
}

bool UserDBControl::ReadAudioInfo(AUDIO_INFO& info) const
{
    std::memset(&info, 0, sizeof(info));
    const QSettings settings(m_file, QSettings::IniFormat);
    // One stored name is enough for success; the other then reads as an empty string.
    if (!settings.contains(QLatin1String(kMicDevice)) &&
        !settings.contains(QLatin1String(kSpeakerDevice))) {
        return false;
    }
    copyBounded(info.szMicDeviceName,
                settings.value(QLatin1String(kMicDevice)).toString().toLocal8Bit());
    copyBounded(info.szSpeakerDeviceName,
                settings.value(QLatin1String(kSpeakerDevice)).toString().toLocal8Bit());
    return true;
}

bool UserDBControl::WriteVideoInfo(const MEDIA_INFO& info)
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(QLatin1String(kVideoFlag), static_cast<uint>(info.nFlag));
    settings.setValue(QLatin1String(kVideoDevice), fieldText(info.szDeviceName));
    // Writes the file now rather than in the destructor, so the status below covers the write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool UserDBControl::WriteAudioInfo(const AUDIO_INFO& info)
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(QLatin1String(kMicDevice), fieldText(info.szMicDeviceName));
    settings.setValue(QLatin1String(kSpeakerDevice), fieldText(info.szSpeakerDeviceName));
    settings.sync();
    return settings.status() == QSettings::NoError;
}
