// Guest fixture for the camera tests: nodes with the node class's operation
// table, whose per-class operations (frame update, pre-blend, input binding)
// are recording fakes, and blend sets with their accumulator behind them.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_node.h"
#include "game/fight/ground/ground.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_matrix.h"
#include "game/records/image_constants.h"
#include "game/framework/math/math_routines.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::camera::testing {

inline constexpr GuestAddress kFrameUpdateAddress = 0x82660100;
inline constexpr GuestAddress kPreBlendAddress = 0x82660104;
inline constexpr GuestAddress kBindInputAddress = 0x82660108;

class CameraTest : public guest::testing::GuestTest {
protected:
    CameraTest() {
        StoreFloat(framework::kWrapLowerBoundAddress, -0.5f);
        StoreFloat(image::kRadiansToAngle, 0.159154943f);  // 1 / (2 pi)
        g_cameraImageData = CameraImageData{};
        // The node class's own table, with the per-class operations recording.
        nodeClass_ = Alloc(4 * kCameraNodeSlotCount);
        GuestAddress real = CameraNodeClassTable();
        for (uint32_t slot = 0; slot < kCameraNodeSlotCount; ++slot)
            Store32(nodeClass_ + 4 * slot, Load32(real + 4 * slot));
        Store32(nodeClass_ + 4 * kSlotFrameUpdate, kFrameUpdateAddress);
        Store32(nodeClass_ + 4 * kSlotPreBlend, kPreBlendAddress);
        Store32(nodeClass_ + 4 * kSlotBindInput, kBindInputAddress);
    }

    // A node of the node class, with room for a class's fields behind it.
    NodePtr NewNode() {
        NodePtr node(PlaceObject(nodeClass_, sizeof(CameraNode) + 64));
        return node;
    }
    // A node after InitCameraNode.
    NodePtr FreshNode() {
        NodePtr node = NewNode();
        InitCameraNode(node);
        return node;
    }
    // A blend set followed by its accumulator node, as in a view record.
    BlendSetPtr NewBlendSet() {
        GuestAddress at = Alloc(sizeof(CameraBlendSet) + 436);
        Store32(at + sizeof(CameraBlendSet), nodeClass_);
        return BlendSetPtr(at);
    }
    // A child with the given current angles, position and weight.
    NodePtr Child(float pitch, float yaw, float roll, float x, float y, float z, float weight) {
        NodePtr node = FreshNode();
        node->pitch = pitch;
        node->yaw = yaw;
        node->roll = roll;
        node->position.x = x;
        node->position.y = y;
        node->position.z = z;
        node->weight = weight;
        return node;
    }

    // Whether two angle triples name the same rotation (the blend may answer
    // an equivalent triple).
    ::testing::AssertionResult SameRotation(float p1, float y1, float r1, float p2, float y2, float r2) {
        GuestPtr<Matrix44> a(Alloc(64)), b(Alloc(64));
        framework::Mat44FromEulerXYZ(a, p1, y1, r1);
        framework::Mat44FromEulerXYZ(b, p2, y2, r2);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(a->m[r][c] - b->m[r][c]) > 1e-4f)
                    return ::testing::AssertionFailure() << "(" << p1 << ", " << y1 << ", " << r1 << ") vs (" << p2
                                                         << ", " << y2 << ", " << r2 << ")";
        return ::testing::AssertionSuccess();
    }

    // The pause block's combined pause word and extra hold word, which the
    // camera reads through the game-state accessors.
    static void SetPauseWord(int32_t value) { flow::GetGameState()->pauseWord = value; }
    static void SetExtraHold(int32_t value) { flow::GetGameState()->extraHold = value; }

    GuestAddress nodeClass_ = 0;
    guest::testing::FakeRoutine<void(GuestAddress, int32_t, int32_t)> frameUpdate_{kFrameUpdateAddress};
    guest::testing::FakeRoutine<void(GuestAddress)> preBlend_{kPreBlendAddress};
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress)> bindInput_{kBindInputAddress};
};

}  // namespace game::camera::testing
