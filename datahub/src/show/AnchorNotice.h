#pragma once

// The anchor's card as two room notices carry it: the notice that a queued
// anchor took the microphone and the notice that the room's anchor changed.
// Both fill the current anchor record the same way from the same fields.

#include "DataHubRecords.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "show/room1/RoomText.h"

#include <QJsonObject>

namespace detail {

// Fills `anchor` from `notice`; the decoration text's levels and anchor type
// are applied when present (a JSON null keeps the old value). `liveNotify` is
// 1 when the own user is told when this anchor goes live.
template <typename Notice>
void fillAnchorFromNotice(ANCHOR_INFO& anchor, const Notice& notice, int liveNotify)
{
    const QJsonObject decoration = room1::detail::jsonObjectOf(
        notice.anchor_rear_light_icon, sizeof(notice.anchor_rear_light_icon));
    const qint64 anchorId = static_cast<qint64>(notice.user_id);
    anchor.m_nUserID = anchorId;
    anchor.m_Anchor_id = anchorId;
    anchor.m_strAnchorText = room1::detail::utf8Text(notice.anchor_calias);
    if (const auto vip = room1::detail::decorationNumber(decoration, "viplevel")) {
        anchor.m_nVipLevel = *vip;
    }
    if (const auto noble = room1::detail::decorationNumber(decoration, "noblelevel")) {
        anchor.m_nNobleLevel = *noble;
    }
    if (const auto anchorType = room1::detail::decorationNumber(decoration, "anchortype")) {
        anchor.m_nAnchorType = ShowDataManager::TransferAnchorType(*anchorType);
    }
    anchor.m_nAnchorValue1 = static_cast<qint64>(notice.anchor_union_id);
    anchor.m_nAnchorValue2 = static_cast<qint64>(notice.anchor_grow_level);
    anchor.m_nAnchorValue3 = static_cast<qint64>(notice.anchor_grow_value);
    anchor.m_nAnchorValue5 = static_cast<qint64>(notice.anchor_rose_total);
    anchor.m_nAnchorValue6 =
        static_cast<int>(static_cast<quint32>(notice.anchor_live_notify_total));
    detail::copyBounded(anchor.m_szAnchorData, notice.anchor_header_pic_id,
                        sizeof(notice.anchor_header_pic_id));
    anchor.m_nLumonum = static_cast<qint64>(notice.lumoid);
    anchor.m_nRoomValue5 = liveNotify;
}

} // namespace detail
