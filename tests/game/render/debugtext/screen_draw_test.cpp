// Drawing the debug text, icon and glyph-batch commands, the outline copies,
// and the screen text channel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_runs.h"
#include "game/render/debugtext/debug_setup.h"
#include "game/render/debugtext/screen_glyphs.h"
#include "game/render/debugtext/screen_draw_fixture.h"
#include "game/render/draw/command_list.h"
#include "game/render/device/depth_params.h"

namespace game::render::testing {
namespace {

using render::testing::Filed;

constexpr float kUnit = 1.0f / 255.0f;

// ---- kind 16 ---------------------------------------------------------------------

TEST_F(ScreenDrawTest, DebugTextCommandDrawsItsGlyphsAsOneQuadList) {
    Store32(kDebugFontTextureSetAddress, fontHolder_);
    S()->textureIndex = 1;
    S()->mode = 2;
    Format(1, "ab");
    std::vector<GuestAddress> runs = Commands(16);
    ASSERT_EQ(runs.size(), 1u);
    GuestAddress p = runs[0];
    const uint32_t colour = Load32(p + 8);
    ExecuteDebugTextCommand(p);

    EXPECT_TRUE(Slot1IsIdentity());
    EXPECT_TRUE(Slot2Holds(view_->pixelToClip.Address()));
    ASSERT_EQ(batches_.size(), 1u);
    EXPECT_EQ(batches_[0].index, 1);
    EXPECT_EQ(batches_[0].count, 8);
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_EQ(draws_[0].type, 13u);
    EXPECT_EQ(draws_[0].mode, Load32(g_debugTextImageData.modeTable + 4 * Load8(p + 1)));
    EXPECT_EQ(draws_[0].texture, fontObjects_ + 144);
    EXPECT_EQ(draws_[0].depthTest, 1u);
    EXPECT_EQ(draws_[0].materialPass, 1u);

    const GuestAddress v = batches_[0].vertices;
    for (uint32_t g = 0; g < 2; ++g) {
        GuestAddress r = p + 48 + 20 * g;
        GuestAddress e = Load32(r + 16);
        const float xs[4] = {F(r), F(r + 8), F(r + 8), F(r)}, ys[4] = {F(r + 4), F(r + 4), F(r + 12), F(r + 12)};
        const float us[4] = {F(e), F(e + 8), F(e + 8), F(e)}, vs[4] = {F(e + 4), F(e + 4), F(e + 12), F(e + 12)};
        for (uint32_t i = 0; i < 4; ++i) {
            uint32_t k = 4 * g + i;
            EXPECT_FLOAT_EQ(V(v, k, 0), xs[i]) << k;
            EXPECT_FLOAT_EQ(V(v, k, 1), ys[i]) << k;
            EXPECT_FLOAT_EQ(V(v, k, 2), F(p + 12));
            EXPECT_FLOAT_EQ(V(v, k, 3), 1.0f);
            for (uint32_t c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(V(v, k, 4 + c), static_cast<float>((colour >> (24 - 8 * c)) & 0xFF) * kUnit);
            EXPECT_FLOAT_EQ(V(v, k, 8), us[i]) << k;
            EXPECT_FLOAT_EQ(V(v, k, 9), vs[i]) << k;
        }
    }
}

TEST_F(ScreenDrawTest, DebugTextCommandsThatCannotBeDrawnDrawNothing) {
    struct Case {
        const char* what;
        const char* text;
        GuestAddress fontSet;
        uint8_t textureIndex, mode;
        bool draws;
        uint32_t drawnMode;
    };
    const Case cases[] = {
        {"glyphs", "ab", 1, 0, 1, true, 3},
        {"no glyphs", "  \n ", 1, 0, 1, false, 0},
        {"no font set", "ab", 0, 0, 1, false, 0},
        {"texture past the set", "ab", 1, 2, 1, false, 0},
        {"mode past the table", "ab", 1, 1, 9, true, 2},
    };
    for (const Case& c : cases) {
        render::ResetCommandList(render::CommandList());
        draws_.clear();
        batches_.clear();
        Store32(kDebugFontTextureSetAddress, c.fontSet != 0 ? fontHolder_ : 0u);
        Format(1, c.text);
        std::vector<GuestAddress> runs = Commands(16);
        ASSERT_EQ(runs.size(), 1u) << c.what;
        Store8(runs[0], c.textureIndex);
        Store8(runs[0] + 1, c.mode);
        ExecuteDebugTextCommand(runs[0]);
        ASSERT_EQ(draws_.size(), c.draws ? 1u : 0u) << c.what;
        EXPECT_EQ(batches_.size(), draws_.size()) << c.what;
        if (c.draws) {
            EXPECT_EQ(draws_[0].mode, c.drawnMode) << c.what;
        }
    }
}

// ---- kind 18 ---------------------------------------------------------------------

TEST_F(ScreenDrawTest, IconCommandDrawsOneQuadFromItsCell) {
    LoadDebugIconTextures(fontFile_, fontFileBytes_);
    const GuestAddress holder = DebugItems()->iconTextures;
    ASSERT_NE(holder, 0u);
    EXPECT_EQ(Load32(holder + 4), 2u);  // one texture object per entry of the file
    const GuestAddress first = Load32(holder);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(DebugItems()->tableBuilt, 1);

    SetMatrix(7, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, 0, 0, -10.0f, 1});
    S()->depth = 50.0f;
    DrawDebugItem(7, 0x10204080u, 0x3, 100.0f, 50.0f, 2.0f, 1.0f);
    std::vector<GuestAddress> icons = Commands(18);
    ASSERT_EQ(icons.size(), 1u);
    ExecuteDebugIconCommand(icons[0]);
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_EQ(batches_[0].count, 4);
    EXPECT_EQ(draws_[0].texture, first);
    EXPECT_EQ(draws_[0].mode, 0u);  // a blend mode past 3 draws with mode 0
    const GuestAddress v = batches_[0].vertices;
    const float x1 = 100.0f + 2.0f * kIconFactor, y1 = 50.0f + kIconFactor;
    const float xs[4] = {100, x1, x1, 100}, ys[4] = {50, 50, y1, y1};
    const float us[4] = {34, 65, 65, 34}, vs[4] = {33, 33, 64, 64};
    const float z = render::ComputeDepthScaleFactor(50.0f);
    EXPECT_NEAR(z, 0.7f, 1e-6f);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(V(v, i, 0), xs[i]);
        EXPECT_FLOAT_EQ(V(v, i, 1), ys[i]);
        EXPECT_FLOAT_EQ(V(v, i, 2), z);
        EXPECT_FLOAT_EQ(V(v, i, 3), 1.0f);
        EXPECT_FLOAT_EQ(V(v, i, 4), 0x10 * kUnit);
        EXPECT_FLOAT_EQ(V(v, i, 5), 0x20 * kUnit);
        EXPECT_FLOAT_EQ(V(v, i, 6), 0x40 * kUnit);
        EXPECT_FLOAT_EQ(V(v, i, 7), 0x80 * kUnit);
        EXPECT_FLOAT_EQ(V(v, i, 8), us[i] * kTexel);
        EXPECT_FLOAT_EQ(V(v, i, 9), vs[i] * kTexel);
    }
}

TEST_F(ScreenDrawTest, IconsWithoutIconTexturesDrawNothing) {
    DrawDebugItem(3, 0xFFFFFFFFu, 0, 10.0f, 10.0f, 1.0f, 1.0f);
    std::vector<GuestAddress> icons = Commands(18);
    ASSERT_EQ(icons.size(), 1u);
    ExecuteDebugIconCommand(icons[0]);
    EXPECT_TRUE(draws_.empty());
    EXPECT_TRUE(batches_.empty());
    EXPECT_FALSE(Slot1IsIdentity());  // the matrix slots were not touched
}

TEST_F(ScreenDrawTest, FontTexturesAreKeptInTheFontSetWord) {
    LoadDebugFontTextures(fontFile_, fontFileBytes_);
    const GuestAddress holder = Load32(kDebugFontTextureSetAddress);
    ASSERT_NE(holder, 0u);
    EXPECT_EQ(Load32(holder + 4), 2u);
    EXPECT_NE(Load32(holder), 0u);
}

TEST_F(ScreenDrawTest, TextureSetLoadsAreBoundedByTheLoadedSize) {
    // Only the file's first 16 bytes were loaded: its count of two entries
    // cannot be held there, so the sets hold no entries.
    LoadDebugFontTextures(fontFile_, 16);
    EXPECT_EQ(Load32(Load32(kDebugFontTextureSetAddress) + 4), 0u);
    LoadDebugIconTextures(fontFile_, 16);
    EXPECT_EQ(Load32(DebugItems()->iconTextures + 4), 0u);
}

// ---- outline and batches -----------------------------------------------------------

GuestPtr<ScreenGlyph> PlaceGlyphs(ScreenDrawTest& test, GuestAddress at, const std::vector<std::array<float, 4>>& xywh,
                                  const std::vector<uint8_t>& pages = {}) {
    GuestPtr<ScreenGlyph> glyphs(at);
    for (size_t i = 0; i < xywh.size(); ++i) {
        ScreenGlyph& g = glyphs[static_cast<int64_t>(i)];
        std::memset(&g, 0, sizeof g);
        g.x = xywh[i][0];
        g.y = xywh[i][1];
        g.advance = xywh[i][2];
        g.height = xywh[i][3];
        g.leftU = 0.1f * static_cast<float>(i);
        g.topV = 0.2f;
        g.rightU = 0.3f;
        g.bottomV = 0.4f;
        g.colour = 0xFF8040C0u + static_cast<uint32_t>(i);
        g.page = i < pages.size() ? pages[i] : 0;
    }
    (void)test;
    return glyphs;
}

TEST_F(ScreenDrawTest, OutlineMakesEightShiftedDarkCopies) {
    GuestPtr<ScreenGlyph> src = PlaceGlyphs(*this, Alloc(2 * 40), {{50, 60, 8, 12}, {70, 60, 8, 12}});
    GuestPtr<ScreenGlyph> dst(Alloc(16 * 40));
    BuildTextOutline(dst, src, 2, 1.0f, 2.0f);
    const float t = kOutlineStep;
    const float shifts[8][2] = {{-t, -2 * t}, {t, -2 * t}, {-t, 2 * t}, {t, 2 * t},
                                {0, 2 * t},   {0, -2 * t}, {t, 0},      {-t, 0}};
    for (uint32_t k = 0; k < 8; ++k) {
        for (uint32_t i = 0; i < 2; ++i) {
            const ScreenGlyph& c = dst[2 * k + i];
            EXPECT_FLOAT_EQ(c.x, src[i].x + shifts[k][0]) << k << " " << i;
            EXPECT_FLOAT_EQ(c.y, src[i].y + shifts[k][1]) << k << " " << i;
            EXPECT_EQ(static_cast<uint32_t>(c.colour), 0xC0u + i);
            EXPECT_FLOAT_EQ(c.advance, 8.0f);
            EXPECT_FLOAT_EQ(c.leftU, src[i].leftU);
        }
    }
    // No glyphs: nothing written.
    std::memset(HostPtr(dst.Address()), 0xAB, 40);
    BuildTextOutline(dst, src, 0, 1.0f, 1.0f);
    EXPECT_EQ(Load32(dst.Address()), 0xABABABABu);
}

TEST_F(ScreenDrawTest, GlyphBatchRecordsPageZeroFirstWithOnePixelMore) {
    ScreenText()->depth = 50.0f;
    SetMatrix(7, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, 0, 0, -10.0f, 1});
    GuestPtr<ScreenGlyph> glyphs =
        PlaceGlyphs(*this, Alloc(3 * 40), {{10, 20, 8, 12}, {30, 20, 8, 12}, {50, 20, 8, 12}}, {1, 0, 1});
    RecordTextQuadCommand(glyphs, 3, 0);
    std::vector<GuestAddress> batches = Commands(17);
    ASSERT_EQ(batches.size(), 1u);
    GuestAddress p = batches[0];
    EXPECT_EQ(Load32(p), 1u);
    EXPECT_EQ(Load32(p + 4), 2u);
    EXPECT_EQ(Load32(p + 8), 1u);
    const float order[3] = {30, 10, 50};
    for (uint32_t i = 0; i < 3; ++i) {
        GuestAddress r = p + 16 + 40 * i;
        EXPECT_FLOAT_EQ(F(r), order[i]);
        EXPECT_FLOAT_EQ(F(r + 4), 20.0f);
        EXPECT_FLOAT_EQ(F(r + 8), order[i] + 9.0f);
        EXPECT_FLOAT_EQ(F(r + 12), 32.0f);
        EXPECT_NEAR(F(r + 32), 0.7f, 1e-6f);
    }
    // The payload's end reserves 40 bytes per glyph.
    EXPECT_EQ(render::CommandList()->writePointer, (p + 16 + 3 * 40 + 15) & ~15u);

