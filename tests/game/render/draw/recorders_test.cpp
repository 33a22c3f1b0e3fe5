#include <gtest/gtest.h>

#include "game/framework/task.h"
#include "../render_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/device/depth_params.h"
#include "game/render/device/textures.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/render/draw/strip_recorders.h"
#include "tools/fixture_game/sprite_draws.h"

namespace game::render::testing {
namespace {

using framework::Float4;

// ---- depth and texture parameters ----------------------------------------------

class DepthParamsTest : public RenderTest {
protected:
    DepthParamsTest() {
        // The screen projection: projected depth b = 2 / d + 0.5, so the far
        // plane (b = 1) lies at d = 4.
        SetMatrix(7, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 2, 1});
    }
    // A holder of two texture objects: object `index` has a resource of the
    // size given, the other one of 7 x 7.
    GuestAddress Holder(uint16_t width, uint16_t height, uint32_t index) {
        GuestAddress textures = Alloc(2 * kTextureObjectSize);
        for (uint32_t i = 0; i < 2; ++i) {
            GuestPtr<TextureObject> object(TextureConstruct(textures + i * kTextureObjectSize));
            GuestPtr<TextureResource> resource(Alloc(sizeof(TextureResource)));
            resource->width = i == index ? width : uint16_t{7};
            resource->height = i == index ? height : uint16_t{7};
            object->resource = resource.Address();
            object->valid = 1;
        }
        GuestAddress holder = Alloc(12);
        Store32(holder, textures);
        Store32(holder + 4, 2);
        return holder;
    }
};

TEST_F(DepthParamsTest, ProjectedDepthOfAViewDistance) {
    const struct {
        float d, expected;
    } cases[] = {{0.0f, 0.0f}, {-5.0f, 0.0f}, {2.0f, 0.0f}, {4.0f, -1.0f}, {8.0f, -0.75f}};
    for (const auto& c : cases) EXPECT_EQ(ComputeDepthScaleFactor(c.d), c.expected) << c.d;
}

TEST_F(DepthParamsTest, GlobalParameterSetters) {
    g_frameRenderImageData.depthParamDefault = 8.0f;
    g_frameRenderImageData.flooredParamDefault = 3.0f;
    SetDepthParam(-1.0f);
    EXPECT_EQ(F(kDepthParamDistanceAddress), 8.0f);
    EXPECT_EQ(F(kDepthParamProjectedAddress), -0.75f);
    SetDepthParam(1.0e9f);
    EXPECT_EQ(F(kDepthParamDistanceAddress), kFar);
    SetFloatParamWithFloor(0.0f);
    EXPECT_EQ(F(kFlooredParamAddress), 0.0f);
    SetFloatParamWithFloor(-0.5f);
    EXPECT_EQ(F(kFlooredParamAddress), 3.0f);
    SetSpriteNearFade(2.5f);
    EXPECT_EQ(F(kSpriteNearFadeStartAddress), 2.5f);
    EXPECT_EQ(F(kSpriteNearFadeEndAddress), 3.5f);
}

TEST_F(DepthParamsTest, PowerOfTwoSizes) {
    const struct {
        uint16_t w, h;
        uint32_t pw, ph;
    } cases[] = {{640, 360, 1024, 512}, {512, 512, 512, 512}, {1, 2, 1, 2}, {3, 5, 4, 8}, {0, 1, 0, 1}};
    GuestPtr<be<uint32_t>> out(Alloc(8));
    for (const auto& c : cases) {
        GetTexturePow2Size(out, out + 1, Holder(c.w, c.h, 1), 1);
        EXPECT_EQ(out[0], c.pw) << c.w;
        EXPECT_EQ(out[1], c.ph) << c.h;
    }
    GetTexturePow2Size(out, out + 1, 0, 0);
    EXPECT_EQ(out[0], 32u);
    EXPECT_EQ(out[1], 32u);
}

TEST_F(DepthParamsTest, TextureCoordinateScale) {
    // The real texture size of the holder's element.
    SetTextureCoordScale(Holder(640, 360, 0), 0);
    EXPECT_EQ(F(kTextureCornerBlockAddress + 16), 0.625f);
    EXPECT_EQ(F(kTextureCornerBlockAddress + 48), 0.625f);
    EXPECT_EQ(F(kTextureCornerBlockAddress + 36), 0.703125f);
    EXPECT_EQ(F(kTextureCornerBlockAddress + 52), 0.703125f);
    EXPECT_EQ(F(kTextureCornerBlockAddress + 0), 0.0f) << "the first corner is not written";
    SetTextureCoordScale(Holder(640, 360, 0), 256);
    EXPECT_EQ(F(kTextureCornerBlockAddress + 16), 1.0f);
    EXPECT_EQ(F(kTextureCornerBlockAddress + 52), 1.0f);
}

TEST_F(DepthParamsTest, CornerOrders) {
    GuestAddress corners = Alloc(64);
    for (int c = 0; c < 4; ++c) {
        StoreFloat(corners + 16 * c, 10.0f * c);
        StoreFloat(corners + 16 * c + 4, 10.0f * c + 1);
    }
    const struct {
        uint32_t mode;
        int order[4];
    } cases[] = {{0, {0, 1, 3, 2}}, {1, {1, 0, 2, 3}}, {2, {2, 3, 1, 0}}, {3, {3, 2, 0, 1}}};
    GuestAddress out = Alloc(32);
    for (const auto& c : cases) {
        uint32_t last = SelectQuadCornerOrder(out, corners, c.mode);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(F(out + 8 * i), 10.0f * c.order[i]) << c.mode;
            EXPECT_EQ(F(out + 8 * i + 4), 10.0f * c.order[i] + 1) << c.mode;
        }
        EXPECT_EQ(last, std::bit_cast<uint32_t>(10.0f * c.order[3] + 1));
    }
    for (int i = 0; i < 8; ++i) StoreFloat(out + 4 * i, -1.0f);
    EXPECT_EQ(SelectQuadCornerOrder(out, corners, 4), 4u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(F(out + 4 * i), -1.0f);
}

// ---- sprite lists ------------------------------------------------------------------

class SpriteTest : public RenderTest {
protected:
    SpriteTest() {
        StoreFloat(image::kSpriteWeightScale, 1.0f);
        StoreFloat(image::kSpriteWeightBias, 0.0f);
        StoreFloat(kSpriteAreaKneeAddress, 10000.0f);
        StoreFloat(kSpriteAreaSlopeAddress, 0.5f);
        StoreFloat(kSpriteFadeExponentAddress, 2.0f);
        // w = z for the screen recorders.
        SetMatrix(6, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
        view_->screenScale = 2.0f;
        list_ = GuestPtr<SpriteList>(Alloc(sizeof(SpriteList)));
        table_ = Alloc(64 * 4);
        for (int i = 0; i < 64; ++i) StoreFloat(table_ + 4 * i, static_cast<float>(i));
        list_->uvTable = table_;
        list_->texture = 0x1234u;
        list_->commandWord = 0xC0DEu;
        list_->commitOptions = 1;
    }
    GuestPtr<SpriteEntry> Entries(uint16_t count) {
        GuestPtr<SpriteEntry> e(Alloc(sizeof(SpriteEntry) * count));
        list_->entries = e.Address();
        list_->entryCount = count;
        for (uint16_t i = 0; i < count; ++i) {
            e[i].enabled = 1;
            e[i].widthA = 2.0f;
            e[i].widthB = 3.0f;
            e[i].heightA = 4.0f;
            e[i].heightB = 5.0f;
            Store32(GuestAddressOf(&e[i].colour), 0x102030FFu);
        }
        return e;
    }
    static void Place(SpriteEntry& e, float x, float y, float z) {
        e.base[0] = x - 1.0f;
        e.base[1] = y;
        e.base[2] = z;
        e.offset[0] = 1.0f;
    }
    GuestPtr<SpriteList> list_;
    GuestAddress table_;
};

TEST_F(SpriteTest, EmptyListsAndDisabledEntries) {
    list_->entryCount = 0;
    RecordScreenSprites(list_);
    RecordFlatSprites(list_);
    EXPECT_TRUE(Walk().empty());
    auto e = Entries(3);
    Place(e[0], 10, 10, 2);
    Place(e[1], 20, 20, 2);
    Place(e[2], 30, 30, 2);
    e[1].enabled = 0;
    RecordScreenSprites(list_);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(F(PayloadOf(filed[0].header)), 5.0f);  // 10 / w
    EXPECT_EQ(F(PayloadOf(filed[1].header)), 15.0f);
}

TEST_F(SpriteTest, ScreenSpritePayloadAndNearFade) {
    auto e = Entries(2);
    Place(e[0], 100, 50, 0.5f);  // w 0.5: alpha halved
    Place(e[1], 100, 50, 2.0f);  // w 2: alpha kept
    e[0].frame = 2;
    e[1].rotation = 1;
    e[0].passByte = 0x5A;
    e[0].sizeOrDivisor = 0.25f;
    list_->level = 7;
    list_->byte6C = 8;
    list_->byte6D = 9;
    RecordScreenSprites(list_);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 2u);
    GuestAddress p = PayloadOf(filed[0].header);
    EXPECT_EQ(KindOf(filed[0].header), 10u);
    EXPECT_EQ(F(p), 200.0f);
    EXPECT_EQ(F(p + 4), 100.0f);
    EXPECT_EQ(F(p + 8), 2.0f);  // w / divisor
    EXPECT_EQ(F(p + 16), 2.0f / 0.5f * 6.0f);
    EXPECT_EQ(F(p + 20), 2.0f / 0.5f * 20.0f);
    EXPECT_EQ(F(p + 32), 32.0f) << "frame 2, corner order 0";
    EXPECT_EQ(F(p + 48), 44.0f);
    EXPECT_EQ(Load32(p + 64), 0x1020307Fu);
    EXPECT_EQ(Load32(p + 68), 0x1234u);
    EXPECT_EQ(Load32(p + 72), 0xC0DEu);
    EXPECT_EQ(Load8(p + 76), 7);
    EXPECT_EQ(Load8(p + 77), 8);
    EXPECT_EQ(Load8(p + 78), 9);
    EXPECT_EQ(Load8(p + 79), 0x5A);
    EXPECT_EQ(F(p + 80), 24.0f * 80.0f);
    EXPECT_EQ(F(GuestAddressOf(&e[0].depth)), 0.5f);
    GuestPtr<be<float>> second(PayloadOf(filed[1].header));
    EXPECT_EQ(Load32(second.Address() + 64), 0x102030FFu);
    EXPECT_EQ(F(second.Address() + 32), 4.0f) << "rotation 1 starts with the second corner";
    EXPECT_EQ(F(second.Address() + 8), kFar) << "no divisor: the far depth";
}

TEST_F(SpriteTest, SpriteTypeFiveGivesRotatedExtents) {
    list_->typeBits = uint16_t{0x25};  // type 5 in the low five bits
    auto e = Entries(1);
    Place(e[0], 0, 0, 1.0f);
    e[0].angle = 0.25f;  // a quarter turn: sin 1, cos 0
    RecordScreenSprites(list_);
    Filed f = Committed()[0];
    EXPECT_EQ(KindOf(f.header), 11u);
    GuestAddress p = PayloadOf(f.header);
    EXPECT_NEAR(F(p + 16), 0.0f, 1e-5f);
    EXPECT_NEAR(F(p + 20), 12.0f, 1e-5f);
    EXPECT_NEAR(F(p + 24), 0.0f, 1e-5f);
    EXPECT_NEAR(F(p + 28), 40.0f, 1e-5f);
}

TEST_F(SpriteTest, FadedSpritesUseTheFadeBand) {
    StoreFloat(kSpriteNearFadeStartAddress, 1.0f);
    StoreFloat(kSpriteNearFadeEndAddress, 2.0f);
    auto e = Entries(3);
    Place(e[0], 0, 0, 1.0f);  // at the start: not drawn
    Place(e[1], 0, 0, 1.5f);  // (0.5)^2 of the alpha
    Place(e[2], 0, 0, 3.0f);  // past the band: unchanged
    RecordFadedScreenSprites(list_);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(KindOf(filed[0].header), 11u);
    EXPECT_EQ(Load32(PayloadOf(filed[0].header) + 64), 0x1020303Fu);
    EXPECT_EQ(Load32(PayloadOf(filed[1].header) + 64), 0x102030FFu);
}

TEST_F(SpriteTest, FlatSpritesKeys) {
    // Projected depth -(1 / d + 0) through the screen projection.
    SetMatrix(7, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1});
    list_->typeBits = uint16_t{6};
    auto e = Entries(3);
    Place(e[0], 10, 20, kNear);  // at the near limit: not drawn
    Place(e[1], 10, 20, 10.0f);
    e[1].sizeOrDivisor = 2.0f;
    e[1].angle = 0.125f;
    Place(e[2], 10, 20, 10.0f);
    e[2].sizeOrDivisor = -0.5f;
    e[2].modeBits = 0xF0;
    RecordFlatSprites(list_);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(list_->flatKindByte, 2);
    GuestAddress p = PayloadOf(filed[0].header);
    EXPECT_EQ(KindOf(filed[0].header), 9u);
    EXPECT_EQ(F(p), 10.0f);
    EXPECT_EQ(F(p + 4), 20.0f);
    EXPECT_EQ(F(p + 8), 2.0f * -0.1f);
    EXPECT_EQ(F(p + 48), 6.0f);
    EXPECT_EQ(F(p + 52), 20.0f);
    EXPECT_EQ(F(p + 56), 0.125f);
    EXPECT_EQ(filed[0].bucket, DistanceBucket(5.0f));  // 10 / 2 as a distance
    GuestAddress q = PayloadOf(filed[1].header);
    EXPECT_EQ(F(q + 8), -0.1f);
    EXPECT_EQ(Load8(q + 72), 0x30);
    EXPECT_EQ(Load8(q + 73), 0xC0);
    EXPECT_EQ(filed[1].bucket, static_cast<int32_t>(kMapOneScale * 0.5f));  // 0.5 as a raw key
    EXPECT_EQ(F(GuestAddressOf(&e[0].depth)), kNear);
    list_->typeBits = uint16_t{2};
    ResetCommandList(CommandList());
    RecordFlatSprites(list_);
    EXPECT_EQ(KindOf(Committed()[0].header), 8u);
    EXPECT_EQ(list_->flatKindByte, 0);
}

