#include "game/platform/files/node_pool.h"

namespace game::platform {

void InitOrderedPool(GuestPtr<OrderedPool> pool, uint32_t count, uint32_t nodeSize) {
    pool->nodeArray = pool.Address() + kOrderedPoolHeaderSize;
    InitNodeChain(pool, count, nodeSize);
}
GUEST_ROUTINE(InitOrderedPool);

}  // namespace game::platform
