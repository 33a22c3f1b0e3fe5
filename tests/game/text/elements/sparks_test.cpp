// Spark sprites: the registration tasks and their slots, the emitters, the
// set-up of both families and their updates through the task runner.
#include <cmath>
#include <cstring>
#include <vector>

#include "game/framework/math/math_angle.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/sparks.h"
#include "game/text/hud_popup.h"
#include "../element_fixture.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class SparkTest : public game::text::testing::ElementTest {
protected:
    SparkTest() : ElementTest(16, 31) {
        SparkImageData& k = g_sparkImageData;
        for (int f = 0; f < 2; ++f) {
            SparkFamilyImageData& d = k.family[f];
            const float o = static_cast<float>(f) * 0.001f;
            d.sizeBase = 2.5f + o;
            d.sizeSpan = 1.5f + o;
            d.sizeFactor = 1.25f + o;
            d.secondChance = 0.0f;
            d.secondSizeFactor = 0.75f + o;
            d.divisorBound = 3.0f + o;
            d.spread = 6.0f + o;
            d.lifeCount = 9.0f + static_cast<float>(f);
            d.halfWidthFactor = 1.75f + o;
            d.fifthFloat = 0.625f + o;
            d.riseStep = 0.375f + o;
            d.riseStepB = 0.875f + o;
            d.switchValue = 0.5f + o;
            d.spinConstant = 0.0625f + o;
            d.swingRate = 0.3125f + o;
            d.fadeStep = 0.0937f + o;
        }
        k.family[1].colour = Place(framework::Float4{0.11f, 0.22f, 0.33f, 0.44f});
        k.vertexBlock = 0x82AB0000;
        k.progressStep = 0.25f;
        k.angle = 0.25f;
        k.flickerThreshold = 0.9f;
        k.alphaEnd = 0.05f;
        k.flickerScale = 0.125f;
        PlaceStyleTable(0.5f, 0.25f, 0.8f);
        set1_ = GuestPtr<render::TextureSetHolder>(Alloc(sizeof(render::TextureSetHolder)));
        set2_ = GuestPtr<render::TextureSetHolder>(Alloc(sizeof(render::TextureSetHolder)));
        assign_.Invokes([](GuestAddress object, GuestAddress set, int32_t index) {
            Store32(object + 100, set + 0x100u + static_cast<uint32_t>(index));
            Store8(object + 108, 1);
        });
        parent_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        position_ = GuestPtr<framework::Float4>(Place(framework::Float4{10.0f, 20.0f, 30.0f, 2.0f}));
    }
    ~SparkTest() override { g_sparkImageData = SparkImageData{}; }

    // Live sparks (tasks whose descriptor is a spark's), in pool order.
    std::vector<GuestPtr<TaskNode>> Sparks() {
        std::vector<GuestPtr<TaskNode>> out;
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<TaskNode> n = Node(i);
            const GuestAddress d = n->descriptor.Address();
            if (!framework::IsFreeTask(n) && (d == SparkDescriptor(1) || d == SparkDescriptor(2))) out.push_back(n);
        }
        return out;
    }
    static GuestAddress SparkDescriptor(int family) {
        return kHudElementGlobalsAddress + static_cast<GuestAddress>(family == 1 ? offsetof(HudElementGlobals, spark1)
                                                                                 : offsetof(HudElementGlobals, spark2));
    }
    GuestPtr<TaskNode> Registered(int family, GuestPtr<render::TextureSetHolder> set) {
        const size_t before = static_cast<size_t>(LiveTasks());
        if (family == 1) RegisterSparkTextures1(set, parent_);
        else RegisterSparkTextures2(set, parent_);
        EXPECT_EQ(static_cast<size_t>(LiveTasks()), before + 1);
        Frame();
        return LastSpawned();
    }
    GuestPtr<TaskNode> LastSpawned() {
        GuestPtr<TaskNode> last;
        uint32_t serial = 0;
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<TaskNode> n = Node(i);
            if (!framework::IsFreeTask(n) && n->serial >= serial) {
                serial = n->serial;
                last = n;
            }
        }
        return last;
    }
    static float Alpha(GuestPtr<TaskNode> n) {
        return LoadFloat(n.Address() + offsetof(SparkSprite, entry) + offsetof(render::SpriteEntry, colour) + 12);
    }

    GuestPtr<TaskNode> parent_;
    GuestPtr<render::TextureSetHolder> set1_, set2_;
    GuestPtr<framework::Float4> position_;
    FakeRoutine<decltype(render::AssignSetEntry)> assign_{&render::AssignSetEntry};
};

