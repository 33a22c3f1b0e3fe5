// Screen glyph batches: the outline copies of a print's glyphs, the kind-17
// command that carries a batch, and its handler.
#include <cstring>

#include "game/framework/debugtext/screen_quads.h"
#include "game/framework/debugtext/screen_text.h"
#include "game/render/command_list.h"
#include "game/render/depth_params.h"

namespace game::framework {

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
    for (uint32_t i = 0; i < count; ++i) {
        ScreenGlyph& base = dst[i];
        std::memcpy(&base, &src[i], sizeof(ScreenGlyph));
        base.colour = base.colour & 0x000000FFu;
        for (uint32_t k = 1; k < kOutlineCopies; ++k) std::memcpy(&dst[k * count + i], &base, sizeof(ScreenGlyph));
        for (uint32_t k = 0; k < kOutlineCopies; ++k) {
            ScreenGlyph& copy = dst[k * count + i];
            if (kOutlineShift[k][0] != 0) copy.x = kOutlineShift[k][0] < 0 ? copy.x - dx : copy.x + dx;
            if (kOutlineShift[k][1] != 0) copy.y = kOutlineShift[k][1] < 0 ? copy.y - dy : copy.y + dy;
        }
    }
}
GUEST_ROUTINE(BuildTextOutline);

void RecordTextQuadCommand(GuestPtr<ScreenGlyph> glyphs, int32_t n, uint32_t modeIndex) {
    if (n < 1) return;
    const DebugTextImageData& image = g_debugTextImageData;
    // A mode index past the table takes its last entry; without a table
    // nothing is recorded (the console read past it).
    if (image.textQuadModeTable == 0 || image.textQuadModeCount == 0) return;
    const uint32_t count = static_cast<uint32_t>(n);
    GuestPtr<render::RenderCommandList> list = render::CommandList();
    if (!render::CommandFits(list, sizeof(TextQuadCommand) + uint64_t{sizeof(TextQuadRecord)} * count)) return;
    GuestAddress payload = render::AllocRenderCommand(list, kTextQuadCommandKind);
    GuestPtr<TextQuadCommand> header(payload);
    const uint32_t mode = modeIndex < image.textQuadModeCount ? modeIndex : image.textQuadModeCount - 1;
    header->modeValue = static_cast<uint32_t>(Load8(image.textQuadModeTable + mode));
    const float z = ClampFloat(render::ComputeDepthScaleFactor(ScreenText()->depth), 0.0f, 1.0f);
    GuestPtr<TextQuadRecord> records(payload + sizeof(TextQuadCommand));
    uint32_t written = 0;
    for (uint32_t page = 0; page < 2; ++page) {
        uint32_t pageCount = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const ScreenGlyph& g = glyphs[i];
            if (g.page != page) continue;
            TextQuadRecord& r = records[written++];
            r.x0 = g.x;
            r.y0 = g.y;
            r.x1 = (g.x + g.advance) + 1.0f;
            r.y1 = g.y + g.height;
            r.u0 = g.leftU;
            r.v0 = g.topV;
            r.u1 = g.rightU;
            r.v1 = g.bottomV;
            r.z = z;
            r.colour = g.colour;
            ++pageCount;
        }
        header->pageCount[page] = pageCount;
    }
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
        render::DrawPrimitiveBatch(globals, kQuadListType, header->modeValue, GuestPtr<Matrix44>(), texture, 1, 1);
    }
}
GUEST_ROUTINE(ExecuteTextQuadCommand);

}  // namespace game::framework
