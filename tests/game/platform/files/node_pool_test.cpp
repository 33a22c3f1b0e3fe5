#include <vector>

#include "game/platform/files/node_pool.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

namespace {

constexpr uint32_t kNodeSize = 24;

class NodePoolTest : public GuestTest {
protected:
    GuestPtr<OrderedPool> MakePool(uint32_t count) {
        GuestPtr<OrderedPool> pool(Alloc(kOrderedPoolHeaderSize + count * kNodeSize));
        InitOrderedPool(pool, count, kNodeSize);
        out_ = GuestPtr<be<uint32_t>>(Alloc(4));
        return pool;
    }
    GuestAddress Take(GuestPtr<OrderedPool> pool, int32_t priority, uint32_t mode) {
        AllocOrderedNode(pool, out_, priority, mode);
        return *out_;
    }
    GuestAddress Node(GuestPtr<OrderedPool> pool, uint32_t i) {
        return pool.Address() + kOrderedPoolHeaderSize + i * kNodeSize;
    }
    // The active nodes in chain order.
    std::vector<GuestAddress> Active(GuestPtr<OrderedPool> pool) {
        std::vector<GuestAddress> nodes;
        for (GuestPtr<PoolNode> n = pool->firstActive; n; n = n->next) nodes.push_back(n.Address());
        return nodes;
    }
    // Walks the chain both ways and checks the links agree.
    void CheckChain(GuestPtr<OrderedPool> pool, uint32_t count) {
        uint32_t seen = 0;
        GuestPtr<PoolNode> prev(nullptr);
        bool active = false;
        int32_t lastPriority = INT32_MIN;
        for (GuestPtr<PoolNode> n = pool->chainHead; n; prev = n, n = n->next) {
            ASSERT_LT(seen, count);
            EXPECT_EQ(n->prev.Address(), prev.Address());
            if (n == pool->firstActive) active = true;
            if (active) {
                EXPECT_GE(n->priority, lastPriority);
                lastPriority = n->priority;
            }
            ++seen;
        }
        EXPECT_EQ(seen, count);
        EXPECT_EQ(pool->chainTail.Address(), prev.Address());
    }
    GuestPtr<be<uint32_t>> out_;
};

TEST_F(NodePoolTest, InitialisesNodesInAddressOrder) {
    auto pool = MakePool(4);
    EXPECT_EQ(pool->chainHead.Address(), Node(pool, 0));
    EXPECT_EQ(pool->firstActive.Address(), 0u);
    EXPECT_EQ(pool->chainTail.Address(), Node(pool, 3));
    EXPECT_EQ(pool->nodeArray, Node(pool, 0));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Load32(Node(pool, i) + 12), i);
    CheckChain(pool, 4);
}

struct TieCase {
    uint32_t mode;
    int position;  // where the new node lands among the two equal ones
};

class NodePoolTieTest : public NodePoolTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(NodePoolTieTest, EqualPrioritiesFollowTheTieMode) {
    auto pool = MakePool(6);
    GuestAddress a = Take(pool, 5, 2);
    GuestAddress b = Take(pool, 5, 2);
    Take(pool, 9, 2);
    GuestAddress n = Take(pool, 5, GetParam().mode);
    std::vector<GuestAddress> expected = {a, b};
    expected.insert(expected.begin() + GetParam().position, n);
    auto active = Active(pool);
    active.pop_back();  // the priority-9 node
    EXPECT_EQ(active, expected);
    CheckChain(pool, 6);
}

INSTANTIATE_TEST_SUITE_P(Modes, NodePoolTieTest,
                         ::testing::Values(TieCase{0, 0}, TieCase{1, 1}, TieCase{2, 2}, TieCase{7, 2}));

TEST_F(NodePoolTest, ExhaustedPoolYieldsZeroAndKeepsTheChain) {
    auto pool = MakePool(3);
    Take(pool, 1, 2);
    Take(pool, 2, 2);
    Take(pool, 0, 2);
    EXPECT_EQ(pool->chainHead, pool->firstActive);
    auto before = Active(pool);
    Store32(out_.Address(), 0xDEAD);
    EXPECT_EQ(Take(pool, 1, 0), 0u);
    EXPECT_EQ(Active(pool), before);
    CheckChain(pool, 3);
}

