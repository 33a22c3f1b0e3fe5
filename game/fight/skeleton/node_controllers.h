// A model's node-transform controllers: the node table of the model data, the
// controller records built from it once, the blocks that own their lists, the
// globals the pose steps publish for them, and the builds and evaluators.
//
// Bone numbers in all these records are relative to matrix 2 of the model's
// bone-matrix array: bone number k drives matrix k + 2; 255 means none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/fight/skeleton/pose_data.h"
#include "game/records/fighter_pose.h"
#include "guest/kit.h"

namespace game::fight {

using framework::Quaternion;

// ---- the node table --------------------------------------------------------------

// One node of a model's node table (model data). The parameter fields mean
// different things per controller type (see the constructors).
struct ModelNode {
    Float4 first;        // +0x00  angles applied before the rest angles; a point; a direction
    Float4 translation;  // +0x10  relative to the parent (w not read)
    Float4 restAngles;   // +0x20  X, Y, Z in turns (w not read)
    be<float> p1;        // +0x30
    be<float> p2;        // +0x34
    union {
        be<float> p3;        // +0x38  types 3, 10, 12, 15..17
        uint8_t bytes38[4];  // +0x38  type 11: gravity mode, collider count, link count, force off;
                             //        +0x3A type 9: node number; +0x3B type 4: axis, types 7, 8, 9: node number
    };
    uint8_t related60;  // +0x3C  types 4, 6, 7, 8, 9: node number
    uint8_t parent;     // +0x3D  parent node number, 255 none; rewritten to its bone number
    uint8_t bone;       // +0x3E  stored bone number; rewritten to the assigned one
    uint8_t type;       // +0x3F  controller type