// The fixture game's draw table: a HUD piece's node (flags 0x0302, its sprite
// list over the node) reaches the flat recorder through its kind's entry.
TEST_F(SpriteTest, TheFixturesDrawTableRecordsTheHudsPiecesAsFlatSprites) {
    uint32_t hudEntry = 0;
    for (const fixture::SpriteDrawEntry& e : fixture::SpriteDrawEntries()) {
        EXPECT_LT(e.kind, 32u) << e.role;
        if (e.kind == (0x0302u & framework::kTaskKindMask)) hudEntry = e.routine;
    }
    ASSERT_EQ(hudEntry, GUEST_ADDRESS_OF(RecordFlatSprites));
    list_->typeBits = uint16_t{0x0302};
    auto e = Entries(1);
    Place(e[0], 10, 20, 2.0f);
    e[0].sizeOrDivisor = 1.0f;
    CallGuest<void>(hudEntry, list_);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(KindOf(filed[0].header), kFlatSpriteKind);
    EXPECT_EQ(F(PayloadOf(filed[0].header)), 10.0f);
    EXPECT_EQ(F(PayloadOf(filed[0].header) + 4), 20.0f);
}

TEST_F(SpriteTest, TheDefaultTableHasOneFrame) {
    list_->uvTable = 0u;
    list_->texture = 0u;  // no holder: the scale stays 1.0
    for (int i = 0; i < 16; ++i) StoreFloat(kTextureCornerBlockAddress + 4 * i, 0.5f + i);
    auto e = Entries(2);
    Place(e[0], 0, 0, 2.0f);
    Place(e[1], 0, 0, 2.0f);
    e[1].frame = 3;
    RecordScreenSprites(list_);
    auto filed = Committed();
    ASSERT_EQ(filed.size(), 2u);
    for (const Filed& f : filed) EXPECT_EQ(F(PayloadOf(f.header) + 32), 0.5f);
    EXPECT_EQ(F(kTextureCornerBlockAddress + 16), 1.0f);
}

