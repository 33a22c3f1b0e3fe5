#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/primitives.h"
#include "game/render/device/textures.h"
#include "standins/graphics/xgraphics.h"
#include "standins/xapi/video_mode.h"
#include "../frame/frame_fakes.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using W = GuestPtr<RenderDeviceWrapper>;
using P = GuestPtr<PrimitiveObject>;
using guest::testing::FakeRoutine;

using Vertex = ScreenVertex;
using Draw = PrimitiveDraw;

// The device layer with its texture, primitive and shader neighbours faked.
class FrameCopyTest : public DeviceTest {
protected:
    FrameCopyTest() {
        xapi::ResetVideoMode();
        Store32(image::kFrameCopyShaderNameIndex, 0x44);
        std::memcpy(HostPtr(image::kFrameCopyShaderName), "FrameCopyPS", 12);
        // The set-up's caches without its camera: a 1280 x 720 back buffer.
        w()->backBufferWidth = 1280;
        w()->backBufferHeight = 720;
        SetViewportRect(w(), 0, 0, 1280, 720, 0);
        depthSurface_ =
            d3d::D3DCreateSurface(1280, 720, 0x1A220197, 0, Place(std::array<be<uint32_t>, 3>{0x200, 0, 0}));
        colourSurface_ = d3d::D3DCreateSurface(1280, 720, 0x18280186, 0, 0);
        d3d::D3DSetDepthStencilSurface(d3d::Device(), depthSurface_);
        d3d::ClearLog();
    }

    FrameFakes fakes_{[this](uint32_t size) { return Alloc(size); }, w()};
    FakeRoutine<void(GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>& createTexture_ =
        fakes_.createTexture;
    std::map<GuestAddress, GuestAddress>& headers_ = fakes_.headers;
    const FrameFakes::VertexView& vertices_ = fakes_.vertices;
    std::vector<Draw>& draws_ = fakes_.draws;
    std::vector<uint32_t> CreatedCodes() const { return fakes_.CreatedCodes(); }

    GuestAddress depthSurface_ = 0, colourSurface_ = 0;
};

TEST_F(FrameCopyTest, CopyTexturesTakeTheirFormatsAndSampling) {
    CreateFrameCopyResources(w());
    EXPECT_EQ(CreatedCodes(), (std::vector<uint32_t>{17, 5, 3}));
    const GuestAddress objects[3] = {w()->frameColourCopy, w()->frameDepthCopy, w()->frameDepthView};
    for (uint32_t i = 0; i < 3; ++i) {
        auto [self, kind, width, height, code, depth] = createTexture_.calls()[i];
        EXPECT_EQ(self, objects[i]);
        EXPECT_EQ(kind, 1u);
        EXPECT_EQ(width, 1280u);
        EXPECT_EQ(height, 720u);
        EXPECT_EQ(depth, 1u);
        GuestPtr<TextureObject> t(objects[i]);
        bool sampled = i != 1;
        EXPECT_EQ(t->minFilter, sampled ? 1u : 2u) << i;  // 2: the object's default
        EXPECT_EQ(t->magFilter, sampled ? 1u : 2u) << i;
        for (auto& mode : t->addressMode) EXPECT_EQ(mode, sampled ? 4u : 0u) << i;
    }
    // The two sampled copies have no mip levels to filter; the depth copy
    // keeps what its creation gave it.
    EXPECT_EQ(FrameFakes::LevelField(objects[0]), 0u);
    EXPECT_EQ(FrameFakes::LevelField(objects[1]), 1u);
    EXPECT_EQ(FrameFakes::LevelField(objects[2]), 0u);
}

TEST_F(FrameCopyTest, DepthViewReadsTheDepthCopysMemoryAsColour) {
    CreateFrameCopyResources(w());
    GuestAddress view = headers_.at(w()->frameDepthView);
    GuestAddress depth = headers_.at(w()->frameDepthCopy);
    EXPECT_EQ(Load32(view + d3d::kTextureFormat), 0x1A200186u);
    EXPECT_EQ(Load32(view + d3d::kTextureWidth), 1280u);
    EXPECT_EQ(Load32(view + d3d::kTextureHeight), 720u);
    EXPECT_EQ(Load32(view + d3d::kTextureLevels), 1u);
    EXPECT_EQ(Load32(view + d3d::kHeaderBase), Load32(depth + d3d::kHeaderBase));
    std::vector<d3d::Call> lock = d3d::CallsNamed("D3DLockTextureRect");
    ASSERT_EQ(lock.size(), 1u);
    EXPECT_EQ(lock[0].args[0], depth);
    EXPECT_EQ(lock[0].args[4], 16u);
    std::vector<d3d::Call> map = d3d::CallsNamed("D3DMapResourceRange");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].args[0], depth);
}

