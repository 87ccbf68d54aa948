// Room answers about rights: the service-wide rights table and the rights of
// one manage, VIP, noble or anchor level.

#include "dispatch/room/RoomAnswerSkeleton.h"
#include "dispatch/room/RoomFill.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// Only the first table is passed; a list without tables gives a null text.
void fillGetControlGlobal(const level_control_list& m, LevelControl_s& r, ListStore&)
{
    // The size test must come first, because element 0 of an empty repeated field does not exist.
    // With three tables the record gets the text of element 0 and the other two are ignored.
    r.json =
        m._manage_function_list_size() > 0 ? openText(m._manage_function_list(0)._json()) : nullptr;
}

// The name and the function list that the four level answers share.
template <typename M, typename R> void fillLevelFunctions(const M& m, R& r, ListStore& lists)
{
    // The template relies on matching names, not on a common base type. Each message must offer
    // _uid, _name and _functionlist, and each record the fields written here, or the instantiation
    // does not compile.
    r.uid = m._uid();
    copyText(r.name, m._name());
    r.function_count = m._functionlist_size();
    // Each function number takes four bytes of the frame's budget, so a level with five functions
    // uses 20.
    r.functions = copyNumbers<std::uint32_t>(lists, m._functionlist());
}

void fillVest(const level_control_vest_responce& m, GetLevelControlVestResponse_s& r,
              ListStore& lists)
{
    // The shared part leaves the level itself unset, so each of the four fills adds its own. This
    // is the only one that also copies an icon.
    fillLevelFunctions(m, r, lists);
    r.manage_level = m._manage_level();
    copyText(r.icon, m._icon());
}

void fillVip(const level_control_vip_responce& m, GetLevelControlVipResponse_s& r, ListStore& lists)
{
    fillLevelFunctions(m, r, lists);
    r.vip_level = m._vip_level();
}

void fillNoble(const level_control_noble_responce& m, GetLevelControlNobleResponse_s& r,
               ListStore& lists)
{
    fillLevelFunctions(m, r, lists);
    r.noble_level = m._noble_level();
}

// The distinguishing value here is anchor_type, where the other three fills store a level.
void fillAnchor(const level_control_anchor_responce& m, GetLevelControlAnchorResponse_s& r,
                ListStore& lists)
{
    fillLevelFunctions(m, r, lists);
    r.anchor_type = m._anchor_type();
}

// A list without tables is still a valid answer. With status 200 the receiver gets flag 0 and a
// null json, so it must test the pointer as well as the flag.
int HandleGetControlGlobal(const Context& context, const char* frame)
{
    return decodeAnswer<level_control_list, LevelControl_s, &fillGetControlGlobal,
                        &IKoraCallBackNotify::OnGetControlGlobal>(context, frame);
}

int HandleGetLevelControlVest(const Context& context, const char* frame)
{
    return decodeAnswer<level_control_vest_responce, GetLevelControlVestResponse_s, &fillVest,
                        &IKoraCallBackNotify::OnGetLevelControlVest>(context, frame);
}

int HandleGetLevelControlVip(const Context& context, const char* frame)
{
    return decodeAnswer<level_control_vip_responce, GetLevelControlVipResponse_s, &fillVip,
                        &IKoraCallBackNotify::OnGetLevelControlVip>(context, frame);
}

int HandleGetLevelControlNoble(const Context& context, const char* frame)
{
    return decodeAnswer<level_control_noble_responce, GetLevelControlNobleResponse_s, &fillNoble,
                        &IKoraCallBackNotify::OnGetLevelControlNoble>(context, frame);
}

int HandleGetLevelControlAnchor(const Context& context, const char* frame)
{
    return decodeAnswer<level_control_anchor_responce, GetLevelControlAnchorResponse_s, &fillAnchor,
                        &IKoraCallBackNotify::OnGetLevelControlAnchor>(context, frame);
}

// The four level answers use different messages, so each command id must stay paired with the
// handler that parses its own body.
const Registration kRoomAnswersLevelsRows{
    {Table::Room, 0x3119, &HandleGetControlGlobal},
    {Table::Room, 0x3058, &HandleGetLevelControlVest},
    {Table::Room, 0x3059, &HandleGetLevelControlVip},
    {Table::Room, 0x3062, &HandleGetLevelControlNoble},
    {Table::Room, 0x3063, &HandleGetLevelControlAnchor},
};

} // namespace
} // namespace kora::dispatch::room
