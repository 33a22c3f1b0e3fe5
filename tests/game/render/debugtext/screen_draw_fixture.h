// Shared fixture of the screen drawing tests: the debug text fixture with
// recording fakes for the immediate-draw batches (their vertices land in a
// buffer the test reads back) and the texture size, a hand-made font set of
// two pages, a two-entry data file for the real texture-set loader, and a
// screen font laid out for the screen text channel.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "game/render/debugtext/debug_text_fixture.h"
#include "game/render/debugtext/screen_text.h"
#include "game/records/image_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/primitives.h"
#include "game/render/device/textures.h"
#include "game/render/draw/test_font.h"
#include "game/render/draw/text_layout.h"
#include "game/render/frame/render_pass.h"
#include "game/render/materials/material_pass_recorder.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/model/par_builder.h"

namespace game::render::testing {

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
    ScreenDrawTest() {
        DebugTextImageData& image = g_debugTextImageData;
        image.modeTable = Alloc(16);
        image.modeCount = 4;
        static const uint32_t kTableModes[4] = {1, 3, 0, 2};
        for (uint32_t i = 0; i < 4; ++i) Store32(image.modeTable + 4 * i, kTableModes[i]);
        static const uint8_t kModes[2] = {1, 2};
        image.textQuadModeTable = PlaceBytes(kModes, 2);
        image.textQuadModeCount = 2;
        image.screenTextDepth = kScreenDepth;
        image.screenLineHeight = kScreenLineHeight;
        image.screenCentringMargin = kCentringMargin;
        image.outlineStep = kOutlineStep;
        image.textQuadSortDepth = kGlyphSortDepth;
        PlaceBatchObjects();
        // Each draw is seen at its material pass with the texture its
        // material holds; the texture is then taken off again, so a batch
        // drawn without one shows 0.
        recorder_.onDraw = [this](GuestPtr<render::PrimitiveObject> p) {
            const GuestAddress vertices = p->vertexData + p->stride * p->firstVertex;
            const int32_t count = static_cast<int32_t>(static_cast<uint32_t>(p->vertexCount));
            const int32_t index =
                static_cast<int32_t>((p.Address() - set_) / static_cast<uint32_t>(sizeof(render::PrimitiveObject)));
            batches_.push_back({index, count, vertices});
            draws_.push_back({p->primitiveType, p->word034, render::device_testing::MaterialPassRecorder::TextureOf(p),
                              p->byte065, 1u, vertices, count});
            render::SetPrimitiveTexture(p, 0);
        };
        // Two font pages of 144-byte texture objects.
        fontObjects_ = Alloc(2 * 144);
        fontHolder_ = Alloc(12);
        Store32(fontHolder_, fontObjects_);
        Store32(fontHolder_ + 4, 2);
        // What the real texture-set loader needs: the resource class and
        // the resource manager.
        Store32(image::kTextureResourceClass, GUEST_ADDRESS_OF(render::TextureResourceDelete));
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

    // The render globals' batch objects: three primitive objects of user
    // memory in buffer set 0, and a device wrapper whose transform slots the
    // matrix-slot routines write (with a shader parameter state for their
    // change marks).
    void PlaceBatchObjects() {
        GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
        wrapper_ = Alloc(sizeof(render::RenderDeviceWrapper), 16);
        Store32(render::kShaderParamStateWordAddress, Alloc(sizeof(render::ShaderParamState), 16));
        globals->device = wrapper_;
        set_ = Alloc(render::kBatchObjectCount * sizeof(render::PrimitiveObject), 16);
        globals->bufferSets[0] = set_;
        globals->currentSet = 0;
        // Made as the device start-up makes them, of user memory, 40 bytes a
        // vertex (x, y, z, w, red, green, blue, alpha, u, v).
        for (uint32_t i = 0; i < render::kBatchObjectCount; ++i)
            render::device_testing::MaterialPassRecorder::Make(set_ + i * sizeof(render::PrimitiveObject), 4096, 0x0B,
                                                               0);
        render::device_testing::MaterialPassRecorder::PrepareDrawing([this](uint32_t size) { return Alloc(size, 16); },
                                                                     wrapper_);
    }
    // Transform slot 1 last set to the identity; slot 2 holding the matrix.
    bool Slot1IsIdentity() const {
        return Load8(wrapper_ + offsetof(render::RenderDeviceWrapper, transform.identity) + 1) == 1;
    }
    bool Slot2Holds(GuestAddress matrix) const {
        const GuestAddress slot = wrapper_ + offsetof(render::RenderDeviceWrapper, transform.slots) + 2 * 64;
        for (uint32_t i = 0; i < 16; ++i)
            if (Load32(slot + 4 * i) != Load32(matrix + 4 * i)) return false;
        return true;
    }

    render::device_testing::MaterialPassRecorder recorder_;
    GuestAddress wrapper_ = 0, set_ = 0;
    std::vector<Batch> batches_;
    std::vector<Draw> draws_;
    GuestAddress fontObjects_ = 0, fontHolder_ = 0, description_ = 0;
    // A data file of two entries (page0, page1) for the texture-set loader.
    GuestAddress fontFile_ = 0;
    uint32_t fontFileBytes_ = 0;
};

}  // namespace game::render::testing
