// The frame driver, the render pass operations, the timing markers, the
// display-event callback and the view set-up.
#include <cstring>
#include <vector>

#include "game/render/lights/light_records.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/timer.h"
#include "game/render/draw/command_handlers.h"
#include "game/render/draw/immediate_draw.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_angle.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/render/draw/strip_recorders.h"
#include "game/render/device/primitives.h"
#include "game/render/frame/render_pass.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/screen_tint.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/frame/view_setup.h"
#include "game/render/materials/texture_sets.h"
#include "../materials/material_pass_recorder.h"
#include "../render_fixture.h"
#include "support/guest_snapshot.h"

namespace game::render::testing {
namespace {

class FrameDriverTest : public RenderTest {
protected:
    FrameDriverTest() {
        GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
        globals->device = 0u;
        // The batch objects as the device start-up makes them, of user
        // memory: four-float positions and colours (32 bytes a vertex), then
        // two with texture coordinates as well (40 bytes).
        set_ = Alloc(kBatchObjectCount * sizeof(PrimitiveObject), 16);
        globals->bufferSets[0] = set_;
        globals->currentSet = 0;
        for (uint32_t i = 0; i < kBatchObjectCount; ++i)
            device_testing::MaterialPassRecorder::Make(Object(i).Address(), 256, i == 0 ? 0x03u : 0x0Bu, 0);
        // Draws reach the device layer through a wrapper of their own.
        device_testing::MaterialPassRecorder::PrepareDrawing([this](uint32_t size) { return Alloc(size, 16); },
                                                             Alloc(sizeof(RenderDeviceWrapper), 16));
        recorder_.onDraw = [this](GuestPtr<PrimitiveObject> p) {
            drawn_.push_back({p->firstVertex, p->vertexCount, p->primitiveType, p->word034});
        };
    }
    GuestPtr<PrimitiveObject> Object(uint32_t i) const {
        return GuestPtr<PrimitiveObject>(set_ + i * sizeof(PrimitiveObject));
    }
    struct Drawn {
        uint32_t first, count, type, blend;
    };
    // Vertex i of draw d: its field f (x, y, z, w, r, g, b, a, u, v).
    float V(size_t d, uint32_t object, uint32_t i, uint32_t f) const {
        GuestPtr<PrimitiveObject> p = Object(object);
        return LoadFloat(p->vertexData + p->stride * (drawn_[d].first + i) + 4 * f);
    }
    device_testing::MaterialPassRecorder recorder_;
    std::vector<Drawn> drawn_;
    GuestAddress set_ = 0;
};

TEST_F(FrameDriverTest, BatchesOnOneObjectFollowEachOtherAndClampTheBlendMode) {
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    const uint32_t blends[] = {3, 4, 7};
    uint32_t k = 0;
    for (uint32_t blend : blends) {
        GuestAddress v = BeginPrimitiveBatch(g, 1, 4);
        EXPECT_EQ(v, Object(1)->vertexData + 40u * 4u * k) << blend;
        DrawPrimitiveBatch(g, kPrimitiveQuadList, blend, GuestPtr<framework::Matrix44>(), 0, 1, 1);
        EXPECT_EQ(g->batchCount, 0);
        ++k;
    }
    ASSERT_EQ(drawn_.size(), 3u);
    EXPECT_EQ(drawn_[0].first, 0u);
    EXPECT_EQ(drawn_[1].first, 4u);
    EXPECT_EQ(drawn_[0].blend, 3u);
    EXPECT_EQ(drawn_[1].blend, 0u);  // only 0..3 pass
    EXPECT_EQ(drawn_[2].blend, 0u);
    EXPECT_EQ(Object(1)->firstVertex, 12u);
    EXPECT_EQ(Object(1)->capacity, 256u);
}

// Mended: a batch past the object's capacity (counts come from payloads) is
// refused instead of written past the vertex memory.
TEST_F(FrameDriverTest, ABatchPastTheCapacityOrOutsideTheSetIsRefused) {
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    const struct {
        int32_t index, count;
        bool ok;
    } cases[] = {{0, 256, true}, {0, 257, false}, {2, -1, false}, {3, 4, false}, {-1, 4, false}};
    for (const auto& c : cases) {
        Object(0)->firstVertex = 0u;
        EXPECT_EQ(BeginPrimitiveBatch(g, c.index, c.count) != 0, c.ok) << c.index << " " << c.count;
        if (!c.ok) {
            EXPECT_EQ(g->batchCount, 0);
        }
    }
}

TEST_F(FrameDriverTest, TriangleBatchesOfFewerThanThreeVerticesAreDropped) {
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    for (uint32_t type : {4u, 5u, 6u}) {
        BeginPrimitiveBatch(g, 0, 2);
        DrawPrimitiveBatch(g, type, 0, GuestPtr<framework::Matrix44>(), 0, 1, 1);
        EXPECT_EQ(g->batchCount, 0);
    }
    EXPECT_TRUE(drawn_.empty());
    BeginPrimitiveBatch(g, 0, 2);
    DrawPrimitiveBatch(g, 2, 0, GuestPtr<framework::Matrix44>(), 0, 1, 1);  // a line list of two draws
    EXPECT_EQ(drawn_.size(), 1u);
}

TEST_F(FrameDriverTest, SeventyMarkersKeepSixtyFourAndTheLastInSlotSixtyThree) {
    GuestAddress log = Alloc(sizeof(TimingMarkerLog), 16);
    for (uint32_t i = 0; i < 70; ++i) AppendTimingMarker(log, 1000 + i, 0x11223344u + i, 2);
    GuestPtr<TimingMarkerLog> l(log);
    EXPECT_EQ(l->count, 64u);
    EXPECT_EQ(static_cast<uint64_t>(l->markers[63].stamp), 1069u);
    EXPECT_EQ(Load32(log + 63 * 16 + 8), ((0x11223344u + 69) & 0xFFFFFF00u) | 2u);
    EXPECT_EQ(static_cast<uint64_t>(l->markers[62].stamp), 1062u);
}

TEST_F(FrameDriverTest, AMarkerIsStampedNow) {
    GuestAddress log = Alloc(sizeof(TimingMarkerLog));
    AppendTimingMarkerNow(log, 0x00FF00FFu, 2);
    GuestPtr<TimingMarkerLog> l(log);
    EXPECT_EQ(l->count, 1u);
    EXPECT_EQ(l->markers[0].colour, 0x00FF0002u);  // the kind in the low byte
    EXPECT_EQ(Load64(log) >> 32, 0u);              // the low 32 bits of the time base only
}

// The timer's ticks go through a single-precision number of seconds: with a
// frequency of 2^20 the arithmetic is exact, so each case shows the rounding
// to 24 significant bits and the saturation at 2^31 - 1.
TEST_F(FrameDriverTest, TimerTicksKeepTwentyFourBitsAndSaturate) {
    StoreDouble(platform::kTimerFrequencyReal, 1048576.0);
    Store8(platform::kTimerFreeze, 1);
    const struct {
        uint64_t stamp;
        int32_t ticks;
    } cases[] = {
        {0, 0},
        {100, 100},
        {(1u << 24) - 1, (1 << 24) - 1},  // 24 bits: exact
        {(1u << 24) + 1, 1 << 24},        // one step of a float there is 2: ties to even
        {(1u << 24) + 3, (1 << 24) + 4},
        {(1u << 30) + 60, 1 << 30},  // the step there is 128
        {(1u << 30) + 100, (1 << 30) + 128},
        {0x7FFFFF80u, 0x7FFFFF80},  // the last float below 2^31
        {0x7FFFFFC0u, 0x7FFFFFFF},  // rounds to 2^31: saturates
        {0x7FFFFFFFu, 0x7FFFFFFF},
        {0x80000000u, 0x7FFFFFFF},  // past 2^31 the value stays, it does not wrap
        {0x100000000ull + 5, 0x7FFFFFFF},
        {1ull << 40, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        Store64(platform::kTimerStamp, c.stamp);
        EXPECT_EQ(GetTimerTicks(), c.ticks) << std::hex << c.stamp;
    }
}

TEST_F(FrameDriverTest, AFrozenTimerGivesTheSameTicksAndTakesNoStamp) {
    platform::InitHighResTimer();  // the running counter and its frequency
    Store8(platform::kTimerFreeze, 1);
    Store64(platform::kTimerStamp, 123456);
    const int32_t first = GetTimerTicks();
    const int32_t second = GetTimerTicks();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Load64(platform::kTimerStamp), 123456u);
    // Thawed, each call takes a new stamp from the counter.
    Store8(platform::kTimerFreeze, 0);
    const int32_t third = GetTimerTicks();
    EXPECT_NE(Load64(platform::kTimerStamp), 123456u);
    EXPECT_GE(GetTimerTicks(), third);
}

TEST_F(FrameDriverTest, TheTimingResetAlternatesItsHistoryBlocks) {
    GuestAddress log = Alloc(sizeof(TimingMarkerLog), 16);
    GuestPtr<TimingMarkerLog> l(log);
    for (uint32_t k : {1u, 0u, 1u}) {
        ResetTimingFrame(log);
        EXPECT_EQ(l->selector, k);
        EXPECT_EQ(l->currentBlock, log + 1024 + 1024 * k);
        EXPECT_EQ(l->otherBlock, log + 2048 - 1024 * k);
    }
}

TEST_F(FrameDriverTest, DisplayEventsCountWrapAndKeepTheLastSixteenStamps) {
    input::PadTimeState& s = *input::PadTime();
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    s.vblankCount = 7;
    for (uint32_t i = 1; i <= 256; ++i) {
        g->frameCounterA = i;
        g->frameCounterB = 1000 + i;
        DisplayEventCallback();
    }
    EXPECT_EQ(s.vblankCount, 7);
    EXPECT_EQ(s.vblankCounter, 256u);
    for (uint32_t e = 0; e < 16; ++e) {
        EXPECT_EQ(g->frameTimeRing[e].a, 241u + e);
        EXPECT_EQ(g->frameTimeRing[e].b, 1241u + e);
    }
}

TEST_F(FrameDriverTest, IntensityGivesAClampedAlpha) {
    g_viewImageData.alphaScale = 1.0f;
    const struct {
        float intensity;
        int32_t alpha;
    } cases[] = {{-3.5f, 0}, {300.2f, 255}, {77.9f, 77}, {255.0f, 255}, {256.0f, 255}};
    for (const auto& c : cases) {
        SetIntensityAndAlpha(view_, c.intensity);
        EXPECT_EQ(view_->alpha, c.alpha) << c.intensity;
        EXPECT_FLOAT_EQ(view_->intensity, c.intensity);
    }
    g_viewImageData = ViewImageData{};
}

TEST_F(FrameDriverTest, TheCommandListRunsBucketsInOrderAndSkipsUnknownKinds) {
    GuestPtr<RenderCommandList> list = CommandList();
    std::vector<GuestAddress> headers;
    const struct {
        uint32_t kind;
        int32_t bucket;
    } commands[] = {{1, 64}, {2, 63}, {19, 63}, {3, 63}};
    for (const auto& c : commands) {
        GuestAddress header = list->writePointer;
        AllocRenderCommand(list, c.kind);
        Store32(header, list->bucketHeads[c.bucket]);
        list->bucketHeads[c.bucket] = header;
        list->groupFlags[c.bucket / 64] = 1;
        list->writePointer = header + 32;
        headers.push_back(header);
    }
    ran_.clear();
    ExecuteCommandList(list);
    // Bucket 63 last-committed first (kind 19 skipped), then bucket 64.
    ASSERT_EQ(ran_.size(), 3u);
    EXPECT_EQ(ran_[0], headers[3] + 16);
    EXPECT_EQ(ran_[1], headers[1] + 16);
    EXPECT_EQ(ran_[2], headers[0] + 16);
    EXPECT_EQ(RenderGlobalsBlock()->passOpen, 0);
}

TEST_F(FrameDriverTest, ASelfChainedHeaderDoesNotHoldTheFrame) {
    GuestPtr<RenderCommandList> list = CommandList();
    GuestAddress header = list->writePointer;
    AllocRenderCommand(list, 1);
    Store32(header, header);  // names itself
    list->bucketHeads[5] = header;
    list->groupFlags[0] = 1;
    ran_.clear();
    ExecuteCommandList(list);
    EXPECT_EQ(ran_.size(), kCommandBufferSize / kCommandHeaderSize);
}

TEST_F(FrameDriverTest, SelectViewLayerIgnoresAnIndexAboveFour) {
    SelectViewLayer(3);
    EXPECT_EQ(Load32(kCurrentViewAddress), ViewRecordAt(3).Address());
    SelectViewLayer(5);
    EXPECT_EQ(Load32(kCurrentViewAddress), ViewRecordAt(3).Address());
}

TEST_F(FrameDriverTest, TheViewportMappingSetsItsFloatsAndPendingFlags) {
    SetViewportMapping(view_, 2.0f, 4.0f, 640.0f, 360.0f, 320.0f, 180.0f, 5, 0, 0x101, 0x7F);
    EXPECT_FLOAT_EQ(view_->halfWidth, 320.0f);
    EXPECT_FLOAT_EQ(view_->unitWidth, 320.0f);
    EXPECT_FLOAT_EQ(view_->unitHeight, 90.0f);
    EXPECT_FLOAT_EQ(view_->halfUnitHeight, 45.0f);
    EXPECT_FLOAT_EQ(view_->left, 0.0f);
    EXPECT_FLOAT_EQ(view_->top, 0.0f);
    EXPECT_EQ(view_->pendingFlags[0], 1);
    EXPECT_EQ(view_->pendingFlags[1], 0);
    EXPECT_EQ(view_->pendingFlags[2], 1);
    EXPECT_EQ(view_->pendingFlags[3], 0x7F);
}

// Mended: the per-frame light reset writes the environment's whole empty
// selector (0x80000000) and glare 1.0, where the console wrote 128 and 0x803F.
TEST_F(FrameDriverTest, TheFrameResetOfTheLightEnvironment) {
    GuestPtr<render::LightEnvironment> env(Alloc(sizeof(render::LightEnvironment), 16));
    env->requestedSets = 0x80000005u;
    env->markedSets = 3u;
    for (uint32_t i = 0; i < 16; ++i) {
        env->glare[i] = 7.0f;
        env->references[i].x = 2.0f;
        env->references[i].w = 1.0f;
    }
    ResetDrawLayerFrameState(env);
    EXPECT_EQ(env->requestedSets, 0x80000000u);
    EXPECT_EQ(env->markedSets, 0u);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(static_cast<float>(env->glare[i]), 1.0f) << i;
        EXPECT_EQ(static_cast<float>(env->references[i].x), 0.0f) << i;
        EXPECT_EQ(static_cast<float>(env->references[i].w), 0.0f) << i;
    }
}

TEST_F(FrameDriverTest, TheVisibilityTestAlternatesItsQueriesAndReadsOneBehind) {
    GuestPtr<ScreenEffectState> r(Alloc(sizeof(ScreenEffectState), 16));
    SetVisibilityProbeSize(r, 8, 8);
    EXPECT_EQ(r->testWidth, 8u);
    r->testState = 255u;
    QueryQuadAtFrameEnd(r);  // no request: nothing drawn
    EXPECT_TRUE(drawn_.empty());
    EXPECT_EQ(r->currentQuery, 0);
    EXPECT_EQ(ReadVisibilityProbeCount(r), 0u);  // a query never ended reads as no pixels
    for (uint8_t expected : {1, 0, 1}) {
        r->testState = 1u;
        r->testX = 100;
        r->testY = 50;
        r->testDepth = 2.0f;
        QueryQuadAtFrameEnd(r);
        EXPECT_EQ(r->testState, 255u);
        EXPECT_EQ(r->currentQuery, expected);
    }
    ASSERT_EQ(drawn_.size(), 3u);
    EXPECT_EQ(drawn_[0].type, kPrimitiveQuadList);
    EXPECT_EQ(drawn_[0].blend, 1u);
    EXPECT_FLOAT_EQ(V(0, 0, 0, 0), 96.0f);
    EXPECT_FLOAT_EQ(V(0, 0, 2, 1), 54.0f);
    EXPECT_FLOAT_EQ(V(0, 0, 0, 2), -2.0f);
    EXPECT_FLOAT_EQ(V(0, 0, 0, 7), 0.0f);
}

// The renderer's flag switches: each of six flag bits gives its float 1.0 when
// set and 0.0 when clear; nothing else of the record changes.
TEST_F(FrameDriverTest, FlagSwitchesTurnBitsIntoOnesAndZeros) {
    const struct {
        uint32_t bit, offset;
    } pairs[] = {{0x400, 48}, {0x800, 52}, {0x2000, 56}, {0x1000, 60}, {0x2, 80}, {0x10, 88}};
    for (uint32_t flags : {0u, 0x3C12u, 0x0402u, 0x2810u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(flags);
        const GuestAddress record = Alloc(96, 16);
        for (uint32_t i = 4; i < 96; i += 4) StoreFloat(record + i, 7.0f);
        Store32(record, flags);
        CallGuest<void>(GUEST_ADDRESS_OF(ApplyFlagSwitches), record);
        EXPECT_EQ(Load32(record), flags);
        for (uint32_t i = 4; i < 96; i += 4) {
            float want = 7.0f;
            for (const auto& p : pairs)
                if (p.offset == i) want = (flags & p.bit) != 0 ? 1.0f : 0.0f;
            EXPECT_EQ(LoadFloat(record + i), want) << i;
        }
    }
}

TEST_F(FrameDriverTest, TheRenderPassNoOpChangesNothing) {
    const guest::testing::GuestSnapshot before(Alloc(4));
    CallGuest<void>(GUEST_ADDRESS_OF(RenderPassNoOp));
    EXPECT_EQ(before.Changes(), "");
}

TEST_F(FrameDriverTest, TheScissorOfTheFullScreenIsSwitchedOff) {
    GuestAddress wrapper = Alloc(sizeof(RenderDeviceWrapper), 16);
    GuestAddress word = Alloc(4);
    Store32(word, wrapper);
    StoreFloat(kScreenRectRightAddress, 1280.0f);
    StoreFloat(kScreenRectBottomAddress, 720.0f);
    GuestPtr<RenderDeviceWrapper> w(wrapper);
    SetScissorFromFloats(word, 0.0f, 0.0f, 1280.0f, 720.0f);
    EXPECT_EQ(w->byteStates[kStateScissor], 0);
    EXPECT_EQ(w->scissor[2], 0u);
    SetScissorFromFloats(word, 0.0f, 0.0f, 1279.0f, 720.0f);
    EXPECT_EQ(w->byteStates[kStateScissor], 1);
    EXPECT_EQ(w->scissor[2], 1279u);
    EXPECT_EQ(w->scissor[3], 720u);
}

// ---- command handlers ----------------------------------------------------------------

class HandlerTest : public FrameDriverTest {
protected:
    HandlerTest() {
        StoreFloat(kColourByteScaleAddress, 1.0f / 255.0f);
        effect_ = Alloc(400, 16);
        Store32(framework::kScreenEffectPointerAddress, effect_);
        StoreFloat(image::kScreenScaleFactor, 0.5f);
        StoreFloat(kSpriteSqueezeCentreAddress, 640.0f);
    }
    GuestAddress FlatSprite(float x, float y, float w, float h, uint8_t modeBits, uint8_t squeeze) {
        GuestPtr<FlatSpriteCommand> c(Alloc(sizeof(FlatSpriteCommand), 16));
        c->x = x;
        c->y = y;
        c->width = w;
        c->height = h;
        c->modeBits30 = modeBits;
        c->modeBitsC0 = squeeze;
        c->colour = 0xFF000080u;
        return c.Address();
    }
    GuestAddress effect_ = 0;
};

TEST_F(HandlerTest, FlatSpriteAnchorsAndSqueeze) {
    const struct {
        uint8_t anchorBits, squeeze, fade;
        float xs[4], ys[4];
    } cases[] = {
        {0x10, 0, 0, {100, 110, 110, 100}, {50, 50, 55, 55}},
        {0x00, 0, 0, {90, 110, 110, 90}, {45, 45, 55, 55}},
        {0x20, 0, 0, {90, 100, 100, 90}, {50, 50, 55, 55}},
        {0x10, 0x40, 1, {100, 105, 105, 100}, {50, 50, 55, 55}},  // the width squeezed
        {0x10, 0xC0, 1, {370, 375, 375, 370}, {50, 50, 55, 55}},  // and x pulled towards 640
        {0x10, 0xC0, 0, {100, 110, 110, 100}, {50, 50, 55, 55}},  // no fade: nothing squeezed
    };
    for (const auto& c : cases) {
        drawn_.clear();
        Store8(effect_ + 76, c.fade);
        DrawFlatSpriteCommand(FlatSprite(100, 50, 10, 5, c.anchorBits, c.squeeze));
        ASSERT_EQ(drawn_.size(), 1u);
        EXPECT_EQ(drawn_[0].type, kPrimitiveQuadList);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(V(0, 1, i, 0), c.xs[i]) << int(c.anchorBits) << " " << int(c.squeeze) << " " << i;
            EXPECT_FLOAT_EQ(V(0, 1, i, 1), c.ys[i]) << int(c.anchorBits) << " " << i;
            EXPECT_FLOAT_EQ(V(0, 1, i, 3), 1.0f);
            EXPECT_FLOAT_EQ(V(0, 1, i, 7), 128.0f / 255.0f);
        }
    }
}

// A sprite's texture is the set's object at the command's level; a level past
// the set's textures (or a command without a set) draws untextured rather than
// binding what follows the set's objects.
TEST_F(HandlerTest, ASpriteTexturesFromItsSetOnlyWithinTheSet) {
    GuestAddress bound = 1;
    recorder_.onDraw = [&](GuestPtr<PrimitiveObject> p) { bound = device_testing::MaterialPassRecorder::TextureOf(p); };
    const GuestAddress textures = Alloc(2 * kTextureObjectSize, 16);
    std::memset(HostPtr(textures), 0, 2 * kTextureObjectSize);
    for (uint32_t k = 0; k < 2; ++k) GuestPtr<TextureObject>(textures + k * kTextureObjectSize)->valid = 1;
    GuestPtr<TextureSetHolder> set(Alloc(sizeof(TextureSetHolder), 16));
    set->textures = textures;
    set->count = 1;
    set->borrowed = 0;
    const struct {
        GuestAddress set;
        uint8_t level;
        GuestAddress texture;
    } cases[] = {
        // (The untextured first: an untextured draw leaves the material's
        // last texture in place, only switched off.)
        {set.Address(), 1, 0},
        {set.Address(), 4, 0},
        {0, 0, 0},
        {set.Address(), 0, textures},
    };
    for (const auto& c : cases) {
        bound = 1;
        const GuestAddress command = FlatSprite(100, 50, 10, 5, 0x10, 0);
        GuestPtr<FlatSpriteCommand>(command)->texture = c.set;
        GuestPtr<FlatSpriteCommand>(command)->level = c.level;
        DrawFlatSpriteCommand(command);
        EXPECT_EQ(bound, c.texture) << "level " << int{c.level};
    }
}

TEST_F(HandlerTest, ExtentSpriteWithoutRotation) {
    GuestPtr<ScreenSpriteCommand> c(Alloc(sizeof(ScreenSpriteCommand), 16));
    c->x = 200.0f;
    c->y = 100.0f;
    c->depth = -1.0f;  // not in front: depth factor 0
    c->extents[0] = 10.0f;
    c->extents[2] = 5.0f;
    DrawExtentSpriteCommand(c.Address());
    ASSERT_EQ(drawn_.size(), 1u);
    const float xs[4] = {190, 210, 210, 190}, ys[4] = {95, 95, 105, 105};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(V(0, 1, i, 0), xs[i]);
        EXPECT_FLOAT_EQ(V(0, 1, i, 1), ys[i]);
    }
}