    ScreenText()->fontTextures = fontHolder_;
    ExecuteTextQuadCommand(p);
    ASSERT_EQ(draws_.size(), 2u);
    EXPECT_EQ(draws_[0].texture, fontObjects_);
    EXPECT_EQ(draws_[0].count, 4);
    EXPECT_EQ(draws_[1].texture, fontObjects_ + 144);
    EXPECT_EQ(draws_[1].count, 8);
    EXPECT_EQ(draws_[0].mode, 1u);
    // Vertex 2 of page 1's second glyph: its right bottom corner and (u1, v1).
    GuestAddress v = draws_[1].vertices;
    EXPECT_FLOAT_EQ(V(v, 6, 0), 59.0f);
    EXPECT_FLOAT_EQ(V(v, 6, 1), 32.0f);
    EXPECT_FLOAT_EQ(V(v, 6, 8), 0.3f);
    EXPECT_FLOAT_EQ(V(v, 6, 9), 0.4f);
    EXPECT_FLOAT_EQ(V(v, 4, 8), 0.2f);  // u0 of the third glyph
    EXPECT_FLOAT_EQ(V(v, 4, 4), 0xFF * kUnit);
    EXPECT_FLOAT_EQ(V(v, 4, 7), (0xC0 + 2) * kUnit);
}

