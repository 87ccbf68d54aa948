/*
 * Turns the command line, and a JSON configuration file when one is named, into a ServiceOptions.
 * Arguments are first only collected as name and value pairs; the file's values are then applied,
 * and the command line's after them, so that the later assignment wins. Both sources pass through
 * the same function that checks a value and stores it, so a key in the file obeys the same rules
 * as its option. Mistakes are thrown as std::invalid_argument.
 */
#include "ServiceOptions.h"

#include "util/JsonText.h"

#include <json/json.h>

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace kora::localservice {
namespace {

// Accepts only text that is a decimal number from end to end. "80a" is refused because parsing
// stops before the end, "65536" by the range check, and a number too large for unsigned by the
// error code. A sign or leading blank is refused too, since std::from_chars skips neither. 0
// passes.
std::uint16_t parsePort(const std::string& name, const std::string& text)
{
    unsigned value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()
        || value > 65535) {
        throw std::invalid_argument(name + " needs a port number from 0 to 65535, not \"" + text
                                    + "\"");
    }
    return static_cast<std::uint16_t>(value);
}

// Takes the name without its dashes and puts them back for messages, so a bad access_port in the
// file is reported as --access-port. A repeated name overwrites the earlier value, which is what
// makes the order of calls decide.
void apply(ServiceOptions& options, const std::string& name, const std::string& value)
{
    if (name == "access-port") {
        options.accessPort = parsePort("--" + name, value);
    } else if (name == "mts-port") {
        options.mtsPort = parsePort("--" + name, value);
    } else if (name == "lb-port") {
        options.lbPort = parsePort("--" + name, value);
    } else if (name == "web-port") {
        options.webPort = parsePort("--" + name, value);
    } else if (name == "seed") {
        options.seedPath = value;
    } else if (name == "idle-timeout") {
        const std::uint16_t seconds = parsePort("--" + name, value);
        // parsePort lets 0 through, so it is refused separately here.
        if (seconds == 0) {
            throw std::invalid_argument("--idle-timeout needs 1 to 65535 seconds");
        }
        options.idleTimeoutSeconds = seconds;
    } else if (name == "run-folder") {
        // An empty runFolder means that nothing is kept, so it cannot be asked for by an empty
        // value, only by leaving the option out.
        if (value.empty()) {
            throw std::invalid_argument("--run-folder needs a folder");
        }
        options.runFolder = value;
    } else if (name == "picture-root") {
        options.pictureRoot = value;
    } else if (name == "update-folder") {
        options.updateFolder = value;
    } else if (name == "media-address") {
        if (value.find(':') == std::string::npos) {
            throw std::invalid_argument("--media-address needs the form address:port");
        }
        options.mediaAddress = value;
    } else {
        // A configuration file with a "config" or "help" key ends here too: parseOptions handles
        // those two itself and only for arguments.
        throw std::invalid_argument("unknown option --" + name);
    }
}

// The configuration file's keys, as option names.
std::map<std::string, std::string> readConfig(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::invalid_argument("cannot read the configuration file " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string document = text.str();
    Json::Value root;
    std::string errors;
    if (!parseJson(document, root, errors) || !root.isObject()) {
        throw std::invalid_argument("the configuration file " + path + " is no JSON object");
    }
    std::map<std::string, std::string> values;
    // Both spellings of a key work, since "mts_port" becomes "mts-port" and a hyphen stays as it
    // is. If a file has both, they share one entry and the one visited later stays.
    for (const std::string& key : root.getMemberNames()) {
        std::string name = key;
        for (char& c : name) {
            if (c == '_') {
                c = '-';
            }
        }
        const Json::Value& value = root[key];
        // Numbers become text again so that apply can check them like arguments: 9000 turns into
        // "9000". Negative numbers, fractions, booleans and null are refused.
        if (value.isUInt()) {
            values[name] = std::to_string(value.asUInt());
        } else if (value.isString()) {
            values[name] = value.asString();
        } else {
            throw std::invalid_argument("configuration key \"" + key + "\" needs a number or text");
        }
    }
    return values;
}

} // namespace

ServiceOptions parseOptions(const std::vector<std::string>& arguments)
{
    // Held back until the whole command line is read, because --config may come last. With
    // "--web-port 9000 --config c.json" and web_port 8090 in the file, 8090 is applied first and
    // 9000 stays.
    std::vector<std::pair<std::string, std::string>> given;
    std::string configPath;
    ServiceOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on after this, so a mistake in a later argument still throws.
            options.help = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0) {
            throw std::invalid_argument("unexpected argument \"" + argument + "\"");
        }
        std::string name = argument.substr(2);
        std::string value;
        // Only the first equals sign splits: "--seed=a=b" gives the value "a=b". "--seed=" gives
        // an empty value and leaves the next argument alone.
        const std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so "--seed --help" sets the seed
            // path to "--help".
            value = arguments[++i];
        } else {
            throw std::invalid_argument("--" + name + " needs a value");
        }
        if (name == "config") {
            configPath = value;
        } else {
            given.emplace_back(name, value);
        }
    }
    if (!configPath.empty()) {
        for (const auto& entry : readConfig(configPath)) {
            apply(options, entry.first, entry.second);
        }
    }
    for (const auto& entry : given) {
        apply(options, entry.first, entry.second);
    }
    return options;
}

std::string usageText()
{
    // The defaults and names here are plain text: a change to ServiceOptions or to apply has to be
    // repeated by hand.
    return "usage: kora-localservice [options]\n"
           "  --access-port N      access server port (default 8001; 0 = any free port)\n"
           "  --mts-port N         message transfer server port (default 8002)\n"
           "  --lb-port N          load balancer port (default 8588)\n"
           "  --web-port N         web API, pages and pictures, HTTP and HTTPS (default 8090)\n"
           "  --seed FILE          users, rooms and gifts (default: the seed beside the program)\n"
           "  --media-address A:P  what the load balancer names as media server\n"
           "  --idle-timeout S     drop a client silent for S seconds (default 90)\n"
           "  --run-folder DIR     the database, the certificate authority (tls/), uploads\n"
           "                       and client-webapi.ini (default: ./localservice-run)\n"
           "  --picture-root DIR   pictures served (default: skin beside the program)\n"
           "  --update-folder DIR  offer the client update that DIR/offer.json describes\n"
           "                       (files below DIR/<version>/Lumo, over HTTPS)\n"
           "  --config FILE        a JSON object with the keys access_port, mts_port, lb_port,\n"
           "                       web_port, seed, media_address, run_folder, picture_root,\n"
           "                       idle_timeout and update_folder\n"
           "Every listener binds 127.0.0.1. One line per listener gives its port on start;\n"
           "SIGINT or SIGTERM stops the service.\n";
}

} // namespace kora::localservice
