// The controller constructors and the evaluators on hand-made bone arrays.
#include <cmath>
#include <vector>

#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/node_evaluators.h"
#include "game/fight/skeleton/pose_data.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/view_records.h"
#include "node_fixture.h"
#include "game/platform/memory.h"
#include "support/fake_routine.h"

using namespace node_testing;
namespace native = game::framework::native;

namespace {

constexpr float kTurn = 6.28318530717958647692f;

Vec4 Quat(const Float4& q) { return native::Load(q); }

Mat44 EulerM(float ax, float ay, float az) {
    Mat44 m = Identity();
    native::SetEulerXYZRotation(m, ax, ay, az);
    return m;
}

Mat44 RotX(float t) {
    Mat44 m = Identity();
    native::SetAxisRotation(m, native::Axis::X, t);
    return m;
}

void ExpectQuatNear(const Vec4& a, const Vec4& b, float tol) {
    // q and -q are one rotation.
    const float sign = native::Dot4(a, b) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, tol);
    EXPECT_NEAR(a.y, sign * b.y, tol);
    EXPECT_NEAR(a.z, sign * b.z, tol);
    EXPECT_NEAR(a.w, sign * b.w, tol);
}

class ConstructorTest : public NodeTest {
protected:
    GuestPtr<ModelNode> Table(const NodeTableLayout& t) { return PlaceTable(t); }
    GuestAddress Record(uint32_t size = 528) { return Alloc(size); }
};

TEST_F(ConstructorTest, ParticleFieldsFromThePackedNode) {
    NodePlan n = Particle(255, 0.75f, {4, 5}, {6});
    n.elevation[0] = -10;  // +52
    n.elevation[1] = 20;   // +53
    n.heading[0] = 7;
    n.heading[1] = -3;
    n.weightUnits = 512;
    n.dampingUnits = 256;
    n.gravityMode = 3;
    n.bone = 12;
    n.translation[0] = 0.5f;
    NodeTableLayout t;
    t.Add(n);
    const GuestAddress r = ConstructChainParticle(Record(), Table(t));
    const ChainParticle& p = *GuestPtr<ChainParticle>(r);
    const PoseImageData& c = g_poseImageData;
    EXPECT_EQ(p.header.vtable, ControllerClassTable(ControllerClass::kChainParticle));
    EXPECT_EQ(Load32(p.header.vtable + 4), GUEST_ADDRESS_OF(LinkParticle));
    EXPECT_EQ(Load32(p.header.vtable + 8), GUEST_ADDRESS_OF(PrepareParticle));
    EXPECT_EQ(Load32(p.header.vtable + 12), GUEST_ADDRESS_OF(FinishParticle));
    EXPECT_EQ(p.linkCount, 2);
    EXPECT_EQ(p.links[0].partner, 4u);
    EXPECT_EQ(p.links[1].partner, 5u);
    EXPECT_EQ(p.links[2].partner, 0u);
    EXPECT_EQ(p.links[3].partner, 0u);
    EXPECT_EQ(p.colliderCount, 1);
    EXPECT_EQ(p.colliders[0].collider, 6u);
    EXPECT_EQ(p.colliders[1].collider, 0u);
    EXPECT_FLOAT_EQ(p.elevationMin, -10 * c.particleScales[2]);
    EXPECT_FLOAT_EQ(p.elevationMax, 20 * c.particleScales[2]);
    EXPECT_FLOAT_EQ(p.headingMin, -3 * c.particleScales[3]);
    EXPECT_FLOAT_EQ(p.headingMax, 7 * c.particleScales[3]);
    EXPECT_FLOAT_EQ(p.weight, 512 * c.particleScales[0]);
    EXPECT_FLOAT_EQ(p.damping, 256 * c.particleScales[1]);
    EXPECT_FLOAT_EQ(p.restLength, 0.75f);
    EXPECT_EQ(p.gravityMode, 3);
    EXPECT_EQ(p.forceFlag, 1);
    EXPECT_EQ(p.ready, 0);
    EXPECT_EQ(p.start, 0);
    EXPECT_EQ(p.header.bone, 12);
    EXPECT_FLOAT_EQ(p.header.translation.x, 0.5f);
    EXPECT_FLOAT_EQ(p.header.translation.w, 1.0f);
    ExpectQuatNear(Quat(p.rest), {0, 0, 0, 1}, 0.0f);

    t.nodes[0].forceOff = 4;
    const GuestAddress r2 = ConstructChainParticle(Record(), Table(t));
    EXPECT_EQ(GuestPtr<ChainParticle>(r2)->forceFlag, 0);
}

