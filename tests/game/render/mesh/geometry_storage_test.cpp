#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/mesh/geometry_storage.h"
#include "standins/graphics/xgraphics.h"
#include "support/guest_snapshot.h"

namespace game::render::testing {
namespace {

// The format's value counts per component and byte sizes per type code.
constexpr uint8_t kValueCounts[10] = {4, 4, 2, 2, 2, 2, 4, 4, 4, 4};
constexpr uint8_t kValueSizes[9] = {1, 1, 2, 2, 4, 4, 2, 4, 8};
constexpr uint32_t kDefaultCodes[10] = {7, 2, 7, 7, 7, 7, 7, 7, 1, 2};
constexpr uint32_t kListType = 4, kStripType = 5;

class GeometryStorageTest : public device_testing::DeviceTest {
protected:
    GeometryStorageTest() {
        for (uint32_t j = 0; j < 10; ++j) Store8(image::kComponentValueCounts + j, kValueCounts[j]);
        for (uint32_t c = 0; c < 9; ++c) {
            Store8(image::kTypeValueSizes + c, kValueSizes[c]);
            Store32(image::kDeclTypes + 4 * c, 0x100 + c);
            Store32(image::kDeclTexCoordTypes + 4 * c, 0x200 + c);
        }
        for (uint32_t j = 0; j < 10; ++j) {
            Store8(image::kDeclUsages + j, static_cast<uint8_t>(20 + j));
            Store8(image::kDeclUsageIndices + j, static_cast<uint8_t>(j));
        }
        std::memcpy(g_geometryImageData.defaultTypeCodes, kDefaultCodes, sizeof(kDefaultCodes));
        g_geometryImageData.primitiveTypes[0] = kListType;
        g_geometryImageData.primitiveTypes[1] = kStripType;
        storage_ = GuestPtr<GeometryStorage>(Alloc(sizeof(GeometryStorage)));
        std::memset(HostPtr(storage_.Address()), 0xCC, sizeof(GeometryStorage));
    }
    ~GeometryStorageTest() override { g_geometryImageData = GeometryImageData{}; }

    GuestPtr<GeometryStorage> s() const { return storage_; }
    void Init(uint32_t kind, uint32_t flags, uint32_t vertices, uint32_t indexFormat, uint32_t indices) {
        InitGeometryStorage(storage_, kind, flags, vertices, indexFormat, indices, 0xDEAD, 0);
    }
    // Fills the vertex bytes with their offsets and the indices with 0, 1, 2, ...
    void FillHeap() {
        for (uint32_t b = 0; b < s()->vertexDataSize; ++b) Store8(s()->vertexData + b, static_cast<uint8_t>(b));
        for (uint32_t i = 0; i < s()->indexCount; ++i) Store16(s()->indexData + 2 * i, static_cast<uint16_t>(i));
    }
    std::vector<std::string> LogNames() {
        std::vector<std::string> names;
        for (const d3d::Call& c : d3d::Log()) names.emplace_back(c.name);
        return names;
    }
    GuestPtr<VertexElement> Element(uint32_t i) {
        return GuestPtr<VertexElement>(s()->vertexDeclaration + 16 + 12 * i);
    }

