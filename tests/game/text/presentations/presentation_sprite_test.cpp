// The presentation sprite: its creation from a record, the plain sprite's
// centre form, the per-frame move, the alpha ramp, the lifetime and the clip.
#include <vector>

#include "game/framework/task.h"
#include "game/text/presentations/presentation_data.h"
#include "game/text/presentations/presentation_sprite.h"
#include "../element_fixture.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;

namespace {

class PresentationSpriteTest : public game::text::testing::ElementTest {
protected:
    PresentationSpriteTest() {
        g_presentationSpriteImageData = PresentationSpriteImageData{640.0f, 480.0f, 16.0f, 3.0f, 0.5f};
        parent_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = parent_;
    }
    ~PresentationSpriteTest() override { g_presentationSpriteImageData = PresentationSpriteImageData{}; }

    GuestPtr<TimelineRecord> Record(float x, float y, float z, float vx, float vy, float vz, int32_t lifetime) {
        GuestPtr<TimelineRecord> r(Alloc(sizeof(TimelineRecord)));
        r->word3 = lifetime;
        const float f[6] = {x, y, z, vx, vy, vz};
        for (int i = 0; i < 6; ++i) r->f[i] = f[i];
        return r;
    }
    // No holder: the texture is 32 x 32.
    GuestPtr<PresentationSprite> Create(uint32_t clipped, int32_t lifetime = 0, float vx = 0.0f, float vy = 0.0f) {
        return CreatePresentationSprite(Record(100.0f, 50.0f, 0.25f, vx, vy, 0.5f, lifetime), nullptr, 3, clipped);
    }
    static float Alpha(GuestPtr<PresentationSprite> s) { return LoadFloat(SpriteAlphaAddress(s)); }