    uint8_t related58() const { return bytes38[2]; }
    uint8_t related59() const { return bytes38[3]; }
};
static_assert(offsetof(ModelNode, translation) == 16);
static_assert(offsetof(ModelNode, restAngles) == 32);
static_assert(offsetof(ModelNode, p1) == 48 && offsetof(ModelNode, p2) == 52 && offsetof(ModelNode, p3) == 56);
static_assert(offsetof(ModelNode, related60) == 60 && offsetof(ModelNode, parent) == 61);
static_assert(offsetof(ModelNode, bone) == 62 && offsetof(ModelNode, type) == 63);
static_assert(sizeof(ModelNode) == 64);

inline constexpr uint8_t kNoBone = 255;
inline constexpr int kMaxNodeCount = 255;
// Bone numbers 0..253 address matrices 2..255 of a 256-matrix set.
inline constexpr int kLastControllerBone = 253;
inline constexpr int kFirstSecondaryBone = 60;  // matrix 62

// ---- controller records ----------------------------------------------------------

// The header every controller record starts with.
struct NodeController {
    be<uint32_t> vtable;      // +0x00  the class's routine table
    Float4 translation;       // +0x04  node translation, w 1.0
    be<uint16_t> bone;        // +0x14  own bone number
    be<uint16_t> parentBone;  // +0x16  255 = none
    be<uint32_t> next;        // +0x18  next record of the same list, 0 = last
    be<uint32_t> distance;    // +0x1C  bytes from this record to the next
};
static_assert(offsetof(NodeController, translation) == 4 && offsetof(NodeController, bone) == 20);
static_assert(offsetof(NodeController, parentBone) == 22 && offsetof(NodeController, next) == 24);
static_assert(offsetof(NodeController, distance) == 28);
static_assert(sizeof(NodeController) == 32);

// Type 3 (other bones) and type 10; type 15 (p1, p2 unread) and 16 and 17 share the shape.
struct TransformController {
    NodeController header;  // +0x00
    Quaternion rest;        // +0x20
    be<float> a;            // +0x30  sx; type 16: swing angle; type 17: cone half-angle
    be<float> b;            // +0x34  sy; type 16: counter (int32); type 17: cosine
    be<float> c;            // +0x38  sz
};
static_assert(offsetof(TransformController, rest) == 32 && offsetof(TransformController, a) == 48);
static_assert(offsetof(TransformController, b) == 52 && offsetof(TransformController, c) == 56);
static_assert(sizeof(TransformController) == 60);

struct LookAtTargetController {
    NodeController header;  // +0x00
    Quaternion rest;        // +0x20
    Float4 target;          // +0x30  LookAtTargetPoint, world
    be<uint32_t> enabled;   // +0x40
    uint8_t pad_44[12];     // +0x44
    be<float> scale[3];     // +0x50
};
static_assert(offsetof(LookAtTargetController, target) == 48 && offsetof(LookAtTargetController, enabled) == 64);
static_assert(offsetof(LookAtTargetController, scale) == 80);
static_assert(sizeof(LookAtTargetController) == 92);

struct EulerFollowController {
    NodeController header;   // +0x00
    Quaternion rest;         // +0x20
    Quaternion targetRest;   // +0x30
    be<float> weights[3];    // +0x40
    be<uint16_t> target;     // +0x4C
    be<uint16_t> reference;  // +0x4E
    uint8_t pad_50[12];      // +0x50
};
static_assert(offsetof(EulerFollowController, weights) == 64 && offsetof(EulerFollowController, target) == 76);
static_assert(offsetof(EulerFollowController, reference) == 78);
static_assert(sizeof(EulerFollowController) == 92);

struct TwistFollowController {
    NodeController header;     // +0x00
    Quaternion rest;           // +0x20
    Quaternion parentRest;     // +0x30
    be<uint32_t> grandparent;  // +0x40
    be<float> weight;          // +0x44
    uint8_t pad_48[4];         // +0x48
};
static_assert(offsetof(TwistFollowController, grandparent) == 64 && offsetof(TwistFollowController, weight) == 68);
static_assert(sizeof(TwistFollowController) == 76);

struct AimBetweenPointsController {
    NodeController header;  // +0x00  translation: point A in the parent's space
    Float4 pointB;          // +0x20
    Quaternion up;          // +0x30
    be<uint32_t> boneB;     // +0x40
};
static_assert(offsetof(AimBetweenPointsController, up) == 48 && offsetof(AimBetweenPointsController, boneB) == 64);
static_assert(sizeof(AimBetweenPointsController) == 68);

struct AimWithTwistController {
    NodeController header;         // +0x00
    Float4 pointB;                 // +0x20
    Quaternion rest;               // +0x30
    Quaternion sourceRest;         // +0x40
    be<uint32_t> boneB;            // +0x50
    be<uint32_t> source;           // +0x54
    be<uint32_t> sourceReference;  // +0x58
    be<float> twistWeight;         // +0x5C
    uint8_t pad_60[12];            // +0x60
};
static_assert(offsetof(AimWithTwistController, sourceRest) == 64 && offsetof(AimWithTwistController, boneB) == 80);
static_assert(offsetof(AimWithTwistController, twistWeight) == 92);
static_assert(sizeof(AimWithTwistController) == 108);

struct SlerpFollowController {
    NodeController header;   // +0x00
    Quaternion rest;         // +0x20
    Quaternion targetRest;   // +0x30
    be<float> weight;        // +0x40
    be<uint32_t> reference;  // +0x44
    be<uint32_t> target;     // +0x48
};
static_assert(offsetof(SlerpFollowController, weight) == 64 && offsetof(SlerpFollowController, target) == 72);
static_assert(sizeof(SlerpFollowController) == 76);

struct SwingTwistFollowController {
    NodeController header;    // +0x00
    Quaternion rest;          // +0x20
    Quaternion restA;         // +0x30
    Quaternion restB;         // +0x40
    be<float> weightA;        // +0x50
    be<float> weightB;        // +0x54
    be<uint16_t> referenceA;  // +0x58
    be<uint16_t> targetA;     // +0x5A
    be<uint16_t> targetB;     // +0x5C
    be<uint16_t> referenceB;  // +0x5E
    uint8_t pad_60[12];       // +0x60
};
static_assert(offsetof(SwingTwistFollowController, weightA) == 80);
static_assert(offsetof(SwingTwistFollowController, referenceA) == 88);
static_assert(offsetof(SwingTwistFollowController, referenceB) == 94);
static_assert(sizeof(SwingTwistFollowController) == 108);

// ---- particles and colliders -----------------------------------------------------------

struct ParticleLink {
    be<uint32_t> partner;  // +0x00  a node number, a bone number, then the partner particle
    be<float> rest;        // +0x04
};
static_assert(sizeof(ParticleLink) == 8);

struct ParticleColliderEntry {
    Float4 restPoint;       // +0x00  the particle's reference point in the collider's space
    Float4 midpoints[4];    // +0x10  link m's midpoint in the collider's space
    be<uint32_t> collider;  // +0x50  a node number, a bone number, then the collider record
};
static_assert(offsetof(ParticleColliderEntry, collider) == 80);
static_assert(sizeof(ParticleColliderEntry) == 84);

struct ChainParticle {
    NodeController header;               // +0x000  translation: fixed point or offset in the parent bone
    Quaternion rest;                     // +0x020
    be<float> weight;                    // +0x030  below PoseWeightEpsilon: a follower
    be<float> damping;                   // +0x034
    be<uint32_t> parentParticle;         // +0x038
    be<uint16_t> index;                  // +0x03C  within its chain
    uint8_t forceFlag;                   // +0x03E
    uint8_t gravityMode;                 // +0x03F
    uint8_t ready;                       // +0x040  post-step mode
    uint8_t start;                       // +0x041  pre-step mode
    uint8_t pad_42[2];                   // +0x042
    be<float> restLength;                // +0x044
    be<int16_t> linkCount;               // +0x048
    be<int16_t> colliderCount;           // +0x04A
    Float4 previous;                     // +0x04C
    Float4 position;                     // +0x05C
    Float4 velocity;                     // +0x06C
    ParticleLink links[4];               // +0x07C
    ParticleColliderEntry colliders[4];  // +0x09C
    be<float> elevationMin;              // +0x1EC
    be<float> elevationMax;              // +0x1F0
    be<float> headingMin;                // +0x1F4
    be<float> headingMax;                // +0x1F8
    uint8_t pad_1FC[4];                  // +0x1FC
};
static_assert(offsetof(ChainParticle, weight) == 48 && offsetof(ChainParticle, parentParticle) == 56);
static_assert(offsetof(ChainParticle, index) == 60 && offsetof(ChainParticle, forceFlag) == 62);
static_assert(offsetof(ChainParticle, ready) == 64 && offsetof(ChainParticle, start) == 65);
static_assert(offsetof(ChainParticle, restLength) == 68 && offsetof(ChainParticle, linkCount) == 72);
static_assert(offsetof(ChainParticle, colliderCount) == 74 && offsetof(ChainParticle, previous) == 76);
static_assert(offsetof(ChainParticle, position) == 92 && offsetof(ChainParticle, velocity) == 108);
static_assert(offsetof(ChainParticle, links) == 124 && offsetof(ChainParticle, colliders) == 156);
static_assert(offsetof(ChainParticle, colliders[0].collider) == 236);
static_assert(offsetof(ChainParticle, colliders[3].collider) == 488);
static_assert(offsetof(ChainParticle, elevationMin) == 492 && offsetof(ChainParticle, headingMax) == 504);
static_assert(sizeof(ChainParticle) == 512);

struct AttachmentParticle {
    ChainParticle base;        // +0x000
    be<uint32_t> switchWord;   // +0x200  address of the owner's switch word
    be<uint32_t> blendWeight;  // +0x204  address of the owner's blend weight
    uint8_t pad_208[8];        // +0x208
};
static_assert(offsetof(AttachmentParticle, switchWord) == 512 && offsetof(AttachmentParticle, blendWeight) == 516);
static_assert(sizeof(AttachmentParticle) == 528);

struct ChainCollider {
    NodeController header;   // +0x00
    Matrix44 toWorld;        // +0x20
    Matrix44 toCollider;     // +0x60
    Quaternion rotation;     // +0xA0
    Float4 shape;            // +0xB0  type 12: inverse radii; type 13: unit normal
    be<uint16_t> parentRef;  // +0xC0
    be<uint16_t> type;       // +0xC2
    be<uint32_t> ordinal;    // +0xC4  low byte: the cache number
    uint8_t pad_C8[4];       // +0xC8
};
static_assert(offsetof(ChainCollider, toWorld) == 32 && offsetof(ChainCollider, toCollider) == 96);
static_assert(offsetof(ChainCollider, rotation) == 160 && offsetof(ChainCollider, shape) == 176);
static_assert(offsetof(ChainCollider, parentRef) == 192 && offsetof(ChainCollider, type) == 194);
static_assert(offsetof(ChainCollider, ordinal) == 196);
static_assert(sizeof(ChainCollider) == 204);

struct ChainRootNode {
    Matrix44 stored;             // +0x00  the first particle's bone at the last measurement
    be<uint32_t> next;           // +0x40
    be<uint32_t> firstParticle;  // +0x44
    be<int16_t> count;           // +0x48
    be<int16_t> colliderCount;   // +0x4A
};
static_assert(offsetof(ChainRootNode, next) == 64 && offsetof(ChainRootNode, firstParticle) == 68);
static_assert(offsetof(ChainRootNode, count) == 72 && offsetof(ChainRootNode, colliderCount) == 74);
static_assert(sizeof(ChainRootNode) == 76);

// A build's table from bone number to record (256 entries).
struct BoneControllerEntry {
    be<uint16_t> kind;    // +0x00  0 nothing, 11 particle, 12 (or 13) collider
    be<int16_t> chain;    // +0x02  -1 none yet
    be<uint32_t> record;  // +0x04
};
static_assert(sizeof(BoneControllerEntry) == 8);

// One particle of the chain step's work array.
struct ParticleWorkRecord {
    Float4 position;               // +0x00
    be<float> restLength;          // +0x10
    be<uint32_t> particle;         // +0x14
    int8_t parentIndex;            // +0x18  -1 none
    uint8_t colliderCount;         // +0x19
    uint8_t linkCount;             // +0x1A
    uint8_t loadedColliders;       // +0x1B
    be<uint32_t> colliderEntries;  // +0x1C
    be<uint32_t> colliders[4];     // +0x20
    be<float> linkRest[4];         // +0x30
    uint8_t partner[4];            // +0x40
    uint8_t cache[4];              // +0x44
    uint8_t follower;              // +0x48
    uint8_t pad_49[3];             // +0x49
};
static_assert(offsetof(ParticleWorkRecord, particle) == 20 && offsetof(ParticleWorkRecord, parentIndex) == 24);
static_assert(offsetof(ParticleWorkRecord, colliderEntries) == 28 && offsetof(ParticleWorkRecord, colliders) == 32);
static_assert(offsetof(ParticleWorkRecord, linkRest) == 48 && offsetof(ParticleWorkRecord, partner) == 64);
static_assert(offsetof(ParticleWorkRecord, cache) == 68 && offsetof(ParticleWorkRecord, follower) == 72);
static_assert(sizeof(ParticleWorkRecord) == 76);

inline constexpr int kMaxChainParticles = 215;
inline constexpr int kColliderCacheSize = 64;

// ---- owner blocks ------------------------------------------------------------------------

// Lists of a model that is not a fighter.
struct ModelControllerBlock {
    be<uint32_t> mainList;      // +0x00
    be<uint32_t> colliderList;  // +0x04
    be<uint32_t> chainList;     // +0x08
    Float4 force;               // +0x0C
};
static_assert(offsetof(ModelControllerBlock, colliderList) == 4 && offsetof(ModelControllerBlock, force) == 12);
static_assert(sizeof(ModelControllerBlock) == 28);

// ---- the pose-step globals --------------------------------------------------------------
//
// Written by the secondary pose step and the model step before their
// controllers run; read by the evaluators and particle routines. They live in
// the pose globals' page (pose_data.h). ForceVector and ForceDirection are
// the effects' direction globals (effect_globals.h).

struct PendingRootRotation {
    Float4 pivot;       // +0x00
    Float4 axis;        // +0x10
    be<float> angle;    // +0x20  turns
    uint8_t active;     // +0x24
    uint8_t pad_25[3];  // +0x25
};
static_assert(offsetof(PendingRootRotation, angle) == 32 && offsetof(PendingRootRotation, active) == 36);
static_assert(sizeof(PendingRootRotation) == 40);

struct ControllerStepGlobals {
    Float4 attachmentScales[kAttachmentSlotCount];  // +0x00  AttachmentScaleTable
    be<int32_t> workBoneBase;                       // +0x90  WorkBoneBase
    be<float> groundHeight;                         // +0x94  GroundHeight
    be<int32_t> simulationHold;                     // +0x98  SimulationHold
    uint8_t pad_9C[4];                              // +0x9C
    PendingRootRotation rootRotation;               // +0xA0  PendingRootRotation
    Float4 defaultScale;                            // +0xC8  DefaultScaleVector, copied from the image data
};
static_assert(offsetof(ControllerStepGlobals, workBoneBase) == 0x90);
static_assert(offsetof(ControllerStepGlobals, rootRotation) == 0xA0);
static_assert(offsetof(ControllerStepGlobals, defaultScale) == 0xC8);
static_assert(sizeof(ControllerStepGlobals) == 0xD8);

inline constexpr GuestAddress kControllerStepGlobalsAddress = kPoseDataPage + 0x100;
inline GuestPtr<ControllerStepGlobals> ControllerStep() {
    return GuestPtr<ControllerStepGlobals>(kControllerStepGlobalsAddress);
}

// ---- class routine tables -----------------------------------------------------------------
//
// The tables live in the pose page: slot 0 the deleting destructor, 1 the
// evaluator (the link routine for particles), 2 the pre-step, 3 the post-step.
// Each constructor writes its class's table.

enum class ControllerClass : uint32_t {
    kNodeController = 0,
    kLookAtTarget,
    kLocalTransform,
    kEulerFollow,
    kTwistFollow,
    kAimBetweenPoints,
    kAimWithTwist,
    kSlerpFollow,
    kSwingTwistFollow,
    kFixedTransform,
    kAttachmentScaledTransform,
    kPeriodicSwing,
    kConeLookAt,
    kChainParticle,
    kAttachmentParticle,
    kChainCollider,
};

inline constexpr GuestAddress kControllerClassTables = kPoseDataPage + 0x400;
inline constexpr GuestAddress ControllerClassTable(ControllerClass c) {
    return kControllerClassTables + 16 * static_cast<uint32_t>(c);
}

// ---- the builds ------------------------------------------------------------------------------

// Checks a node table the way the fighter build (`kind` 0) or the build of
// other models (`kind` 1) will read it: node numbers within the table, link
// and collider counts, secondary bone numbers, bone numbers within the
// matrix set, shapes of the colliders, the main list's first record, at most
// 64 colliders and 215 particles. `firstBone` is the build's counter
// (fighters) or base (other models). Answers the bytes the build may write
// from the area's start, or -1 when the table is refused.
int32_t ValidateNodeTable(GuestPtr<ModelNode> nodes, int32_t nodeCount, int32_t modelNumber, int32_t firstBone,
                          int32_t kind);

// Builds a fighter model's controllers into `area` and hangs them on the
// owner block's set A (model number negative) or set B. Also called
// EvaluateNodeTransforms.
GuestAddress BuildNodeControllers(GuestPtr<FighterPoseBlock> owner, GuestPtr<ModelNode> nodes, int32_t nodeCount,
                                  GuestAddress area, int32_t modelNumber, GuestPtr<be<int32_t>> nextBone,
                                  GuestPtr<be<int32_t>> attachmentCount);  // 0x8214b2d8

// The build of models that are not fighters. Also called SetUpModelAnimation.
GuestAddress BuildModelNodeControllers(GuestPtr<ModelControllerBlock> block, GuestPtr<ModelNode> nodes,
                                       int32_t nodeCount, GuestAddress area, int32_t base);  // 0x8214c110
GuestAddress BuildModelChains(GuestAddress chainBlock, GuestPtr<ModelNode> nodes, int32_t nodeCount,
                              GuestAddress cursor, int32_t base);

// Constructors (record, node, ...): answer the record.
GuestAddress ConstructLookAtTargetController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes);
GuestAddress ConstructLocalTransformController(GuestAddress record, GuestPtr<ModelNode> node,
                                               GuestPtr<ModelNode> nodes);
