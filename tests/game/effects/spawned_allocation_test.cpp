// Spawning, running and ending spawned objects takes nothing from the host
// heap: task nodes come from the scheduler's pool and blocks from the effect
// block pool.
#include <gtest/gtest.h>

#include "../fight/object_fixture.h"
#include "game/effects/spawned_objects.h"
#include "game/effects/spawned_records.h"
#include "game/framework/task.h"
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

}  // namespace
}  // namespace game::effects