// Mended: the depth sprite's w is written (1.0) instead of left as it was.
TEST_F(HandlerTest, DepthSpriteWritesW) {
    GuestPtr<PrimitiveObject> p = Object(1);
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(p->vertexData + 40 * i + 12, 99.0f);
    GuestPtr<ScreenSpriteCommand> c(Alloc(sizeof(ScreenSpriteCommand), 16));
    c->x = 10.0f;
    c->y = 20.0f;
    c->extents[0] = 2.0f;
    c->extents[1] = 3.0f;
    DrawDepthSpriteCommand(c.Address());
    ASSERT_EQ(drawn_.size(), 1u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(V(0, 1, i, 3), 1.0f);
    EXPECT_FLOAT_EQ(V(0, 1, 2, 0), 12.0f);
    EXPECT_FLOAT_EQ(V(0, 1, 2, 1), 23.0f);
}

TEST_F(HandlerTest, StripListDrawsEachStripAndStopsAtAShortOne) {
    const struct {
        std::vector<uint32_t> counts;
        std::vector<uint32_t> drawn;
    } cases[] = {{{4, 3}, {4, 3}}, {{4, 2, 3}, {4}}, {{0}, {}}};
    for (const auto& c : cases) {
        drawn_.clear();
        Object(1)->firstVertex = 0u;
        uint32_t total = 0;
        for (uint32_t n : c.counts) total += n;
        GuestAddress payload = Alloc(sizeof(StripCommand) + sizeof(StripVertex) * (total + 4), 16);
        Store32(payload + offsetof(StripCommand, stripCount), static_cast<uint32_t>(c.counts.size()));
        GuestAddress v = payload + sizeof(StripCommand);
        uint32_t k = 0;
        for (uint32_t n : c.counts) {
            Store32(v + sizeof(StripVertex) * k + offsetof(StripVertex, stripCount), n);
            for (uint32_t i = 0; i < n; ++i) StoreFloat(v + sizeof(StripVertex) * (k + i), float(k + i));
            k += n;
        }
        DrawStripListCommand(payload);
        ASSERT_EQ(drawn_.size(), c.drawn.size());
        for (size_t d = 0; d < c.drawn.size(); ++d) {
            EXPECT_EQ(drawn_[d].count, c.drawn[d]);
            EXPECT_EQ(drawn_[d].type, kPrimitiveTriangleStrip);
        }
        // The second strip starts behind the first one's four vertices.
        if (c.drawn.size() == 2) {
            EXPECT_FLOAT_EQ(V(1, 1, 0, 0), 4.0f);
        }
    }
}

TEST_F(HandlerTest, DiscsFanOutFromTheirCentre) {
    GuestAddress payload = Alloc(48, 16);
    StoreFloat(payload + 12, 1.0f);
    StoreFloat(payload + 16, 2.0f);  // radius
    Store32(payload + 20, 4);
    StoreFloat(payload + 36, 1.0f);
    view_->screenScale = 1.0f;
    DrawDiscCommand(payload);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].count, 6u);
    EXPECT_EQ(drawn_[0].type, 5u);
    // The last vertex closes the fan on the first rim point.
    for (uint32_t f = 0; f < 8; ++f) EXPECT_EQ(V(0, 0, 5, f), V(0, 0, 1, f)) << f;
    drawn_.clear();
    Store32(payload + 20, 0);  // two vertices: dropped
    DrawDiscCommand(payload);
    EXPECT_TRUE(drawn_.empty());
}