TEST_F(FrameCopyTest, ScreenQuadCoversTheViewport) {
    SetViewportRect(w(), 0, 0, 640, 360, 0);
    CreateFrameCopyResources(w());
    P quad(w()->screenQuad);
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->primitiveType, 6u);
    EXPECT_EQ(quad->word034, 0u);
    EXPECT_EQ(quad->byte065, 0);
    EXPECT_EQ(quad->byte066, 0);
    EXPECT_EQ(quad->capacity, 4u);
    EXPECT_EQ(quad->formatFlags, 0x28u);  // two-float positions, texture coordinates
    EXPECT_EQ(quad->vertexBufferMode, 1u);
    const std::vector<Vertex>& v = vertices_[quad.Address()];
    const float expected[4][4] = {{0, 0, 0, 0}, {640, 0, 1, 0}, {0, 360, 0, 1}, {640, 360, 1, 1}};
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
    }
}

struct StripCase {
    uint32_t width;
    uint32_t vertices;
    float quadWidth;
};

TEST_F(FrameCopyTest, DepthStripsShowNeighbouringStripsExchanged) {
    const StripCase cases[] = {{1280, 128, 40.0f}, {100, 8, 50.0f}, {160, 16, 40.0f}, {79, 0, 0.0f}};
    for (const StripCase& c : cases) {
        w()->frameColourCopy = 0;
        SetViewportRect(w(), 0, 0, c.width, 720, 0);
        CreateFrameCopyResources(w());
        P strips(w()->screenStrips);
        ASSERT_TRUE(strips);
        EXPECT_EQ(strips->primitiveType, 13u) << c.width;
        EXPECT_EQ(strips->byte065, 0) << c.width;
        EXPECT_EQ(strips->byte066, 0) << c.width;
        const std::vector<Vertex>& v = vertices_[strips.Address()];
        ASSERT_EQ(v.size(), c.vertices) << c.width;
        uint32_t quads = c.vertices / 4;
        for (uint32_t i = 0; i < quads; ++i) {
            uint32_t shown = i % 2 == 0 ? i + 1 : i - 1;
            float x0 = i * c.quadWidth, x1 = (i + 1) * c.quadWidth;
            float u0 = static_cast<float>(shown) / quads, u1 = static_cast<float>(shown + 1) / quads;
            const Vertex* q = &v[4 * i];
            EXPECT_EQ(q[0].x, x0);
            EXPECT_EQ(q[1].x, x1);
            EXPECT_EQ(q[2].x, x1);
            EXPECT_EQ(q[3].x, x0);
            EXPECT_EQ(q[0].y, 0.0f);
            EXPECT_EQ(q[2].y, 720.0f);
            EXPECT_FLOAT_EQ(q[0].u, u0) << c.width << " quad " << i;
            EXPECT_FLOAT_EQ(q[1].u, u1) << c.width << " quad " << i;
            EXPECT_FLOAT_EQ(q[2].u, u1);
            EXPECT_FLOAT_EQ(q[3].u, u0);
            EXPECT_EQ(q[0].v, 0.0f);
            EXPECT_EQ(q[2].v, 1.0f);
        }
    }
    // 1280: quad 0 shows strip 1, quad 1 strip 0, quad 30 strip 31, quad 31 strip 30.
}

