// Task managers, their node pools and spawning.
#include "game/framework/task.h"

#include <cstdlib>
#include <cstring>

#include "zuk/log.h"

namespace game::framework {

namespace {

[[noreturn]] void ExitProgram(int status) { std::exit(status); }

void CallWord(GuestPtr<TaskNode> node, uint32_t word) {
    if (word != 0) CallGuest<void>(word, node);
}

}  // namespace

TaskExitHook g_taskExitHook = &ExitProgram;

GuestPtr<TaskManager> InitTaskManager(GuestAddress block, GuestAddress /*header*/, uint32_t count) {
    InstallGenericTaskDescriptor();
    GuestAddress headerAddress = (block + 15u) & ~15u;
    GuestPtr<TaskManager> manager(headerAddress);
    std::memset(static_cast<void*>(manager.Get()), 0, sizeof(TaskManager));
    GuestPtr<TaskNode> nodes(headerAddress + static_cast<GuestAddress>(sizeof(TaskManager)));
    if (count != 0) std::memset(static_cast<void*>(nodes.Get()), 0, static_cast<size_t>(count) * sizeof(TaskNode));

    manager->nodeCount = static_cast<uint16_t>(count);
    manager->short0A = 0;
    manager->nodes = nodes;
    manager->freeHead = nodes;
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<TaskNode> node = nodes + i;
        node->prev = i == 0 ? GuestPtr<TaskNode>(nullptr) : nodes + (i - 1);
        node->next = i + 1 == count ? GuestPtr<TaskNode>(nullptr) : nodes + (i + 1);
        node->slot = static_cast<uint16_t>(i);
        node->flags = kTaskFreeFlags;
    }
    manager->tail = count == 0 ? GuestPtr<TaskNode>(nullptr) : nodes + (count - 1);
    return manager;
}
GUEST_ROUTINE(InitTaskManager);

void InstallGenericTaskDescriptor() {
    GuestPtr<TaskDescriptor> generic(kGenericTaskDescriptorAddress);
    generic->start = GUEST_ADDRESS_OF(CallTaskStartWord);
    generic->update = GUEST_ADDRESS_OF(CallTaskUpdateWord);
    generic->end = GUEST_ADDRESS_OF(CallTaskEndWord);
    generic->hook = GUEST_ADDRESS_OF(CallTaskWord32);
}

void StartTaskNow(GuestPtr<TaskNode> node) {
    if (node->state != kTaskStateNew) return;
    SchedulerContextSave save;
    MakeTaskCurrent(node);
    node->started = 1;
    CallTaskSlot(node, 0);
    if (node->state == kTaskStateNew) node->state = kTaskStateRunning;
}
GUEST_ROUTINE_AT(0x821F7C80, StartTaskNow);

GuestPtr<TaskNode> SpawnTask(GuestPtr<TaskNode> parent, uint32_t flags, int32_t priority, GuestAddress /*name*/,
                             uint32_t wordA, uint32_t wordB, uint32_t wordC) {
    GuestPtr<TaskManager> manager = Scheduler()->manager;
    int8_t level = 0;
    if (parent) {
        uint8_t parentState = parent->state;
        // Departure: the console ended the program without a word; the reason is logged
        // first, and the exit is a hook that tests replace.
        if (parentState == kTaskStateFree || parentState == kTaskStateEnding) {
            ZUK_LOG_ERROR("task", "Spawn under task {:08X}, which is {} (state {}); the program ends", parent.Address(),
                          parentState == kTaskStateFree ? "free" : "ending", parentState);
            g_taskExitHook(-1);
            return nullptr;
        }
        // Departure: unlike the console, a spawn deeper than level 8 is refused: nine
        // level records serve levels 0..8, and a deeper task would have its
        // level record overlap the manager's later fields.
        if (parent->level < 0 || parent->level + 1 >= kTaskLevelCount) {
            ZUK_LOG_WARN("task", "Spawn under task {:08X} refused: the tree would be deeper than {} levels",
                         parent.Address(), kTaskLevelCount);
            return nullptr;
        }
        level = static_cast<int8_t>(parent->level + 1);
    }

    GuestPtr<TaskNode> node = manager->freeHead;
    if (!node || !IsFreeTask(node) || !node->next) return nullptr;
    int16_t newPriority = static_cast<int16_t>(priority);

    // Detach the node from the front of the list.
    GuestPtr<TaskNode> following = node->next;
    manager->freeHead = following;
    following->prev = nullptr;

    // Find the node to link after: the last node of the subtrees that go before.
    GuestPtr<TaskNode> insertAfter;
    if (parent) {
        insertAfter = parent;
        if (parent->childCount != 0) {
            for (GuestPtr<TaskNode> n = insertAfter->next; n; n = n->next) {
                int8_t nLevel = n->level;
                if (nLevel > level || (nLevel == level && n->priority <= newPriority)) insertAfter = n;
                else break;
            }
        }
        node->siblingIndex = static_cast<uint8_t>(parent->childCount & 0xFF);
        parent->childCount = static_cast<uint16_t>(parent->childCount + 1);
    } else {
        insertAfter = manager->tail;
        if (!IsFreeTask(insertAfter)) {
            for (GuestPtr<TaskNode> n = insertAfter; n;) {
                if (IsFreeTask(n)) break;
                if (n->level != 0) {
                    n = n->prev;
                } else if (n->priority > newPriority) {
                    insertAfter = n->prev;
                    n = n->prev;
                } else {
                    break;
                }
            }
        }
    }

    if (insertAfter) {
        GuestPtr<TaskNode> successor = insertAfter->next;
        node->prev = insertAfter;
        node->next = successor;
        insertAfter->next = node;
        if (successor) successor->prev = node;
        else manager->tail = node;
    } else {
        // Before every active task, with no free node left: first of the list.
        GuestPtr<TaskNode> first = manager->freeHead;
        node->prev = nullptr;
        node->next = first;
        if (first) first->prev = node;
        manager->freeHead = node;
    }

    if (!parent) {
        GuestPtr<TaskNode> before = node->prev;
        if (!before || IsFreeTask(before)) {
            if (!manager->firstActive) manager->firstActiveSlot = static_cast<int32_t>(node->slot);
            manager->firstActive = node;
        }
    }

    node->wordB = wordB;
    node->wordC = wordC;
    node->wordA = wordA;
    node->command = 0;
    node->counter = 0;
    node->childCount = 0;
    node->wordD = 0;
    node->word44 = 0;
    node->started = 0;
    node->hookEnabled = 0;
    node->parent = parent;
    node->level = level;
    node->float48 = 0.0f;
    node->runMask = 255;
    node->priority = newPriority;
    node->state = kTaskStateNew;
    uint32_t serial = manager->nextSerial;
    node->serial = serial;
    manager->nextSerial = (serial + 1) & kTaskSerialMask;
    std::memset(node->work, 0, kTaskWorkSize);
    node->flags = static_cast<uint16_t>(flags);
    return node;
}
GUEST_ROUTINE_AT(0x821F7D50, SpawnTask);