    GuestPtr<GeometryStorage> storage_;
};

// The storage's empty routine, reachable only through the function table.
TEST_F(GeometryStorageTest, TheEmptyRoutineChangesNothing) {
    const guest::testing::GuestSnapshot before(Alloc(4));
    CallGuest<void>(GUEST_ADDRESS_OF(NoOpGeometryRoutine));
    EXPECT_EQ(before.Changes(), "");
}

TEST_F(GeometryStorageTest, ConstructionNormalisesFlagsAndLaysOutTheComponents) {
    struct Case {
        uint32_t flags, stored;
        uint8_t extra;
    };
    const Case cases[] = {
        {0x0C00, 0x0180, 0}, {0x0400, 0x0000, 0}, {0x10400, 0x0000, 0}, {0x7F0401, 0x0001, 0},
        {0x1403, 0x0183, 0}, {0x0003, 0x0003, 0}, {0x3C, 0x3C, 4},      {0x10003, 0x10003, 0},
    };
    for (const Case& c : cases) {
        Init(2, c.flags, 5, 2, 3);  // a kind that allocates nothing
        EXPECT_EQ(uint32_t(s()->formatFlags), c.stored) << std::hex << c.flags;
        EXPECT_EQ(s()->extraElementCount, c.extra) << std::hex << c.flags;
        EXPECT_EQ(s()->texCoordSetCount, c.extra) << std::hex << c.flags;  // the set count the mesh code reads
        EXPECT_EQ(uint32_t(s()->auxBlock) | uint32_t(s()->auxBlockSize), 0u);
        EXPECT_EQ(uint32_t(s()->indexFormat), kIndex16);  // a requested 2 is stored as halfwords
        EXPECT_EQ(uint32_t(s()->vertexData), 0u);
    }
    EXPECT_EQ(uint32_t(s()->declarationAttributes), kGeometryDeclarationAttributes);
    EXPECT_EQ(uint32_t(s()->referenceCount), 1u);
    EXPECT_EQ(s()->constructionFlagA, 1);
    EXPECT_EQ(uint32_t(s()->trailingWords[1]), 0u);

    // Components 0, 1, 8 with the default codes 7, 2, 1: 16 + 8 + 4 bytes.
    Init(kGeometryHeap, 0x103, 10, 1, 6);
    EXPECT_EQ(uint32_t(s()->componentOffsets[0]), 0u);
    EXPECT_EQ(uint32_t(s()->componentOffsets[1]), 16u);
    EXPECT_EQ(uint32_t(s()->componentOffsets[8]), 24u);
    EXPECT_EQ(uint32_t(s()->componentOffsets[2]), 0u);
    EXPECT_EQ(uint32_t(s()->stride), 28u);
    EXPECT_EQ(uint32_t(s()->vertexDataSize), 280u);
    EXPECT_NE(uint32_t(s()->vertexData), 0u);
    EXPECT_EQ(uint32_t(s()->vertexData) % 16, 0u);
    EXPECT_NE(uint32_t(s()->indexData), 0u);
    EXPECT_EQ(GetIndexDataSize(s()), 24u);

    // Codes given by the caller; no vertices and no indices allocate nothing.
    be<uint32_t> codes[10];
    for (auto& code : codes) code = 4u;
    GuestAddress codesAt = PlaceBytes(codes, sizeof(codes));
    ReleaseGeometryBuffers(s());
    InitGeometryStorage(s(), kGeometryHeap, 0x41, 0, 0, 0, 0, codesAt);
    EXPECT_EQ(uint32_t(s()->stride), 16u + 16u);
    EXPECT_EQ(uint32_t(s()->vertexData), 0u);
    EXPECT_EQ(uint32_t(s()->indexData), 0u);
}

TEST_F(GeometryStorageTest, IndexDataSizeByFormat) {
    struct Case {
        uint32_t format, count, bytes;
    };
    for (const Case& c : {Case{2, 10, 10}, Case{7, 10, 20}, Case{1, 10, 40}, Case{0, 10, 20}}) {
        s()->indexFormat = c.format;
        s()->indexCount = c.count;
        EXPECT_EQ(GetIndexDataSize(s()), c.bytes) << c.format;
    }
}

TEST_F(GeometryStorageTest, DrawCountsAndTheClampedInlineCopies) {
    Init(kGeometryHeap, 0x1, 4, 0, 0);  // 16-byte vertices, no indices
    FillHeap();
    struct Case {
        uint32_t mode, count, primitives;
    };
    for (const Case& c : {Case{0, 7, 2}, Case{1, 7, 5}, Case{2, 7, 0}})
        EXPECT_EQ(DrawGeometryStorage(s(), c.mode, 0, c.count, 0, 3), c.primitives) << c.mode;
    EXPECT_EQ(uint32_t(s()->primitiveMode), 2u);

    // Vertices 2..10 asked of a four-vertex storage: the copy stops at the array's end.
    d3d::ClearLog();
    DrawGeometryStorage(s(), 0, 0, 3, 2, 10);
    const d3d::DrawRecord& draw = d3d::Draws().back();
    EXPECT_TRUE(draw.inlineVertices);
    EXPECT_EQ(draw.primitiveType, kListType);
    ASSERT_EQ(draw.vertices.size(), 32u);
    EXPECT_EQ(draw.vertices[0], 32);  // vertex 2's first byte
    EXPECT_EQ(d3d::CallsNamed("CheckedCopy").size(), 1u);

    // A refused begin draws nothing and keeps the last mode.
    d3d::FailNextBeginInline();
    EXPECT_EQ(DrawGeometryStorage(s(), 1, 0, 9, 0, 3), 0u);
    EXPECT_EQ(uint32_t(s()->primitiveMode), 0u);
}

TEST_F(GeometryStorageTest, IndexedInlineDrawCopiesTheIndexRangeWithinTheArray) {
    Init(kGeometryHeap, 0x1, 6, 0, 5);
    FillHeap();
    EXPECT_EQ(DrawGeometryStorage(s(), 1, 3, 10, 1, 4), 8u);
    const d3d::DrawRecord& draw = d3d::Draws().back();
    EXPECT_TRUE(draw.indexed);
    EXPECT_EQ(draw.baseVertex, -1);
    EXPECT_EQ(draw.primitiveType, kStripType);
    EXPECT_EQ(draw.vertices.size(), 4u * 16u);
    ASSERT_EQ(draw.indices.size(), 4u);  // indices 3 and 4, the end of the array
    EXPECT_EQ(draw.indices[1], 3);
    EXPECT_EQ(draw.indices[3], 4);
    // Strips restart at 0x7FFF for halfword indices.
    EXPECT_EQ(w()->flagsB[kFlagBPrimitiveReset], 1);
    EXPECT_EQ(uint32_t(w()->primitiveResetIndex), 0x7FFFu);
    DrawGeometryStorage(s(), 0, 0, 3, 0, 2);
    EXPECT_EQ(w()->flagsB[kFlagBPrimitiveReset], 0);

    Init(kGeometryHeap, 0x1, 6, 1, 5);
    d3d::FailNextBeginInline();
    EXPECT_EQ(DrawGeometryStorage(s(), 1, 0, 3, 0, 2), 0u);
    EXPECT_EQ(uint32_t(w()->primitiveResetIndex), 0xFFFFFFFFu);
}

TEST_F(GeometryStorageTest, DeviceBuffersBindDrawLockAndRelease) {
    const uint32_t live = xmem::LiveAllocations();
    Init(kGeometryBuffers, 0x3, 8, 1, 12);
    EXPECT_EQ(uint32_t(s()->bufferAttributes), kGeometryBufferAttributes);
    ASSERT_NE(uint32_t(s()->vertexBuffer), 0u);
    ASSERT_NE(uint32_t(s()->indexBuffer), 0u);
    EXPECT_EQ(Load32(s()->vertexBuffer + d3d::kHeaderBase), uint32_t(s()->vertexData));
    EXPECT_EQ(Load32(s()->indexBuffer + d3d::kIndexBufferFormat), d3d::kIndexFormat32);
    EXPECT_EQ(Load32(s()->indexBuffer + d3d::kIndexBufferSize), 48u);
    EXPECT_EQ(xmem::LiveAllocations(), live + 2);
    EXPECT_EQ(xmem::AllocLog().back().attributes, kGeometryBufferAttributes);

    BindGeometryStorage(s());
    EXPECT_EQ(d3d::State().streams[0].buffer, uint32_t(s()->vertexBuffer));
    EXPECT_EQ(d3d::State().streams[0].stride, 24u);
    EXPECT_EQ(d3d::State().indices, uint32_t(s()->indexBuffer));
    EXPECT_EQ(DrawGeometryStorage(s(), 0, 3, 9, 0, 7), 3u);
    EXPECT_EQ(d3d::CallsNamed("D3DDrawIndexedVertices").size(), 1u);

    // Indices written through the lock: the index buffer comes off the device first.
    const uint32_t words[3] = {0x01000000, 0x02000000, 0x03000000};  // 1, 2, 3 big-endian
    WriteGeometryIndices(s(), 10, 3, PlaceBytes(words, 12));
    EXPECT_EQ(d3d::State().indices, 0u);
    EXPECT_EQ(Load32(s()->indexData + 40), 1u);
    EXPECT_EQ(Load32(s()->indexData + 44), 2u);  // the third index is past the array
    EXPECT_EQ(d3d::CallsNamed("CheckedCopy").size(), 1u);
    EXPECT_EQ(d3d::LocksOfBoundBuffers(), 0u);

    ReleaseGeometryBuffers(s());
    EXPECT_EQ(xmem::LiveAllocations(), live);
    EXPECT_EQ(d3d::State().streams[0].buffer, 0u);
    EXPECT_EQ(uint32_t(s()->vertexBuffer) | uint32_t(s()->indexBuffer) | uint32_t(s()->vertexData), 0u);
    EXPECT_EQ(uint32_t(s()->kind), kGeometryBuffers);  // kind and codes remain
    EXPECT_EQ(uint32_t(s()->typeCodes[0]), 7u);
}

TEST_F(GeometryStorageTest, LockingABufferBoundAsStreamTwoTakesItOffThatStream) {
    Init(kGeometryBuffers, 0x1, 4, 0, 0);
    const GuestAddress other = Alloc(32);
    d3d::D3DSetStreamSource(d3d::Device(), 0, other, 0, 16);
    BindGeometryStream(s(), 1);
    ASSERT_EQ(d3d::State().streams[2].buffer, uint32_t(s()->vertexBuffer));
    const GuestAddress data = LockVertexStorage(s());
    EXPECT_EQ(data, uint32_t(s()->vertexData));
    // The console cleared stream 0 here and left the buffer bound.
    EXPECT_EQ(d3d::State().streams[2].buffer, 0u);
    EXPECT_EQ(d3d::State().streams[0].buffer, other);
    EXPECT_EQ(d3d::LocksOfBoundBuffers(), 0u);
    UnlockVertexStorage(s());
    EXPECT_EQ(d3d::CallsNamed("D3DUnlockVertexBuffer").size(), 1u);

    // Upload into a buffer that is bound again.
    BindGeometryStream(s(), 1);
    const uint8_t bytes[32] = {9, 8, 7};
    UploadVertexStorage(s(), 2, 2, PlaceBytes(bytes, 32));
    EXPECT_EQ(d3d::State().streams[2].buffer, 0u);
    EXPECT_EQ(Load8(s()->vertexData + 32), 9u);
    EXPECT_EQ(d3d::LocksOfBoundBuffers(), 0u);
}

TEST_F(GeometryStorageTest, HeapUploadTouchesNoDevice) {
    Init(kGeometryHeap, 0x1, 4, 0, 0);
    d3d::ClearLog();
    const uint8_t bytes[48] = {1, 2, 3};
    UploadVertexStorage(s(), 1, 5, PlaceBytes(bytes, 48));  // 5 vertices from 1: three fit
    EXPECT_TRUE(d3d::Log().empty());
    EXPECT_EQ(Load8(s()->vertexData + 16), 1u);
    EXPECT_EQ(GuestAddress(LockVertexStorage(s())), uint32_t(s()->vertexData));
    EXPECT_EQ(GuestAddress(LockIndexStorage(s(), 16)), 0u);
    EXPECT_TRUE(d3d::Log().empty());
    s()->kind = 5;
    EXPECT_EQ(GuestAddress(LockVertexStorage(s())), 0u);
}

TEST_F(GeometryStorageTest, DeclarationsFromTheComponentDescription) {
    Init(kGeometryHeap, 0x103, 1, 0, 0);
    s()->texCoordSetCount = 0;
    CreateVertexDeclaration(s());
    ASSERT_NE(uint32_t(s()->vertexDeclaration), 0u);
    EXPECT_EQ(Load32(s()->vertexDeclaration + 8), 3u);  // three elements, then the end
    EXPECT_EQ(uint32_t(Element(0)->type), 0x100u + 7);
    EXPECT_EQ(uint32_t(Element(1)->offset), 16u);
    EXPECT_EQ(Element(1)->usage, 21);
    EXPECT_EQ(uint32_t(Element(2)->type), kBlendIndexByteType);
    EXPECT_EQ(Element(2)->usageIndex, 8);
    EXPECT_EQ(uint32_t(Element(3)->stream), 0xFFu);
    EXPECT_EQ(uint32_t(Element(3)->type), 0xFFFFFFFFu);
    EXPECT_EQ(xmem::AllocLog().back().attributes, kGeometryDeclarationAttributes);

    // Two sets, all four texture sets present, stages reading sets 0, 1, 0, 1.
    Init(kGeometryHeap, 0x3F, 1, 0, 0);
    s()->texCoordSetCount = 2;
    for (uint32_t k = 0; k < 4; ++k) SetGeometryStageSlot(s(), k, k % 2);
    SetGeometryStageSlot(s(), 4, 3);  // no fifth stage
    EXPECT_EQ(s()->texCoordSetCount, 2);
    CreateVertexDeclaration(s());
    EXPECT_EQ(Load32(s()->vertexDeclaration + 8), 6u);
    for (uint32_t k = 0; k < 4; ++k) {
        GuestPtr<VertexElement> e = Element(2 + k);
        EXPECT_EQ(e->usage, 5);
        EXPECT_EQ(e->usageIndex, k);
        EXPECT_EQ(uint32_t(e->offset), uint32_t(s()->componentOffsets[2 + k % 2])) << k;
        EXPECT_EQ(uint32_t(e->type), 0x200u + 7);
    }

    // The multi-stream form: offsets recomputed, streams 1..4 repeat components 0 and 1.
    s()->stride = 999;
    EXPECT_EQ(CreateMultiStreamVertexDeclaration(s()), 1u);
    EXPECT_EQ(uint32_t(s()->stride), 16u + 8u + 4u * 8u);
    EXPECT_EQ(Load32(s()->vertexDeclaration + 8), 6u + 8u);
    GuestPtr<VertexElement> streamTwoNormal = Element(6 + 3);
    EXPECT_EQ(uint32_t(streamTwoNormal->stream), 2u);
    EXPECT_EQ(uint32_t(streamTwoNormal->offset), 16u);
    EXPECT_EQ(streamTwoNormal->usageIndex, 2);
}

// A morph set's base mesh gets the multi-stream declaration after its own:
// the first is given back (and taken off the device when it is set there),
// so loading such a model again and again does not leave declarations
// behind.
TEST_F(GeometryStorageTest, ASecondDeclarationReleasesTheFirst) {
    Init(kGeometryHeap, 0x3, 1, 0, 0);
    CreateVertexDeclaration(s());
    const GuestAddress first = s()->vertexDeclaration;
    ASSERT_NE(first, 0u);
    const uint32_t live = xmem::LiveAllocations();
    BindGeometryStorage(s());
    ASSERT_EQ(d3d::D3DGetVertexDeclaration(d3d::Device()), first);
    EXPECT_EQ(CreateMultiStreamVertexDeclaration(s()), 1u);
    EXPECT_NE(uint32_t(s()->vertexDeclaration), 0u);
    EXPECT_EQ(xmem::LiveAllocations(), live) << "the first declaration is freed as the second is made";
    EXPECT_NE(d3d::D3DGetVertexDeclaration(d3d::Device()), first) << "the freed declaration is not left on the device";
    CreateVertexDeclaration(s());
    EXPECT_EQ(xmem::LiveAllocations(), live);
    ReleaseMeshGeometry(s());
    EXPECT_EQ(xmem::LiveAllocations(), live - 1);
}

TEST_F(GeometryStorageTest, ClearingTheBindingsIsLoggedExactly) {
    ClearDeviceGeometryBindings(0);
    const std::vector<d3d::Call>& log = d3d::Log();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_STREQ(log[0].name, "D3DSetIndices");
    EXPECT_EQ(log[0].args[0], 0u);
    EXPECT_STREQ(log[1].name, "D3DSetVertexDeclaration");
    for (uint32_t stream = 0; stream < 5; ++stream) {
        const d3d::Call& c = log[2 + stream];
        EXPECT_STREQ(c.name, "D3DSetStreamSourceMasked");
        const std::vector<uint64_t> args(c.args, c.args + c.argCount);
        EXPECT_EQ(args, (std::vector<uint64_t>{stream, 0, 0, 0, stream < 3 ? 1u : 2u})) << stream;
    }
}

TEST_F(GeometryStorageTest, DrawGroupsAuxBlocksAndTheIndexWriteOfAHeapStorage) {
    Init(kGeometryHeap, 0x1, 8, 0, 6);
    FillHeap();
    GuestPtr<MeshDrawGroup> group(Alloc(sizeof(MeshDrawGroup)));
    group->mode = 0, group->firstIndex = 0, group->indexCount = 6, group->minVertex = 0, group->maxVertex = 5;
    EXPECT_EQ(DrawGroupIndexRange(s(), group), 2u);
    EXPECT_EQ(d3d::Draws().back().indices.size(), 12u);

    const uint16_t halves[2] = {0x0900, 0x0800};
    d3d::ClearLog();
    WriteGeometryIndices(s(), 4, 2, PlaceBytes(halves, 4));
    EXPECT_EQ(Load16(s()->indexData + 8), 9u);
    EXPECT_EQ(d3d::CallsNamed("FastCopy").size(), 1u);
    WriteGeometryIndices(s(), 6, 1, PlaceBytes(halves, 4));  // past the array: nothing
    EXPECT_EQ(d3d::CallsNamed("FastCopy").size(), 1u);

    const char aux[5] = "aux!";
    CopyGeometryAuxBlock(s(), PlaceBytes(aux, 5), 5);
    EXPECT_EQ(uint32_t(s()->auxBlockSize), 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(s()->auxBlock)), "aux!");
    ReleaseMeshGeometry(s());
    EXPECT_EQ(uint32_t(s()->indexData), 0u);
    EXPECT_EQ(uint32_t(s()->indexCount), 0u);
}

}  // namespace
}  // namespace game::render::testing
