// Screen glyph batches: the outline copies of a print's glyphs, the kind-17
// command that carries a batch, and its handler.
#include "game/render/debugtext/screen_glyphs.h"

#include <cstring>

#include "game/render/debugtext/screen_quads.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/draw/command_list.h"
#include "game/render/device/depth_params.h"

namespace game::render {

namespace {

constexpr uint32_t kTextQuadCommandKind = 17;

// Shifts of the eight outline blocks, in steps of (dx, dy).
constexpr int8_t kOutlineShift[kOutlineCopies][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1},
                                                     {0, 1},   {0, -1}, {1, 0},  {-1, 0}};

}  // namespace

void BuildTextOutline(GuestPtr<ScreenGlyph> dst, GuestPtr<ScreenGlyph> src, int32_t n, float fx, float fy) {
    if (n < 1) return;
    const float dx = fx * g_debugTextImageData.outlineStep, dy = fy * g_debugTextImageData.outlineStep;
    const uint32_t count = static_cast<uint32_t>(n);
    // Both arrays are contiguous in the guest's memory.
    ScreenGlyph* out = dst.Get();
    const ScreenGlyph* in = src.Get();
    for (uint32_t i = 0; i < count; ++i) {
        ScreenGlyph base;
        std::memcpy(&base, &in[i], sizeof(ScreenGlyph));
        base.colour = base.colour & 0x000000FFu;
        const float x = base.x, y = base.y;
        for (uint32_t k = 0; k < kOutlineCopies; ++k) {
            ScreenGlyph& copy = out[k * count + i];
            std::memcpy(&copy, &base, sizeof(ScreenGlyph));
            if (kOutlineShift[k][0] != 0) copy.x = kOutlineShift[k][0] < 0 ? x - dx : x + dx;
            if (kOutlineShift[k][1] != 0) copy.y = kOutlineShift[k][1] < 0 ? y - dy : y + dy;
        }
    }
}
GUEST_ROUTINE(BuildTextOutline);

void RecordTextQuadCommand(GuestPtr<ScreenGlyph> glyphs, int32_t n, uint32_t modeIndex) {
    if (n < 1) return;
    const DebugTextImageData& image = g_debugTextImageData;
    // Departure: a mode index past the table takes its last entry; without a table
    // nothing is recorded (the console read past it).
    if (image.textQuadModeTable == 0 || image.textQuadModeCount == 0) return;
    const uint32_t count = static_cast<uint32_t>(n);
    GuestPtr<render::RenderCommandList> list = render::CommandList();
    if (!render::CommandFits(list, sizeof(TextQuadCommand) + uint64_t{sizeof(TextQuadRecord)} * count)) return;
    GuestAddress payload = render::AllocRenderCommand(list, kTextQuadCommandKind);
    GuestPtr<TextQuadCommand> header(payload);
    const uint32_t mode = modeIndex < image.textQuadModeCount ? modeIndex : image.textQuadModeCount - 1;
    header->modeValue = static_cast<uint32_t>(Load8(image.textQuadModeTable + mode));
    const float z = framework::ClampFloat(render::ComputeDepthScaleFactor(ScreenText()->depth), 0.0f, 1.0f);
    // Page 0's records first, then page 1's, each in array order; the
    // texture rectangle and the colour keep their byte order.
    const ScreenGlyph* in = glyphs.Get();
    uint32_t pageCount[2] = {0, 0};
    for (uint32_t i = 0; i < count; ++i)
        if (in[i].page < 2) ++pageCount[in[i].page];
    TextQuadRecord* out = GuestPtr<TextQuadRecord>(payload + sizeof(TextQuadCommand)).Get();
    uint32_t next[2] = {0, pageCount[0]};
    be<float> depth;
    depth = z;
    for (uint32_t i = 0; i < count; ++i) {
        const ScreenGlyph& g = in[i];
        if (g.page >= 2) continue;
        TextQuadRecord& r = out[next[g.page]++];
        const float x = g.x, y = g.y;
        r.x0 = g.x;
        r.y0 = g.y;
        r.x1 = (x + g.advance) + 1.0f;
        r.y1 = y + g.height;
        std::memcpy(&r.u0, &g.leftU, 4 * sizeof(be<float>));
        r.z = depth;
        r.colour = g.colour;
    }
    header->pageCount[0] = pageCount[0];
    header->pageCount[1] = pageCount[1];
    render::CommitRenderCommand(list, payload + sizeof(TextQuadCommand) + sizeof(TextQuadRecord) * count,
                                image.textQuadSortDepth, 0);
}
GUEST_ROUTINE(RecordTextQuadCommand);

void ExecuteTextQuadCommand(GuestAddress payload) {
    GuestPtr<TextQuadCommand> header(payload);
    GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
    const GuestAddress holder = ScreenText()->fontTextures;
    GuestPtr<TextQuadRecord> records(payload + sizeof(TextQuadCommand));
    bool matricesSet = false;
    for (uint32_t page = 0; page < 2; ++page) {
        const int32_t m = static_cast<int32_t>(static_cast<uint32_t>(header->pageCount[page]));
        if (m <= 0) continue;
        GuestPtr<TextQuadRecord> first = records;
        records = records + static_cast<uint32_t>(m);
        // A page the font set has no texture for draws nothing.
        const GuestAddress texture = TextureOfSet(holder, page);
        if (texture == 0) continue;
        if (!matricesSet) {
            UseScreenMatrices();
            matricesSet = true;
        }
        GuestPtr<DebugTextVertex> vertices(render::BeginPrimitiveBatch(globals, kScreenQuadPrimitive, 4 * m));
        if (!vertices) continue;
        for (int32_t i = 0; i < m; ++i) {
            const TextQuadRecord& r = first[i];
            WriteScreenQuad(vertices + 4 * static_cast<uint32_t>(i), r.x0, r.y0, r.x1, r.y1, r.z, r.u0, r.v0, r.u1,
                            r.v1, r.colour);
        }
        render::DrawPrimitiveBatch(globals, kQuadListType, header->modeValue, GuestPtr<framework::Matrix44>(), texture,
                                   1, 1);
    }
}
GUEST_ROUTINE(ExecuteTextQuadCommand);

}  // namespace game::render
