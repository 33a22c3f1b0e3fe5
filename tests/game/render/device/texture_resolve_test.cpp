#include "game/render/device/texture_resolve.h"

#include <array>
#include <vector>

#include "device_fixture.h"
#include "game/render/device/render_target.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using guest::testing::FakeRoutine;
using R = GuestPtr<TextureResource>;
using T = GuestPtr<RenderTargetObject>;
using Rect4 = std::array<uint32_t, 4>;

constexpr uint32_t kColour = 3;

class TextureResolveTest : public DeviceTest {
protected:
    TextureResolveTest() {
        Activate();
        SetClearDepth(w(), 0.25f);
        d3d::ClearLog();
    }

    // A resource of `width` x `height` texels of `texel` bytes with memory.
    R NewResource(uint32_t width, uint32_t height, uint32_t code, uint32_t texel = 4) {
        R r(Alloc(sizeof(TextureResource)));
        r->header = Alloc(d3d::kTextureHeaderSize);
        r->rowPitch = (width * texel + 31) & ~31u;
        r->memory = Alloc(r->rowPitch * height);
        r->width = static_cast<uint16_t>(width);
        r->height = static_cast<uint16_t>(height);
        r->bytesPerTexel = static_cast<uint8_t>(texel);
        r->formatCode = code;
        return r;
    }
    GuestAddress NewObject(R resource) {
        GuestPtr<TextureObject> t(Alloc(sizeof(TextureObject)));
        t->valid = 1;
        t->resource = resource.Address();
        return t.Address();
    }
    // An open pass of a target, banded into `tiles` bands of 256 rows when
    // non-zero.
    T OpenTarget(uint32_t width, uint32_t height, uint32_t tiles, uint32_t multisample = 0) {
        T t(Alloc(sizeof(RenderTargetObject)));
        t->base.valid = 1;
        t->base.resource = NewResource(width, height, kColour).Address();
        t->multisample = multisample;
        if (tiles != 0) {
            GuestPtr<TargetTilePlan> plan(Alloc(sizeof(TargetTilePlan)));
            plan->tileCount = tiles;
            for (uint32_t i = 0; i < tiles; ++i) {
                plan->rects[i][0] = 0;
                plan->rects[i][1] = 256 * i;
                plan->rects[i][2] = width;
                plan->rects[i][3] = std::min(256 * (i + 1), height);
            }
            t->tilePlan = plan;
        }
        w()->currentRenderTarget = t.Address();
        return t;
    }

    struct Resolved {
        uint64_t flags;
        Rect4 rect;
        GuestAddress destination;
        bool hasPoint;
        std::array<uint32_t, 2> point;
        float depth;
        bool operator==(const Resolved&) const = default;
    };
    static std::vector<Resolved> Resolves() {
        std::vector<Resolved> out;
        for (const d3d::ResolveRecord& c : d3d::Resolves()) {
            out.push_back({c.flags,
                           {c.rect[0], c.rect[1], c.rect[2], c.rect[3]},
                           c.destination,
                           c.hasPoint,
                           {c.point[0], c.point[1]},
                           c.clearDepth});
        }
        return out;
    }
};

TEST_F(TextureResolveTest, FrameResolvesColourAndDepth) {
    R colour = NewResource(256, 128, kColour);
    R depth = NewResource(256, 128, kFormatCodeDepth);
    EXPECT_EQ(ResolveToTexture(colour, 8, 4, 100, 50), 1u);
    EXPECT_EQ(ResolveToTexture(depth, 0, 0, 256, 128), 1u);
    std::vector<Resolved> r = Resolves();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (Resolved{0, {8, 4, 108, 54}, colour->header, false, {0, 0}, 0.0f}));
    EXPECT_EQ(r[1], (Resolved{4, {0, 0, 256, 128}, depth->header, false, {0, 0}, 0.25f}));
}

TEST_F(TextureResolveTest, RectanglesAreClippedToTheDestination) {
    R colour = NewResource(256, 128, kColour);
    ResolveToTexture(colour, 200, 100, 100, 100);
    ResolveToTexture(colour, 300, 0, 10, 10);  // wholly outside: nothing
    ResolveToTexture(colour, 0, 0, 0, 10);     // empty: nothing
    std::vector<Resolved> r = Resolves();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].rect, (Rect4{200, 100, 256, 128}));
}

TEST_F(TextureResolveTest, UntiledPassDepthFlagsFollowMultisampling) {
    struct Case {
        uint32_t code, multisample;
        uint64_t flags;
    };
    const Case cases[] = {{kColour, 0, 0}, {kColour, 2, 0}, {kFormatCodeDepth, 0, 4}, {kFormatCodeDepth, 1, 20}};
    for (const Case& c : cases) {
        d3d::Reset();
        ASSERT_EQ(d3d::D3DCreateDevice(0, 1, 0, 1, 0, w().Address() + 16), d3d::kOk);
        OpenTarget(512, 512, 0, c.multisample);
        R r = NewResource(512, 512, c.code);
        ResolveToTexture(r, 0, 0, 64, 64);
        std::vector<Resolved> out = Resolves();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].flags, c.flags) << c.code << " " << c.multisample;
        EXPECT_EQ(out[0].depth, 0.25f);  // the pass's depth, colour or not
        EXPECT_FALSE(out[0].hasPoint);
    }
}