// A world line: two colour vertices (w 1.0, the colour bytes times the byte
// scale) drawn as a line list with the command's blend word.
TEST_F(HandlerTest, AWorldLineIsTwoColourVerticesInALineList) {
    GuestPtr<WorldLineCommand> c(Alloc(sizeof(WorldLineCommand), 16));
    c->b[0] = 1.0f;
    c->b[2] = -2.0f;
    c->colourA = 0xFF0000FFu;  // red
    c->colourB = 0x0000FF80u;  // blue, half alpha
    c->mode = 2;
    CallGuest<void>(GUEST_ADDRESS_OF(DrawWorldLineCommand), c.Address());
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].type, 2u);
    EXPECT_EQ(drawn_[0].count, 2u);
    EXPECT_EQ(drawn_[0].blend, 2u);
    const float want[2][8] = {{0, 0, 0, 1, 1, 0, 0, 1}, {1, 0, -2, 1, 0, 0, 1, 128.0f / 255.0f}};
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t f = 0; f < 8; ++f) EXPECT_FLOAT_EQ(V(0, 0, i, f), want[i][f]) << i << " " << f;
}

// A sphere: ten triangle strips of eighteen colour vertices from the top pole
// to the bottom pole, each with the command's matrix, colour and blend word.
TEST_F(HandlerTest, ASphereIsTenStripsOfEighteenVertices) {
    g_commandHandlerImageData.sphereLatitudeStep = 1.0f / 18.0f;
    g_commandHandlerImageData.sphereBottomY = -1.0f;
    GuestPtr<SphereCommand> c(Alloc(sizeof(SphereCommand), 16));
    framework::Mat44Identity(GuestPtr<framework::Matrix44>(c.Address()));
    c->colour = 0x336699FFu;
    c->mode = 1;
    CallGuest<void>(GUEST_ADDRESS_OF(DrawSphereCommand), c.Address());
    ASSERT_EQ(drawn_.size(), 10u);
    auto sinCos = [this](float angle) {
        GuestAddress out = Alloc(8);
        framework::AngleSinCos(angle, framework::FloatPtr(out), framework::FloatPtr(out + 4));
        return std::pair<float, float>{LoadFloat(out), LoadFloat(out + 4)};
    };
    for (uint32_t j = 0; j < 10; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(drawn_[j].type, kPrimitiveTriangleStrip);
        EXPECT_EQ(drawn_[j].count, 18u);
        EXPECT_EQ(drawn_[j].blend, 1u);
        EXPECT_FLOAT_EQ(V(j, 0, 0, 1), 1.0f);  // the top pole
        EXPECT_FLOAT_EQ(V(j, 0, 17, 1), -1.0f);
        EXPECT_FLOAT_EQ(V(j, 0, 17, 0), 0.0f);
        for (uint32_t k : {1u, 5u, 8u}) {
            auto [latSin, latCos] = sinCos(static_cast<float>(k) / 18.0f);
            for (uint32_t side = 0; side < 2; ++side) {
                auto [lonSin, lonCos] = sinCos(static_cast<float>(j + side) * 0.1f);
                const uint32_t v = 2 * k - 1 + side;
                EXPECT_NEAR(V(j, 0, v, 0), latSin * lonCos, 1e-6f) << k << " " << side;
                EXPECT_NEAR(V(j, 0, v, 1), latCos, 1e-6f) << k;
                EXPECT_NEAR(V(j, 0, v, 2), latSin * lonSin, 1e-6f) << k << " " << side;
                EXPECT_FLOAT_EQ(V(j, 0, v, 3), 1.0f);
                EXPECT_FLOAT_EQ(V(j, 0, v, 5), 0x66 / 255.0f);
            }
        }
    }
    g_commandHandlerImageData = {};
}