// Every controller class of types 3 to 10 shares one deleting destructor: it
// leaves the record with the base controller's class and frees it only when
// bit 0 of the flags is set.
TEST_F(ConstructorTest, TheSharedDeletingDestructor) {
    guest::testing::FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(game::platform::kFreeHook, 0x82300100);
    NodeTableLayout t;
    t.Add(Node(6));
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        const GuestAddress record = ConstructLocalTransformController(Record(), Table(t), Table(t));
        ASSERT_EQ(Load32(record), ControllerClassTable(ControllerClass::kLocalTransform));
        EXPECT_EQ(Load32(Load32(record)), GUEST_ADDRESS_OF(DestroyNodeController));
        const std::vector<uint8_t> before(HostPtr(record + 4), HostPtr(record + 4) + 124);
        const size_t freed = free.callCount();
        EXPECT_EQ(CallVirtual<GuestAddress>(record, 0, flags), record);
        EXPECT_EQ(Load32(record), ControllerClassTable(ControllerClass::kNodeController));
        EXPECT_EQ(std::vector<uint8_t>(HostPtr(record + 4), HostPtr(record + 4) + 124), before);
        ASSERT_EQ(free.callCount() - freed, flags & 1u);
        if (flags & 1u) EXPECT_EQ(std::get<0>(free.calls().back()), record);
    }
}

TEST_F(ConstructorTest, ColliderShapes) {
    NodeTableLayout t;
    NodePlan plane = Node(13, 255, 4);
    plane.first[1] = 2.0f;
    NodePlan ellipsoid = Node(12, 0, 5);
    ellipsoid.p[0] = -2.0f;
    ellipsoid.p[1] = 4.0f;
    ellipsoid.p[2] = 0.5f;
    ellipsoid.angles[1] = 0.25f;
    ellipsoid.first[0] = 0.25f;
    t.Add(plane).Add(ellipsoid);
    t.nodes[0].parent = 255;
    GuestPtr<ModelNode> nodes = Table(t);
    const ChainCollider& p = *GuestPtr<ChainCollider>(ConstructChainCollider(Record(), nodes, 7, nodes));
    EXPECT_EQ(p.type, 13);
    EXPECT_EQ(p.ordinal, 7u);
    EXPECT_EQ(p.parentRef, 255);
    EXPECT_FLOAT_EQ(p.shape.x, 0.0f);
    EXPECT_FLOAT_EQ(p.shape.y, 1.0f);
    EXPECT_FLOAT_EQ(p.shape.z, 0.0f);
    ExpectQuatNear(Quat(p.rotation), {0, 0, 0, 1}, 0.0f);
    const ChainCollider& e = *GuestPtr<ChainCollider>(ConstructChainCollider(Record(), nodes + 1, 0, nodes));
    EXPECT_EQ(e.type, 12);
    EXPECT_EQ(e.parentRef, 255);  // node 0's parent byte
    EXPECT_FLOAT_EQ(e.shape.x, 0.5f);
    EXPECT_FLOAT_EQ(e.shape.y, 0.25f);
    EXPECT_FLOAT_EQ(e.shape.z, 2.0f);
    EXPECT_FLOAT_EQ(e.shape.w, 0.0f);
    // The first angles turn first, then the rest angles.
    const Vec4 expected = native::QuatFromRotation(Then(RotX(0.25f), EulerM(0, 0.25f, 0)));
    ExpectQuatNear(Quat(e.rotation), expected, 1e-6f);
}

