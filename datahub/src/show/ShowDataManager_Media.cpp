// Relays to the audio/video side.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"

// Passes both calls straight to the global signal hub, with no state checked or kept.
void ShowDataManager::RestartAVServer()
{
    DataIntActGlobalSignal::instance()->ReconnectAVServer();
}

void ShowDataManager::DestroyPlayWidget()
{
    DataIntActGlobalSignal::instance()->DestroyPlayWidget();
}
