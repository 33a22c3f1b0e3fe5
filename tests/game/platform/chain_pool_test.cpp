// The sorted node chains: the tie modes among equal keys, and a release that
// moves the node back to the front of the free nodes.
#include "game/platform/chain_pool.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/guest_fixture.h"

namespace game::platform {
namespace {

class ChainTest : public guest::testing::GuestTest {
protected:
    GuestPtr<NodeChain> Make(uint32_t count, uint32_t stride = 16) {
        GuestPtr<NodeChain> chain(Alloc(sizeof(NodeChain)));
        chain->nodeArray = Alloc(count * stride);
        InitNodeChain(chain, count, stride);
        return chain;
    }
    std::vector<uint32_t> Used(GuestPtr<NodeChain> chain) {
        std::vector<uint32_t> order;
        for (GuestPtr<ChainNode> n = chain->firstActive; n && order.size() < 64; n = n->next) order.push_back(n->index);
        return order;
    }
    GuestPtr<be<uint32_t>> out{Alloc(4)};
};

TEST_F(ChainTest, TieModesPlaceEqualKeys) {
    struct Case {
        uint32_t tie;
        std::vector<uint32_t> order;
    };
    // Keys 5, 3, 5, 5 taken as nodes 0, 1, 2, 3.
    const Case cases[] = {{0, {1, 3, 2, 0}}, {1, {1, 0, 3, 2}}, {2, {1, 0, 2, 3}}, {7, {1, 0, 2, 3}}};
    for (const Case& c : cases) {
        GuestPtr<NodeChain> chain = Make(4, 24);
        for (int32_t key : {5, 3, 5, 5}) EXPECT_EQ(TakeChainNode(chain, out, key, c.tie), 1);
        EXPECT_EQ(Used(chain), c.order) << c.tie;
        EXPECT_EQ(chain->chainHead, chain->firstActive);  // none free
        EXPECT_EQ(TakeChainNode(chain, out, 1, c.tie), 0);
        EXPECT_EQ(*out, 0u);
    }
}

TEST_F(ChainTest, ReleasingMovesNodesToTheFront) {
    GuestPtr<NodeChain> chain = Make(3);
    TakeChainNode(chain, out, 1, 0);
    const GuestAddress first = *out;
    TakeChainNode(chain, out, 2, 0);
    const GuestAddress second = *out;
    auto ref = GuestPtr<be<uint32_t>>(Alloc(4));
    *ref = first;
    ReleaseChainNode(chain, ref);
    EXPECT_EQ(*ref, second);
    EXPECT_EQ(chain->chainHead.Address(), first);
    EXPECT_EQ(Used(chain), std::vector<uint32_t>{1});
    // The first node of the whole chain used: only the used front moves on.
    GuestPtr<NodeChain> full = Make(2);
    TakeChainNode(full, out, 1, 0);
    TakeChainNode(full, out, 2, 0);
    *ref = full->firstActive.Address();
    const GuestAddress head = full->chainHead.Address();
    ReleaseChainNode(full, ref);
    EXPECT_EQ(full->chainHead.Address(), head);
    EXPECT_EQ(Used(full), std::vector<uint32_t>{1});
}

}  // namespace
}  // namespace game::platform