// A rotated sprite: its four corners turned by the angle about its centre,
// squeezed like the flat sprites while the fade is on; sprite flag 0x40 drops
// the depth test.
TEST_F(HandlerTest, ARotatedSpriteTurnsItsCornersAboutItsCentre) {
    std::vector<uint8_t> depthTests;
    recorder_.onDraw = [&](GuestPtr<PrimitiveObject> p) {
        drawn_.push_back({p->firstVertex, p->vertexCount, p->primitiveType, p->word034});
        depthTests.push_back(p->byte065);
    };
    auto [s, cs] = [this] {
        GuestAddress out = Alloc(8);
        framework::AngleSinCos(0.1f, framework::FloatPtr(out), framework::FloatPtr(out + 4));
        return std::pair<float, float>{LoadFloat(out), LoadFloat(out + 4)};
    }();
    struct Case {
        float angle;
        uint8_t squeeze, fade;
        uint16_t listFlags;
    } cases[] = {{0.0f, 0, 0, 0}, {0.1f, 0, 0, 0x40}, {0.1f, 0x40, 1, 0}, {0.1f, 0xC0, 1, 0}, {0.1f, 0xC0, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.angle << " " << int(k.squeeze) << " " << int(k.fade));
        drawn_.clear();
        depthTests.clear();
        Store8(effect_ + 76, k.fade);
        GuestPtr<FlatSpriteCommand> c(Alloc(sizeof(FlatSpriteCommand), 16));
        c->x = 100.0f, c->y = 50.0f, c->depth = 0.25f;
        c->width = 10.0f, c->height = 4.0f;
        c->angle = k.angle;
        c->colour = 0xFF000080u;
        c->modeBitsC0 = k.squeeze;
        c->listFlags = k.listFlags;
        for (uint32_t i = 0; i < 8; ++i) c->uv[i] = 0.125f * float(i);
        CallGuest<void>(GUEST_ADDRESS_OF(DrawRotatedSpriteCommand), c.Address());
        ASSERT_EQ(drawn_.size(), 1u);
        EXPECT_EQ(drawn_[0].type, kPrimitiveQuadList);
        EXPECT_EQ(depthTests[0], k.listFlags & 0x40 ? 0u : 1u);
        const float sn = k.angle == 0.0f ? 0.0f : s, c0 = k.angle == 0.0f ? 1.0f : cs;
        const bool squeezed = k.squeeze != 0 && k.fade != 0;
        const float ks = squeezed ? 0.5f : 1.0f;
        float xa = 10.0f * c0 * ks, ya = 10.0f * sn, xb = 4.0f * sn * ks, yb = 4.0f * c0;
        const float x = squeezed && (k.squeeze & 0x80) ? (100.0f - 640.0f) * 0.5f + 640.0f : 100.0f;
        const float xs[4] = {x - xa - xb, x + xa - xb, x + xa + xb, x - xa + xb};
        const float ys[4] = {50 + ya - yb, 50 - ya - yb, 50 - ya + yb, 50 + ya + yb};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(V(0, 1, i, 0), xs[i], 1e-4f) << i;
            EXPECT_NEAR(V(0, 1, i, 1), ys[i], 1e-4f) << i;
            EXPECT_FLOAT_EQ(V(0, 1, i, 2), 0.25f);
            EXPECT_FLOAT_EQ(V(0, 1, i, 3), 1.0f);
            EXPECT_FLOAT_EQ(V(0, 1, i, 8), 0.25f * float(i));
            EXPECT_FLOAT_EQ(V(0, 1, i, 9), 0.25f * float(i) + 0.125f);
        }
    }
}