TEST_F(ScreenDrawTest, GlyphBatchEdgeCases) {
    GuestPtr<ScreenGlyph> glyphs = PlaceGlyphs(*this, Alloc(2 * 40), {{10, 20, 8, 12}, {30, 20, 8, 12}});
    // n = 0 records nothing.
    RecordTextQuadCommand(glyphs, 0, 0);
    RecordTextQuadCommand(glyphs, -3, 0);
    EXPECT_TRUE(Commands(17).empty());
    // A mode index past the table takes its last entry.
    RecordTextQuadCommand(glyphs, 2, 6);
    ASSERT_EQ(Commands(17).size(), 1u);
    GuestAddress p = Commands(17)[0];
    EXPECT_EQ(Load32(p + 8), 2u);
    // Only page 0: one quad list.
    ScreenText()->fontTextures = fontHolder_;
    ExecuteTextQuadCommand(p);
    EXPECT_EQ(draws_.size(), 1u);
    // A font set of one texture cannot draw page 1.
    draws_.clear();
    Store32(fontHolder_ + 4, 1);
    Store32(p, 0);
    Store32(p + 4, 2);
    ExecuteTextQuadCommand(p);
    EXPECT_TRUE(draws_.empty());
}

TEST_F(ScreenDrawTest, GlyphDepthStaysWithinZeroToOne) {
    SetMatrix(7, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, 0, 0, -10.0f, 1});
    GuestPtr<ScreenGlyph> glyphs = PlaceGlyphs(*this, Alloc(40), {{10, 20, 8, 12}});
    const float depths[] = {5.0f, 50.0f, 1e9f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float d : depths) {
        render::ResetCommandList(render::CommandList());
        ScreenText()->depth = d;
        RecordTextQuadCommand(glyphs, 1, 0);
        ASSERT_EQ(Commands(17).size(), 1u);
        float z = F(Commands(17)[0] + 16 + 32);
        EXPECT_GE(z, 0.0f) << d;
        EXPECT_LE(z, 1.0f) << d;
    }
}

