// The fighter's life step and the fading of its model parts.
#include "game/fight/objects/object_spawns.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/fighter_life.h"

#include "game/fight/objects/object_control.h"
#include "game/fight/records/setup_options.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/framework/math/math_native.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

namespace native = framework::native;

constexpr GuestAddress kMaxLife = image::kAt82007034;
constexpr GuestAddress kShownStepFullLife = image::kAt82003F48;  // in game mode 7 at full life
constexpr GuestAddress kGaugeScale = image::kAt820126A4;
constexpr GuestAddress kFadeDecay = image::kAt82003F84;  // fraction of the part fade lost per frame

constexpr int32_t kLifeInPlay = 0;
constexpr int32_t kLifeRanOut = 1;
constexpr int32_t kLifeDrained = 7;
constexpr int32_t kFallingTrendAgainstThrow = 2;
constexpr int32_t kFallingTrend = 3;
constexpr int32_t kRisingTrend = 1;
constexpr int32_t kOpponentThrowClass = 3;
constexpr int16_t kDrainedCharacter = 19;
constexpr int32_t kGaugeCodeBase = 62;

constexpr int kFadeSlot = 2;
constexpr int kPartStateVariable = 4;
constexpr int16_t kFadingStyle = 4;
constexpr int16_t kHeldStyle = 11;

// True when the scene state's branch of the life step goes on to the shown
// life (scene state 5 feeds only the gauges of some game modes).
bool SceneFiveShowsLife(const flow::GameState& state, GuestPtr<FighterRecord> fighter) {
    switch (state.gameMode) {
        case flow::kGameModeTeam:
        case flow::kGameModeTeamVersus:
        case flow::kGameModeMap:
            return true;
        case flow::kGameModeSurvival:
            return state.controllingPlayer == fighter.Address();
        default:
            return false;
    }
}

void SpawnOptionEffect(const flow::GameState& state, GuestPtr<FighterRecord> fighter) {
    if (state.short0A == 0) return;
    const int32_t i = fighter->fighterIndex;
    if ((PlayerSetupMask(i) & GetPlayerSetupTable()->entries[i == 0 ? 0 : 1].lifeEffect) == 0) return;
    // Departure: unlike the console, which tested the vertical-blank
    // count here: the display clock raises it on its own thread, so the spawns
    // followed the display's timing. The frame step's counter gives the same
    // rhythm on every machine and in every replay.
    if ((input::PadTime()->frameCounter & 3u) != 0) return;
    SpawnEffectGroupH(fighter, fighter->sideFlag == 0 ? 13 : 9);
}

}  // namespace

