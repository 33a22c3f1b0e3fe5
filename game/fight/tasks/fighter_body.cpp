// The fighter's body in the pair update: ground blend, fall and landing,
// damping and friction, foot planting and the skeleton; the tracks' root
// motion; the follow point, the drift and the part-mask test; the pose-node
// set-up.
#include "game/fight/tasks/fighter_body.h"

#include <cmath>

#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_support.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/side_nodes.h"
#include "game/fight/skeleton/skeleton.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/input/frame_counters.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace native = framework::native;
using native::Fmadd;
using native::Fnmsub;
using native::Vec4;

namespace {

constexpr GuestAddress kBlendDecayA = image::kAt82000950;
constexpr GuestAddress kBlendDecayB = image::kAt82000958;
constexpr GuestAddress kBlendFall = image::kAt820040CC;
constexpr GuestAddress kBlendScale = image::kMinusOne;
constexpr GuestAddress kHeightCap = image::kAt82003F94;
constexpr GuestAddress kDamping = image::kAt82000934;
constexpr GuestAddress kFallStep = image::kAt82000954;
constexpr GuestAddress kFallLimit = image::kAt82004208;
constexpr GuestAddress kFrameStep = input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameStepFactor);
constexpr GuestAddress kFrameCompensation =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameRateCompensation);
constexpr GuestAddress kLockReset = image::kAt820069F4;
constexpr GuestAddress kLockDecayBelow = image::kAt8200420C;
constexpr GuestAddress kLockFloor = image::kMinusOne;
constexpr GuestAddress kLowestFollow = image::kAt82003F68;
constexpr GuestAddress kBlockedFactor = image::kAt8200420C;

// Gate `offset` of the fighter's set-up entry: its mask AND the entry's word.
bool Gate(const FighterRecord& f, uint32_t offset) {
    const uint32_t mask = PlayerSetupMask(f.fighterIndex);
    if (mask == 0) return false;  // every gate of fighters 2 and 3 is closed
    const GuestAddress entry =
        kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(f.fighterIndex);
    return (mask & Load32(entry + offset)) != 0;
}

uint32_t StepFlag(const FighterRecord& f) {
    return Load32(kFighterSharedStateAddress + offsetof(FighterSharedState, stepFlagWords) +
                  4u * static_cast<uint32_t>(static_cast<int32_t>(f.fighterIndex)));
}

GuestPtr<FighterPoseState> Model(GuestPtr<FighterRecord> f) {
    return GuestPtr<FighterPoseState>(f.Address() + offsetof(FighterRecord, poseState));
}

Matrix44& Bone(GuestPtr<FighterRecord> f, int b) { return *FighterBone(f, b); }

// The weight of clip source k: its slot 1 value when present.
float TrackWeight(const FighterPoseState& model, int k) {
    const MotionLayer& l = model.layers[k];
    return (static_cast<uint64_t>(l.boneMask) & 1u) ? static_cast<float>(l.weights[0]) : 0.0f;
}

}  // namespace

uint64_t ReadRecordFlags64(GuestAddress record) {
    if (record == 0) return 0;
    GuestStackFrame frame(8);
    const GuestAddress local = frame.Take(8);
    input::CopyIfPositive(local, record, 8);
    return Load64(local);
}
GUEST_ROUTINE_AT(0x821BF1E8, ReadRecordFlags64);

void SetPoseModifierFlags(GuestPtr<FighterPoseState> model, GuestPtr<Matrix44> bones, int32_t first, int32_t second,
                          int32_t third, float amount) {
    const int32_t bits = (third != 0 ? 4 : 0) | (second != 0 ? 2 : 0) | (first != 0 ? 1 : 0);
    UpdateGroundSupport(GuestPtr<GroundSupportRecord>(model.Address() + offsetof(FighterPoseState, support)), model,
                        bones, bits, amount);
    model->support.groundOffset = amount;
}
GUEST_ROUTINE_AT(0x821C2520, SetPoseModifierFlags);

GuestAddress InitFighterPoseNodes(GuestPtr<FighterPoseBlock> block, GuestPtr<ModelNode> nodes, int32_t nodeCount,
                                  GuestAddress area) {
    block->attachmentCount = 0;
    block->workBoneBase = 0;
    block->mainCountB = 0;
    block->chainCountB = 0;
    const GuestAddress end =
        BuildNodeControllers(block, nodes, nodeCount, area, -1,
                             GuestPtr<be<int32_t>>(block.Address() + offsetof(FighterPoseBlock, workBoneBase)),
                             GuestPtr<be<int32_t>>(GuestAddress{0}));
    block->slotListB = 0;
    block->chainList2 = 0;
    block->workBoneBase = block->workBoneBase + 2;
    return end;
}
GUEST_ROUTINE_AT(0x821C25F8, InitFighterPoseNodes);