// ---- the screen text channel ------------------------------------------------------

class ScreenTextTest : public ScreenDrawTest {
protected:
    // The glyph records of every kind-17 command in recording order.
    struct Recorded {
        uint32_t modeValue;
        std::vector<std::array<float, 4>> quads;  // x0, y0, x1, y1
        std::vector<uint32_t> colours;
    };
    std::vector<Recorded> Batches() const {
        std::vector<Recorded> out;
        for (GuestAddress p : Commands(17)) {
            Recorded r{Load32(p + 8), {}, {}};
            uint32_t n = Load32(p) + Load32(p + 4);
            for (uint32_t i = 0; i < n; ++i) {
                GuestAddress q = p + 16 + 40 * i;
                r.quads.push_back({F(q), F(q + 4), F(q + 8), F(q + 12)});
                r.colours.push_back(Load32(q + 36));
            }
            out.push_back(r);
        }
        return out;
    }
    static GuestPtr<ScreenTextState> State() { return ScreenText(); }
};

TEST_F(ScreenTextTest, NothingPrintsOrMeasuresBeforeTheFontIsBound) {
    GuestAddress out = Alloc(8);
    StoreFloat(out, -1.0f);
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintf), 100.0f, 100.0f, PlaceString("AB"));
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfContinue), PlaceString("AB"));
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenTextExtent), out, out + 4, PlaceString("AB"));
    EXPECT_FLOAT_EQ(F(out), -1.0f);
    EXPECT_TRUE(Committed().empty());
    EXPECT_EQ(State()->glyphCounter, 0u);
}

