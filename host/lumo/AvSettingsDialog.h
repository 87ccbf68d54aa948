#pragma once

// The advanced audio and video settings the room asks the host for
// (DataIntActGlobalSignal's MicAVSeting): the camera, microphone and speaker,
// chosen from the device lists the audio/video control reported at start-up
// and stored through UserDBControl, where the room's media code reads them.

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class AvSettingsDialog;
}

class UserDBControl;

namespace lumo {

struct DeviceLists;

class AvSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    AvSettingsDialog(const DeviceLists& devices, QWidget* parent = nullptr);
    ~AvSettingsDialog() override;

    // Selects the stored choices.
    void loadChoices();

    // On a machine whose only devices are the engine's test devices, a kind
    // of device with no stored choice gets its test device as the choice,
    // so that the room can use them without a visit to this dialog. A choice
    // already stored (also "no camera") stays. True when one was stored.
    static bool preselectTestDevices(const DeviceLists& devices, UserDBControl& store);

private slots:
    void saveChoices();

private:
    std::unique_ptr<Ui::AvSettingsDialog> ui;
};

} // namespace lumo
