// Shared fixture of the renderer's recorder tests: the image constants the
// recorders read, one command handler that records what it ran, an allocator
// hook for the command buffer, the list set up, a current view record with
// identity matrices, and helpers to walk the list in its execution order.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_fixture.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::render::testing {

// This suite's values for the image constants.
inline constexpr float kNear = 0.25f;
inline constexpr float kFar = 1000.0f;
inline constexpr float kMapOneScale = 4096.0f;
inline constexpr float kSplitScale = 3.0f;
inline constexpr float kSlotScale = 2.75f;
inline constexpr float kTriangleFactor = 0.25f;

struct Filed {
    int32_t bucket;
    GuestAddress header;
};

class RenderTest : public guest::testing::GuestTest {
protected:
    static constexpr GuestAddress kHandler = 0x82110000;
    static constexpr GuestAddress kAllocHook = 0x82110010;

    RenderTest() : handler_(kHandler), alloc_(kAllocHook) {
        framework::testing::PlaceMathImageConstants();
        StoreFloat(kNearDepthLimitAddress, kNear);
        StoreFloat(kFarDepthLimitAddress, kFar);
        StoreFloat(kBucketSpreadFactorAddress, 2.0f);
        StoreFloat(kTriangleDepthFactorAddress, kTriangleFactor);
        StoreFloat(image::kMapOneScale, kMapOneScale);
        StoreFloat(kSplitMapScaleAddress, kSplitScale);
        StoreFloat(kSlotMapScaleAddress, kSlotScale);
        for (uint32_t k = 0; k < kCommandKindCount; ++k) Store32(kRenderCommandHandlersAddress + 4 * k, kHandler);
        handler_.Invokes([this](GuestAddress payload) { ran_.push_back(payload); });
        alloc_.Invokes([this](uint32_t size, uint32_t align) { return Alloc(size + 64, align); });
        Store32(platform::kAllocationHook, kAllocHook);
        InitCommandList(CommandList());
        view_ = GuestPtr<ViewRecord>(Alloc(sizeof(ViewRecord)));
        for (int i = 0; i < 12; ++i) SetMatrix(i, framework::testing::kIdentity);
        view_->viewMatrix = Matrix(0);
        view_->cameraMatrix = Matrix(1);
        view_->projectionMatrix = Matrix(4);
        view_->worldViewA = Matrix(2);
        view_->worldViewB = Matrix(3);
        view_->worldMatrix = Matrix(5);
        view_->screenProjection = Matrix(7);
        view_->screenViewProjection = Matrix(6);
        view_->pixelToClip = Matrix(11);
        view_->depthOnly = Matrix(10);
        view_->intensity = 1.0f;
        Store32(kCurrentViewAddress, view_.Address());
        RenderGlobalsBlock()->frameWidth = uint16_t{1280};
        RenderGlobalsBlock()->frameHeight = uint16_t{720};
    }
    ~RenderTest() override {
        g_frameRenderImageData = FrameRenderImageData{};
        framework::g_mathImageData = framework::MathImageData{};
    }

    GuestPtr<framework::Matrix44> Matrix(int i) {
        return GuestPtr<framework::Matrix44>(view_.Address() + 64u * static_cast<uint32_t>(i));
    }
    void SetMatrix(int i, const framework::testing::Mat& m) {
        for (int k = 0; k < 16; ++k) Matrix(i)->m[k / 4][k % 4] = m[k];
    }

    GuestPtr<framework::Float4> PlaceVec(float x, float y, float z, float w = 1.0f) {
        GuestPtr<framework::Float4> p(Alloc(16));
        p->x = x;
        p->y = y;
        p->z = z;
        p->w = w;
        return p;
    }

    static void Suppress(bool on) { Store8(0x825B3A67, on ? 1 : 0); }

    // Every filed command in execution order: groups and buckets ascending,
    // each bucket's chain from its head.
    std::vector<Filed> Walk() const {
        std::vector<Filed> out;
        GuestPtr<RenderCommandList> list = CommandList();
        for (uint32_t g = 0; g < kGroupCount; ++g) {
            if (list->groupFlags[g] == 0) continue;
            for (uint32_t b = 64 * g; b < 64 * g + 64; ++b) {
                for (GuestAddress h = list->bucketHeads[b]; h != 0; h = Load32(h))
                    out.push_back({static_cast<int32_t>(b), h});
            }
        }
        return out;
    }
    // The filed commands in the order they were committed (ascending header
    // addresses: each commit moves the write pointer on).
    std::vector<Filed> Committed() const {
        std::vector<Filed> out = Walk();
        std::sort(out.begin(), out.end(), [](const Filed& a, const Filed& b) { return a.header < b.header; });
        return out;
    }
    static uint32_t KindOf(GuestAddress header) { return Load32(header + 4); }
    static GuestAddress PayloadOf(GuestAddress header) { return header + 16; }
    static float F(GuestAddress a) { return LoadFloat(a); }

    // Bucket of a distance key in mode 1.
    static int32_t DistanceBucket(float key) { return static_cast<int32_t>(kMapOneScale * (kNear / key)); }

    guest::testing::FakeRoutine<void(GuestAddress)> handler_;
    guest::testing::FakeRoutine<GuestAddress(uint32_t, uint32_t)> alloc_;
    std::vector<GuestAddress> ran_;
    GuestPtr<ViewRecord> view_;
};

}  // namespace game::render::testing
