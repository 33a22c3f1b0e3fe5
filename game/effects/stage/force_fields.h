// The force field that moves the fight's effects: a manager task with a list
// of field nodes (swaying winds, anchored and travelling gusts, bursts), the
// sums that answer "what push is there at this point", the deferred restart
// of the fields, and the routines that feed it from the fighters and the
// stage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/effects.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/effect_words.h"
#include "game/records/fighter_record.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}
namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

// ---- records ------------------------------------------------------------------------------

// One oscillator channel of the wind and gust fields.
struct SwayChannel {
    be<float> phase;      // +0x00  game angle units
    be<float> rate;       // +0x04  phase advance per frame
    be<float> jitter;     // +0x08  relative random variation of the rate
    be<float> amplitude;  // +0x0C
};
static_assert(offsetof(SwayChannel, rate) == 4 && offsetof(SwayChannel, amplitude) == 12);
static_assert(sizeof(SwayChannel) == 16);

struct ForceFieldNode;

// The manager task: a task node whose work area holds the field list, the
// deferred-routine queue, the restart request and the sampled vectors.
struct ForceFieldManager {
    // The task node's own words: the manager's descriptor; word44 kForceFieldManagerLive while the task exists.
    framework::TaskHeader header;       // +0x000  the task node's own words
    GuestPtr<ForceFieldNode> head;      // +0x050  first field of the list, 0 when empty
    be<float> strengthScale;            // +0x054  scales every sum
    be<uint32_t> deferred[2][8];        // +0x058  two lists of deferred routines
    be<int32_t> deferredList;           // +0x098  the list new entries go to (0 or 1)
    be<int32_t> deferredCount;          // +0x09C  entries queued in that list
    be<int32_t> restartMode;            // +0x0A0  > 0: no positioned field at the restart
    be<int32_t> restartPending;         // +0x0A4  1 while the restart callback is queued
    framework::Float4 restartPosition;  // +0x0A8
    framework::Float4 ambientField;     // +0x0B8  sampled at the ambient point
    framework::Float4 fighterField[2];  // +0x0C8  sampled at each fighter
    uint8_t pad_0E8[0x1A0 - 0xE8];      // +0x0E8
};
static_assert(offsetof(ForceFieldManager, header) == 0 && offsetof(ForceFieldManager, head) == 80);
static_assert(offsetof(ForceFieldManager, strengthScale) == 84 && offsetof(ForceFieldManager, deferred) == 88);
static_assert(offsetof(ForceFieldManager, deferredList) == 152 && offsetof(ForceFieldManager, deferredCount) == 156);
static_assert(offsetof(ForceFieldManager, restartMode) == 160 && offsetof(ForceFieldManager, restartPending) == 164);
static_assert(offsetof(ForceFieldManager, restartPosition) == 168 && offsetof(ForceFieldManager, ambientField) == 184);
static_assert(offsetof(ForceFieldManager, fighterField) == 200);
static_assert(sizeof(ForceFieldManager) == 0x1A0);

// The part every field node shares: the task header, the list links, the
// kind and the two vectors the force routines answer with.
struct ForceFieldNode {
    be<uint32_t> descriptor;              // +0x000  word 5 of the descriptor: the force-at-point routine
    uint8_t task_004[0x37];               // +0x004  the rest of the task node's header
    uint8_t tag;                          // +0x03B  last byte of the node's name field
    uint8_t task_03C[8];                  // +0x03C
    be<int32_t> updateCount;              // +0x044  the node's word +68
    be<float> lifeAtUpdate;               // +0x048  the node's float +72
    uint8_t task_04C[4];                  // +0x04C
    GuestPtr<ForceFieldNode> next;        // +0x050
    GuestPtr<ForceFieldNode> prev;        // +0x054
    be<int16_t> kind;                     // +0x058
    uint8_t pad_05A[6];                   // +0x05A
    framework::Float4 result;             // +0x060
    framework::Float4 base;               // +0x070
    GuestPtr<ForceFieldManager> manager;  // +0x080
};
static_assert(offsetof(ForceFieldNode, tag) == 59 && offsetof(ForceFieldNode, updateCount) == 68);
static_assert(offsetof(ForceFieldNode, lifeAtUpdate) == 72 && offsetof(ForceFieldNode, next) == 80);
static_assert(offsetof(ForceFieldNode, prev) == 84 && offsetof(ForceFieldNode, kind) == 88);
static_assert(offsetof(ForceFieldNode, result) == 96 && offsetof(ForceFieldNode, base) == 112);
static_assert(offsetof(ForceFieldNode, manager) == 128);
static_assert(sizeof(ForceFieldNode) == 0x84);