TEST_F(ScreenTextTest, PassStartBindsTheFontOnceAndResetsThePass) {
    State()->glyphCounter = 5u;
    DebugItems()->count = 3u;
    BeginScreenTextPass();
    // The font's set is loaded from the whole file: one page per entry.
    const GuestAddress holder = State()->fontTextures;
    ASSERT_NE(holder, 0u);
    EXPECT_EQ(Load32(holder + 4), 2u);
    // The description takes the real size of the set's first page: this
    // fixture's pages carry no image, so their textures have none (0 x 0).
    EXPECT_EQ(Load16(description_ + 4), 0u);
    EXPECT_EQ(Load16(description_ + 6), 0u);
    Store16(description_ + 4, 1000);
    EXPECT_EQ(State()->enabled, 1);
    EXPECT_EQ(State()->layout.pageHeader, description_);
    EXPECT_EQ(State()->layout.widthTable, description_ + 0x100);
    EXPECT_EQ(State()->layout.extraCodeList, description_ + 0x1300);
    EXPECT_FLOAT_EQ(State()->depth, kScreenDepth);
    EXPECT_EQ(State()->layout.colour, 0xFFFFFFFFu);
    EXPECT_EQ(State()->layout.proportional, 1);
    EXPECT_EQ(DebugItems()->count, 0u);
    EXPECT_EQ(State()->glyphCounter, 5u);

    State()->layout.penX = 7.0f;
    State()->layout.scaleX = 3.0f;
    State()->layout.style = 1;
    BeginScreenTextPass();
    EXPECT_EQ(State()->fontTextures, holder);    // bound once: no second load
    EXPECT_EQ(Load16(description_ + 4), 1000u);  // nor a second size
    EXPECT_FLOAT_EQ(State()->layout.penX, 0.0f);
    EXPECT_FLOAT_EQ(State()->layout.scaleX, 1.0f);
    EXPECT_EQ(State()->layout.style, 0);
}

