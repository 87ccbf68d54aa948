#pragma once

#include "DataHubExport.h"

#include <QString>

// The service's noble pages (opening, renewal, detail) receive who asks and
// for which anchor as one JSON data object in their address. The object's
// key order and form are part of the pages' contract, so every window that
// opens them builds it here.
namespace noblepages {

enum class Form
{
    Open,   // "/Noble/index?info=1&data="
    Renew,  // "/Noble/index?info=2&action=renewal&data="
    Detail, // "/Noble/detail/?info=1&data="
};

// One side of the page: the user who opens it, or the anchor.
struct Party
{
    qint64 userId = 0;
    quint64 publicNumber = 0;
    QString nickname;
};

// One JSON object without spaces, keys in fixed order, nicknames escaped as
// JSON string content. A nickname such as "Carol%1" stays data: it never
// takes another field's place.
DATAHUB_EXPORT QString dataJson(const Party& self, const Party& anchor, qint64 channelId);

// "https://" + the web API host + the form's path + the percent-encoded data
// object, so that no nickname can end the value or start another query item.
// The sign-in items are not part of it.
DATAHUB_EXPORT QString address(Form form, const Party& self, const Party& anchor, qint64 channelId);

} // namespace noblepages