GuestAddress ConstructEulerFollowController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes);
GuestAddress ConstructTwistFollowController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes);
GuestAddress ConstructAimBetweenPointsController(GuestAddress record, GuestPtr<ModelNode> node,
                                                 GuestPtr<ModelNode> nodes);
GuestAddress ConstructAimWithTwistController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes);
GuestAddress ConstructSlerpFollowController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes);
GuestAddress ConstructSwingTwistFollowController(GuestAddress record, GuestPtr<ModelNode> node,
                                                 GuestPtr<ModelNode> nodes);
GuestAddress ConstructFixedTransformController(GuestAddress record, GuestPtr<ModelNode> node,
                                               GuestPtr<ModelNode> nodes);
GuestAddress ConstructAttachmentScaledTransformController(GuestAddress record, GuestPtr<ModelNode> node,
                                                          GuestPtr<ModelNode> nodes);
GuestAddress ConstructPeriodicSwingController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes);
GuestAddress ConstructConeLookAtController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes);
GuestAddress ConstructChainParticle(GuestAddress record, GuestPtr<ModelNode> node);
GuestAddress ConstructAttachmentParticle(GuestAddress record, GuestPtr<ModelNode> node, GuestAddress ownerWord28,
                                         GuestAddress ownerWord36, int32_t modelNumber);
GuestAddress ConstructChainCollider(GuestAddress record, GuestPtr<ModelNode> node, uint32_t ordinal,
                                    GuestPtr<ModelNode> nodes);

}  // namespace game::fight