// The strip commands: one triangle strip per strip with the blend word; the
// textured kind in the textured format with its colours shifted two vertices
// back unless the colour byte says otherwise, the coloured kind without; the
// range state on for the first strip only.
TEST_F(HandlerTest, StripCommandsDrawEachStripAndTheRangeStateOnlyOnTheFirst) {
    g_frameDriverImageData.rangeConstant = 0.5f;
    GuestPtr<RenderDeviceWrapper> wrapper(Alloc(sizeof(RenderDeviceWrapper), 16));
    RenderGlobalsBlock()->device = wrapper.Address();
    std::vector<uint8_t> rangeOn;
    recorder_.onDraw = [&](GuestPtr<PrimitiveObject> p) {
        drawn_.push_back({p->firstVertex, p->vertexCount, p->primitiveType, p->word034});
        rangeOn.push_back(wrapper->byteStates[kStateDepthBias]);
    };
    struct Case {
        const char* name;
        GuestAddress handler;
        uint32_t object;
        uint8_t colourMode, rangeFlag;
        bool shifted;
    } cases[] = {
        {"textured, shifted", GUEST_ADDRESS_OF(DrawTexturedStripCommand), 1, 0, 1, true},
        {"textured, own colours", GUEST_ADDRESS_OF(DrawTexturedStripCommand), 1, 1, 0, false},
        {"coloured", GUEST_ADDRESS_OF(DrawColouredStripCommand), 0, 0, 1, false},
    };
    const uint32_t counts[2] = {3, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawn_.clear();
        rangeOn.clear();
        for (uint32_t i = 0; i < 2; ++i) Object(i)->firstVertex = 0u;
        wrapper->depthBias = 0.0f;
        const GuestAddress payload = Alloc(sizeof(StripCommand) + sizeof(StripVertex) * 8, 16);
        GuestPtr<StripCommand> cmd(payload);
        cmd->stripCount = 2;
        cmd->blendWord = 3;
        cmd->rangeFlag = c.rangeFlag;
        cmd->rangeValue = 6.0f;
        cmd->colourMode = c.colourMode;
        GuestPtr<StripVertex> v(payload + sizeof(StripCommand));
        for (uint32_t i = 0; i < 8; ++i) {
            v[i].x = float(i);
            v[i].colour = (i * 16u) << 24 | 0xFFu;  // red 16 i
            v[i].u = 0.5f * float(i);
            v[i].stripCount = i == 0 ? counts[0] : i == counts[0] ? counts[1] : 0u;
        }
        CallGuest<void>(c.handler, payload);
        ASSERT_EQ(drawn_.size(), 2u);
        for (uint32_t d = 0; d < 2; ++d) {
            EXPECT_EQ(drawn_[d].type, kPrimitiveTriangleStrip);
            EXPECT_EQ(drawn_[d].count, counts[d]);
            EXPECT_EQ(drawn_[d].blend, 3u);
            const uint32_t base = d == 0 ? 0 : counts[0];
            for (uint32_t i = 0; i < counts[d]; ++i) {
                EXPECT_FLOAT_EQ(V(d, c.object, i, 0), float(base + i)) << d << " " << i;
                const uint32_t from = c.shifted && i + 2 < counts[d] ? base + i + 2 : base + i;
                EXPECT_FLOAT_EQ(V(d, c.object, i, 4), float(16 * from) / 255.0f) << d << " " << i;
                if (c.object == 1) EXPECT_FLOAT_EQ(V(d, 1, i, 8), 0.5f * float(base + i));
            }
        }
        EXPECT_EQ(rangeOn, (std::vector<uint8_t>{c.rangeFlag, 0}));
        EXPECT_FLOAT_EQ(wrapper->depthBias, c.rangeFlag ? 3.0f : 0.0f) << "the range constant times the value";
    }
    RenderGlobalsBlock()->device = 0u;
    g_frameDriverImageData = {};
}

