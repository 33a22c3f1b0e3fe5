// The file-read system's ordered node pools: a pool header followed right
// away by its nodes, kept as a sorted node chain (free nodes first, then the
// active nodes by ascending priority). The per-frame pump always serves the
// first active node, so the chain order is the order of service.
#pragma once

#include <cstdint>

#include "game/platform/chain_pool.h"
#include "guest/kit.h"

namespace game::platform {

// The pool header is a chain header whose node array starts right after it.
using OrderedPool = NodeChain;
using PoolNode = ChainNode;

inline constexpr uint32_t kOrderedPoolHeaderSize = sizeof(OrderedPool);

// Lays `count` nodes of `nodeSize` bytes out right after the pool's header
// (recording their address in the header's fourth word) and links them all
// as free nodes in address order; each node's first payload word gets its index.
void InitOrderedPool(GuestPtr<OrderedPool> pool, uint32_t count, uint32_t nodeSize);

// Allocation and release are the chain's own take and release.
inline void AllocOrderedNode(GuestPtr<OrderedPool> pool, GuestPtr<be<uint32_t>> outNode, int32_t priority,
                             uint32_t tieMode) {
    TakeChainNode(pool, outNode, priority, tieMode);
}
inline void ReleasePoolNode(GuestPtr<OrderedPool> pool, GuestPtr<be<uint32_t>> iterator) {
    ReleaseChainNode(pool, iterator);
}

}  // namespace game::platform