// A swaying wind (kinds 0 and 3).
struct SwayWindNode {
    ForceFieldNode field;            // +0x000
    uint8_t pad_084[4];              // +0x084
    SwayChannel pitch[2];            // +0x088
    SwayChannel yaw[2];              // +0x0A8
    SwayChannel lift[2];             // +0x0C8
    be<float> basePitch;             // +0x0E8
    be<float> baseYaw;               // +0x0EC
    be<float> strength;              // +0x0F0
    be<float> liftCut;               // +0x0F4  chance per frame that a negative lift stops the wind
    uint8_t pad_0F8[0x24];           // +0x0F8
    be<float> currentPitch;          // +0x11C
    be<float> currentYaw;            // +0x120
    be<float> currentStrength;       // +0x124
    uint8_t pad_128[0x1A0 - 0x128];  // +0x128
};
static_assert(offsetof(SwayWindNode, pitch) == 136 && offsetof(SwayWindNode, yaw) == 168);
static_assert(offsetof(SwayWindNode, lift) == 200 && offsetof(SwayWindNode, basePitch) == 232);
static_assert(offsetof(SwayWindNode, baseYaw) == 236 && offsetof(SwayWindNode, strength) == 240);
static_assert(offsetof(SwayWindNode, liftCut) == 244 && offsetof(SwayWindNode, currentPitch) == 284);
static_assert(offsetof(SwayWindNode, currentYaw) == 288 && offsetof(SwayWindNode, currentStrength) == 292);
static_assert(sizeof(SwayWindNode) == 0x1A0);

// The gust layout, shared by the travelling gust (kind 2, basis at +300) and
// the anchored gust (basis at +296).
struct GustForceNode {
    ForceFieldNode field;               // +0x000
    be<float> lifeLeft;                 // +0x084  updates left (travelling gust)
    SwayChannel pitch[2];               // +0x088
    SwayChannel yaw;                    // +0x0A8
    SwayChannel lift[2];                // +0x0B8
    be<float> basePitch;                // +0x0D8
    be<float> baseYaw;                  // +0x0DC
    be<float> strength;                 // +0x0E0
    be<float> liftCut;                  // +0x0E4
    be<float> coneA;                    // +0x0E8  horizontal cone limit
    be<float> coneB;                    // +0x0EC  vertical cone limit
    be<float> coneRange;                // +0x0F0
    be<float> sphereRadius;             // +0x0F4
    be<float> lifetime;                 // +0x0F8
    framework::Float4 centre;           // +0x0FC
    framework::Float4 travel;           // +0x10C  angles before the start, then the velocity
    be<float> currentPitch;             // +0x11C
    be<float> currentYaw;               // +0x120
    be<float> currentStrength;          // +0x124
    framework::Matrix44 anchoredBasis;  // +0x128  anchored gust: side, up, direction, centre
    uint8_t pad_168[4];                 // +0x168  (the anchored gust's centre copy starts here)
    framework::Float4 previousCentre;   // +0x16C  travelling gust
    uint8_t pad_17C[0x1A0 - 0x17C];     // +0x17C
};
static_assert(offsetof(GustForceNode, lifeLeft) == 132 && offsetof(GustForceNode, pitch) == 136);
static_assert(offsetof(GustForceNode, yaw) == 168 && offsetof(GustForceNode, lift) == 184);
static_assert(offsetof(GustForceNode, basePitch) == 216 && offsetof(GustForceNode, strength) == 224);
static_assert(offsetof(GustForceNode, liftCut) == 228 && offsetof(GustForceNode, coneA) == 232);
static_assert(offsetof(GustForceNode, coneRange) == 240 && offsetof(GustForceNode, sphereRadius) == 244);
static_assert(offsetof(GustForceNode, lifetime) == 248 && offsetof(GustForceNode, centre) == 252);
static_assert(offsetof(GustForceNode, travel) == 268 && offsetof(GustForceNode, currentPitch) == 284);
static_assert(offsetof(GustForceNode, currentStrength) == 292 && offsetof(GustForceNode, anchoredBasis) == 296);
static_assert(offsetof(GustForceNode, previousCentre) == 364);
static_assert(sizeof(GustForceNode) == 0x1A0);
// The travelling gust's basis lies four bytes later than the anchored one's.
inline constexpr uint32_t kTravellingGustBasisOffset = 300;
inline constexpr uint32_t kAnchoredGustBasisOffset = 296;
inline constexpr uint32_t kAnchoredGustCentreCopyOffset = 360;