TEST_F(ConstructorTest, MainListMembers) {
    NodeTableLayout t;
    NodePlan cone = Node(17, 255, 3);
    cone.p[0] = 90.0f;
    cone.p[1] = 45.0f;
    NodePlan euler = Node(4, 255, 4);
    euler.related59 = 1;
    euler.related60 = 2;
    euler.p[0] = 0.7f;
    NodePlan target = Node(0, 0, 9);
    target.angles[2] = 0.1f;
    NodePlan twist = Node(5, 2, 5);
    twist.p[0] = 0.3f;
    t.Add(cone).Add(euler).Add(target).Add(twist);
    GuestPtr<ModelNode> nodes = Table(t);
    const auto& c = *GuestPtr<TransformController>(ConstructConeLookAtController(Record(), nodes, nodes));
    EXPECT_FLOAT_EQ(c.a, 45.0f / 360.0f);
    EXPECT_NEAR(c.b, std::cos(45.0f / 360.0f * kTurn), 1e-6f);
    EXPECT_EQ(c.header.next, 0u);
    EXPECT_FLOAT_EQ(c.header.translation.w, 1.0f);
    ExpectQuatNear(Quat(c.rest), {0, 0, 0, 1}, 0.0f);

    const auto& e = *GuestPtr<EulerFollowController>(ConstructEulerFollowController(Record(), nodes + 1, nodes));
    EXPECT_FLOAT_EQ(e.weights[0], 0.0f);
    EXPECT_FLOAT_EQ(e.weights[1], 0.7f);
    EXPECT_FLOAT_EQ(e.weights[2], 0.0f);
    EXPECT_EQ(e.target, 2);
    EXPECT_EQ(e.reference, 0);  // node 2's parent byte
    ExpectQuatNear(Quat(e.targetRest), native::QuatFromRotation(EulerM(0, 0, 0.1f)), 1e-6f);

    // Type 5 reads the node its own parent byte names.
    const auto& w = *GuestPtr<TwistFollowController>(ConstructTwistFollowController(Record(), nodes + 3, nodes));
    EXPECT_EQ(w.grandparent, 0u);
    EXPECT_FLOAT_EQ(w.weight, 0.3f);
    ExpectQuatNear(Quat(w.parentRest), native::QuatFromRotation(EulerM(0, 0, 0.1f)), 1e-6f);
}

// ---- evaluators -------------------------------------------------------------------------------

class EvaluatorTest : public NodeTest {
protected:
    EvaluatorTest() : bones(PlaceBones()) {}

    // Matrix k of the array from matrix 2 on.
    Mat44 B(int k) { return LoadM(bones + k); }
    void SetB(int k, const Mat44& m) { StoreM(bones + k, m); }

    template <class T>
    GuestPtr<T> Make(uint16_t bone, uint16_t parent, Vec4 rest = {0, 0, 0, 1}, Vec4 t = {0, 0, 0, 1}) {
        GuestPtr<T> r(Alloc(sizeof(T)));
        NodeController& h = *GuestPtr<NodeController>(r.Address());
        h.bone = bone;
        h.parentBone = parent;
        native::Store(h.translation, t);
        native::Store(*GuestPtr<Float4>(r.Address() + 32), rest);
        return r;
    }

    GuestPtr<Matrix44> bones;
};

TEST_F(EvaluatorTest, FixedTransformAtRestIsTheParentMovedAlongItsAxes) {
    auto r = Make<TransformController>(10, 4, {0, 0, 0, 1}, {1, 0, 0, 1});
    r->a = 1.0f;
    r->b = 1.0f;
    r->c = 1.0f;
    const Mat44 parent = RotZ(0.25f, 1, 2, 3);
    SetB(4, parent);
    EvaluateFixedTransform(r.Address(), bones);
    ExpectMatNear(B(10), Then(Translate(1, 0, 0), parent), 1e-6f);
    EXPECT_NEAR(B(10).m[3][1], 3.0f, 1e-6f);
}

TEST_F(EvaluatorTest, LocalTransformDoesNotDependOnTheParent) {
    const Vec4 q = native::QuatFromRotation(EulerM(0.1f, 0.0f, 0.05f));
    auto r = Make<TransformController>(62, 4, q, {0.2f, 0.3f, 0.4f, 1});
    r->a = 2.0f;
    r->b = 1.0f;
    r->c = 0.5f;
    SetB(4, RotZ(0.1f, 5, 5, 5));
    EvaluateLocalTransform(r.Address(), bones);
    const Mat44 first = B(62);
    SetB(4, RotY(0.3f, -1, 0, 2));
    EvaluateLocalTransform(r.Address(), bones);
    ExpectMatNear(B(62), first, 0.0f);
    EXPECT_NEAR(first.m[3][0], 0.2f, 1e-7f);
    EXPECT_NEAR(
        std::sqrt(first.m[0][0] * first.m[0][0] + first.m[0][1] * first.m[0][1] + first.m[0][2] * first.m[0][2]), 2.0f,
        1e-6f);
}