TEST_F(SpriteTest, ScreenWeightAndColour) {
    EXPECT_EQ(SpriteScreenWeight(-20, 10, 10, 10), 0.0f);
    EXPECT_EQ(SpriteScreenWeight(1290, 10, 10, 10), 0.0f);
    EXPECT_EQ(SpriteScreenWeight(10, 730, 10, 10), 0.0f);
    EXPECT_EQ(SpriteScreenWeight(10, 10, 20, 30), 600.0f);
    EXPECT_EQ(SpriteScreenWeight(-5, 10, 200, 100), 20000.0f + (20000.0f - 10000.0f) * 0.5f);
    auto e = Entries(1);
    Store32(GuestAddressOf(&e[0].colour), 0x7FC00001u);  // bit for bit at intensity 1
    EXPECT_EQ(ResolveSpriteColour(e), 0x7FC00001u);
    e[0].modeBits = 4;
    GuestPtr<Float4>(GuestAddressOf(&e[0].colour))->x = 1.0f;
    GuestPtr<Float4>(GuestAddressOf(&e[0].colour))->y = 0.0f;
    GuestPtr<Float4>(GuestAddressOf(&e[0].colour))->z = 0.0f;
    GuestPtr<Float4>(GuestAddressOf(&e[0].colour))->w = 1.0f;
    EXPECT_EQ(ResolveSpriteColour(e), 0xFF0000FFu);
    view_->intensity = 0.5f;
    EXPECT_EQ(ResolveSpriteColour(e), 0x7F00007Fu);
    e[0].modeBits = 0;
    Store32(GuestAddressOf(&e[0].colour), 0xFF00FF00u);
    EXPECT_EQ(ResolveSpriteColour(e), 0x7F007F00u);
}

