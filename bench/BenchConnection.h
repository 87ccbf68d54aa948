#pragma once

// A library connection for the network benchmarks: no keep-alive thread and
// no start-up line, so that nothing but the measured work goes through it.

#include "transport/CKoraSocket.h"

namespace netbench {

class BenchConnection : public kora::CKoraSocket
{
public:
    BenchConnection() : CKoraSocket("bench") {}

protected:
    void keepAliveLoop() override {}
    const char* keepAliveStartedText() const override { return ""; }
};

} // namespace netbench