TEST_F(ScreenTextTest, CentredPrintLandsOnWholePixelsWithAFourCopyOutline) {
    BeginScreenTextPass();
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintf), 640.0f, 360.0f, PlaceString("A%d"), int32_t{5});
    std::vector<Recorded> b = Batches();
    ASSERT_EQ(b.size(), 5u);
    // Laid out from (0, 0): the last glyph ends at 13 + 11, its bottom at 20.
    const float ix = std::trunc(0.5f * (kPenStep + kGlyphAdvance + kCentringMargin));
    const float iy = std::trunc(0.5f * (kGlyphHeight + kCentringMargin));
    const float left = 640.0f - ix, top = 360.0f - iy;
    ASSERT_EQ(b[0].quads.size(), 2u);
    EXPECT_EQ(b[0].modeValue, 1u);
    EXPECT_FLOAT_EQ(b[0].quads[0][0], left);
    EXPECT_FLOAT_EQ(b[0].quads[0][1], top);
    EXPECT_FLOAT_EQ(b[0].quads[1][0], left + kPenStep);
    EXPECT_FLOAT_EQ(b[0].quads[1][2], left + kPenStep + kGlyphAdvance + 1.0f);
    EXPECT_FLOAT_EQ(b[0].quads[1][3], top + kGlyphHeight);
    EXPECT_EQ(b[0].colours[0], 0xFFFFFFFFu);
    // Blocks 0..3: the diagonal neighbours, black with the text's alpha.
    const float t = kOutlineStep;
    const float diag[4][2] = {{-t, -t}, {t, -t}, {-t, t}, {t, t}};
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(b[1 + k].modeValue, 2u);
        EXPECT_FLOAT_EQ(b[1 + k].quads[0][0], left + diag[k][0]) << k;
        EXPECT_FLOAT_EQ(b[1 + k].quads[0][1], top + diag[k][1]) << k;
        EXPECT_EQ(b[1 + k].colours[0], 0x000000FFu);
    }
    // The end position is the layout's, relative to (0, 0).
    EXPECT_FLOAT_EQ(State()->endX, kPenStep + kGlyphAdvance);
    EXPECT_FLOAT_EQ(State()->endY, 0.0f);
    EXPECT_EQ(State()->glyphCounter, 2u);
}

TEST_F(ScreenTextTest, ContinuingPrintsChainFromTheLastGlyph) {
    BeginScreenTextPass();
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfStyled), 100.0f, 50.0f, 0xFFFFFFFFu, uint32_t{0},
                    PlaceString("AB"));
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfContinue), PlaceString("C"));
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfContinue), PlaceString("D"));
    std::vector<Recorded> b = Batches();
    ASSERT_EQ(b.size(), 9u + 5u + 5u);
    const float afterAB = 100.0f + kPenStep + kGlyphAdvance;
    EXPECT_FLOAT_EQ(b[9].quads[0][0], afterAB);
    EXPECT_FLOAT_EQ(b[9].quads[0][1], 50.0f);
    EXPECT_FLOAT_EQ(b[14].quads[0][0], afterAB + kGlyphAdvance);
    EXPECT_FLOAT_EQ(b[14].quads[0][1], 50.0f);
    EXPECT_EQ(State()->glyphCounter, 4u);
}