// ---- strips ----------------------------------------------------------------------------

class StripTest : public RenderTest {
protected:
    StripTest() {
        node_ = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode)));
        work_ = GuestPtr<StripDrawWork>(node_.Address() + framework::kTaskWorkOffset);
        work_->enabled = 1;
        work_->blendWord = 0xB1u;
        work_->depthMode = 1;
        work_->depthScale = 1.0f;
        work_->colourMode = 4;
        work_->textureHolder = 0x4444u;
        work_->textureIndex = 3;
        work_->secondTextureByte = 6;
    }
    GuestPtr<StripPoint> Points(uint16_t n, std::initializer_list<int> flagged = {}) {
        GuestPtr<StripPoint> p(Alloc(sizeof(StripPoint) * n));
        for (uint16_t i = 0; i < n; ++i) {
            p[i].x = static_cast<float>(i + 1);
            p[i].y = 0.0f;
            p[i].z = 2.0f;
            p[i].u = 0.5f;
            p[i].colour = Float4{1, 1, 1, 1};
        }
        for (int i : flagged) p[i].breakFlag = 1u;
        work_->points = p.Address();
        work_->pointCount = n;
        return p;
    }
    void Type(uint16_t type) { node_->flags = type; }
    // The strips of the only command: for each, the x of its vertices.
    std::vector<std::vector<int>> Strips(uint32_t* headerCount = nullptr) {
        auto filed = Committed();
        EXPECT_EQ(filed.size(), 1u);
        if (filed.empty()) return {};
        GuestAddress p = PayloadOf(filed[0].header);
        if (headerCount) *headerCount = Load32(p + 16);
        GuestAddress end = CommandList()->writePointer;
        std::vector<std::vector<int>> strips;
        for (GuestAddress v = p + 176; v + 28 <= end; v += 28) {
            uint32_t count = Load32(v + 24);
            if (count == 0 && strips.empty()) break;
            if (count != 0) strips.emplace_back();
            strips.back().push_back(static_cast<int>(F(v)));
            if (strips.size() > 64) break;
        }
        return strips;
    }
    GuestPtr<framework::TaskNode> node_;
    GuestPtr<StripDrawWork> work_;
};

