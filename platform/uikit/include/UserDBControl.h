#pragma once

#include "UiKitExport.h"

#include <QString>

// The stored video device choice: a flag byte, then the device name as
// zero-terminated 8-bit text (local encoding). "禁止使用" or an empty name
// means no camera is to be used.
struct MEDIA_INFO
{
    unsigned char nFlag;
    char szDeviceName[255];
};
static_assert(sizeof(MEDIA_INFO) == 256, "MEDIA_INFO is 256 bytes");

// The stored audio device choices: microphone first, then the speaker, each
// as zero-terminated 8-bit text (local encoding); empty when none is stored.
struct AUDIO_INFO
{
    char szMicDeviceName[256];
    char szSpeakerDeviceName[256];
};

// Reads and writes the user's device choices. They live in an INI file: the
// one given to the constructor, or "devices.ini" in the application's
// configuration folder. Names longer than their field are cut to fit.
class UIKIT_EXPORT UserDBControl
{
public:
    UserDBControl();
    explicit UserDBControl(const QString& settingsFile);

    // Fill the record (always zeroed first); true when a choice is stored.
    bool ReadVideoInfo(MEDIA_INFO& info) const;
    bool ReadAudioInfo(AUDIO_INFO& info) const;
    // Store the record's choices; true when the file was written.
    bool WriteVideoInfo(const MEDIA_INFO& info);
    bool WriteAudioInfo(const AUDIO_INFO& info);

    QString SettingsFile() const { return m_file; }
    static QString DefaultSettingsFile();

private:
    QString m_file;
};