TEST_F(EvaluatorTest, AttachmentScaledTransformTakesTheWorkBoneScaleOrTheDefault) {
    g_poseImageData.defaultScaleVector[0] = 2.0f;
    g_poseImageData.defaultScaleVector[1] = 3.0f;
    g_poseImageData.defaultScaleVector[2] = 4.0f;
    ControllerStepGlobals& g = *ControllerStep();
    g.workBoneBase = 100;
    for (int i = 0; i < 9; ++i) native::Store(g.attachmentScales[i], Vec4{5, 6, 7, 1});
    native::Store(g.attachmentScales[4], Vec4{0.5f, 0.25f, 2.0f, 1});
    struct Case {
        uint16_t parent;
        Vec4 scale;
    };
    for (const Case& c : {Case{104, {0.5f, 0.25f, 2.0f, 1}}, Case{40, {2, 3, 4, 1}}, Case{109, {2, 3, 4, 1}}}) {
        auto r = Make<TransformController>(20, c.parent, {0, 0, 0, 1}, {1, 1, 1, 1});
        SetB(c.parent, Translate(0, 10, 0));
        EvaluateAttachmentScaledTransform(r.Address(), bones);
        Mat44 expected = Identity();
        expected.m[0][0] = c.scale.x;
        expected.m[1][1] = c.scale.y;
        expected.m[2][2] = c.scale.z;
        expected.m[3][0] = c.scale.x;
        expected.m[3][1] = c.scale.y + 10.0f;
        expected.m[3][2] = c.scale.z;
        ExpectMatNear(B(20), expected, 1e-6f, "scaled");
    }
}

TEST_F(EvaluatorTest, PeriodicSwingRunsACycleOf301) {
    auto r = Make<TransformController>(20, 4);
    r->a = 0.1f;
    Store32(r.Address() + 52, 0);
    auto angle = [&] {
        const Mat44 m = B(20);
        return std::atan2(m.m[2][0], m.m[0][0]) / kTurn;
    };
    auto reduced = [&](int counter) {
        const int u = counter & 15;
        return 0.1f * 0.5f * (1.0f + std::cos(u * g_poseImageData.swingStep * kTurn));
    };
    for (int call = 1; call <= 302; ++call) {
        EvaluatePeriodicSwing(r.Address(), bones);
        const int32_t counter = static_cast<int32_t>(Load32(r.Address() + 52));
        if (call <= 15) {
            EXPECT_NEAR(angle(), reduced(call), 1e-5f) << call;
            EXPECT_LT(angle(), 0.1f - 1e-4f) << call;
        } else if (call <= 301) {
            EXPECT_NEAR(angle(), 0.1f, 1e-5f) << call;
        } else {
            EXPECT_NEAR(angle(), reduced(1), 1e-5f) << call;
        }
        if (call == 300) {
            EXPECT_EQ(counter, -1);
        } else if (call == 301) {
            EXPECT_EQ(counter, 0);
        } else if (call == 302) {
            EXPECT_EQ(counter, 1);
        }
    }
}

TEST_F(EvaluatorTest, FollowersAtRestGiveTheFixedTransform) {
    const Vec4 q = native::QuatFromRotation(EulerM(0.02f, 0.03f, -0.04f));
    const Mat44 parent = RotY(0.2f, 1, 2, 3);
    SetB(4, parent);
    // Target 30 on reference 31 at exactly its rest rotation.
    const Vec4 targetRest = native::QuatFromRotation(EulerM(0.1f, 0, 0));
    SetB(31, RotZ(0.05f));
    SetB(30, Then(native::QuatToRotation(targetRest), RotZ(0.05f)));
    Mat44 expected = native::QuatToRotation(q);
    native::SetMatRow(expected, 3, Vec4{0.5f, 0, 0, 1}, 1.0f);
    expected = Then(expected, parent);

    auto e = Make<EulerFollowController>(20, 4, q, {0.5f, 0, 0, 1});
    native::Store(e->targetRest, targetRest);
    e->weights[0] = 1.0f;
    e->weights[1] = 1.0f;
    e->weights[2] = 1.0f;
    e->target = 30;
    e->reference = 31;
    EvaluateEulerFollow(e.Address(), bones);
    ExpectMatNear(B(20), expected, 1e-5f, "euler");

    auto s = Make<SlerpFollowController>(21, 4, q, {0.5f, 0, 0, 1});
    native::Store(s->targetRest, targetRest);
    s->weight = 0.7f;
    s->reference = 31;
    s->target = 30;
    EvaluateSlerpFollow(s.Address(), bones);
    ExpectMatNear(B(21), expected, 1e-5f, "slerp");

    auto w = Make<SwingTwistFollowController>(22, 4, q, {0.5f, 0, 0, 1});
    native::Store(w->restA, targetRest);
    native::Store(w->restB, targetRest);
    w->weightA = 0.5f;
    w->weightB = 0.5f;
    w->referenceA = 31;
    w->targetA = 30;
    w->referenceB = 31;
    w->targetB = 30;
    EvaluateSwingTwistFollow(w.Address(), bones);
    ExpectMatNear(B(22), expected, 1e-5f, "swing twist");
}