TEST_F(ScreenTextTest, StyledPrintScaleCodesAndAStyleKeptWithinThePass) {
    struct Case {
        uint32_t code;
        float sx, sy;
    };
    const Case cases[] = {{0, 1, 1}, {0x21, 1, 2}, {0x20, 0, 2}, {0xFF, 15, 15}};
    for (const Case& c : cases) {
        BeginScreenTextPass();
        CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfStyled), 10.0f, 20.0f, 0x00FF00FFu, c.code, PlaceString("A"));
        EXPECT_FLOAT_EQ(State()->layout.scaleX, c.sx) << c.code;
        EXPECT_FLOAT_EQ(State()->layout.scaleY, c.sy) << c.code;
    }
    render::ResetCommandList(render::CommandList());
    BeginScreenTextPass();
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfStyled), 10.0f, 20.0f, 0x00FF00FFu, uint32_t{0x21},
                    PlaceString("A"));
    std::vector<Recorded> b = Batches();
    ASSERT_EQ(b.size(), 9u);
    EXPECT_EQ(b[0].modeValue, 2u);
    EXPECT_EQ(b[0].colours[0], 0x00FF00FFu);
    EXPECT_FLOAT_EQ(b[0].quads[0][0], 10.0f);
    EXPECT_FLOAT_EQ(b[0].quads[0][1], 20.0f);
    // All eight copies, shifted by (T, 2T) steps.
    EXPECT_FLOAT_EQ(b[4].quads[0][0], 10.0f + kOutlineStep);
    EXPECT_FLOAT_EQ(b[4].quads[0][1], 20.0f + 2 * kOutlineStep);
    EXPECT_FLOAT_EQ(b[8].quads[0][0], 10.0f - kOutlineStep);
    EXPECT_FLOAT_EQ(b[8].quads[0][1], 20.0f);

    // The next print of the pass keeps the colour and the mode index.
    render::ResetCommandList(render::CommandList());
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintf), 300.0f, 300.0f, PlaceString("A"));
    b = Batches();
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].colours[0], 0x00FF00FFu);
    EXPECT_EQ(b[0].modeValue, 2u);
    // The next pass draws white with mode index 0.
    render::ResetCommandList(render::CommandList());
    BeginScreenTextPass();
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintf), 300.0f, 300.0f, PlaceString("A"));
    b = Batches();
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(b[0].modeValue, 1u);
}

TEST_F(ScreenTextTest, DepthAboveZeroIsKeptUntilTheNextPass) {
    BeginScreenTextPass();
    struct Case {
        float given, kept;
    };
    const Case cases[] = {{3.5f, 3.5f},
                          {0.0f, kScreenDepth},
                          {-2.0f, kScreenDepth},
                          {std::numeric_limits<float>::quiet_NaN(), kScreenDepth}};
    for (const Case& c : cases) {
        SetScreenTextDepth(c.given);
        EXPECT_FLOAT_EQ(GetScreenTextDepth(), c.kept) << c.given;
    }
    SetScreenTextDepth(3.5f);
    BeginScreenTextPass();
    EXPECT_FLOAT_EQ(GetScreenTextDepth(), kScreenDepth);
}

TEST_F(ScreenTextTest, ExtentMeasuresWithoutDrawingOrCounting) {
    BeginScreenTextPass();
    GuestAddress out = Alloc(8);
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenTextExtent), out, out + 4, PlaceString("AB$Q3"));
    EXPECT_FLOAT_EQ(F(out), 2 * kPenStep + 16.0f + 2.0f);  // two glyphs, then the icon's width and gap
    EXPECT_FLOAT_EQ(F(out + 4), kScreenLineHeight);
    EXPECT_TRUE(Committed().empty());
    EXPECT_EQ(State()->glyphCounter, 0u);
    EXPECT_EQ(DebugItems()->count, 0u);
    // The height follows the scale y of the pass.
    State()->layout.scaleY = 2.0f;
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenTextExtent), out, out + 4, PlaceString("A"));
    EXPECT_FLOAT_EQ(F(out), kPenStep);
    EXPECT_FLOAT_EQ(F(out + 4), 2 * kScreenLineHeight);
}

TEST_F(ScreenTextTest, LiteralExtentTakesTheTextAsData) {
    BeginScreenTextPass();
    GuestAddress out = Alloc(16);
    StoreFloat(out + 8, 123.0f);
    // As a format, "%@" would write the marker position through the next
    // argument slot; as data it is laid out as it stands.
    ScreenTextExtentText(out, out + 4, PlaceString("A%@"));
    EXPECT_FLOAT_EQ(F(out), 3 * kPenStep);
    EXPECT_FLOAT_EQ(F(out + 8), 123.0f);
}

TEST_F(ScreenTextTest, SuppressedFramesGateThePrintsButNotTheStyledOne) {
    BeginScreenTextPass();
    Suppress(true);
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintf), 100.0f, 100.0f, PlaceString("AB"));
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfContinue), PlaceString("AB"));
    EXPECT_EQ(State()->glyphCounter, 0u);
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfStyled), 100.0f, 40.0f, 0xFFFFFFFFu, uint32_t{0},
                    PlaceString("AB"));
    Suppress(false);
    EXPECT_TRUE(Committed().empty());
    EXPECT_EQ(State()->glyphCounter, 2u);
    EXPECT_FLOAT_EQ(State()->endX, 100.0f + kPenStep + kGlyphAdvance);
    EXPECT_FLOAT_EQ(State()->endY, 40.0f);
}

