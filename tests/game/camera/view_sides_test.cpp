// The fighter extent, root position and view-side routines.
#include <cstddef>
#include <limits>

#include <gtest/gtest.h>

#include "../opponent/cpu_fixture.h"
#include "game/camera/camera_controller.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"

namespace game::camera {
namespace {

using opponent::testing::CpuTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class FighterExtentTest : public CpuTest {
protected:
    FighterExtentTest() { g_viewSidesImageData = ViewSidesImageData{0.25f, 0.5f}; }
    ~FighterExtentTest() override { g_viewSidesImageData = ViewSidesImageData{}; }
    // Translation row of bone `bone` in bank `bank`.
    GuestAddress Row(GuestPtr<fight::FighterRecord> f, uint32_t bank, uint32_t bone) {
        return f.Address() + static_cast<GuestAddress>(offsetof(fight::FighterRecord, boneSets)) + bank * 16384u +
               bone * 64u + 48u;
    }
    // Bones 0..23 of bank `bank` at height 1.0, then the given heights.
    void Heights(uint32_t bank, std::initializer_list<std::pair<uint32_t, float>> heights) {
        f0->boneSetIndex = static_cast<int32_t>(bank);
        for (uint32_t bone = 0; bone < 24; ++bone) StoreFloat(Row(f0, bank, bone) + 4, 1.0f);
        for (auto [bone, h] : heights) StoreFloat(Row(f0, bank, bone) + 4, h);
    }
    // The active camera's eye at (x, z).
    void Eye(float x, float z) {
        camera::ControllerPtr controller = camera::CameraControllerAt(2);
        controller->blendSet = GuestPtr<camera::CameraBlendSet>(Alloc(sizeof(camera::CameraBlendSet)));
        controller->blendSet->eyePosition.x = x;
        controller->blendSet->eyePosition.z = z;
        Store32(camera::kActiveCameraControllerAddress, controller.Address());
    }
    void Place(GuestPtr<fight::FighterRecord> f, float x, float z) {
        f->position[0] = x;
        f->position[2] = z;
    }
};

TEST_F(FighterExtentTest, BodyBottomAndTopOverBonesOneToTwentyTwo) {
    struct Case {
        const char* name;
        uint32_t bank;
        std::initializer_list<std::pair<uint32_t, float>> heights;
        float bottom, top;
    } cases[] = {
        {"flat", 0, {}, 0.75f, 1.25f},
        {"lowest and highest inside", 1, {{5, -2.0f}, {22, 3.0f}}, -2.25f, 3.25f},
        {"bones 0 and 23 are not looked at", 2, {{0, -9.0f}, {23, 9.0f}}, 0.75f, 1.25f},
        {"a tie at the lowest", 3, {{4, -1.0f}, {9, -1.0f}}, -1.25f, 1.25f},
        {"an unordered height never replaces", 0, {{3, kNaN}, {7, 2.0f}}, 0.75f, 2.25f},
        {"bone 1 first and highest", 1, {{1, 4.0f}, {2, -0.5f}}, -0.75f, 4.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heights(c.bank, c.heights);
        EXPECT_FLOAT_EQ(MeasureFighterBodyBottom(f0.Address()), c.bottom);
        EXPECT_FLOAT_EQ(f0->bodyBottom, c.bottom);
        EXPECT_FLOAT_EQ(MeasureFighterBodyTop(f0.Address()), c.top);
        EXPECT_FLOAT_EQ(f0->bodyTop, c.top);
    }
}

TEST_F(FighterExtentTest, RootPositionFloorsTheHeight) {
    struct Case {
        float y, expectY;
    } cases[] = {{2.0f, 2.0f}, {0.5f, 0.5f}, {0.25f, 0.5f}, {-3.0f, 0.5f}, {kNaN, 0.5f}, {0.5001f, 0.5001f}};
    f0->boneSetIndex = 3;
    for (const Case& c : cases) {
        StoreFloat(Row(f0, 3, 1), 7.0f);
        StoreFloat(Row(f0, 3, 1) + 4, c.y);
        StoreFloat(Row(f0, 3, 1) + 8, -6.0f);
        StoreFloat(Row(f0, 3, 0) + 4, 99.0f);  // bone 0 is not the root
        StoreFighterRootPosition(f0.Address());
        EXPECT_FLOAT_EQ(f0->position[0], 7.0f) << c.y;
        EXPECT_FLOAT_EQ(f0->position[1], c.expectY) << c.y;
        EXPECT_FLOAT_EQ(f0->position[2], -6.0f) << c.y;
    }
}

TEST_F(FighterExtentTest, SideOfTheLineAsTheViewSeesIt) {
    struct Case {
        const char* name;
        float ax, az, bx, bz, vx, vz;
        int32_t expect;
    } cases[] = {
        // dx = 2, dz = 0: s = 2 (v.z - b.z).
        {"eye on the positive side", 2, 0, 0, 0, 1, 5, 1},
        {"eye on the negative side", 2, 0, 0, 0, 1, -5, 0},
        {"eye on the line", 2, 0, 0, 0, 7, 0, 0},
        {"B at the eye", 2, 3, 4, 5, 4, 5, 0},
        {"A at B", 1, 1, 1, 1, 9, -9, 0},
        // dx = 0, dz = 2: s = -2 (v.x - b.x).
        {"along z, eye at negative x", 0, 2, 0, 0, -3, 1, 1},
        {"along z, eye at positive x", 0, 2, 0, 0, 3, 1, 0},
        {"eye not a number", 2, 0, 0, 0, kNaN, kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(f0, c.ax, c.az);
        Place(f1, c.bx, c.bz);
        Eye(c.vx, c.vz);
        EXPECT_EQ(IsLeftOfLineFromView(f0.Address(), f1.Address()), c.expect);
    }
    // Swapping the fighters turns the answer over.
    Place(f0, 2, 0);
    Place(f1, 0, 0);
    Eye(1, 5);
    EXPECT_EQ(IsLeftOfLineFromView(f1.Address(), f0.Address()), 0);
}

TEST_F(FighterExtentTest, SideWithoutAnActiveViewIsZero) {
    Place(f0, 2, 0);
    Place(f1, 0, 0);
    Store32(camera::kActiveCameraControllerAddress, 0);
    EXPECT_EQ(IsLeftOfLineFromView(f0.Address(), f1.Address()), 0);
    camera::ControllerPtr controller = camera::CameraControllerAt(1);
    controller->blendSet = GuestPtr<camera::CameraBlendSet>();
    Store32(camera::kActiveCameraControllerAddress, controller.Address());
    EXPECT_EQ(IsLeftOfLineFromView(f0.Address(), f1.Address()), 0);
}

}  // namespace
}  // namespace game::camera