TEST_F(TextureResolveTest, FullCaptureOfABandedTargetResolvesEachBand) {
    OpenTarget(1280, 720, 3, 2);
    R r = NewResource(1280, 720, kColour);
    ResolveToTexture(r, 0, 0, 1280, 720);
    std::vector<Resolved> out = Resolves();
    ASSERT_EQ(out.size(), 3u);
    const Rect4 bands[3] = {{0, 0, 1280, 256}, {0, 256, 1280, 512}, {0, 512, 1280, 720}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].rect, bands[i]);
        EXPECT_TRUE(out[i].hasPoint);
        EXPECT_EQ(out[i].point, (std::array<uint32_t, 2>{0, 256 * i}));
        EXPECT_EQ(out[i].flags, 0u);
    }
}

// The smaller rectangle of a banded pass is copied from the target's own
// texture to the destination's top-left corner.
TEST_F(TextureResolveTest, SmallerCaptureOfABandedTargetCopiesTexels) {
    T target = OpenTarget(64, 600, 3);
    R source(target->base.resource);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 64; ++x) Store32(source->memory + y * source->rowPitch + 4 * x, y << 16 | x);
    R r = NewResource(16, 16, kColour);
    ResolveToTexture(r, 10, 300, 5, 3);
    EXPECT_TRUE(Resolves().empty());
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            uint32_t expected = x < 5 && y < 3 ? (300 + y) << 16 | (10 + x) : 0;
            EXPECT_EQ(Load32(r->memory + y * r->rowPitch + 4 * x), expected) << x << "," << y;
        }
}

TEST_F(TextureResolveTest, CpuCopyCasesThatCopyNothing) {
    struct Case {
        const char* label;
        uint32_t x, y, width, height, texel;
    };
    const Case cases[] = {
        {"width 0", 0, 0, 0, 4, 4},
        {"texel sizes differ", 0, 0, 4, 4, 2},
        {"outside the target", 70, 0, 4, 4, 4},
    };
    for (const Case& c : cases) {
        OpenTarget(64, 600, 3);
        R source(GuestPtr<RenderTargetObject>(w()->currentRenderTarget)->base.resource);
        std::memset(HostPtr(source->memory), 0x5A, source->rowPitch * 600);
        R r = NewResource(16, 16, kColour, c.texel);
        ResolveToTexture(r, c.x, c.y, c.width, c.height);
        for (uint32_t i = 0; i < r->rowPitch * 16; ++i) ASSERT_EQ(Load8(r->memory + i), 0) << c.label;
    }
}

TEST_F(TextureResolveTest, CpuCopyIsClippedToBothTextures) {
    T target = OpenTarget(64, 600, 3);
    R source(target->base.resource);
    std::memset(HostPtr(source->memory), 0x77, source->rowPitch * 600);
    R r = NewResource(4, 4, kColour);
    GuestAddress after = Alloc(64);
    ResolveToTexture(r, 60, 596, 40, 40);  // 4 x 4 left in the target, 4 x 4 fit the destination
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(Load32(r->memory + y * r->rowPitch + 4 * x), 0x77777777u);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(Load8(after + i), 0) << i;
}

TEST_F(TextureResolveTest, DepthCaptureCopiesFromTheTargetsDepthTexture) {
    T target = OpenTarget(64, 600, 3);
    R depthCopy = NewResource(64, 600, kFormatCodeDepth);
    std::memset(HostPtr(depthCopy->memory), 0x33, depthCopy->rowPitch * 600);
    target->depthCopy = NewObject(depthCopy);
    R r = NewResource(8, 8, kFormatCodeDepth);
    ResolveToTexture(r, 0, 0, 2, 2);
    EXPECT_EQ(Load32(r->memory), 0x33333333u);
    EXPECT_EQ(Load32(r->memory + 8), 0u);
}

TEST_F(TextureResolveTest, ObjectsAndTheViewport) {
    R r = NewResource(1280, 720, kColour);
    GuestAddress object = NewObject(r);
    SetViewportRect(w(), 16, 8, 320, 200, 0);
    EXPECT_EQ(CaptureViewportToTexture(object), 1u);
    EXPECT_EQ(ResolveIntoTextureObject(object, 1, 2, 3, 4), 1u);
    std::vector<Resolved> out = Resolves();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rect, (Rect4{16, 8, 336, 208}));
    EXPECT_EQ(out[1].rect, (Rect4{1, 2, 4, 6}));

    GuestPtr<TextureObject>(object)->valid = 0;
    EXPECT_EQ(CaptureViewportToTexture(object), 0u);
    EXPECT_EQ(ResolveIntoTextureObject(object, 1, 2, 3, 4), 0u);
    GuestPtr<TextureObject>(object)->valid = 1;
    GuestPtr<TextureObject>(object)->resource = 0;
    EXPECT_EQ(ResolveIntoTextureObject(object, 1, 2, 3, 4), 0u);
    EXPECT_EQ(Resolves().size(), 2u);
}

}  // namespace
}  // namespace game::render::device_testing
