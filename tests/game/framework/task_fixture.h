// A task manager in a fresh guest world, and a descriptor of small recording
// routines: each call of a task's start (S), update (U), end (E) or hook (H)
// slot, and of a kind hook (K), is logged as "name:X" and may run an action
// given by the test.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/framework/task.h"
#include "support/guest_fixture.h"

namespace game::framework::task_testing {

struct Harness {
    std::vector<std::string> log;
    std::map<GuestAddress, std::string> names;
    std::map<std::pair<GuestAddress, char>, std::function<void(GuestPtr<TaskNode>)>> actions;

    void Call(GuestPtr<TaskNode> node, char kind);
};
extern Harness* g_harness;

void RecordStart(GuestPtr<TaskNode> node);
void RecordUpdate(GuestPtr<TaskNode> node);
void RecordEnd(GuestPtr<TaskNode> node);
void RecordHook(GuestPtr<TaskNode> node);
void RecordKindHook(GuestPtr<TaskNode> node);

class TaskTest : public guest::testing::GuestTest {
protected:
    explicit TaskTest(uint32_t nodes = 32);
    ~TaskTest() override;

    // A task with the recording descriptor; its end routine is due at release
    // (wordC 1).
    GuestPtr<TaskNode> Spawn(const std::string& name, GuestPtr<TaskNode> parent = nullptr, uint32_t flags = 0,
                             int32_t priority = 0);
    // A task with the generic descriptor and recording routine words.
    GuestPtr<TaskNode> SpawnGeneric(const std::string& name, GuestPtr<TaskNode> parent = nullptr, uint32_t flags = 0,
                                    int32_t priority = 0);
    void On(GuestPtr<TaskNode> node, char kind, std::function<void(GuestPtr<TaskNode>)> action);

    // One walk; view 1 unless told otherwise.
    void Run(bool laterPass = false, uint32_t view = 1);
    // Names of the active tasks in list order, space separated.
    std::string Order();
    // Log since the last call, space separated.
    std::string TakeLog();
    // Checks the links of the whole list: prev/next agree, every node once,
    // free nodes first, firstActive the first active node, tail the last.
    void ExpectListConsistent();

    GuestPtr<TaskManager> manager_;
    GuestAddress recordingDescriptor_ = 0;
    GuestAddress viewRecord_ = 0;
    Harness harness_;
    uint32_t nodeCount_;
};

}  // namespace game::framework::task_testing