    GuestPtr<TaskNode> parent_;
};

TEST_F(PresentationSpriteTest, AClippedSpriteStartsTransparentWithTheWholeTexture) {
    GuestPtr<PresentationSprite> s = Create(1, 4);
    ASSERT_TRUE(s);
    const PresentationSprite& p = *s;
    const TaskNode& node = *GuestPtr<TaskNode>(s.Address());
    EXPECT_EQ(uint16_t{node.flags} & framework::kTaskKindMask, kSpriteFlagsClipped);
    EXPECT_EQ(node.parent.Address(), parent_.Address());
    EXPECT_EQ(node.descriptor.Address(), text::kSpriteDescriptorAddress);
    EXPECT_EQ(framework::TaskSlotRoutine(node, 1), GUEST_ADDRESS_OF(UpdatePresentationSprite));
    EXPECT_EQ(int32_t{p.textureWidth}, 32);
    EXPECT_EQ(int32_t{p.textureHeight}, 32);
    EXPECT_EQ(float{p.x}, 100.0f);
    EXPECT_EQ(float{p.y}, 50.0f);
    EXPECT_EQ(float{p.width}, 32.0f);
    EXPECT_EQ(float{p.clipRight}, 640.0f);
    EXPECT_EQ(float{p.clipBottom}, 480.0f);
    EXPECT_EQ(uint32_t{p.elementWord1}, 7u);
    EXPECT_EQ(uint16_t{p.quadCount}, 1u);
    EXPECT_EQ(p.entries.Address(), s.Address() + 0x70);
    EXPECT_EQ(p.vertices.Address(), s.Address() + 0x100);
    EXPECT_EQ(p.textures.Address(), 0u) << "no holder: the texture stays unset";
    EXPECT_EQ(float{p.corners[kBottomRight].u}, 1.0f);
    EXPECT_EQ(float{p.corners[kBottomRight].v}, 1.0f);
    EXPECT_EQ(float{p.corners[kTopLeft].one}, 1.0f);
    EXPECT_EQ(Alpha(s), 0.0f);
    EXPECT_EQ(float{p.entry.base[2]}, 0.25f);
    EXPECT_EQ(p.entry.modeBits & 0xC0, 0xC0);
    EXPECT_EQ(p.lifetimeFlag, 1);
    EXPECT_EQ(float{p.depthVelocity}, 0.5f);
}

TEST_F(PresentationSpriteTest, APlainSpriteKeepsTheEntrysCentreForm) {
    GuestPtr<PresentationSprite> s = Create(0);
    ASSERT_TRUE(s);
    EXPECT_EQ(uint16_t{GuestPtr<TaskNode>(s.Address())->flags} & framework::kTaskKindMask, kSpriteFlagsPlain);
    // S0 16: half 8; K1 3; K2 0.5.
    EXPECT_EQ(float{s->entry.widthA}, 8.0f);
    EXPECT_EQ(float{s->entry.base[0]}, 108.0f);
    EXPECT_EQ(float{s->x}, 108.0f);
    EXPECT_EQ(float{s->y}, 74.0f);
    EXPECT_EQ(float{s->width}, 16.0f);
    EXPECT_EQ(float{s->height}, 16.0f);
    UpdatePresentationSprite(s);
    EXPECT_EQ(float{s->entry.base[1]}, 74.0f);
    EXPECT_EQ(float{s->entry.widthA}, 16.0f) << "the update copies the fields into the entry";
    EXPECT_EQ(s->entry.enabled, 1);
}

// A lifetime of n ends the sprite in its (n + 1)-th update; 0 never.
TEST_F(PresentationSpriteTest, Lifetimes) {
    for (int32_t lifetime : {0, 1, 4}) {
        SCOPED_TRACE(lifetime);
        GuestPtr<PresentationSprite> s = Create(1, lifetime);
        int updates = 0;
        while (GuestPtr<TaskNode>(s.Address())->command == 0u && updates < 50) {
            UpdatePresentationSprite(s);
            ++updates;
        }
        EXPECT_EQ(updates, lifetime == 0 ? 50 : lifetime + 1);
        EXPECT_EQ(s->lifetimeFlag, lifetime >= 1 ? 1 : 0);
    }
}

TEST_F(PresentationSpriteTest, TheRampStopsAtItsBoundsAndTheSpriteMoves) {
    struct Case {
        float start, step;
        int32_t frames;
        float after;
    };
    const Case cases[] = {
        {0.0f, 0.25f, 8, 1.0f}, {1.0f, -0.5f, 5, 0.0f}, {0.5f, 0.125f, 2, 0.75f}, {0.5f, 0.25f, 0, 0.5f}};
    for (const Case& c : cases) {
        GuestPtr<PresentationSprite> s = Create(1, 0, 2.0f, -1.0f);
        StoreFloat(SpriteAlphaAddress(s), c.start);
        GuestPtr<TaskNode>(s.Address())->float48 = c.step;
        s->alphaFramesLeft = c.frames;
        for (int i = 0; i < 10; ++i) UpdatePresentationSprite(s);
        EXPECT_EQ(Alpha(s), c.after);
        EXPECT_EQ(int32_t{s->alphaFramesLeft}, 0);
        EXPECT_EQ(float{s->x}, 120.0f);
        EXPECT_EQ(float{s->y}, 40.0f);
        EXPECT_EQ(float{s->entry.base[2]}, 5.25f);
    }
}

struct ClipCase {
    const char* what;
    float x, y, w, h;
    uint8_t visible;
    float cx, cy, hw, hh;  // the entry's centre form
    float u0, u1, v0, v1;  // texture coordinates (texture 32 x 32)
};

TEST_F(PresentationSpriteTest, ClipsOnEachEdge) {
    // Clip rectangle 10..74 x 20..84.
    const ClipCase cases[] = {
        {"inside", 20, 30, 32, 32, 1, 36, 46, 16, 16, 0, 1, 0, 1},
        {"left", 2, 30, 32, 32, 1, 22, 46, 12, 16, 0.25f, 1, 0, 1},
        {"right", 58, 30, 32, 32, 1, 66, 46, 8, 16, 0, 0.5f, 0, 1},
        {"top", 20, 12, 32, 32, 1, 36, 32, 16, 12, 0, 1, 0.25f, 1},
        {"bottom", 20, 68, 32, 32, 1, 36, 76, 16, 8, 0, 1, 0, 0.5f},
        {"past the right", 80, 30, 32, 32, 0, 77, 46, -3, 16, 0, -0.1875f, 0, 1},
        {"past the bottom", 20, 90, 32, 32, 0, 36, 87, 16, -3, 0, 1, 0, -0.1875f},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        GuestPtr<PresentationSprite> s = Create(1);
        s->clipLeft = 10.0f;
        s->clipRight = 74.0f;
        s->clipTop = 20.0f;
        s->clipBottom = 84.0f;
        ClipPresentationSprite(s, c.x, c.y, c.w, c.h, 0.0f, 0.0f);
        EXPECT_EQ(s->entry.enabled, c.visible);
        EXPECT_EQ(float{s->entry.base[0]}, c.cx);
        EXPECT_EQ(float{s->entry.base[1]}, c.cy);
        EXPECT_EQ(float{s->entry.widthA}, c.hw);
        EXPECT_EQ(float{s->entry.heightA}, c.hh);
        EXPECT_EQ(float{s->corners[kTopLeft].u}, c.u0);
        EXPECT_EQ(float{s->corners[kBottomRight].u}, c.u1);
        EXPECT_EQ(float{s->corners[kTopRight].v}, c.v0);
        EXPECT_EQ(float{s->corners[kBottomLeft].v}, c.v1);
    }
}

// A sprite that moves past its clip rectangle turns invisible and keeps moving.
TEST_F(PresentationSpriteTest, AMovingSpriteLeavesItsRectangleAndKeepsRunning) {
    GuestPtr<PresentationSprite> s = Create(1, 0, 100.0f, 0.0f);
    s->clipRight = 320.0f;
    std::vector<int> visible;
    for (int i = 0; i < 4; ++i) {
        UpdatePresentationSprite(s);
        visible.push_back(s->entry.enabled);
    }
    EXPECT_EQ(visible, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(float{s->x}, 500.0f);
    EXPECT_EQ(GuestPtr<TaskNode>(s.Address())->command, 0u);
}

TEST_F(PresentationSpriteTest, AFullPoolCreatesNothing) {
    while (framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) {}
    EXPECT_FALSE(Create(1));
}

}  // namespace
