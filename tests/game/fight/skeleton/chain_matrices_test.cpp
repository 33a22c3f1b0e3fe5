// The chain matrix builder against matrices computed on the host.
#include <gtest/gtest.h>

#include <cmath>

#include "game/fight/skeleton/particle_chain.h"
#include "game/records/image_constants.h"
#include "game/fight/skeleton/chain_matrices.h"
#include "game/render/collision/collision_geometry.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace game::fight {
namespace {

using framework::Matrix44;
using guest::testing::FakeRoutine;
using M = std::array<std::array<double, 4>, 4>;

M ChainIdentity() {
    M m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
    return m;
}
M Mul(const M& a, const M& b) {
    M r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}
// Row-vector rotations by an angle in turns, with the game's signs.
M Rot(int axis, double turns) {
    double s = std::sin(turns * 2.0 * M_PI), c = std::cos(turns * 2.0 * M_PI);
    M m = ChainIdentity();
    int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
    double sign = axis == 1 ? -1.0 : 1.0;
    m[a][a] = c;
    m[a][b] = sign * s;
    m[b][a] = -sign * s;
    m[b][b] = c;
    return m;
}

struct Link {
    int32_t parent;
    float t[3];
    float a[3];
};

class ChainMatricesTest : public guest::testing::GuestTest {
protected:
    // Writes chain `chain` of the image's table with these links.
    void PlaceChain(int32_t chain, const std::vector<Link>& links) {
        GuestAddress records = Alloc(uint32_t(28 * links.size() + 4));
        for (size_t k = 0; k < links.size(); ++k) {
            GuestPtr<ChainLink> r = GuestPtr<ChainLink>(records) + uint32_t(k);
            r->parent = links[k].parent;
            for (int i = 0; i < 3; ++i) {
                r->translation[i] = links[k].t[i];
                r->angles[i] = links[k].a[i];
            }
        }
        GuestPtr<ChainEntry> e = GuestPtr<ChainEntry>(image::kChainTable) + chain;
        e->linkCount = int32_t(links.size());
        e->links = records;
    }
    GuestPtr<Matrix44> PlaceArray(uint32_t elements, const M& root) {
        GuestPtr<Matrix44> a(Alloc(64 * elements));
        for (uint32_t e = 0; e < elements; ++e)
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) a[e].m[i][j] = e == 0 ? float(root[i][j]) : (i == j ? 1.0f : 77.0f);
        return a;
    }
    static M Local(const Link& l) {
        M m = Mul(Mul(Rot(0, l.a[0]), Rot(1, l.a[1])), Rot(2, l.a[2]));
        for (int i = 0; i < 3; ++i) m[3][i] = l.t[i];
        m[3][3] = 1.0;
        return m;
    }
    static void ExpectNear(GuestPtr<Matrix44> m, const M& want) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(float(m->m[i][j]), want[i][j], 2e-4) << i << "," << j;
    }

    FakeRoutine<void(GuestAddress, GuestAddress, int32_t)> controllers_{
        GUEST_ADDRESS_OF(fight::RunModelNodeControllers)};
};

M Root() {
    M r = Rot(1, 0.125);
    r[3][0] = 10.0;
    r[3][1] = -2.0;
    r[3][2] = 4.5;
    return r;
}

TEST_F(ChainMatricesTest, AnEmptyChainBuildsNothingAndStillRunsTheControllers) {
    PlaceChain(3, {});
    GuestPtr<Matrix44> a = PlaceArray(2, Root());
    CallGuest<void>(GUEST_ADDRESS_OF(BuildChainMatrices), 0x4000u, 3, a, 9);
    ASSERT_EQ(controllers_.callCount(), 1u);
    EXPECT_EQ(controllers_.calls()[0], std::make_tuple(GuestAddress(0x4000), a.Address(), 9));
    EXPECT_EQ(float(a[1].m[0][1]), 77.0f);
}

TEST_F(ChainMatricesTest, LinksFollowTheirParentsInLinkOrder) {
    // Link 0 on a later element (2, which link 1 writes: link 0 reads its
    // previous contents), link 1 on link 0, link 2 on the root.
    std::vector<Link> links = {
        {2, {1.0f, 2.0f, 3.0f}, {0.1f, 0.2f, 0.3f}},
        {1, {0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.25f}},
        {0, {-1.0f, 0.5f, 2.0f}, {0.05f, -0.1f, 0.0f}},
    };
    PlaceChain(1, links);
    M root = Root();
    GuestPtr<Matrix44> a = PlaceArray(4, root);
    M before2{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) before2[i][j] = float(a[2].m[i][j]);
    BuildChainMatrices(GuestPtr<fight::ModelControllerBlock>(0x4000u), 1, a, 0);
    M w1 = Mul(Local(links[0]), before2);
    ExpectNear(a + 1, w1);
    ExpectNear(a + 2, Mul(Local(links[1]), w1));
    ExpectNear(a + 3, Mul(Local(links[2]), root));
    ExpectNear(a, root);
    EXPECT_EQ(controllers_.callCount(), 1u);
}

TEST_F(ChainMatricesTest, AParentOutsideTheChainIsPlacedOnTheRoot) {
    std::vector<Link> links = {{0, {1.0f, 0.0f, 0.0f}, {0, 0, 0}}, {9, {0.0f, 2.0f, 0.0f}, {0, 0, 0.5f}}};
    PlaceChain(0, links);
    M root = Root();
    GuestPtr<Matrix44> a = PlaceArray(3, root);
    guest::testing::LogCapture log("game");
    BuildChainMatrices(GuestPtr<fight::ModelControllerBlock>(0x4000u), 0, a, 0);
    ExpectNear(a + 2, Mul(Local(links[1]), root));
    bool logged = false;
    for (const auto& line : log.CategoryLines()) logged |= line.text.find("outside the chain") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace game::fight
