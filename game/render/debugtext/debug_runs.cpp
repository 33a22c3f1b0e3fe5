// Debug text runs: projecting the pen, laying a run out into a kind-16 draw
// command, and measuring a run without drawing it.
#include "game/render/debugtext/debug_runs.h"

#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_quads.h"
#include "game/framework/math/math_colour.h"
#include "game/records/pad_time.h"
#include "game/render/draw/command_list.h"
#include "game/render/device/depth_params.h"

namespace game::render {

namespace {

constexpr uint32_t kDebugTextCommandKind = 16;

GuestPtr<framework::Float4> PenOf(GuestPtr<DebugTextSettings> settings) {
    return GuestPtr<framework::Float4>(settings.Address() + offsetof(DebugTextSettings, pen));
}

// Advance of code k in proportional mode; a slot without a metrics table
// advances by the fixed cell.
float MetricsAdvance(GuestAddress metrics, uint32_t k, float scaleX) {
    return static_cast<float>(Load8(metrics + 2 * k)) * scaleX * g_debugTextImageData.metricsFactor;
}

}  // namespace

void ProjectDebugTextPosition(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> in) {
    float x = in->x, y = in->y, depth = in->z;
    out->x = x;
    out->y = y;
    out->z = render::ComputeDepthScaleFactor(depth);
    out->w = 1.0f;
}
GUEST_ROUTINE(ProjectDebugTextPosition);

void UpdateDebugTextPosition(GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings) {
    GuestStackFrame frame(sizeof(framework::Float4));
    GuestPtr<framework::Float4> v = frame.Alloc<framework::Float4>();
    v->x = settings->cursorX - settings->scaleX + 0.5f;
    v->y = settings->cursorY - settings->scaleY + 0.5f;
    v->z = settings->depth;
    v->w = 1.0f;
    GuestPtr<framework::Float4> pen = PenOf(settings);
    ProjectDebugTextPosition(pen, v);
    run->penLeft = pen->x;
    run->penTop = pen->y;
    run->penDepth = pen->z;
    run->penRight = pen->x + settings->quadWidth;
    run->penBottom = pen->y + settings->quadHeight;
    run->shift = settings->shift;
}
GUEST_ROUTINE(UpdateDebugTextPosition);

void UpdateDebugTextColour(GuestPtr<DebugTextRun> /*run*/, GuestPtr<DebugTextSettings> settings) {
    uint32_t packed =
        PackColourFloat4(GuestPtr<framework::Float4>(settings.Address() + offsetof(DebugTextSettings, colour)));
    if (settings->mode == 0) packed |= 0xFFu;
    settings->packedColour = packed;
}
GUEST_ROUTINE(UpdateDebugTextColour);

void EmitDebugTextRun(GuestAddress text, GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings) {
    if (run->dirty != 0u) UpdateDebugTextPosition(run, settings);
    GuestPtr<render::RenderCommandList> list = render::CommandList();
    uint32_t length = 0;
    while (Load8(text + length) != 0) ++length;
    // A run the command buffer cannot hold is laid out (the cursor moves)
    // but not recorded.
    const bool record = render::CommandFits(list, sizeof(DebugTextCommand) + uint64_t{20} * length);
    GuestAddress payload = record ? render::AllocRenderCommand(list, kDebugTextCommandKind) : 0;
    const float extra = run->extraSpacing;
    if (record) {
        GuestPtr<DebugTextCommand> header(payload);
        header->textureIndex = settings->textureIndex;
        header->mode = settings->mode;
        header->proportional = settings->proportional != 0 ? 1 : 0;
        header->byte03 = 0;
        header->colour = settings->packedColour;
        header->depth = run->penDepth;
        header->quadWidth = settings->quadWidth;
        header->quadHeight = settings->quadHeight;
        header->scaleX = settings->scaleX;
        header->scaleY = settings->scaleY;
        header->extraSpacing = extra;
    }
    float left = run->penLeft, right = run->penRight, top = run->penTop, bottom = run->penBottom;
    float cursor = settings->cursorX;
    const float shift = settings->shift;
    float shiftedTop = shift != 0.0f ? top - shift : top;
    float shiftedBottom = shift != 0.0f ? bottom - shift : bottom;
    const float fixedAdvance = settings->quadWidth + extra - 1.0f;
    const float scaleX = settings->scaleX;
    const GuestAddress metrics = run->metrics;
    const bool proportional = settings->proportional != 0 && metrics != 0;
    const GuestAddress table = run->glyphTable;
    uint32_t count = 0;
    GuestPtr<DebugGlyphRecord> records(payload + sizeof(DebugTextCommand));
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t k = Load8(text + i);
        if (k == ' ') {
            float a = proportional ? MetricsAdvance(metrics, k, scaleX) + extra : fixedAdvance;
            left += a;
            right += a;
            cursor += a;
            if (extra != 0.0f) run->pending = 1;
        } else if (k == '\n') {
            settings->cursorY = settings->cursorY + settings->lineHeight;
            settings->cursorX = run->lineStartX;
            run->pending = 0;
            UpdateDebugTextPosition(run, settings);
            left = run->penLeft;
            right = run->penRight;
            top = run->penTop;
            bottom = run->penBottom;
            shiftedTop = shift != 0.0f ? top - shift : top;
            shiftedBottom = shift != 0.0f ? bottom - shift : bottom;
            cursor = settings->cursorX;
        } else {
            bool shifted = Load8(kDebugShiftedCharsAddress + k) == 1 && shift != 0.0f;
            float x0, x1, a;
            if (proportional) {
                x0 =
                    left - static_cast<float>(Load8(metrics + 2 * k + 1)) * scaleX * g_debugTextImageData.metricsFactor;
                x1 = x0 + settings->quadWidth;
                a = MetricsAdvance(metrics, k, scaleX) + extra;
            } else {
                x0 = left;
                x1 = right;
                a = fixedAdvance;
            }
            if (record) {
                DebugGlyphRecord& r = records[count];
                r.x0 = x0;
                r.y0 = shifted ? shiftedTop : top;
                r.x1 = x1;
                r.y1 = shifted ? shiftedBottom : bottom;
                r.entry = table + 16 * k;
            }
            ++count;
            left += a;
            right += a;
            cursor += a;
            if (extra != 0.0f) run->pending = 1;
        }
    }
    run->penLeft = left;
    run->penRight = right;
    settings->pen.x = left;
    settings->cursorX = cursor;
    if (!record) return;
    GuestPtr<DebugTextCommand>(payload)->count = count;
    render::CommitRenderCommandAtSlot(list, (records + count).Address(), settings->bucket);
}
GUEST_ROUTINE(EmitDebugTextRun);

