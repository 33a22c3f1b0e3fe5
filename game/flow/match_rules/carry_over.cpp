// What goes over from one match to the next: the fighters' life, the saved
// selections, and the run and best times of the timed courses.
#include "game/fight/records/fighter_constants.h"
#include "game/flow/match_rules/carry_over.h"

#include "game/fight/tasks/character_setup.h"
#include "game/records/fighter_record.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match/match_flow.h"
#include "game/frontend/pages/page_layer.h"
#include "game/progress/session.h"
#include "game/progress/storage_job.h"
#include "game/flow/scene_records.h"
#include "guest/machine.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/flow/practice/practice_marker.h"
#include "standins/crt/format.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/effects/stage/ambient_effects.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match/match_restart.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::flow {

namespace {

constexpr int32_t kOverflowHundredths = 99;
constexpr GuestAddress kCourseWordAddress = flow::kGameStateAddress + offsetof(flow::GameState, word24);

float MaxLife() { return LoadFloat(kMaxLifeAddress); }

void SetLife(GuestPtr<FighterRecord> f, float life) {
    const float max = MaxLife();
    f->health = life < max ? life : max;
    f->startLife = f->health;
}

int32_t StepOrSubMode(int32_t step) {
    return step == -1 ? static_cast<int32_t>(flow::GetGameState()->boutNumber) : step;
}

int32_t CourseStepCount(int32_t course) {
    if (course < 0) return 0;
    return GuestPtr<CourseRecord>(kCourseRecordTableAddress + 12u * static_cast<uint32_t>(course))->stepCount;
}

int32_t TimeValue(GuestAddress slot) {
    const GuestPtr<RunTimeSlot> t(slot);
    return (static_cast<int8_t>(t->minutes) * 100 + static_cast<int8_t>(t->seconds)) * 100 +
           static_cast<int8_t>(t->hundredths);
}

void SetTime(GuestAddress slot, int32_t minutes, int32_t seconds, int32_t hundredths) {
    const GuestPtr<RunTimeSlot> t(slot);
    t->byte0 = 0;
    t->minutes = static_cast<uint8_t>(minutes);
    t->seconds = static_cast<uint8_t>(seconds);
    t->hundredths = static_cast<uint8_t>(hundredths);
}

}  // namespace

float InterpolateByModeProgress(float a, float b) {
    const flow::GameState& game = *flow::GetGameState();
    const int32_t denominator = game.timerSetting;
    // A denominator of 0 gives the middle, as a negative one does.
    const float t = denominator <= 0 ? LoadFloat(fight::kHalfAddress)
                                     : static_cast<float>(game.timerSeconds) / static_cast<float>(denominator);
    const float span = a - b;
    const float step = t * span;
    return b + step;
}
GUEST_ROUTINE_AT(0x821D82D0, InterpolateByModeProgress);

void CarryOverFighterLife(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    if (f->knockOutState != 0) {
        f->startLife = MaxLife();
        f->word1530 = 0;
        return;
    }
    const flow::GameState& game = *flow::GetGameState();
    if (game.gameMode == flow::kGameModeTeamVersus) {
        const float factor =
            InterpolateByModeProgress(LoadFloat(fight::kOneAddress), LoadFloat(kModeFiveBonusBaseAddress));
        const int32_t n = f->progressTotal;
        const int32_t p = f->opponent->progressIndex;
        const uint8_t bonus = Load8(kModeFiveLifeBonusAddress + static_cast<uint32_t>(8 * p - 9 * n));
        const float side = f->fighterIndex == game.resultByte ? LoadFloat(kModeFiveSideBonusAddress) : 0.0f;
        const float raised = static_cast<float>(bonus) * factor;
        f->health = f->health + (raised + side);
    }
    SetLife(f, f->health);
}
GUEST_ROUTINE_AT(0x821D8510, CarryOverFighterLife);

void CarryOverBothFightersLife() {
    CarryOverFighterLife(fight::GetFighterRecord(0).Address());
    CarryOverFighterLife(fight::GetFighterRecord(1).Address());
}
GUEST_ROUTINE_AT(0x821D8608, CarryOverBothFightersLife);

void RecoverPlayerLifeForStep() {
    const flow::GameState& game = *flow::GetGameState();
    float bonus = 0.0f;
    if (game.word24 == 7 || game.word24 == 8) {
        const float factor =
            game.roundResult == flow::kRoundResultTimeUp
                ? LoadFloat(kModeSixBonusFixedAddress)
                : InterpolateByModeProgress(LoadFloat(fight::kOneAddress), LoadFloat(kModeSixBonusBaseAddress));
        bonus = static_cast<float>(GetMode6StepEntry(game.boutNumber)->lifeBonus) * factor;
    }
    const GuestPtr<FighterRecord> player(game.controllingPlayer);
    if (!player) return;
    SetLife(player, player->health + bonus);
}
GUEST_ROUTINE_AT(0x821D8450, RecoverPlayerLifeForStep);

void ClampFighterLife(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    SetLife(f, f->health);
}
GUEST_ROUTINE_AT(0x821D82A8, ClampFighterLife);

