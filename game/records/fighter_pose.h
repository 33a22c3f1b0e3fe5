// A fighter's body in guest memory: the ring of bone-matrix sets, the pose
// state record the pose routines keep from frame to frame, the secondary pose
// step's block, the model's bone definitions they are set up from, and the
// packed bone records of replays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::fight {

using framework::Float4;
using framework::Matrix44;
using framework::Quaternion;

// ---- bone numbers --------------------------------------------------------------
//
// Bone 0 is the fighter's placement in the stage, 1 the motion root, 2 to 22
// the body (model bone t is bone t + 2), 23 to 31 the nine attachment-slot
// bones, 32 to 61 the two side node sets, 62 to 87 the secondary bones.

inline constexpr int kSkeletonBoneCount = 32;
inline constexpr int kFirstSlotBone = 23;
inline constexpr int kAttachmentSlotCount = 9;
inline constexpr int kBoneSetSlotCount = 256;
inline constexpr int kBoneSetRingSize = 3;

// ---- bone-matrix sets ------------------------------------------------------------

// 256 bone matrices, bone n at +64 n. Three of them form each fighter's ring:
// one is built each frame while the previous one stays readable.
struct FighterBoneSet {
    Matrix44 bones[kBoneSetSlotCount];  // +0x0000
};
static_assert(alignof(FighterBoneSet) == 4);
static_assert(sizeof(FighterBoneSet) == 16384);

// Where the ring and the pose state lie in a fighter record.
inline constexpr uint32_t kFighterBoneSetIndexOffset = 10140;     // int32: current set, 0..2
inline constexpr uint32_t kFighterCurrentBoneSetOffset = 10148;   // address of the current set
inline constexpr uint32_t kFighterPreviousBoneSetOffset = 10152;  // address of the previous frame's set
inline constexpr uint32_t kFighterPoseStateOffset = 12320;        // FighterPoseState
inline constexpr uint32_t kFighterBoneSetRingOffset = 20028;      // FighterBoneSet[3]

// ---- motion layers ----------------------------------------------------------------

// What the motion sampler reads of a layer: the motion and the time.
struct MotionReference {
    be<uint32_t> vtable;      // +0x00  the layer class's routine table; not read by the sampler
    be<uint32_t> motionBank;  // +0x04  guest address of the motion bank, 0 = none
    be<int32_t> motion;       // +0x08  motion number within the bank
    be<float> frame;          // +0x0C  time in frames at which the motion is read
};
static_assert(offsetof(MotionReference, motionBank) == 0x04);
static_assert(offsetof(MotionReference, motion) == 0x08);
static_assert(offsetof(MotionReference, frame) == 0x0C);
static_assert(sizeof(MotionReference) == 0x10);

// One of a fighter's motion layers: a slot value table over bones 1..31 (a
// mask bit and a weight per bone) plus what the pose build hands the sampler
// and reads back. Active while its bone mask is non-zero.
struct MotionLayer {
    MotionReference reference;    // +0x00
    be<uint64_t> boneMask;        // +0x10  bit b - 1 stands for bone b
    be<float> weights[31];        // +0x18  weight of bone b at +20 + 4b
    be<float> headingA;           // +0x94  heading arguments handed to the sampler
    be<float> headingB;           // +0x98
    be<float> phaseA;             // +0x9C  receives the layer's sampled first motion phase
    Float4 rootTranslationScale;  // +0xA0  per-axis multiplier of bone 1's translation
};
static_assert(offsetof(MotionLayer, boneMask) == 0x10);
static_assert(offsetof(MotionLayer, weights) == 0x18);
static_assert(offsetof(MotionLayer, headingA) == 0x94);
static_assert(offsetof(MotionLayer, headingB) == 0x98);
static_assert(offsetof(MotionLayer, phaseA) == 0x9C);
static_assert(offsetof(MotionLayer, rootTranslationScale) == 0xA0);
static_assert(sizeof(MotionLayer) == 176);

// ---- two-bone limbs ------------------------------------------------------------------

