// A task world for the online screens' tests: a task manager made the
// scheduler's with a root task that is the running task while a test calls a
// routine outside a run, and the image constants those routines read, each
// with a value of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "support/guest_fixture.h"

namespace game::frontend::lobby_testing {

// The terminated string at a guest address.
inline std::string GuestString(GuestAddress a) {
    std::string s;
    while (uint8_t c = Load8(a++)) s.push_back(char(c));
    return s;
}

class ScreensTest : public guest::testing::GuestTest {
protected:
    static constexpr uint32_t kNodes = 48;

    ScreensTest() {
        using namespace game::framework;
        // The header (aligned to 16) and the nodes: the pool's last node must
        // not reach the test's own blocks after it.
        manager_ = InitTaskManager(Alloc(15 + sizeof(TaskManager) + kNodes * sizeof(TaskNode)), 0, kNodes);
        Scheduler()->manager = manager_;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root_ = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        Scheduler()->current = root_;
    }

    // A task descriptor at `address`: start, update and end routines.
    static void PlaceDescriptor(GuestAddress address, GuestAddress start, GuestAddress update, GuestAddress end) {
        Store32(address, start);
        Store32(address + 4, update);
        Store32(address + 8, end);
        Store32(address + 12, 0);
    }
    static void PlaceFloats(std::initializer_list<std::pair<GuestAddress, float>> values) {
        for (auto [a, v] : values) StoreFloat(a, v);
    }

    // One frame of the task list, the root the running task again after it.
    void Frame() {
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = root_;
    }
    // Takes every free node, so the next spawn finds none; gives them back.
    void ExhaustPool() {
        while (GuestPtr<framework::TaskNode> n = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0)) {
            n->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
            ++filled_;
        }
    }
    bool IsLive(GuestAddress node) const { return !framework::IsFreeTask(GuestPtr<framework::TaskNode>(node)); }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> root_;
    uint32_t filled_ = 0;
};

}  // namespace game::frontend::lobby_testing
