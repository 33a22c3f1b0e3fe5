#include "task_fixture.h"
#include "game/framework/task_runner.h"
#include "game/render/view_records.h"

#include <set>

namespace game::framework::task_testing {

Harness* g_harness = nullptr;

void Harness::Call(GuestPtr<TaskNode> node, char kind) {
    auto it = names.find(node.Address());
    log.push_back((it != names.end() ? it->second : std::string("?")) + ":" + kind);
    auto action = actions.find({node.Address(), kind});
    if (action != actions.end()) {
        auto run = action->second;  // the action may change the table
        run(node);
    }
}

void RecordStart(GuestPtr<TaskNode> node) { g_harness->Call(node, 'S'); }
GUEST_ROUTINE(RecordStart);
void RecordUpdate(GuestPtr<TaskNode> node) { g_harness->Call(node, 'U'); }
GUEST_ROUTINE(RecordUpdate);
void RecordEnd(GuestPtr<TaskNode> node) { g_harness->Call(node, 'E'); }
GUEST_ROUTINE(RecordEnd);
void RecordHook(GuestPtr<TaskNode> node) { g_harness->Call(node, 'H'); }
GUEST_ROUTINE(RecordHook);
void RecordKindHook(GuestPtr<TaskNode> node) { g_harness->Call(node, 'K'); }
GUEST_ROUTINE(RecordKindHook);

TaskTest::TaskTest(uint32_t nodes) : nodeCount_(nodes) {
    g_harness = &harness_;
    GuestAddress block = Alloc(sizeof(TaskManager) + nodes * sizeof(TaskNode) + 16, 4) + 4;  // not aligned
    manager_ = InitTaskManager(block, 0, nodes);
    Scheduler()->manager = manager_;
    Scheduler()->currentLevel = 0xFF;
    recordingDescriptor_ = PlaceVtable({GUEST_ADDRESS_OF(RecordStart), GUEST_ADDRESS_OF(RecordUpdate),
                                        GUEST_ADDRESS_OF(RecordEnd), GUEST_ADDRESS_OF(RecordHook)});
    viewRecord_ = Alloc(5040);
    Store32(render::kCurrentViewAddress, viewRecord_);
    Store32(viewRecord_ + render::kViewNumberOffset, 1);
}

TaskTest::~TaskTest() { g_harness = nullptr; }

GuestPtr<TaskNode> TaskTest::Spawn(const std::string& name, GuestPtr<TaskNode> parent, uint32_t flags,
                                   int32_t priority) {
    GuestPtr<TaskNode> node = SpawnTask(parent, flags, priority, 0, 0, 0, 1);
    if (node) {
        node->descriptor = GuestPtr<TaskDescriptor>(recordingDescriptor_);
        harness_.names[node.Address()] = name;
    }
    return node;
}

GuestPtr<TaskNode> TaskTest::SpawnGeneric(const std::string& name, GuestPtr<TaskNode> parent, uint32_t flags,
                                          int32_t priority) {
    GuestPtr<TaskNode> node = SpawnTask(parent, flags, priority, 0, GUEST_ADDRESS_OF(RecordStart),
                                        GUEST_ADDRESS_OF(RecordUpdate), GUEST_ADDRESS_OF(RecordEnd));
    if (node) {
        node->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        harness_.names[node.Address()] = name;
    }
    return node;
}

void TaskTest::On(GuestPtr<TaskNode> node, char kind, std::function<void(GuestPtr<TaskNode>)> action) {
    harness_.actions[{node.Address(), kind}] = std::move(action);
}

void TaskTest::Run(bool laterPass, uint32_t view) {
    manager_->laterPass = laterPass ? 1 : 0;
    Store32(viewRecord_ + render::kViewNumberOffset, view);
    RunTaskList(manager_);
}

std::string TaskTest::Order() {
    std::string out;
    for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next) {
        if (!out.empty()) out += ' ';
        auto it = harness_.names.find(n.Address());
        out += it != harness_.names.end() ? it->second : "?";
    }
    return out;
}

std::string TaskTest::TakeLog() {
    std::string out;
    for (const std::string& s : harness_.log) {
        if (!out.empty()) out += ' ';
        out += s;
    }
    harness_.log.clear();
    return out;
}

void TaskTest::ExpectListConsistent() {
    std::set<GuestAddress> seen;
    GuestPtr<TaskNode> previous(nullptr);
    GuestPtr<TaskNode> firstActive(nullptr);
    bool inActive = false;
    uint32_t count = 0;
    for (GuestPtr<TaskNode> n = manager_->freeHead; n; n = n->next) {
        ASSERT_TRUE(seen.insert(n.Address()).second) << "node in the list twice";
        ASSERT_LE(++count, nodeCount_);
        EXPECT_EQ(n->prev.Address(), previous.Address()) << "prev link of node " << n->slot;
        if (IsFreeTask(n)) {
            EXPECT_FALSE(inActive) << "free node after an active one";
            EXPECT_EQ(n->state, 0);
        } else if (!inActive) {
            inActive = true;
            firstActive = n;
        }
        previous = n;
    }
    EXPECT_EQ(count, nodeCount_);
    EXPECT_EQ(manager_->tail.Address(), previous.Address());
    EXPECT_EQ(manager_->firstActive.Address(), firstActive.Address());
}

}  // namespace game::framework::task_testing