TEST_F(StripTest, NodesThatDrawNothing) {
    Points(2);
    RecordWorldStrip(node_);
    Points(5);
    work_->enabled = 0;
    RecordWorldStrip(node_);
    RecordScreenStrip(node_);
    work_->enabled = 1;
    work_->points = 0u;
    RecordWorldStrip(node_);
    Points(5);
    Suppress(true);
    RecordWorldStrip(node_);
    RecordScreenStrip(node_);
    Suppress(false);
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(CommandList()->writePointer, CommandList()->bufferStart);
}

TEST_F(StripTest, StripWalks) {
    using S = std::vector<std::vector<int>>;
    const struct {
        const char* what;
        uint16_t type;
        uint16_t points;
        std::vector<int> flagged;
        S strips;
        uint32_t headerCount;
    } cases[] = {
        {"five points without breaks", 10, 5, {}, {{1, 2, 3, 4, 5}}, 1},
        {"coloured, break on the fourth", 10, 6, {3}, {{1, 2, 3}, {4, 5, 6}}, 2},
        {"coloured, break on the third comes too early", 10, 6, {2}, {{1, 2, 3, 4, 5, 6}}, 1},
        {"textured, break on the fourth", 3, 6, {3}, {{1, 2, 3}, {3, 4, 5, 6}}, 2},
        {"textured, breaks on the first two are ignored", 3, 5, {0, 1}, {{1, 2, 3, 4, 5}}, 1},
        {"textured, a run of breaks restarts with its last two", 3, 8, {3, 4, 5}, {{1, 2, 3}, {5, 6, 7, 8}}, 2},
        {"textured, a break with one point after it ends the walk", 3, 6, {4}, {{1, 2, 3, 4}}, 1},
    };
    for (const auto& c : cases) {
        ResetCommandList(CommandList());
        Type(c.type);
        GuestPtr<StripPoint> p = Points(c.points);
        for (int i : c.flagged) p[i].breakFlag = 1u;
        RecordWorldStrip(node_);
        uint32_t headerCount = 0;
        EXPECT_EQ(Strips(&headerCount), c.strips) << c.what;
        EXPECT_EQ(headerCount, c.headerCount) << c.what;
        EXPECT_EQ(KindOf(Committed()[0].header), c.type == 10 ? 15u : 14u) << c.what;
    }
    // The screen strips walk as the coloured ones do.
    ResetCommandList(CommandList());
    Type(12);
    Points(6, {3});
    RecordScreenStrip(node_);
    EXPECT_EQ(Strips(), (S{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(KindOf(Committed()[0].header), 13u);
}

TEST_F(StripTest, ScreenStripWithANegativeDepthScaleFixesTheKey) {
    SetMatrix(7, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1});  // projected depth -1 / d
    Type(0);
    Points(3);
    work_->depthScale = -2.0f;
    work_->depthMode = 3;  // the slot map: the raw key 2.0 is two slots on
    work_->uOffset = 0.25f;
    RecordScreenStrip(node_);
    Filed f = Committed()[0];
    GuestAddress p = PayloadOf(f.header);
    EXPECT_EQ(KindOf(f.header), 12u);
    EXPECT_EQ(Load32(p), 0u);
    EXPECT_EQ(Load32(p + 4), Matrix(11).Address());
    EXPECT_EQ(Load32(p + 8), 0x4444u);
    EXPECT_EQ(Load16(p + 12), 3u);
    EXPECT_EQ(Load16(p + 14), 6u);
    EXPECT_EQ(F(p + 20), -2.0f);
    EXPECT_EQ(Load32(p + 24), 0xB1u);
    EXPECT_EQ(Load8(p + 30), 4);
    EXPECT_EQ(F(p + 176 + 8), -0.5f) << "vertex depth with the factor 1.0";
    EXPECT_EQ(F(p + 176 + 16), 0.75f);
    EXPECT_EQ(f.bucket, 8186);
    EXPECT_EQ(F(GuestAddressOf(&work_->meanDepth)), 2.0f);
}

// With a node matrix the screen strip's second matrix is the node matrix
// followed by the pixel-to-clip one, stored in the command.
TEST_F(StripTest, ScreenStripTakesTheNodeMatrixBeforeThePixelToClip) {
    SetMatrix(11, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1});
    GuestPtr<framework::Matrix44> nodeMatrix(Alloc(64));
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 5, 1};  // a quarter about y, then z + 5
    for (int k = 0; k < 16; ++k) nodeMatrix->m[k / 4][k % 4] = turned[k];
    work_->nodeMatrix = nodeMatrix.Address();
    work_->matrixMode = 1;
    Type(0);
    Points(3);
    RecordScreenStrip(node_);
    const GuestAddress p = PayloadOf(Committed()[0].header);
    ASSERT_EQ(Load32(p + 4), p + 96);
    EXPECT_EQ(F(p + 96 + 48), 3.0f);
    EXPECT_EQ(F(p + 96 + 56), 5.0f);
    EXPECT_EQ(F(p + 96 + 8), -1.0f);
}

