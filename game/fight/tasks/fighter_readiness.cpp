#include "game/fight/tasks/fighter_readiness.h"

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/doors/progress.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/sound/sound_manager.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

int32_t CurrentFlowMode() { return flow::GetModeControl()->currentMode; }

GuestAddress DestroyAchievementCondition(GuestAddress object, uint32_t flags, GuestAddress vtable) {
    Store32(object, vtable);
    progress::SetBaseObjectVtable(object);
    if (flags & 1) platform::OperatorDelete(object);
    return object;
}

// Work words of the fighter tasks: +80 the fighter index, +84 the record.
int32_t TaskFighterIndex(GuestPtr<framework::TaskNode> t) { return static_cast<int32_t>(Load32(t.Address() + 80)); }
GuestPtr<FighterRecord> TaskFighter(GuestPtr<framework::TaskNode> t) {
    return GuestPtr<FighterRecord>(Load32(t.Address() + 84));
}

}  // namespace

GuestAddress DestroyAchievementCondition3(GuestAddress object, uint32_t flags) {
    return DestroyAchievementCondition(object, flags, image::kAchievementCondition3Class);
}
GUEST_ROUTINE_AT(0x821C2660, DestroyAchievementCondition3);

GuestAddress DestroyAchievementCondition4(GuestAddress object, uint32_t flags) {
    return DestroyAchievementCondition(object, flags, image::kAchievementCondition4Class);
}
GUEST_ROUTINE_AT(0x821C26B8, DestroyAchievementCondition4);

GuestAddress DestroyAchievementCondition6(GuestAddress object, uint32_t flags) {
    return DestroyAchievementCondition(object, flags, image::kAchievementCondition6Class);
}
GUEST_ROUTINE_AT(0x821C2710, DestroyAchievementCondition6);

GuestAddress DestroyAchievementCondition11(GuestAddress object, uint32_t flags) {
    return DestroyAchievementCondition(object, flags, image::kAchievementCondition11Class);
}
GUEST_ROUTINE_AT(0x821C2768, DestroyAchievementCondition11);

GuestAddress DestroyAchievementCondition13(GuestAddress object, uint32_t flags) {
    return DestroyAchievementCondition(object, flags, image::kAchievementCondition13Class);
}
GUEST_ROUTINE_AT(0x821C27C0, DestroyAchievementCondition13);

GuestAddress DestroyAchievementCondition15(GuestAddress object, uint32_t flags) {
    return DestroyAchievementCondition(object, flags, image::kAchievementCondition15Class);
}
GUEST_ROUTINE_AT(0x821C2818, DestroyAchievementCondition15);

int32_t IsFighterSoundReady(GuestPtr<FighterRecord> f) {
    int32_t h = f->soundHandle;
    if (h == -1 || h == -2) return 1;
    if (h == 0) return 0;
    return sound::IsSoundManagerReady(h);
}
GUEST_ROUTINE_AT(0x821C2EB8, IsFighterSoundReady);

int32_t EvaluateFighterRule(GuestPtr<FighterRecord> f, int32_t kind) {
    GuestPtr<flow::GameState> state = flow::GetGameState();
    int32_t l1 = f->loadState1, l2 = f->loadState2, l3 = f->loadState3;
    int32_t scene = state->sceneState;
    int32_t id = f->characterId;
    bool special = kind == 1 &&
                   (state->matchPhase == 2 ||
                    ((scene == flow::kSceneStateOpponentIntro || scene == flow::kSceneStateFighterChange) && id == 19));
    if (special) {
        if (l1 != kLoadStateReady) return 0;
        if (id != 3 && id != 15) return 1;
        if (GetModeWord2DBD0() == 1) return 1;
        GuestPtr<framework::TaskNode> display = f->mainDisplayTask;
        // Departure: without a display task the console read through address 0: no task
        // counts as not 4 frames yet.
        if (display && display->word44 >= 4u) return l2 == kLoadStateReady ? 1 : 0;
        return 0;
    }
    return (l1 == kLoadStateReady &&
            (l2 == kLoadStateReady || CurrentFlowMode() == kSharedDataFlowMode || scene == flow::kSceneStateReplay) &&
            l3 == kLoadStateReady)
               ? 1
               : 0;
}
GUEST_ROUTINE_AT(0x821C2F08, EvaluateFighterRule);

void EndTaskIfSet(uint32_t, GuestPtr<framework::TaskNode> task) {
    if (task) task->command = 1;
}
GUEST_ROUTINE_AT(0x821C3048, EndTaskIfSet);

void BeginFighterTask(GuestPtr<framework::TaskNode>) {
    GuestPtr<framework::TaskNode> task = framework::Scheduler()->current;
    int32_t i = TaskFighterIndex(task);
    GuestPtr<FighterRecord> f = GetFighterRecord(i);
    flow::GetGameState()->sideWords[i & 1] = f.Address();
    if (CurrentFlowMode() != kSharedDataFlowMode) f->active = 1;
}
GUEST_ROUTINE_AT(0x821C30E0, BeginFighterTask);

int32_t ComputeFighterStateCode(GuestPtr<FighterRecord> f) {
    GuestPtr<FighterRecord> o = f->opponent;
    if (f->word1848 != 1) return f->word1848;
    if (o->word15C8 != 1) return o->word15C8;
    int16_t s10 = f->shortVariables[10];
    if (s10 == 6 || s10 == 7 || s10 == 8) return 7;
    if (f->shortVariables[19] != 0) return 6;
    const uint8_t* b = f->byteVariables;
    if (b[14] == 0 && ((f->params->flags.get() & 0x4) != 0 || (o->params->flags.get() & 0x2) != 0)) return 5;
    if (b[27] != 0 && b[35] == 0 && b[57] == 0 && b[34] == 0) return 5;
    if (b[5] != 0) return 3;
    if (s10 != 0) return 2;
    return 1;
}
GUEST_ROUTINE_AT(0x821C39A8, ComputeFighterStateCode);

