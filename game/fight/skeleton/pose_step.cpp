// The fighter's pose step: the bone-matrix buffer ring, the inputs of the
// pose build (root, attachment layout, hidden parts), the root approach, the
// part fade, and the bookkeeping after the build (facing yaw, draw tasks,
// drift); and character 25's part swap scaling of the built matrices.
#include "game/fight/skeleton/pose_step.h"

#include <cmath>
#include <cstring>

#include "game/fight/motion/motion_track.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/motion_rates.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/look_at.h"
#include "game/fight/skeleton/pose_build.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr GuestAddress kApproachEndDistance = image::kAt82000954;
constexpr uint32_t kHiddenPartOptionMask = 52;  // of the fighter's option entry
constexpr uint32_t kDrawTaskMatrixOffset = 92;  // the draw task node's matrix word
constexpr int32_t kBufferCount = 3;
constexpr int32_t kChannelCount = 5;
constexpr int32_t kSwapCharacter = 25;
constexpr int32_t kPartBits = 64;
constexpr int32_t kBufferMatrices = 256;

// The part swap of character 25.
constexpr GuestAddress kSwapStep = image::kAt82000950;
constexpr GuestAddress kSwapScaleX = image::kAt82000930;
constexpr GuestAddress kSwapScaleXOffset = image::kAt82000934;
constexpr int32_t kSwapResetMode = 10;
constexpr int kSwapStateShort = 28;
constexpr int kLoadedPartShort = 26;
constexpr int kSwapScaleVariable = 11;

GuestPtr<FighterPoseState> PoseObject(GuestPtr<FighterRecord> f) {
    return GuestPtr<FighterPoseState>(f.Address() + offsetof(FighterRecord, poseState));
}

// Four words of the fighter record to four words of its pose object.
void CopyQuad(GuestAddress fighter, uint32_t poseOffset, uint32_t fighterOffset) {
    std::memcpy(HostPtr(fighter + offsetof(FighterRecord, poseState) + poseOffset), HostPtr(fighter + fighterOffset),
                16);
}

struct Layout {
    int8_t slots[9];
    int count;
};

// The attachment layout of value s (slots not named keep their bytes).
Layout AttachmentLayout(int32_t s, bool variable64) {
    switch (s) {
        case 3:
            return {{9, 14, 3, 14}, 4};
        case 4:
            return {{9, 23}, 2};
        case 5:
        case 6:
        case 23:
            return {{9, 13}, 2};
        case 11:
            return {{9, 23, 24, 25, 26, 27, 28, 29, 30}, 9};
        case 15:
            return {{9, 3}, 2};
        case 17:
        case 21:
            return variable64 ? Layout{{9, 14}, 2} : Layout{{13, 14}, 2};
        case 20:
        case 22:
            return {{13, 9}, 2};
        case 28:
            return {{8, 12}, 2};
        default:
            return {{9, 14}, 2};
    }
}

}  // namespace

void ApproachRootTarget(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const float t = f.approachFraction;
    if (!(t > 0.0f)) return;
    using framework::native::Fmadd;
    const float tx = f.approachTarget[0], ty = f.approachTarget[1], tz = f.approachTarget[2];
    const float x0 = f.bodyX, y0 = f.rootHeight, z0 = f.bodyZ;
    const float x = Fmadd(tx - x0, t, x0), y = Fmadd(ty - y0, t, y0), z = Fmadd(tz - z0, t, z0);
    f.bodyX = x;
    f.rootHeight = y;
    f.bodyZ = z;
    const float dx = tx - x;
    const float dz = tz - z;
    if (std::sqrt(dx * dx + dz * dz) < LoadFloat(kApproachEndDistance)) f.approachFraction = 0.0f;
}
GUEST_ROUTINE_AT(0x821C5AF8, ApproachRootTarget);

void UpdateModelPartFade(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    FighterPoseState& pose = f.poseState;
    float value = 0.0f;
    if (f.footPlanting != 0 && f.fadeEnable != 0) {
        const float u =
            (static_cast<uint64_t>(pose.blendMask) & 1u) != 0 ? static_cast<float>(pose.blendWeights[0]) : 0.0f;
        value = u - f.fadeStep;
        if (value < 0.0f) value = 0.0f;
    }
    FillFighterFloatArray(PoseObject(fighter), value);
    pose.blendSource = GuestPtr<Matrix44>(f.previousBoneMatrices.get());
}
GUEST_ROUTINE_AT(0x821C5D70, UpdateModelPartFade);

