// The character scene and fighter placement.
#include "game/flow/scenes/character_scene.h"

#include "game/camera/camera_work.h"
#include "game/camera/viewer_cameras.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/records/character_info.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_screen.h"
#include "game/sound/voice_sequence.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

namespace game::flow {

namespace {

// Game-image data.
constexpr GuestAddress kStageKindAddress = kStageSelectionAddress + offsetof(StageSelection, stageKind);
constexpr GuestAddress kFixedStageLevel = image::kAt82003F68;
constexpr GuestAddress kSceneEffectLevel = image::kAt820040F4;
constexpr GuestAddress kCharacter19Step = image::kAt82007034;
constexpr GuestAddress kStartHeight = image::kTwo;
constexpr GuestAddress kHeightDrop = image::kAt8200ED90;
constexpr GuestAddress kSide0Facing = image::kAt82009F70;
constexpr GuestAddress kSide1Facing = image::kAt820126A8;

int16_t CharacterOf(GuestAddress fighter) { return static_cast<int16_t>(Load16(fighter + kFighterCharacterOffset)); }

bool IsActiveCharacter19(GuestAddress fighter) {
    return Load32(fighter + kFighterActiveOffset) != 0 && CharacterOf(fighter) == 19;
}

}  // namespace

GuestPtr<CharacterSceneEntry> GetCharacterSceneEntry(int32_t character) {
    GuestPtr<CharacterSceneEntry> entry(kCharacterSceneTableAddress + 40 * static_cast<uint32_t>(character));
    if (entry->length != 0 && fight::IsVariantAvailable(character, 3, 0) != 0) return entry;
    return GuestPtr<CharacterSceneEntry>(kCharacterSceneTableAddress);
}
GUEST_ROUTINE_AT(0x821B09F0, GetCharacterSceneEntry);

int32_t GetCharacterSceneMusicId(int32_t character) {
    int32_t value = GetCharacterSceneEntry(character)->musicChoice;
    if (value == -1) {
        GameState& game = *GetGameState();
        int16_t mode = game.gameMode;
        game.gameMode = kGameModeShowcase;
        value = fight::GetCharacterModeValue(character, 0);
        game.gameMode = mode;
    }
    return value;
}
GUEST_ROUTINE_AT(0x821B0A58, GetCharacterSceneMusicId);

void StartCharacterSceneMusic(int32_t character) {
    GuestPtr<CharacterSceneEntry> entry = GetCharacterSceneEntry(character);
    if (GetGameState()->gameMode == kGameModeViewer) {
        sound::PlayMusicForMode(static_cast<int32_t>(Load32(kStageKindAddress)), 0, 0);
        sound::SetEffectLevelClamped(LoadFloat(kFixedStageLevel));
        return;
    }
    int32_t track = entry->musicTrack;
    if (track == -2) {
        sound::PlayMusicForMode(GetCharacterSceneMusicId(character), 0, 0);
        sound::SetEffectLevelClamped(LoadFloat(kSceneEffectLevel));
    } else if (track == -1) {
        sound::SetMusicVolume(LoadFloat(kMusicFadeLevelAddress), 0.0f, 30, 0);
    } else {
        sound::PlayMusicTrack(track, 0, 0, 0);
        sound::SetEffectLevelClamped(LoadFloat(kSceneEffectLevel));
    }
}
GUEST_ROUTINE_AT(0x821B0AC0, StartCharacterSceneMusic);

void PlaceFighterForCharacterScene(GuestAddress fighter) {
    GuestPtr<CharacterSceneEntry> entry = GetCharacterSceneEntry(CharacterOf(fighter));
    GetGameState()->stateFrames = 0;
    sound::ClearSceneVoiceState();
    if (GetGameState()->gameMode == kGameModeShowcase) {
        if (entry->soundBank == 1) sound::LoadSoundBank(fighter, 1, framework::GetAlternatingSceneBuffer(-1));
        else if (entry->soundBank == 2) sound::LoadSoundBank(fighter, 0, framework::GetAlternatingSceneBuffer(-1));
        camera::RunCameraCommand(fighter, 16, 0, 0, 0);
        CallRegistered<&camera::StartTrackingCameraTask>(fighter);
        fight::ResetFighterForRound(fighter, GuestPtr<fight::FighterRecord>());
        fight::ApplyFighterRoundParams(fighter, entry->mode9X, 0.0f, entry->mode9Z, entry->mode9Facing);
        CallRegistered<&camera::AimTrackingCamerasAtFighter>(fighter);
        return;
    }
    fight::ApplyFighterRoundParams(fighter, entry->x, 0.0f, entry->z, entry->facing);
    fight::ResetFighterForRound(fighter, GuestPtr<fight::FighterRecord>());
    fight::ResetFighterMotion(fighter, 0);
}
GUEST_ROUTINE_AT(0x821B0B88, PlaceFighterForCharacterScene);

void StartCharacterScene(GuestAddress fighter) {
    GameState& game = *GetGameState();
    game.sceneFighter = fighter;
    game.sceneSide = Load8(fighter + kFighterSideOffset);
    StartCharacterSceneMusic(CharacterOf(fighter));
    sound::StartCharacterSceneSound();
    GuestPtr<CharacterSceneEntry> entry = GetCharacterSceneEntry(CharacterOf(fighter));
    game.sceneLength = ScaledFrames(static_cast<float>(static_cast<int32_t>(entry->length)));
    PlaceFighterForCharacterScene(fighter);
}
GUEST_ROUTINE_AT(0x821B0C90, StartCharacterScene);

void StartCharacterSceneForward(GuestAddress fighter) { StartCharacterScene(fighter); }
GUEST_ROUTINE_AT(0x821B0D30, StartCharacterSceneForward);

uint32_t IsCharacter19Active() {
    return IsActiveCharacter19(fight::kFighterRecord0Address) || IsActiveCharacter19(fight::kFighterRecord1Address)
               ? 1u
               : 0u;
}
GUEST_ROUTINE_AT(0x821B0D38, IsCharacter19Active);

void UpdateCharacter19Offset(GuestAddress fighter) {
    GameState& game = *GetGameState();
    float offset = 0.0f;
    if (game.short100 != 0 && CharacterOf(fighter) == 19) {
        float k = LoadFloat(kCharacter19Step);
        offset = (k * static_cast<float>(game.short102 - 1)) / static_cast<float>(game.short104);
    }
    StoreFloat(fighter + kFighterEffectOffset, offset);
}
GUEST_ROUTINE_AT(0x821B1628, UpdateCharacter19Offset);

void PlaceFighterAtStartLine(GuestAddress fighter) {
    int16_t character = CharacterOf(fighter);
    float height = LoadFloat(character == 18 || character == 32 ? image::kTallStartHeight : kStartHeight);
    if (IsCharacter19Active() != 0 || Load32(fighter + kFighterWord104) == 0) height = height - LoadFloat(kHeightDrop);
    float distance = LoadFloat(framework::IsScreenScaleOn() != 0 ? image::kFadeStartDistance : image::kStartDistance);
    bool side0 = Load8(fighter + kFighterSideOffset) == 0;
    float first = side0 ? -distance : distance;
    float facing = LoadFloat(side0 ? kSide0Facing : kSide1Facing);
    if (fight::EvaluateFighterRule(fighter, 1) != 0) {
        fight::ApplyFighterRoundParams(fighter, first, height, 0.0f, facing);
        return;
    }
    float zero = LoadFloat(image::kZero);
    StoreFloat(fighter + 0x2924, first);
    StoreFloat(fighter + 0x28F4, first);
    StoreFloat(fighter + 0x2928, height);
    StoreFloat(fighter + 0x28F8, height);
    StoreFloat(fighter + 0x292C, zero);
    StoreFloat(fighter + 0x28FC, zero);
    StoreFloat(fighter + 0x2848, facing);
    for (uint32_t offset : {0x284Cu, 0x2844u, 0x2810u, 0x280Cu, 0x2808u}) StoreFloat(fighter + offset, zero);
    fight::ClearTurnSpeedRamp(fighter);
    fight::StopRootApproach(fighter);
}
GUEST_ROUTINE_AT(0x821B1708, PlaceFighterAtStartLine);

}  // namespace game::flow
