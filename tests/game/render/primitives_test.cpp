// Primitive objects on the recording device: vertex access in both memory
// modes, colours, draw ranges and releasing the vertices.
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/param_block.h"
#include "game/render/primitives.h"
#include "standins/graphics/xgraphics.h"
#include "support/fake_routine.h"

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
        const Vec material{p->materialColour[0], p->materialColour[1], p->materialColour[2], p->materialColour[3]};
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
        Store32(kVerticesPerPrimitiveAddress + 8 * 4, 3);  // triangle list: 3 per primitive
        Store32(kVerticesPerPrimitiveAddress + 8 * 4 + 4, 0);
        Store32(kVerticesPerPrimitiveAddress + 8 * 6, 1);  // strip: 1 per primitive, 2 more
        Store32(kVerticesPerPrimitiveAddress + 8 * 6 + 4, 2);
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
    guest::testing::FakeRoutine<GuestAddress(GuestAddress)> paramBlock_{&GetParamBlockOrDefault};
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
    paramBlock_.Returns(0x1234u);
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

TEST_F(PrimitiveDrawTest, TheMaterialLinkFollowsTheLinkedParameterBlock) {
    // The embedded material's link is enabled only while the primitive's link
    // names a parameter block, and only when the material has a link texture.
    struct Case {
        const char* what;
        GuestAddress linkTexture, paramBlock;
        uint8_t enabled;
        uint32_t flagsB;
    } cases[] = {
        {"a texture and a block", 0x20001000, 0x1234, 1, 1},
        {"a texture, no block", 0x20001000, 0, 0, 0},
        {"a block, no texture", 0, 0x1234, 0, 0},
    };
    for (const Case& c : cases) {
        P p = Ready(kColourFormat | kVertexHasTexCoord, true);
        GuestPtr<ParamBlockObject> material(p.Address() + kPrimitiveMaterialOffset);
        material->linkTexture = c.linkTexture;
        paramBlock_.Returns(c.paramBlock);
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

}  // namespace
}  // namespace game::render::device_testing