// A burst (kind 4).
struct BurstForceNode {
    ForceFieldNode field;            // +0x000
    uint8_t pad_084[4];              // +0x084
    framework::Float4 centre;        // +0x088
    be<float> factor;                // +0x098
    be<float> initialStrength;       // +0x09C
    be<float> expansion;             // +0x0A0
    uint8_t pad_0A4[0x78];           // +0x0A4
    framework::Float4 direction;     // +0x11C  wandering unit direction
    be<float> strength;              // +0x12C
    be<float> radius;                // +0x130
    be<float> growth;                // +0x134
    be<float> elevationPhase;        // +0x138
    be<float> azimuthPhase;          // +0x13C
    be<float> magnitude;             // +0x140
    uint8_t pad_144[0x1A0 - 0x144];  // +0x144
};
static_assert(offsetof(BurstForceNode, centre) == 136 && offsetof(BurstForceNode, factor) == 152);
static_assert(offsetof(BurstForceNode, initialStrength) == 156 && offsetof(BurstForceNode, expansion) == 160);
static_assert(offsetof(BurstForceNode, direction) == 284 && offsetof(BurstForceNode, strength) == 300);
static_assert(offsetof(BurstForceNode, radius) == 304 && offsetof(BurstForceNode, growth) == 308);
static_assert(offsetof(BurstForceNode, elevationPhase) == 312 && offsetof(BurstForceNode, azimuthPhase) == 316);
static_assert(offsetof(BurstForceNode, magnitude) == 320);
static_assert(sizeof(BurstForceNode) == 0x1A0);

// ---- globals and image data -----------------------------------------------------------------

// The live manager node's word and CurrentForceFieldManager: game/records/effect_words.h.
inline constexpr uint32_t kForceFieldManagerLive = 0x22360679;
// The axis the gust bases are built around.
inline constexpr GuestAddress kGustReferenceAxisAddress = 0x82530CE4;
// Labels and descriptors of the stage wind's tasks.

// Kinds of SpawnLinkedEffectTask: descriptor, label word and kind number.
struct ForceFieldKindEntry {
    GuestAddress descriptor;
    GuestAddress label;
    int16_t kindNumber;
};
inline constexpr ForceFieldKindEntry kForceFieldKinds[5] = {
    {image::kForceFieldKind0Descriptor, image::kForceFieldKind0Label, 0},
    {image::kForceFieldKind1Descriptor, image::kForceFieldKind1Label, 1},
    {image::kForceFieldKind2Descriptor, image::kForceFieldKind2Label, 1},
    {image::kForceFieldKind3Descriptor, image::kForceFieldKind3Label, 0},
    {image::kForceFieldKind4Descriptor, image::kForceFieldKind4Label, 4},
};

// ---- the manager and the sums -----------------------------------------------------------------

// Queues a routine to run once, with the manager, at the manager's next
// update; answers false when the list is full (the request is dropped).
bool QueueDeferredRoutine(GuestPtr<ForceFieldManager> manager, GuestAddress routine);

void LinkTaskToFocusFighter(GuestPtr<framework::TaskNode> node);  // 0x8211e690
void EndForceFieldManager(GuestPtr<ForceFieldManager> node);      // 0x8211e6a8
void StartForceFieldManager();                                    // 0x8211e6c0 (also called SetupStageEffects)
void UpdateForceFieldManager(GuestPtr<ForceFieldManager> node);   // 0x8211e778
// The field at the point; never the zero vector (a zero or switched-off field
// answers (0, K, 0, w)).
void SumForceFieldsAtPoint(GuestPtr<ForceFieldManager> manager, GuestPtr<framework::Float4> point,
                           GuestPtr<framework::Float4> out);  // 0x8211e968
// The field at the point without kinds 0 and 3; zero when off or empty.
void SumFilteredForceFields(GuestPtr<ForceFieldManager> manager, GuestPtr<framework::Float4> point,
                            GuestPtr<framework::Float4> out);            // 0x8211ea90
