// The renderer tasks of the spawned objects: each kind keeps one record per
// particle in a block of the effect pool and gives it back when it ends.
#include "game/effects/spawned_records.h"
#include "game/fight/object_block_pool.h"
#include "game/framework/task.h"

namespace game::effects {

using framework::TaskNode;

// The start and update routines of the renderer kinds, written with the
// renderers themselves.
GUEST_PENDING(StartRendererType4, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(RunRendererType4, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(StartRendererType10, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(RunRendererType10, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(StartRendererType12, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(RunRendererType12, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(StartRendererType17, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(RunRendererType17, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(StartRendererType36, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(RunRendererType36, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(StartRendererType37, (GuestPtr<TaskNode> node), node);
GUEST_PENDING(RunRendererType37, (GuestPtr<TaskNode> node), node);

namespace {

// Gives the renderer's record block back: `count` at `countAt` of the work
// area, the block in its `records` word.
void FreeRecords(GuestPtr<TaskNode> node, uint32_t countAt, uint32_t recordSize) {
    const GuestAddress work = node.Address() + framework::kTaskWorkOffset;
    GuestPtr<be<uint32_t>> records(work + offsetof(GenericRenderer, records));
    if (*records == 0) return;
    const uint32_t count = Load32(work + countAt);
    fight::PoolFree(GuestPtr<fight::BlockPool>(Load32(kEffectBlockPoolWordAddress)), count * recordSize, records);
}

}  // namespace

void EndSpriteRenderer(GuestPtr<TaskNode> node) {
    FreeRecords(node, offsetof(GenericRenderer, count), sizeof(SpriteEntry));
}
GUEST_ROUTINE(EndSpriteRenderer);

void EndRendererType10(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(PlainRenderer, count), 2176); }
GUEST_ROUTINE(EndRendererType10);

void EndRendererType12(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(MatrixRenderer, count), 3072); }
GUEST_ROUTINE(EndRendererType12);

// Also the end routine of the type-4 renderer (records of the same size).
void EndRendererType17(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(MatrixRenderer, count), 256); }
GUEST_ROUTINE(EndRendererType17);

void EndRendererType36(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(PlainRenderer, count), 4224); }
GUEST_ROUTINE(EndRendererType36);

void EndRendererType37(GuestPtr<TaskNode> node) { FreeRecords(node, offsetof(MatrixRenderer, count), 3328); }
GUEST_ROUTINE(EndRendererType37);

}  // namespace game::effects
