// The pose tests' fixture: the image constants filled with distinct values
// that keep the relations the game relies on, the weight threshold placed in
// the image, and helpers for motions, bones and the ground fake.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "game/fight/records/fighter_constants.h"
#include "game/fight/ground/ground.h"
#include "game/fight/motion/motion.h"
#include "game/fight/skeleton/pose_data.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/render/collision/collision_geometry.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/motion_encoder.h"

namespace pose_testing {

using namespace game::fight;
using namespace guest;
using game::framework::native::Mat44;
using game::framework::native::Vec4;

inline constexpr float kAngleStep = 1.0f / 65536.0f;

inline void FillPoseImageData() {
    PoseImageData& c = g_poseImageData;
    c = PoseImageData{};
    c.poseLengthEpsilon = 1.0e-8f;
    c.hingeAxisFactor = -1.0f;
    c.cosineLawFactor = 2.0f;
    c.blendRowEpsilon = 1.0e-4f;
    c.groundSmoothingKeep = 0.75f;
    c.footDropLimit = -0.3f;
    c.legReachUpright = 0.9f;
    c.legReachInverted = 0.2f;
    c.torsoProbeDistance = 0.35f;
    c.torsoDropOffset = 0.15f;
    c.torsoTiltLimitA[0] = 0.98f;
    c.torsoTiltLimitA[1] = std::sqrt(1.0f - 0.98f * 0.98f);
    c.torsoTiltLimitB[0] = 0.96f;
    c.torsoTiltLimitB[1] = std::sqrt(1.0f - 0.96f * 0.96f);
    c.footProbeX = 0.12f;
    c.footProbeY = -0.07f;
    c.footRestAngle = 0.02f;
    c.footContactTolerance = 0.01f;
    c.footReachSquared = 0.0196f;
    c.footAngleMin = -0.11f;
    c.footAngleMax = 0.13f;
    c.toeOffsetX = 0.14f;
    c.toeLength = 0.06f;
    c.toeAngleMin = -0.37f;
    c.phaseWrapLow = -0.5f;
    c.slotDetachWeight = 0.5f;
    const float legEnd[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(c.legEndRestRotation, legEnd, sizeof(legEnd));
    const float offA[4] = {0.11f, 0.0f, 0.01f, 1.0f};
    const float offB[4] = {0.11f, 0.0f, -0.01f, 1.0f};
    std::memcpy(c.legEndRestOffsetA, offA, sizeof(offA));
    std::memcpy(c.legEndRestOffsetB, offB, sizeof(offB));
    const float twistA[4] = {0.0f, 0.0f, 0.38268343f, 0.92387953f};
    const float twistB[4] = {0.0f, 0.0f, -0.38268343f, 0.92387953f};
    std::memcpy(c.slotTwistA, twistA, sizeof(twistA));
    std::memcpy(c.slotTwistB, twistB, sizeof(twistB));
    for (int b = 0; b < 30; ++b) {
        c.standardBoneOffsets[b][0] = 0.01f * static_cast<float>(b + 1);
        c.standardBoneOffsets[b][1] = 0.02f;
        c.standardBoneOffsets[b][2] = -0.01f;
        c.standardBoneOffsets[b][3] = 0.0f;
    }
    c.aimMinDistanceSq = 0.01f;
    c.aimAngle1High = 0.3f;
    c.aimAngle1Low = -0.3f;
    c.aimWrapWindowLow = -0.2f;
    c.aimWrapWindowHigh = 0.2f;
    c.aimAngle2High = 0.1f;
    c.aimAngle2Low = -0.12f;
    c.aimShareBones23 = 0.2f;
    c.aimShareBone4 = 0.25f;
    c.aimShareBone5 = 0.35f;
    c.aimLimitBones23High = 0.05f;
    c.aimLimitBones23Low = -0.05f;
    c.aimLimitBone4High = 0.08f;
    c.aimLimitBone4Low = -0.08f;
    c.aimLimitBone5High = 0.12f;
    c.aimLimitBone5Low = -0.12f;
    c.aimTiltBones23 = 0.3f;
    c.aimTiltBone4Negative = 0.4f;
    c.aimTiltBone4Positive = 0.2f;
    c.aimTiltBone5Negative = 0.5f;
    c.aimTiltBone5Positive = 0.1f;
    c.aimStepDefault = 0.02f;
    c.angleStep = kAngleStep;
    c.translationScale = 1.0f / 1024.0f;
    c.translationScaleAlt = 1.0f / 256.0f;
    c.translationScale23 = 1.0f / 4096.0f;
    c.scaleStep = 1.0f / 4096.0f;
    c.secondRateFactor = 0.75f;
    c.secondRateLengthOffset = 0.5f;
    c.footLevelTolerance = 0.05f;
    c.contactTolerance = 0.03f;
    c.tripodRadius = 0.2f;
    c.tripodCosine = -0.5f;
    c.tripodSine = 0.8660254f;
    c.forwardProbeDistance = 0.25f;
    c.supportHeightScale = 0.8f;
    const uint8_t support[8] = {0, 17, 21, 1, 5, 16, 20, 2};
    std::memcpy(c.supportBoneTable, support, sizeof(support));
    c.footProbeOffsetX = 0.09f;
    c.footProbeOffsetY1 = -0.04f;
    c.footProbeOffsetY2 = 0.05f;
    c.upperBodyScaleFactor = 2.0f;
    c.lowerBodyScaleFactor = 4.0f;
    const int8_t pairs[8][4] = {{9, 8, 7, 0}, {13, 12, 11, 0}, {17, 16, 15, 1}, {21, 20, 19, 1},
                                {9, 8, 7, 0}, {13, 12, 11, 0}, {17, 16, 15, 1}, {21, 20, 19, 1}};
    std::memcpy(c.bonePairTable, pairs, sizeof(pairs));
    c.packedPoseScale = 4096.0f;
    c.packedPoseInverseScale = 1.0f / 4096.0f;
}

inline void ClearChannels(uint32_t* table) {
    for (int k = 0; k < kChannelTypeCount; ++k) table[k] = 0;
}

class PoseTest : public guest::testing::GuestTest {
protected:
    PoseTest() {
        FillPoseImageData();
        guest::StoreFloat(kPoseWeightEpsilonAddress, 1.0e-4f);
        guest::StoreFloat(::game::image::kRadiansToAngle, 0.15915494f);
    }
    ~PoseTest() override { g_poseImageData = PoseImageData{}; }

    // Places a block of motions and answers its address.
    GuestAddress PlaceBank(const std::vector<guest::testing::MotionPlan>& plans) {
        std::vector<std::vector<uint8_t>> motions;
        for (const guest::testing::MotionPlan& s : plans) motions.push_back(guest::testing::EncodeMotion(s));
        std::vector<uint8_t> bank = guest::testing::BuildMotionBank(motions);
        bankSize_ = static_cast<uint32_t>(bank.size());
        return PlaceBytes(bank.data(), bankSize_, 8);
    }

    GuestPtr<MotionReference> PlaceReference(GuestAddress bank, int32_t motion, float frame) {
        GuestPtr<MotionReference> r(Alloc(sizeof(MotionReference)));
        r->motionBank = bank;
        r->motion = motion;
        r->frame = frame;
        return r;
    }

    GuestPtr<be<uint32_t>> PlaceTypes(std::initializer_list<uint32_t> types) {
        GuestPtr<be<uint32_t>> t(Alloc(4 * kChannelTypeCount));
        int k = 0;
        for (uint32_t v : types) t[k++] = v;
        return t;
    }

    uint32_t bankSize_ = 0;
};

inline Mat44 Identity() {
    Mat44 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

inline Mat44 Translate(float x, float y, float z) {
    Mat44 m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

inline Mat44 RotZ(float turns, float x = 0, float y = 0, float z = 0) {
    Mat44 m = Translate(x, y, z);
    game::framework::native::SetAxisRotation(m, game::framework::native::Axis::Z, turns);
    return m;
}

inline Mat44 RotY(float turns, float x = 0, float y = 0, float z = 0) {
    Mat44 m = Translate(x, y, z);
    game::framework::native::SetAxisRotation(m, game::framework::native::Axis::Y, turns);
    return m;
}

inline void ExpectMatNear(const Mat44& a, const Mat44& b, float tol, const char* what = "") {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << what << " [" << i << "][" << j << "]";
}

}  // namespace pose_testing
