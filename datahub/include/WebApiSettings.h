#pragma once

#include "DataHubExport.h"
#include "HttpRequestType.h"

#include <QString>
#include <QUrl>

#include <array>

// Where the client's web traffic goes, and under which service account the
// update and log-upload kinds are sent. This is the one place that holds
// hosts, schemes and ports: every address of the web API client is built from
// it, so a deployment (or a test) points the whole client elsewhere by
// changing these values.
//
// The values are read from the INI file "webapi.ini" in the application
// folder the first time they are used (group "webapi"; keys listed at
// loadFile), and can be replaced at any time; a request takes the values in
// force when it is posted. Safe to use from any thread.
class DATAHUB_EXPORT WebApiSettings
{
public:
    enum class Scheme
    {
        Http,
        Https
    };

    struct Values
    {
        QString webApiHost;    // host of the web API, optionally with ":port"
        QString lookupHost;    // host of the load balancer (server look-ups)
        int lookupPort = 8588; // port of the server look-ups (plain HTTP)
        QString imageHost;     // host that serves pictures, optionally ":port"
        Scheme imageScheme = Scheme::Http;
        // The service account of the update and log-upload kinds. A secret:
        // never logged.
        QString updateAccountId;
        QString updateAccountToken;
        // The scheme of each kind, indexed by kind (index 0 unused). Every kind
        // carries the session token or the update account's token, so every
        // kind defaults to HTTPS.
        std::array<Scheme, kLastHttpRequestType + 1> schemes{};
        // A web request that receives nothing for this long fails (0: never).
        int replyTimeoutMs = 60000;
        // A reply longer than this is cut off and treated as failed.
        qint64 maxReplyBytes = 16 * 1024 * 1024;
        // The installed client's folder: "readme.txt" (the installed version)
        // and "skin/gift/" (room pictures) are found there. Empty: the
        // application's folder.
        QString installFolder;
    };

    static Values defaults();
    static Values current();
    static void apply(const Values& values);
    static void resetToDefaults();

    // Reads the keys present in an INI file over the current values: group
    // "webapi", keys "host", "lookupHost", "lookupPort", "imageHost",
    // "imageScheme", "updateAccountId", "updateAccountToken", "replyTimeoutMs",
    // "maxReplyBytes", "installFolder", "caFile" (WebApiTrust) and "scheme<kind>" (for example
    // "scheme32=http"). False when the file does not exist.
    static bool loadFile(const QString& path);

    static QString schemeName(Scheme scheme);

    // The address of a kind: its scheme + "://" + web API host + its path.
    // Empty for a value that is no kind.
    static QUrl requestUrl(int kind);
    // scheme + "://" + web API host + path, with the scheme of the given kind.
    static QString webApiAddress(int kind, const QString& path);
    // "http://" + load-balancer host + ":" + port + path.
    static QUrl lookupUrl(const QString& path);
    // image scheme + "://" + image host + "/" + name.
    static QString imageUrl(const QString& name);
    // The installed client's folder (installFolder, else the application's),
    // without a trailing separator.
    static QString installFolder();
};