TEST_F(FrameCopyTest, SurfaceOverTheDepthMemoryAndTheCopyShader) {
    CreateFrameCopyResources(w());
    GuestAddress surface = w()->frameCopySurface;
    ASSERT_NE(surface, 0u);
    EXPECT_EQ(Load32(surface + d3d::kSurfaceBase), Load32(depthSurface_ + d3d::kSurfaceBase) & 0xFFF);
    EXPECT_EQ(Load32(surface + d3d::kSurfaceBase), 0x200u);
    std::vector<d3d::Call> create = d3d::CallsNamed("D3DCreateSurface");
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(create[0].args[0], 1280u);
    EXPECT_EQ(create[0].args[1], 720u);
    EXPECT_EQ(create[0].args[2], 0x18280186u);
    EXPECT_EQ(create[0].args[3], 0u);

    // The copy shader is registered by name as a pixel shader and its key kept.
    const std::vector<d3d::Call> creates = fakes_.shaders.Since("XGCreateConstantTable");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].args[0], image::kFrameCopyShaderData);
    EXPECT_EQ(creates[0].args[1], 0x44u);
    GuestPtr<ShaderConstantTable> node(FindShaderByName(sp(), image::kFrameCopyShaderName));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->kind, 1u);
    EXPECT_EQ(fakes_.shaders.Since("D3DCreatePixelShader").size(), 1u);
    EXPECT_EQ(node->refCount, 1u);
    EXPECT_EQ(std::memcmp(w()->frameCopyShaderKey, "FrameCopyPS", 12), 0);
}

struct CopyCase {
    uint32_t mode;
    std::vector<std::pair<uint64_t, bool>> resolves;  // flags, into the depth copy
};

TEST_F(FrameCopyTest, CopyModesResolveColourDepthOrBoth) {
    CreateFrameCopyResources(w());
    SetClearDepth(w(), 0.5f);
    const CopyCase cases[] = {{0, {}}, {1, {{0, false}}}, {2, {{4, true}}}, {3, {{0, false}, {4, true}}}, {4, {}}};
    for (const CopyCase& c : cases) {
        d3d::ClearLog();
        CopyFrameToTextures(w(), c.mode);
        std::vector<d3d::Call> resolves = d3d::CallsNamed("D3DResolve");
        ASSERT_EQ(resolves.size(), c.resolves.size()) << c.mode;
        for (size_t i = 0; i < resolves.size(); ++i) {
            bool depth = c.resolves[i].second;
            EXPECT_EQ(resolves[i].args[0], c.resolves[i].first) << c.mode;
            EXPECT_EQ(resolves[i].args[2], headers_.at(depth ? w()->frameDepthCopy : w()->frameColourCopy)) << c.mode;
            EXPECT_EQ(resolves[i].ArgFloat(7), depth ? 0.5f : 0.0f) << c.mode;
        }
    }
}

class FrameRestoreTest : public FrameCopyTest {
protected:
    FrameRestoreTest() {
        CreateFrameCopyResources(w());
        Activate();
        SetCachedRenderState(w(), kStateDepthBias, 1);
        SetDepthBias(w(), 2.0f, 3.0f);
        w()->renderMode = 1;
        SetViewportRect(w(), 8, 4, 320, 200, 0);
        P(w()->screenQuad)->word068 = 0x1234;
        d3d::D3DSetRenderTarget(d3d::Device(), 0, 0x7000);  // the render target's own surfaces
        d3d::D3DSetDepthStencilSurface(d3d::Device(), 0x7100);
        d3d::ClearLog();
    }

