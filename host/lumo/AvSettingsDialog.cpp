/*
 * Lets the user pick a camera, microphone and speaker by name and keeps the picks in
 * UserDBControl. The constructor fills the boxes from the reported devices and then selects the
 * stored names; accepting the dialog writes all three back. Names are stored as local 8-bit text
 * in fixed char fields, so both directions convert. A separate static step can fill in choices
 * before any dialog exists.
 */
#include "AvSettingsDialog.h"

#include "HostLook.h"
#include "LumoApp.h"
#include "PlayerApiMedia.h"
#include "UserDBControl.h"
#include "ui_AvSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include <cstring>

namespace lumo {

namespace {

// The camera entry that means "use no camera", as the stored choice spells it.
const char* const kNoCamera = "禁止使用";

// Copies at most N - 1 bytes and ends them with a zero. The limit counts encoded bytes, not
// characters: with N = 8, a 10-byte name keeps its first 7 and the zero goes to index 7.
template <std::size_t N> void storeName(char (&field)[N], const QString& name)
{
    const QByteArray bytes = name.toLocal8Bit();
    const std::size_t length = qMin<std::size_t>(static_cast<std::size_t>(bytes.size()), N - 1);
    std::memcpy(field, bytes.constData(), length);
    field[length] = '\0';
}

// The test device of a kind when it is the only device of that kind.
bool onlyTheTestDevice(const QStringList& list, const char* testName)
{
    return list.size() == 1 && list.first() == QString::fromUtf8(testName);
}

// A name that is not in the list, such as that of an unplugged device, leaves the selection as it
// was.
void select(QComboBox* box, const QString& name)
{
    const int index = box->findText(name);
    if (index >= 0) {
        box->setCurrentIndex(index);
    }
}

} // namespace

AvSettingsDialog::AvSettingsDialog(const DeviceLists& devices, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::AvSettingsDialog>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("m_avSettingsDialog"));
    // This entry must stay first: saveChoices() takes index 0 to mean no camera.
    ui->m_cameraBox->addItem(QString::fromUtf8(kNoCamera));
    ui->m_cameraBox->addItems(devices.cameras);
    ui->m_micBox->addItems(devices.microphones);
    ui->m_speakerBox->addItems(devices.speakers);
    // The program loads no Qt translation: the buttons are named here.
    ui->m_buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    ui->m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    HostLook::apply(this);
    connect(ui->m_buttons, &QDialogButtonBox::accepted, this, &AvSettingsDialog::saveChoices);
    connect(ui->m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes after the boxes are filled, since only a listed name can be selected.
    loadChoices();
}

AvSettingsDialog::~AvSettingsDialog() = default;

void AvSettingsDialog::loadChoices()
{
    const UserDBControl store;
    MEDIA_INFO video{};
    if (store.ReadVideoInfo(video)) {
        select(ui->m_cameraBox, QString::fromLocal8Bit(video.szDeviceName));
    }
    AUDIO_INFO audio{};
    if (store.ReadAudioInfo(audio)) {
        select(ui->m_micBox, QString::fromLocal8Bit(audio.szMicDeviceName));
        select(ui->m_speakerBox, QString::fromLocal8Bit(audio.szSpeakerDeviceName));
    }
}

void AvSettingsDialog::saveChoices()
{
    UserDBControl store;
    MEDIA_INFO video{};
    // Only a real camera, index 1 or higher, sets the flag; the "no camera" text is still stored
    // as the name below.
    video.nFlag = ui->m_cameraBox->currentIndex() > 0 ? 1 : 0;
    storeName(video.szDeviceName, ui->m_cameraBox->currentText());
    store.WriteVideoInfo(video);
    AUDIO_INFO audio{};
    storeName(audio.szMicDeviceName, ui->m_micBox->currentText());
    storeName(audio.szSpeakerDeviceName, ui->m_speakerBox->currentText());
    store.WriteAudioInfo(audio);
    accept();
}

bool AvSettingsDialog::preselectTestDevices(const DeviceLists& devices, UserDBControl& store)
{
    bool stored = false;
    MEDIA_INFO video{};
    // The "no camera" entry is stored as a non-empty name, so it counts as a choice and is left
    // alone.
    if ((!store.ReadVideoInfo(video) || video.szDeviceName[0] == '\0') &&
        onlyTheTestDevice(devices.cameras, playerapi::kTestCamera)) {
        video.nFlag = 1;
        storeName(video.szDeviceName, QString::fromUtf8(playerapi::kTestCamera));
        stored = store.WriteVideoInfo(video) || stored;
    }
    AUDIO_INFO audio{};
    // Both audio names share one record, so it is read first: writing a new microphone then keeps
    // the stored speaker.
    store.ReadAudioInfo(audio);
    bool audioChanged = false;
    if (audio.szMicDeviceName[0] == '\0' &&
        onlyTheTestDevice(devices.microphones, playerapi::kTestMicrophone)) {
        storeName(audio.szMicDeviceName, QString::fromUtf8(playerapi::kTestMicrophone));
        audioChanged = true;
    }
    if (audio.szSpeakerDeviceName[0] == '\0' &&
        onlyTheTestDevice(devices.speakers, playerapi::kTestSpeaker)) {
        storeName(audio.szSpeakerDeviceName, QString::fromUtf8(playerapi::kTestSpeaker));
        audioChanged = true;
    }
    if (audioChanged) {
        // The write stands before the || so that it runs even when the camera was already stored.
        stored = store.WriteAudioInfo(audio) || stored;
    }
    return stored;
}

} // namespace lumo
