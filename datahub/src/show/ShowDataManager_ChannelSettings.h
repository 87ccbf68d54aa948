#pragma once

// The channel settings document (a JSON object the room server keeps per
// channel) and the record that holds its values, ChannelInfoAndSet.

#include "ChannelRecords.h"
#include "DataHubExport.h"

#include <QByteArray>
#include <QString>

namespace roomchannel::detail {

// The record's values written into its document as last received (its
// m_strSetJson; an empty or malformed text counts as an empty object):
// "ChannelName", "ChannelType" and "HeaderPicId" inside "ChannelInfo", the
// microphone time and welcome text at the top, the chat keys inside
// "channelsetup" and the visitor keys inside its "memberlimit" (created when
// missing). A group the document does not have is not added; every key it
// does not name is kept. Compact UTF-8.
DATAHUB_EXPORT QByteArray writeSettings(const ChannelInfoAndSet& settings);

// Reads a settings document into the record: every key of the document's
// table (numbers also from numeric strings; a missing number reads 0, a
// missing text empty), the text itself, and the owner: the last entry of
// "managelist"/"channelmanageuserinfo" for this channel at level 6. Without
// such an entry the record's owner stays. Returns the owner's full id, or 0
// when the document names none.
DATAHUB_EXPORT qint64 readSettings(const QString& text, ChannelInfoAndSet& settings);

} // namespace roomchannel::detail
