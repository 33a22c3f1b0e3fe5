// The recording device's draw records across frames: once a frame has been
// recorded and emptied, a later frame that draws more, in another order and
// other sizes (inline batches, meshes from index buffers, constant groups
// dirty), records every draw as drawn and allocates nothing on the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"
#include "standins/graphics/xmem_alloc.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"

namespace {

using namespace guest;

class DrawRecordsTest : public guest::testing::GuestTest {
protected:
    DrawRecordsTest() {
        d3d::Reset();
        xmem::ResetAllocations();
        GuestAddress out = Alloc(4);
        EXPECT_EQ(d3d::D3DCreateDevice(0, 1, 0, 1, 0, out), d3d::kOk);
        device_ = Load32(out);
        vertices_ = Alloc(64);
        for (uint32_t i = 0; i < 64; ++i) Store8(vertices_ + i, static_cast<uint8_t>(i));
        indices_ = Alloc(d3d::kVertexBufferHeaderSize);
        xg::XGSetIndexBufferHeader(36, 0, d3d::kIndexFormat16, 0, 0, indices_);
        const GuestAddress memory = Alloc(36);
        for (uint16_t i = 0; i < 18; ++i) Store16(memory + 2 * i, static_cast<uint16_t>(i));
        xg::XGOffsetResourceAddress(indices_, memory);
        d3d::ClearRecords();
    }
    ~DrawRecordsTest() override {
        d3d::Reset();
        xmem::ResetAllocations();
    }
    // An inline batch of `bytes` vertex bytes (16 a vertex).
    void Batch(uint32_t bytes) { d3d::D3DDrawVerticesUP(device_, 4, bytes / 16, vertices_, 16); }
    // A mesh's draw of `count` indices from the index buffer, with constant
    // groups dirty as a mesh's material leaves them.
    void Mesh(uint32_t count) {
        Store64(device_ + d3d::kVertexDirtyOffset, 0xFFFFFFFF00000000ull);
        Store64(device_ + d3d::kPixelDirtyOffset, 0xFF00000000000000ull);
        d3d::D3DSetIndices(device_, indices_);
        d3d::D3DDrawIndexedVertices(device_, 4, 0, 0, count);
    }
    GuestAddress device_ = 0, vertices_ = 0, indices_ = 0;
};

TEST_F(DrawRecordsTest, AFrameWithMoreAndOtherDrawsThanTheLastRecordsThemWithoutAllocating) {
    // The first frame: small batches only.
    for (int i = 0; i < 40; ++i) Batch(16);
    d3d::ClearRecords();
    // The next: more draws, the meshes' among them, and larger batches.
    guest::testing::StartCountingHostAllocations();
    for (int i = 0; i < 20; ++i) {
        Mesh(18);
        Batch(64);
        Batch(16);
    }
    const long allocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(allocations, 0);
    const std::vector<d3d::DrawRecord>& draws = d3d::Draws();
    ASSERT_EQ(draws.size(), 60u);
    // Each as drawn: the mesh's indices and no vertex bytes, the batches'
    // vertex bytes.
    EXPECT_TRUE(draws[0].indexed);
    EXPECT_EQ(draws[0].indices.size(), 36u);
    EXPECT_EQ(draws[0].indices[3], 1u);
    EXPECT_TRUE(draws[0].vertices.empty());
    EXPECT_EQ(draws[0].vertexRegisters.size(), 32u);
    EXPECT_EQ(draws[0].pixelRegisters.size(), 8u);
    EXPECT_FALSE(draws[1].indexed);
    EXPECT_EQ(draws[1].vertices.size(), 64u);
    EXPECT_EQ(draws[1].vertices[63], 63u);
    EXPECT_TRUE(draws[1].indices.empty());
    EXPECT_EQ(draws[2].vertices.size(), 16u);
}

}  // namespace