TEST_F(EvaluatorTest, EulerFollowTakesOnlyTheWeightedComponents) {
    SetB(30, EulerM(0.05f, 0.1f, 0.02f));
    auto e = Make<EulerFollowController>(20, 255);
    e->weights[1] = 0.5f;
    e->target = 30;
    e->reference = 31;
    EvaluateEulerFollow(e.Address(), bones);
    ExpectMatNear(B(20), EulerM(0, 0.05f, 0), 1e-5f);
}

TEST_F(EvaluatorTest, SlerpFollowBetweenRestAndTheWholeRotation) {
    SetB(30, RotZ(0.1f));
    auto s = Make<SlerpFollowController>(20, 255);
    s->target = 30;
    s->reference = 31;
    s->weight = 0.0f;
    EvaluateSlerpFollow(s.Address(), bones);
    ExpectMatNear(B(20), Identity(), 1e-6f);
    s->weight = 1.0f;
    EvaluateSlerpFollow(s.Address(), bones);
    ExpectMatNear(B(20), RotZ(0.1f), 1e-5f);
}

TEST_F(EvaluatorTest, TwistFollowKeepsItsShareOfTheParentsTwistAndFlipsBackwards) {
    auto r = Make<TwistFollowController>(20, 4, {0, 0, 0, 1}, {0, 0.5f, 0, 1});
    r->grandparent = 5;
    r->weight = 0.25f;
    SetB(4, RotX(0.1f));
    EvaluateTwistFollow(r.Address(), bones);
    Mat44 expected = RotX(-(0.75f) * 0.1f);
    expected.m[3][1] = 0.5f;
    ExpectMatNear(B(20), Then(expected, RotX(0.1f)), 1e-5f, "twist");

    // The parent's X axis turned exactly backwards: the flip quaternion.
    SetB(4, RotY(0.5f));
    EvaluateTwistFollow(r.Address(), bones);
    const Mat44 rel = RotY(0.5f);
    const Mat44 tw = Then(rel, native::QuatToRotation(Vec4{0, 0, g_poseImageData.swingFlipZ, 0}));
    const float twist = std::atan2(tw.m[1][2], tw.m[2][2]) / kTurn;
    Mat44 flipped = RotX(-(0.75f) * twist);
    flipped.m[3][1] = 0.5f;
    ExpectMatNear(B(20), Then(flipped, RotY(0.5f)), 1e-5f, "backwards");
}

TEST_F(EvaluatorTest, RelativeAngleXAndWrapToHalfUnit) {
    SetB(40, RotX(0.1f));
    SetB(41, RotX(0.03f));
    EXPECT_NEAR(RelativeAngleX(bones + 40, bones + 41), 0.07f, 1e-6f);
    struct Case {
        float x, wrapped;
    };
    for (const Case& c : {Case{0.75f, -0.25f}, Case{-0.75f, 0.25f}, Case{0.4f, 0.4f}, Case{-0.55f, 0.45f},
                          Case{1.5f, -0.5f}, Case{-0.5f, 0.5f}, Case{0.0f, 0.0f}})
        EXPECT_NEAR(WrapToHalfUnit(c.x), c.wrapped, 1e-6f) << c.x;
    EXPECT_TRUE(std::isfinite(WrapToHalfUnit(1.0e20f)));
}

TEST_F(EvaluatorTest, AimBetweenPointsPointsXFromAToBAndSurvivesCoincidentPoints) {
    auto r = Make<AimBetweenPointsController>(20, 4, {0, 0, 0, 1}, {0, 0, 0, 1});
    native::Store(r->pointB, Vec4{0, 0, 2, 1});
    native::Store(r->up, Vec4{0, 0, 0, 1});
    r->boneB = 5;
    SetB(4, Translate(1, 0, 0));
    SetB(5, Translate(1, 0, 0));
    EvaluateAimBetweenPoints(r.Address(), bones);
    const Mat44 m = B(20);
    EXPECT_NEAR(m.m[0][2], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[3][0], 1.0f, 1e-6f);
    // B on A: the reference frame's axes, no NaN.
    native::Store(r->pointB, Vec4{0, 0, 0, 1});
    EvaluateAimBetweenPoints(r.Address(), bones);
    ExpectMatNear(B(20), Translate(1, 0, 0), 1e-6f);
}

