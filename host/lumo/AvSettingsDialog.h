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

private slots:
    void saveChoices();

private:
    std::unique_ptr<Ui::AvSettingsDialog> ui;
};

} // namespace lumo