// A limb of two segments and the point its end is pulled to.
struct IkTargetRecord {
    int8_t endBone;         // +0x00  the bone placed at the target
    int8_t middleBone;      // +0x01  the joint that bends
    int8_t baseBone;        // +0x02  the bone that turns toward the joint
    uint8_t hinge;          // +0x03  non-zero: bend axis reversed, end keeps its rotation on the joint
    be<float> lowerLength;  // +0x04  joint to end
    be<float> upperLength;  // +0x08  base to joint
    Float4 target;          // +0x0C  in the stage's space (w not read)
    be<float> weight;       // +0x1C  0 leaves the limb alone, 1 puts the end on the target
};
static_assert(offsetof(IkTargetRecord, hinge) == 0x03);
static_assert(offsetof(IkTargetRecord, lowerLength) == 0x04);
static_assert(offsetof(IkTargetRecord, upperLength) == 0x08);
static_assert(offsetof(IkTargetRecord, target) == 0x0C);
static_assert(offsetof(IkTargetRecord, weight) == 0x1C);
static_assert(sizeof(IkTargetRecord) == 32);

inline constexpr int kIkTargetCount = 8;

// ---- ground support --------------------------------------------------------------------

// One point of the skeleton measured against the stage ground.
struct SupportPoint {
    be<float> height;           // +0x00  world y of the point
    be<float> groundLevel;      // +0x04  ground height under it plus the ground offset
    be<uint32_t> contact;       // +0x08  contact << 24 (a byte 1 or 0, then three zero bytes)
    be<int32_t> kind;           // +0x0C  0, 0x01000000 or -1
    be<float> heightAboveRoot;  // +0x10  y of the point's bone minus y of bone 0
    be<float> smoothedGround;   // +0x14  smoothed ground level, kept by the skeleton update
};
static_assert(offsetof(SupportPoint, contact) == 0x08);
static_assert(offsetof(SupportPoint, kind) == 0x0C);
static_assert(offsetof(SupportPoint, heightAboveRoot) == 0x10);
static_assert(sizeof(SupportPoint) == 24);

inline constexpr int kSupportPointCount = 8;

struct GroundSupportRecord {
    SupportPoint points[kSupportPointCount];  // +0x00
    uint8_t updated;                          // +0xC0  1 after every update
    uint8_t pad_C1[3];                        // +0xC1
    be<float> supportHeight;                  // +0xC4  the result of the last update
    be<int32_t> mode;                         // +0xC8  the last update's mode flags, bit 2 cleared
    be<float> angleMemories[4];               // +0xCC  the skeleton update's angle memories
    be<float> groundOffset;                   // +0xDC  added to every ground height measured
};
static_assert(offsetof(GroundSupportRecord, updated) == 192);
static_assert(offsetof(GroundSupportRecord, supportHeight) == 196);
static_assert(offsetof(GroundSupportRecord, mode) == 200);
static_assert(offsetof(GroundSupportRecord, angleMemories) == 204);
static_assert(offsetof(GroundSupportRecord, groundOffset) == 220);
static_assert(sizeof(GroundSupportRecord) == 224);

// ---- side node sets ------------------------------------------------------------------------

inline constexpr int kSideNodeCount = 15;

// A motion layer of a side node set: a slot value table over 15 nodes.
struct SideLayer {
    MotionReference reference;          // +0x00
    be<uint64_t> nodeMask;              // +0x10  bit k = node k; 0 = layer off
    be<float> weights[kSideNodeCount];  // +0x18  node k at +24 + 4k
    be<uint32_t> word54;                // +0x54
};
static_assert(offsetof(SideLayer, nodeMask) == 0x10);
static_assert(offsetof(SideLayer, weights) == 0x18);
static_assert(sizeof(SideLayer) == 88);

// Two sets of 15 nodes (side A in bones 32..46, side B in 47..61), each posed
// by two layers of its own; side B's motions are mirrored.
struct SideNodeRecord {
    be<uint32_t> offsetTable;                // +0x000  float4 table: side A defaults at +480, side B at +720
    be<uint32_t> parentTable;                // +0x004  int32 table: side A parents at +128, side B at +188
    SideLayer layers[4];                     // +0x008  side A layers 0, 1, side B layers 0, 1
    be<float> holdWeightsA[kSideNodeCount];  // +0x168
    be<float> holdWeightsB[kSideNodeCount];  // +0x1A4
    be<uint32_t> referenceSet;               // +0x1E0  matrices to hold the nodes to, 0 = no hold
    uint8_t pad_1E4[4];                      // +0x1E4  alignment of the layers' masks
};
static_assert(offsetof(SideNodeRecord, layers) == 8);
static_assert(offsetof(SideNodeRecord, layers[1]) == 96);
static_assert(offsetof(SideNodeRecord, layers[2]) == 184);
static_assert(offsetof(SideNodeRecord, layers[3]) == 272);
static_assert(offsetof(SideNodeRecord, holdWeightsA) == 360);
static_assert(offsetof(SideNodeRecord, holdWeightsB) == 420);
static_assert(offsetof(SideNodeRecord, referenceSet) == 480);
// 484 bytes of fields; the padding is the pose state's unused +4076..+4079.
static_assert(sizeof(SideNodeRecord) == 488);