void UpdateFighterPose(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    FighterPoseState& pose = f.poseState;
    auto state = flow::GetGameState();
    const int32_t index = f.fighterIndex;

    // 1. The next buffer of the ring.
    int32_t counter = f.boneSetIndex + 1;
    if (counter > kBufferCount - 1) counter = 0;
    f.boneSetIndex = counter;
    f.previousBoneMatrices = f.boneMatrices.get();
    const GuestAddress buf =
        address + kFighterBoneSetRingOffset + sizeof(FighterBoneSet) * static_cast<uint32_t>(counter);
    f.boneMatrices = buf;
    // 2. Character 25's swap matrices start cleared.
    // (A matrix at a time: short fixed-size clears stay plain stores.)
    if (f.characterId == kSwapCharacter) {
        uint8_t* swap = HostPtr(buf + 23 * sizeof(Matrix44));
        for (int k = 0; k < 9; ++k) std::memset(swap + k * sizeof(Matrix44), 0, sizeof(Matrix44));
    }
    CopyQuad(address, offsetof(FighterPoseState, rootAngles), offsetof(FighterRecord, angleX));

    // 4, 5. The channels.
    int32_t active = 0;
    for (int32_t i = 0; i < kChannelCount; ++i) active |= UpdateTrackBlend(fighter, i);
    const int32_t any = active != 0 ? 1 : 0;
    pose.armMode = any;
    f.tracks[0].trackFlag = static_cast<int16_t>(any);
    // Root motion held (byte variables 8 or 21, which the channel steps leave
    // alone) makes every track's root motion step return at once.
    const bool rootHeld = f.byteVariables[8] != 0 || f.byteVariables[21] != 0;
    for (int32_t i = 0; i < kChannelCount; ++i) {
        StepTrackChannel(fighter, i);
        if (!rootHeld) ApplyTrackRootMotion(fighter, i);
    }
    ApproachRootTarget(fighter);
    f.slots[0].chained = 0;
    f.slots[1].chained = 0;
    CopyQuad(address, offsetof(FighterPoseState, rootAngles), offsetof(FighterRecord, angleX));
    pose.armMode = static_cast<int32_t>(static_cast<int16_t>(f.tracks[0].trackFlag));

    // 9. The attachment layout.
    const int32_t s = f.characterId == kSwapCharacter ? f.colourB : f.colourA;
    const Layout layout = AttachmentLayout(s, f.byteVariables[64] != 0);
    for (int k = 0; k < layout.count; ++k) pose.defaultHolders[k] = layout.slots[k];
    const int32_t scene = state->sceneState;
    if ((scene == flow::kSceneStateSpecialBout || scene == flow::kSceneState14 || scene == flow::kSceneState15) &&
        Load32(kCloseUpFighterWordAddress) == address) {
        pose.defaultHolders[0] = 9;
        pose.defaultHolders[1] = 13;
    }
    CopyQuad(address, offsetof(FighterPoseState, rootTranslation), offsetof(FighterRecord, bodyX));
    UpdateModelPartFade(fighter);

    // 12. Hidden parts.
    bool hidden = false;
    if (state->short0A != 0 && index >= 0 && index < 2) {
        const uint32_t m = PlayerSetupMask(index) &
                           Load32(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(index) +
                                  kHiddenPartOptionMask);
        if (m != 0) {
            uint64_t mask = pose.blendMask;
            // A negative byte names no part; 64 or more names a part without a
            // mask bit.
            for (GuestAddress p = kHiddenPartListAddress; Load8(p) != 0; ++p) {
                const int32_t n = static_cast<int8_t>(Load8(p));
                if (n >= 0 && n < kPartBits) mask &= ~(uint64_t{1} << n);
            }
            pose.blendMask = mask;
            hidden = true;
        }
    }

    UpdateFighterLookAt(fighter);
    CallRegistered<&BuildFighterPose>(PoseObject(fighter), GuestPtr<Matrix44>(buf), f.byteVariables[8] == 0 ? 1 : 0);

    // 15. The facing yaw.
    const float old = f.facingYaw;
    f.facingYaw = pose.motionPhaseB + f.yaw;
    if (f.byteVariables[28] == 0) f.throwTurn = 0.0f;
    f.angle166C = framework::WrapSignedUnit(f.angle166C + (f.facingYaw - old));

    // 16. The draw tasks follow this buffer.
    if (f.mainDisplayTask) {
        Store32(f.mainDisplayTask.Address() + kDrawTaskMatrixOffset, buf + 2 * sizeof(Matrix44));
        if (f.secondDisplayTask)
            Store32(f.secondDisplayTask.Address() + kDrawTaskMatrixOffset,
                    buf + sizeof(Matrix44) * static_cast<uint32_t>(f.partBone.get()));
    }
    f.rootMotionEnable = f.rootMotionEnable + 1;

    // 18. Hidden parts collapse to a point.
    if (hidden) {
        uint64_t mask = pose.blendMask;
        for (GuestAddress p = kHiddenPartListAddress; Load8(p) != 0; ++p) {
            const int32_t n = static_cast<int8_t>(Load8(p));
            if (n < 0) continue;
            GuestPtr<Matrix44> m(buf + sizeof(Matrix44) * static_cast<uint32_t>(n));
            framework::Mat44ScaleAxes(m, m, 0.0f, 0.0f, 0.0f);
            if (n < kPartBits) mask &= ~(uint64_t{1} << n);
        }
        pose.blendMask = mask;
    }

    // 19. Drift by the handed-over planar step.
    if (FighterShared()->stepFlagWords[static_cast<uint32_t>(index) & 1] != 0) {
        f.drift[0] = f.drift[0] + f.blockedSumX;
        f.drift[2] = f.drift[2] + f.blockedSumZ;
    }
}
GUEST_ROUTINE_AT(0x821C98B0, UpdateFighterPose);

