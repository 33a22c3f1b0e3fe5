// Passes into render targets on the recording device, over real targets,
// textures and the shader registry, with the screen quad's primitive faked.
#include <gtest/gtest.h>

#include <vector>

#include "../frame/frame_fakes.h"
#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/render_target.h"
#include "game/render/device/render_target_pass.h"
#include "texture_fixture.h"

namespace game::render::device_testing {
namespace {

using T = GuestPtr<RenderTargetObject>;

constexpr uint32_t kColourCode = 17;
constexpr uint32_t kCubeCode = 3;

class RenderTargetPassTest : public TextureTest {
protected:
    RenderTargetPassTest() {
        Store32(image::kFormatCodeTable + 4 * kColourCode, 0x18280186);
        Store32(image::kFormatCodeTable + 4 * kCubeCode, 0x18280186);
        Store32(image::kFormatCodeTable + 4 * kFormatCodeDepth, 0x1A220197);
        StoreFloat(image::kTileCountEstimate, 1.0e-7f);
        Store32(image::kRenderTargetClass + 4, GUEST_ADDRESS_OF(DeleteRenderTarget));
        Store32(image::kRenderTargetClass + 12, GUEST_ADDRESS_OF(TextureDestructBase));
        Activate();
        SetViewportRect(w(), 0, 0, 1280, 720, 0);
        SetClearDepth(w(), 0.5f);
        // The screen quad as the device set-up makes it.
        quad_ = fakes_.MakePrimitive(4, kVertexFormatScreenTextured, 1);
        quad_->primitiveType = kPrimitiveTriangleStrip;
        w()->screenQuad = quad_.Address();
        savedColour_ = d3d::D3DCreateSurface(1280, 720, 0x18280186, 0, 0);
        savedDepth_ = d3d::D3DCreateSurface(1280, 720, 0x1A220197, 0, 0);
        d3d::D3DSetRenderTarget(d3d::Device(), 0, savedColour_);
        d3d::D3DSetDepthStencilSurface(d3d::Device(), savedDepth_);
    }

    T NewTarget(uint32_t width, uint32_t height, uint32_t code, uint8_t depthCopy, uint32_t kind,
                uint32_t multisample) {
        T t(platform::OperatorNew(sizeof(RenderTargetObject)));
        RenderTargetConstruct(t);
        EXPECT_EQ(CreateRenderTarget(t, width, height, code, depthCopy, kind, multisample), 1u);
        d3d::ClearLog();
        return t;
    }
    static GuestAddress HeaderOf(GuestAddress object) { return GetTextureBaseResource(object); }
    std::vector<d3d::ResolveRecord> Resolves() const {
        return {d3d::Resolves().begin() + static_cast<long>(resolvesBefore_), d3d::Resolves().end()};
    }
    void Mark() { resolvesBefore_ = d3d::Resolves().size(); }

    FrameFakes fakes_{[this](uint32_t size) { return Alloc(size); }, w()};
    GuestPtr<PrimitiveObject> quad_;
    GuestAddress savedColour_ = 0, savedDepth_ = 0;
    size_t resolvesBefore_ = 0;
};

TEST_F(RenderTargetPassTest, AColourPassResolvesOnceAndPutsTheSurfacesBack) {
    T t = NewTarget(256, 128, kColourCode, 0, 1, 0);
    Mark();
    EXPECT_EQ(BeginRenderTarget(t, 0, 0, 0), 1u);
    EXPECT_EQ(t->passOpen, 1);
    EXPECT_EQ(w()->currentRenderTarget, t.Address());
    EXPECT_EQ(t->savedColour, savedColour_);
    EXPECT_EQ(t->savedDepth, savedDepth_);
    EXPECT_EQ(d3d::State().renderTargets[0], t->surface);
    EXPECT_EQ(d3d::State().depthStencil, t->depthSurface);
    EXPECT_TRUE(d3d::CallsNamed("D3DBeginTiling").empty());
    EXPECT_TRUE(fakes_.draws.empty());

    EXPECT_EQ(EndRenderTarget(t), 1u);
    std::vector<d3d::ResolveRecord> r = Resolves();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].flags, 0u);
    EXPECT_FALSE(r[0].hasRect);
    EXPECT_EQ(r[0].destination, HeaderOf(t.Address()));
    EXPECT_EQ(r[0].clearDepth, 0.5f);
    EXPECT_EQ(d3d::State().renderTargets[0], savedColour_);
    EXPECT_EQ(d3d::State().depthStencil, savedDepth_);
    EXPECT_EQ(w()->currentRenderTarget, 0u);
    EXPECT_EQ(t->passOpen, 0);
    EXPECT_EQ(d3d::State().viewport.width, 1280u);
}

