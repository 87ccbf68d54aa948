/*
 * Turns the argument list into a HostOptions value, or into one error text at the first thing that
 * is wrong. parseHostOptions splits each argument into name and value, valueOptions maps the name
 * to an Option, and apply checks the value and stores it. The password from the environment passes
 * through the same apply step, after the loop, so both sources obey the same limits. Only then are
 * the required values checked, which is why the options may come in any order.
 */
#include "HostOptions.h"

#include <QMap>

namespace host {

namespace {

enum class Option
{
    Lookup,
    WebApi,
    WebScheme,
    Settings,
    InstallFolder,
    User,
    Password,
    Room,
    EnterTimeout
};

// The reference leads to one shared map, so the find() and end() iterators that parseHostOptions
// compares belong to the same container.
const QMap<QString, Option>& valueOptions()
{
    static const QMap<QString, Option> options = {
        {QStringLiteral("--lb"), Option::Lookup},
        {QStringLiteral("--web"), Option::WebApi},
        {QStringLiteral("--web-scheme"), Option::WebScheme},
        {QStringLiteral("--settings"), Option::Settings},
        {QStringLiteral("--install-folder"), Option::InstallFolder},
        {QStringLiteral("--user"), Option::User},
        {QStringLiteral("--password"), Option::Password},
        {QStringLiteral("--room"), Option::Room},
        {QStringLiteral("--enter-timeout"), Option::EnterTimeout},
    };
    return options;
}

// Stores one option's value; an error text when the value is not good.
QString apply(Option option, const QString& name, const QString& value, HostOptions& out)
{
    // Some cases store the value before checking it. That does no harm because the caller discards
    // the whole HostOptions as soon as an error text comes back.
    switch (option) {
    case Option::Lookup:
    case Option::WebApi: {
        const std::optional<HostPort> address = parseHostPort(value);
        if (!address) {
            return QStringLiteral("%1 wants host:port with a port from 1 to 65535").arg(name);
        }
        (option == Option::Lookup ? out.lookup : out.webApi) = address;
        return {};
    }
    case Option::WebScheme:
        if (value == QLatin1String("http") || value == QLatin1String("https")) {
            // Assigning either scheme also makes the optional set; it stays empty when the option
            // is absent, which differs from an explicit https (false).
            out.webPlainHttp = value == QLatin1String("http");
            return {};
        }
        return QStringLiteral("--web-scheme is http or https");
    case Option::Settings:
        out.settingsFile = value;
        return value.isEmpty() ? QStringLiteral("--settings wants a file name") : QString();
    case Option::InstallFolder:
        out.installFolder = value;
        return value.isEmpty() ? QStringLiteral("--install-folder wants a folder") : QString();
    case Option::User:
        out.user = value;
        // The limit counts UTF-8 bytes, not characters: 16 letters of two bytes each make 32 bytes
        // and are refused, although 16 is well below 31.
        if (value.isEmpty() || value.toUtf8().size() > kMaxLoginNameBytes) {
            return QStringLiteral("--user wants a name of 1 to %1 bytes").arg(kMaxLoginNameBytes);
        }
        return {};
    case Option::Password:
        out.password = value;
        if (value.isEmpty() || value.toUtf8().size() > kMaxPasswordBytes) {
            return QStringLiteral("%1 wants 1 to %2 bytes").arg(name).arg(kMaxPasswordBytes);
        }
        return {};
    case Option::Room: {
        bool ok = false;
        const quint64 room = value.toULongLong(&ok, 10);
        // Zero is refused because HostOptions uses it for "no room given".
        if (!ok || room == 0) {
            return QStringLiteral("--room wants a channel id above 0");
        }
        out.room = room;
        return {};
    }
    case Option::EnterTimeout: {
        bool ok = false;
        const int seconds = value.toInt(&ok, 10);
        // The upper bound also keeps the later conversion to milliseconds within an int: 3600 *
        // 1000 is 3,600,000.
        if (!ok || seconds < 1 || seconds > 3600) {
            return QStringLiteral("--enter-timeout wants 1 to 3600 seconds");
        }
        out.enterTimeoutSeconds = seconds;
        return {};
    }
    }
    return QStringLiteral("unknown option %1").arg(name);
}

} // namespace

std::optional<HostPort> parseHostPort(const QString& text)
{
    // Searching from the right leaves earlier colons in the host part. For "lb:9000" the colon is
    // at 2, giving host "lb" and port 9000.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // Covers both a missing colon (-1) and an empty host (0).
    if (colon <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok, 10);
    if (!ok || port == 0 || port > 0xFFFF) {
        return std::nullopt;
    }
    return HostPort{text.left(colon), static_cast<quint16>(port)};
}

OptionsResult parseHostOptions(const QStringList& arguments, const QString& environmentPassword)
{
    HostOptions options;
    bool passwordGiven = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        QString name = argument;
        QString value;
        bool hasValue = false;
        // The first equals sign splits, so a value may contain more of them: "--password=a=b"
        // gives "a=b". The sign must stand after at least one letter of the name; "--=x" has it at
        // 2, stays whole and is unknown.
        const int equals = argument.indexOf(QLatin1Char('='));
        if (argument.startsWith(QLatin1String("--")) && equals > 2) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
            hasValue = true;
        }
        const auto option = valueOptions().find(name);
        if (option == valueOptions().end()) {
            return {std::nullopt, QStringLiteral("unknown option %1").arg(name)};
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                return {std::nullopt, QStringLiteral("%1 wants a value").arg(name)};
            }
            // The next argument is taken as the value whatever it looks like, even with leading
            // dashes, and the increment keeps the loop from reading it again as an option.
            value = arguments.at(++i);
        }
        passwordGiven = passwordGiven || option.value() == Option::Password;
        const QString error = apply(option.value(), name, value, options);
        if (!error.isEmpty()) {
            return {std::nullopt, error};
        }
    }
    // Help waives the required options, but the loop has still run to its end, so a bad option
    // beside --help is reported as an error.
    if (options.help) {
        return {options, QString()};
    }
    if (!passwordGiven && !environmentPassword.isEmpty()) {
        // The variable's name stands in for the option name, so that the error text points at the
        // source of the bad value.
        const QString error =
            apply(Option::Password, QStringLiteral("KORA_PASSWORD"), environmentPassword, options);
        if (!error.isEmpty()) {
            return {std::nullopt, error};
        }
    }
    if (options.user.isEmpty() || options.password.isEmpty() || options.room == 0) {
        return {std::nullopt, QStringLiteral("--user, --password and --room are needed")};
    }
    return {options, QString()};
}

QString usageText()
{
    return QStringLiteral(
        "usage: kora-host --user NAME --password TEXT --room ID [options]\n"
        "  (the password may come from the variable KORA_PASSWORD instead)\n"
        "  --lb HOST:PORT          load balancer of the server look-up\n"
        "  --web HOST:PORT         web API host (also the picture host)\n"
        "  --web-scheme http|https scheme of every web API request\n"
        "  --settings FILE         web API settings (INI, group \"webapi\")\n"
        "  --install-folder DIR    folder of the installed client's files\n"
        "  --enter-timeout SECONDS give up entering a room after this (15)\n"
        "Commands on standard input, one per line:\n"
        "  say <text>              public chat line in the room\n"
        "  pm <user-id> <text>     private line to a user of the room\n"
        "  gift <id> <count> [coin|bond]  send a gift to the anchor\n"
        "  enter <room-id>         enter a room (after leave)\n"
        "  leave                   leave the room\n"
        "  quit                    leave, log out and end (also at end of input)\n");
}

} // namespace host
