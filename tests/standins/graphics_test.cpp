#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/display_clock.h"
#include "standins/graphics/xgraphics.h"
#include "standins/graphics/xmem_alloc.h"
#include "standins/graphics/xmem_copy.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "zuk/frame_stats.h"

using namespace guest;

namespace graphics_test {

std::atomic<uint32_t> g_callbackThread{0};

// A display-event routine: notes which host thread ran it and answers its
// argument plus one.
uint32_t DisplayEventProbe(uint32_t argument) {
    g_callbackThread = static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    return argument + 1;
}
GUEST_ROUTINE(DisplayEventProbe);

class GraphicsStandinTest : public guest::testing::GuestTest {
protected:
    GraphicsStandinTest() {
        d3d::Reset();
        xmem::ResetAllocations();
        GuestAddress out = Alloc(4);
        EXPECT_EQ(d3d::D3DCreateDevice(0, 1, 0, 1, 0, out), d3d::kOk);
        device_ = Load32(out);
        d3d::ClearLog();
    }
    ~GraphicsStandinTest() override {
        d3d::Reset();
        xmem::ResetAllocations();
    }
    // A texture header with memory attached.
    GuestAddress Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t format) {
        GuestAddress header = Alloc(d3d::kTextureHeaderSize);
        uint32_t size = xg::XGInitTextureHeader2D(width, height, levels, 0, format, header);
        xg::XGOffsetResourceAddress(header, Alloc(size));
        return header;
    }
    GuestAddress device_ = 0;
};

TEST_F(GraphicsStandinTest, TheDeviceRecordIsZeroedAndConstantsLandAtTheirOffsets) {
    ASSERT_NE(device_, 0u);
    EXPECT_EQ(device_, d3d::Device());
    for (uint32_t i = 0; i < d3d::kDeviceRecordSize; i += 4) ASSERT_EQ(Load32(device_ + i), 0u) << i;
    GuestAddress source = Alloc(64);
    for (uint32_t i = 0; i < 16; ++i) StoreFloat(source + 4 * i, static_cast<float>(i));
    d3d::D3DStoreVertexConstants(device_, 254, source, 2, uint64_t{1} << 63);
    d3d::D3DStoreVertexConstants(device_, 3, source, 1, uint64_t{1} << 62);
    d3d::D3DStorePixelConstants(device_, 255, source + 16, 1, 1);
    EXPECT_EQ(LoadFloat(device_ + d3d::kVertexConstantsOffset + 16 * 255 + 4), 5.0f);
    EXPECT_EQ(LoadFloat(device_ + d3d::kVertexConstantsOffset + 16 * 3 + 12), 3.0f);
    EXPECT_EQ(LoadFloat(device_ + d3d::kPixelConstantsOffset + 16 * 255), 4.0f);
    EXPECT_EQ(Load64(device_ + d3d::kVertexDirtyOffset), (uint64_t{3} << 62));
    EXPECT_EQ(Load64(device_ + d3d::kPixelDirtyOffset), 1u);
    // Past the last register: refused, nothing written after the record.
    d3d::D3DStorePixelConstants(device_, 255, source, 2, 2);
    d3d::D3DStoreVertexConstants(device_, 300, source, 1, 2);
    EXPECT_EQ(d3d::RefusedCalls(), 2u);
    EXPECT_EQ(Load64(device_ + d3d::kPixelDirtyOffset), 1u);
    // By guest address, as the game's code reaches them.
    CallGuest<void>(0x82226380, device_, 0u, source, 1u, uint64_t{1} << 40);
    EXPECT_EQ(Load64(device_ + d3d::kVertexDirtyOffset) & (uint64_t{1} << 40), uint64_t{1} << 40);
}

TEST_F(GraphicsStandinTest, SamplerWritesSetTheirFetchBit) {
    struct Case {
        const char* name;
        void (*write)(GuestAddress device, uint32_t sampler);
    };
    const Case cases[] = {
        {"texture", [](GuestAddress d, uint32_t s) { d3d::D3DSetTexture(d, s, 0x1000); }},
        {"min filter", [](GuestAddress d, uint32_t s) { d3d::D3DSetSamplerMinFilter(d, s, 1); }},
        {"mag filter", [](GuestAddress d, uint32_t s) { d3d::D3DSetSamplerMagFilter(d, s, 1); }},
        {"anisotropy", [](GuestAddress d, uint32_t s) { d3d::D3DSetSamplerMaxAnisotropy(d, s, 4); }},
        {"clamp", [](GuestAddress d, uint32_t s) { d3d::D3DSetSamplerClamp(d, s, 1, 2, 0xF); }},
        {"mip filter", [](GuestAddress d, uint32_t s) { d3d::D3DSetSamplerMipFilter(d, s, 6); }},
        {"border", [](GuestAddress d, uint32_t s) { d3d::D3DSetSamplerBorder(d, s, 1); }},
    };
    for (const Case& c : cases) {
        for (uint32_t sampler : {0u, 5u, 31u}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(sampler));
            Store64(device_ + d3d::kFetchDirtyOffset, 0);
            c.write(device_, sampler);
            EXPECT_EQ(Load64(device_ + d3d::kFetchDirtyOffset), uint64_t{1} << (63 - (32 + sampler)));
        }
    }
    GuestAddress fetch = device_ + d3d::kFetchConstantsOffset + d3d::kFetchConstantSize * 31;
    EXPECT_EQ(Load32(fetch + 8), 7u);   // clamp W: the low three bits
    EXPECT_EQ(Load32(fetch + 12), 2u);  // mip filter: the low two bits
    EXPECT_EQ(d3d::State().textures[5], 0x1000u);
    Store64(device_ + d3d::kFetchDirtyOffset, 0);
    d3d::D3DSetTexture(device_, 32, 0x1000);  // no such sampler
    EXPECT_EQ(Load64(device_ + d3d::kFetchDirtyOffset), 0u);
    EXPECT_EQ(d3d::RefusedCalls(), 1u);
}