void AccumulateFallSpeed(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    float step = LoadFloat(kFallStep), limit = LoadFloat(kFallLimit);
    if (flow::GetGameState()->short0A != 0 && Gate(f, 64))
        step = LoadFloat(image::kGatedFallStep), limit = LoadFloat(image::kGatedFallLimit);
    if (Load8(kFrameCompensation) != 0) {
        const float t = LoadFloat(kFrameStep);
        step = step * t;
        limit = limit * t;
    }
    const float sum = f.float2800 + step;
    f.float2800 = sum > limit ? limit : sum;
}
GUEST_ROUTINE_AT(0x821C2CD8, AccumulateFallSpeed);

int32_t TestActionPartMask(GuestPtr<FighterRecord> fighter, int32_t mask) {
    const uint64_t flags = ReadRecordFlags64(fighter->action.Address());
    if ((flags & static_cast<uint64_t>(static_cast<int64_t>(mask))) != 0) return 0;
    const uint8_t* bv = fighter->byteVariables;
    if (bv[32] != 0 || bv[4] != 0 || bv[3] != 0) return 0;
    return 1;
}
GUEST_ROUTINE_AT(0x821C3E70, TestActionPartMask);

void ApplyFighterDrift(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    if (StepFlag(f) == 0) return;
    f.bodyX = f.bodyX + f.drift[0];
    f.bodyZ = f.bodyZ + f.drift[2];
    const float k = LoadFloat(image::kLeadFactor);
    f.drift[0] = f.drift[0] * k;
    f.drift[2] = f.drift[2] * k;
}
GUEST_ROUTINE_AT(0x821C3EE8, ApplyFighterDrift);

void PlantFighterFeet(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    if (f.footPlanting == 0) return;
    IkTargetRecord* ik = f.poseState.ik;
    const uint8_t* bv = f.byteVariables;
    if (bv[18] != 0) {
        if (ik[4].target.w > 0.0f) {
            const float fade = LoadFloat(image::kFadeFactor);
            for (int k = 4; k < 8; ++k) {
                const float w = ik[k].target.w * fade;
                ik[k].target.w = w;
                ik[k].weight = w;
            }
        }
        return;
    }
    ik[4].weight = 0.0f;
    ik[5].weight = 0.0f;
    static constexpr int kFootBone[2] = {17, 21};
    static constexpr int kToeBone[2] = {18, 22};
    float d[2];
    for (int c = 0; c < 2; ++c) {
        // The foot bone's translation row against where the last pass left it.
        const GuestPtr<Float4> foot(FighterBone(fighter, kFootBone[c]).Address() + 48);  // row 3
        const GuestPtr<Float4> last(fighter.Address() + offsetof(FighterRecord, footLast) + sizeof(Float4) * c);
        d[c] = framework::Vec3DistanceXZ(foot, last);
    }
    const int planted = d[0] > d[1] ? 1 : 0;  // the first foot also when they are unordered
    GuestStackFrame frame(16);
    GuestPtr<be<float>> scratch(frame.Take(16, 16));
    const GuestPtr<Matrix44> bones(f.boneMatrices);
    for (int c = 0; c < 2; ++c) {
        const float g = MeasureFootClearance(Model(fighter), bones, kToeBone[c], scratch);
        IkTargetRecord& t = ik[6 + c];
        t.weight = LoadFloat(image::kOne);
        FootPassRecord& pass = f.footPass[c];
        float lock;
        if (bv[6] == 0) {
            lock = 0.0f;
        } else if (!(g > 0.0f) && planted == c) {
            lock = LoadFloat(kLockReset);
        } else {
            lock = pass.lock;
            lock = lock - (lock > 0.0f ? LoadFloat(image::kLockDecayAbove) : LoadFloat(kLockDecayBelow));
            const float floor = LoadFloat(kLockFloor);
            if (lock < floor) lock = floor;
        }
        pass.lock = lock;
        Matrix44& bone = Bone(fighter, kFootBone[c]);
        pass.x = bone.m[3][0];
        pass.y = bone.m[3][1];
        pass.z = bone.m[3][2];
        t.target.y = pass.y;
        if (lock < 0.0f) {
            const float s = -lock, half = LoadFloat(image::kHalf);
            const float x = Fmadd(f.directionX * s, half, bone.m[3][0]);
            const float z = Fmadd(f.directionZ * s, half, bone.m[3][2]);
            bone.m[3][0] = x;
            bone.m[3][2] = z;
            t.target.x = x;
            t.target.z = z;
        } else {
            const float keep = LoadFloat(image::kOne) - lock;
            t.target.x = Fmadd(pass.x - t.target.x, keep, t.target.x);
            t.target.z = Fmadd(pass.z - t.target.z, keep, t.target.z);
        }
        f.footLast[c].x = bone.m[3][0];
        f.footLast[c].y = bone.m[3][1];
        f.footLast[c].z = bone.m[3][2];
    }
    if (bv[50] != 0) {
        ResetValueBlock(GuestPtr<GroundSupportRecord>(Model(fighter).Address() + offsetof(FighterPoseState, support)));
        for (int k = 7; k >= 4; --k) ik[k].weight = 0.0f;
    }
}
GUEST_ROUTINE_AT(0x821C4280, PlantFighterFeet);

