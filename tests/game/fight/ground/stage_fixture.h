// Two fighters standing on a stage ground: test-placed bones (identity
// rotations), the stage code's image constants with distinct values, and
// the environment block that receives the surface levels.
#pragma once

#include <cstring>

#include "game/fight/records/fighter_constants.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/ground/stage_contacts.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "ground_fixture.h"
#include "support/guest_fixture.h"

namespace stage_testing {

using namespace game::fight;
using game::framework::Float4;
using game::framework::native::Vec4;
using guest::be;
using guest::GuestAddress;
using guest::GuestPtr;

inline constexpr float kProbeDistance = 0.5f;
inline constexpr float kKind13Deep = 0.75f;  // also the contact near height
inline constexpr float kWallMargin = 0.25f;

// The stage code's image constants, on top of the ground's.
inline void FillStageImageData() {
    ground_testing::FillGroundImageData();
    GroundImageData& k = g_groundImageData;
    for (int s = 0; s < 32; ++s) {
        // rest, low, high, exit 1, hold 1, exit 2, hold 2, leg divisor, hold divisor
        const float t[9] = {1.0f, 0.2f, 3.0f, 2.0f, 0.6f, 0.5f, 2.5f, 2.0f, 4.0f};
        std::memcpy(k.surfaceLevelTable[s], t, sizeof t);
    }
    k.surfaceLevelEpsilon = 0.01f;
    for (int n = 0; n < 16; ++n) k.surfaceCueLevels[n] = 10.0f + static_cast<float>(n);
    k.surfaceCueStartLevel = -3.0f;
    k.contactHeightBias = 0.5f;
    k.impactThreshold = 10.0f;
    k.impactRearmLevel = 1.0f;
    k.impactSoundLevel = 0.8f;
    for (int32_t& id : k.extentSourcePoints) id = -1;
    k.turnResetAngle = 0.25f;
    k.extentRelaxRate = 0.5f;
    k.extentMinimumDefault = -0.3f;
    k.extentMaximumDefault = 0.3f;
    k.halfTurn = 0.5f;
    k.backTiltFactor = 0.4f;
    k.fullCircle = 360.0f;
    k.halfCircle = 180.0f;
    k.negativeHalfCircle = -180.0f;
    k.blendDeviationScale = 0.01f;
    k.blendBreakB = 0.6f;
    k.blendOffsetB = 0.1f;
    k.blendSlopeB = 2.0f;
    k.blendBreakC = 0.8f;
    k.blendOffsetC = 0.2f;
    k.blendEnd = 1.5f;
    k.wallMargin = kWallMargin;
    k.kind12ContactHeight = 1.5f;
    k.kind12ExitDepth = -2.0f;
    k.kind12PushScale = 0.4f;
    k.slamApproachLimit = 90.0f;
    k.slamMaxHeight = 3.0f;
    k.segmentPushScale1 = 0.7f;
    k.lowestGroundHeight = -1000.0f;
    k.probeTurnAngle = 1.0f / 3.0f;
    k.tiltRampUpStep = 0.125f;
    k.tiltRampDownStep = 0.03125f;
    k.tiltWeightMax = 0.75f;
    k.kind13PushFactor = 0.3f;
    k.edgePushFactor = 0.2f;
    for (auto& t : k.contactThresholds) t[0] = 0.5f, t[1] = 0.1f;  // lift, touch
    const uint8_t pairs[10] = {5, 2, 20, 16, 3, 15, 37, 38, 44, 45};
    std::memcpy(k.groundEffectPointPairs, pairs, sizeof pairs);
    k.splashTestHeight = 5.0f;
}

// Bone b of the fighter's current bank at (x, y, z), rotation identity (b up
// to 44: matrices 32..44 carry the table points).
inline void PlaceBone(GuestPtr<FighterRecord> f, int b, float x, float y, float z) {
    const uint32_t bank = static_cast<uint32_t>(int32_t{f->boneSetIndex});
    GuestPtr<game::framework::Matrix44> m(f.Address() + kFighterBoneSetRingOffset + (bank << 14) + 64u * b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m->m[r][c] = r == c ? 1.0f : 0.0f;
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
}
// Every bone of the fighter at one place.
inline void PlaceAllBones(GuestPtr<FighterRecord> f, float x, float y, float z) {
    for (int b = 0; b <= 44; ++b) PlaceBone(f, b, x, y, z);
}

// The stage code's constants and the two fighters as each other's opponents,
// every bone at the origin; `environment` (a LightEnvironment) receives the
// surface levels. The ground flags are cleared.
inline void SetUpStageFighters(GuestAddress environment) {
    FillStageImageData();
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    f0->fighterIndex = 0;
    f1->fighterIndex = 1;
    f0->opponent = f1;
    f1->opponent = f0;
    f0->active = 1;
    f1->active = 1;
    guest::StoreFloat(kOneAddress, 1.0f);
    guest::StoreFloat(game::effects::kMidpointWeightAddress, 0.5f);
    guest::StoreFloat(kProbeDistanceAddress, kProbeDistance);
    guest::StoreFloat(kKind13DeepDepthAddress, kKind13Deep);
    guest::StoreFloat(kNoValueFloatAddress, -1.0f);
    guest::StoreFloat(::game::image::kRadiansToAngle, 0.15915494f);
    // The table points 32..44 sit on the bank's matrix of the same number.
    for (int32_t id = 32; id <= 44; ++id) {
        auto e = game::effects::CharacterPointFor(id);
        e->offset = Float4{};
        e->bone = static_cast<uint32_t>(id);
        e->scaleIndex = 0;
    }
    for (auto f : {f0, f1}) PlaceAllBones(f, 0.0f, 0.0f, 0.0f);
    guest::Store32(game::render::kLightEnvironmentPointerAddress, environment);
    ClearGroundFlags();
}

class StageTest : public guest::testing::GuestTest {
protected:
    StageTest() {
        environment = GuestPtr<game::render::LightEnvironment>(Alloc(sizeof(game::render::LightEnvironment)));
        SetUpStageFighters(environment.Address());
        f0 = GetFighterRecord(0);
        f1 = GetFighterRecord(1);
    }
    ~StageTest() override { g_groundImageData = GroundImageData{}; }

    static void Place(GuestPtr<FighterRecord> f, int b, float x, float y, float z) { PlaceBone(f, b, x, y, z); }
    static Vec4 Bone(GuestPtr<FighterRecord> f, int b) { return game::effects::FighterPointPosition(f, b); }
    static void PlaceAll(GuestPtr<FighterRecord> f, float x, float y, float z) { PlaceAllBones(f, x, y, z); }
    static void SetFrame(uint32_t frame) { game::input::PadTime()->frameCounter = frame; }
    static void SetStage(int32_t id, int32_t kind, int32_t variant) {
        auto s = game::flow::CurrentStage();
        s->stageId = id;
        s->stageKind = kind;
        s->stageVariant = variant;
    }
    // Only the given point ids are tracked.
    static void Track(std::initializer_list<int32_t> ids) {
        int n = 0;
        for (int32_t id : ids) Stage()->trackedPointIds[n++] = static_cast<uint32_t>(id);
        Stage()->trackedPointCount = n;
    }

    GuestPtr<FighterRecord> f0, f1;
    GuestPtr<game::render::LightEnvironment> environment;
};

// A level floor at height 0 over [-10, 10] and an upright wall in the plane
// x = 5 (normal toward +x) that only the casts see.
inline ground_testing::GridLayout FloorAndWall(uint32_t wallKind = 0, uint32_t floorKind = 0) {
    ground_testing::GridLayout layout = ground_testing::HeightField(0.0f, 0.0f);
    for (auto& t : layout.tris) t.kind = floorKind;
    ground_testing::Tri a{{{5, -10, -10}, {5, 10, -10}, {5, 10, 10}}};
    ground_testing::Tri b{{{5, -10, -10}, {5, 10, 10}, {5, -10, 10}}};
    a.secondary = b.secondary = true;
    a.kind = b.kind = wallKind;
    layout.tris.push_back(a);
    layout.tris.push_back(b);
    return layout;
}

}  // namespace stage_testing
