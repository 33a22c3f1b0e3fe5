// Support routines of the scene states: music, scene kind 6, the hold check,
// two scene words and five deleting destructors.
#include "game/flow/scenes/scene_support.h"

#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/framework/fade.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

// The music's target volume (game-image float, 0.5).
constexpr GuestAddress kModeMusicVolumeAddress = image::kHalf;
constexpr int32_t kModeMusicRampFrames = 180;
// The scene-change fade: fade mode 2 over 30 frames, to black.
constexpr int32_t kSceneFadeMode = 2;
constexpr int32_t kSceneFadeFrames = 30;
// The scene sound of a player on a progress slot.
constexpr int32_t kProgressJingleSound = 16;
constexpr int32_t kProgressMusicTrack = 73;
// State arguments whose transition always waits.
constexpr int32_t kHoldArgumentA = 19;
constexpr int32_t kHoldArgumentB = 22;

GuestAddress DeleteCondition(GuestAddress object, uint32_t flags, GuestAddress vtable) {
    Store32(object, vtable);
    // The base class's deleting destructor: the base table, then the free.
    return progress::DeleteAchievementCondition(object, flags);
}

}  // namespace

void StartModeMusicAtFrame240() {
    if (GetGameState()->stateFrames != kModeMusicFrame) return;
    sound::PlayMusicForMode(CurrentStage()->stageId, 0, 0);
    sound::SetEffectLevelClamped(0.0f);
    sound::SetMusicVolume(0.0f, LoadFloat(kModeMusicVolumeAddress), kModeMusicRampFrames, 0);
}
GUEST_ROUTINE_AT(0x821B0FD8, StartModeMusicAtFrame240);

void EnterSceneKindSix(int32_t flag) {
    if (!(GetModeControl()->fade.dimLevel > 0.0f)) {
        framework::FadeStart(kSceneFadeMode, kSceneFadeFrames, 0.0f, 0.0f, 0.0f);
        if (fight::GetModeWord2DBD0() != 0) framework::DimReset();
    }
    SetSceneKindForMode(kSceneKindWordAddress, 6);
    if (flag == 0) return;
    sound::SetEffectLevelClamped(1.0f);
    if (GetGameState()->short0A != 0 && frontend::GetPlayerProgressSlot() != 0) {
        sound::PlaySoundEffect(kProgressJingleSound, 0.0f);
        sound::PlayMusicTrack(kProgressMusicTrack, 0, 0, 0);
    } else {
        sound::SoundServiceStepA(0, 0, 0);
    }
}
GUEST_ROUTINE_AT(0x821B1868, EnterSceneKindSix);

int32_t IsTransitionHoldNeeded() {
    int32_t argument = GetGameState()->stateArgument;
    if (argument == kHoldArgumentA || argument == kHoldArgumentB) return 1;
    if (fight::ClassifyFighterForSelect(fight::kFighterRecord0Address) != 0) return 1;
    return fight::ClassifyFighterForSelect(fight::kFighterRecord1Address);
}
GUEST_ROUTINE_AT(0x821B1958, IsTransitionHoldNeeded);

void ClearSceneWordD9A0() { Store32(kSceneMenuTaskAddress, 0); }
GUEST_ROUTINE_AT(0x821B0F48, ClearSceneWordD9A0);

GuestAddress DeleteAchievementConditionA(GuestAddress object, uint32_t flags) {
    return DeleteCondition(object, flags, image::kAchievementConditionVtableA);
}
GUEST_ROUTINE_AT(0x821B0D90, DeleteAchievementConditionA);

GuestAddress DeleteAchievementConditionB(GuestAddress object, uint32_t flags) {
    return DeleteCondition(object, flags, image::kAchievementConditionVtableB);
}
GUEST_ROUTINE_AT(0x821B0DE8, DeleteAchievementConditionB);

GuestAddress DeleteAchievementConditionC(GuestAddress object, uint32_t flags) {
    return DeleteCondition(object, flags, image::kAchievementConditionVtableC);
}
GUEST_ROUTINE_AT(0x821B0E40, DeleteAchievementConditionC);

GuestAddress DeleteAchievementConditionD(GuestAddress object, uint32_t flags) {
    return DeleteCondition(object, flags, image::kAchievementConditionVtableD);
}
GUEST_ROUTINE_AT(0x821B0E98, DeleteAchievementConditionD);

GuestAddress DeleteAchievementConditionE(GuestAddress object, uint32_t flags) {
    return DeleteCondition(object, flags, image::kAchievementConditionVtableE);
}
GUEST_ROUTINE_AT(0x821B0EF0, DeleteAchievementConditionE);

}  // namespace game::flow