GuestPtr<TaskNode> SpawnTaskUnderCurrent(uint32_t flags, int32_t priority, GuestAddress name, uint32_t wordA,
                                         uint32_t wordB, uint32_t wordC) {
    GuestPtr<TaskNode> node = SpawnTask(Scheduler()->current, flags, priority, name, wordA, wordB, wordC);
    if (!node) return nullptr;
    node->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
    if (flags & kTaskStartAtOnce) StartTaskNow(node);
    return node;
}
GUEST_ROUTINE(SpawnTaskUnderCurrent);

void RestartTask(GuestPtr<TaskNode> node, GuestAddress name, uint32_t wordA, uint32_t wordB, uint32_t wordC) {
    if (!node) node = Scheduler()->current;
    // Departure: with no current task there is nothing to restart (the console wrote at address 0).
    if (!node) return;
    node->wordA = wordA;
    node->wordB = wordB;
    node->wordC = wordC;
    if (name != 0) {
        size_t length = GuestStrLen(name, 8);
        std::memcpy(node->name, HostPtr(name), length);
        node->name[length] = 0;
    }
    node->command = 0;
    node->counter = 0;
    node->word44 = 0;
    node->started = 0;
    node->float48 = 0.0f;
    std::memset(node->work, 0, kTaskWorkSize);
    node->state = kTaskStateNew;
}
GUEST_ROUTINE_AT(0x821F8240, RestartTask);

// ---- the generic descriptor's forwarders ---------------------------------------

void CallTaskStartWord(GuestPtr<TaskNode> node) { CallWord(node, node->wordA); }
GUEST_ROUTINE(CallTaskStartWord);

void CallTaskUpdateWord(GuestPtr<TaskNode> node) { CallWord(node, node->wordB); }
GUEST_ROUTINE(CallTaskUpdateWord);

void CallTaskEndWord(GuestPtr<TaskNode> node) { CallWord(node, node->wordC); }
GUEST_ROUTINE(CallTaskEndWord);

void CallTaskWord32(GuestPtr<TaskNode> node) { CallWord(node, node->wordD); }
GUEST_ROUTINE(CallTaskWord32);

void TaskEmptyRoutine0(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(TaskEmptyRoutine0);
void TaskEmptyRoutine1(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(TaskEmptyRoutine1);
void TaskEmptyRoutine2(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(TaskEmptyRoutine2);
void TaskEmptyRoutine3(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(TaskEmptyRoutine3);

// ---- messages to the children of a task -----------------------------------------

GuestPtr<LevelEntry> FindLevelEntry() {
    GuestPtr<SchedulerContext> context = Scheduler();
    uint8_t level = context->currentLevel;
    // Departure: 0: a top-level task has no parent record; 0xFF: between runs, which the console read past the records.
    if (level == 0 || level >= kTaskLevelCount) return nullptr;
    GuestPtr<TaskNode> current = context->current;
    if (!current) return nullptr;
    TaskLevelRecord& record = context->manager->levels[level - 1];
    int32_t count = record.count;
    if (count <= 0) return nullptr;
    // Departure: the console trusted the count; at most the four entries are examined here.
    if (count > 4) count = 4;
    uint32_t serial = current->serial;
    int16_t priority = current->priority;
    for (int32_t i = 0; i < count; ++i) {
        LevelEntry& entry = record.entries[i];
        uint32_t match = entry.match;
        bool hit;
        if (match & 1) {
            hit = (match >> 1) == serial;
        } else {
            int16_t low = static_cast<int16_t>(match >> 16);
            int16_t high = static_cast<int16_t>(match & 0xFFFF);
            hit = priority >= low && priority <= high;
        }
        if (hit) return ToGuest(&entry);
    }
    return nullptr;
}
GUEST_ROUTINE(FindLevelEntry);

uint32_t GetLevelEntryValue() {
    GuestPtr<LevelEntry> entry = FindLevelEntry();
    return entry ? static_cast<uint32_t>(entry->value) : 0u;
}
GUEST_ROUTINE(GetLevelEntryValue);

}  // namespace game::framework
