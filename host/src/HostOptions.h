#pragma once

// The host program's command line.
//
//   kora-host --user NAME --password TEXT --room ID
//             [--lb HOST:PORT] [--web HOST:PORT] [--web-scheme http|https]
//             [--settings FILE] [--install-folder DIR] [--enter-timeout SECONDS]
//
// --lb and --web point the server look-up and the web API at a service; the
// values not given come from the settings file (the web API client's INI
// file, "webapi.ini" beside the program unless --settings names another).

#include <QString>
#include <QStringList>

#include <optional>

namespace host {

struct HostPort
{
    QString host;
    quint16 port = 0;
};

struct HostOptions
{
    std::optional<HostPort> lookup;   // --lb
    std::optional<HostPort> webApi;   // --web
    std::optional<bool> webPlainHttp; // --web-scheme: true for http
    QString settingsFile;             // --settings
    QString installFolder;            // --install-folder
    QString user;
    QString password; // a secret: never printed or logged
    quint64 room = 0;
    // Entering a room that gets no answer within this time is given up.
    int enterTimeoutSeconds = 15;
    bool help = false;
};

struct OptionsResult
{
    std::optional<HostOptions> options; // set when the command line is good
    QString error;                      // why it is not, otherwise
};

// Parses the arguments after the program name. Each option is given as
// "--name value" or "--name=value". Without --password the password is
// `environmentPassword` (the variable KORA_PASSWORD): a command line is
// visible to every local user, the environment only to the user.
OptionsResult parseHostOptions(const QStringList& arguments,
                               const QString& environmentPassword = QString());

// The environment variable that may hold the password.
constexpr const char* kPasswordVariable = "KORA_PASSWORD";

// "host:port" with a non-empty host and a port from 1 to 65535.
std::optional<HostPort> parseHostPort(const QString& text);

// The text --help prints.
QString usageText();

// The login name and password fit the network library's login block.
constexpr int kMaxLoginNameBytes = 31;
constexpr int kMaxPasswordBytes = 32;

} // namespace host
