#include "im/ImRequestSupport.h"

#include "DataManager.h"
#include "ImSeCodeLink.h"

#include <QDateTime>

namespace detail {

namespace {

int sendThroughBridge(const ImSend& send)
{
    DataManager* const manager = DataManager::CreateInstance();
    return manager && send ? send(*manager) : 0;
}

} // namespace

int sendAndStore(ImKey key, const ImSend& send, const std::function<void(int)>& whileLocked)
{
    return ImSeCodeLink::instance()->sendAndStore(static_cast<int>(key), [&] {
        const int sequence = sendThroughBridge(send);
        if (whileLocked) {
            whileLocked(sequence);
        }
        return sequence;
    });
}

int sendOnly(const ImSend& send)
{
    return sendThroughBridge(send);
}

bool isCurrentAnswer(ImKey key, int seq)
{
    int stored = 0;
    ImSeCodeLink::instance()->GetSeCode(static_cast<int>(key), &stored);
    return stored == seq;
}

void awaitSendsNoted()
{
    // Sending and noting happen under the store's lock; taking it once is
    // enough to be behind a send under way.
    int ignored = 0;
    ImSeCodeLink::instance()->GetSeCode(static_cast<int>(ImKey::GetUserOnlineState), &ignored);
}

unsigned int nowSeconds()
{
    return static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch());
}

} // namespace detail
