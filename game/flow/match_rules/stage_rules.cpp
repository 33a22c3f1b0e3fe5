// The stage rules of the match set-up: the stage of the next match by the game
// mode's rules, the random stage draw with its cooldowns and variants, and the
// stages a game mode allows.
#include "game/flow/match_rules/stage_rules.h"

#include "game/flow/match_rules/match_rules_internal.h"
#include "game/progress/stage_load.h"
#include "game/fight/records/character_info.h"
#include "game/records/fighter_record.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/scene_records.h"
#include "game/framework/random.h"
#include "guest/machine.h"
#include "zuk/log.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/flow/practice/practice_marker.h"
#include "standins/crt/format.h"
#include "game/camera/camera_work.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/records/game_state.h"

namespace game::flow {

namespace {

constexpr int32_t kCourseStepSevenStage = 4;
constexpr int32_t kCourseStepEightStage = 11;
constexpr int32_t kMode6RandomStage = -2;
constexpr uint8_t kStagePickCooldown = 8;
constexpr int32_t kStageIdMask = 0xFF;

bool IsStageId(int32_t id) { return id >= 0 && id < kStageIds; }
int32_t StageColumn() { return flow::GetGameState()->modeSetB != 0 ? 2 : 1; }
bool IsPickStep(int32_t k) { return k >= 0 && k < kStagePickSteps; }

int32_t Truncate(float x, GuestAddress range) {
    return ConvertToS32Saturating(static_cast<double>(x * LoadFloat(range)));
}
int32_t DrawStage(float (*generator)(), GuestAddress range) { return Truncate(generator(), range); }

// Mode 1's random stage: available, not a scripted step's stage, not used in this run.
bool AcceptsCourseStage(int32_t s, int32_t column, bool ignoreCounts) {
    if (!IsStageId(s) || s == kCourseStepSevenStage || s == kCourseStepEightStage) return false;
    if (CallRegistered<&progress::GetThreeColumnEntry>(s, column, int32_t{0}) == 0) return false;
    return ignoreCounts || GetStageTables()->useCount[s] == 0;
}

// Mode 1 before step 7: the step's remembered stage, the opponent's first
// unused home stage, or a draw among the unused stages.
int32_t ChooseCourseStage(int32_t k) {
    const flow::GameState& game = *flow::GetGameState();
    StageTables& tables = *GetStageTables();
    const int32_t m = IsPickStep(k) ? static_cast<int32_t>(tables.pickTable[k]) : -1;
    if (m != -1) return m;
    const int32_t character = GuestPtr<FighterRecord>(game.opponentFighter)->characterId;
    const int32_t homes = game.modeSetB != 0 ? 5 : 4;
    for (int32_t i = 0; i < homes; ++i) {
        const int32_t h = CallRegistered<&fight::GetCharacterModeValue>(character, i);
        // A home stage outside the stage ids is passed over before its count is read.
        if (!IsStageId(h & kStageIdMask)) continue;
        if (CallRegistered<&progress::GetThreeColumnEntry>(h, int32_t{0}, int32_t{0}) != 0 &&
            tables.useCount[h & kStageIdMask] == 0)
            return h;
    }
    const int32_t column = StageColumn();
    for (int32_t i = 0; i < kMaxSelectionDraws; ++i) {
        const int32_t s = DrawStage(framework::RandomFloatA, kStageDrawRangeAddress);
        if (AcceptsCourseStage(s, column, false)) return s;
    }
    int32_t fallback = 0;
    for (int32_t s = 0; s < kStageIds; ++s)
        if (AcceptsCourseStage(s, column, true)) {
            fallback = s;
            break;
        }
    ZUK_LOG_WARN("game", "course step {}: no unused stage after {} draws: {}", k, kMaxSelectionDraws, fallback);
    return fallback;
}

int32_t StageVariant(int32_t s, float x) {
    switch (s) {
        case 12:
        case 13:
            return Truncate(x, kStageVariantRange12Address);
        case 14:
            return Truncate(x, kStageVariantRange14Address);
        case 15:
            return 6 - Truncate(x, kStageVariantRange15Address);
        case 16: {
            const int32_t w = Truncate(x, kStageVariantRange16Address);
            return w == 0 ? 1 : w + 6;
        }
        default:
            return 0;
    }
}

int32_t StageCode(int32_t s, int32_t variant) { return ((variant & 15) << 8) + s; }

}  // namespace

int32_t ChooseMatchStage(int32_t requested) {
    const flow::GameState& game = *flow::GetGameState();
    StageTables& tables = *GetStageTables();
    const int32_t requestedId = requested != -1 ? (requested & kStageIdMask) : -1;
    const int32_t k = game.word204;
    switch (game.gameMode) {
        case flow::kGameModeArcade: {
            const int32_t step = k < 8 ? k : 8;
            int32_t stage = kCourseStepEightStage;
            if (step == 7) {
                stage = kCourseStepSevenStage;
            } else if (step != 8) {
                if (requestedId != -1) tables.pickTable[1] = static_cast<int16_t>(requestedId);
                CallRegistered<&flow::AssignPlayerSides>();
                stage = ChooseCourseStage(k);
            }
            if (IsPickStep(k)) tables.pickTable[k] = static_cast<int16_t>(stage);
            const int32_t id = stage & kStageIdMask;
            if (IsStageId(id) && tables.useCount[id] != kMaxPickCount)
                tables.useCount[id] = static_cast<int16_t>(tables.useCount[id] + 1);
            return stage;
        }
        case flow::kGameModeTimeAttack: {
            const GuestPtr<CourseStep> entry = FindCourseStep(game.word24, k);
            return entry ? static_cast<int32_t>(entry->stageCode)
                         : static_cast<int32_t>(flow::CurrentStage()->stageKind);
        }
        case flow::kGameModeTeam:
        case flow::kGameModeWatch:
            return PickRandomStage();
        case flow::kGameModeSurvival: {
            const int32_t v = GetMode6StepEntry(k)->stageCode;
            if (v == kMode6RandomStage) return PickRandomStage();
            return v == 0 ? static_cast<int32_t>(flow::CurrentStage()->stageKind) : v;
        }
        case flow::kGameModeShowcase:
        case flow::kGameModeViewer:
            return CallRegistered<&flow::GetCharacterSceneMusicId>(
                static_cast<int32_t>(GuestPtr<FighterRecord>(game.controllingPlayer)->characterId));
        default:
            if (requested == -1) return PickRandomStage();
            tables.pickTable[1] = static_cast<int16_t>(requestedId);
            return requested;
    }
}
GUEST_ROUTINE_AT(0x821DB218, ChooseMatchStage);

int32_t PickRandomStage() {
    const flow::GameState& game = *flow::GetGameState();
    StageTables& tables = *GetStageTables();
    const int32_t k = game.word204;
    const bool teams = game.gameMode == flow::kGameModeTeam;
    if (teams && IsPickStep(k) && tables.pickTable[k] != -1) return tables.pickTable[k];
    const int32_t skip = teams ? 1 : 0;
    for (uint8_t& cooldown : tables.cooldown)
        if (cooldown != 0) --cooldown;
    const int32_t column = StageColumn();
    int32_t s = -1;
    for (int32_t i = 0; i < kMaxSelectionDraws && s < 0; ++i) {
        const int32_t r = DrawStage(framework::RandomFloatA, kStageDrawRangeAddress);
        // Departure: a drawn id outside the stage tables is refused before any table is read.
        if (!IsStageId(r)) continue;
        if (CallRegistered<&progress::GetThreeColumnEntry>(r, column, skip) == 0 || IsStageAllowedForMode(r) == 0)
            continue;
        if (tables.cooldown[r] <= DrawStage(framework::RandomFloat15, kStageCooldownDrawRangeAddress)) s = r;
    }
    if (s < 0) {
        s = 0;
        for (int32_t r = 0; r < kStageIds; ++r)
            if (CallRegistered<&progress::GetThreeColumnEntry>(r, column, skip) != 0 && IsStageAllowedForMode(r) != 0) {
                s = r;
                break;
            }
        ZUK_LOG_WARN("game", "no stage accepted after {} draws: {}", kMaxSelectionDraws, s);
    }
    tables.cooldown[s] = kStagePickCooldown;
    int32_t code = -1;
    for (int32_t i = 0; i < kMaxSelectionDraws && code < 0; ++i) {
        const int32_t candidate = StageCode(s, StageVariant(s, framework::RandomFloatA()));
        if (IsStageAllowedForMode(candidate) != 0) code = candidate;
    }
    if (code < 0) {
        ZUK_LOG_WARN("game", "no variant of stage {} accepted after {} draws: variant 0", s, kMaxSelectionDraws);
        code = s;
    }
    if (teams && IsPickStep(k)) tables.pickTable[k] = static_cast<int16_t>(code);
    return code;
}
GUEST_ROUTINE_AT(0x821D7888, PickRandomStage);

int32_t IsStageAllowedForMode(int32_t code) {
    const flow::GameState& game = *flow::GetGameState();
    const int32_t id = code & kStageIdMask;
    switch (game.gameMode) {
        case flow::kGameModeVersus:
        case flow::kGameModeTeamVersus:
            return id == 15 ? 0 : 1;
        case flow::kGameModeSurvival:
            if (game.modeSetB == 0) return 1;
            if (id == 4 || id == 6 || id == 15) return 0;
            return code == 0x110 || code == 0x20E || code == 0x810 ? 0 : 1;
        default:
            return 1;
    }
}
GUEST_ROUTINE_AT(0x821D77E0, IsStageAllowedForMode);

void ClearStageCooldowns() {
    for (uint8_t& cooldown : GetStageTables()->cooldown) cooldown = 0;
}
GUEST_ROUTINE_AT(0x821D7860, ClearStageCooldowns);

}  // namespace game::flow
