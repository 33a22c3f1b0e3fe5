// The online context's state dispatch and requests.
#include "game/online/session/online_context.h"

#include <cstring>

#include "game/online/session/online_manager.h"
#include "game/platform/platform_data.h"
#include "standins/xapi/online.h"

namespace game::online {

namespace {

GuestPtr<OnlineContext> Ctx(GuestAddress context) { return GuestPtr<OnlineContext>(context); }

void ClearHostSettings(GuestPtr<OnlineContext> c) { std::memset(HostPtr(c.Address() + 12), 0, 24); }
void ClearSearchSettings(GuestPtr<OnlineContext> c) { std::memset(HostPtr(c.Address() + 36), 0, 16); }

}  // namespace

GuestAddress OnlineStateTable() {
    return platform::WriteClassTable(
        kOnlineStateTable, {GUEST_ADDRESS_OF(EmptyStateRoutine), GUEST_ADDRESS_OF(EmptyStateRoutine), 0x82186E58,
                            0x821874D8, 0x821869C0, 0x82185EF8, 0x82186070, 0x82186150, 0x82186240, 0x82186338,
                            0x821865F0, 0x82186718, 0x82185370, 0x82186CE0, 0x821878B0});
}

uint32_t DispatchOnlineState(GuestAddress context) {
    uint32_t state = Ctx(context)->state;
    // A state word outside the table runs nothing and fails.
    if (state >= kOnlineStateCount) return 0;
    GuestAddress routine = Load32(kOnlineStateTable + 4u * state);
    return CallGuest<uint32_t>(routine, context) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82184F88, DispatchOnlineState);

uint32_t EnterQuickMatch(GuestAddress context, GuestAddress settings) {
    GuestPtr<OnlineContext> c = Ctx(context);
    if (c->state != 1) return 0;
    c->phase = 0;
    c->state = 2;
    c->kind = 1;
    ClearHostSettings(c);
    ClearSearchSettings(c);
    c->totalSlots = 2;
    if (settings == 0) {
        c->hostRanked = 0;
        c->searchRanked = 0;
        c->voiceProperty = 1;
        c->searchFlag = 1;
        c->hostRating = 0;
        c->searchRating = 0;
    } else {
        int32_t rating = static_cast<int32_t>(Load32(settings));
        c->hostRanked = 1;
        c->searchRanked = 1;
        c->voiceProperty = Load8(settings + 8);
        c->searchFlag = Load8(settings + 8);
        c->hostRating = rating;
        c->searchRating = rating;
        c->searchRule = static_cast<int32_t>(Load32(settings + 4));
    }
    c->context0 = 0;
    c->property2 = 2;
    c->property3 = 50;
    return 1;
}
GUEST_ROUTINE_AT(0x82184FD0, EnterQuickMatch);

uint32_t EnterHosting(GuestAddress context, GuestAddress settings) {
    GuestPtr<OnlineContext> c = Ctx(context);
    if (c->state != 1) return 0;
    c->phase = 0;
    if (settings == 0) {
        ClearHostSettings(c);
        c->hostRanked = 0;
        c->totalSlots = 2;
        c->voiceProperty = 1;
    } else {
        std::memcpy(HostPtr(context + 12), HostPtr(settings), 24);
    }
    ClearSearchSettings(c);
    c->state = 3;
    c->kind = 2;
    c->searchRanked = c->hostRanked;
    c->searchFlag = c->voiceProperty;
    return 1;
}
GUEST_ROUTINE_AT(0x821850A0, EnterHosting);

uint32_t EnterListSearch(GuestAddress context, GuestAddress settings) {
    GuestPtr<OnlineContext> c = Ctx(context);
    if (c->state != 1) return 0;
    c->phase = 0;
    if (settings != 0) {
        std::memcpy(HostPtr(context + 36), HostPtr(settings), 16);
    } else {
        ClearSearchSettings(c);
        c->searchFlag = 1;
    }
    ClearHostSettings(c);
    c->state = 2;
    c->kind = 3;
    c->hostRanked = c->searchRanked;
    c->voiceProperty = c->searchFlag;
    return 1;
}
GUEST_ROUTINE_AT(0x82185140, EnterListSearch);

uint32_t EnterJoinListed(GuestAddress context, GuestAddress block) {
    GuestPtr<OnlineContext> c = Ctx(context);
    if (c->state != 1) return 0;
    c->phase = 0;
    c->chosenRecord = Load32(block);
    c->state = 4;
    c->kind = 4;
    c->searchRating = static_cast<int32_t>(Load32(block + 4));
    c->searchRule = static_cast<int32_t>(Load32(block + 8));
    Store32(context + 48, Load32(block + 12));
    ClearHostSettings(c);
    c->searchRanked = 0;
    return 1;
}
GUEST_ROUTINE_AT(0x821851F8, EnterJoinListed);

uint32_t EnterJoinInvited(GuestAddress context, GuestAddress invitation) {
    GuestPtr<OnlineContext> c = Ctx(context);
    if (c->state != 1) return 0;
    uint64_t inviter = Load64(invitation + 8);
    GuestStackFrame frame(8);
    GuestAddress xuid = frame.Take(8);
    for (uint32_t user = 0; user < 4; ++user) {
        if (CallRegistered<&xapi::XamUserGetXUID>(user, xuid) == 0 && Load64(xuid) == inviter) {
            PostOnlineEvent(c->manager, kEventOwnInvite);
            return 1;
        }
    }
    c->phase = 0;
    c->state = 14;
    c->kind = 4;
    std::memcpy(HostPtr(context + offsetof(OnlineContext, sessionId)), HostPtr(invitation + 20), 60);
    c->privateFlag = Load32(invitation + 80) != 0 ? 1 : 0;
    return 1;
}
GUEST_ROUTINE_AT(0x82185298, EnterJoinInvited);

uint32_t EnterLeaving(GuestAddress context) {
    GuestPtr<OnlineContext> c = Ctx(context);
    c->state = 12;
    c->kind = 5;
    c->phase = 0;
    return 1;
}
GUEST_ROUTINE_AT(0x82185348, EnterLeaving);

GuestAddress EmptyStateRoutine(GuestAddress context) { return context; }
GUEST_ROUTINE_AT(0x8218552C, EmptyStateRoutine);

GUEST_PENDING_AT(0x82186880, ConstructOnlineContext, (GuestAddress context, GuestAddress manager), context, manager);
GUEST_PENDING_AT(0x82185530, StartNetwork, (GuestAddress context), context);
GUEST_PENDING_AT(0x82185518, UpdateVoiceIfSession, (GuestAddress context), context);
GUEST_PENDING_AT(0x821854B8, IsHeadsetPresent, (GuestAddress context, uint32_t user), context, user);

}  // namespace game::online