TEST_F(NodePoolTest, TakesKeysInSortedOrderLifoAmongEqualsInModeZero) {
    auto pool = MakePool(3);
    GuestAddress first5 = Take(pool, 5, 0);
    GuestAddress three = Take(pool, 3, 0);
    GuestAddress second5 = Take(pool, 5, 0);
    EXPECT_EQ(Active(pool), (std::vector<GuestAddress>{three, second5, first5}));
    EXPECT_EQ(pool->firstActive.Address(), three);
    CheckChain(pool, 3);
}

TEST_F(NodePoolTest, ModeOneAfterTheLastNodeBecomesTheTail) {
    auto pool = MakePool(4);
    GuestAddress a = Take(pool, 5, 2);
    GuestAddress b = Take(pool, 5, 1);
    EXPECT_EQ(pool->chainTail.Address(), b);
    GuestAddress c = Take(pool, 8, 2);
    EXPECT_EQ(Active(pool), (std::vector<GuestAddress>{a, b, c}));
    EXPECT_EQ(pool->chainTail.Address(), c);
    CheckChain(pool, 4);
}

TEST_F(NodePoolTest, ReleasingTheFirstActiveNodeWithFreeNodes) {
    auto pool = MakePool(4);
    GuestAddress a = Take(pool, 1, 2);
    GuestAddress b = Take(pool, 2, 2);
    GuestPtr<be<uint32_t>> it(Alloc(4));
    *it = a;
    ReleasePoolNode(pool, it);
    EXPECT_EQ(static_cast<uint32_t>(*it), b);
    EXPECT_EQ(pool->chainHead.Address(), a);
    EXPECT_EQ(pool->firstActive.Address(), b);
    CheckChain(pool, 4);
}

TEST_F(NodePoolTest, ReleasingTheFirstNodeOfAFullPoolOnlyMovesFirstActive) {
    auto pool = MakePool(2);
    GuestAddress a = Take(pool, 1, 2);
    GuestAddress b = Take(pool, 2, 2);
    GuestPtr<be<uint32_t>> it(Alloc(4));
    *it = a;
    ReleasePoolNode(pool, it);
    EXPECT_EQ(pool->chainHead.Address(), a);
    EXPECT_EQ(pool->firstActive.Address(), b);
    CheckChain(pool, 2);
    // The freed node is taken again, and the pool is full once more.
    EXPECT_EQ(Take(pool, 0, 2), a);
    EXPECT_EQ(pool->firstActive.Address(), a);
    *it = a;
    ReleasePoolNode(pool, it);
    *it = b;
    ReleasePoolNode(pool, it);
    EXPECT_EQ(static_cast<uint32_t>(*it), 0u);
    EXPECT_EQ(pool->firstActive.Address(), 0u);
    CheckChain(pool, 2);
}

TEST_F(NodePoolTest, ReleaseWhileWalkingAndReuse) {
    auto pool = MakePool(8);
    for (int32_t p : {4, 2, 7, 2, 9, 1}) Take(pool, p, 2);
    // Release every even-priority node while walking.
    GuestPtr<be<uint32_t>> it(Alloc(4));
    *it = pool->firstActive.Address();
    while (*it != 0u) {
        GuestPtr<PoolNode> n(static_cast<uint32_t>(*it));
        if (n->priority % 2 == 0) ReleasePoolNode(pool, it);
        else *it = n->next.Address();
    }
    std::vector<int32_t> left;
    for (GuestAddress n : Active(pool)) left.push_back(static_cast<int32_t>(Load32(n + 8)));
    EXPECT_EQ(left, (std::vector<int32_t>{1, 7, 9}));
    CheckChain(pool, 8);
    GuestAddress lowest = Take(pool, 0, 2);
    EXPECT_EQ(pool->firstActive.Address(), lowest);
    CheckChain(pool, 8);
}

}  // namespace
