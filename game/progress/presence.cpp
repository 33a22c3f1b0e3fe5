// The signed-in users' presence, handed to the user-context service.
#include "game/progress/presence.h"

#include "game/records/fighter_record.h"
#include "game/doors/online.h"
#include "game/progress/storage_job.h"
#include "standins/xapi/online.h"
#include "game/flow/scene_records.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/flow/practice/practice_marker.h"
#include "standins/crt/format.h"
#include "game/camera/camera_work.h"
#include "game/records/game_state.h"

namespace game::progress {

namespace {

constexpr uint32_t kTakesPartInPresence = 2;

// The presence value of the active user.
int32_t ActivePresence(bool activeOnly) {
    const flow::GameState& game = *flow::GetGameState();
    const int32_t mode = game.gameMode;
    if (activeOnly || mode < flow::kGameModeArcade) return 1;
    if (mode <= flow::kGameModePractice || mode == flow::kGameModeChallenger) {
        if (game.word160 != 0 && game.attractFlag == 0) return game.modeSetB == 0 ? 2 : 4;
        return 1;
    }
    if (mode == flow::kGameModeMap) return 5;
    if (mode == flow::kGameModeOnline) return 3;
    return 1;
}

}  // namespace

int32_t UpdateUserPresenceContexts(int32_t activeOnly, int32_t othersShown) {
    const bool a = (activeOnly & 0xFF) != 0;
    const bool b = (othersShown & 0xFF) != 0;
    const flow::GameState& game = *flow::GetGameState();
    const int32_t mode = game.gameMode;
    const int32_t active = static_cast<int32_t>(Load32(kActiveUserIndexAddress));
    const int32_t d = ActivePresence(a);
    const GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0);
    const GuestPtr<fight::FighterRecord> f1 = fight::GetFighterRecord(1);
    const int32_t v = f0->padNumber;
    const int32_t w = f1->padNumber;
    const bool sideModes = mode == flow::kGameModeVersus || mode == flow::kGameModeTeamVersus ||
                           mode == flow::kGameModePractice || mode == flow::kGameModeChallenger;
    const bool sideTest =
        !a && sideModes && ((active != v && f0->humanControlled == 1) || (active != w && f1->humanControlled == 1));
    const int32_t session =
        static_cast<int32_t>(CallRegistered<&online::GetOnlineUserIndex>(CallRegistered<&online::GetOnlineManager>()));
    const GuestPtr<fight::FighterRecord> player(game.controllingPlayer);
    const int32_t p = player ? static_cast<int32_t>(player->padNumber) : (active & 0xFF);
    for (int32_t i = 0; i < kUserSlots; ++i) {
        if (Load32(kUserSigninStatesAddress + 4u * static_cast<uint32_t>(i)) != kTakesPartInPresence) continue;
        int32_t u = b ? 1 : 0;
        int32_t slot = i;
        if (mode == flow::kGameModeOnline && session != active) {
            slot = session;
            u = d;
        } else if (mode == flow::kGameModeArcade && p != active) {
            slot = p;
            u = d;
        } else if (a || i == active) {
            slot = active;
            u = d;
        } else if (sideModes && (sideTest || mode == flow::kGameModeVersus || mode == flow::kGameModeTeamVersus)) {
            const int32_t shown = i == v && active != v ? d : u;
            if (!sideTest) u = d;
            else if (active == w) u = shown;
            else u = i == w ? d : shown;
        }
        // The session's user index (255 without one) or a pad number names no slot.
        if (slot < 0 || slot >= kUserSlots) continue;
        const GuestAddress last = kPresenceValuesAddress + 4u * static_cast<uint32_t>(slot);
        if (static_cast<int32_t>(Load32(last)) == u) continue;
        CallRegistered<&xapi::XUserSetContext>(static_cast<uint32_t>(slot), kPresenceContextId,
                                               static_cast<uint32_t>(u));
        Store32(last, static_cast<uint32_t>(u));
    }
    return active;
}
GUEST_ROUTINE_AT(0x821D9620, UpdateUserPresenceContexts);

}  // namespace game::progress
