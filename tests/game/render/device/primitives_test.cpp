// Primitive objects on the recording device: vertex access in both memory
// modes, colours, draw ranges and releasing the vertices.
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"
#include "../materials/shader_fakes.h"
#include "game/records/image_constants.h"
#include "game/render/device/primitives.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/materials/texture_entry.h"
#include "standins/graphics/xgraphics.h"
#include "support/fake_routine.h"
#include "support/guest_snapshot.h"

namespace game::render::device_testing {
namespace {

using P = GuestPtr<PrimitiveObject>;

// Colour layout: four-float position, colour at 16, texture coordinates at 32.
constexpr uint32_t kColourFormat = kVertexHasPosition4 | kVertexHasColour | kVertexHasTexCoord;
constexpr uint32_t kColourStride = 40;

class PrimitiveTest : public DeviceTest {
protected:
    // An object laid out as the vertex set-up leaves it, with its memory
    // in the given mode.
    P Place(uint32_t capacity, uint32_t format, uint32_t stride, uint8_t colourOffset, bool vertexBuffer) {
        P p(Alloc(sizeof(PrimitiveObject)));
        p->capacity = capacity;
        p->vertexCount = capacity;
        p->formatFlags = format;
        p->stride = stride;
        p->elementOffset[kElementColour] = colourOffset;
        p->vertexBufferMode = vertexBuffer ? 1u : 0u;
        // A guard of one vertex past the end catches writes beyond it.
        memory_ = platform::OperatorNewAligned((capacity + 1) * stride, 16);
        std::memset(HostPtr(memory_), 0, (capacity + 1) * stride);
        if (vertexBuffer) {
            GuestAddress header = platform::OperatorNew(d3d::kVertexBufferHeaderSize);
            std::memset(HostPtr(header), 0, d3d::kVertexBufferHeaderSize);
            xg::XGSetVertexBufferHeader(capacity * stride, 0, 0, 0, header);
            xg::XGOffsetResourceAddress(header, memory_);
            p->vertexBuffer = header;
        }
        p->vertexData = memory_;
        return p;
    }
    Vec ColourOf(P p, uint32_t i) const { return ReadVec(memory_ + i * p->stride + p->elementOffset[kElementColour]); }
    static size_t Count(std::string_view name) {
        size_t n = 0;
        for (const d3d::Call& c : d3d::Log()) n += c.name == name ? 1 : 0;
        return n;
    }