void UpdateFighterLife(GuestPtr<FighterRecord> fighter) {
    const flow::GameState& state = *flow::GetGameState();
    FighterRecord& f = *fighter;
    const int32_t scene = state.sceneState;
    if (scene == flow::kSceneStateFight) {
        if (f.knockOutState == kLifeInPlay) {
            f.health = native::Fmadd(f.params->lifeRegeneration, f.damageUnit, f.health);
            if (state.short0A != 0) f.health = f.health + GetSetupOptionDelta(fighter);
        }
        SpawnOptionEffect(state, fighter);
    } else if (scene == flow::kSceneStateRoundStart) {
        SpawnOptionEffect(state, fighter);
    } else if (scene != flow::kSceneStateRoundDecision || !SceneFiveShowsLife(state, fighter)) {
        return;
    }

    int32_t trend = 0;
    if (f.knockOutState != kLifeRanOut) {
        const float v = f.health;
        const float e = f.shownLife;
        const float max = LoadFloat(kMaxLife);
        float shown = e;
        if (v < e) {
            shown = v;
            trend = f.opponent->actionClass == kOpponentThrowClass ? kFallingTrendAgainstThrow : kFallingTrend;
        } else if (v > e) {
            float step;
            if (scene == flow::kSceneStateRoundStart) step = LoadFloat(image::kShownStepSceneOne);
            else if (state.gameMode == flow::kGameModePractice && v >= max) step = LoadFloat(kShownStepFullLife);
            else step = f.knockOutState == kLifeInPlay ? LoadFloat(kOneAddress) : LoadFloat(kZeroAddress);
            shown = e + step;
            trend = kRisingTrend;
        }
        float life = v > max ? max : v;
        if (shown < LoadFloat(kZeroAddress)) shown = LoadFloat(kZeroAddress);
        if (shown > max) shown = max;
        f.shownLife = shown;
        const bool lockFree = state.roundResult == flow::kRoundResultNone && f.knockOutState == kLifeInPlay;
        if (life > LoadFloat(kZeroAddress)) {
            if (state.short100 != 0 && f.characterId == kDrainedCharacter && !(life > f.character19Offset)) {
                life = life - LoadFloat(image::kCharacter19Drain);
                if (lockFree) f.knockOutState = kLifeDrained;
            }
            f.health = life;
        } else {
            f.health = LoadFloat(image::kRunOutLife);
            if (lockFree) f.knockOutState = kLifeRanOut;
        }
    }

    if (state.short134 == 0) return;
    // Departure: unlike the console, which read the gauge element through the
    // HUD word unchecked: a fight without a HUD (or a panel) skips the gauge.
    const GuestAddress hud = frontend::HudTaskPointer();
    if (hud == 0) return;
    const int32_t i = f.fighterIndex == 0 ? 0 : 1;
    const GuestAddress panel = GuestPtr<frontend::HudTask>(hud)->sidePanels[i].Address();
    if (panel == 0) return;
    frontend::ShowHealthChange(panel, 0, trend, 0, 0, static_cast<uint32_t>(f.fighterIndex + kGaugeCodeBase),
                               f.shownLife * LoadFloat(kGaugeScale));
}
GUEST_ROUTINE_AT(0x821CA6F8, UpdateFighterLife);

uint32_t IsPartUpdateBlocked(GuestPtr<FighterRecord> fighter) {
    const flow::GameState& state = *flow::GetGameState();
    if (flow::GetModeControl()->currentMode == flow::kFlowModeSelection) return 1;
    if (state.matchPhase == 2) return 1;
    if (state.sceneState == flow::kSceneStateOpponentIntro) return 1;
    return fighter->secondDisplayTask ? 0u : 1u;
}
GUEST_ROUTINE_AT(0x821C7878, IsPartUpdateBlocked);

void UpdateFighterPartFade(GuestPtr<FighterRecord> fighter) {
    if (IsPartUpdateBlocked(fighter) == 1) return;
    const flow::GameState& state = *flow::GetGameState();
    FighterRecord& f = *fighter;
    const int32_t scene = state.sceneState;
    if (scene >= flow::kSceneStateSpecialBout && scene <= flow::kSceneState15 &&
        state.opponentFighter == fighter.Address()) {
        f.poseBlock.attachmentSwitch = 0;
        f.poseBlock.attachmentBlend = LoadFloat(kZeroAddress);
        return;
    }
    const int16_t style = f.colourB;  // the part style
    const int16_t partState = f.shortVariables[kPartStateVariable];
    float fade = f.floatCurrent[kFadeSlot];
    if (style == kFadingStyle) {
        const uint8_t* bv = f.byteVariables;
        if (partState != 3 && bv[14] == 0 && bv[3] == 0) {
            const float x = bv[27] == 0 ? LoadFloat(kFadeDecay) : LoadFloat(kHalfAddress);
            fade = native::Fnmsub(fade, x, fade);
        } else {
            fade = LoadFloat(kOneAddress);
        }
        f.floatCurrent[kFadeSlot] = fade;
        f.poseBlock.attachmentSwitch = 1;
        f.poseBlock.attachmentBlend = fade;
    } else if (style == kHeldStyle) {
        fade = partState == 1 ? LoadFloat(kOneAddress) : fade * (LoadFloat(kOneAddress) - LoadFloat(kFadeDecay));
        f.floatCurrent[kFadeSlot] = fade;
        f.poseBlock.attachmentBlend = fade;
        f.poseBlock.attachmentSwitch = 1;
        Store32(f.secondDisplayTask.Address() + kDrawTaskPartStateOffset, partState == 2 ? 2u : 0u);
    } else {
        f.poseBlock.attachmentSwitch = 0;
    }
}
GUEST_ROUTINE_AT(0x821CAD10, UpdateFighterPartFade);

}  // namespace game::fight
