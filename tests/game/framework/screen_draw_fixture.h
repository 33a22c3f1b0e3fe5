// Shared fixture of the screen drawing tests: the debug text fixture with
// recording fakes for the immediate-draw batches (their vertices land in a
// buffer the test reads back) and the texture size, a hand-made font set of
// two pages, a two-entry data file for the real texture-set loader, and a
// screen font laid out for the screen text channel.
#pragma once

#include <tuple>
#include <vector>

#include "game/framework/debug_text_fixture.h"
#include "game/framework/debugtext/screen_text.h"
#include "game/render/par_builder.h"
#include "game/render/render_pass.h"
#include "game/render/test_font.h"
#include "game/render/text_layout.h"
#include "game/render/textures.h"

namespace game::framework::testing {

// This suite's values for the screen channel's image constants.
inline constexpr float kScreenDepth = 50.0f;
inline constexpr float kScreenLineHeight = 24.0f;
inline constexpr float kCentringMargin = 4.0f;
inline constexpr float kOutlineStep = 1.5f;
inline constexpr float kGlyphSortDepth = 3.0f;
// The screen font: every single-byte character advances 11 and the pen 13
// (proportional), glyphs 20 high, pages 1000 x 800.
inline constexpr float kGlyphAdvance = 11.0f;
inline constexpr float kPenStep = 13.0f;
inline constexpr float kGlyphHeight = 20.0f;

struct Batch {
    int32_t index, count;
    GuestAddress vertices;
};
struct Draw {
    uint32_t type, mode;
    GuestAddress texture;
    uint32_t depthTest, materialPass;
    GuestAddress vertices;
    int32_t count;
};

class ScreenDrawTest : public DebugTextTest {
protected:
    ScreenDrawTest()
        : slot1_(&render::SetInstanceMatrixSlot1),
          slot2_(&render::SetInstanceMatrixSlot2),
          begin_(&render::BeginPrimitiveBatch),
          draw_(&render::DrawPrimitiveBatch) {
        DebugTextImageData& image = g_debugTextImageData;
        image.modeTable = Alloc(16);
        image.modeCount = 4;
        for (uint32_t i = 0; i < 4; ++i) Store32(image.modeTable + 4 * i, 0x40 + i);
        static const uint8_t kModes[2] = {7, 9};
        image.textQuadModeTable = PlaceBytes(kModes, 2);
        image.textQuadModeCount = 2;
        image.screenTextDepth = kScreenDepth;
        image.screenLineHeight = kScreenLineHeight;
        image.screenCentringMargin = kCentringMargin;
        image.outlineStep = kOutlineStep;
        image.textQuadSortDepth = kGlyphSortDepth;
        begin_.Invokes([this](GuestPtr<render::RenderGlobals>, int32_t index, int32_t count) {
            GuestAddress at = Alloc(40u * static_cast<uint32_t>(count) + 40u, 16);
            batches_.push_back({index, count, at});
            return at;
        });
        draw_.Invokes([this](GuestPtr<render::RenderGlobals>, uint32_t type, uint32_t mode, GuestPtr<Matrix44>,
                             GuestAddress texture, uint32_t depthTest, uint32_t pass) {
            const Batch& b = batches_.back();
            draws_.push_back({type, mode, texture, depthTest, pass, b.vertices, b.count});
        });
        // Two font pages of 144-byte texture objects.
        fontObjects_ = Alloc(2 * 144);
        fontHolder_ = Alloc(12);
        Store32(fontHolder_, fontObjects_);
        Store32(fontHolder_ + 4, 2);
        // What the real texture-set loader needs: the resource class and
        // the resource manager.
        Store32(render::kTextureResourceClassAddress, GUEST_ADDRESS_OF(render::TextureResourceDelete));
        Store32(render::kTextureResourceManagerWordAddress, 0);
        render::GetTextureResourceManager();
        std::vector<uint8_t> file = render::device_testing::BuildParFile({{"page0"}, {"page1"}});
        fontFileBytes_ = static_cast<uint32_t>(file.size());
        fontFile_ = PlaceBytes(file.data(), fontFileBytes_);
        image.screenFontTextureBytes = fontFileBytes_;
        PlaceScreenFont();
    }
    ~ScreenDrawTest() override { render::g_textLayoutImageData = render::TextLayoutImageData{}; }

    // The font of the renderer's layout: a description whose +12 and +16
    // lead to the width table and the extra code list.
    void PlaceScreenFont() {
        render::testing::FillTestFontImageData();
        description_ = Alloc(0x1400, 16);
        Store16(description_ + 4, 1000);
        Store16(description_ + 6, 800);
        Store16(description_ + 10, 0);
        Store32(description_ + 12, 0x100);
        Store32(description_ + 16, 0x1300);
        GuestPtr<ScreenTextState> state = ScreenText();
        render::ConstructScreenTextState(GuestPtr<render::TextLayoutContext>(state.Address()));
        state->fontTextureData = fontFile_;
        state->fontDescription = description_;
        state->fontLoadState = 2u;
        state->enabled = 0;
        state->glyphCounter = 0u;
    }

    // Vertex i of a batch: x, y, z, w, red, green, blue, alpha, u, v.
    static float V(GuestAddress vertices, uint32_t i, uint32_t field) {
        return LoadFloat(vertices + 40 * i + 4 * field);
    }

    guest::testing::FakeRoutine<void(GuestPtr<render::RenderGlobals>, GuestPtr<Matrix44>)> slot1_;
    guest::testing::FakeRoutine<void(GuestPtr<render::RenderGlobals>, GuestPtr<Matrix44>)> slot2_;
    guest::testing::FakeRoutine<GuestAddress(GuestPtr<render::RenderGlobals>, int32_t, int32_t)> begin_;
    guest::testing::FakeRoutine<void(GuestPtr<render::RenderGlobals>, uint32_t, uint32_t, GuestPtr<Matrix44>,
                                     GuestAddress, uint32_t, uint32_t)>
        draw_;
    std::vector<Batch> batches_;
    std::vector<Draw> draws_;
    GuestAddress fontObjects_ = 0, fontHolder_ = 0, description_ = 0;
    // A data file of two entries (page0, page1) for the texture-set loader.
    GuestAddress fontFile_ = 0;
    uint32_t fontFileBytes_ = 0;
};

}  // namespace game::framework::testing