// The range state alone: on sets the depth bias from the value; off only
// switches the state and leaves the bias.
TEST_F(HandlerTest, TheRangeStateSetsTheDepthBiasOnlyWhenOn) {
    g_frameDriverImageData.rangeConstant = 0.25f;
    GuestPtr<RenderDeviceWrapper> wrapper(Alloc(sizeof(RenderDeviceWrapper), 16));
    RenderGlobalsBlock()->device = wrapper.Address();
    CallGuest<void>(GUEST_ADDRESS_OF(SetFrameRangeState), RenderGlobalsBlock(), uint32_t{1}, 8.0f);
    EXPECT_EQ(wrapper->byteStates[kStateDepthBias], 1u);
    EXPECT_FLOAT_EQ(wrapper->depthBias, 2.0f);
    EXPECT_FLOAT_EQ(wrapper->slopeScaleBias, 0.0f);
    CallGuest<void>(GUEST_ADDRESS_OF(SetFrameRangeState), RenderGlobalsBlock(), uint32_t{0}, 100.0f);
    EXPECT_EQ(wrapper->byteStates[kStateDepthBias], 0u);
    EXPECT_FLOAT_EQ(wrapper->depthBias, 2.0f);
    RenderGlobalsBlock()->device = 0u;
    g_frameDriverImageData = {};
}

