// The chain matrix builder.
#include "game/framework/math/math_matrix.h"
#include "game/records/image_constants.h"
#include "game/fight/skeleton/chain_matrices.h"

#include "game/fight/skeleton/particle_chain.h"
#include "zuk/log.h"

namespace game::fight {

void BuildChainMatrices(GuestPtr<fight::ModelControllerBlock> block, int32_t chain,
                        GuestPtr<framework::Matrix44> matrices, int32_t hold) {
    GuestPtr<ChainEntry> entry = GuestPtr<ChainEntry>(image::kChainTable) + chain;
    int32_t count = entry->linkCount;
    GuestPtr<ChainLink> links(entry->links);
    for (int32_t k = 0; k < count; ++k) {
        GuestPtr<ChainLink> link = links + k;
        GuestPtr<framework::Matrix44> m = matrices + (k + 1);
        framework::Mat44FromEulerXYZ(m, link->angles[0], link->angles[1], link->angles[2]);
        for (int axis = 0; axis < 3; ++axis) m->m[3][axis] = float(link->translation[axis]);
        int32_t parent = link->parent;
        // Departure: the console read any parent index; one outside the chain's elements
        // (0..count) would read past the array, so it is placed on the root.
        if (parent < 0 || parent > count) {
            ZUK_LOG_WARN("game", "chain {} link {}: parent {} is outside the chain; placed on the root", chain, k,
                         parent);
            parent = 0;
        }
        framework::Mat44Multiply(m, matrices + parent, m);
    }
    CallRegistered<&fight::RunModelNodeControllers>(block, matrices, hold);
}
GUEST_ROUTINE_AT(0x8216BEF8, BuildChainMatrices);

}  // namespace game::fight
