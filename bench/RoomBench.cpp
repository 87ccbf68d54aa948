/*
 * Helpers for benchmarks that need Qt without a screen: start-up argument filtering, and a timed
 * turn of the event loop.
 */
#include "RoomBench.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace roombench {

std::vector<char*> prepare(int argc, char** argv, std::initializer_list<IntFlag> flags)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        bool taken = false;
        for (const IntFlag& flag : flags) {
            const std::size_t length = std::strlen(flag.prefix);
            // What follows the prefix is the number; "--seconds=0" or text without digits ends up
            // as 1.
            if (std::strncmp(argv[i], flag.prefix, length) == 0) {
                *flag.value = std::max(1, std::atoi(argv[i] + length));
                taken = true;
                break;
            }
        }
        if (!taken) {
            rest.push_back(argv[i]);
        }
    }
    return rest;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    // Set before exec(): the timer fires only once the loop runs.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace roombench