void UpdateStyleSwapScale(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    if (f.characterId != kSwapCharacter) return;
    if (flow::GetModeControl()->currentMode == kSwapResetMode) SetFighterShortVariable(fighter, kSwapStateShort, 0, 4);
    const float x = f.floatCurrent[kSwapScaleVariable];
    const float step = LoadFloat(kSwapStep);
    float v;
    GuestAddress buffer;
    if (flow::GetGameState()->stateAtRun == flow::kSceneStateReplay) {
        v = x;
        buffer = f.previousBoneMatrices;
    } else {
        buffer =
            address + kFighterBoneSetRingOffset + sizeof(FighterBoneSet) * static_cast<uint32_t>(f.boneSetIndex.get());
        switch (f.shortVariables[kSwapStateShort]) {
            case 1:
                v = x - step;
                if (v < step) {
                    LoadFighterPartData(fighter, f.partData, f.partDataSize,
                                        static_cast<uint16_t>(f.shortVariables[kLoadedPartShort].get()), 0);
                    SetFighterShortVariable(fighter, kSwapStateShort, 2, 4);
                    v = step;
                }
                break;
            case 2:
                v = x + step;
                if (v >= 1.0f) {
                    SetFighterShortVariable(fighter, kSwapStateShort, 0, 4);
                    v = 1.0f;
                }
                break;
            default:
                SetFighterShortVariable(fighter, kLoadedPartShort, f.colourB, 4);
                v = 1.0f;
                break;
        }
    }
    SetFighterFloatPair(fighter, kSwapScaleVariable, v, 4, LoadFloat(kNoValueFloatAddress));

    int zeroFirst = 0, zeroCount = 0, scaleFirst = 0, scaleCount = 0;
    switch (f.colourB) {
        case 1:
        case 13:
        case 21:
        case 23:
        case 25:
            zeroFirst = 1, zeroCount = 1, scaleFirst = 0, scaleCount = 1;
            break;
        case 4:
            zeroFirst = 0, zeroCount = 1, scaleFirst = 1, scaleCount = 1;
            break;
        case 5:
            zeroFirst = 0, zeroCount = 2;
            break;
        case 11:
            scaleFirst = 0, scaleCount = 9;
            break;
        default:
            break;
    }
    // Departure: the attach bone comes from the part model's data unchecked; the console
    // zeroed or scaled matrices b..b+8 wherever that led. Only matrices of the
    // buffer (0..255) are touched here.
    const int32_t b = static_cast<int32_t>(f.partBone.get());
    auto matrix = [&](int32_t k, GuestAddress& out) {
        const int64_t n = static_cast<int64_t>(b) + k;
        if (n < 0 || n >= kBufferMatrices) return false;
        out = buffer + sizeof(Matrix44) * static_cast<uint32_t>(n);
        return true;
    };
    GuestAddress m = 0;
    for (int k = zeroFirst; k < zeroFirst + zeroCount; ++k)
        if (matrix(k, m)) std::memset(HostPtr(m), 0, sizeof(Matrix44));
    const float sx = framework::native::Fmadd(v, LoadFloat(kSwapScaleX), LoadFloat(kSwapScaleXOffset));
    for (int k = scaleFirst; k < scaleFirst + scaleCount; ++k) {
        if (!matrix(k, m)) continue;
        GuestPtr<Matrix44> p(m);
        framework::Mat44ScaleAxes(p, p, sx, v, v);
    }
}
GUEST_ROUTINE_AT(0x821CE0B8, UpdateStyleSwapScale);

}  // namespace game::fight