// ---- the pose state -----------------------------------------------------------------------

// Everything the pose routines keep about one fighter's body from frame to
// frame. A member of the fighter record (at kFighterPoseStateOffset).
struct FighterPoseState {
    Float4 restOffsets[60];              // +0x000  offset of bone e from its parent at +16 (e - 2)
    be<float> upperBodyScale;            // +0x3C0
    be<float> lowerBodyScale;            // +0x3C4  also the final scale of the slot bones
    be<int32_t> parents[62];             // +0x3C8  parent bone of bone e, negative = none
    Float4 rootAngles;                   // +0x4C0  Euler angles about X, Y, Z; w 1.0
    Float4 rootTranslation;              // +0x4D0  w 1.0
    be<float> motionPhaseA;              // +0x4E0  the motion phases after the last build
    be<float> motionPhaseB;              // +0x4E4
    Matrix44 slotMatrices[9];            // +0x4E8  attached world matrix of slot k after the last build
    MotionLayer layers[5];               // +0x728
    MotionLayer overlayLayer;            // +0xA98  active while its bank is non-zero
    be<int32_t> armMode;                 // +0xB48  1 = the arms are driven to the arm targets
    int8_t defaultHolders[9];            // +0xB4C  default holder bone of slot k, negative = none
    uint8_t pad_B55[3];                  // +0xB55
    Float4 lookTarget;                   // +0xB58  the aim's target point (world)
    be<int16_t> aimRequestA;             // +0xB68  > 0: timer A requested
    be<int16_t> aimRequestB;             // +0xB6A  > 0: timer B requested
    be<float> aimRate;                   // +0xB6C  smoothing rate of both aim angles
    be<float> aimStep;                   // +0xB70  largest change of an aim angle per build
    be<int16_t> aimPeriod;               // +0xB74  period of both timers, frames
    be<int16_t> aimCounterA;             // +0xB76
    be<int16_t> aimCounterB;             // +0xB78
    be<int16_t> aimIdleMark;             // +0xB7A  0 after every build in which a timer is not requested
    be<float> aimRememberedTarget;       // +0xB7C  the first aim target after its wrap step
    be<float> aimAngle1;                 // +0xB80  smoothed first aim angle
    be<float> aimAngle2;                 // +0xB84  smoothed second aim angle
    be<float> word2952;                  // +0xB88
    IkTargetRecord ik[kIkTargetCount];   // +0xB8C
    GroundSupportRecord support;         // +0xC8C
    be<float> leanHeading;               // +0xD6C
    be<float> leanAngle;                 // +0xD70
    be<float> blendWeights[32];          // +0xD74  pose blend weight of bone k
    uint8_t pad_DF4[4];                  // +0xDF4
    be<uint64_t> blendMask;              // +0xDF8  bit k selects bone k
    GuestPtr<Matrix44> blendSource;      // +0xE00  the previous frame's bones, 0 = none
    GuestPtr<Matrix44> bone1Rotation;    // +0xE04  its rotation replaces bone 1's, 0 = none
    SideNodeRecord side;                 // +0xE08
    GuestPtr<SideLayer> firstSideLayer;  // +0xFF0
    uint8_t pad_FF4[4];                  // +0xFF4
};
static_assert(offsetof(FighterPoseState, upperBodyScale) == 960);
static_assert(offsetof(FighterPoseState, lowerBodyScale) == 964);
static_assert(offsetof(FighterPoseState, parents) == 968);
static_assert(offsetof(FighterPoseState, rootAngles) == 1216);
static_assert(offsetof(FighterPoseState, rootTranslation) == 1232);
static_assert(offsetof(FighterPoseState, motionPhaseA) == 1248);
static_assert(offsetof(FighterPoseState, motionPhaseB) == 1252);
static_assert(offsetof(FighterPoseState, slotMatrices) == 1256);
static_assert(offsetof(FighterPoseState, layers) == 1832);
static_assert(offsetof(FighterPoseState, overlayLayer) == 2712);
static_assert(offsetof(FighterPoseState, armMode) == 2888);
static_assert(offsetof(FighterPoseState, defaultHolders) == 2892);
static_assert(offsetof(FighterPoseState, lookTarget) == 2904);
static_assert(offsetof(FighterPoseState, aimRequestA) == 2920);
static_assert(offsetof(FighterPoseState, aimRequestB) == 2922);
static_assert(offsetof(FighterPoseState, aimRate) == 2924);
static_assert(offsetof(FighterPoseState, aimStep) == 2928);
static_assert(offsetof(FighterPoseState, aimPeriod) == 2932);
static_assert(offsetof(FighterPoseState, aimCounterA) == 2934);
static_assert(offsetof(FighterPoseState, aimCounterB) == 2936);
static_assert(offsetof(FighterPoseState, aimIdleMark) == 2938);
static_assert(offsetof(FighterPoseState, aimRememberedTarget) == 2940);
static_assert(offsetof(FighterPoseState, aimAngle1) == 2944);
static_assert(offsetof(FighterPoseState, aimAngle2) == 2948);
static_assert(offsetof(FighterPoseState, word2952) == 2952);
static_assert(offsetof(FighterPoseState, ik) == 2956);
static_assert(offsetof(FighterPoseState, support) == 3212);
static_assert(offsetof(FighterPoseState, support.angleMemories) == 3416);
static_assert(offsetof(FighterPoseState, support.groundOffset) == 3432);
static_assert(offsetof(FighterPoseState, leanHeading) == 3436);
static_assert(offsetof(FighterPoseState, leanAngle) == 3440);
static_assert(offsetof(FighterPoseState, blendWeights) == 3444);
static_assert(offsetof(FighterPoseState, blendMask) == 3576);
static_assert(offsetof(FighterPoseState, blendSource) == 3584);
static_assert(offsetof(FighterPoseState, bone1Rotation) == 3588);
static_assert(offsetof(FighterPoseState, side) == 3592);
static_assert(offsetof(FighterPoseState, side.layers) == 3600);
static_assert(offsetof(FighterPoseState, side.referenceSet) == 4072);
static_assert(offsetof(FighterPoseState, firstSideLayer) == 4080);
static_assert(sizeof(FighterPoseState) == 4088);

