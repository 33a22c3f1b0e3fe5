// The frame driver, the render pass operations, the timing markers, the
// display-event callback and the view set-up.
#include <vector>

#include "game/input/pad_state.h"
#include "game/render/frame_driver.h"
#include "game/render/primitives.h"
#include "game/render/render_pass.h"
#include "game/render/render_tasks.h"
#include "game/render/timing_markers.h"
#include "game/render/view_setup.h"
#include "render_fixture.h"

namespace game::render::testing {
namespace {

class FrameDriverTest : public RenderTest {
protected:
    FrameDriverTest() : texture_(&SetPrimitiveTexture), draw_(&DrawPrimitiveObject) {
        GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
        globals->device = 0u;
        set_ = Alloc(kBatchObjectCount * sizeof(PrimitiveObject), 16);
        globals->bufferSets[0] = set_;
        globals->currentSet = 0;
        for (uint32_t i = 0; i < kBatchObjectCount; ++i) {
            GuestPtr<PrimitiveObject> p = Object(i);
            p->capacity = 16u;
            p->stride = 40u;
            p->vertexData = Alloc(40u * 16u, 16);
        }
        draw_.Invokes([this](GuestPtr<PrimitiveObject> p, GuestAddress, uint8_t) {
            drawn_.push_back({p->firstVertex, p->vertexCount, p->primitiveType, p->word034});
            return 1u;
        });
    }
    GuestPtr<PrimitiveObject> Object(uint32_t i) const {
        return GuestPtr<PrimitiveObject>(set_ + i * sizeof(PrimitiveObject));
    }
    struct Drawn {
        uint32_t first, count, type, blend;
    };
    guest::testing::FakeRoutine<void(GuestPtr<PrimitiveObject>, GuestAddress)> texture_;
    guest::testing::FakeRoutine<uint32_t(GuestPtr<PrimitiveObject>, GuestAddress, uint8_t)> draw_;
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
}

// Mended: a batch past the object's capacity (counts come from payloads) is
// refused instead of written past the vertex memory.
TEST_F(FrameDriverTest, ABatchPastTheCapacityOrOutsideTheSetIsRefused) {
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    const struct {
        int32_t index, count;
        bool ok;
    } cases[] = {{0, 16, true}, {0, 17, false}, {2, -1, false}, {3, 4, false}, {-1, 4, false}};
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

}  // namespace
}  // namespace game::render::testing
