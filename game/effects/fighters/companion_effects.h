// The effects that keep company with something on the stage: character 19's
// follow and fade meshes, and the sprite that goes with a tracked object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/effects.h"
#include "game/effects/effect_draw_records.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

struct RenderSet;

// ---- character 19's follow and fade tasks ----------------------------------------------

// Node +80 of both task types: the draw record, two floats and the world
// matrix, then the task's own words.
struct Character19Work {
    EffectDrawRecord record;    // +0x50
    uint8_t pad_70[8];          // +0x70
    be<float> drawValue;        // +0x78  an image constant chosen by the start
    be<float> fadeGate;         // +0x7C  outside 0..the bound: the fade halves its alpha (written elsewhere)
    framework::Matrix44 world;  // +0x80
    // +0xC0: follow: the fighter; fade: the duration.
    be<uint32_t> word0;
    // +0xC4: follow: the smoothed height; fade: the starting alpha.
    be<float> float1;
    // +0xC8: follow: the intensity; fade: the alpha step.
    be<float> float2;
    // +0xCC: follow: 1.0 once started; fade: the current alpha.
    be<float> float3;
    GuestPtr<framework::TaskNode> display;  // +0xD0  follow: the fighter's display object
    be<uint32_t> set;                       // +0xD4  follow: the RenderSet
};
static_assert(offsetof(Character19Work, drawValue) == 120 - 80 && offsetof(Character19Work, world) == 128 - 80);
static_assert(offsetof(Character19Work, word0) == 192 - 80 && offsetof(Character19Work, set) == 212 - 80);
static_assert(sizeof(Character19Work) + 80 <= sizeof(framework::TaskNode));
inline GuestPtr<Character19Work> Character19Of(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<Character19Work>(node.Address() + kEffectDrawRecordOffset);
}
// The turn angle of a follow task (node +72), in 0..1 of a turn.
inline float FollowTurn(GuestPtr<framework::TaskNode> node) { return node->float48; }

inline constexpr int16_t kCharacter19 = 19;
// The set of the fade task while it lives.
inline constexpr GuestAddress kFadeTaskSetAddress = 0x82565DE8;
// The follow tasks' one element table (27 elements), rebuilt by each start
// from the source elements and their kind bytes.
inline constexpr GuestAddress kFollowElementsAddress = 0x82565DF0;
inline constexpr uint32_t kFollowElementCount = 27;
inline constexpr GuestAddress kCompanionSourceElementsAddress = 0x82500430;
inline constexpr GuestAddress kFollowElementKindsAddress = 0x82500770;
inline constexpr GuestAddress kFadeElementsAddress = 0x82500790;
inline constexpr uint32_t kFadeElementCount = 4;

void EndCharacter19FadeTask(GuestPtr<framework::TaskNode> node);       // 0x82118970
void StartCharacter19FollowTask(GuestPtr<framework::TaskNode> node);   // 0x82118980
void UpdateCharacter19FollowTask(GuestPtr<framework::TaskNode> node);  // 0x82118A80
void StartCharacter19FadeTask(GuestPtr<framework::TaskNode> node);     // 0x82118CD0
void UpdateCharacter19FadeTask(GuestPtr<framework::TaskNode> node);    // 0x82118DE0
// For each fighter of character 19: a follow task when the set's first
// entry lies outside the two bounds, else a fade task, under `parent`.
void SpawnCharacter19Effects(GuestPtr<RenderSet> set, GuestPtr<framework::TaskNode> parent);  // 0x82118E68

// ---- the tracked-object sprite ----------------------------------------------------------

// Node +80: the sprite as a light record of the draw layers (type 6), then
// the tracked node. A sprite keeps its position in the record's base colour
// (node +212..+224), copied from the tracked node's own.
struct TrackedSpriteWork {
    render::LightRecord sprite;             // +0x050
    be<uint32_t> trackedWork;               // +0x124  the tracked node + 80
    GuestPtr<framework::TaskNode> tracked;  // +0x128
    be<float> size;                         // +0x12C
    be<uint32_t> trackedSerial;             // +0x130  the tracked node's serial at spawn
};
static_assert(offsetof(TrackedSpriteWork, trackedWork) == 292 - 80);
static_assert(offsetof(TrackedSpriteWork, trackedSerial) == 304 - 80);
static_assert(sizeof(TrackedSpriteWork) + 80 <= sizeof(framework::TaskNode));
inline GuestPtr<TrackedSpriteWork> TrackedSpriteOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TrackedSpriteWork>(node.Address() + 80);
}
inline constexpr GuestAddress kLiveTrackedSpritesAddress = 0x82565DEC;
inline constexpr GuestAddress kTrackedSpriteSizeFactorsAddress = 0x82500890;  // eight floats
inline constexpr uint32_t kTrackedSpriteLayerMask = 0x80000001u;              // layer 0

void EndTrackedObjectSprite(GuestPtr<framework::TaskNode> node);     // 0x82118FA0
void UpdateTrackedObjectSprite(GuestPtr<framework::TaskNode> node);  // 0x82118FD0
// SpawnTrackedObjectSprite: in the effects door (game/doors/effects.h), which lower rooms call it through.
void StartTrackedObjectSprite(GuestPtr<framework::TaskNode> node);  // 0x821190E8

}  // namespace game::effects