void PoseFighterWithAttachments(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const uint8_t* bv = f.byteVariables;
    const int16_t state = f.shortVariables[9];
    const bool blocked = bv[32] || bv[18] || bv[21] || state == 17 || state == 18;
    const bool free = bv[20] || bv[4];
    // Ground blend.
    float amount = f.groundBlend;
    if (!Gate(f, 36) && !Gate(f, 184) && !Gate(f, 188)) {
        amount = 0.0f;
        f.groundBlend = amount;
    } else {
        if (blocked || free) amount = amount - LoadFloat(kBlendDecayA);
        else if (f.shortVariables[10] == 0 && bv[28] == 0)
            amount = bv[27] == 0 ? amount + LoadFloat(image::kBlendRise) : amount - LoadFloat(kBlendFall);
        else amount = amount - LoadFloat(kBlendDecayB);
        if (!(amount >= 0.0f)) amount = 0.0f;
        f.groundBlend = amount;
        float cap = -GetBoundaryFalloff(f.bodyX, f.bodyZ);
        if (!(cap >= 1.0f)) cap = 1.0f;
        if (cap < amount) amount = cap;
        f.groundBlend = amount;
    }
    f.groundBlendScaled = amount * LoadFloat(kBlendScale);
    SetPoseModifierFlags(Model(fighter), GuestPtr<Matrix44>(f.boneMatrices), blocked, free, bv[68],
                         f.groundBlendScaled);
    // Vertical step.
    float n = f.poseState.support.supportHeight;
    if (bv[50] && !bv[41] && !bv[21] && bv[4] && n < 0.0f) n = 0.0f;
    f.verticalStep = n;
    const bool landing = bv[18] && bv[32] && f.shortVariables[9] == 14;
    bool damped = false;
    const float cap = LoadFloat(kHeightCap);
    auto damp = [&f]() {
        const float k = LoadFloat(kDamping);
        f.vectorB[0] = f.vectorB[0] * k;
        f.vectorB[2] = f.vectorB[2] * k;
    };
    if (n < 0.0f || landing) {
        AccumulateFallSpeed(fighter);
        if (n < cap) SetFighterByteVariable(fighter, 32, 1, 4);
        if (bv[3]) {
            SetFighterByteVariable(fighter, 32, 0, 4);
            if (!bv[19] && !bv[18]) {
                damp();
                damped = true;
            }
        }
    } else {
        const float y = n + f.rootHeight;
        if (!(bv[51] && y > cap)) f.rootHeight = y;
        if (bv[32] || (static_cast<uint64_t>(f.slots[0].savedVariables) & 0x10u)) {
            if (!bv[18]) {
                damp();
                damped = true;
            }
        }
        SetFighterByteVariable(fighter, 32, 0, 4);
        if (!bv[18]) {
            f.vectorA[1] = 0.0f;
            f.vectorB[1] = 0.0f;
            f.float2800 = 0.0f;
        }
    }
    // Friction.
    if (!damped && !bv[32] && !bv[4]) {
        f.floatCurrent[0] = bv[3] ? LoadFloat(image::kFrictionA) : LoadFloat(image::kFrictionB);
        if (Gate(f, 24) && StepFlag(f) != 0) {
            f.vectorB[0] = 0.0f;
            f.vectorB[2] = 0.0f;
        }
        const float k = f.floatCurrent[0];
        f.vectorB[0] = f.vectorB[0] * k;
        f.vectorB[2] = f.vectorB[2] * k;
    }
    PlantFighterFeet(fighter);
    UpdateFighterSkeleton(Model(fighter), GuestPtr<Matrix44>(f.boneMatrices));
}
GUEST_ROUTINE_AT(0x821C45C8, PoseFighterWithAttachments);