// ---- model bone definitions ------------------------------------------------------------------

// One bone of a model's skeleton header, as the pose set-up reads it.
struct BoneDefinition {
    uint8_t pad_00[16];   // +0x00
    be<float> restX;      // +0x10  rest offset from the parent
    be<float> restY;      // +0x14
    be<float> restZ;      // +0x18
    uint8_t pad_1C[33];   // +0x1C
    uint8_t parentIndex;  // +0x3D  the parent's model bone index, 0xFF = none
    uint8_t boneIndex;    // +0x3E  model bone index t (bone t + 2)
    uint8_t kind;         // +0x3F  kinds 0 and 2 are used, the others skipped
};
static_assert(offsetof(BoneDefinition, restX) == 16);
static_assert(offsetof(BoneDefinition, restY) == 20);
static_assert(offsetof(BoneDefinition, restZ) == 24);
static_assert(offsetof(BoneDefinition, parentIndex) == 61);
static_assert(offsetof(BoneDefinition, boneIndex) == 62);
static_assert(offsetof(BoneDefinition, kind) == 63);
static_assert(sizeof(BoneDefinition) == 64);

// ---- packed replay poses ---------------------------------------------------------------------

// One bone of a recorded replay frame; a block holds bones 1..87.
struct PackedBoneRecord {
    be<float> x;                // +0x00  translation
    be<float> y;                // +0x04
    be<float> z;                // +0x08
    be<int16_t> scale[3];       // +0x0C  length of rows 0..2, quantised
    be<int16_t> direction1[2];  // +0x12  row 0's direction x, y, quantised
    be<int16_t> direction2[2];  // +0x16  row 1's direction x, y, quantised
    uint8_t degenerate;         // +0x1A  bit k: row k shorter than the weight threshold
    uint8_t signs;              // +0x1B  bit 0, 1: the first, second direction's z is negative
};
static_assert(offsetof(PackedBoneRecord, scale) == 12);
static_assert(offsetof(PackedBoneRecord, direction1) == 18);
static_assert(offsetof(PackedBoneRecord, direction2) == 22);
static_assert(offsetof(PackedBoneRecord, degenerate) == 26);
static_assert(offsetof(PackedBoneRecord, signs) == 27);
static_assert(sizeof(PackedBoneRecord) == 28);

