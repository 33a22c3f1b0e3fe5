// Ending tasks: releasing nodes to the pool, ending subtrees deepest first.
#include "game/framework/task_end.h"

#include "game/framework/task.h"

namespace game::framework {

void ReleaseTaskNode(GuestPtr<TaskNode> node) {
    if (!node || IsFreeTask(node) || node->state == kTaskStateFree) return;
    GuestPtr<TaskManager> manager = Scheduler()->manager;

    // A task that never started gets no end call unless it asked for one.
    if (node->started == 0 && !(node->flags & kTaskAlwaysEnd)) node->wordC = 0;
    uint8_t state = node->state;
    if (node->wordC != 0 && state != kTaskStateEnded && state != kTaskStateUpdateEnd) {
        MakeTaskCurrent(node);
        node->state = kTaskStateEnding;
        CallTaskSlot(node, 2);
    }

    GuestPtr<TaskNode> parent = node->parent;
    if (parent && !IsFreeTask(parent)) parent->childCount = static_cast<uint16_t>(parent->childCount - 1);

    GuestPtr<TaskNode> previous = node->prev;
    GuestPtr<TaskNode> following = node->next;
    // Departure: the walk's anchor steps back past a released node, so it never resumes from a freed one (the
    // console's could).
    if (node.Address() == g_taskWalkAnchor) g_taskWalkAnchor = previous.Address();
    if (previous) previous->next = following;
    if (following) following->prev = previous;

    if (manager->freeHead == node) {
        // Already first of the list (the pool was exhausted): it stays there.
        if (following) following->prev = node;
    } else {
        GuestPtr<TaskNode> first = manager->freeHead;
        node->next = first;
        if (first) first->prev = node;
        manager->freeHead = node;
        if (manager->tail == node) manager->tail = previous;
    }

    // Departure: firstActive is left alone, as on the console: FreeTaskTree keeps it right for the top of a tree.
    node->state = kTaskStateFree;
    node->prev = nullptr;
    node->flags = kTaskFreeFlags;
    node->serial = kTaskFreedSerial;
}
GUEST_ROUTINE(ReleaseTaskNode);

void EndTaskDescendants(GuestPtr<TaskNode> node) {
    if (!node || node->childCount == 0) return;
    SchedulerContextSave save;
    int8_t level = node->level;
    int8_t deepest = level;
    for (GuestPtr<TaskNode> n = node->next; n && n->level > level; n = n->next)
        if (n->level > deepest) deepest = n->level;

    for (int depth = deepest; depth > level; --depth) {
        GuestPtr<TaskNode> n = node->next;
        while (n && !IsFreeTask(n) && n->level > level) {
            GuestPtr<TaskNode> following = n->next;
            if (n->level == depth) ReleaseTaskNode(n);
            n = following;
        }
    }
}
GUEST_ROUTINE(EndTaskDescendants);

void FreeTaskTree(GuestPtr<TaskNode> task) {
    if (!task || IsFreeTask(task)) return;
    SchedulerContextSave save;
    GuestPtr<TaskManager> manager = Scheduler()->manager;
    if (task->childCount > 0) EndTaskDescendants(task);
    GuestPtr<TaskNode> following = task->next;
    bool wasFirstActive = manager->firstActive == task;
    ReleaseTaskNode(task);
    if (wasFirstActive) manager->firstActive = following;
}

void FreeTaskNode() { FreeTaskTree(Scheduler()->current); }
GUEST_ROUTINE(FreeTaskNode);

void EndCurrentTaskDescendants() { EndTaskDescendants(Scheduler()->current); }
GUEST_ROUTINE_AT(0x821F8230, EndCurrentTaskDescendants);

// Departure: the console handed free nodes out in the order their tasks
// ended. Two machines of an online match that ran different screens before
// it (a host's one caption against a list pick's search, list and caption)
// would then spawn the same task of the match into different nodes; here
// the match's start puts the free nodes in one order on both.
void OrderFreeTaskNodes() {
    GuestPtr<TaskManager> manager = Scheduler()->manager;
    if (!manager || !manager->nodes) return;
    // The free nodes lead the list; the first live node follows them.
    GuestPtr<TaskNode> live = manager->freeHead;
    uint32_t freeCount = 0;
    while (live && IsFreeTask(live)) {
        live = live->next;
        ++freeCount;
    }
    if (freeCount == 0) return;
    // A free node anywhere else would be linked twice: the list is left as it is.
    uint32_t inPool = 0;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) inPool += IsFreeTask(manager->nodes + i) ? 1 : 0;
    if (inPool != freeCount) return;
    GuestPtr<TaskNode> last;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        GuestPtr<TaskNode> node = manager->nodes + i;
        if (!IsFreeTask(node)) continue;
        node->prev = last;
        if (last) last->next = node;
        else manager->freeHead = node;
        last = node;
    }
    last->next = live;
    if (live) live->prev = last;
    else manager->tail = last;
}

}  // namespace game::framework