TEST_F(StripTest, ScreenStripKeyIsTheRawNegatedScale) {
    Type(0);
    Points(3);
    work_->depthScale = -0.5f;
    RecordScreenStrip(node_);
    EXPECT_EQ(Committed()[0].bucket, static_cast<int32_t>(kMapOneScale * 0.5f));
}

TEST_F(StripTest, WorldStripMatricesAlphaAndMeanDepth) {
    Type(10);
    GuestPtr<StripPoint> p = Points(3);
    p[0].z = 0.5f;  // view depth 0.5 in view space: alpha halved again
    work_->matrixMode = 2;
    view_->intensity = 0.5f;
    work_->stripFlags = 0x08;
    RecordWorldStrip(node_);
    Filed f = Committed()[0];
    GuestAddress c = PayloadOf(f.header);
    EXPECT_EQ(Load32(c), kSharedIdentityMatrixAddress);
    EXPECT_EQ(Load32(c + 4), Matrix(5).Address());
    EXPECT_EQ(Load32(c + 8), 0u);
    EXPECT_EQ(Load8(c + 28), 1);
    EXPECT_EQ(Load8(c + 29), 1);
    EXPECT_EQ(Load32(c + 176 + 12) & 0xFF, 0x3Fu);  // 1.0 x 0.5 x 0.5
    EXPECT_EQ(Load32(c + 176 + 28 + 12) & 0xFF, 0x7Fu);
    EXPECT_EQ(F(GuestAddressOf(&work_->meanDepth)), (0.5f + 2.0f + 2.0f) / 3.0f);
    // World space: the view matrix and world-view A; the depth through the view.
    ResetCommandList(CommandList());
    SetMatrix(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});
    work_->matrixMode = 0;
    RecordWorldStrip(node_);
    c = PayloadOf(Committed()[0].header);
    EXPECT_EQ(Load32(c), Matrix(0).Address());
    EXPECT_EQ(Load32(c + 4), Matrix(2).Address());
    EXPECT_EQ(Load8(c + 29), 0);
    EXPECT_EQ(F(GuestAddressOf(&work_->meanDepth)), (10.5f + 12.0f + 12.0f) / 3.0f);
    // Node space: both products stored in the command.
    ResetCommandList(CommandList());
    GuestPtr<framework::Matrix44> nodeMatrix(Alloc(64));
    for (int k = 0; k < 16; ++k) nodeMatrix->m[k / 4][k % 4] = k % 5 == 0 ? 1.0f : 0.0f;
    nodeMatrix->m[3][2] = 5.0f;
    work_->nodeMatrix = nodeMatrix.Address();
    work_->matrixMode = 1;
    Type(3);
    RecordWorldStrip(node_);
    c = PayloadOf(Committed()[0].header);
    EXPECT_EQ(Load32(c), c + 32);
    EXPECT_EQ(Load32(c + 4), Matrix(4).Address());
    EXPECT_EQ(F(c + 32 + 56), 15.0f);
    EXPECT_EQ(F(c + 96 + 56), 15.0f);
    EXPECT_EQ(Load32(c + 8), 0x4444u);
    // The node matrix applies first: a node turned a quarter about y keeps
    // the view's shift along z (applied after it) as it stands.
    ResetCommandList(CommandList());
    for (int k = 0; k < 16; ++k) nodeMatrix->m[k / 4][k % 4] = 0.0f;
    nodeMatrix->m[0][2] = -1.0f;
    nodeMatrix->m[1][1] = 1.0f;
    nodeMatrix->m[2][0] = 1.0f;
    nodeMatrix->m[3][2] = 5.0f;
    nodeMatrix->m[3][3] = 1.0f;
    RecordWorldStrip(node_);
    c = PayloadOf(Committed()[0].header);
    for (uint32_t at : {32u, 96u}) {
        EXPECT_EQ(F(c + at + 48), 0.0f) << at;  // x of the translation
        EXPECT_EQ(F(c + at + 56), 15.0f) << at;
        EXPECT_EQ(F(c + at + 8), -1.0f) << at;  // the node's turn
        EXPECT_EQ(F(c + at + 32), 1.0f) << at;
    }
}

