#pragma once

#include "DataHubExport.h"

#include <QString>

// The signed-in user as the web API client sees it: the user id and the
// session token that the web requests carry in their form bodies.
//
// The login code calls setLogin with the id and the token of a successful
// login answer, and clear on logout; until then the id is 0 and the token is
// empty. The token is a secret: it is sent only in request bodies to the web
// API host and never written to a log. Safe to use from any thread.
class DATAHUB_EXPORT WebSession
{
public:
    static void setLogin(qint64 userId, const QString& token);
    static void clear();

    static qint64 userId();
    static QString token();
};