TEST_F(GraphicsStandinTest, ADrawRecordsWhatItDrewWithAndClearsTheMasks) {
    GuestAddress buffer = Alloc(d3d::kVertexBufferHeaderSize);
    xg::XGSetVertexBufferHeader(64, 0, 0, 0, buffer);
    GuestAddress vertices = Alloc(64);
    for (uint32_t i = 0; i < 64; ++i) Store8(vertices + i, static_cast<uint8_t>(i));
    xg::XGOffsetResourceAddress(buffer, vertices);
    GuestAddress declaration = Alloc(64);
    d3d::D3DSetVertexDeclaration(device_, declaration);
    d3d::D3DSetStreamSource(device_, 0, buffer, 8, 16);
    d3d::D3DSetCullMode(device_, 3);
    Store64(device_ + d3d::kVertexDirtyOffset, (uint64_t{1} << 63) | (uint64_t{1} << 60));
    Store64(device_ + d3d::kPixelDirtyOffset, 1);
    Store64(device_ + d3d::kFetchDirtyOffset, 8);
    d3d::D3DDrawVertices(device_, 4, 1, 2);
    ASSERT_EQ(d3d::Draws().size(), 1u);
    const d3d::DrawRecord& draw = d3d::Draws()[0];
    EXPECT_FALSE(draw.inlineVertices);
    EXPECT_EQ(draw.primitiveType, 4u);
    EXPECT_EQ(draw.start, 1u);
    EXPECT_EQ(draw.count, 2u);
    EXPECT_EQ(draw.declaration, declaration);
    EXPECT_EQ(draw.streams[0].buffer, buffer);
    ASSERT_EQ(draw.vertices.size(), 32u);
    EXPECT_EQ(draw.vertices[0], 24);  // offset 8 + vertex 1 x stride 16
    EXPECT_EQ(draw.state.cullMode, 3u);
    EXPECT_EQ(draw.vertexRegisters, (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(draw.pixelRegisters, (std::vector<uint32_t>{63}));
    EXPECT_EQ(draw.fetchDirty, 8u);
    EXPECT_EQ(Load64(device_ + d3d::kVertexDirtyOffset), 0u);
    EXPECT_EQ(Load64(device_ + d3d::kFetchDirtyOffset), 0u);

    d3d::D3DDrawVerticesUP(device_, 5, 3, vertices, 4);
    ASSERT_EQ(d3d::Draws().size(), 2u);
    EXPECT_TRUE(d3d::Draws()[1].inlineVertices);
    EXPECT_EQ(d3d::Draws()[1].vertices.size(), 12u);
    EXPECT_TRUE(d3d::Draws()[1].vertexRegisters.empty());

    EXPECT_EQ(d3d::D3DIsResourceBound(buffer, device_), 1u);
    d3d::D3DSetStreamSource(device_, 0, 0, 0, 0);
    EXPECT_EQ(d3d::D3DIsResourceBound(buffer, device_), 0u);
}

// A frame's draws shift places from frame to frame (a row more or fewer in
// front of them), grow in number past any frame before and vary in their
// bytes and dirty groups: once a first frame has drawn, the records emptied
// after each frame and those made with the first take every later frame's
// draws without a host allocation.
TEST_F(GraphicsStandinTest, RecordsReusedFrameAfterFrameAllocateNothingOnceWarm) {
    constexpr uint32_t kStride = 16, kMostVertices = 15, kFirstDraws = 10;
    GuestAddress buffer = Alloc(d3d::kVertexBufferHeaderSize);
    xg::XGSetVertexBufferHeader(kStride * kMostVertices, 0, 0, 0, buffer);
    xg::XGOffsetResourceAddress(buffer, Alloc(kStride * kMostVertices));
    GuestAddress indices = Alloc(d3d::kVertexBufferHeaderSize);
    xg::XGSetIndexBufferHeader(2 * kMostVertices, 0, d3d::kIndexFormat16, 0, 0, indices);
    xg::XGOffsetResourceAddress(indices, Alloc(2 * kMostVertices));
    d3d::D3DSetStreamSource(device_, 0, buffer, 0, kStride);
    d3d::D3DSetIndices(device_, indices);
    auto frame = [&](uint32_t n, uint32_t draws) {
        for (uint32_t i = 0; i < draws; ++i) {
            const uint32_t k = i + n;
            Store64(device_ + d3d::kVertexDirtyOffset, k % 2 ? ~uint64_t{0} : uint64_t{1});
            Store64(device_ + d3d::kPixelDirtyOffset, k % 3 ? ~uint64_t{0} >> (k % 64) : 0);
            const uint32_t count = 3 + (k * 7) % (kMostVertices - 3);
            if (k % 4 == 0) d3d::D3DDrawIndexedVertices(device_, 4, 0, 0, count);
            else d3d::D3DDrawVertices(device_, 4, 0, count);
        }
        ASSERT_EQ(d3d::Draws().size(), draws);
        d3d::ClearRecords();
    };
    frame(0, kFirstDraws);
    guest::testing::StartCountingHostAllocations();
    for (uint32_t n = 1; n <= 30; ++n) frame(n, kFirstDraws + 7 * n - 3 * (n % 3));
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
}

// A run that reads no records turns them off: its calls and draws enter no
// record and allocate nothing, while a draw still clears the dirty masks as
// it does recorded; a Reset turns them on again. Recorded, the log has room
// for all its calls from its first, so that no frame of more calls than any
// before grows it.
TEST_F(GraphicsStandinTest, RecordsTurnedOffKeepNothingButTheDrawsStillClearTheirMasks) {
    GuestAddress vertices = Alloc(64);
    auto frame = [&] {
        Store64(device_ + d3d::kVertexDirtyOffset, uint64_t{1} << 63);
        Store64(device_ + d3d::kPixelDirtyOffset, 1);
        Store64(device_ + d3d::kFetchDirtyOffset, 8);
        d3d::D3DSetCullMode(device_, 2);
        d3d::D3DDrawVerticesUP(device_, 4, 3, vertices, 16);
        EXPECT_EQ(Load64(device_ + d3d::kVertexDirtyOffset), 0u);
        EXPECT_EQ(Load64(device_ + d3d::kPixelDirtyOffset), 0u);
        EXPECT_EQ(Load64(device_ + d3d::kFetchDirtyOffset), 0u);
    };
    frame();
    EXPECT_EQ(d3d::Log().size(), 2u);
    EXPECT_EQ(d3d::Draws().size(), 1u);
    d3d::ClearRecords();

    d3d::KeepRecords(false);
    guest::testing::StartCountingHostAllocations();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_TRUE(d3d::Log().empty());
    EXPECT_TRUE(d3d::Draws().empty());
    EXPECT_EQ(d3d::DroppedCalls(), 0u);
    EXPECT_EQ(d3d::DroppedDraws(), 0u);
    EXPECT_EQ(d3d::State().cullMode, 2u) << "the calls still act";

    d3d::Reset();
    GuestAddress out = Alloc(4);
    ASSERT_EQ(d3d::D3DCreateDevice(0, 1, 0, 1, 0, out), d3d::kOk);
    device_ = Load32(out);
    d3d::ClearLog();
    frame();
    EXPECT_EQ(d3d::Log().size(), 2u);
    EXPECT_EQ(d3d::Draws().size(), 1u);
    d3d::ClearRecords();
    guest::testing::StartCountingHostAllocations();
    for (uint32_t i = 0; i < 4000; ++i) d3d::D3DSetCullMode(device_, i % 3);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(d3d::Log().size(), 4000u);
}

TEST_F(GraphicsStandinTest, NullHandlesAreLoggedNotFollowed) {
    d3d::D3DSetCullMode(0, 1);
    d3d::D3DDrawVertices(0, 4, 0, 3);
    d3d::D3DDrawVerticesUP(device_, 4, 3, 0, 12);
    d3d::D3DSetViewport(device_, 0);
    d3d::D3DSetScissorRect(device_, 0);
    EXPECT_EQ(d3d::D3DResourceRelease(0), 0u);
    EXPECT_EQ(d3d::D3DLockVertexBuffer(0, 0, 0, 0), 0u);
    EXPECT_EQ(d3d::D3DGetLevelCount(0), 0u);
    d3d::D3DLockTextureRect(0, 0, Alloc(8), 0, 0);
    EXPECT_EQ(d3d::D3DIsResourceBound(0, device_), 0u);
    EXPECT_EQ(d3d::Log().size(), 10u);
    EXPECT_EQ(d3d::RefusedCalls(), 9u);
    EXPECT_TRUE(d3d::Draws().empty());
    EXPECT_EQ(d3d::State().cullMode, 0u);
}

TEST_F(GraphicsStandinTest, InjectedFailuresHitOnlyTheNextCall) {
    d3d::D3DReleaseDevice(device_);
    GuestAddress out = Alloc(4);
    Store32(out, 0xDEAD);
    d3d::FailNextCreateDevice();
    EXPECT_LT(d3d::D3DCreateDevice(0, 1, 0, 1, 0, out), 0);
    EXPECT_EQ(Load32(out), 0u);
    EXPECT_EQ(d3d::D3DCreateDevice(0, 1, 0, 1, 0, out), d3d::kOk);
    GuestAddress device = Load32(out);
    GuestAddress parameters = Alloc(24);
    d3d::FailNextSetRingBufferParameters();
    EXPECT_LT(d3d::D3DSetRingBufferParameters(device, parameters), 0);
    EXPECT_EQ(d3d::D3DSetRingBufferParameters(device, parameters), d3d::kOk);
    d3d::FailNextCreateSurface();
    EXPECT_EQ(d3d::D3DCreateSurface(1280, 720, 6, 0, 0), 0u);
    EXPECT_NE(d3d::D3DCreateSurface(1280, 720, 6, 0, 0), 0u);
    xmem::FailNextAlloc();
    EXPECT_EQ(xmem::XMemAlloc(16, 0), 0u);
    EXPECT_NE(xmem::XMemAlloc(16, 0), 0u);
}

TEST_F(GraphicsStandinTest, AllocationsAreAlignedLoggedAndBadFreesReported) {
    const uint64_t asked = xmem::AllocationsAsked();
    GuestAddress a = xmem::XMemAlloc(100, 0xB5000002);
    GuestAddress b = xmem::XMemAlloc(5000, 0x85000002);
    EXPECT_EQ(a % xmem::kAllocAlignment, 0u);
    EXPECT_EQ(b % xmem::kAllocAlignment, 0u);
    EXPECT_EQ(xmem::LiveAllocations(), 2u);
    xmem::XMemFree(a, 0xB5000002);
    xmem::XMemFree(a, 0xB5000002);  // again
    xmem::XMemFree(a + 16, 0);      // not a block
    EXPECT_EQ(xmem::BadFrees(), 2u);
    EXPECT_EQ(xmem::LiveAllocations(), 1u);
    ASSERT_EQ(xmem::AllocLog().size(), 5u);
    EXPECT_EQ(xmem::AllocLog()[1].size, 5000u);
    EXPECT_EQ(xmem::AllocLog()[1].attributes, 0x85000002u);
    EXPECT_TRUE(xmem::AllocLog()[2].free);
    // Every block asked for is counted, served or not, and a reset keeps the
    // count (a frame's work is told by the count before and after it).
    EXPECT_EQ(xmem::AllocationsAsked(), asked + 2);
    xmem::FailNextAlloc();
    EXPECT_EQ(xmem::XMemAlloc(64, 0), 0u);
    xmem::ResetAllocations();
    EXPECT_EQ(xmem::AllocationsAsked(), asked + 3);

    GuestAddress surface = d3d::D3DCreateSurface(80, 16, 6, 0, 0);
    EXPECT_EQ(d3d::D3DResourceRelease(surface), 0u);
    EXPECT_EQ(d3d::D3DResourceRelease(surface), 0u);
    EXPECT_EQ(d3d::DoubleReleases(), 1u);
}

// The allocator's log has its room from its first event and stops at its
// capacity, counting the events past it: blocks allocated and freed frame
// after frame over a long run never grow it.
TEST_F(GraphicsStandinTest, TheAllocationLogIsBoundedAndGrowsNoMoreOnceStarted) {
    xmem::XMemFree(xmem::XMemAlloc(64, 0), 0);
    const size_t before = xmem::AllocLog().size();  // the device's blocks and the pair above
    const uint32_t live = xmem::LiveAllocations();
    guest::testing::StartCountingHostAllocations();
    for (size_t i = 0; i < xmem::kAllocLogCapacity; ++i) xmem::XMemFree(xmem::XMemAlloc(64, 0), 0);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(xmem::AllocLog().size(), xmem::kAllocLogCapacity);
    EXPECT_EQ(xmem::DroppedAllocEvents(), before + xmem::kAllocLogCapacity);
    EXPECT_EQ(xmem::LiveAllocations(), live) << "every block freed";
    xmem::ResetAllocations();
    EXPECT_TRUE(xmem::AllocLog().empty());
    EXPECT_EQ(xmem::DroppedAllocEvents(), 0u);
}

TEST_F(GraphicsStandinTest, SurfacesFollowTheTileRule) {
    struct Case {
        uint32_t width, height, format, multisample, tiles;
    };
    const Case cases[] = {{1280, 720, 6, 0, 16 * 45},
                          {1280, 720, 6, 2, 16 * 45 * 4},
                          {81, 17, 6, 1, 2 * 2 * 2},
                          {80, 16, 0x1A, 0, 2},
                          {1, 1, 6, 0, 1},
                          {80, 16, 6, 7, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(d3d::D3DGetSurfaceTileCount(c.width, c.height, c.format, c.multisample), c.tiles)
            << c.width << "x" << c.height << " ms " << c.multisample;
    }
    GuestAddress parameters = Alloc(12);
    Store32(parameters, 0x123);
    GuestAddress surface = d3d::D3DCreateSurface(1280, 720, 6, 0, parameters);
    EXPECT_EQ(Load32(surface + d3d::kSurfaceBase), 0x123u);
    EXPECT_EQ(Load32(surface + d3d::kSurfaceTiles), 720u);
    EXPECT_EQ(d3d::D3DGetResourceType(surface), d3d::kResourceSurface);
    d3d::D3DSetDepthStencilSurface(device_, surface);
    EXPECT_EQ(d3d::D3DGetDepthStencilSurface(device_), surface);
    EXPECT_EQ(d3d::D3DIsResourceBound(surface, device_), 1u);
}

TEST_F(GraphicsStandinTest, TextureHeadersAreLinearWithPaddedRows) {
    GuestAddress t = Texture(100, 50, 3, 6);
    EXPECT_EQ(Load32(t + d3d::kTexturePitch), 416u);  // 400 bytes rounded up to 32
    EXPECT_EQ(d3d::D3DGetLevelCount(t), 3u);
    EXPECT_EQ(d3d::D3DGetResourceType(t), d3d::kResourceTexture);
    GuestAddress desc = Alloc(44);
    xg::XGGetTextureDesc(t, 1, desc);
    EXPECT_EQ(Load32(desc), 50u);
    EXPECT_EQ(Load32(desc + 12), 224u);  // 200 bytes rounded up
    EXPECT_EQ(Load32(desc + 20), 32u);
    GuestAddress levelDesc = Alloc(32);
    d3d::D3DGetTextureLevelDesc(t, 2, levelDesc);
    EXPECT_EQ(Load32(levelDesc + 12), 25u);
    EXPECT_EQ(Load32(levelDesc + 16), 12u);

    GuestAddress locked = Alloc(8);
    GuestAddress rect = Alloc(16);
    Store32(rect, 2);
    Store32(rect + 4, 3);
    d3d::D3DLockTextureRect(t, 0, locked, rect, 0);
    EXPECT_EQ(Load32(locked), 416u);
    EXPECT_EQ(Load32(locked + 4), Load32(t + d3d::kHeaderBase) + 3 * 416 + 2 * 4);
    d3d::D3DLockTextureRect(t, 1, locked, 0, 0);
    EXPECT_EQ(Load32(locked + 4), Load32(t + d3d::kHeaderBase) + 416 * 50);
    d3d::D3DLockTextureRect(t, 3, locked, 0, 0);  // past the last level
    EXPECT_EQ(Load32(locked + 4), 0u);

    // Block-compressed: rows of 4 x 4 blocks.
    GuestAddress dxt = Alloc(d3d::kTextureHeaderSize);
    EXPECT_EQ(xg::XGInitTextureHeader2D(64, 64, 1, 0, 0x12, dxt), 16u * 128);
    // Pitch given: raised to the row and to a multiple of 32.
    GuestAddress ex = Alloc(d3d::kTextureHeaderSize);
    xg::XGInitTextureHeader2DEx(10, 10, 1, 0, 6, 0, 1, 0, 0xFFFFFFFF, 70, ex);
    EXPECT_EQ(Load32(ex + d3d::kTexturePitch), 96u);
    // Out of range: an empty header and no size.
    EXPECT_EQ(xg::XGInitTextureHeader2D(0, 10, 1, 0, 6, ex), 0u);
    EXPECT_EQ(xg::XGInitTextureHeader2D(xg::kMaxEdge + 1, 10, 1, 0, 6, ex), 0u);
    EXPECT_EQ(xg::XGInitVolumeHeader(8, 8, 4, 2, 6, ex), 32u * 8 * 4 + 32u * 4 * 2);
    EXPECT_EQ(xg::XGInitResourceHeader(8, 1, 6, ex), 32u * 8 * 6);

    EXPECT_EQ(d3d::D3DIsResourceBusy(t), 0u);
    Store32(t + d3d::kHeaderFence, 1);
    EXPECT_EQ(d3d::D3DIsResourceBusy(t), 1u);
    EXPECT_EQ(d3d::D3DIsResourceBound(t, device_), 0u);
    d3d::D3DSetTexture(device_, 2, t);
    EXPECT_EQ(d3d::D3DIsResourceBound(t, device_), 1u);
}

TEST_F(GraphicsStandinTest, OnlyTheDocumentedMctPayloadUnpacks) {
    auto payload = [&](const char* magic, uint32_t w, uint32_t h, uint32_t levels, uint32_t texelBytes) {
        GuestAddress p = Alloc(xg::kMctHeaderSize + texelBytes);
        std::memcpy(HostPtr(p), magic, 4);
        Store32(p + 4, w);
        Store32(p + 8, h);
        Store32(p + 12, levels);
        Store32(p + 16, 6);
        for (uint32_t i = 0; i < texelBytes; ++i) Store8(p + xg::kMctHeaderSize + i, static_cast<uint8_t>(i * 7));
        return p;
    };
    GuestAddress header = Alloc(d3d::kTextureHeaderSize);
    struct Bad {
        const char* what;
        GuestAddress payload;
        uint32_t size;
    };
    const Bad bad[] = {
        {"magic", payload("MCT2", 8, 8, 1, 256), 20 + 256},     {"short", payload("MCT1", 8, 8, 1, 100), 20 + 100},
        {"no levels", payload("MCT1", 8, 8, 0, 256), 20 + 256}, {"too large", payload("MCT1", 100000, 8, 1, 0), 20},
        {"header only", payload("MCT1", 8, 8, 1, 0), 12},       {"null", 0, 100}};
    for (const Bad& b : bad)
        EXPECT_LT(xg::XGSetupMctHeader(b.payload, b.size, 0, 0, 0, 0xFFFFFFFF, 0, header), 0) << b.what;

    GuestAddress good = payload("MCT1", 8, 8, 1, 256);
    int32_t size = xg::XGSetupMctHeader(good, 20 + 256, 0, 0, 0, 0xFFFFFFFF, 0, header);
    ASSERT_EQ(size, 256);
    EXPECT_LT(xg::XGUnpackMct(header, good, 20 + 256), 0);  // no memory attached yet
    GuestAddress memory = Alloc(256);
    xg::XGOffsetResourceAddress(header, memory);
    EXPECT_EQ(xg::XGUnpackMct(header, good, 20 + 256), 0);
    EXPECT_EQ(Load8(memory + 255), static_cast<uint8_t>(255 * 7));
    EXPECT_LT(xg::XGUnpackMct(header, payload("MCT1", 4, 8, 1, 256), 20 + 256), 0);  // not this header's
}

TEST_F(GraphicsStandinTest, ResolvesAreLoggedAndMayWriteAPattern) {
    GuestAddress t = Texture(16, 4, 1, 6);
    GuestAddress base = Load32(t + d3d::kHeaderBase);
    d3d::D3DResolve(device_, 0, 0, t, 0, 0, 0, 0, 0.5f, 0, 0);
    EXPECT_EQ(Load8(base), 0u);
    d3d::SetResolvePattern(0xAB);
    d3d::D3DResolve(device_, 4, 0, t, 0, 0, 0, 0, 0.5f, 0, 0);
    EXPECT_EQ(Load8(base + 64 * 4 - 1), 0xABu);
    auto resolves = d3d::CallsNamed("D3DResolve");
    ASSERT_EQ(resolves.size(), 2u);
    EXPECT_EQ(resolves[1].args[0], 4u);
    EXPECT_EQ(resolves[1].ArgFloat(7), 0.5f);
}

// The texel words of a 4-byte texture's level 0, row after row.
std::vector<uint32_t> TexelsOf(GuestAddress texture) {
    const xg::LevelLayout l = xg::LevelOf(texture, 0);
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < l.height; ++y)
        for (uint32_t x = 0; x < l.width; ++x) out.push_back(Load32(l.address + y * l.rowPitch + 4 * x));
    return out;
}

TEST_F(GraphicsStandinTest, AClearedTargetShowsItsColourWhereverItIsRead) {
    GuestAddress surface = d3d::D3DCreateSurface(8, 4, 6, 0, 0);
    d3d::D3DSetRenderTarget(device_, 0, surface);
    EXPECT_EQ(d3d::TargetPixels(), nullptr);  // never cleared
    d3d::D3DClear(device_, 0, 0, 1, 0xFF102030, 1.0f, 0, 0);
    d3d::PixelStore* store = d3d::TargetPixels();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->width, 8u);
    EXPECT_EQ(store->height, 4u);
    EXPECT_EQ(store->argb, std::vector<uint32_t>(32, 0xFF102030));
    store->At(5, 2) = 0x11223344;  // drawn into, as the UI library draws
    EXPECT_EQ(d3d::PixelsOf(surface)->At(5, 2), 0x11223344u);

    // A clear after the drawing covers it, whether the store or a resolve reads it.
    d3d::D3DClear(device_, 0, 0, 1, 0x80FFFFFF, 1.0f, 0, 0);
    GuestAddress t = Texture(8, 4, 1, 6);
    d3d::D3DResolve(device_, 0, 0, t, 0, 0, 0, 0, 0.0f, 0, 0);
    EXPECT_EQ(TexelsOf(t), std::vector<uint32_t>(32, 0x80FFFFFF));
    EXPECT_EQ(d3d::PixelsOf(surface)->argb, std::vector<uint32_t>(32, 0x80FFFFFF));

    // Drawn into again: the resolve copies the drawing.
    d3d::TargetPixels()->At(0, 3) = 0x01020304;
    d3d::D3DResolve(device_, 0, 0, t, 0, 0, 0, 0, 0.0f, 0, 0);
    std::vector<uint32_t> expected(32, 0x80FFFFFF);
    expected[3 * 8] = 0x01020304;
    EXPECT_EQ(TexelsOf(t), expected);
}

TEST_F(GraphicsStandinTest, AResolveOfAClearedTargetWritesItsColourIntoTheRectangleOnly) {
    GuestAddress surface = d3d::D3DCreateSurface(6, 3, 6, 0, 0);
    d3d::D3DSetRenderTarget(device_, 0, surface);
    d3d::D3DClear(device_, 0, 0, 15, 0xAABBCCDD, 1.0f, 0, 0);
    GuestAddress t = Texture(8, 5, 1, 6);
    const xg::LevelLayout l = xg::LevelOf(t, 0);
    for (uint32_t y = 0; y < l.height; ++y)
        for (uint32_t x = 0; x < l.width; ++x) Store32(l.address + y * l.rowPitch + 4 * x, 0x5A5A0000 + 16 * y + x);
    // The first destination row holds the colour already, the second one
    // only in part.
    for (uint32_t x = 0; x < 8; ++x) Store32(l.address + 2 * l.rowPitch + 4 * x, 0xAABBCCDD);
    Store32(l.address + 3 * l.rowPitch + 4 * 3, 0xAABBCCDD);

    // Source columns 1..5 of rows 1..2 (a rectangle running past the store)
    // to the point (3, 2): the texture keeps five columns of it.
    GuestAddress rect = Alloc(16), point = Alloc(8);
    const uint32_t r[4] = {1, 1, 9, 3};
    for (uint32_t i = 0; i < 4; ++i) Store32(rect + 4 * i, r[i]);
    Store32(point, 3);
    Store32(point + 4, 2);
    d3d::D3DResolve(device_, 0, rect, t, point, 0, 0, 0, 0.0f, 0, 0);
    for (uint32_t y = 0; y < l.height; ++y) {
        for (uint32_t x = 0; x < l.width; ++x) {
            const bool inside = y >= 2 && y < 4 && x >= 3;
            const bool alreadyColour = y == 2;
            const uint32_t want = inside || alreadyColour ? 0xAABBCCDD : 0x5A5A0000 + 16 * y + x;
            EXPECT_EQ(Load32(l.address + y * l.rowPitch + 4 * x), want) << x << "," << y;
        }
    }
    EXPECT_EQ(Load8(l.address + 2 * l.rowPitch + 4 * 3), 0xAAu);  // big-endian 0xAARRGGBB
}

// A watch of guest writes that answers as the test tells it, and notes the
// mark it was asked about.
class ToldWriteWatch : public d3d::WriteWatch {
public:
    uint64_t moment = 0;
    bool written = false;
    uint64_t askedMark = 0;
    int asked = 0;
    uint64_t Mark() override { return moment; }
    bool WrittenSince(GuestAddress, GuestAddress, uint64_t mark) override {
        ++asked;
        askedMark = mark;
        return written;
    }
};

TEST_F(GraphicsStandinTest, AOneColourResolveLeavesRowsItFilledUnreadWhileTheWriteWatchSaysTheyAreUntouched) {
    struct Case {
        const char* what;
        uint64_t moment;  // what the watch marks the first resolve with
        bool written;     // what the watch answers at the second
        bool recolour;    // the target is cleared to another colour between them
        bool otherRows;   // the second resolve covers other rows
        bool leftAsItIs;  // a texel changed behind the watch's back stays changed
    };
    const Case cases[] = {
        {"untouched since", 7, false, false, false, true},   {"written since", 7, true, false, false, false},
        {"no moment marked", 0, false, false, false, false}, {"another colour", 7, false, true, false, false},
        {"other rows", 7, false, false, true, false},
    };
    for (const Case& c : cases) {
        ToldWriteWatch watch;
        watch.moment = c.moment;
        d3d::SetWriteWatch(&watch);
        GuestAddress surface = d3d::D3DCreateSurface(8, 4, 6, 0, 0);
        d3d::D3DSetRenderTarget(device_, 0, surface);
        d3d::D3DClear(device_, 0, 0, 1, 0xFF102030, 1.0f, 0, 0);
        GuestAddress t = Texture(8, 4, 1, 6);
        const xg::LevelLayout l = xg::LevelOf(t, 0);
        d3d::D3DResolve(device_, 0, 0, t, 0, 0, 0, 0, 0.0f, 0, 0);
        EXPECT_EQ(TexelsOf(t), std::vector<uint32_t>(32, 0xFF102030)) << c.what;
        // Behind the watch's back.
        Store32(l.address + l.rowPitch + 4 * 2, 0x12345678);
        watch.written = c.written;
        watch.moment = 9;
        uint32_t colour = 0xFF102030;
        if (c.recolour) {
            colour = 0x80FFFFFF;
            d3d::D3DClear(device_, 0, 0, 1, colour, 1.0f, 0, 0);
        }
        GuestAddress rect = 0;
        if (c.otherRows) {
            rect = Alloc(16);
            const uint32_t r[4] = {0, 0, 8, 2};
            for (uint32_t i = 0; i < 4; ++i) Store32(rect + 4 * i, r[i]);
        }
        d3d::D3DResolve(device_, 0, rect, t, 0, 0, 0, 0, 0.0f, 0, 0);
        std::vector<uint32_t> expected(32, c.recolour ? colour : 0xFF102030);
        if (c.leftAsItIs) expected[8 + 2] = 0x12345678;
        EXPECT_EQ(TexelsOf(t), expected) << c.what;
        // The watch is asked about the moment the fill was found or made.
        if (c.moment != 0 && !c.otherRows && !c.recolour) {
            EXPECT_EQ(watch.askedMark, c.moment) << c.what;
        }
        if (c.moment == 0) {
            EXPECT_EQ(watch.asked, 0) << c.what;
        }
        // What a third resolve asks about is the second's moment.
        if (!c.leftAsItIs && !c.otherRows && !c.recolour) {
            d3d::D3DResolve(device_, 0, 0, t, 0, 0, 0, 0, 0.0f, 0, 0);
            EXPECT_EQ(watch.askedMark, watch.moment) << c.what;
        }
        d3d::SetWriteWatch(nullptr);
    }
}

// The kernel's watch of written pages, as the resolves use it.
TEST_F(GraphicsStandinTest, ThePageWatchSeesEveryWriteToTheRowsItProtectedAndOnlyAnswersItsOwnMark) {
    d3d::WriteWatch* watch = d3d::PageWriteWatch();
    if (!watch) GTEST_SKIP() << "the kernel offers no asynchronous write protection here";
    // Rows over three whole pages, from within the first to within the third.
    const GuestAddress area = (Alloc(6 * 4096) + 4095) & ~4095u;
    const GuestAddress begin = area + 100, end = area + 2 * 4096 + 8;
    struct Case {
        const char* what;
        GuestAddress at;  // 0: nothing written
        bool written;
    };
    const Case cases[] = {
        {"untouched", 0, false},
        {"a word in the first row", begin, true},
        {"a word in the last page", end - 4, true},
        {"a word in a page between", area + 4096 + 12, true},
        {"a word outside the rows' pages", area + 3 * 4096 + 16, false},
    };
    for (const Case& c : cases) {
        const uint64_t mark = watch->MarkBeforeReading(begin, end);
        ASSERT_NE(mark, 0u) << c.what;
        if (c.at != 0) Store32(c.at, 0x01020304);
        EXPECT_EQ(watch->WrittenSince(begin, end, mark), c.written) << c.what;
        // Another moment's mark, and other rows, are never vouched for.
        EXPECT_TRUE(watch->WrittenSince(begin, end, mark + 1)) << c.what;
        EXPECT_TRUE(watch->WrittenSince(begin, end - 4096, mark)) << c.what;
        EXPECT_TRUE(watch->WrittenSince(begin, end, 0)) << c.what;
    }
    // Pages given back read as zeros: not what was protected, so written.
    const uint64_t mark = watch->MarkBeforeReading(begin, end);
    madvise(HostPtr(area + 4096), 4096, MADV_DONTNEED);
    EXPECT_TRUE(watch->WrittenSince(begin, end, mark));
}

// A watch that passes the questions on to the page watch, counting them.
class CountingPageWatch : public d3d::WriteWatch {
public:
    explicit CountingPageWatch(d3d::WriteWatch& pages) : pages_(pages) {}
    int untouched = 0, protections = 0;
    uint64_t Mark() override { return pages_.Mark(); }
    uint64_t MarkBeforeReading(GuestAddress begin, GuestAddress end) override {
        ++protections;
        return pages_.MarkBeforeReading(begin, end);
    }
    bool WrittenSince(GuestAddress begin, GuestAddress end, uint64_t mark) override {
        const bool written = pages_.WrittenSince(begin, end, mark);
        if (!written) ++untouched;
        return written;
    }

private:
    d3d::WriteWatch& pages_;
};

TEST_F(GraphicsStandinTest, WithThePageWatchAOneColourResolveSkipsRowsNobodyWroteAndMendsOnesTheGuestWrote) {
    d3d::WriteWatch* pages = d3d::PageWriteWatch();
    if (!pages) GTEST_SKIP() << "the kernel offers no asynchronous write protection here";
    CountingPageWatch watch(*pages);
    d3d::SetWriteWatch(&watch);
    GuestAddress surface = d3d::D3DCreateSurface(1024, 8, 6, 0, 0);
    d3d::D3DSetRenderTarget(device_, 0, surface);
    d3d::D3DClear(device_, 0, 0, 1, 0xFF102030, 1.0f, 0, 0);
    GuestAddress t = Texture(1024, 8, 1, 6);
    const xg::LevelLayout l = xg::LevelOf(t, 0);
    const std::vector<uint32_t> filled(1024 * 8, 0xFF102030);
    auto resolve = [&] { d3d::D3DResolve(device_, 0, 0, t, 0, 0, 0, 0, 0.0f, 0, 0); };
    // The first resolve writes the rows, the second finds them filled, and
    // the third (the fill repeating) protects them before it reads them.
    resolve();
    resolve();
    EXPECT_EQ(watch.protections, 0);
    resolve();
    EXPECT_EQ(watch.protections, 1);
    EXPECT_EQ(watch.untouched, 0);
    EXPECT_EQ(TexelsOf(t), filled);
    // Nobody writes: the next resolves leave the rows unread.
    for (int i = 0; i < 3; ++i) resolve();
    EXPECT_EQ(watch.untouched, 3);
    EXPECT_EQ(watch.protections, 1);
    // The guest writes a texel: the watch sees it and the resolve mends it.
    Store32(l.address + 5 * l.rowPitch + 4 * 700, 0x12345678);
    resolve();
    EXPECT_EQ(TexelsOf(t), filled);
    EXPECT_EQ(watch.untouched, 3);
    // Mended, the rows are compared twice more (the second time watched)
    // and then left unread again.
    resolve();
    resolve();
    EXPECT_EQ(watch.untouched, 3);
    resolve();
    EXPECT_EQ(watch.untouched, 4);
    EXPECT_EQ(TexelsOf(t), filled);
    // A colour that changes at every resolve (a fade) is never watched.
    const int protections = watch.protections;
    for (uint32_t i = 0; i < 4; ++i) {
        d3d::D3DClear(device_, 0, 0, 1, 0xFF000000 + i, 1.0f, 0, 0);
        resolve();
        EXPECT_EQ(TexelsOf(t), std::vector<uint32_t>(1024 * 8, 0xFF000000 + i)) << i;
    }
    EXPECT_EQ(watch.protections, protections);
    d3d::SetWriteWatch(nullptr);
}

TEST_F(GraphicsStandinTest, QueriesAnswerTheProgrammedCountOrNotReady) {
    GuestAddress q = d3d::D3DCreateQueryTiled(device_, 9, 0);
    EXPECT_EQ(Load32(q + 24), 1u);  // at least one slot
    GuestAddress data = Alloc(4);
    Store32(data, 77);
    d3d::SetQueryResult(1234);
    d3d::D3DQueryIssue(q, 2);
    EXPECT_EQ(d3d::D3DQueryGetData(q, data, 4, 0), 1);  // not ended yet
    d3d::D3DQueryIssue(q, 1);
    d3d::SetQueryNotReady(true);
    EXPECT_EQ(d3d::D3DQueryGetData(q, data, 4, 0), 1);
    EXPECT_EQ(Load32(data), 77u);
    d3d::SetQueryNotReady(false);
    EXPECT_EQ(d3d::D3DQueryGetData(q, data, 4, 0), 0);
    EXPECT_EQ(Load32(data), 1234u);
    EXPECT_EQ(d3d::D3DQueryRelease(q), 0u);
    EXPECT_EQ(d3d::D3DQueryRelease(q), 0u);
    EXPECT_EQ(d3d::DoubleReleases(), 1u);
}

TEST_F(GraphicsStandinTest, DeclarationsAndVertexBufferLocks) {
    GuestAddress elements = Alloc(36);
    Store16(elements, 0);
    Store16(elements + 2, 0);
    Store16(elements + 12, 0);
    Store16(elements + 14, 12);
    Store16(elements + 24, 0xFF);
    EXPECT_EQ(d3d::D3DGetVertexDeclarationSize(elements), 16u + 36u);
    GuestAddress declaration = Alloc(52);
    d3d::D3DCreateVertexDeclarationInPlace(elements, declaration);
    EXPECT_EQ(Load32(declaration + 8), 2u);
    EXPECT_EQ(Load16(declaration + 16 + 24), 0xFFu);
    GuestAddress endless = Alloc(12 * d3d::kMaxVertexElements);
    EXPECT_EQ(d3d::D3DGetVertexDeclarationSize(endless), 0u);

    GuestAddress buffer = Alloc(d3d::kVertexBufferHeaderSize);
    xg::XGSetVertexBufferHeader(64, 0, 0, 0, buffer);
    EXPECT_EQ(d3d::D3DLockVertexBuffer(buffer, 0, 0, 0), 0u);  // no memory yet
    GuestAddress memory = Alloc(64);
    xg::XGOffsetResourceAddress(buffer, memory);
    EXPECT_EQ(CallGuest<uint32_t>(0x82217228, buffer, 16u, 0u, 0u), memory + 16);
    EXPECT_EQ(d3d::D3DLockVertexBuffer(buffer, 65, 0, 0), 0u);
}

TEST_F(GraphicsStandinTest, IndexBuffersIndexedAndInlineDrawsAndTheLoggedCopies) {
    GuestAddress indices = Alloc(d3d::kVertexBufferHeaderSize);
    xg::XGSetIndexBufferHeader(8, 0, d3d::kIndexFormat16, 0, 0, indices);
    GuestAddress memory = Alloc(8);
    for (uint16_t i = 0; i < 4; ++i) Store16(memory + 2 * i, static_cast<uint16_t>(10 + i));
    xg::XGOffsetResourceAddress(indices, memory);
    EXPECT_EQ(Load32(indices + d3d::kHeaderType), d3d::kResourceIndexBuffer);
    EXPECT_EQ(Load32(indices + d3d::kHeaderBase), memory);
    d3d::D3DSetIndices(device_, indices);
    EXPECT_EQ(d3d::D3DLockIndexBuffer(indices, 2, 0, 0), memory + 2);
    EXPECT_EQ(d3d::LocksOfBoundBuffers(), 1u);  // still set on the device
    d3d::D3DDrawIndexedVertices(device_, 4, -2, 1, 3);
    const d3d::DrawRecord& indexed = d3d::Draws().back();
    EXPECT_TRUE(indexed.indexed);
    EXPECT_EQ(indexed.baseVertex, -2);
    EXPECT_EQ(indexed.indices, (std::vector<uint8_t>{0, 11, 0, 12, 0, 13}));
    d3d::D3DDrawIndexedVertices(device_, 4, 0, 3, 2);  // past the buffer: drawn, indices not read
    EXPECT_TRUE(d3d::Draws().back().indices.empty());

    // Inline draws: one open at a time, the bytes written between begin and end.
    GuestAddress area = d3d::D3DBeginVertices(device_, 5, 2, 8);
    ASSERT_NE(area, 0u);
    EXPECT_EQ(d3d::D3DBeginVertices(device_, 5, 1, 8), 0u);  // nested: refused
    std::memset(HostPtr(area), 0x5A, 16);
    d3d::D3DEndVertices(device_);
    EXPECT_TRUE(d3d::Draws().back().inlineVertices);
    EXPECT_EQ(d3d::Draws().back().vertices, std::vector<uint8_t>(16, 0x5A));
    d3d::D3DEndVertices(device_);  // nothing open: refused
    EXPECT_EQ(d3d::D3DBeginVertices(device_, 5, d3d::kMaxInlineBytes, 2), 0u);
    d3d::FailNextBeginInline();
    GuestAddress outs = Alloc(8);
    EXPECT_LT(d3d::D3DBeginIndexedVertices(device_, 4, 0, 3, 3, d3d::kIndexFormat32, 4, outs, outs + 4), 0);
    ASSERT_EQ(d3d::D3DBeginIndexedVertices(device_, 4, 0, 3, 3, d3d::kIndexFormat32, 4, outs, outs + 4), d3d::kOk);
    for (uint32_t i = 0; i < 3; ++i) Store32(Load32(outs + 4) + 4 * i, 2 - i);
    d3d::D3DEndIndexedVertices(device_);
    EXPECT_EQ(d3d::Draws().back().indices.size(), 12u);
    EXPECT_EQ(d3d::Draws().back().indices[3], 2u);

    GuestAddress from = PlaceString("copied"), to = Alloc(8);
    d3d::ClearLog();
    xmem::FastCopy(to, from, 3);
    CallGuest<GuestAddress>(0x82209140, to + 3, from + 3, 4u);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(to)), "copied");
    ASSERT_EQ(d3d::Log().size(), 2u);
    EXPECT_STREQ(d3d::Log()[0].name, "FastCopy");
    EXPECT_STREQ(d3d::Log()[1].name, "CheckedCopy");
}

