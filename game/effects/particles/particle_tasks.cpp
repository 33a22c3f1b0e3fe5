// Routines the particle effect tasks share: a task spawner that carries one
// word, a random emission count, a random render-point pick, a plane
// distance, and the start and end routines of the pooled particle arrays.
#include "game/effects/particles/particle_tasks.h"

#include <cmath>

#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

GuestPtr<be<uint32_t>> NodeWord(GuestPtr<TaskNode> node, uint32_t offset) {
    return GuestPtr<be<uint32_t>>(node.Address() + offset);
}

}  // namespace

// Also called SpawnPointPairEmitter.
GuestAddress SpawnWordTask(uint32_t word, GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0x0300, 0, 0, 0, 0, 0);
    if (!node) return 0;
    *NodeWord(node, 80) = word;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(g_spawnedImageData.wordTaskDescriptor);
    return node.Address();
}
GUEST_ROUTINE_AT(0x82177e98, SpawnWordTask);

// Also called PickRandomPathPoint; answers the index it keeps.
int32_t PickRandomRenderEntry(GuestPtr<TaskNode> node) {
    // The point count is byte 2 of the set's header (the set record's first
    // word), not of the set record itself.
    const GuestAddress set = *NodeWord(node, 144);
    const GuestAddress header = set != 0 ? Load32(set) : 0;
    const uint32_t n = header != 0 ? Load8(header + 2) : 0;
    GuestPtr<be<int32_t>> current(node.Address() + 104);
    // Departure: fewer than two points leave nothing to pick: the index stays (the
    // console divided by zero for one point and picked past an empty set).
    if (n < 2) return *current;
    const uint32_t m = 3u * (n - 1);
    int32_t candidate = *current;
    for (int draw = 0; draw < 10; ++draw) {
        candidate = static_cast<int32_t>((framework::RandomNextB() % m + 3) / 3);
        if (candidate != *current) break;
    }
    *current = candidate;
    return candidate;
}
GUEST_ROUTINE_AT(0x82178a78, PickRandomRenderEntry);

// Also called SampleBandField.
float PlaneDistanceOverSpeed(GuestAddress, GuestPtr<Float4> plane, GuestAddress, GuestPtr<Float4> point, float speed) {
    const float d = plane->x * point->x + plane->y * point->y + plane->z * point->z + plane->w;
    return d * (g_spawnedImageData.flipConstant / speed);
}
GUEST_ROUTINE_AT(0x821799d8, PlaneDistanceOverSpeed);

// Also called NextEmissionDelay.
int32_t RandomEmissionCount(GuestPtr<TaskNode> node) {
    const SpawnedImageData& d = g_spawnedImageData;
    const float f = std::fma(framework::RandomFloatB(), d.emitSpreadConstant, d.emitBaseConstant);
    const float rate = LoadFloat(node.Address() + 88);
    const int32_t n = TruncateToInt32(f * rate * static_cast<float>(input::PadTime()->framesPerSecond));
    return n == 0 ? 3 : n;
}
GUEST_ROUTINE_AT(0x82179c20, RandomEmissionCount);

// Also called EndQuadStripTask.
void EndFreeEntryBlock(GuestPtr<TaskNode> node) {
    GuestPtr<be<uint32_t>> block = NodeWord(node, 128);
    if (*block != 0) fight::PoolFree(EffectBlockPool(), 1280, block);
}
GUEST_ROUTINE_AT(0x82178af0, EndFreeEntryBlock);

void StartParticleArrays(GuestPtr<TaskNode> node) {
    const uint32_t n = *NodeWord(node, 252);
    GuestPtr<be<uint32_t>> entries = NodeWord(node, 196), states = NodeWord(node, 192);
    if (fight::PoolAlloc(EffectBlockPool(), n * 80, entries) == 0) return;
    if (fight::PoolAlloc(EffectBlockPool(), n * 84, states) == 0) return;
    const GuestAddress a = node.Address();
    Store32(a + 80, 0);
    Store32(a + 84, 1);
    Store16(a + 88, static_cast<uint16_t>(n));
    Store8(a + 90, 1);
    Store32(a + 92, *entries);
    Store32(a + 96, kPooledParticleTableAddress);
    Store8(a + 105, 0), Store8(a + 106, 0), Store8(a + 107, 0), Store8(a + 109, 0);
    const uint32_t first = *NodeWord(node, 164), second = *NodeWord(node, 160);
    for (uint32_t i = 0; i < n; ++i) {
        Store8(*entries + 80 * i + offsetof(SpriteEntry, visible), 0);
        Store32(*states + 84 * i + 72, first);
        Store32(*states + 84 * i + 76, second);
    }
}
GUEST_ROUTINE(StartParticleArrays);

void EndFreeParticleArrays(GuestPtr<TaskNode> node) {
    GuestPtr<be<uint32_t>> entries = NodeWord(node, 196), states = NodeWord(node, 192);
    if (*entries != 0) fight::PoolFree(EffectBlockPool(), *NodeWord(node, 252) * 80, entries);
    if (*states != 0) fight::PoolFree(EffectBlockPool(), *NodeWord(node, 252) * 84, states);
}
GUEST_ROUTINE(EndFreeParticleArrays);

void EndFreeSizedBlock(GuestPtr<TaskNode> node) {
    GuestPtr<be<uint32_t>> block = NodeWord(node, 180);
    if (*block != 0) fight::PoolFree(EffectBlockPool(), *NodeWord(node, 176), block);
}
GUEST_ROUTINE(EndFreeSizedBlock);

void NoOpTaskRoutine(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(NoOpTaskRoutine);

}  // namespace game::effects