TEST_F(StripTest, MeanDepthIsWrittenEvenWhenTheListDropsTheCommand) {
    Type(10);
    GuestPtr<StripPoint> p = Points(3);
    for (int i = 0; i < 3; ++i) p[i].z = 0.1f;  // nearer than the limit
    work_->matrixMode = 2;
    RecordWorldStrip(node_);
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(F(GuestAddressOf(&work_->meanDepth)), 0.1f);
    // A depth scale of 0.0 gives the key 0.0, drawn only at once.
    work_->depthScale = 0.0f;
    work_->depthMode = 0;
    for (int i = 0; i < 3; ++i) p[i].z = 2.0f;
    RecordWorldStrip(node_);
    EXPECT_EQ(ran_.size(), 1u);
}

TEST_F(StripTest, TexturedStripMeanCountsOnlyDepthsBeyondTheNearLimit) {
    Type(3);
    GuestPtr<StripPoint> p = Points(4);
    p[0].z = 0.1f;
    p[1].z = 3.0f;
    p[2].z = 5.0f;
    p[3].z = 0.2f;
    work_->matrixMode = 2;
    RecordWorldStrip(node_);
    EXPECT_EQ(F(GuestAddressOf(&work_->meanDepth)), 4.0f);
    for (int i = 0; i < 4; ++i) p[i].z = 0.1f;
    RecordWorldStrip(node_);
    EXPECT_EQ(F(GuestAddressOf(&work_->meanDepth)), 0.0f);
}