    Draw ColourQuad(GuestAddress depth) const {
        return {w()->screenQuad, w()->frameColourCopy, colourSurface_, depth, 0x1234, 0, {0, 0, 1280, 720}};
    }
    Draw DepthStrips() const {
        return {w()->screenStrips, w()->frameDepthView, w()->frameCopySurface, 0, P(w()->screenStrips)->word068, 0,
                {0, 0, 1280, 720}};
    }
    Draw QuadOverDepth() const {
        return {w()->screenQuad, w()->frameColourCopy, colourSurface_, depthSurface_, 0, 1, {0, 0, 1280, 720}};
    }
};

TEST_F(FrameRestoreTest, ModesDrawTheirCopiesInOrder) {
    struct Case {
        uint32_t mode;
        std::vector<Draw> draws;
    };
    const Case cases[] = {
        {1, {ColourQuad(0)}},
        {2, {DepthStrips(), QuadOverDepth()}},
        {3, {ColourQuad(0), DepthStrips(), QuadOverDepth()}},
    };
    for (const Case& c : cases) {
        draws_.clear();
        RestoreFrameSurfaces(w(), colourSurface_, depthSurface_, c.mode);
        EXPECT_EQ(draws_, c.draws) << "mode " << c.mode;
        EXPECT_EQ(d3d::State().renderTargets[0], colourSurface_) << c.mode;
        EXPECT_EQ(d3d::State().depthStencil, depthSurface_) << c.mode;
        EXPECT_EQ(P(w()->screenQuad)->word068, 0x1234u) << c.mode;
        EXPECT_EQ(P(w()->screenQuad)->byte065, 0) << c.mode;
        SetViewportRect(w(), 8, 4, 320, 200, 0);
    }
}

TEST_F(FrameRestoreTest, RestoreClearsColourAndDepthOnTheFullBuffer) {
    RestoreFrameSurfaces(w(), colourSurface_, depthSurface_, 1);
    std::vector<d3d::Call> clears = d3d::CallsNamed("D3DClear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[2], 0x1Fu);
}

TEST_F(FrameRestoreTest, DepthBiasRenderModeAndViewportAreTheSameAfterwards) {
    for (uint32_t mode : {1u, 2u, 3u}) {
        RestoreFrameSurfaces(w(), colourSurface_, depthSurface_, mode);
        EXPECT_EQ(static_cast<float>(w()->slopeScaleBias), 2.0f) << mode;
        EXPECT_EQ(static_cast<float>(w()->depthBias), 3.0f) << mode;
        EXPECT_EQ(d3d::State().slopeScaleDepthBias, 2.0f) << mode;
        EXPECT_EQ(d3d::State().depthBias, 3.0f) << mode;
        EXPECT_EQ(w()->renderMode, 1u) << mode;
        const uint32_t viewport[4] = {8, 4, 320, 200};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w()->viewport[i], viewport[i]) << mode;
        EXPECT_EQ(d3d::State().viewport.x, 8u) << mode;
        EXPECT_EQ(d3d::State().viewport.width, 320u) << mode;
    }
    // While drawing, the bias was off.
    std::vector<d3d::Call> bias = d3d::CallsNamed("D3DSetDepthBias");
    ASSERT_GE(bias.size(), 2u);
    EXPECT_EQ(bias[0].ArgFloat(0), 0.0f);
    EXPECT_EQ(bias[1].ArgFloat(0), 3.0f);
}

TEST_F(FrameRestoreTest, ModeZeroOnlyRebindsTheSurfaces) {
    RestoreFrameSurfaces(w(), colourSurface_, depthSurface_, 0);
    EXPECT_TRUE(draws_.empty());
    std::vector<std::string> names;
    for (const d3d::Call& c : d3d::Log()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"D3DSetRenderTarget", "D3DSetDepthStencilSurface"}));
    EXPECT_EQ(d3d::State().renderTargets[0], colourSurface_);
    EXPECT_EQ(d3d::State().depthStencil, depthSurface_);
    EXPECT_EQ(w()->viewport[2], 320u);
}

}  // namespace
}  // namespace game::render::device_testing
