#include "game/records/image_constants.h"
#include "game/render/device/render_target.h"

#include <array>
#include <cstring>
#include <vector>

#include "texture_fixture.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using guest::testing::FakeRoutine;
using T = GuestPtr<RenderTargetObject>;
using R = GuestPtr<TextureResource>;

constexpr uint32_t kTargetColourCode = 17;
constexpr uint32_t kTargetColourFormat = 0x18280186;
constexpr uint32_t kDepthFormat = 0x1A220197;

// Targets on the recording device over the real texture objects and
// resources.
class RenderTargetTest : public TextureTest {
protected:
    RenderTargetTest() {
        Store32(image::kFormatCodeTable + 4 * kTargetColourCode, kTargetColourFormat);
        Store32(image::kFormatCodeTable + 4 * kFormatCodeDepth, kDepthFormat);
        StoreFloat(image::kTileCountEstimate, 1.0e-7f);
        // The target class: slot 1 deletes, slot 3 releases before a creation.
        Store32(image::kRenderTargetClass + 4, GUEST_ADDRESS_OF(DeleteRenderTarget));
        Store32(image::kRenderTargetClass + 12, release_.address());
    }

    T NewTarget() {
        T t(platform::OperatorNew(sizeof(RenderTargetObject)));
        std::memset(HostPtr(t.Address()), 0xEE, sizeof(RenderTargetObject));
        RenderTargetConstruct(t);
        return t;
    }

    static std::array<uint32_t, 4> Rect(T t, uint32_t i) {
        const auto& r = t->tilePlan->rects[i];
        return {r[0], r[1], r[2], r[3]};
    }

    FakeRoutine<void(GuestAddress)> release_{0x82FF0408};
};

TEST_F(RenderTargetTest, ConstructClearsTheTargetFields) {
    T t = NewTarget();
    EXPECT_EQ(t->base.classWord, image::kRenderTargetClass);
    EXPECT_EQ(t->base.minFilter, 2u);  // the texture object's defaults
    EXPECT_EQ(t->depthCopyRequest, 0);
    EXPECT_EQ(t->face, 0);
    EXPECT_EQ(t->savedColour, 0u);
    EXPECT_EQ(t->savedDepth, 0u);
    EXPECT_EQ(t->surface, 0u);
    EXPECT_EQ(t->depthSurface, 0u);
    EXPECT_FALSE(t->tilePlan);
    EXPECT_EQ(t->depthCopy, 0u);
    EXPECT_EQ(t->passOpen, 0);
    EXPECT_EQ(t->preserveMode, 0u);
    EXPECT_EQ(t->multisample, 0xEEEEEEEEu);  // first written by the creation
}