TEST_F(StripTest, TexturedStripDetailValue) {
    g_frameRenderImageData.stripDetailFactor = 1.0f;
    g_frameRenderImageData.stripDetailScale = 2.0f;
    g_frameRenderImageData.stripDetailBias = 1.0f;
    Type(3);
    Points(4);
    work_->matrixMode = 2;
    work_->depthScale = 0.5f;  // key = 2 / 0.5 = 4
    RecordWorldStrip(node_);
    GuestAddress c = PayloadOf(Committed()[0].header);
    EXPECT_EQ(F(c + 160), 4.0f / 4.0f * 2.0f + 1.0f);
}

TEST_F(StripTest, AStripTooLargeForTheBufferWritesNothing) {
    GuestAddress end = CommandList()->bufferEnd;
    Store32(end, 0xC0FFEE00);
    Type(3);
    Points(65535);
    RecordWorldStrip(node_);  // up to 131,070 vertices: more than the buffer
    Type(10);
    RecordWorldStrip(node_);
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(Load32(end), 0xC0FFEE00u);
    EXPECT_EQ(Load32(CommandList()->bufferStart + 4), 0u) << "no header written";
    Points(30000);
    RecordWorldStrip(node_);  // 840,000 bytes of vertices fit
    EXPECT_EQ(Walk().size(), 1u);
    Type(3);
    RecordWorldStrip(node_);  // textured: room for twice the points is asked for
    EXPECT_EQ(Walk().size(), 1u);
}

}  // namespace
}  // namespace game::render::testing