inline constexpr int kPackedPoseBoneCount = 87;
inline constexpr uint32_t kPackedPoseBytes = kPackedPoseBoneCount * sizeof(PackedBoneRecord);  // 2436

// ---- the secondary pose step's block -------------------------------------------------

// Secondary bones: matrices 62..87 of a set.
inline constexpr int kSecondaryBoneCount = 26;

struct BlendLayer {
    MotionReference reference;               // +0x00
    be<uint64_t> mask;                       // +0x10  bit n: secondary bone n
    be<float> weights[kSecondaryBoneCount];  // +0x18
};
static_assert(offsetof(BlendLayer, mask) == 16 && offsetof(BlendLayer, weights) == 24);
static_assert(sizeof(BlendLayer) == 128);

struct SecondaryBlendSet {
    Float4 defaults[kSecondaryBoneCount];        // +0x000
    be<int32_t> parents[kSecondaryBoneCount];    // +0x1A0  matrix numbers
    be<float> holdWeights[kSecondaryBoneCount];  // +0x208
    be<uint32_t> lookTargetA;                    // +0x270  bone 62's target point
    be<uint32_t> lookTargetB;                    // +0x274  bone 70's
    BlendLayer layers[5];                        // +0x278
    be<uint32_t> referenceBones;                 // +0x4F8  0 = no reference
    uint8_t pad_4FC[4];                          // +0x4FC
};
static_assert(offsetof(SecondaryBlendSet, parents) == 416 && offsetof(SecondaryBlendSet, holdWeights) == 520);
static_assert(offsetof(SecondaryBlendSet, lookTargetA) == 624 && offsetof(SecondaryBlendSet, layers) == 632);
static_assert(offsetof(SecondaryBlendSet, referenceBones) == 1272);
static_assert(sizeof(SecondaryBlendSet) == 1280);

// The secondary pose step's block of a fighter (in the fighter record).
struct FighterPoseBlock {
    be<uint16_t> mainCountA;        // +0x00
    be<uint16_t> chainCountA;       // +0x02
    be<uint16_t> mainCountB;        // +0x04
    be<uint16_t> chainCountB;       // +0x06
    be<uint32_t> slotListA;         // +0x08
    be<uint32_t> chainList1;        // +0x0C
    be<uint32_t> slotListB;         // +0x10
    be<uint32_t> chainList2;        // +0x14
    be<int32_t> workBoneBase;       // +0x18  WorkBoneBase
    be<uint32_t> attachmentSwitch;  // +0x1C
    be<int32_t> attachmentCount;    // +0x20  0..9
    be<float> attachmentBlend;      // +0x24
    Float4 force;                   // +0x28
    SecondaryBlendSet blend;        // +0x38
};
static_assert(offsetof(FighterPoseBlock, workBoneBase) == 24 && offsetof(FighterPoseBlock, attachmentSwitch) == 28);
static_assert(offsetof(FighterPoseBlock, attachmentCount) == 32 && offsetof(FighterPoseBlock, force) == 40);
static_assert(offsetof(FighterPoseBlock, blend) == 56);
static_assert(offsetof(FighterPoseBlock, blend.defaults) + 16 * 0 == 56);
static_assert(offsetof(FighterPoseBlock, blend.parents) == 472);
static_assert(offsetof(FighterPoseBlock, blend.lookTargetA) == 680 &&
              offsetof(FighterPoseBlock, blend.lookTargetB) == 684);
static_assert(offsetof(FighterPoseBlock, blend.layers) == 688);
static_assert(sizeof(FighterPoseBlock) == 1336);

inline constexpr uint32_t kFighterPoseBlockOffset = 10984;

}  // namespace game::fight
