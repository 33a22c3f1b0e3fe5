// The on-screen elements' tests: a task manager in a fresh guest world, the
// math and random constants placed, the generators seeded, one frame of the
// task list at a time.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/framework/task_runner.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_fixture.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "support/guest_fixture.h"

namespace game::text::testing {

class ElementTest : public guest::testing::GuestTest {
protected:
    explicit ElementTest(uint32_t nodes = 16, uint32_t seed = 77) : nodeCount_(nodes) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, nodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        framework::testing::PlaceMathImageConstants();
        StoreFloat(image::kUnitScale23, 1.0f / 8388608.0f);
        StoreFloat(framework::kUnitScale15Address, 1.0f / 32768.0f);
        framework::ResetRandomState();
        framework::SeedRandomGenerators(seed);
    }
    ~ElementTest() override { framework::g_mathImageData = framework::MathImageData{}; }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }
    GuestPtr<framework::TaskNode> Node(uint32_t i) const {
        return GuestPtr<framework::TaskNode>(manager_->nodes.Address() + i * sizeof(framework::TaskNode));
    }
    int LiveTasks() const {
        int n = 0;
        for (uint32_t i = 0; i < nodeCount_; ++i)
            if (!framework::IsFreeTask(Node(i))) ++n;
        return n;
    }
    // DebugStyleTable entry i: red 0.01 x (i + 1), then green, blue, alpha.
    static void PlaceStyleTable(float green, float blue, float alpha) {
        for (uint32_t i = 0; i < render::kSpriteColourPresetCount; ++i)
            *GuestPtr<framework::Float4>(render::kSpriteColourPresetsAddress + 16 * i) =
                framework::Float4{0.01f * static_cast<float>(i + 1), green, blue, alpha};
    }
    // A zeroed node outside the pool, for calling the routines directly.
    GuestPtr<framework::TaskNode> LooseNode() {
        GuestPtr<framework::TaskNode> node(Alloc(sizeof(framework::TaskNode)));
        std::memset(HostPtr(node.Address()), 0, sizeof(framework::TaskNode));
        return node;
    }

    GuestPtr<framework::TaskManager> manager_;
    uint32_t nodeCount_;
};

}  // namespace game::text::testing
