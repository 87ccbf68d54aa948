#pragma once

// What the service is started with: the ports of its four listeners, the
// seed file and the media address it hands out. Read from the command line,
// optionally on top of a JSON configuration file.

#include <cstdint>
#include <string>
#include <vector>

namespace kora::localservice {

// The program's run folder when none is given, under the working folder.
constexpr const char* kDefaultRunFolder = "localservice-run";

struct ServiceOptions
{
    // Port 0 asks for an ephemeral port; the service prints the real one.
    std::uint16_t accessPort = 8001;
    std::uint16_t mtsPort = 8002;
    std::uint16_t lbPort = 8588;
    std::uint16_t webPort = 8090;
    std::string seedPath;                    // empty: the seed shipped beside the program
    std::string mediaAddress = "127.0.0.1:0"; // no media server behind this service
    // Where the service keeps its database; empty: nothing is kept (the
    // program uses kDefaultRunFolder, tests a private in-memory store).
    std::string runFolder;
    // A client connection that sends nothing for this long is closed. The
    // client's keep-alives come every 10 s (access) and 30 s (message
    // transfer).
    std::uint32_t idleTimeoutSeconds = 90;
    // The picture host's files; empty: "skin" under the working folder (the
    // program gives the "skin" folder beside itself).
    std::string pictureRoot;
    // A folder that offers a client update (UpdateOffer); empty: the update
    // check always answers that there is none.
    std::string updateFolder;
    bool help = false;
};

// Parses the arguments after the program name. Accepted: --access-port,
// --mts-port, --lb-port, --web-port, --seed, --media-address, --run-folder,
// --picture-root, --idle-timeout, --update-folder, --config (each as
// "--name value" or "--name=value") and --help. A configuration file is a
// JSON object with the keys "access_port", "mts_port", "lb_port",
// "web_port", "seed", "media_address", "run_folder", "picture_root",
// "idle_timeout" and "update_folder"; options
// on the command line win
// over it whatever their order. Throws std::invalid_argument on a mistake.
ServiceOptions parseOptions(const std::vector<std::string>& arguments);

// The text --help prints.
std::string usageText();

} // namespace kora::localservice
