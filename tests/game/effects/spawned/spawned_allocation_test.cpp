// Spawning, running and ending spawned objects takes nothing from the host
// heap: task nodes come from the scheduler's pool and blocks from the effect
// block pool.
#include <gtest/gtest.h>

#include "../../fight/objects/object_fixture.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/render/view_records.h"
#include "spawned_fixture.h"
#include "support/host_allocations.h"

namespace game::effects {
namespace {

class SpawnedAllocationTest : public fight::testing::ObjectTest {};

TEST_F(SpawnedAllocationTest, SixHundredFramesOfFiftyObjectsAllocateNothing) {
    GuestPtr<SpawnedObjectType> type(spawned_.types + sizeof(SpawnedObjectType) * 50);
    type->emitValueB = 4.0f;
    auto spawn = [&](int i) {
        return ObjectFactoryB(50, 8, 20.0f + static_cast<float>(i % 7), -1, i % 200, 0, 0,
                              i % 3 == 0 ? 0 : (i % 3 == 1 ? f0.Address() : f1.Address()), i % 30, 0x1 | 0x8, 1.0f, 0);
    };
    for (int i = 0; i < 50; ++i) ASSERT_NE(spawn(i), 0u) << i;
    framework::RunTaskList(manager_);  // the first frame starts the tasks
    guest::testing::StartCountingHostAllocations();
    size_t spawned = 50;
    for (int frame = 0; frame < 600; ++frame) {
        framework::RunTaskList(manager_);
        // Keep fifty objects alive: replace those that ended.
        size_t live = 0;  // counted without a host container
        for (GuestPtr<framework::TaskNode> n = manager_->firstActive; n; n = n->next)
            if (!framework::IsFreeTask(n) && n->wordB == GUEST_ADDRESS_OF(UpdateParticleSystem)) ++live;
        for (size_t k = live; k < 50; ++k) spawn(static_cast<int>(spawned++));
    }
    const long allocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(spawned, 50u);  // objects ended and were replaced on the way
}

TEST_F(SpawnedAllocationTest, MeshKindsDrawSixHundredFramesWithoutAllocating) {
    // A view matrix and the mesh constants, so every kind writes geometry.
    view_->viewMatrix = GuestPtr<framework::Matrix44>(Alloc(sizeof(framework::Matrix44), 16));
    framework::Mat44Identity(view_->viewMatrix);
    SpawnedImageData& d = g_spawnedImageData;
    d.sideTurnAngle = 0.25f, d.polarScaleU = 0.5f, d.polarScaleV = 0.5f, d.latitudeScale = 0.125f;
    d.bandWidth = 0.125f, d.rayWidthScale = 1.0f;
    for (int i = 0; i < 3; ++i) d.discAxisScale[i] = d.ringSecondScale[i] = d.burstSecondScale[i] = 1.0f;
    const int32_t kinds[] = {4, 10, 17, 36, 37};
    const GuestAddress point = Alloc(16);
    auto spawn = [&](int i) {
        ObjectFactoryA(kinds[i % 5], 6, 10.0f + static_cast<float>(i % 7), -1, i % 40, 0, point, 0x1 | 0x8, 0, 0);
    };
    for (int i = 0; i < 50; ++i) spawn(i);
    framework::RunTaskList(manager_);
    guest::testing::StartCountingHostAllocations();
    int spawned = 50;
    for (int frame = 0; frame < 600; ++frame) {
        framework::RunTaskList(manager_);
        int live = 0;
        for (GuestPtr<framework::TaskNode> n = manager_->firstActive; n; n = n->next)
            if (!framework::IsFreeTask(n) && n->wordB == GUEST_ADDRESS_OF(UpdateParticleSystem)) ++live;
        for (int k = live; k < 50; ++k) spawn(spawned++);
    }
    const long allocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(spawned, 50);
}

}  // namespace
}  // namespace game::effects