void UpdateFighterFollowPoint(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const float h = f.floatCurrent[5], k = LoadFloat(image::kLeadFactor);
    const float x0 = Fnmsub(k, f.followLead[0], f.followPoint[0]);
    f.followPoint[0] = x0;
    const float z0 = Fnmsub(k, f.followLead[1], f.followPoint[2]);
    f.followPoint[2] = z0;
    f.followPoint[0] = Fmadd(f.position[0] - x0, h, x0);
    f.followPoint[2] = Fmadd(f.position[2] - z0, h, z0);
    if (f.byteVariables[51] != 0) return;
    float y = f.followPoint[1];
    y = Fmadd(f.position[1] - y, h, y);
    const float lowest = LoadFloat(kLowestFollow);
    if (!(y >= lowest)) y = lowest;
    f.followPoint[1] = y;
}
GUEST_ROUTINE_AT(0x821C4A08, UpdateFighterFollowPoint);

void AccumulateBlockedRootMotion(GuestPtr<FighterRecord> fighter, float dx, float dz) {
    FighterRecord& f = *fighter;
    const float k = LoadFloat(kBlockedFactor);
    const float vx = f.drift[0], vz = f.drift[2];
    const float tx = k * dx;
    if ((tx < 0.0f && vx > dx) || (tx >= 0.0f && dx > vx)) f.blockedSumX = f.blockedSumX + tx;
    const float tz = k * dz;
    if ((tz < 0.0f && vz > dz) || (tz >= 0.0f && dz > vz)) f.blockedSumZ = f.blockedSumZ + tz;
}
GUEST_ROUTINE_AT(0x821C4BE8, AccumulateBlockedRootMotion);

void ApplyTrackRootMotion(GuestPtr<FighterRecord> fighter, int32_t track) {
    if (track < 0 || track >= kTrackCount) return;  // tracks 0..4 only
    FighterRecord& f = *fighter;
    const uint8_t* bv = f.byteVariables;
    if (bv[8] != 0 || bv[21] != 0) return;
    if (f.throwCount >= 2 && IsThrowPending() == 1) return;
    MotionTrack& t = f.tracks[track];
    if (t.clipId == -1 || f.rootMotionEnable <= 0) {
        t.rootOffset[0] = 0.0f;
        t.rootOffset[1] = 0.0f;
        t.rootOffset[2] = 0.0f;
        return;
    }
    FighterPoseState& model = f.poseState;
    native::Store(model.rootAngles, {0.0f, 0.0f, 0.0f, 0.0f});
    float h = TrackWeight(model, track);
    for (int k = track + 1; k < kTrackCount; ++k) h = h * (1.0f - TrackWeight(model, k));
    GuestStackFrame frame(sizeof(Float4) + sizeof(Matrix44));
    GuestPtr<Float4> offset(frame.Take(sizeof(Float4), 16));
    GuestPtr<Matrix44> rotation(frame.Take(sizeof(Matrix44), 16));
    TransformOffsetByAngles(Model(fighter), offset, track);
    Vec4 o = native::Load(*offset);
    const float global = f.rootScale;
    o = {o.x * global, o.y * global, o.z * global, o.w * global};
    // A track's slot is -1 (the global scale again), 0 or 1; other values
    // read nothing past the two slot floats and count as -1.
    const int32_t j = t.ownerSlot;
    const bool hasSlot = j == 0 || j == 1;
    const float slotScale = hasSlot ? static_cast<float>(f.slotFloats[j]) : global;
    o = {o.x * slotScale, o.y * slotScale, o.z * slotScale, o.w * slotScale};
    if (hasSlot && f.slots[j].chained != 0) {
        if (t.latchedClock != 0.0f) {
            for (int i = 0; i < 4; ++i) t.rootOffset[i] = o[i];
            f.bodyX = f.bodyX + t.rootDelta[0];
            f.bodyZ = f.bodyZ + t.rootDelta[2];
        } else {
            t.rootOffset[0] = 0.0f;
            t.rootOffset[1] = 0.0f;
            t.rootOffset[2] = 0.0f;
        }
    }
    Vec4 d{o.x - t.rootOffset[0], o.y - t.rootOffset[1], o.z - t.rootOffset[2], o.w - t.rootOffset[3]};
    d = {d.x * h, d.y * h, d.z * h, d.w * h};
    framework::Mat44FromEulerXYZ(rotation, f.angleX, f.yaw, f.angleZ);
    d = native::TransformNormal(native::Load(*rotation), d);
    if (StepFlag(f) == 0) {
        f.bodyX = f.bodyX + d.x;
        f.bodyZ = f.bodyZ + d.z;
    } else {
        AccumulateBlockedRootMotion(fighter, d.x, d.z);
    }
    for (int i = 0; i < 4; ++i) {
        t.rootDelta[i] = d[i];
        t.rootOffset[i] = o[i];
    }
}
GUEST_ROUTINE_AT(0x821C4C60, ApplyTrackRootMotion);

}  // namespace game::fight
