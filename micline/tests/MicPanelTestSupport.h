/*
 * Gives each test one live panel and the means to feed it. The helpers write a queue, device
 * settings or a right into the state that the panel reads, and loadQueue then raises the
 * notification that makes the panel read it. The order matters: state first, then the notification
 * or the click.
 */
#pragma once

// The microphone panel under test, with access to its form's widgets.

#include "LumoMicToolButton.h"
#include "LumoPushButtonEx.h"
#include "MicOrderWidget.h"
#include "MicTestSupport.h"
#include "UserDBControl.h"

#include <QLabel>
#include <QStackedWidget>

#include <cstring>
#include <memory>

namespace mictest {

class PanelFixture : public MicFixture
{
protected:
    PanelFixture() { panel(); }
    ~PanelFixture() override { m_panel.reset(); }

    MicOrderWidget& panel()
    {
        if (!m_panel) {
            m_panel = std::make_unique<MicOrderWidget>();
        }
        return *m_panel;
    }

public:
    // Public, because tests form pointers to the accessors through MicPanelTest, which C++ refuses
    // for protected members. The name and the type must both match the form, or findChild returns
    // null.
    template <typename T> T* child(const char* name)
    {
        return panel().findChild<T*>(QString::fromLatin1(name));
    }
    LumoPushButtonEx* rob() { return child<LumoPushButtonEx>("m_robMicBtn"); }
    LumoPushButtonEx* ctrl() { return child<LumoPushButtonEx>("m_ctrlMicBtn"); }
    LumoPushButtonEx* forbid() { return child<LumoPushButtonEx>("m_disableMicBtn"); }
    LumoPushButtonEx* edit() { return child<LumoPushButtonEx>("m_editNoticeBtn"); }
    QLabel* modeLabel() { return child<QLabel>("m_micModeLab"); }
    QLabel* stateLabel() { return child<QLabel>("m_micStateLab"); }
    QLabel* hint() { return child<QLabel>("m_micFreeOrAdmin"); }
    LumoMicToolButton* typeButton() { return child<LumoMicToolButton>("m_micTypeBtn"); }
    MacListWidget* list() { return child<MacListWidget>("m_micOrdlistWidget"); }
    QStackedWidget* stack() { return child<QStackedWidget>("m_stackedWidget"); }
    // isVisible() would need the panel itself on screen; this asks only about the widget within
    // the panel.
    bool shown(QWidget* widget) { return widget->isVisibleTo(&panel()); }

protected:
    // The queue arrives (queue mode) with these users.
    void loadQueue(std::initializer_list<quint64> ids, quint64 link = 0)
    {
        setQueueIds(ids);
        // The first id is also the user on microphone 1, so the list must not be empty.
        setMicState(2, *ids.begin(), link);
        DataIntActGlobalSignal::instance()->UpDataUI_GetMicUserList();
        relayCalls().clear();
    }

    void storeDevices(const char* video, const char* audio)
    {
        UserDBControl devices;
        MEDIA_INFO media{};
        // The zeroed struct and the limit of size minus one keep the name terminated.
        std::strncpy(media.szDeviceName, video, sizeof(media.szDeviceName) - 1);
        AUDIO_INFO sound{};
        std::strncpy(sound.szMicDeviceName, audio, sizeof(sound.szMicDeviceName) - 1);
        devices.WriteVideoInfo(media);
        devices.WriteAudioInfo(sound);
    }

    void grantNoticeRight(int level)
    {
        QMutexLocker locker(&manager().m_authorityMutex);
        manager().m_authorityMap[authority_grade_vest][level] = QList<int>{40000};
    }

private:
    std::unique_ptr<MicOrderWidget> m_panel;
};

} // namespace mictest