TEST_F(HandlerTest, TheHandlerTableIsFilledWhereItIsEmpty) {
    for (uint32_t k = 0; k < kCommandKindCount; ++k) Store32(kRenderCommandHandlersAddress + 4 * k, 0);
    Store32(kRenderCommandHandlersAddress + 4 * 3, 0x1234);
    InstallCommandHandlers();
    EXPECT_EQ(Load32(kRenderCommandHandlersAddress), GUEST_ADDRESS_OF(DrawScreenLineCommand));
    EXPECT_EQ(Load32(kRenderCommandHandlersAddress + 4 * 3), 0x1234u);
    EXPECT_EQ(Load32(kRenderCommandHandlersAddress + 4 * 4), 0u);
    EXPECT_EQ(Load32(kRenderCommandHandlersAddress + 4 * 9), GUEST_ADDRESS_OF(DrawRotatedSpriteCommand));
    EXPECT_EQ(Load32(kRenderCommandHandlersAddress + 4 * 11), GUEST_ADDRESS_OF(DrawExtentSpriteCommand));
}

// ---- the screen tint ------------------------------------------------------------------

class TintTest : public FrameDriverTest {
protected:
    TintTest() {
        record_ = GuestPtr<ScreenEffectState>(Alloc(sizeof(ScreenEffectState), 16));
        Store32(framework::kScreenEffectPointerAddress, record_.Address());
        Store32(kScreenEffectWordAddress, record_.Address());
        quad_ = GuestPtr<PrimitiveObject>(Alloc(sizeof(PrimitiveObject), 16));
        RenderGlobalsBlock()->screenQuad = quad_.Address();
        g_screenTintImageData = {1.0f, 0.1f, 0.9f, 255.0f};
        g_viewImageData.screenWidth = 1280.0f;
        g_viewImageData.screenHeight = 720.0f;
        StoreFloat(framework::kColourFullScaleAddress, 255.0f);
    }
    ~TintTest() override {
        g_screenTintImageData = ScreenTintImageData{};
        g_viewImageData = ViewImageData{};
    }
    float Tint(int i) const { return quad_->material.base.colour0[i]; }
    GuestPtr<ScreenEffectState> record_;
    GuestPtr<PrimitiveObject> quad_;
};