TEST_F(EvaluatorTest, AimWithTwistHeadingElevationAndTheShortDirection) {
    auto r = Make<AimWithTwistController>(20, 4, {0, 0, 0, 1}, {0, 0, 0, 1});
    native::Store(r->rest, Vec4{0, 0, 0, 1});
    native::Store(r->sourceRest, Vec4{0, 0, 0, 1});
    r->boneB = 5;
    r->source = 6;
    r->sourceReference = 7;
    r->twistWeight = 0.5f;
    struct Case {
        Vec4 pointB;
        Mat44 expected;
    };
    const Case cases[] = {
        {{3, 0, 0, 1}, Identity()},            // straight ahead
        {{0, 0, 0, 1}, Identity()},            // B on A: the X direction
        {{0, 0, -2, 1}, EulerM(0, 0.25f, 0)},  // along -Z: elevation a quarter turn
        {{0, 2, 0, 1}, EulerM(0, 0, 0.25f)},   // along Y: heading a quarter turn
    };
    for (const Case& c : cases) {
        native::Store(r->pointB, c.pointB);
        EvaluateAimWithTwist(r.Address(), bones);
        ExpectMatNear(B(20), c.expected, 1e-5f, "aim");
    }
    // Twist of the source, weighted.
    native::Store(r->pointB, Vec4{3, 0, 0, 1});
    SetB(6, RotX(0.2f));
    EvaluateAimWithTwist(r.Address(), bones);
    ExpectMatNear(B(20), RotX(0.1f), 1e-5f, "twist");
}

TEST_F(EvaluatorTest, LookAtTargetClampsWrapsAndStaysRelative) {
    auto r = Make<LookAtTargetController>(62, 4);
    r->scale[0] = r->scale[1] = r->scale[2] = 1.0f;
    SetB(4, RotY(-0.3f));  // the parent looks 0.3 turn round
    r->enabled = 0;
    native::Store(r->target, Vec4{5, 0, 0, 1});
    EvaluateLookAtTarget(r.Address(), bones);
    ExpectMatNear(B(62), Identity(), 1e-6f, "off");
    r->enabled = 1;
    // 0.45 turn past the parent's heading the other way round: wrapped, then clamped to the maximum.
    const float h = (0.3f + 0.45f) * kTurn;
    native::Store(r->target, Vec4{std::cos(h), 0, std::sin(h), 1});
    EvaluateLookAtTarget(r.Address(), bones);
    ExpectMatNear(B(62), RotY(g_poseImageData.lookHeadingMax), 1e-5f, "clamped");
    // Within the limits: turned by the difference.
    const float h2 = (0.3f + 0.1f) * kTurn;
    native::Store(r->target, Vec4{std::cos(h2), 0, std::sin(h2), 1});
    EvaluateLookAtTarget(r.Address(), bones);
    ExpectMatNear(B(62), RotY(0.1f), 1e-5f, "within");
    // Pitch clamped.
    native::Store(r->target, Vec4{std::cos(0.3f * kTurn), 5, std::sin(0.3f * kTurn), 1});
    EvaluateLookAtTarget(r.Address(), bones);
    ExpectMatNear(B(62), EulerM(g_poseImageData.lookPitchMax, 0, 0), 1e-5f, "pitch");
    // On the bone: the rest orientation.
    native::Store(r->target, Vec4{0, 0, 0, 1});
    EvaluateLookAtTarget(r.Address(), bones);
    ExpectMatNear(B(62), Identity(), 1e-5f, "on the bone");
}

class ConeTest : public EvaluatorTest {
protected:
    ConeTest() {
        state = game::flow::GetGameState();
        std::memset(guest::HostPtr(state.Address()), 0, sizeof(game::flow::GameState));
        state->matchPhase = 1;
        state->sceneState = 9;
        cone = Make<TransformController>(20, 4);
        SetHalfAngle(0.05f);
    }
    void SetHalfAngle(float turns) {
        cone->a = turns;
        cone->b = std::cos(turns * kTurn);
    }
    Vec4 X() { return native::MatRow(B(20), 0); }