TEST_F(RenderTargetTest, FrameTargetIsDrawnInThreeBands) {
    T t = NewTarget();
    ASSERT_EQ(CreateRenderTarget(t, 1280, 720, kTargetColourCode, 1, 1, 2), 1u);
    EXPECT_EQ(release_.callCount(), 1u);
    R r(t->base.resource);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->refCount, 1u);
    EXPECT_EQ(IsTextureResourceRegistered(manager(), r), 1u);
    EXPECT_EQ(mgr()->resources.count, 1u);
    EXPECT_EQ(r->kind, 1u);
    EXPECT_EQ(r->width, 1280);
    EXPECT_EQ(r->height, 720);
    EXPECT_EQ(r->formatCode, kTargetColourCode);
    EXPECT_EQ(Load32(r->header + d3d::kTextureFormat), kTargetColourFormat);
    EXPECT_EQ(t->multisample, 2u);
    EXPECT_EQ(t->depthCopyRequest, 1);
    EXPECT_EQ(t->base.valid, 1);

    ASSERT_TRUE(t->tilePlan);
    EXPECT_EQ(t->tilePlan->tileCount, 3u);
    EXPECT_EQ(t->tilePlan->tileWidth, 1280u);
    EXPECT_EQ(t->tilePlan->tileHeight, 256u);
    EXPECT_EQ(t->tilePlan->flags, 0u);
    EXPECT_EQ(t->tilePlan->word0C, 2u);
    EXPECT_EQ(Rect(t, 0), (std::array<uint32_t, 4>{0, 0, 1280, 256}));
    EXPECT_EQ(Rect(t, 1), (std::array<uint32_t, 4>{0, 256, 1280, 512}));
    EXPECT_EQ(Rect(t, 2), (std::array<uint32_t, 4>{0, 512, 1280, 720}));

    GuestAddress colour = t->surface;
    GuestAddress depth = t->depthSurface;
    ASSERT_NE(colour, 0u);
    ASSERT_NE(depth, 0u);
    EXPECT_EQ(Load32(colour + 20), 1280u);
    EXPECT_EQ(Load32(colour + 24), 256u);
    EXPECT_EQ(Load32(colour + 32), kTargetColourFormat);
    EXPECT_EQ(Load32(colour + 36), 2u);
    EXPECT_EQ(Load32(colour + d3d::kSurfaceBase), 0u);
    // 2560 x 512 samples: 2560 x 16 x 32 = 1,310,720, within the limit.
    EXPECT_EQ(Load32(colour + 44), 0u);
    EXPECT_EQ(Load32(depth + 32), kDepthFormat);
    EXPECT_EQ(Load32(depth + d3d::kSurfaceBase), d3d::D3DGetSurfaceTileCount(1280, 256, kTargetColourFormat, 2));
    EXPECT_EQ(Load32(depth + 44), 0u);

    GuestAddress copy = t->depthCopy;
    ASSERT_NE(copy, 0u);
    ASSERT_EQ(createTexture_.callCount(), 1u);
    EXPECT_EQ(createTexture_.calls()[0], std::make_tuple(copy, 1u, 1280u, 720u, kFormatCodeDepth, 1u));
    GuestPtr<TextureObject> c(copy);
    EXPECT_EQ(c->addressMode[0], 2u);
    EXPECT_EQ(c->addressMode[1], 2u);
    EXPECT_EQ(c->addressMode[2], 0u);
    EXPECT_EQ(c->minFilter, 1u);
    EXPECT_EQ(c->magFilter, 1u);
}

TEST_F(RenderTargetTest, BandCountRisesFromTheEstimate) {
    for (float estimate : {0.0f, 1.0e-9f, 1.0e-7f}) {
        StoreFloat(image::kTileCountEstimate, estimate);
        T t = NewTarget();
        ASSERT_EQ(CreateRenderTarget(t, 1280, 720, kTargetColourCode, 0, 1, 1), 1u) << estimate;
        ASSERT_TRUE(t->tilePlan) << estimate;
        EXPECT_EQ(t->tilePlan->tileCount, 2u) << estimate;
        EXPECT_EQ(t->tilePlan->tileHeight, 384u) << estimate;
        EXPECT_EQ(Rect(t, 0), (std::array<uint32_t, 4>{0, 0, 1280, 384}));
        EXPECT_EQ(Rect(t, 1), (std::array<uint32_t, 4>{0, 384, 1280, 720}));
        EXPECT_EQ(t->depthCopy, 0u);
    }
}

TEST_F(RenderTargetTest, TargetsThatFitAreDrawnInOnePiece) {
    struct Case {
        const char* label;
        uint32_t width, height, code;
        uint8_t depthCopy;
        uint32_t hierarchicalDepth;
        bool colourTarget;
    };
    const Case cases[] = {
        // 2048 x 16 x 64 = 2,097,152 > 1,843,200: no hierarchical depth.
        {"depth 2048 x 1024", 2048, 1024, kFormatCodeDepth, 1, 0xFFFFFFFF, false},
        // exactly 10 MiB
        {"colour 1280 x 1024", 1280, 1024, kTargetColourCode, 0, 0, true},
        {"colour 512 x 512", 512, 512, kTargetColourCode, 0, 0, true},
    };
    for (const Case& c : cases) {
        T t = NewTarget();
        ASSERT_EQ(CreateRenderTarget(t, c.width, c.height, c.code, c.depthCopy, 1, 0), 1u) << c.label;
        EXPECT_FALSE(t->tilePlan) << c.label;
        GuestAddress s = t->surface;
        ASSERT_NE(s, 0u) << c.label;
        EXPECT_EQ(Load32(s + 20), c.width) << c.label;
        EXPECT_EQ(Load32(s + 24), c.height) << c.label;
        EXPECT_EQ(Load32(s + 32), c.colourTarget ? kTargetColourFormat : kDepthFormat) << c.label;
        EXPECT_EQ(Load32(s + 44), c.hierarchicalDepth) << c.label;
        EXPECT_EQ(t->depthSurface != 0, c.colourTarget) << c.label;
        EXPECT_EQ(t->depthCopy, 0u) << c.label;  // never for a depth target
        EXPECT_EQ(t->base.valid, 1) << c.label;
    }
}