TEST_F(GraphicsStandinTest, CallbackBRunsOnThisOrAnotherThread) {
    EXPECT_EQ(d3d::FireCallbackB(1), 0u);  // none installed
    d3d::D3DSetCallbackB(device_, GUEST_ADDRESS_OF(DisplayEventProbe));
    EXPECT_EQ(d3d::FireCallbackB(1), 2u);
    uint32_t here = g_callbackThread;
    EXPECT_EQ(d3d::FireCallbackBOnThread(5), 6u);
    EXPECT_NE(g_callbackThread.load(), here);
}

// The debug overlay's frame statistics: every swap the device takes is a frame presented, noted
// on the presenting thread while another reads them (run under ThreadSanitizer too).
TEST_F(GraphicsStandinTest, SwapsOnOneThreadReachTheFrameStatisticsAnotherReads) {
    constexpr uint32_t kFrames = 400;
    const GuestAddress front = Texture(16, 16, 1, 6);
    zuk::ResetFrameStats();
    const uint64_t presentedBefore = d3d::PresentedSwaps(), refusedBefore = d3d::RefusedSwaps();
    std::atomic<bool> done{false};
    std::thread presenter([&] {
        for (uint32_t i = 0; i < kFrames; ++i) {
            d3d::D3DSwap(device_, front, 0);
            if (i % 8 == 0) std::this_thread::yield();
        }
        d3d::D3DSwap(0, front, 0);    // refused: no device
        d3d::D3DSwap(device_, 0, 0);  // refused: no front buffer
        done = true;
    });
    uint64_t last = 0;
    while (!done.load()) {
        const zuk::FrameStats stats = zuk::ReadFrameStats();
        EXPECT_GE(stats.frame_count, last);  // never goes back
        EXPECT_LE(stats.history_count, std::min<uint64_t>(stats.frame_count, zuk::FrameStats::kHistory));
        last = stats.frame_count;
    }
    presenter.join();
    const zuk::FrameStats stats = zuk::ReadFrameStats();
    EXPECT_EQ(stats.frame_count, kFrames);
    EXPECT_EQ(stats.history_count, zuk::FrameStats::kHistory);
    for (uint32_t i = 0; i < stats.history_count; ++i) EXPECT_GE(stats.frame_times_ms[i], 0.0f) << i;
    EXPECT_EQ(d3d::PresentedSwaps() - presentedBefore, kFrames);
    EXPECT_EQ(d3d::RefusedSwaps() - refusedBefore, 2u);
    zuk::ResetFrameStats();
}

