// kora-localservice: the service's access server, message transfer server,
// load balancer and web API on 127.0.0.1, for the client's tests and for
// running the client on one machine.

#include "LocalService.h"
#include "ServiceOptions.h"
#include "seed/SeedStore.h"

#include <Poco/Exception.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The program's folder with a trailing "/", or "" when unknown.
std::string programFolder()
{
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return std::string();
    }
    std::string folder(path, static_cast<std::size_t>(length));
    folder.resize(folder.rfind('/') + 1);
    return folder;
}

// The seed shipped beside the program (copied there by the build), else the
// one in the source tree.
std::string defaultSeedPath()
{
    const std::string beside = programFolder() + "localservice-seed.json";
    if (!programFolder().empty() && ::access(beside.c_str(), R_OK) == 0) {
        return beside;
    }
    return KORA_LOCALSERVICE_SOURCE_SEED;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kora::localservice;
    ServiceOptions options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "kora-localservice: " << e.what() << '\n' << usageText();
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.pictureRoot.empty()) {
        // The artwork build fills the skin folder beside the programs.
        options.pictureRoot = programFolder() + "skin";
    }

    // Every thread the service starts inherits this mask, so the two stop
    // signals reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        const std::string seedPath = options.seedPath.empty() ? defaultSeedPath() : options.seedPath;
        // A seed that cannot be read leaves no run folder behind.
        SeedStore seed = SeedStore::fromFile(seedPath);
        if (options.runFolder.empty()) {
            options.runFolder = kDefaultRunFolder;
        }
        std::filesystem::create_directories(options.runFolder);
        LocalService service(std::move(seed), options);
        service.start();
        for (const std::string& line : service.listenerLines()) {
            std::cout << line << '\n';
        }
        std::cout << "ready" << std::endl;

        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::cerr << "kora-localservice: stopping on signal " << signal << '\n';
        service.stop();
    } catch (const Poco::Exception& e) {
        std::cerr << "kora-localservice: " << e.displayText() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "kora-localservice: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
