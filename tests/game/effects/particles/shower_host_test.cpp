// The shower host: the camera axes, the fighters' low points and went-low
// flags, the box between the fighters, and the showers its start makes.
#include <cmath>

#include "../stage/cloud_fixture.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/shower_tasks.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"

namespace particle_testing {
namespace {

using framework::Float4;
using framework::TaskNode;

class ShowerHostTest : public CloudTest {
protected:
    ShowerHostTest() {
        StoreFloat(0x82003E48, -0.5f);  // the midpoint scale: the negated midpoint
        StoreFloat(0x820041BC, 0.25f);  // box margin
        StoreFloat(0x8200EE38, 3.0f);   // box z scale
        StoreFloat(0x82008664, 0.5f);   // TrioConstantA
        StoreFloat(0x82006F1C, 0.96f);  // TrioConstantB
        StoreFloat(0x8200EE60, 0.02f);  // TrioConstantC
        ParticleImageData& d = g_particleImageData;
        d.trioSizeDefault = 0.8f, d.trioParamDefault = 0.6f;
        d.trioRateA = 0.1f, d.trioRateB = 0.2f, d.trioParam5 = 4.0f;
        d.trioListTable = Alloc(64);
        d.spriteTrioDescriptor = Alloc(16);
        PlaceDescriptor4(d.spriteTrioDescriptor, GUEST_ADDRESS_OF(StartSpriteTrio),
                         GUEST_ADDRESS_OF(UpdateShowerHostTask), 0, 0);
        PlaceDescriptor4(::game::image::kShowerDescriptor, 0, 0, 0, 0);
        for (int f = 0; f < 2; ++f) SetPointHeight(f, 1.0f);
    }
    // Bone 0 of both banks at (f, y, 0): the fighter's point 0.
    static void SetPointHeight(int f, float y) {
        GuestPtr<fight::FighterRecord> r = fight::GetFighterRecord(f);
        for (uint32_t bank = 0; bank < 2; ++bank) {
            GuestPtr<framework::Matrix44> m(r.Address() + fight::kFighterBoneSetRingOffset + (bank << 14));
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) m->m[i][j] = i == j ? 1.0f : 0.0f;
            m->m[3][0] = static_cast<float>(f), m->m[3][1] = y;
        }
    }
    static void SetByte(int f, uint32_t offset, uint8_t v) { Store8(fight::GetFighterRecord(f).Address() + offset, v); }
    GuestPtr<ShowerHostTask> NewHost(GuestAddress set) {
        return GuestPtr<ShowerHostTask>(SpawnSpriteTrio(GuestPtr<RenderSet>(set), GuestPtr<TaskNode>(0u)).Address());
    }
    // A set of `entries` texture entries whose header sizes and translation are given.
    GuestAddress TrioSet(uint8_t entries, const float sizes[3], const float params[3]) {
        const GuestAddress set = BuildPointSet(2, entries);
        const GuestAddress h = Load32(set);
        for (int i = 0; i < 3; ++i) {
            StoreFloat(h + 4 + 4 * i, sizes[i]);
            StoreFloat(h + kSetTranslationX + 4 * i, params[i]);
        }
        return set;
    }
};

TEST_F(ShowerHostTest, TheCameraAxesComeFromTheViewMatrix) {
    GuestPtr<framework::Matrix44> m(viewMatrix_);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m->m[i][j] = static_cast<float>(10 * i + j + 1);
    GuestPtr<ShowerHostTask> h = NewHost(set_);
    UpdateShowerHostTask(GuestPtr<TaskNode>(h.Address()));
    EXPECT_EQ(float(h->axisXNegated.x), -1.0f);
    EXPECT_EQ(float(h->axisXNegated.y), -11.0f);
    EXPECT_EQ(float(h->axisXNegated.z), -21.0f);
    EXPECT_EQ(float(h->axisY.x), 2.0f);
    EXPECT_EQ(float(h->axisY.z), 22.0f);
    EXPECT_EQ(float(h->viewAxis.y), 13.0f);
    EXPECT_EQ(float(h->viewAxis.w), 1.0f);
    EXPECT_EQ(float(h->camera.w), 1.0f);
}

TEST_F(ShowerHostTest, WentLowLastsOneFrameAndAFighterThatStopsQualifyingKeepsItsPoint) {
    GuestPtr<ShowerHostTask> h = NewHost(set_);
    GuestPtr<TaskNode> node(h.Address());
    SetByte(0, 163, 1);
    SetByte(1, 179, 1);
    struct Step {
        float y0, y1;
        uint8_t bar0;  // fighter 0's byte +209
        uint8_t low0, low1, went0, went1;
    } steps[] = {
        {1.0f, 1.0f, 0, 0, 0, 0, 0},   {0.05f, 0.1f, 0, 1, 0, 1, 0},  // fighter 1 exactly at the height is not low
        {0.05f, 0.05f, 0, 1, 1, 0, 1},                                // fighter 0 stays low: no new went-low
        {0.05f, 0.05f, 1, 0, 1, 0, 0},                                // fighter 0 stops qualifying: low 0 at once
        {0.05f, 0.05f, 0, 1, 1, 1, 0},                                // qualifies again, still low: a new fall
    };
    for (const Step& s : steps) {
        SetPointHeight(0, s.y0);
        SetPointHeight(1, s.y1);
        SetByte(0, 209, s.bar0);
        UpdateShowerHostTask(node);
        EXPECT_EQ(h->low[0], s.low0) << s.y0 << " " << int(s.bar0);
        EXPECT_EQ(h->low[1], s.low1) << s.y1;
        EXPECT_EQ(h->wentLow[0], s.went0) << s.y0 << " " << int(s.bar0);
        EXPECT_EQ(h->wentLow[1], s.went1) << s.y1;
        EXPECT_EQ(h->reservedTrigger, 0u) << "never written";
    }
    // While fighter 0 did not qualify its point stayed; now it is refreshed.
    SetByte(0, 209, 1);
    SetPointHeight(0, 0.5f);
    UpdateShowerHostTask(node);
    EXPECT_EQ(float(h->lowPoint[0].y), 0.05f);
    EXPECT_EQ(float(h->lowPoint[1].y), 0.05f);
    for (uint32_t offset : {163u, 179u}) SetByte(1, offset, 0);
    SetPointHeight(1, 0.01f);
    UpdateShowerHostTask(node);
    EXPECT_EQ(h->low[1], 0u) << "neither qualifying byte set";
}

TEST_F(ShowerHostTest, TheBoxCentresOnTheFightersAndSpansTheirLine) {
    struct Case {
        float f0[3], f1[3];
    } cases[] = {{{3.0f, 0.0f, 5.0f}, {3.0f, 0.0f, 5.0f}}, {{-2.0f, 0.0f, 1.0f}, {2.0f, 1.0f, -3.0f}}};
    for (const auto& c : cases) {
        Place(0, c.f0[0], c.f0[1], c.f0[2]);
        Place(1, c.f1[0], c.f1[1], c.f1[2]);
        GuestPtr<ShowerHostTask> h = NewHost(set_);
        UpdateShowerHostTask(GuestPtr<TaskNode>(h.Address()));
        const float mid[4] = {(c.f0[0] + c.f1[0]) * 0.5f, (c.f0[1] + c.f1[1]) * 0.5f, (c.f0[2] + c.f1[2]) * 0.5f, 1};
        for (int j = 0; j < 3; ++j) {
            float q = 0.0f;
            for (int i = 0; i < 4; ++i) q += mid[i] * float(h->box.m[i][j]);
            EXPECT_NEAR(q, 0.0f, 1e-5f) << j;
        }
        const float dx = c.f1[0] - c.f0[0], dz = c.f1[2] - c.f0[2];
        const float x = std::sqrt(dx * dx + 1.0f + dz * dz) * 0.5f + 0.25f;
        const float expected[3] = {1.0f / x, 0.5f, 3.0f};
        for (int j = 0; j < 3; ++j) {
            float sq = 0.0f;
            for (int i = 0; i < 3; ++i) sq += float(h->box.m[i][j]) * float(h->box.m[i][j]);
            EXPECT_NEAR(std::sqrt(sq), expected[j], 1e-5f) << j;
        }
    }
}

TEST_F(ShowerHostTest, FiveEntriesGiveThreeShowersWithTheirSizesAndParameters) {
    const float nan = std::nanf("");
    const float sizes[3] = {1.5f, 0.0f, nan}, params[3] = {-1.0f, 2.5f, 0.0f};
    GuestPtr<ShowerHostTask> h = NewHost(TrioSet(5, sizes, params));
    EXPECT_EQ(Load32(h.Address()), g_particleImageData.spriteTrioDescriptor);
    std::memset(HostPtr(h.Address() + 144), 1, 6);
    StartSpriteTrio(GuestPtr<TaskNode>(h.Address()));
    const std::vector<GuestAddress> children = Children(GuestPtr<TaskNode>(h.Address()));
    ASSERT_EQ(children.size(), 3u);
    const float expectedSize[3] = {1.5f, 0.8f, 0.8f}, expectedParam[3] = {0.6f, 2.5f, 0.6f};
    for (uint32_t i = 0; i < 3; ++i) {
        GuestPtr<ShowerTask> s(children[i]);
        EXPECT_EQ(Load32(s.Address()), ::game::image::kShowerDescriptor);
        EXPECT_EQ(float(s->sprite.sizes[0]), expectedSize[i]) << i;
        EXPECT_EQ(float(s->sprite.sizes[1]), expectedSize[i]) << i;
        EXPECT_EQ(float(s->sprite.base.x), static_cast<float>(i));
        EXPECT_EQ(float(s->sprite.base.y), 1.0f);
        EXPECT_EQ(s->sprite.inUse, 0u);
        EXPECT_EQ(float(s->speedScale), expectedParam[i]) << i;
        EXPECT_FLOAT_EQ(float(s->spinScale), 0.1f);
        EXPECT_FLOAT_EQ(float(s->animRate), 0.2f);
        EXPECT_EQ(float(s->lifeScale), 4.0f);
        EXPECT_EQ(float(s->lift), 0.5f);
        EXPECT_EQ(float(s->forceDamping), 0.96f);
        EXPECT_EQ(float(s->forceScale), 0.02f);
        EXPECT_EQ(s->drawWord, g_particleImageData.trioListTable);
        EXPECT_EQ(s->head.draw.transform, g_particleImageData.trioListTable);
        EXPECT_EQ(s->head.draw.elements, s.Address() + 112);
        EXPECT_EQ(s->head.draw.elementForm, 2u);
        EXPECT_EQ(s->viewpoint.Address(), h.Address());
        EXPECT_EQ(s->count | s->states | s->records | s->anchors, 0u);
        EXPECT_EQ(Load32(s.Address() + 28), 1u);
        EXPECT_EQ(Load8(s.Address() + 61), 1u);
    }
    for (uint32_t b = 144; b < 150; ++b) EXPECT_EQ(Load8(h.Address() + b), 0u) << b;
}

TEST_F(ShowerHostTest, OneEntryGivesOneShowerWithTheTranslationX) {
    const float sizes[3] = {1.0f, 1.0f, 1.0f}, params[3] = {0.75f, 2.0f, 3.0f};
    GuestPtr<ShowerHostTask> h = NewHost(TrioSet(1, sizes, params));
    StartSpriteTrio(GuestPtr<TaskNode>(h.Address()));
    const std::vector<GuestAddress> children = Children(GuestPtr<TaskNode>(h.Address()));
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(float(GuestPtr<ShowerTask>(children[0])->speedScale), 0.75f);
}

TEST_F(ShowerHostTest, StateBytesAreClearedWithoutChildrenAndASetOfZeroDoesNothing) {
    const float sizes[3] = {1.0f, 1.0f, 1.0f}, params[3] = {1.0f, 1.0f, 1.0f};
    GuestPtr<ShowerHostTask> h = NewHost(TrioSet(3, sizes, params));
    // No header: no children, the bytes cleared.
    GuestPtr<ShowerHostTask> bare = NewHost(BuildPointSet(2, 3));
    Store32(bare->set.Address(), 0);
    // No set: nothing at all.
    GuestPtr<ShowerHostTask> none = NewHost(0);
    for (auto host : {h, bare, none}) std::memset(HostPtr(host.Address() + 144), 1, 6);
    while (framework::SpawnTask(GuestPtr<TaskNode>(0u), 0, 0, 0, 0, 0, 0)) {}
    for (auto host : {h, bare, none}) {
        StartSpriteTrio(GuestPtr<TaskNode>(host.Address()));
        EXPECT_TRUE(Children(GuestPtr<TaskNode>(host.Address())).empty());
    }
    for (uint32_t b = 144; b < 150; ++b) {
        EXPECT_EQ(Load8(h.Address() + b), 0u) << b;
        EXPECT_EQ(Load8(bare.Address() + b), 0u) << b;
        EXPECT_EQ(Load8(none.Address() + b), 1u) << b;
    }
}

TEST_F(ShowerHostTest, TheRunnerStartsTheHostAndItsShowers) {
    const float sizes[3] = {1.0f, 1.0f, 1.0f}, params[3] = {1.0f, 1.0f, 1.0f};
    GuestPtr<ShowerHostTask> h = NewHost(TrioSet(4, sizes, params));
    SetByte(0, 163, 1);
    SetPointHeight(0, 0.0f);
    Frames(2);
    EXPECT_EQ(Children(GuestPtr<TaskNode>(h.Address())).size(), 3u);
    EXPECT_EQ(WithDescriptor(::game::image::kShowerDescriptor).size(), 3u);
    EXPECT_EQ(h->low[0], 1u);
}

}  // namespace
}  // namespace particle_testing