TEST_F(RenderTargetPassTest, TheFrameTargetIsResolvedBandByBand) {
    T t = NewTarget(1280, 720, kColourCode, 1, 1, 2);
    ASSERT_EQ(t->tilePlan->tileCount, 3u);
    Mark();
    BeginRenderTarget(t, 0, 0, 0);
    std::vector<d3d::Call> begin = d3d::CallsNamed("D3DBeginTiling");
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0].args[1], 3u);
    EXPECT_EQ(begin[0].args[3], w().Address() + offsetof(RenderDeviceWrapper, clearColour));
    EXPECT_EQ(d3d::CallsNamed("D3DTilingStepA").size(), 1u);
    EXPECT_TRUE(d3d::CallsNamed("D3DSetTilePredication").empty());

    EndRenderTarget(t);
    std::vector<d3d::ResolveRecord> r = Resolves();
    ASSERT_EQ(r.size(), 6u);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].flags, 20u);  // the depth copy, multisampled
        EXPECT_EQ(r[i].destination, HeaderOf(t->depthCopy));
        EXPECT_EQ(r[3 + i].flags, 0u);
        EXPECT_EQ(r[3 + i].destination, HeaderOf(t.Address()));
        for (const auto& rec : {r[i], r[3 + i]}) {
            EXPECT_EQ(rec.rect[1], 256u * i);
            EXPECT_EQ(rec.point[0], 0u);
            EXPECT_EQ(rec.point[1], 256u * i);
        }
    }
    std::vector<d3d::Call> end = d3d::CallsNamed("D3DEndTiling");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].ArgFloat(4), 1.0f);
    EXPECT_TRUE(d3d::CallsNamed("D3DTiledMultisampleStep").empty());
}

TEST_F(RenderTargetPassTest, ADepthTargetDrawsNoColour) {
    T t = NewTarget(256, 256, kFormatCodeDepth, 0, 1, 0);
    Mark();
    BeginRenderTarget(t, 0, 0, 0);
    EXPECT_EQ(d3d::State().renderTargets[0], 0u);
    EXPECT_EQ(d3d::State().depthStencil, t->surface);
    EXPECT_EQ(d3d::State().colorWriteMask, 0u);
    EndRenderTarget(t);
    ASSERT_EQ(Resolves().size(), 1u);
    EXPECT_EQ(Resolves()[0].flags, 4u);
}

TEST_F(RenderTargetPassTest, CopyModeThreeDrawsColourThenDepthAndRestoresTheQuad) {
    T t = NewTarget(256, 128, kColourCode, 1, 1, 0);
    ShaderTableWatch& shaders = fakes_.shaders;
    GuestAddress key = AddShaderByName(sp(), 1, 0, 0, PlaceString("FrameCopyPS"));
    std::memcpy(w()->frameCopyShaderKey, HostPtr(key), 16);
    const size_t before = d3d::Draws().size();
    BeginRenderTarget(t, 0, 0, 3);
    // The colour comes in through a material pass over the target's texture,
    // the depth through a plain draw of the depth copy.
    ASSERT_EQ(fakes_.draws.size(), 1u);
    EXPECT_EQ(fakes_.draws[0].texture, t.Address());
    ASSERT_EQ(d3d::Draws().size(), before + 2);
    EXPECT_EQ(GuestPtr<TextureEntry>(quad_->material.base.linkEntry)->texture.Address(), t->depthCopy);
    const d3d::Mirrors& depthDraw = d3d::Draws().back().state;
    EXPECT_EQ(depthDraw.zEnable, 1u);  // depth test and write on, no colour
    EXPECT_EQ(depthDraw.zWriteEnable, 1u);
    EXPECT_EQ(depthDraw.colorWriteMask, 0u);
    const d3d::Mirrors& colourDraw = d3d::Draws()[before].state;
    EXPECT_EQ(colourDraw.zEnable, 0u);
    EXPECT_NE(colourDraw.zFunc, depthDraw.zFunc);  // function always for the depth
    // The copy-in pixel shader was bound by its key for the depth draw.
    EXPECT_EQ(sp()->currentPixel.Address(), key - 16);
    EXPECT_EQ(shaders.Since("D3DSetPixelShader").size(), 1u);
    EXPECT_EQ(quad_->byte065, 0);
    EXPECT_EQ(quad_->byte066, 0);
    EXPECT_EQ(quad_->word068, 4u);
    for (uint8_t c : quad_->colourWrite) EXPECT_EQ(c, 1);
    EndRenderTarget(t);
}

TEST_F(RenderTargetPassTest, CubeTargetsResolveIntoTheFaceGiven) {
    T cube = NewTarget(64, 64, kCubeCode, 0, 3, 0);
    BeginRenderTarget(cube, 4, 0, 0);
    EndRenderTarget(cube);
    std::vector<d3d::Call> r = d3d::CallsNamed("D3DResolve");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].args[5], 4u);
    T flat = NewTarget(64, 64, kColourCode, 0, 1, 0);
    BeginRenderTarget(flat, 4, 0, 0);
    EndRenderTarget(flat);
    r = d3d::CallsNamed("D3DResolve");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].args[5], 0u);
}

TEST_F(RenderTargetPassTest, TwoSampleTargetsOfTwoBandsTakeTheMultisampleStep) {
    std::vector<uint32_t> seen;
    for (uint32_t height : {700u, 1000u}) {
        T t = NewTarget(1280, height, kColourCode, 0, 1, 1);
        ASSERT_TRUE(t->tilePlan) << height;
        uint32_t bands = t->tilePlan->tileCount;
        seen.push_back(bands);
        BeginRenderTarget(t, 0, 0, 0);
        EndRenderTarget(t);
        EXPECT_EQ(d3d::CallsNamed("D3DTiledMultisampleStep").size(), bands <= 2 ? 1u : 0u) << bands;
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 3}));
}

}  // namespace
}  // namespace game::render::device_testing