void EndForceFieldManagerCallback(GuestPtr<ForceFieldManager> manager);  // 0x8211eb90
// SpawnLinkedEffectTask: in the effects door (game/doors/effects.h), which lower rooms call it through.
void DeferredEffectStartCallback(GuestPtr<ForceFieldManager> manager);  // 0x8211edd8
// Also called SetupStageEffectObject.
void RequestForceFieldRestart(GuestPtr<ForceFieldManager> manager, int32_t mode);  // 0x8211f470
void RequestForceFieldRestartAt(GuestPtr<ForceFieldManager> manager,
                                GuestPtr<framework::Float4> position);  // 0x8211f508

// ---- shared routines ----------------------------------------------------------------------------

void StepJitteredPhase(GuestPtr<SwayChannel> channel);       // 0x8211c1b0
void UnlinkForceFieldAndEnd(GuestPtr<ForceFieldNode> node);  // 0x8211c218

// ---- swaying winds and anchored gusts ------------------------------------------------------------

void InitSwayChannelsA(GuestPtr<SwayWindNode> node, float strength, float pitch, float yaw, float rate);  // 0x8211c270
void InitSwayChannelsB(GuestPtr<SwayWindNode> node, float strength, float pitch, float yaw);              // 0x8211c518
void UpdateSwayingWind(GuestPtr<SwayWindNode> node);                                                      // 0x8211c740
GuestAddress GetWindForce(GuestPtr<ForceFieldNode> node, GuestPtr<framework::Float4> point,
                          GuestPtr<fight::FighterRecord> fighter, GuestPtr<framework::Float4> out);  // 0x8211c948
GuestAddress GetFighterWindForce(GuestPtr<ForceFieldNode> node, GuestPtr<framework::Float4> point,
                                 GuestPtr<fight::FighterRecord> fighter,
                                 GuestPtr<framework::Float4> out);  // 0x8211c9a0
void SyncWindAnchor(GuestPtr<GustForceNode> node);                  // 0x8211ca40
void UpdateAnchoredGust(GuestPtr<GustForceNode> node);              // 0x8211ca68

// ---- cones, gusts and bursts ----------------------------------------------------------------------

void DrawAnchoredGustDebug(GuestPtr<GustForceNode> node);  // 0x8211cd30
GuestAddress AnchoredGustForceAtPoint(GuestPtr<GustForceNode> node, GuestPtr<framework::Float4> point,
                                      GuestPtr<fight::FighterRecord> fighter,
                                      GuestPtr<framework::Float4> out);  // 0x8211d0c8
void InitGustForce(GuestPtr<GustForceNode> node, float strength, float pitch, float yaw,
                   GuestPtr<framework::Float4> position);    // 0x8211d2b0
void StartTravellingGust(GuestPtr<GustForceNode> node);      // 0x8211d530
void UpdateTravellingGust(GuestPtr<GustForceNode> node);     // 0x8211d640
void DrawTravellingGustDebug(GuestPtr<GustForceNode> node);  // 0x8211d9f0
GuestAddress TravellingGustForceAtPoint(GuestPtr<GustForceNode> node, GuestPtr<framework::Float4> point,
                                        GuestPtr<fight::FighterRecord> fighter,
                                        GuestPtr<framework::Float4> out);  // 0x8211de88
void SetBurstForceParams(GuestPtr<BurstForceNode> node, GuestPtr<framework::Float4> centre, float factor,
                         float strength, float expansion);  // 0x8211e1a0
void StartBurstForce(GuestPtr<BurstForceNode> node);        // 0x8211e248
void UpdateBurstForce(GuestPtr<BurstForceNode> node);       // 0x8211e350
GuestAddress BurstForceAtPoint(GuestPtr<BurstForceNode> node, GuestPtr<framework::Float4> point,
                               GuestPtr<fight::FighterRecord> fighter,
                               GuestPtr<framework::Float4> out);  // 0x8211e478
void DrawBurstForceDebug(GuestPtr<BurstForceNode> node);          // 0x8211e570

// ---- fed from the fight ---------------------------------------------------------------------------

void UpdateFighterLowHeightShade(GuestPtr<framework::TaskNode> node);  // 0x8211eef0
void UpdateFocusFighterGusts(GuestPtr<framework::TaskNode> node);      // 0x8211efb8
// object: the address of a word holding the stage object (0 or a zero word:
// the wind of the flagged case).
void StartStageWind(GuestAddress object, GuestPtr<framework::TaskNode> parent);  // 0x8211f5c8

}  // namespace game::effects