// A swap waiting for its display tick is already counted as presented or refused, before the
// frame statistics note the frame that went out: a reader that adds the refused swaps to the
// frames presented never finds a swap in flight among the refused ones.
TEST_F(GraphicsStandinTest, ASwapIsCountedPresentedOrRefusedBeforeItWaitsForTheDisplay) {
    const GuestAddress front = Texture(16, 16, 1, 6);
    zuk::ResetFrameStats();
    struct Seen {
        uint64_t presented, refused, noted;
    };
    std::vector<Seen> seen;
    d3d::SetFramePacer([&] {
        seen.push_back({d3d::PresentedSwaps(), d3d::RefusedSwaps(), zuk::ReadFrameStats().frame_count});
    });
    const uint64_t presented = d3d::PresentedSwaps(), refused = d3d::RefusedSwaps();
    d3d::D3DSwap(device_, front, 0);
    d3d::D3DSwap(device_, 0, 0);  // refused: no front buffer
    d3d::SetFramePacer(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].presented, presented + 1);
    EXPECT_EQ(seen[0].refused, refused);
    EXPECT_EQ(seen[0].noted, 0u) << "the frame is noted once the display took it";
    EXPECT_EQ(seen[1].presented, presented + 1);
    EXPECT_EQ(seen[1].refused, refused + 1);
    EXPECT_EQ(seen[1].noted, 1u);
    EXPECT_EQ(zuk::ReadFrameStats().frame_count, 1u);
    zuk::ResetFrameStats();
}

TEST_F(GraphicsStandinTest, TheLogNotesTheWrappersActiveByte) {
    GuestAddress root = Alloc(12);
    GuestAddress wrapper = Alloc(3056);
    Store32(root + 8, wrapper);
    Store32(0x825D7B04, root);
    d3d::D3DSetZFunc(device_, 4);
    Store8(wrapper + 228, 1);
    d3d::D3DSetZFunc(device_, 5);
    ASSERT_EQ(d3d::Log().size(), 2u);
    EXPECT_EQ(d3d::Log()[0].active, 0);
    EXPECT_EQ(d3d::Log()[1].active, 1);
    EXPECT_LT(d3d::Log()[0].sequence, d3d::Log()[1].sequence);
    EXPECT_EQ(d3d::State().zFunc, 5u);
}

}  // namespace graphics_test
