// Character sound codes, ground sounds, the screen-panned sound and the stage
// ambience: up to four looped emitters per stage kind whose volumes follow
// the camera, the fighters and the scene every frame.
#pragma once

#include <cstdint>

#include "game/doors/sound.h"
#include "guest/kit.h"
#include "game/sound/sound_requests.h"

namespace game::sound {

// One stage kind's ambience record (180 bytes, game data).
struct StageAmbienceRecord {
    be<float> position[4][4];        // +0x00  per emitter x, y, z, w; mode 2 writes it
    be<float> side[4][4];            // +0x40  per emitter: side factor X at +0, Z at +8
    be<int32_t> soundId[4];          // +0x80  0: no emitter
    be<uint32_t> word90;             // +0x90
    be<int32_t> mode[4];             // +0x94  0 side, 1 distance, 2 fighter, 3 full, 4+ silent
    be<float> referenceDistance[4];  // +0xA4
};
static_assert(offsetof(StageAmbienceRecord, soundId) == 0x80 && offsetof(StageAmbienceRecord, mode) == 0x94);
static_assert(offsetof(StageAmbienceRecord, referenceDistance) == 0xA4);
static_assert(sizeof(StageAmbienceRecord) == 180);

// ---- image constants (host memory, filled by the image loader or a test) ----

struct StageSoundImageData {
    GuestAddress ambienceRecords = 0;        // 32 StageAmbienceRecords
    GuestAddress stageKindTables = 0;        // 32 table addresses of 4-byte entries (byte 1 index, byte 2 sound)
    GuestAddress cameraPoint = 0;            // the active camera's listener point (four floats; 0: none)
    GuestAddress stageFighterPositions = 0;  // the stage record's fighter positions (16 bytes per fighter)
    GuestAddress parameterTables = 0;        // SoundParameterTables: 33 table addresses
    GuestAddress parameterB = 0;             // 16-bit parameter B per (player, pool selector 0..3, index 0..3)
    GuestAddress groundParameterB = 0;       // one word per player; its upper half is the ground sounds' parameter B
    GuestAddress codeTables[3] = {};         // T-motion (7 x 3), T-owner (rows of 6), T-follow (rows of 5), 16-bit
    uint32_t ownerRows = 0;                  // rows of T-owner
    uint32_t followRows = 0;                 // rows of T-follow
    GuestAddress pickTable = 0;              // T-pick: one 16-bit value per character 0..32 (code 75)
    GuestAddress routeTable = 0;             // T-route: 16-bit parameter-table entries (code 75)
    uint32_t routeCount = 0;                 // entries of T-route
    // Where the motion category, the motion variant and field A (field B follows it) lie in a current motion
    // record, all signed 16-bit; -1 while not known: the motion counts as none for the sound codes.
    int32_t motionCategoryAt = -1;
    int32_t motionVariantAt = -1;
    int32_t motionFieldAAt = -1;
    float offSideLevel = 0.0f;     // AmbienceOffSideLevel
    float fighterScale = 0.0f;     // AmbienceFighterScale
    float fighterLevel = 0.0f;     // AmbienceFighterLevel
    float sceneScale = 0.0f;       // AmbienceSceneScale
    float sceneLimit = 0.0f;       // AmbienceSceneLimit
    float code3010Volume = 1.0f;   // the volume of stage code 0x3010
    float pairVolume = 1.0f;       // the volume of the two pair requests
    float effectThreshold = 0.0f;  // the effect float of the screen-panned sound's fighter
};
inline StageSoundImageData g_stageSoundImageData;

// Pool 3, the index and sound of entry (code & 255) of the stage kind's table; code 0x3010 exactly (no
// other code sharing its low bits) plays at the special volume, every other code at 1.0.
int32_t PlayStageTableSound(int32_t code, int32_t unused);
int32_t PlayModeSetSound(int32_t sound, int32_t unused, int32_t player, int32_t flag);
// PlayScreenPannedSound: in the sound door (game/doors/sound.h), which lower rooms call it through.
int32_t StartStageAmbience();
void UpdateStageAmbienceVolumes();

// Plays the sound code at the object's position (a fighter record) with the level.
// Also called PlayCharacterSoundCode.
uint32_t PlayPositionalSound(GuestAddress object, int32_t sound, int32_t third, int32_t fourth,
                             float level);  // guest 0x8212D7C8
// The fighter's ground-contact sound for a contact slot and surface kind. Also called PlayGroundSound.
void PlayGroundContactSound(GuestAddress fighter, int32_t slot, int32_t kind, int32_t channel);  // address unknown

}  // namespace game::sound