TEST_F(SparkTest, WithoutARegisteredSetTheEmittersSpawnNothing) {
    EmitSparks1(parent_, position_);
    EmitSpark2(parent_, position_);
    EXPECT_TRUE(Sparks().empty());
    EXPECT_EQ(static_cast<size_t>(LiveTasks()), 1u);
}

TEST_F(SparkTest, RegistrationFillsTheSlotWhileItLives) {
    struct Case {
        int family;
    } cases[] = {{1}, {2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        auto slot = [&] {
            return c.family == 1 ? uint32_t(HudElements()->sparkTextureSlot1)
                                 : uint32_t(HudElements()->sparkTextureSlot2);
        };
        GuestPtr<TaskNode> a = Registered(c.family, set1_);
        EXPECT_EQ(uint32_t(a->wordC), 1u);
        EXPECT_EQ(slot(), set1_.Address());
        GuestPtr<TaskNode> b = Registered(c.family, set2_);
        EXPECT_EQ(slot(), set2_.Address()) << "a second registration overwrites the slot";
        a->state = framework::kTaskStateFinish;
        Frame();
        EXPECT_EQ(slot(), 0u) << "ending either one empties it";
        b->state = framework::kTaskStateFinish;
        Frame();
        EXPECT_EQ(slot(), 0u);
    }
}

TEST_F(SparkTest, SparksEndOnTheirNextUpdateOnceTheSlotEmpties) {
    GuestPtr<TaskNode> reg1 = Registered(1, set1_);
    Registered(2, set2_);
    g_sparkImageData.family[0].secondChance = 2.0f;  // always a second spark
    EmitSparks1(parent_, position_);
    EmitSpark2(parent_, position_);
    ASSERT_EQ(Sparks().size(), 3u);
    Frame();
    ASSERT_EQ(Sparks().size(), 3u);
    reg1->state = framework::kTaskStateFinish;
    Frame();  // the registration ends; family 1's sparks see the empty slot in the next update
    Frame();
    ASSERT_EQ(Sparks().size(), 1u);
    EXPECT_EQ(Sparks()[0]->descriptor.Address(), SparkDescriptor(2)) << "family 2 lives on";
}

TEST_F(SparkTest, FamilyOneEmitsASecondSparkOnlyBelowTheChance) {
    Registered(1, set1_);
    struct Case {
        float chance;
        size_t sparks;
    } cases[] = {{0.0f, 1}, {2.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chance);
        g_sparkImageData.family[0].secondChance = c.chance;
        framework::ResetRandomState();
        framework::SeedRandomGenerators(12);
        const float u = framework::RandomFloatLehmer(), w = framework::RandomFloatLehmer();
        framework::ResetRandomState();
        framework::SeedRandomGenerators(12);
        EmitSparks1(parent_, position_);
        std::vector<GuestPtr<TaskNode>> sparks = Sparks();
        ASSERT_EQ(sparks.size(), c.sparks);
        const SparkFamilyImageData& k = g_sparkImageData.family[0];
        const float v = u * k.sizeSpan + k.sizeBase;
        GuestPtr<SparkSprite> first = SparkOf(sparks[0]);
        EXPECT_EQ(uint16_t(sparks[0]->flags), kSparkFlags);
        EXPECT_EQ(int16_t(sparks[0]->priority), kSparkPriority);
        EXPECT_EQ(int32_t(first->kind), 0);
        EXPECT_EQ(uint32_t(first->indexOrSize), w < 0.5f ? 1u : 0u);
        EXPECT_EQ(float(first->sizeOrLife), v * k.sizeFactor / 2.0f) << "divided by the origin's w";
        if (c.sparks == 2) {
            GuestPtr<SparkSprite> second = SparkOf(sparks[1]);
            EXPECT_EQ(uint16_t(sparks[1]->flags), kSecondSparkFlags);
            EXPECT_EQ(int16_t(sparks[1]->priority), kSecondSparkPriority);
            EXPECT_EQ(int32_t(second->kind), 1);
            EXPECT_EQ(uint32_t(second->indexOrSize), 2u);
            EXPECT_EQ(uint32_t(second->texture), set1_.Address() + 0x102u) << "texture index 2";
            EXPECT_EQ(float(second->sizeOrLife), v * k.secondSizeFactor / 2.0f);
        }
        for (GuestPtr<TaskNode> s : sparks) s->state = framework::kTaskStateFinish;
        Frame();
    }
}

TEST_F(SparkTest, SetUpFillsTheQuadAndItsEntry) {
    struct Case {
        int family;
        float w, divisor;
    } cases[] = {{1, 2.0f, 2.0f}, {1, 0.25f, 1.0f}, {1, 8.0f, 3.0f},
                 {2, 2.0f, 1.8f}, {2, 0.5f, 1.0f},  {2, 9.0f, 3.001f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.family << " " << c.w);
        GuestPtr<TaskNode> node = LooseNode();
        position_->w = c.w;
        if (c.family == 1) SetUpSpark1(node, set1_, position_, 0, 1, 6.0f);
        else SetUpSpark2(node, set2_, position_, 1, 6.0f);
        const SparkSprite& s = *SparkOf(node);
        const SparkFamilyImageData& k = g_sparkImageData.family[c.family - 1];
        const float size = 6.0f / c.divisor;
        EXPECT_EQ(node->descriptor.Address(), SparkDescriptor(c.family));
        EXPECT_EQ(uint32_t(s.firstWord), 0u);
        EXPECT_EQ(uint32_t(s.commandWord), c.family == 1 ? 2u : 1u);
        EXPECT_EQ(uint16_t(s.quadCount), 1u);
        EXPECT_EQ(s.flagByte, 1);
        EXPECT_EQ(s.entries.Address(), node.Address() + 0x70);
        EXPECT_EQ(uint32_t(s.vertexBlock), 0x82AB0000u);
        EXPECT_EQ(uint32_t(s.texture), (c.family == 1 ? set1_ : set2_).Address() + 0x101u);
        EXPECT_EQ(float(s.origin.w), c.w);
        EXPECT_EQ(float(s.start.w), 1.0f);
        EXPECT_EQ(float(s.entry.base[0]), 10.0f);
        EXPECT_EQ(float(s.entry.word0C), 1.0f);
        EXPECT_FLOAT_EQ(float(s.entry.heightA), size);
        EXPECT_FLOAT_EQ(float(s.entry.widthA), c.family == 1 ? size : size * k.halfWidthFactor);
        EXPECT_EQ(float(s.entry.widthB), 0.0f);
        EXPECT_EQ(float(s.entry.heightB), 0.0f);
        EXPECT_EQ(float(s.entry.sizeOrDivisor), k.fifthFloat);
        EXPECT_EQ(s.entry.enabled, 1);
        EXPECT_LE(s.entry.rotation, 3);
        EXPECT_LE(std::fabs(float(s.entry.offset[0])), k.spread / 2.0f);
        EXPECT_NE(float(s.entry.offset[0]), float(s.entry.offset[2]));
        const float red = LoadFloat(node.Address() + 0x70 + offsetof(render::SpriteEntry, colour));
        EXPECT_EQ(red, c.family == 1 ? 0.08f : 0.11f) << "entry 7, or family 2's record";
        if (c.family == 1) {
            EXPECT_FLOAT_EQ(float(s.sizeOrLife), size);
            EXPECT_EQ(float(s.life), k.lifeCount);
        } else {
            EXPECT_EQ(int32_t(s.kind), 1) << "family 2 keeps the index in the kind field";
            EXPECT_FLOAT_EQ(std::bit_cast<float>(uint32_t(s.indexOrSize)), size);
            EXPECT_EQ(float(s.sizeOrLife), k.lifeCount);
        }
    }
}

TEST_F(SparkTest, TheSecondSparkSwingsSpinsAndFadesFromTheThreshold) {
    GuestPtr<TaskNode> node = LooseNode();
    HudElements()->sparkTextureSlot1 = set1_.Address();
    g_sparkImageData.family[0].lifeCount = 40.0f;
    SetUpSpark1(node, set1_, position_, 1, 2, 4.0f);
    const SparkSprite& s = *SparkOf(node);
    const SparkFamilyImageData& k = g_sparkImageData.family[0];
    EXPECT_EQ(Alpha(node), g_sparkImageData.flickerThreshold);
    EXPECT_GE(std::fabs(float(s.spin)), k.spinConstant);
    EXPECT_LE(std::fabs(float(s.spin)), 2.0f * k.spinConstant);
    EXPECT_GE(float(s.swing), 2.0f);
    const float spin = s.spin;
    UpdateSpark1(node);
    EXPECT_FLOAT_EQ(Alpha(node), g_sparkImageData.flickerThreshold - k.fadeStep);
    EXPECT_EQ(float(s.entry.angle), spin);
    EXPECT_FLOAT_EQ(float(s.entry.offset[1]), float(s.swing) * framework::AngleSin(0.25f * k.swingRate));
    EXPECT_EQ(uint16_t(node->command), 0u);
    int updates = 1;
    while (node->command == 0 && updates < 50) {
        UpdateSpark1(node);
        ++updates;
    }
    EXPECT_LT(Alpha(node), g_sparkImageData.alphaEnd) << "ends once faded below the end threshold";
    EXPECT_EQ(updates, 10);
    EXPECT_GT(float(s.life), 0.0f) << "before its life ran out";
}

TEST_F(SparkTest, TheFirstSparkRisesFlickersAndAgesOut) {
    GuestPtr<TaskNode> node = LooseNode();
    HudElements()->sparkTextureSlot1 = set1_.Address();
    SetUpSpark1(node, set1_, position_, 0, 0, 4.0f);
    const SparkSprite& s = *SparkOf(node);
    const SparkImageData& k = g_sparkImageData;
    const float y = s.entry.base[1];
    UpdateSpark1(node);
    EXPECT_EQ(float(node->float48), 0.25f);
    EXPECT_EQ(float(s.entry.widthB), framework::AngleSin(0.25f * k.angle));
    EXPECT_FLOAT_EQ(float(s.entry.base[1]), y - k.family[0].riseStep);
    EXPECT_FLOAT_EQ(float(s.entry.offset[1]), 2.0f * 0.25f);
    EXPECT_GE(Alpha(node), 1.0f) << "a flicker above 1.0 below the threshold";
    EXPECT_LE(Alpha(node), 1.0f + k.flickerScale);
    for (int i = 0; i < 3; ++i) UpdateSpark1(node);
    EXPECT_EQ(float(node->float48), 1.0f) << "after 1 / W updates";
    EXPECT_FLOAT_EQ(Alpha(node), framework::AngleSin((1.0f - k.flickerThreshold) + k.angle));
    UpdateSpark1(node);
    EXPECT_EQ(float(node->float48), 1.0f) << "and stays there";
    EXPECT_EQ(float(s.life), k.family[0].lifeCount - 5.0f);
    EXPECT_EQ(uint16_t(node->command), 0u);
    for (int i = 0; i < 4; ++i) UpdateSpark1(node);
    EXPECT_EQ(uint16_t(node->command), 0u) << "life 0 is not yet below 0";
    UpdateSpark1(node);
    EXPECT_EQ(uint16_t(node->command), framework::kTaskCommandEnd);
}

TEST_F(SparkTest, FamilyTwoRisesByTwoStepsAroundTheSwitch) {
    GuestPtr<TaskNode> node = LooseNode();
    HudElements()->sparkTextureSlot2 = set2_.Address();
    position_->w = 1.0f;
    SetUpSpark2(node, set2_, position_, 0, 4.0f);
    const SparkSprite& s = *SparkOf(node);
    const SparkFamilyImageData& k = g_sparkImageData.family[1];
    const float size = 4.0f;  // origin w x P below 1.0: the divisor is raised to 1.0
    float y = s.entry.offset[1];
    struct Step {
        float progress, fall;
    } steps[] = {{0.25f, k.riseStep}, {0.5f, k.riseStep}, {0.75f, k.riseStepB}, {1.0f, k.riseStepB}};
    for (const Step& st : steps) {
        UpdateSpark2(node);
        EXPECT_EQ(float(node->float48), st.progress);
        EXPECT_FLOAT_EQ(float(s.entry.base[1]), std::bit_cast<float>(uint32_t(s.indexOrSize)) * st.progress);
        y = y - st.fall;
        EXPECT_FLOAT_EQ(float(s.entry.offset[1]), y) << st.progress;
    }
    EXPECT_NEAR(std::bit_cast<float>(uint32_t(s.indexOrSize)), size, 1e-5f);
    HudElements()->sparkTextureSlot2 = 0u;
    UpdateSpark2(node);
    EXPECT_EQ(uint16_t(node->command), framework::kTaskCommandEnd) << "the emptied slot ends it";
}

}  // namespace