    GuestAddress memory_ = 0;
};

// Two routines of the primitive stretch that only the image's class tables
// name: each returns at once and writes nothing.
TEST_F(PrimitiveTest, TheTwoEmptyRoutinesChangeNothing) {
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (GuestAddress routine : {GUEST_ADDRESS_OF(EmptyPrimitiveRoutine0), GUEST_ADDRESS_OF(EmptyPrimitiveRoutine1)}) {
        CallGuest<void>(routine);
        EXPECT_EQ(before.Changes(), "") << routine;
    }
}

TEST_F(PrimitiveTest, LockGivesTheMemoryOfEitherMode) {
    for (bool vertexBuffer : {false, true}) {
        P p = Place(4, kColourFormat, kColourStride, 16, vertexBuffer);
        d3d::ClearLog();
        EXPECT_EQ(LockPrimitiveVertices(p), memory_) << vertexBuffer;
        UnlockPrimitiveVertices(p);
        EXPECT_EQ(Count("D3DLockVertexBuffer"), vertexBuffer ? 1u : 0u);
        EXPECT_EQ(Count("D3DUnlockVertexBuffer"), vertexBuffer ? 1u : 0u);
    }
}

TEST_F(PrimitiveTest, LockTakesTheBufferOffTheDeviceFirst) {
    P p = Place(4, kColourFormat, kColourStride, 16, true);
    d3d::D3DSetStreamSource(w()->device, 0, p->vertexBuffer, 0, kColourStride);
    d3d::ClearLog();
    const uint32_t boundLocks = d3d::LocksOfBoundBuffers();
    EXPECT_EQ(LockPrimitiveVertices(p), memory_);
    EXPECT_EQ(d3d::LocksOfBoundBuffers(), boundLocks);
    EXPECT_EQ(d3d::D3DIsResourceBound(p->vertexBuffer, w()->device), 0u);
}

TEST_F(PrimitiveTest, VertexColourIsWrittenAtItsOffsetBigEndian) {
    for (bool vertexBuffer : {false, true}) {
        P p = Place(4, kColourFormat, kColourStride, 16, vertexBuffer);
        SetPrimitiveVertexColour(p, 2, 0.25f, 0.5f, 0.75f, 1.0f);
        EXPECT_EQ(ColourOf(p, 2), (Vec{0.25f, 0.5f, 0.75f, 1.0f})) << vertexBuffer;
        EXPECT_EQ(ColourOf(p, 1), (Vec{0, 0, 0, 0}));
        EXPECT_EQ(Load32(memory_ + 2 * kColourStride + 16), 0x3E800000u);  // 0.25 big-endian
    }
}

TEST_F(PrimitiveTest, VertexColourAtOrPastTheCapacityIsIgnored) {
    for (uint32_t index : {4u, 5u, 0xFFFFFFFFu}) {
        P p = Place(4, kColourFormat, kColourStride, 16, false);
        SetPrimitiveVertexColour(p, index, 1, 1, 1, 1);
        for (uint32_t i = 0; i <= 4; ++i) EXPECT_EQ(ColourOf(p, i), (Vec{0, 0, 0, 0})) << index << " vertex " << i;
    }
}

TEST_F(PrimitiveTest, ColourGoesToTheVerticesOrToTheMaterial) {
    struct Case {
        const char* what;
        uint32_t format;
        uint32_t count;  // vertices drawn, of a capacity of 4
        bool material;
    };
    const Case cases[] = {
        {"no colour element: the material colour", kVertexHasPosition4 | kVertexHasTexCoord, 4, true},
        {"colour element: every vertex drawn", kColourFormat, 4, false},
        {"colour element: only up to the count", kColourFormat, 3, false},
    };
    for (const Case& c : cases) {
        P p = Place(4, c.format, kColourStride, 16, false);
        p->vertexCount = c.count;
        SetPrimitiveColour(p, 0.1f, 0.2f, 0.3f, 0.4f);
        const Vec colour{0.1f, 0.2f, 0.3f, 0.4f};
        const Vec none{0, 0, 0, 0};
        const be<float>* m = p->material.base.colour0;
        const Vec material{m[0], m[1], m[2], m[3]};
        EXPECT_EQ(material, c.material ? colour : none) << c.what;
        for (uint32_t i = 0; i < 4; ++i) {
            const bool written = !c.material && i < c.count;
            EXPECT_EQ(ColourOf(p, i), written ? colour : none) << c.what << " vertex " << i;
        }
    }
}

TEST_F(PrimitiveTest, DrawRangeBeyondTheCapacityDrawsNothing) {
    struct Case {
        uint32_t capacity, first, count, storedFirst, storedCount;
    };
    const Case cases[] = {
        {4, 2, 3, 0, 0},
        {5, 2, 3, 2, 3},
        {4, 0, 4, 0, 4},
        {4, 4, 0, 4, 0},
        {4, 0xFFFFFFFF, 2, 0xFFFFFFFF, 2},  // the 32-bit sum wraps to 1, as on the console
    };
    for (const Case& c : cases) {
        P p(Alloc(sizeof(PrimitiveObject)));
        p->capacity = c.capacity;
        SetPrimitiveDrawRange(p, c.first, c.count);
        EXPECT_EQ(p->firstVertex, c.storedFirst) << c.capacity << " " << c.first << " " << c.count;
        EXPECT_EQ(p->vertexCount, c.storedCount) << c.capacity << " " << c.first << " " << c.count;
    }
}

TEST_F(PrimitiveTest, ReleaseFreesAndUnbindsEverything) {
    P p = Place(4, kColourFormat, kColourStride, 16, true);
    const uint32_t live = xmem::LiveAllocations();
    const GuestAddress gpu = xmem::XMemAlloc(4 * kColourStride, 0xBC004000);
    p->vertexData = gpu;
    p->vertexAttributes = 0xBC004000;
    p->declAttributes = 36;
    p->declaration = xmem::XMemAlloc(64, 36);
    p->elementOffset[0] = 1;
    p->elementOffset[4] = 5;
    const GuestAddress header = p->vertexBuffer;
    d3d::D3DSetStreamSource(w()->device, 0, header, 0, kColourStride);
    ReleasePrimitiveVertices(p);
    EXPECT_EQ(p->vertexData, 0u);
    EXPECT_EQ(p->vertexBuffer, 0u);
    EXPECT_EQ(p->declaration, 0u);
    EXPECT_EQ(p->stride, 0u);
    for (uint8_t offset : p->elementOffset) EXPECT_EQ(offset, 0);
    EXPECT_EQ(d3d::D3DIsResourceBound(header, w()->device), 0u);
    EXPECT_EQ(xmem::LiveAllocations(), live);
    // Released again, nothing is left to free.
    d3d::ClearLog();
    ReleasePrimitiveVertices(p);
    EXPECT_EQ(Count("D3DSetStreamSource"), 0u);
}

TEST_F(PrimitiveTest, ReleaseOfUserMemoryDeletesTheHeapBlock) {
    P p = Place(4, kColourFormat, kColourStride, 16, false);
    ReleasePrimitiveVertices(p);
    EXPECT_EQ(p->vertexData, 0u);
    EXPECT_EQ(p->vertexBuffer, 0u);
}

TEST(PrimitiveCount, PerTypeFromTheVertexCount) {
    struct Case {
        uint32_t type, vertices, primitives;
    };
    const Case cases[] = {{1, 5, 5}, {2, 5, 2},  {3, 5, 4}, {4, 7, 2}, {5, 2, 0},
                          {6, 6, 4}, {13, 8, 2}, {0, 9, 0}, {7, 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PrimitiveCountOf(c.type, c.vertices), c.primitives) << c.type << " " << c.vertices;
}

constexpr GuestAddress kMaterialClass = 0x82FF0800;
constexpr GuestAddress kPassRoutine = 0x82FF0840;

// Drawing: states, the material pass and the device's draw.
class PrimitiveDrawTest : public PrimitiveTest {
protected:
    PrimitiveDrawTest() {
        Activate();
        StoreFloat(kPrimitiveAlphaReferenceAddress, 0.25f);
        Store32(image::kVerticesPerPrimitive + 8 * 4, 3);  // triangle list: 3 per primitive
        Store32(image::kVerticesPerPrimitive + 8 * 4 + 4, 0);
        Store32(image::kVerticesPerPrimitive + 8 * 6, 1);  // strip: 1 per primitive, 2 more
        Store32(image::kVerticesPerPrimitive + 8 * 6 + 4, 2);
        Store32(kMaterialClass + 24, kPassRoutine);
        pass_.Returns(1u);
        sp()->vertexIdCount = 1;
    }
    P Ready(uint32_t format, bool vertexBuffer) {
        P p = Place(6, format, kColourStride, 16, vertexBuffer);
        p->primitiveType = 4;
        p->word068 = 4;
        p->byte065 = 1;
        p->byte066 = 1;
        for (uint8_t& c : p->colourWrite) c = 1;
        p->threeDimensional = 1;
        p->declaration = Alloc(64);
        Store32(p.Address() + kPrimitiveMaterialOffset, kMaterialClass);
        return p;
    }

    guest::testing::FakeRoutine<uint32_t(GuestAddress, uint32_t, uint32_t, uint32_t)> pass_{kPassRoutine};
};

TEST_F(PrimitiveDrawTest, NothingToDrawLeavesTheModeWord) {
    struct Case {
        const char* what;
        uint32_t capacity, count, vertexIds;
        uint8_t materialPass;
    };
    const Case cases[] = {
        {"no capacity", 0, 3, 1, 0},
        {"no vertices drawn", 6, 0, 1, 0},
        {"material pass without shader sets", 6, 3, 0, 1},
    };
    for (const Case& c : cases) {
        P p = Ready(kColourFormat, false);
        p->capacity = c.capacity;
        p->vertexCount = c.count;
        sp()->vertexIdCount = c.vertexIds;
        Store32(kPrimitiveDrawModeAddress, 99);
        EXPECT_EQ(ApplyPrimitiveStates(p, c.materialPass), 0u) << c.what;
        EXPECT_EQ(Load32(kPrimitiveDrawModeAddress), 99u) << c.what;
    }
    sp()->vertexIdCount = 1;
    P p = Ready(kColourFormat, false);
    Store32(kGraphicsRootWordAddress, 0);
    EXPECT_EQ(ApplyPrimitiveStates(p, 0), 0u) << "no device wrapper";
}

TEST_F(PrimitiveDrawTest, BlendModes) {
    struct Case {
        uint32_t mode;
        uint8_t on;
        uint32_t op, source, destination;
    };
    // Mode 5 leaves the states as mode 4 set them.
    const Case cases[] = {{1, 1, 0, 6, 7}, {2, 1, 0, 6, 1}, {3, 1, 4, 6, 1},
                          {4, 1, 1, 2, 3}, {5, 1, 1, 2, 3}, {0, 0, 1, 2, 3}};
    for (const Case& c : cases) {
        P p = Ready(kColourFormat, false);
        p->word034 = c.mode;
        p->blendOp = 1;
        p->blendSource = 2;
        p->blendDestination = 3;
        ASSERT_EQ(ApplyPrimitiveStates(p, 0), 1u) << c.mode;
        EXPECT_EQ(w()->byteStates[6], c.on) << c.mode;
        EXPECT_EQ(w()->blendOp, c.op) << c.mode;
        EXPECT_EQ(w()->blendOpAlpha, 0u) << c.mode;
        EXPECT_EQ(w()->blendFactors[0], c.source) << c.mode;
        EXPECT_EQ(w()->blendFactors[1], c.destination) << c.mode;
        EXPECT_EQ(w()->blendFactors[2], 1u) << c.mode;
        EXPECT_EQ(w()->blendFactors[3], 1u) << c.mode;
        EXPECT_EQ(Load32(kPrimitiveDrawModeAddress), 4u);
    }
}

TEST_F(PrimitiveDrawTest, StatesDeclarationAndStream) {
    P p = Ready(kColourFormat | kVertexHasPointSize, true);
    p->word068 = 7;
    p->byte066 = 0;
    p->colourWrite[2] = 0;
    p->alphaTest = 1;
    w()->byteStates[1] = 1;
    ASSERT_EQ(ApplyPrimitiveStates(p, 1), 1u);
    EXPECT_EQ(Load32(kPrimitiveDrawModeAddress), 1u);
    EXPECT_EQ(w()->byteStates[1], 0);
    EXPECT_EQ(w()->byteStates[21], 1);  // point sizes
    EXPECT_EQ(w()->byteStates[2], 1);
    EXPECT_EQ(w()->byteStates[3], 1);
    EXPECT_EQ(w()->depthFunc, 7u);
    const d3d::Mirrors& m = d3d::State();
    EXPECT_EQ(m.declaration, p->declaration);
    EXPECT_EQ(m.streams[0].buffer, p->vertexBuffer);
    EXPECT_EQ(w()->alphaFunc, 6u);
    EXPECT_EQ(static_cast<float>(w()->alphaRef), 0.25f);
}

TEST_F(PrimitiveDrawTest, TheMaterialLinkIsEnabledWheneverTheMaterialHasOne) {
    // A textured format enables the material's link: the link answers its
    // texture or the built-in one, so only a material without a link (or a
    // format without texture coordinates) leaves it off.
    struct Case {
        const char* what;
        uint32_t format;
        bool link;
        GuestAddress texture;
        uint8_t enabled;
        uint32_t flagsB;
    } cases[] = {
        {"a link holding a texture", kColourFormat, true, 0x20001000, 1, 1},
        {"a link without a texture: the built-in one", kColourFormat, true, 0, 1, 1},
        {"no link", kColourFormat, false, 0, 0, 0},
        {"no texture coordinates", kVertexHasPosition4 | kVertexHasColour, true, 0x20001000, 0, 0},
    };
    for (const Case& c : cases) {
        P p = Ready(c.format, true);
        GuestPtr<ParamBlockObject> material(p.Address() + kPrimitiveMaterialOffset);
        if (c.link) {
            GuestPtr<TextureEntry> link(Alloc(sizeof(TextureEntry)));
            TextureEntryConstruct(link, GuestPtr<ModelResource>());
            link->texture = c.texture;
            material->linkEntry = link;
        }
        ASSERT_EQ(ApplyPrimitiveStates(p, 1), 1u) << c.what;
        EXPECT_EQ(material->linkEnabled, c.enabled) << c.what;
        EXPECT_EQ(material->flagsB, c.flagsB) << c.what;
    }
}

TEST_F(PrimitiveDrawTest, MaterialPassFlagsAndRefusal) {
    struct Case {
        const char* what;
        uint32_t format;
        uint8_t threeDimensional;
        bool world;
        uint32_t accept;
        uint32_t flags, fourth, mode;
        size_t draws;
    };
    const Case cases[] = {
        {"world matrix, plain", kVertexHasPosition4, 1, true, 1, 0, 0, 2, 1},
        {"no matrix, 2-D, colour", kColourFormat, 0, false, 1, 0x2000 | 0x200 | 0x8000, 0, 3, 1},
        {"point sizes", kVertexHasPosition4 | kVertexHasPointSize, 1, true, 1, 0x20000, 0x8000, 2, 1},
        {"refused", kVertexHasPosition4, 1, false, 0, 0x2000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        P p = Ready(c.format, true);
        p->threeDimensional = c.threeDimensional;
        pass_.Returns(c.accept);
        const size_t before = d3d::Draws().size();
        const size_t calls = pass_.callCount();
        Store32(kPrimitiveDrawModeAddress, 1);
        SubmitPrimitiveDraw(p, c.world ? PlaceMat(kIdentity).Address() : 0);
        ASSERT_EQ(pass_.callCount(), calls + 1) << c.what;
        EXPECT_EQ(pass_.calls().back(), std::make_tuple(p.Address() + kPrimitiveMaterialOffset, 0u, c.flags, c.fourth))
            << c.what;
        EXPECT_EQ(Load32(kPrimitiveDrawModeAddress), c.mode) << c.what;
        EXPECT_EQ(d3d::Draws().size() - before, c.draws) << c.what;
    }
}

TEST_F(PrimitiveDrawTest, DrawsFromTheStreamOrFromUserMemory) {
    P buffered = Ready(kColourFormat, true);
    buffered->firstVertex = 1;
    buffered->vertexCount = 4;
    P user = Ready(kColourFormat, false);
    user->primitiveType = 6;
    user->firstVertex = 1;
    user->vertexCount = 5;
    Store32(kPrimitiveDrawModeAddress, 4);
    SubmitPrimitiveDraw(buffered, 0);
    SubmitPrimitiveDraw(user, 0);
    EXPECT_EQ(pass_.callCount(), 0u);
    ASSERT_GE(d3d::Draws().size(), 2u);
    const d3d::DrawRecord& a = d3d::Draws()[d3d::Draws().size() - 2];
    EXPECT_FALSE(a.inlineVertices);
    EXPECT_EQ(a.primitiveType, 4u);
    EXPECT_EQ(a.start, 1u);
    EXPECT_EQ(a.count, 4u);
    const d3d::DrawRecord& b = d3d::Draws().back();
    EXPECT_TRUE(b.inlineVertices);
    EXPECT_EQ(b.primitiveType, 6u);
    EXPECT_EQ(b.count, 5u);  // 1 x 3 strips + 2
    EXPECT_EQ(b.vertices.size(), 5u * kColourStride);
    ClearPrimitiveDrawMode();
    EXPECT_EQ(Load32(kPrimitiveDrawModeAddress), 0u);
}

// Objects made by their own constructor and vertex set-up.
class PrimitiveObjectTest : public DeviceTest {
protected:
    P Make(uint32_t count, uint32_t format, uint32_t vertexBufferMode) {
        P p(Alloc(sizeof(PrimitiveObject), 16));
        std::memset(HostPtr(p.Address()), 0xAA, sizeof(PrimitiveObject));
        EXPECT_EQ(PrimitiveObjectConstruct(p), p);
        EXPECT_EQ(SetupPrimitiveVertices(p, count, format, vertexBufferMode), 1u);
        return p;
    }
    static GuestPtr<PrimitiveMaterial> MaterialOf(P p) {
        return GuestPtr<PrimitiveMaterial>(p.Address() + kPrimitiveMaterialOffset);
    }
    static GuestPtr<TextureEntry> LinkOf(P p) { return p->material.base.linkEntry; }
    static std::vector<float> Floats(GuestAddress at, uint32_t n) {
        std::vector<float> out;
        for (uint32_t i = 0; i < n; ++i) out.push_back(LoadFloat(at + 4 * i));
        return out;
    }
};

TEST_F(PrimitiveObjectTest, ConstructionGivesTheInitialValues) {
    P p(Alloc(sizeof(PrimitiveObject), 16));
    std::memset(HostPtr(p.Address()), 0xAA, sizeof(PrimitiveObject));
    ASSERT_EQ(PrimitiveObjectConstruct(p), p);
    const PrimitiveObject& o = *p;
    EXPECT_EQ(o.classWord, image::kPrimitiveObjectClass);
    const uint32_t words[][2] = {{16, 0}, {20, 0}, {24, 36}, {28, 0}, {32, 0}, {36, 0}, {40, 0}, {44, 0}, {48, 4},
                                 {52, 0}, {56, 0}, {60, 6},  {64, 7}, {84, 0}, {88, 1}, {92, 0}, {104, 4}};
    for (const auto& [offset, value] : words) EXPECT_EQ(Load32(p.Address() + offset), value) << "+" << offset;
    const uint32_t bytes[][2] = {{96, 0},  {97, 0},  {98, 0},  {99, 0},  {100, 0}, {101, 1}, {102, 1},
                                 {108, 1}, {109, 1}, {110, 1}, {111, 1}, {112, 1}, {114, 1}};
    for (const auto& [offset, value] : bytes) EXPECT_EQ(Load8(p.Address() + offset), value) << "+" << offset;
    // The material: a parameter block of its own class with a fresh link and
    // no shader nodes.
    const PrimitiveMaterial& m = *MaterialOf(p);
    EXPECT_EQ(m.base.classWord, image::kPrimitiveMaterialClass);
    EXPECT_EQ(m.base.type, 0);
    EXPECT_EQ(m.base.colour0[3], 1.0f);
    EXPECT_EQ(m.base.linkEnabled, 0);
    EXPECT_FALSE(m.base.linkTexture);
    EXPECT_FALSE(m.vertexShader);
    EXPECT_FALSE(m.pixelShader);
    GuestPtr<TextureEntry> link = LinkOf(p);
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->owner);
    EXPECT_FALSE(link->texture);
    EXPECT_EQ(link->frames, 0u);
    EXPECT_EQ(link->uvScale[0], 1.0f);
}

TEST_F(PrimitiveObjectTest, VertexSetUpLaysTheFormatOut) {
    struct Element {
        uint16_t offset;
        uint32_t type;
        uint8_t usage;
    };
    struct Case {
        const char* what;
        uint32_t format, mode;
        uint32_t stride;
        uint8_t offsets[5];
        std::vector<Element> elements;
        uint8_t depth;
        int32_t materialMode;
    };
    const Case cases[] = {
        {"screen quad: 2-D positions, texture coordinates",
         0x28,
         1,
         16,
         {0, 0, 0, 8, 0},
         {{0, 0x002C23A5, 0}, {8, 0x002C23A5, 5}},
         0,
         8},
        {"four-float positions, colour, texture coordinates",
         0x0B,
         0,
         40,
         {0, 16, 0, 32, 0},
         {{0, 0x001A23A6, 0}, {16, 0x001A23A6, 10}, {32, 0x002C23A5, 5}},
         1,
         8},
        {"three-float positions, normals, point sizes",
         0x54,
         1,
         32,
         {0, 0, 12, 0, 28},
         {{0, 0x002A23B9, 0}, {12, 0x001A23A6, 3}, {28, 0x002C83A4, 4}},
         1,
         1},
        {"four-float positions win over two-float ones, whose bit still turns depth off",
         0x21,
         1,
         16,
         {0, 0, 0, 0, 0},
         {{0, 0x001A23A6, 0}},
         0,
         8},
    };
    for (const Case& c : cases) {
        P p = Make(4, c.format, c.mode);
        EXPECT_EQ(p->capacity, 4u) << c.what;
        EXPECT_EQ(p->vertexCount, 4u) << c.what;
        EXPECT_EQ(p->formatFlags, c.format) << c.what;
        EXPECT_EQ(p->vertexBufferMode, c.mode) << c.what;
        EXPECT_EQ(p->stride, c.stride) << c.what;
        for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(p->elementOffset[i], c.offsets[i]) << c.what << " element " << i;
        EXPECT_EQ(p->byte065, c.depth) << c.what;
        EXPECT_EQ(p->byte066, c.depth) << c.what;
        EXPECT_EQ(p->threeDimensional, c.depth) << c.what;
        EXPECT_EQ(p->material.base.type, c.materialMode) << c.what;
        // The declaration: the elements in stream 0, then the end marker.
        const GuestAddress d = p->declaration;
        ASSERT_NE(d, 0u) << c.what;
        ASSERT_EQ(Load32(d + 8), c.elements.size()) << c.what;
        for (size_t i = 0; i < c.elements.size(); ++i) {
            const GuestAddress e = d + 16 + 12 * static_cast<uint32_t>(i);
            EXPECT_EQ(Load16(e), 0u) << c.what << " element " << i;
            EXPECT_EQ(Load16(e + 2), c.elements[i].offset) << c.what << " element " << i;
            EXPECT_EQ(Load32(e + 4), c.elements[i].type) << c.what << " element " << i;
            EXPECT_EQ(Load8(e + 8), 0u);
            EXPECT_EQ(Load8(e + 9), c.elements[i].usage) << c.what << " element " << i;
            EXPECT_EQ(Load8(e + 10), 0u);
        }
        const GuestAddress end = d + 16 + 12 * static_cast<uint32_t>(c.elements.size());
        EXPECT_EQ(Load16(end), 0xFFu) << c.what;
        EXPECT_EQ(Load32(end + 4), 0xFFFFFFFFu) << c.what;
        // The memory: a GPU buffer whose header holds it, or a heap block.
        ASSERT_NE(p->vertexData, 0u) << c.what;
        if (c.mode == 1) {
            ASSERT_NE(p->vertexBuffer, 0u) << c.what;
            EXPECT_EQ(p->vertexAttributes, 0xBC004000u) << c.what;
            EXPECT_EQ(Load32(p->vertexBuffer + d3d::kHeaderBase), p->vertexData) << c.what;
        } else {
            EXPECT_EQ(p->vertexBuffer, 0u) << c.what;
            EXPECT_EQ(p->vertexData % 16, 0u) << c.what;
        }
        EXPECT_EQ(LockPrimitiveVertices(p), p->vertexData) << c.what;
        UnlockPrimitiveVertices(p);
    }
}

TEST_F(PrimitiveObjectTest, ReleaseGivesBackEverythingTheSetUpTook) {
    const uint32_t live = xmem::LiveAllocations();
    P p = Make(8, 0x0B, 1);
    EXPECT_EQ(xmem::LiveAllocations(), live + 2);  // declaration and vertex memory
    ReleasePrimitiveVertices(p);
    EXPECT_EQ(xmem::LiveAllocations(), live);
    EXPECT_EQ(xmem::BadFrees(), 0u);
    EXPECT_EQ(p->declaration, 0u);
    // Set up again after the release, in the other mode.
    EXPECT_EQ(SetupPrimitiveVertices(p, 3, 0x28, 0), 1u);
    EXPECT_EQ(p->stride, 16u);
    EXPECT_EQ(xmem::LiveAllocations(), live + 1);
}

TEST_F(PrimitiveObjectTest, MemoryThatCannotBeHadLeavesNoVertices) {
    struct Case {
        const char* what;
        uint32_t count, format, mode;
        bool failFirstGpuAllocation;
        bool declaration;
        uint32_t capacity;
    };
    const Case cases[] = {
        {"a heap size past 32 bits (32 x 2^27 wraps to 0)", 0x08000000, 0x54, 0, false, true, 0},
        {"a GPU size past 32 bits (40 x 2^30 wraps to a small block)", 0x40000001, 0x0B, 1, false, true, 0},
        {"more GPU memory than there is", 0x01000000, 0x0B, 1, false, true, 0},
        {"no declaration memory: the vertices stay", 4, 0x0B, 1, true, false, 4},
    };
    for (const Case& c : cases) {
        if (c.failFirstGpuAllocation) xmem::FailNextAlloc();
        P p = Make(c.count, c.format, c.mode);
        EXPECT_EQ(p->capacity, c.capacity) << c.what;
        EXPECT_EQ(p->vertexCount, c.capacity) << c.what;
        EXPECT_EQ(p->declaration != 0u, c.declaration) << c.what;
        // Nothing is written or drawn through a missing block.
        SetPrimitiveVertexPosition(p, 0, 1, 2, 3, 4);
        SetPrimitiveColour(p, 1, 1, 1, 1);
        Activate();
        EXPECT_EQ(DrawPrimitiveObject(p, 0, 0), c.capacity != 0 ? 1u : 0u) << c.what;
        ReleasePrimitiveVertices(p);
    }
}

TEST_F(PrimitiveObjectTest, VertexSettersWriteTheirElementsOnly) {
    struct Case {
        const char* what;
        uint32_t format;
        std::vector<float> position;  // what lands at the position offset
    };
    const Case cases[] = {
        {"two-float positions: x, y", 0x28, {1, 2}},
        {"three-float positions: x, y, z", 0x48, {1, 2, 3}},
        {"four-float positions: x, y, z, w", 0x09, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        for (uint32_t mode : {0u, 1u}) {
            P p = Make(3, c.format, mode);
            const uint32_t stride = p->stride;
            std::memset(HostPtr(p->vertexData), 0, 3 * stride);
            SetPrimitiveVertexPosition(p, 1, 1, 2, 3, 4);
            SetPrimitiveVertexTexCoord(p, 1, 5, 6);
            const GuestAddress v1 = p->vertexData + stride;
            std::vector<float> expected = c.position;
            expected.resize(stride / 4 - 2, 0.0f);
            expected.push_back(5);
            expected.push_back(6);
            EXPECT_EQ(Floats(v1, stride / 4), expected) << c.what << " mode " << mode;
            EXPECT_EQ(Floats(p->vertexData, stride / 4), std::vector<float>(stride / 4, 0.0f)) << c.what;
            EXPECT_EQ(Floats(v1 + stride, stride / 4), std::vector<float>(stride / 4, 0.0f)) << c.what;
        }
    }
}

TEST_F(PrimitiveObjectTest, VertexSettersIgnoreVerticesPastTheCapacityAndMissingElements) {
    // A vertex block with a guard vertex behind it.
    struct Case {
        const char* what;
        uint32_t format, index;
    };
    const Case cases[] = {
        {"at the capacity", 0x0B, 4},
        {"far past it", 0x0B, 0x10000000},
        {"point sizes only: no position, colour or texture coordinates", 0x10, 3},
        {"positions only: no colour or texture coordinates", 0x20, 3},
    };
    for (const Case& c : cases) {
        P p = Make(4, c.format, 0);
        const uint32_t stride = p->stride;
        const GuestAddress guarded = Alloc(5 * stride, 16);
        std::memset(HostPtr(guarded), 0, 5 * stride);
        p->vertexData = guarded;
        SetPrimitiveVertexPosition(p, c.index, 1, 2, 3, 4);
        SetPrimitiveVertexTexCoord(p, c.index, 5, 6);
        SetPrimitiveVertexColour(p, c.index, 7, 8, 9, 10);
        const bool positionWritten = (c.format & 0x20) != 0 && c.index < 4;
        std::vector<float> all = Floats(guarded, 5 * stride / 4);
        for (size_t i = 0; i < all.size(); ++i) {
            const bool isPosition = positionWritten && i / (stride / 4) == c.index;
            if (!isPosition) {
                EXPECT_EQ(all[i], 0.0f) << c.what << " float " << i;
            }
        }
    }
}

TEST_F(PrimitiveObjectTest, TextureBindsOnlyForTexturedOrPointFormats) {
    struct Case {
        const char* what;
        uint32_t format;
        bool binds;
    };
    const Case cases[] = {
        {"texture coordinates", 0x28, true},
        {"point sizes", 0x11, true},
        {"positions and colours", 0x03, false},
    };
    for (const Case& c : cases) {
        P p = Make(4, c.format, 0);
        SetPrimitiveTexture(p, 0x20003000);
        EXPECT_EQ(LinkOf(p)->texture.Address(), c.binds ? 0x20003000u : 0u) << c.what;
        EXPECT_EQ(p->material.base.linkEnabled, c.binds ? 1 : 0) << c.what;
        EXPECT_EQ(p->material.base.flagsB & 1u, c.binds ? 1u : 0u) << c.what;
    }
}

TEST_F(PrimitiveObjectTest, BindingReplacesTheTextureAndZeroTurnsTheLinkOff) {
    P p = Make(4, 0x28, 1);
    GuestPtr<PrimitiveMaterial> m = MaterialOf(p);
    BindMaterialTexture(m, 0x20003000);
    BindMaterialTexture(m, 0x20004000);  // the link holds one, yet the new one replaces it
    EXPECT_EQ(LinkOf(p)->texture.Address(), 0x20004000u);
    EXPECT_EQ(p->material.base.linkEnabled, 1);
    BindMaterialTexture(m, 0);
    EXPECT_FALSE(LinkOf(p)->texture);
    EXPECT_EQ(p->material.base.linkEnabled, 0);
    EXPECT_EQ(p->material.base.flagsB & 1u, 0u);
}

TEST_F(PrimitiveObjectTest, DrawingAConstructedObject) {
    Activate();
    Store32(kMaterialClass + 24, kPassRoutine);
    guest::testing::FakeRoutine<uint32_t(GuestAddress, uint32_t, uint32_t, uint32_t)> pass(kPassRoutine);
    sp()->vertexIdCount = 1;
    struct Case {
        const char* what;
        uint32_t count;
        uint8_t materialPass;
        uint32_t accept;
        uint32_t result, modeAfter;
        size_t draws;
    };
    const Case cases[] = {
        {"plain draw", 4, 0, 1, 1, 0, 1},
        {"material pass accepted", 4, 1, 1, 1, 0, 1},
        {"material pass refused: answered 1, nothing drawn", 4, 1, 0, 1, 0, 0},
        {"nothing to draw: 0, the mode word untouched", 0, 0, 1, 0, 99, 0},
    };
    for (const Case& c : cases) {
        P p = Make(4, 0x28, 1);
        for (uint32_t i = 0; i < 4; ++i) {
            SetPrimitiveVertexPosition(p, i, static_cast<float>(i), 2.0f * i, 0, 1);
            SetPrimitiveVertexTexCoord(p, i, 0.5f, 0.25f * i);
        }
        p->primitiveType = kPrimitiveTriangleStrip;
        SetPrimitiveDrawRange(p, 0, c.count);
        p->material.base.classWord = kMaterialClass;
        pass.Returns(c.accept);
        Store32(kPrimitiveDrawModeAddress, 99);
        const size_t before = d3d::Draws().size();
        EXPECT_EQ(DrawPrimitiveObject(p, 0, c.materialPass), c.result) << c.what;
        EXPECT_EQ(Load32(kPrimitiveDrawModeAddress), c.modeAfter) << c.what;
        ASSERT_EQ(d3d::Draws().size() - before, c.draws) << c.what;
        if (c.draws == 0) continue;
        const d3d::DrawRecord& d = d3d::Draws().back();
        EXPECT_EQ(d.primitiveType, kPrimitiveTriangleStrip);
        EXPECT_EQ(d.count, 4u);
        EXPECT_EQ(d.declaration, p->declaration);
        EXPECT_EQ(d.state.zEnable, 0u) << "2-D positions draw without the depth test";
        ASSERT_EQ(d.vertices.size(), 4u * 16);
        // Vertex 3 as drawn: x 3, y 6, u 0.5, v 0.75, big-endian.
        auto at = [&](uint32_t offset) {
            uint32_t bits = 0;
            for (uint32_t k = 0; k < 4; ++k) bits = bits << 8 | d.vertices[offset + k];
            return std::bit_cast<float>(bits);
        };
        EXPECT_EQ(at(48), 3.0f);
        EXPECT_EQ(at(52), 6.0f);
        EXPECT_EQ(at(56), 0.5f);
        EXPECT_EQ(at(60), 0.75f);
    }
}

// The material's shader binding: its own nodes by their keys, else the
// parameter block's binding.
class PrimitiveMaterialTest : public PrimitiveObjectTest {
protected:
    PrimitiveMaterialTest() {
        ShaderParamStateConstruct(sp());
        vertex_ = AddNode("PrimitiveVS", 0);
        pixel_ = AddNode("PrimitivePS", 1);
        RebuildShaderIndex(sp());
    }
    GuestPtr<ShaderConstantTable> AddNode(const char* name, uint32_t type) {
        return GuestPtr<ShaderConstantTable>(AddShaderByName(sp(), type, 0x1234, 7, PlaceString(name)) - 16);
    }

    ShaderTableWatch shaders_;
    GuestPtr<ShaderConstantTable> vertex_, pixel_;
};

TEST_F(PrimitiveMaterialTest, BothNodesAreBoundByTheirKeys) {
    P p = Make(4, 0x28, 1);
    GuestPtr<PrimitiveMaterial> m = MaterialOf(p);
    m->vertexShader = vertex_;
    m->pixelShader = pixel_;
    EXPECT_EQ(PrimitiveMaterialBindShaders(m, 0, 0x2000, 0x8000), 1u);
    EXPECT_EQ(m->base.shaderA, vertex_.Address());
    EXPECT_EQ(m->base.shaderB, pixel_.Address());
    EXPECT_EQ(sp()->currentVertex, vertex_);
    EXPECT_EQ(sp()->currentPixel, pixel_);
}

TEST_F(PrimitiveMaterialTest, AnUnboundVertexShaderRefusesThePass) {
    // A vertex node whose key the registry does not hold: the pixel word
    // still holds an earlier pass's node, yet the pass is refused.
    P p = Make(4, 0x28, 1);
    GuestPtr<PrimitiveMaterial> m = MaterialOf(p);
    GuestPtr<ShaderConstantTable> stray(Alloc(sizeof(ShaderConstantTable)));
    std::memcpy(stray->key, "NotRegistered\0\0", 16);
    m->vertexShader = stray;
    m->pixelShader = pixel_;
    m->base.shaderB = pixel_.Address();
    EXPECT_EQ(PrimitiveMaterialBindShaders(m, 0, 0, 0), 0u);
    EXPECT_EQ(m->base.shaderA, 0u);
    EXPECT_EQ(m->base.shaderB, pixel_.Address());  // untouched
}

TEST_F(PrimitiveMaterialTest, WithoutBothNodesTheBlocksBindingAnswers) {
    // The block's binding looks its variant keys up in the registry's
    // catalogue, which holds no shaders here: nothing is bound and the pass
    // is refused, even with the material's own vertex node set.
    P p = Make(4, 0x28, 1);
    GuestPtr<PrimitiveMaterial> m = MaterialOf(p);
    for (bool vertexOnly : {false, true}) {
        m->vertexShader = vertexOnly ? vertex_ : GuestPtr<ShaderConstantTable>();
        m->base.shaderA = 0x1234;
        EXPECT_EQ(PrimitiveMaterialBindShaders(m, 0, 0x200, 0), 0u);
        EXPECT_NE(m->base.shaderA, vertex_.Address());
        EXPECT_NE(m->base.shaderA, 0x1234u);
    }
}

TEST_F(PrimitiveMaterialTest, TheObjectsMaterialPassRunsThroughTheClassSlot) {
    // The class table is image data: slot 6 holds the material's binding,
    // here behind a recorder of the words the draw hands it.
    guest::testing::FakeRoutine<uint32_t(GuestAddress, GuestAddress, uint32_t, uint32_t)> slot6(0x82FF0A00);
    slot6.Invokes([](GuestAddress m, GuestAddress mesh, uint32_t a, uint32_t b) {
        return PrimitiveMaterialBindShaders(GuestPtr<PrimitiveMaterial>(m), mesh, a, b);
    });
    Store32(image::kPrimitiveMaterialClass + 24, slot6.address());
    Activate();
    sp()->vertexIdCount = 1;
    P p = Make(4, 0x28, 1);
    MaterialOf(p)->vertexShader = vertex_;
    MaterialOf(p)->pixelShader = pixel_;
    const size_t before = d3d::Draws().size();
    EXPECT_EQ(DrawPrimitiveObject(p, 0, 1), 1u);
    EXPECT_EQ(d3d::Draws().size(), before + 1);
    auto [block, mesh, a, b] = slot6.calls().at(0);
    EXPECT_EQ(block, MaterialOf(p).Address());
    EXPECT_EQ(a, 0x2000u | 0x200u);  // no world matrix, 2-D positions
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(MaterialOf(p)->base.shaderB, pixel_.Address());
}

TEST_F(PrimitiveMaterialTest, DestroyingFreesTheLinkButNotItsTexture) {
    // The bound texture belongs to its owner: its delete slot is never run.
    const GuestAddress textureClass = Alloc(16);
    guest::testing::FakeRoutine<void(GuestAddress, uint32_t)> textureDelete(0x82FF0900);
    Store32(textureClass + 4 * kTextureSlotDelete, 0x82FF0900);
    const GuestAddress texture = Alloc(sizeof(TextureObject));
    Store32(texture, textureClass);
    // Releases go through the free hook, which records them.
    constexpr GuestAddress kFreeRoutine = 0x82FF0940;
    guest::testing::FakeRoutine<void(GuestAddress)> freed(kFreeRoutine);
    Store32(platform::kFreeHook, kFreeRoutine);
    for (uint32_t flags : {0u, 1u}) {
        GuestPtr<PrimitiveMaterial> m(platform::OperatorNew(sizeof(PrimitiveMaterial)));
        PrimitiveMaterialConstruct(m);
        const GuestAddress link = m->base.linkEntry.Address();
        ASSERT_NE(link, 0u);
        BindMaterialTexture(m, texture);
        const GuestAddress words = platform::OperatorNew(8);
        m->base.words = words;
        const size_t before = freed.callCount();
        EXPECT_EQ(DeletePrimitiveMaterial(m, flags), m);
        std::vector<GuestAddress> blocks;
        for (size_t i = before; i < freed.callCount(); ++i) blocks.push_back(std::get<0>(freed.calls()[i]));
        // The link, the block's own array, and the material itself with bit 0.
        std::vector<GuestAddress> expected{link, words};
        if (flags == 1) expected.push_back(m.Address());
        EXPECT_EQ(blocks, expected) << flags;
        EXPECT_FALSE(m->base.linkEntry) << flags;
        EXPECT_EQ(m->base.classWord, image::kMaterialBaseClass) << flags;
    }
    Store32(platform::kFreeHook, 0);
    EXPECT_EQ(textureDelete.callCount(), 0u);
}

}  // namespace
}  // namespace game::render::device_testing