void MeasureDebugTextRun(GuestAddress text, GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings) {
    if (run->dirty != 0u) UpdateDebugTextPosition(run, settings);
    const float extra = run->extraSpacing;
    const float factor = g_debugTextImageData.metricsFactor;
    const GuestAddress metrics = run->metrics;
    const bool proportional = settings->proportional != 0 && metrics != 0;
    float x = settings->cursorX;
    for (GuestAddress at = text;; ++at) {
        uint32_t k = Load8(at);
        if (k == 0) break;
        if (k == '\n') {
            if (x > run->widest) run->widest = x;
            settings->cursorY = settings->cursorY + settings->lineHeight;
            settings->cursorX = run->lineStartX;
            UpdateDebugTextPosition(run, settings);
            x = settings->cursorX;
            run->pending = 0;
            continue;
        }
        x += proportional ? MetricsAdvance(metrics, k, settings->scaleX) : static_cast<float>(settings->columnWidth);
        if (extra != 0.0f) {
            x += extra * factor;
            run->pending = 1;
        }
    }
    settings->cursorX = x;
}
GUEST_ROUTINE(MeasureDebugTextRun);

void ExecuteDebugTextCommand(GuestAddress payload) {
    GuestPtr<DebugTextCommand> header(payload);
    const uint32_t count = header->count;
    // Departure: a command without glyphs draws nothing; so does one whose texture the
    // font set does not have or whose mode has no table to read, and a mode
    // past the table takes its last entry. The console issued the draw call
    // for an empty command and read both tables without a bound.
    const DebugTextImageData& image = g_debugTextImageData;
    if (count == 0 || image.modeTable == 0 || image.modeCount == 0) return;
    GuestAddress texture = TextureOfSet(Load32(kDebugFontTextureSetAddress), header->textureIndex);
    if (texture == 0) return;
    const uint32_t mode = header->mode < image.modeCount ? header->mode : image.modeCount - 1;
    UseScreenMatrices();
    GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
    GuestPtr<DebugTextVertex> vertices(
        render::BeginPrimitiveBatch(globals, kScreenQuadPrimitive, static_cast<int32_t>(4 * count)));
    if (!vertices) return;
    const float z = header->depth;
    const uint32_t colour = header->colour;
    GuestPtr<DebugGlyphRecord> records(payload + sizeof(DebugTextCommand));
    for (uint32_t i = 0; i < count; ++i) {
        const DebugGlyphRecord& r = records[i];
        GuestPtr<DebugGlyphEntry> e(r.entry);
        WriteScreenQuad(vertices + 4 * i, r.x0, r.y0, r.x1, r.y1, z, e->u0, e->v0, e->u1, e->v1, colour);
    }
    render::DrawPrimitiveBatch(globals, kQuadListType, Load32(image.modeTable + 4 * mode),
                               GuestPtr<framework::Matrix44>(), texture, 1, 1);
}
GUEST_ROUTINE(ExecuteDebugTextCommand);

}  // namespace game::render