    GuestPtr<game::flow::GameState> state;
    GuestPtr<TransformController> cone;
};

TEST_F(ConeTest, TurnsFullyInsideTheConeAndByTheHalfAngleOutside) {
    SetB(3, RotZ(0.02f));
    EvaluateConeLookAt(cone.Address(), bones);
    EXPECT_NEAR(X().x, std::cos(0.02f * kTurn), 1e-5f);
    EXPECT_NEAR(X().y, std::sin(0.02f * kTurn), 1e-5f);
    SetB(3, RotZ(0.2f));
    EvaluateConeLookAt(cone.Address(), bones);
    EXPECT_NEAR(X().x, std::cos(0.05f * kTurn), 1e-5f);
    EXPECT_NEAR(X().y, std::sin(0.05f * kTurn), 1e-5f);
    // Straight behind: no axis, no turn.
    SetB(3, RotZ(0.5f));
    EvaluateConeLookAt(cone.Address(), bones);
    EXPECT_NEAR(X().x, 1.0f, 1e-6f);
    // Outside the match: a fixed transform.
    state->matchPhase = 2;
    SetB(3, RotZ(0.02f));
    EvaluateConeLookAt(cone.Address(), bones);
    ExpectMatNear(B(20), Identity(), 0.0f);
}

TEST_F(ConeTest, AimsAtTheOpponentOrTheViewAndLeavesATargetOnTheBoneAlone) {
    using game::fight::kFighterRecord0Address;
    using game::fight::kFighterRecord1Address;
    SetHalfAngle(0.25f);
    const GuestAddress set0 = Alloc(64 * 256);
    const GuestAddress set1 = Alloc(64 * 256);
    Store32(kFighterRecord0Address + kFighterCurrentBoneSetOffset, set0);
    Store32(kFighterRecord1Address + kFighterCurrentBoneSetOffset, set1);
    Store32(kFighterRecord0Address + 8, kFighterRecord1Address);
    Store32(kFighterRecord1Address + 8, kFighterRecord0Address);
    GuestPtr<Matrix44> from2(set0 + 128);
    for (int b = 0; b < 254; ++b) StoreM(from2 + b, Identity());
    StoreM(GuestPtr<Matrix44>(set1 + 128), Translate(0, 0, 5));  // fighter 1's matrix 2
    state->sceneState = 3;
    EvaluateConeLookAt(cone.Address(), from2);
    Vec4 x = native::MatRow(LoadM(from2 + 20), 0);
    EXPECT_NEAR(x.z, 1.0f, 1e-5f);
    // The opponent's point on the bone: no turn, nothing non-finite.
    StoreM(GuestPtr<Matrix44>(set1 + 128), Identity());
    EvaluateConeLookAt(cone.Address(), from2);
    ExpectMatNear(LoadM(from2 + 20), Identity(), 0.0f);
    // Game mode 15 aims at the current view's point.
    state->sceneState = 9;
    state->gameMode = 15;
    const GuestAddress view = Alloc(2048);
    Store32(game::render::kCurrentViewAddress, view);
    guest::StoreFloat(view + 1712, 0.0f);
    guest::StoreFloat(view + 1716, 4.0f);
    guest::StoreFloat(view + 1720, 0.0f);
    EvaluateConeLookAt(cone.Address(), from2);
    x = native::MatRow(LoadM(from2 + 20), 0);
    EXPECT_NEAR(x.y, 1.0f, 1e-5f);
    Store32(game::render::kCurrentViewAddress, 0);
}

TEST_F(EvaluatorTest, BoneNumbersPastTheSetAreNeitherReadNorWritten) {
    auto r = Make<TransformController>(300, 255, {0, 0, 0, 1}, {1, 2, 3, 1});
    r->a = r->b = r->c = 1.0f;
    const Mat44 last = B(253);
    EvaluateFixedTransform(r.Address(), bones);
    ExpectMatNear(B(253), last, 0.0f);
    auto s = Make<TransformController>(30, 254, {0, 0, 0, 1}, {1, 2, 3, 1});
    s->a = s->b = s->c = 1.0f;
    EvaluateFixedTransform(s.Address(), bones);
    ExpectMatNear(B(30), Translate(1, 2, 3), 0.0f);
}

}  // namespace
