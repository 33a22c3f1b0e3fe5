// Between two matches of a game mode: the per-fighter reset with what goes
// over into the next match (starting health, rounds won, the HUD gauges),
// and the two steps the transition state runs around the load of the next
// match's data.
#include "game/flow/match/next_match.h"

#include "game/effects/fighters/fighter_script.h"
#include "game/fight/motion/fighter_action.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/accessors.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_rows.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/page_layer.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

namespace game::flow {

namespace {

constexpr int16_t kCopyCharacter = 25;
constexpr int16_t kCopySetup = 10;
constexpr int16_t kStageCharacter = 19;
constexpr int32_t kStageForCharacter19 = 11;
// The character info record a fighter's link7C names holds its stage code here.
constexpr uint32_t kLinkStageCodeOffset = 140;

bool IsCopiedCharacter(GuestPtr<fight::FighterRecord> f) {
    return f->characterId == kCopyCharacter &&
           static_cast<int16_t>(Load16(f.Address() + kFighterSetupValue)) == kCopySetup;
}

// The carried value when it is above the default; NaN gives the default.
float AtLeastDefault(float carried, float fallback) { return carried > fallback ? carried : fallback; }

bool IsCharacter19Loaded(GuestPtr<fight::FighterRecord> f) {
    return f->loadState1 == 1 && f->characterId == kStageCharacter;
}

}  // namespace

void PrepareFighterForNextMatch(GuestAddress fighter) {
    GuestPtr<fight::FighterRecord> r(fighter);
    GuestPtr<fight::FighterRecord> o = r->opponent;
    GameState& game = *GetGameState();

    fight::ClearFighterAction(r);
    r->contactRecord = 0;
    r->opponentMotionWord = 0;
    fight::ResetMotionSlotHistory(r, 0);
    fight::ResetMotionSlotHistory(r, 1);
    fight::ClearFighterHistory(r);
    fight::ClearSlotTableWord(fighter);
    effects::ResetScriptVariables();
    fight::ClearFighterWordAndReset(fighter);
    fight::ResetFighterAll(fighter);
    flow::ClearTimeRecord(fighter + kFighterSubRecord);

    if (game.modeSetB != 0 && !IsCopiedCharacter(o) && IsCopiedCharacter(r)) {
        for (uint32_t i = 0; i < kFighterPartsBlockSize; i += 4)
            Store32(fighter + kFighterPartsBlock + i, Load32(o.Address() + kFighterPartsBlock + i));
    }

    int32_t rounds = r->progressIndex;
    Store16(fighter + kFighterRoundsBefore, static_cast<uint16_t>(rounds));

    const float h = LoadFloat(kDefaultStartHealthAddress);
    const float carried = LoadFloat(fighter + kFighterStartHealth);
    const bool computer = r->controlKind != 0;
    const bool counted = Load32(fighter + kFighterMatchCount) != 0;
    float a = h;
    float g = 0.0f;
    switch (game.gameMode) {
        case kGameModeVersus:
            a = AtLeastDefault(carried, h);
            break;
        case kGameModeTeam:
        case kGameModeTeamVersus:
            g = counted ? carried : 0.0f;
            a = AtLeastDefault(carried, h);
            break;
        case kGameModeSurvival:
            r->progressIndex = 0;
            if (!computer && static_cast<int16_t>(Load16(fighter + kFighterCarryGate)) > 0) {
                g = carried;
                a = AtLeastDefault(carried, h);
            }
            break;
        case kGameModePractice:
            g = h;
            rounds = 0;
            break;
        case kGameModeMap:
            if (!counted) {
                const int32_t opponentRounds = o->progressIndex;
                const int32_t v = computer ? frontend::GetCurrentOptionShort12(opponentRounds)
                                           : frontend::GetCurrentOptionShort10(opponentRounds);
                a = AtLeastDefault(static_cast<float>(v), h);
            } else {
                g = carried;
                a = AtLeastDefault(carried, h);
            }
            break;
        default:
            break;
    }
    StoreFloat(fighter + kFighterStartHealth, a);
    r->pendingDamage = 0.0f;
    r->optionReactionGauge = 0.0f;
    r->groundBlend = 0.0f;
    r->health = a;
    StoreFloat(fighter + kFighterSecondHealth, g);

    game.short102 = game.short104;
    UpdateCharacter19Offset(fighter);
    if (game.matchPhase != 1) return;
    fight::ResetFighterForRound(r, GuestPtr<fight::FighterRecord>());
    const GuestAddress hud = frontend::HudTaskPointer();
    const int32_t side = r->fighterIndex;
    // Departure: without a HUD, its side panel or the panel's gauge there is no gauge to
    // set (the console would write through 0).
    if (hud != 0 && (side == 0 || side == 1)) {
        if (GuestPtr<frontend::SidePanel> panel = GuestPtr<frontend::HudTask>(hud)->sidePanels[side])
            if (GuestPtr<frontend::SpriteTask> bar = panel->bar) frontend::SetBarSpan(bar.Address(), 0.0f, g);
    }
    CallRegistered<&frontend::SetHudWinCount>(hud, side, rounds);
}
GUEST_ROUTINE_AT(0x821B2DD8, PrepareFighterForNextMatch);

void PrepareNextMatchLoad() {
    GameState& game = *GetGameState();
    if (game.stateArgument == kSceneStateModeEnd) {
        const GuestAddress player = game.controllingPlayer;
        sound::LoadSoundBank(player, 1, framework::GetAlternatingSceneBuffer(1));
        const GuestAddress link = GuestPtr<fight::FighterRecord>(player)->link7C.Address();
        CallRegistered<&progress::SelectStage>(int32_t{static_cast<int16_t>(Load16(link + kLinkStageCodeOffset))},
                                               int32_t{0});
        sound::SetMusicVolume(LoadFloat(kMusicFadeLevelAddress), 0.0f, 30, 0);
        return;
    }
    sound::StopPlayerSounds(0, 2, 0);
    fight::RunFighterSelectStep(fight::GetFighterRecord(0).Address());
    sound::StopPlayerSounds(1, 2, 0);
    fight::RunFighterSelectStep(fight::GetFighterRecord(1).Address());
    if (IsCharacter19Loaded(fight::GetFighterRecord(0)) || IsCharacter19Loaded(fight::GetFighterRecord(1)))
        CallRegistered<&progress::SelectStage>(int32_t{kStageForCharacter19}, int32_t{0});
}
GUEST_ROUTINE_AT(0x821B19D0, PrepareNextMatchLoad);

int32_t IsNextMatchLoaded() {
    GameState& game = *GetGameState();
    const int32_t next = game.stateArgument;
    if (next == kSceneStateModeEnd) return CallRegistered<&progress::IsStageReady>() != 0 ? 1 : 0;
    if (next == kSceneStateShowcase)
        return fight::EvaluateFighterRule(GuestPtr<fight::FighterRecord>(game.controllingPlayer), 1) != 0 ? 1 : 0;
    int32_t r = fight::EvaluateFighterRule(fight::GetFighterRecord(0), 1);
    if (r != 0) r = fight::EvaluateFighterRule(fight::GetFighterRecord(1), 1);
    if (progress::GetMusicRequest() != 0 && CallRegistered<&progress::IsStageReady>() == 0) r = 0;
    return r != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821B1AE0, IsNextMatchLoaded);

}  // namespace game::flow
