#include "game/render/device/occlusion_query.h"

#include "device_fixture.h"
#include "game/render/device/render_target.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using guest::testing::FakeRoutine;
using Q = GuestPtr<OcclusionQuery>;
using T = GuestPtr<RenderTargetObject>;

class OcclusionQueryTest : public DeviceTest {
protected:
    Q NewQuery() {
        Q q(Alloc(sizeof(OcclusionQuery)));
        Store32(q.Address(), 0xDEAD);
        Store8(q.Address() + 4, 7);
        OcclusionQueryInit(q);
        return q;
    }
    // A target with a plan of `tiles` bands, or without a plan (-1).
    T NewTarget(int tiles) {
        T t(Alloc(sizeof(RenderTargetObject)));
        if (tiles >= 0) {
            GuestPtr<TargetTilePlan> plan(Alloc(sizeof(TargetTilePlan)));
            plan->tileCount = static_cast<uint32_t>(tiles);
            t->tilePlan = plan;
        }
        return t;
    }
};

TEST_F(OcclusionQueryTest, InitClearsBothFields) {
    Q q = NewQuery();
    EXPECT_EQ(q->query, 0u);
    EXPECT_EQ(q->ended, 0);
}

TEST_F(OcclusionQueryTest, QuerySlotsFollowTheTargetsBands) {
    struct Case {
        const char* label;
        int tiles;  // -2: no target
        uint32_t slots;
    };
    const Case cases[] = {{"three bands", 3, 3}, {"no plan", -1, 1}, {"empty plan", 0, 1}, {"no target", -2, 1}};
    for (const Case& c : cases) {
        Q q = NewQuery();
        d3d::ClearLog();
        CreateOcclusionQuery(q, c.tiles == -2 ? T() : NewTarget(c.tiles));
        std::vector<d3d::Call> created = d3d::CallsNamed("D3DCreateQueryTiled");
        ASSERT_EQ(created.size(), 1u) << c.label;
        EXPECT_EQ(created[0].args[0], kOcclusionQueryType) << c.label;
        EXPECT_EQ(created[0].args[1], c.slots) << c.label;
        ASSERT_NE(q->query, 0u) << c.label;
        EXPECT_EQ(Load32(q->query + 24), c.slots) << c.label;
    }
}

TEST_F(OcclusionQueryTest, CreateWithoutARecordDoesNothing) {
    CreateOcclusionQuery(Q(), NewTarget(3));
    EXPECT_TRUE(d3d::Log().empty());
}

TEST_F(OcclusionQueryTest, ResultIsReadOnlyAfterAnEnd) {
    Q q = NewQuery();
    CreateOcclusionQuery(q, T());
    d3d::SetQueryResult(1234);
    BeginOcclusionQuery(q);
    EXPECT_EQ(q->ended, 0);
    d3d::ClearLog();
    EXPECT_EQ(GetOcclusionQueryResult(q), 0u);
    EXPECT_TRUE(d3d::CallsNamed("D3DQueryGetData").empty());

    EndOcclusionQuery(q);
    EXPECT_EQ(q->ended, 1);
    EXPECT_EQ(GetOcclusionQueryResult(q), 1234u);
    EXPECT_EQ(GetOcclusionQueryResult(q), 1234u);  // reading does not clear the end
    std::vector<d3d::Call> reads = d3d::CallsNamed("D3DQueryGetData");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].args[0], q->query);
    EXPECT_EQ(reads[0].args[2], 4u);
    EXPECT_EQ(reads[0].args[3], 0u);
    std::vector<d3d::Call> issues = d3d::CallsNamed("D3DQueryIssue");
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].args[1], 1u);
}

TEST_F(OcclusionQueryTest, ResultNotReadyIsZero) {
    Q q = NewQuery();
    CreateOcclusionQuery(q, T());
    d3d::SetQueryResult(55);
    BeginOcclusionQuery(q);
    EndOcclusionQuery(q);
    d3d::SetQueryNotReady(true);
    EXPECT_EQ(GetOcclusionQueryResult(q), 0u);
    d3d::SetQueryNotReady(false);
    EXPECT_EQ(GetOcclusionQueryResult(q), 55u);
}

TEST_F(OcclusionQueryTest, ReleaseOnlyOnce) {
    Q q = NewQuery();
    CreateOcclusionQuery(q, T());
    GuestAddress device = q->query;
    d3d::ClearLog();
    ReleaseOcclusionQuery(q);
    ReleaseOcclusionQuery(q);
    std::vector<d3d::Call> released = d3d::CallsNamed("D3DResourceRelease");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].args[0], device);
    EXPECT_EQ(q->query, 0u);
    EXPECT_EQ(d3d::DoubleReleases(), 0u);
}

TEST_F(OcclusionQueryTest, GraphicsRootIsCreatedOnce) {
    Store32(kGraphicsRootWordAddress, 0);
    EXPECT_EQ(EnsureGraphicsRoot(), 1u);
    GuestAddress root = Load32(kGraphicsRootWordAddress);
    ASSERT_NE(root, 0u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Load32(root + 4 * i), 0u);
    Store32(root, 5);
    EXPECT_EQ(EnsureGraphicsRoot(), 1u);
    EXPECT_EQ(Load32(kGraphicsRootWordAddress), root);
    EXPECT_EQ(Load32(root), 5u);
}

TEST_F(OcclusionQueryTest, SingletonsAreAskedForThroughTheirGetters) {
    Store32(kTextureResourceManagerWordAddress, 0);
    Store32(kShaderParamStateWordAddress, 0);
    GuestAddress root = Alloc(12);
    EXPECT_EQ(CreateGraphicsSingletons(root), 1u);
    EXPECT_EQ(Load32(root), 1u);
    // The texture resource manager now exists.
    GuestPtr<TextureResourceManager> manager(Load32(kTextureResourceManagerWordAddress));
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->classWord, kTextureResourceManagerClassAddress);
    // So does the shader parameter state, every change byte set.
    GuestPtr<ShaderParamState> state(Load32(kShaderParamStateWordAddress));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->shadowViewProjChanged, 1);
    EXPECT_EQ(state->handlers[0], GUEST_ADDRESS_OF(CommitViewMatrixConstant));
}

}  // namespace
}  // namespace game::render::device_testing