TEST_F(RenderTargetTest, TargetNeedingMoreBandsThanAPlanHoldsIsRefused) {
    StoreFloat(image::kTileCountEstimate, 0.0f);
    // Four samples of 1280 columns: 256 rows a band at most, 4000 rows need 16.
    T t = NewTarget();
    uint32_t liveBefore = crt::GetHeapStats().blocksInUse;
    EXPECT_EQ(CreateRenderTarget(t, 1280, 4000, kTargetColourCode, 1, 1, 2), 0u);
    EXPECT_FALSE(t->tilePlan);
    EXPECT_EQ(t->surface, 0u);
    EXPECT_EQ(t->depthSurface, 0u);
    EXPECT_EQ(t->depthCopy, 0u);
    EXPECT_EQ(t->base.valid, 0);
    EXPECT_TRUE(d3d::CallsNamed("D3DCreateSurface").empty());
    // Only the resource with its texture header and memory, released by the
    // destructor.
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, liveBefore + 3);

    // Fifteen bands still fit: 3840 rows.
    T fits = NewTarget();
    ASSERT_EQ(CreateRenderTarget(fits, 1280, 3840, kTargetColourCode, 0, 1, 2), 1u);
    EXPECT_EQ(fits->tilePlan->tileCount, 15u);
    EXPECT_EQ(Rect(fits, 14), (std::array<uint32_t, 4>{0, 3584, 1280, 3840}));
}

TEST_F(RenderTargetTest, TooWideForAnyBandIsRefusedWithoutLooping) {
    // 65535 columns with four samples: even 32 rows exceed the frame memory.
    T t = NewTarget();
    EXPECT_EQ(CreateRenderTarget(t, 65535, 64, kTargetColourCode, 0, 1, 2), 0u);
    EXPECT_EQ(t->base.valid, 0);
}

TEST_F(RenderTargetTest, DestructionReleasesEverythingAndDeleteHonoursTheFlag) {
    T t = NewTarget();
    ASSERT_EQ(CreateRenderTarget(t, 1280, 720, kTargetColourCode, 1, 1, 2), 1u);
    GuestAddress copy = t->depthCopy;
    GuestAddress colour = t->surface;
    GuestAddress depth = t->depthSurface;
    d3d::ClearLog();
    EXPECT_EQ(CallVirtual<GuestAddress>(t.Address(), kRenderTargetSlotDelete, 0u), t.Address());
    EXPECT_EQ(mgr()->resources.count, 0u);  // the resource's last reference went
    EXPECT_EQ(t->base.resource, 0u);
    ASSERT_EQ(deleteObject_.callCount(), 1u);
    EXPECT_EQ(deleteObject_.calls()[0], std::make_tuple(copy, 1u));
    std::vector<d3d::Call> released = d3d::CallsNamed("D3DResourceRelease");
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].args[0], colour);
    EXPECT_EQ(released[1].args[0], depth);
    EXPECT_FALSE(t->tilePlan);
    EXPECT_EQ(t->surface, 0u);
    EXPECT_EQ(t->depthSurface, 0u);
    EXPECT_EQ(t->depthCopy, 0u);
    EXPECT_EQ(t->base.classWord, image::kTextureObjectClass);

    // Flag bit 0 clear keeps the memory, set frees it.
    T other = NewTarget();
    uint32_t live = crt::GetHeapStats().blocksInUse;
    DeleteRenderTarget(other, 0);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, live);
    DeleteRenderTarget(other, 1);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, live - 1);
    EXPECT_EQ(crt::GetHeapStats().invalidFrees, 0u);
}

}  // namespace
}  // namespace game::render::device_testing