void SaveMatchSelections() {
    for (int32_t i = 0; i < 2; ++i) {
        const GuestPtr<FighterRecord> f = fight::GetFighterRecord(i);
        f->savedCharacter = f->characterId;
        f->savedEntry = f->appearanceSelector;
        f->savedItem = f->short8C;
    }
    flow::GameState& game = *flow::GetGameState();
    game.savedStage = flow::CurrentStage()->stageKind;
    game.word168 = game.gameMode;
}
GUEST_ROUTINE_AT(0x821DB490, SaveMatchSelections);

void RestoreMatchSelections(int32_t swap) {
    flow::GameState& game = *flow::GetGameState();
    game.gameMode = static_cast<int16_t>(game.word168);
    flow::CurrentStage()->stageKind = game.savedStage;
    const GuestAddress f0 = fight::GetFighterRecord(0).Address();
    const GuestAddress f1 = fight::GetFighterRecord(1).Address();
    ApplySavedSelection(f0, swap == 0 ? f0 : f1);
    ApplySavedSelection(f1, swap == 0 ? f1 : f0);
    if (game.gameMode == flow::kGameModeNone) CallRegistered<&flow::StartFightersForMatch>(int32_t{0}, int32_t{-1});
}
GUEST_ROUTINE_AT(0x821DB528, RestoreMatchSelections);

void ApplySavedSelection(GuestAddress fighter, GuestAddress source) {
    const GuestPtr<FighterRecord> f(fighter);
    const GuestPtr<FighterRecord> s(source);
    if (f->controlKind == 0) return;
    if (f->characterId == s->savedCharacter && f->appearanceSelector == s->savedEntry && f->short8C == s->savedItem)
        return;
    f->characterId = s->savedCharacter;
    f->appearanceSelector = s->savedEntry;
    f->short8C = s->savedItem;
    CallRegistered<&fight::SetFighterCharacterEx>(fighter, static_cast<int32_t>(f->characterId),
                                                  static_cast<int32_t>(f->appearanceSelector),
                                                  static_cast<int32_t>(f->short8C));
    f->loadState1 = 1;
    CallRegistered<&fight::EndTaskIfSet>(uint32_t{0}, f->mainDisplayTask);
    // The ended task's node is freed: the fighter no longer names it.
    f->mainDisplayTask = GuestPtr<framework::TaskNode>(GuestAddress{0});
    f->loadState3 = 1;
}
GUEST_ROUTINE_AT(0x821D86D8, ApplySavedSelection);

void CopyRecordBytesToTable(GuestAddress fighter, int32_t step) {
    const GuestPtr<FighterRecord> f(fighter);
    int32_t hundredths = kOverflowHundredths;
    if (f->timerOverflow == 0) {
        // A timer without frames per second has no hundredths to show.
        const int32_t rate = f->timerFramesPerSecond;
        hundredths = rate == 0 ? 0 : DivS32(f->timerFrames * 100, rate);
    }
    SetTime(GetRunTimeSlot(step), f->timerMinutes & 0xFF, f->timerSeconds & 0xFF, hundredths);
}
GUEST_ROUTINE_AT(0x821D8EB8, CopyRecordBytesToTable);

GuestAddress GetRunTimeSlot(int32_t step) { return kRunTimesAddress + 4u * static_cast<uint32_t>(StepOrSubMode(step)); }
GUEST_ROUTINE_AT(0x821D8E90, GetRunTimeSlot);

GuestAddress GetCourseRecordSlot(int32_t step, int32_t course) {
    if (course == -1) course = flow::GetGameState()->word24;
    int32_t base = 0;
    for (int32_t q = 1; q < course; ++q) base += CourseStepCount(q);
    return kBestTimesAddress + 4u * static_cast<uint32_t>(base + StepOrSubMode(step));
}
GUEST_ROUTINE_AT(0x821D8E30, GetCourseRecordSlot);

void UpdateCourseRecord() {
    if (TimeValue(GetRunTimeSlot(-1)) >= TimeValue(GetCourseRecordSlot(-1, -1))) return;
    const int32_t count = CourseStepCount(flow::GetGameState()->word24);
    for (int32_t n = 1; n <= count; ++n) Store32(GetCourseRecordSlot(n, -1), Load32(GetRunTimeSlot(n)));
    progress::SetStateFlag1AA();
}
GUEST_ROUTINE_AT(0x821D8F38, UpdateCourseRecord);

void ResetCourseRecords() {
    const uint32_t saved = Load32(kCourseWordAddress);
    for (int32_t q = 1; q <= kTimedCourses; ++q) {
        Store32(kCourseWordAddress, static_cast<uint32_t>(q));
        const int32_t d = q == 3 ? 5 : q == 6 ? 4 : 10;
        const int32_t count = CourseStepCount(q);
        int32_t acc = 0;
        for (int32_t i = 1; i <= count; ++i) {
            acc += d;
            const GuestAddress slot = GetCourseRecordSlot(i, q);
            if (i < count) SetTime(slot, (acc / 4) & 31, (acc % 4) * 15, 0);
            else SetTime(slot, 20, 7, 65);
        }
    }
    Store32(kCourseWordAddress, saved);
}
GUEST_ROUTINE_AT(0x821DBE10, ResetCourseRecords);

void ClearTimeRecord(GuestAddress record) {
    for (uint32_t i = 0; i < 13; ++i) Store32(record + 4u * i, 0);
    StoreFloat(record + 52, 0.0f);
}
GUEST_ROUTINE_AT(0x821D8B18, ClearTimeRecord);

}  // namespace game::flow