TEST_F(TintTest, TintsAndTheOverlay) {
    const struct {
        const char* what;
        uint8_t override;
        float colour[3], overlayAlpha, level, base, brightness, offset;
        bool quad;
        float tint;
        uint32_t cls;
    } cases[] = {
        {"override", 1, {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, 0.0f, 0.5f, 0.0f, false, 0.5f, 0},
        {"dark colour folds into the factor", 0, {0, 0, 0}, 0.25f, 1.0f, 0.0f, 1.0f, 0.0f, false, 0.75f, 1},
        {"no overlay alpha: no quad", 0, {0.5f, 0.5f, 0.5f}, 0.0f, 1.0f, 0.0f, 0.5f, 0.125f, false, 0.625f, 0},
        {"bright colour overlays", 0, {1, 1, 1}, 0.5f, 0.6f, 0.0f, 1.0f, 0.0f, true, 0.6f, 2},
        {"level clamped to its maximum", 0, {0, 0, 0}, 0.0f, 5.0f, 0.0f, 1.0f, 0.0f, false, 1.0f, 1},
        {"negative level counts as 0", 0, {0, 0, 0}, 0.0f, -2.0f, 0.25f, 1.0f, 0.0f, false, 0.25f, 1},
    };
    for (const auto& c : cases) {
        drawn_.clear();
        Object(0)->firstVertex = 0u;
        record_->tintOverride = c.override;
        record_->colourClass = 7u;
        for (int i = 0; i < 3; ++i) {
            record_->colour[i] = c.colour[i];
            record_->tintOffset[i] = c.offset;
        }
        record_->overlayAlpha = c.overlayAlpha;
        record_->fadeLevel = c.level;
        record_->fadeBase = c.base;
        record_->brightness = c.brightness;
        ComposeScreenTint();
        EXPECT_EQ(drawn_.size(), c.quad ? 1u : 0u) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Tint(i), c.tint) << c.what;
        EXPECT_FLOAT_EQ(Tint(3), 1.0f) << c.what;
        if (c.override == 0) EXPECT_EQ(record_->colourClass, c.cls) << c.what;
        else EXPECT_EQ(record_->colourClass, 7u) << c.what;  // not classified
        if (c.quad) {
            // The overlay's colour is the effect colour times the base (0.6), packed.
            EXPECT_EQ(drawn_[0].type, kPrimitiveQuadList);
            EXPECT_NEAR(V(0, 0, 0, 4), 0.6f * 255.0f, 1.0f);
            EXPECT_FLOAT_EQ(V(0, 0, 2, 0), 1280.0f);
            EXPECT_FLOAT_EQ(V(0, 0, 2, 1), 720.0f);
        }
    }
}

}  // namespace
}  // namespace game::render::testing