void BeginPairTask(GuestPtr<framework::TaskNode>) { flow::GetGameState()->matchRunning = 1; }
GUEST_ROUTINE_AT(0x821C3F50, BeginPairTask);

void BeginSingleFighterTask(GuestPtr<framework::TaskNode>) {
    GuestPtr<flow::GameState> state = flow::GetGameState();
    GuestPtr<FighterRecord> p(state->controllingPlayer.get());
    if (p->characterId != 24) state->matchRunning = 1;
}
GUEST_ROUTINE_AT(0x821C3F80, BeginSingleFighterTask);

int32_t GetModeWord2DBD0() { return static_cast<int32_t>(Load32(kModeWord2DBD0Address)); }
GUEST_ROUTINE_AT(0x821E0C00, GetModeWord2DBD0);

GuestAddress FormatSlotName(int32_t fighterIndex, int32_t a, int32_t b) {
    GuestAddress buffer = kFighterSharedStateAddress + offsetof(FighterSharedState, dataNames) +
                          sizeof(FighterSharedState::dataNames[0]) * static_cast<uint32_t>(fighterIndex);
    // Departure: the name is cut to its 16-byte buffer whatever the format makes of the
    // numbers.
    crt::sprintf(buffer, sizeof(FighterSharedState::dataNames[0]), image::kDataNameFormat, a, b + 1);
    return buffer;
}
GUEST_ROUTINE_AT(0x821C5420, FormatSlotName);

int32_t FormatAndScanSlotName(GuestAddress resident, int32_t fighterIndex, int32_t a, int32_t b) {
    GuestAddress name = FormatSlotName(fighterIndex, a, b);
    // Departure: an empty name (the image's name format gives none) names no
    // resident data, not the empty name of an arena that holds none (the
    // console took such an arena's bytes for the fighter's character).
    if (Load8(name) == 0) return 0;
    for (uint32_t k = 0;; ++k) {
        uint8_t c = Load8(name + k);
        if (c != Load8(resident + 4 + k)) return 0;
        if (c == 0) return 1;
    }
}
GUEST_ROUTINE_AT(0x821C5478, FormatAndScanSlotName);

void UpdateFighterDisplayTask(GuestPtr<framework::TaskNode>) {
    GuestPtr<framework::TaskNode> n = framework::Scheduler()->current;
    n->word44 = n->word44 + 1;
    GuestPtr<framework::TaskNode> owner(Load32(n.Address() + 336));
    GuestPtr<FighterRecord> f = TaskFighter(owner);
    uint8_t& visible = n->work[103 - framework::kTaskWorkOffset];
    if (f->active == 0u) {
        visible = 0;
        f->sharedViewFlag = 0;
    }
    int32_t result = 0;
    if (EvaluateFighterRule(f, 1) == 0) {
        visible = 0;
    } else {
        GuestPtr<flow::GameState> state = flow::GetGameState();
        int32_t phase = state->matchPhase;
        int32_t i = f->fighterIndex;
        GuestPtr<PlayerSetupTable> setup = GetPlayerSetupTable();
        uint32_t m = PlayerSetupMask(i);
        const PlayerSetupEntry& entry = setup->entries[i & 1];
        uint32_t e;
        if (f->mainDisplayTask.Address() == n.Address()) {
            e = f->displayEnableMain;
            if ((entry.word070 & m) != 0 && phase == 1) e = 0;
        } else {
            e = (f->displayEnableSecond != 0u && f->loadState2 == kLoadStateReady) ? 1u : 0u;
            int32_t id = f->characterId;
            if (CurrentFlowMode() != kSharedDataFlowMode && phase == 2 && id != 3 && id != 15) e = 0;
            if (((entry.word06C & m) != 0 || (entry.word034 & m) != 0) && phase == 1) e = 0;
        }
        visible = (e != 0 && f->byteVariables[43] == 0) ? 1 : 0;
        int32_t mode = CurrentFlowMode();
        if (mode == flow::kFlowModeMatch || mode == flow::kFlowMode8) {
            n->runMask = 255;
            result = phase != 2 ? 1 : 0;
        } else if (mode == kSharedDataFlowMode) {
            uint32_t player = f->playerNumber;
            n->runMask = static_cast<uint16_t>(player >= 32 ? 0u : 1u << player);
        }
    }
    f->sharedViewFlag = static_cast<uint32_t>(result);
    n->work[112 - framework::kTaskWorkOffset] = static_cast<uint8_t>(result);
}
GUEST_ROUTINE_AT(0x821C5230, UpdateFighterDisplayTask);

void ClearSlotTableWord(GuestAddress fighter) {
    const int32_t index = GuestPtr<FighterRecord>(fighter)->fighterIndex;
    // Departure: an index byte outside the table writes nothing (the console
    // indexed the table with whatever the byte held).
    if (index < 0 || index >= kFighterSlotTableEntries) {
        ZUK_LOG_WARN("game", "fighter slot table: index {} is outside the table; nothing cleared", index);
        return;
    }
    Store32(kFighterSlotTableAddress + 4 * static_cast<uint32_t>(index), 0xFFFFFFFFu);
}
GUEST_ROUTINE_AT(0x821E0CC8, ClearSlotTableWord);

}  // namespace game::fight
