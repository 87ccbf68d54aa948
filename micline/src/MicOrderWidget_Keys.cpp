// Push-to-talk: the first panel shown in the process installs the
// application-wide key filter; stopSpeaks removes it again.

#include "MicOrderWidget.h"
#include "PushToTalkFilter.h"

namespace {

bool g_bSpeaksInstalled = false;

} // namespace

void MicOrderWidget::installSpeaks()
{
    if (g_bSpeaksInstalled) {
        return;
    }
    g_bSpeaksInstalled = PushToTalkFilter::installOnApplication() != nullptr;
}

void MicOrderWidget::stopSpeaks()
{
    if (PushToTalkFilter::installed()) {
        PushToTalkFilter::removeFromApplication();
        g_bSpeaksInstalled = false;
    }
}