TEST_F(ScreenTextTest, IconsOfACentredPrintMoveWithItsGlyphs) {
    BeginScreenTextPass();
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintf), 640.0f, 360.0f, PlaceString("A$Q3"));
    std::vector<GuestAddress> icons = Commands(18);
    ASSERT_EQ(icons.size(), 1u);
    std::vector<Recorded> b = Batches();
    ASSERT_EQ(b.size(), 5u);
    // Laid out, the icon sat at (trunc(13 + 1), trunc(0.5 x (20 - 16) + 1)).
    const float dx = b[0].quads[0][0], dy = b[0].quads[0][1];
    EXPECT_FLOAT_EQ(F(icons[0]), 14.0f + dx);
    EXPECT_FLOAT_EQ(F(icons[0] + 4), 3.0f + dy);
    EXPECT_EQ(DebugItems()->count, 0u);
}

TEST_F(ScreenTextTest, TextWithoutGlyphsKeepsTheEndPositionAndRecordsNoBatch) {
    BeginScreenTextPass();
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfStyled), 100.0f, 40.0f, 0xFFFFFFFFu, uint32_t{0},
                    PlaceString("AB"));
    render::ResetCommandList(render::CommandList());
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintf), 640.0f, 360.0f, PlaceString(""));
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfContinue), PlaceString("%s"), PlaceString(""));
    EXPECT_TRUE(Batches().empty());
    EXPECT_FLOAT_EQ(State()->endX, 100.0f + kPenStep + kGlyphAdvance);
    EXPECT_FLOAT_EQ(State()->endY, 40.0f);
    EXPECT_EQ(State()->glyphCounter, 2u);
}

TEST_F(ScreenTextTest, FloatConversionsOfExtremeValuesStayWithinTheGlyphs) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* format;
        double value;
        uint32_t glyphs;
    };
    const Case cases[] = {
        {"%.0f", inf, 3},     {"%.0f", -inf, 4},      {"%.0f", nan, 3},    {"%.0f", 1e308, 96},
        {"%.0f", -1e308, 96}, {"%.0f", 2.5, 1},       {"%.0F", 1e308, 64}, {"%.0F", nan, 3},
        {"%.0F", -inf, 4},    {"%255.255f", nan, 96}, {"%.0e", 1e308, 6},  {"%12.0f", 4294967296.0, 12},
    };
    for (const Case& c : cases) {
        render::ResetCommandList(render::CommandList());
        BeginScreenTextPass();
        const uint32_t before = State()->glyphCounter;
        GuestAddress format = PlaceString(c.format);
        uint64_t bits;
        std::memcpy(&bits, &c.value, sizeof bits);
        CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfStyled), 0.0f, 0.0f, 0xFFFFFFFFu, uint32_t{0}, format, bits);
        EXPECT_EQ(State()->glyphCounter - before, c.glyphs) << c.format << " " << c.value;
        GuestAddress out = Alloc(8);
        CallGuest<void>(GUEST_ADDRESS_OF(ScreenTextExtent), out, out + 4, format, bits);
        EXPECT_GE(F(out), 0.0f) << c.format << " " << c.value;
    }
}

TEST_F(ScreenTextTest, ALongTextStopsAtNinetySixGlyphs) {
    BeginScreenTextPass();
    std::string text(200, 'A');
    CallGuest<void>(GUEST_ADDRESS_OF(ScreenDebugPrintfStyled), 0.0f, 0.0f, 0xFFFFFFFFu, uint32_t{0}, PlaceString(text));
    std::vector<Recorded> b = Batches();
    ASSERT_EQ(b.size(), 9u);
    EXPECT_EQ(b[0].quads.size(), 96u);
    EXPECT_EQ(State()->glyphCounter, 96u);
}

}  // namespace
}  // namespace game::render::testing
