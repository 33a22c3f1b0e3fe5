#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "mesh_fixture.h"
#include "support/log_capture.h"

namespace game::render::mesh_testing {
namespace {

using guest::testing::LogCapture;

class VertexWriterTest : public MeshTest {
protected:
    // A section header of the given version.
    GuestAddress Header(int8_t a, int8_t b, int8_t c) {
        const GuestAddress h = Alloc(20);
        Store8(h + 4, static_cast<uint8_t>(a));
        Store8(h + 5, static_cast<uint8_t>(b));
        Store8(h + 6, static_cast<uint8_t>(c));
        return h;
    }
    // A record (its fixed fields only) with the format and count.
    GuestPtr<PmeRecord> Rec(uint32_t format, uint32_t count, int32_t vertexSize = 0) {
        GuestPtr<PmeRecord> rec(Alloc(sizeof(PmeRecord)));
        rec->vertexFormat = format;
        rec->vertexCount = count;
        rec->vertexSize = vertexSize;
        for (uint32_t j = 0; j < 10; ++j) rec->typeCodes[j] = kDefaultCodes[j];
        std::strcpy(rec->head.name, "rec");
        return rec;
    }
    // A mesh whose storage the loader would make for `format` and `count`.
    GuestPtr<ModelMesh> MeshFor(uint32_t format, uint32_t count, GuestAddress typeTable = 0) {
        GuestPtr<ModelMesh> mesh = NewMesh();
        CreateMeshStorage(mesh, kGeometryHeap, format, count, 0, 0, 1, 0, typeTable);
        return mesh;
    }
    GuestAddress Vertex(GuestPtr<ModelMesh> mesh, uint32_t v) const {
        return mesh->storage->vertexData + v * mesh->storage->stride;
    }
    GuestAddress Source(const Bytes& bytes) {
        return PlaceBytes(bytes.b.data(), static_cast<uint32_t>(bytes.b.size()));
    }
    static uint32_t Bits(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    }
};

TEST_F(VertexWriterTest, ConversionRules) {
    // Float to 16 bits truncates and keeps the low half, without saturation.
    struct To16 {
        float value, scale;
        uint16_t out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const To16& c : {To16{2.0f, kScale16, 0xFFFE}, To16{-1.0f, kScale16, 0x8001}, To16{0.5f, kScale16, 0x3FFF},
                          To16{40000.0f, 1.0f, 0x9C40}, To16{-0.9f, 1.0f, 0}, To16{nan, 1.0f, 0},
                          To16{1e20f, 1.0f, 0xFFFF}, To16{-1e20f, 1.0f, 0}})
        EXPECT_EQ(FloatTo16(c.value, c.scale), c.out) << c.value;
    struct ToByte {
        float value;
        uint8_t out;
    };
    for (const ToByte& c : {ToByte{3.9f, 3}, ToByte{-1.0f, 0xFF}, ToByte{255.5f, 0xFF}, ToByte{256.0f, 0},
                            ToByte{nan, 0}, ToByte{1e30f, 0xFF}, ToByte{-0.5f, 0}})
        EXPECT_EQ(FloatToByte(c.value), c.out) << c.value;
    // The clamp passes NaN and writes no fourth component.
    GuestPtr<framework::Float4> out = PlaceVec(9, 9, 9, 9), v = PlaceVec(-5, nan, 5, 0), lo = PlaceVec(-1, -1, -1),
                                hi = PlaceVec(1, 1, 1);
    Vec3Clamp(out, v, lo, hi);
    EXPECT_EQ(float(out->x), -1.0f);
    EXPECT_TRUE(std::isnan(float(out->y)));
    EXPECT_EQ(float(out->z), 1.0f);
    EXPECT_EQ(float(out->w), 9.0f);
}

TEST_F(VertexWriterTest, TypedWriterWidensHalvesOneVertexAtATime) {
    // The storage keeps floats for the position; the file holds halves.
    const GuestAddress storageCodes = Alloc(40);
    for (uint32_t j = 0; j < 10; ++j) Store32(storageCodes + 4 * j, kDefaultCodes[j]);
    GuestPtr<ModelMesh> mesh = MeshFor(0x101, 5, storageCodes);
    GuestPtr<PmeRecord> rec = Rec(0x101, 5);
    rec->typeCodes[0] = kTypeHalf;
    Bytes src;
    for (uint32_t v = 0; v < 5; ++v)
        src.U16(0x3C00).U16(0xC000).U16(0x0000).U16(0x3800).U8(1).U8(2).U8(3).U8(uint8_t(v));
    WriteMeshVerticesTyped(mesh, 0, rec, Source(src));
    for (uint32_t v = 0; v < 5; ++v) {
        EXPECT_EQ(Floats(Vertex(mesh, v), 4), (std::vector<float>{1.0f, -2.0f, 0.0f, 0.5f})) << v;
        EXPECT_EQ(Load32(Vertex(mesh, v) + 16), 0x01020300u | v);
    }
    // Without a half the data is copied as it is, in one upload.
    GuestPtr<ModelMesh> plain = MeshFor(0x101, 2);
    GuestPtr<PmeRecord> rec2 = Rec(0x101, 2);
    Bytes raw;
    for (uint32_t i = 0; i < 40; ++i) raw.U8(static_cast<uint8_t>(i));
    WriteMeshVerticesTyped(plain, 0, rec2, Source(raw));
    EXPECT_EQ(std::memcmp(HostPtr(plain->storage->vertexData), raw.b.data(), 40), 0);
    DestroyModelMesh(plain.Address());
    DestroyModelMesh(mesh.Address());
}

TEST_F(VertexWriterTest, LegacyWriterConvertsOldForms) {
    // Below 3.0.2: normals and indices as floats.
    GuestPtr<ModelMesh> mesh = MeshFor(0x103, 2);
    GuestPtr<PmeRecord> rec = Rec(0x103, 2);
    Bytes src;
    for (uint32_t v = 0; v < 2; ++v) {
        src.F32(1.5f).F32(2).F32(3).F32(float(v));
        src.F32(2.0f).F32(-1.0f).F32(0.5f).F32(0.0f);
        src.F32(3.9f).F32(-1.0f).F32(255.5f).F32(256.0f);
    }
    WriteMeshVerticesLegacy(mesh, Header(3, 0, 1), rec, Source(src));
    for (uint32_t v = 0; v < 2; ++v) {
        const GuestAddress q = Vertex(mesh, v);
        EXPECT_EQ(Floats(q, 4), (std::vector<float>{1.5f, 2, 3, float(v)}));
        EXPECT_EQ(Load16(q + 16), 0xFFFEu);
        EXPECT_EQ(Load16(q + 18), 0x8001u);
        EXPECT_EQ(Load16(q + 20), 0x3FFFu);
        EXPECT_EQ(Load16(q + 22), 0u);
        EXPECT_EQ(Load32(q + 24), 0x03FFFF00u);
    }
    // From 3.0.2: weights as 16-bit values, indices as bytes.
    GuestPtr<ModelMesh> weighted = MeshFor(0x181, 1);
    GuestPtr<PmeRecord> rec2 = Rec(0x181, 1);
    Bytes w;
    w.F32(1).F32(2).F32(3).F32(4).U16(16384).U16(0x8000).U16(0).U16(1).U8(4).U8(3).U8(2).U8(1);
    WriteMeshVerticesLegacy(weighted, Header(3, 0, 2), rec2, Source(w));
    EXPECT_EQ(Floats(Vertex(weighted, 0) + 16, 4), (std::vector<float>{0.5f, -1.0f, 0.0f, 1.0f / 32768.0f}));
    EXPECT_EQ(Load32(Vertex(weighted, 0) + 32), 0x04030201u);
    // Texture set 1 without set 0 reads and writes nothing for it.
    GuestPtr<ModelMesh> sets = MeshFor(0x9, 2);
    GuestPtr<PmeRecord> rec3 = Rec(0x9, 2);
    Bytes p;
    p.F32(1).F32(1).F32(1).F32(1).F32(2).F32(2).F32(2).F32(2);
    WriteMeshVerticesLegacy(sets, Header(2, 0, 0), rec3, Source(p));
    EXPECT_EQ(LoadFloat(sets->storage->vertexData + 16), 2.0f);  // vertices follow each other
    DestroyModelMesh(sets.Address());
    DestroyModelMesh(weighted.Address());
    DestroyModelMesh(mesh.Address());
}

TEST_F(VertexWriterTest, PackedWriterQuantisesAgainstTheBounds) {
    GuestPtr<ModelMesh> mesh = MeshFor(0x1845, 2);
    mesh->storage->formatFlags = uint32_t(mesh->storage->formatFlags) | kVertexPacked;
    GuestPtr<PmeRecord> rec = Rec(0x1845, 2);
    rec->boundsMinimum.x = 0, rec->boundsMinimum.y = 0, rec->boundsMinimum.z = 0;
    rec->boundsMaximum.x = 10, rec->boundsMaximum.y = 4, rec->boundsMaximum.z = 2;
    Bytes src;
    // Vertex 0 inside the bounds, vertex 1 far outside.
    src.U16(1).U16(2).U16(3).U16(4).U16(0x0100).U16(0xFF00).U8(0x12).U8(0x34).U8(0x56).U8(0x78);
    src.F32(10).F32(4).F32(2);
    src.U16(5).U16(6).U16(7).U16(8).U16(0).U16(0).U8(0).U8(0).U8(0).U8(0xFF);
    src.F32(100).F32(-100).F32(0);
    WriteMeshVerticesPacked(mesh, rec, Source(src));
    const GuestAddress q = mesh->storage->vertexData;
    // 4 weights (0x1000 wins over 0x800), 2 coordinate bytes, the colour, 3 position values.
    const uint16_t expected0[] = {1, 2, 3, 4, 0x01FF, 0x7531, 0x7FFF, 0xE667, 0xB334};
    const uint16_t expected1[] = {5, 6, 7, 8, 0x0000, 0xF000, 0x7FFF, 0x8001, 0x8001};
    for (uint32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(Load16(q + 2 * k), expected0[k]) << k;
        EXPECT_EQ(Load16(q + 18 + 2 * k), expected1[k]) << k;
    }
    // The decode matrix: h = 10 x 0.5 on every axis, translation min + h.
    EXPECT_EQ(Read(mesh->storage->decodeMatrix), (device_testing::Mat{5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 5, 5, 5, 1}));
    // A storage without the packed bit takes the data as it is.
    GuestPtr<ModelMesh> plain = MeshFor(0x1, 1);
    Bytes raw;
    raw.F32(1).F32(2).F32(3).F32(4);
    WriteMeshVerticesPacked(plain, Rec(0x1, 1), Source(raw));
    EXPECT_EQ(Floats(plain->storage->vertexData, 4), (std::vector<float>{1, 2, 3, 4}));
    DestroyModelMesh(plain.Address());
    DestroyModelMesh(mesh.Address());
}

TEST_F(VertexWriterTest, UnpackingNewDataWithSixteenBitPositionsAndExtraBlocks) {
    const uint32_t format = 0x400 | 0x1000 | 0x4 | 0x40 | 0x2 | 0x1 | 0x20000;
    GuestPtr<ModelMesh> mesh = MeshFor(format, 2);
    EXPECT_EQ(uint32_t(mesh->storage->formatFlags), 0x1C7u);
    GuestPtr<PmeRecord> rec = Rec(format, 2, 2 * 72);
    for (int k = 0; k < 3; ++k) rec->positionScale[k] = 2.0f, rec->positionOffset[k] = k == 0 ? 1.0f : 0.0f;
    Bytes src;
    for (uint32_t v = 0; v < 2; ++v) {
        src.U16(0).U16(0x8000).U16(0).U16(0xFFFF).U8(0x10).U8(0xFF).U16(0x7531);
        src.U16(100).U16(static_cast<uint16_t>(-200)).U16(300).U16(0x8000).U16(0).U16(0x7FFF);
        for (int k = 0; k < 48; ++k) src.U8(0xAA);  // two extra blocks of 24 bytes
    }
    UnpackMeshVertices(mesh, Header(3, 1, 5), rec, Source(src));
    const GeometryStorage& s = *mesh->storage;
    for (uint32_t v = 0; v < 2; ++v) {
        const GuestAddress q = Vertex(mesh, v);
        EXPECT_EQ(Floats(q + s.componentOffsets[7], 4),
                  (std::vector<float>{32768.0f * kWeightScale, 65535.0f * kWeightScale, 0, 0}));
        EXPECT_EQ(Load32(q + s.componentOffsets[8]), 0x01030000u);
        EXPECT_EQ(Floats(q + s.componentOffsets[2], 2), (std::vector<float>{16.0f * kTexCoordByteScale, 1.0f}));
        EXPECT_EQ(Floats(q + s.componentOffsets[6], 4),
                  (std::vector<float>{1 * kColourFieldScale, 3 * kColourFieldScale, 5 * kColourFieldScale,
                                      7 * kColourFieldScale}));
        EXPECT_EQ(Load16(q + s.componentOffsets[1]), 100u);
        EXPECT_EQ(Load16(q + s.componentOffsets[1] + 2), 0xFF38u);
        EXPECT_EQ(Load16(q + s.componentOffsets[1] + 6), 0u);
        const float x = -32768.0f * kWeightScale, z = 32767.0f * kWeightScale;
        const float ex = std::fma(1.0f, 1.0f, std::fma(0.0f, 0.0f, std::fma(x, 2.0f, 0.0f * 0.0f)));
        const float ez = std::fma(1.0f, 0.0f, std::fma(z, 2.0f, std::fma(x, 0.0f, 0.0f * 0.0f)));
        const std::vector<float> position = Floats(q + s.componentOffsets[0], 4);
        EXPECT_EQ(Bits(position[0]), Bits(ex));
        EXPECT_EQ(position[1], 0.0f);
        EXPECT_EQ(Bits(position[2]), Bits(ez));
        EXPECT_EQ(position[3], 1.0f);
    }
    // The record's scale and offset are reset and the record is marked.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(float(rec->positionScale[k]), 1.0f);
        EXPECT_EQ(float(rec->positionOffset[k]), 0.0f);
    }
    EXPECT_TRUE(IsMeshRecordUnpacked(rec));
    // A second unpacking of the same record is refused and logged.
    LogCapture log("io");
    std::memset(HostPtr(s.vertexData), 0, s.vertexDataSize);
    UnpackMeshVertices(mesh, Header(3, 1, 5), rec, Source(src));
    EXPECT_EQ(LoadFloat(Vertex(mesh, 0) + 12), 0.0f);
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_NE(log.CategoryLines()[0].text.find("rec"), std::string::npos);
    DestroyModelMesh(mesh.Address());
}

#if defined(MATH_FUSED_INLINE)
// New positions decode through the fused instruction, four lanes at once,
// when start-up found it, and through the library's fused operation
// otherwise: every byte of the vertices alike, odd scales, offsets and image
// constants included (NaN, infinities, negative zero, tiny and huge values).
TEST_F(VertexWriterTest, NewPositionsDecodeAlikeOnBothFusedPaths) {
    if (!framework::native::HostHasFusedMultiplyAdd()) GTEST_SKIP() << "this processor has no fused instructions";
    const uint32_t format = 0x400 | 0x1000 | 0x4 | 0x40 | 0x2 | 0x1;
    constexpr uint32_t kCount = 24;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float odd[] = {2.0f, -0.0f, 0.0f, nan, inf, -inf, 1e-40f, 3.0e38f, -1.5f, 0.1f, 65535.0f, -7.25e-3f};
    uint32_t seed = 4093;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    Bytes src;
    for (uint32_t v = 0; v < kCount; ++v) {
        for (int k = 0; k < 4; ++k) src.U16(static_cast<uint16_t>(next()));
        src.U8(static_cast<uint8_t>(next())).U8(static_cast<uint8_t>(next())).U16(static_cast<uint16_t>(next()));
        for (int k = 0; k < 3; ++k) src.U16(static_cast<uint16_t>(next()));
        const uint16_t ends[] = {0x8000, 0x7FFF, 0, 0xFFFF};
        for (int k = 0; k < 3; ++k) src.U16(v < 4 ? ends[(v + k) % 4] : static_cast<uint16_t>(next()));
    }
    auto run = [&](bool fused, const float(&scale)[3], const float(&offset)[3], float zero, float one) {
        StoreFloat(kMeshZeroAddress, zero);
        StoreFloat(kMeshOneAddress, one);
        GuestPtr<ModelMesh> mesh = MeshFor(format, kCount);
        GuestPtr<PmeRecord> rec = Rec(format, kCount);
        for (int k = 0; k < 3; ++k) rec->positionScale[k] = scale[k], rec->positionOffset[k] = offset[k];
        const bool saved = framework::native::g_hostHasFusedMultiplyAdd;
        framework::native::g_hostHasFusedMultiplyAdd = fused;
        UnpackMeshVertices(mesh, Header(3, 1, 5), rec, Source(src));
        framework::native::g_hostHasFusedMultiplyAdd = saved;
        const GeometryStorage& s = *mesh->storage;
        std::vector<uint8_t> bytes(HostPtr(s.vertexData), HostPtr(s.vertexData) + s.vertexDataSize);
        DestroyModelMesh(mesh.Address());
        StoreFloat(kMeshZeroAddress, 0.0f);
        StoreFloat(kMeshOneAddress, 1.0f);
        return bytes;
    };
    constexpr size_t kOdd = sizeof(odd) / sizeof(odd[0]);
    for (size_t round = 0; round < 40; ++round) {
        float scale[3], offset[3];
        for (int k = 0; k < 3; ++k) {
            scale[k] = odd[(round + 5 * k) % kOdd];
            offset[k] = odd[(3 * round + k + 1) % kOdd];
        }
        // The image's zero and one as the record's matrix takes them: other
        // values give every term of the sums a say, and their order with it.
        const float zeros[] = {0.0f, -0.0f, nan, 0.3f, -1e-20f}, ones[] = {1.0f, -inf, 0.5f, 0.1f, 3.0f};
        const float zero = zeros[round % 5], one = ones[(round / 5) % 5];
        EXPECT_EQ(run(true, scale, offset, zero, one), run(false, scale, offset, zero, one)) << round;
    }
}
#endif

TEST_F(VertexWriterTest, DenseWeightSlots) {
    struct Case {
        uint32_t flags;
        std::vector<uint16_t> weights;
        std::vector<float> out;
        uint32_t indices;
    };
    const float s = kWeightScale;
    const Case cases[] = {
        {0x1000, {0, 0x8000, 0, 0xFFFF}, {0x8000 * s, 0xFFFF * s, 0, 0}, 0x01030000},
        {0x4000, {1, 0, 2, 3, 0, 4, 5, 0}, {1 * s, 2 * s, 3 * s, 4 * s}, 0x00020305},
        {0x1000, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {0x4800, {7, 9}, {7 * s, 9 * s, 0, 0}, 0x00010000},  // 0x800 is tested first
        {0x2000, {0, 0, 0, 0, 0, 6}, {6 * s, 0, 0, 0}, 0x05000000},
    };
    for (const Case& c : cases) {
        const uint32_t format = 0x400 | 0x1 | c.flags;
        GuestPtr<ModelMesh> mesh = MeshFor(format, 1);
        Bytes src;
        for (uint16_t weight : c.weights) src.U16(weight);
        src.F32(7).F32(8).F32(9);  // the position follows the weights
        UnpackMeshVertices(mesh, Header(3, 1, 4), Rec(format, 1, int32_t(src.b.size())), Source(src));
        const GeometryStorage& st = *mesh->storage;
        EXPECT_EQ(Floats(st.vertexData + st.componentOffsets[7], 4), c.out) << std::hex << c.flags;
        EXPECT_EQ(Load32(st.vertexData + st.componentOffsets[8]), c.indices) << std::hex << c.flags;
        EXPECT_EQ(Floats(st.vertexData, 4), (std::vector<float>{7, 8, 9, 1})) << std::hex << c.flags;
        DestroyModelMesh(mesh.Address());
    }
}

TEST_F(VertexWriterTest, UnpackingOldData) {
    const uint32_t format = 0x400 | 0x800 | 0x4 | 0x40 | 0x2 | 0x1;
    GuestPtr<ModelMesh> mesh = MeshFor(format, 1);
    Bytes src;
    src.U16(0).U16(3).U16(0x100).U16(0xFFFF).U8(0).U8(51).U8(255).U8(1);
    src.U16(100).U16(static_cast<uint16_t>(-200)).U16(300).U16(7).F32(1.5f).F32(2).F32(3);
    GuestPtr<PmeRecord> rec = Rec(format, 1, int32_t(src.b.size()));
    rec->positionScale[0] = 5.0f;  // not read below 3.1.5
    UnpackMeshVertices(mesh, Header(3, 1, 4), rec, Source(src));
    const GeometryStorage& s = *mesh->storage;
    const GuestAddress q = s.vertexData;
    EXPECT_EQ(Floats(q + s.componentOffsets[7], 4), (std::vector<float>{3 * kWeightScale, 0, 0, 0}));
    EXPECT_EQ(Load32(q + s.componentOffsets[8]), 0x01000000u);
    EXPECT_EQ(Floats(q + s.componentOffsets[2], 2), (std::vector<float>{256 * kWeightScale, 65535 * kWeightScale}));
    EXPECT_EQ(Floats(q + s.componentOffsets[6], 4),
              (std::vector<float>{0, 51 * kColourByteScale, 255 * kColourByteScale, 1 * kColourByteScale}));
    EXPECT_EQ(Load32(q + s.componentOffsets[1]), 0x0064FF38u);
    EXPECT_EQ(Load32(q + s.componentOffsets[1] + 4), 0x012C0000u);
    EXPECT_EQ(Floats(q, 4), (std::vector<float>{1.5f, 2, 3, 1}));
    EXPECT_EQ(float(rec->positionScale[0]), 5.0f);
    EXPECT_FALSE(IsMeshRecordUnpacked(rec));
    DestroyModelMesh(mesh.Address());
}

}  // namespace
}  // namespace game::render::mesh_testing
