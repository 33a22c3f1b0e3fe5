// The notice panel: a band that grows across the screen from one edge, a
// sweep running through it, and one line of text sliding in to the centre.
#include "game/text/elements/notice_panel.h"

#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/captions.h"
#include "game/text/elements/text_popup.h"
#include "standins/crt/format.h"

namespace game::text {

using framework::Float4;
using framework::TaskNode;

namespace {

uint64_t NoticeBits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

constexpr uint32_t kPanelTextSlots = 3;  // colour number, a double, a colour's address
constexpr uint32_t kPanelStyle = 7;      // DebugStyleTable entry of the measure

GuestAddress PanelText(GuestPtr<TaskNode> node) {
    return node.Address() + framework::kTaskWorkOffset + offsetof(NoticePanel, text);
}

// The panel text is a format by design: it is printed with its three values.
void PrintPanelText(float x, float y, GuestAddress text, int32_t colourNumber, double value, GuestAddress colour) {
    GuestStackFrame frame(8 * kPanelTextSlots);
    const GuestAddress slots = frame.Take(8 * kPanelTextSlots, 8);
    Store64(slots, static_cast<uint64_t>(static_cast<int64_t>(colourNumber)));
    Store64(slots + 8, NoticeBits(value));
    Store64(slots + 16, colour);
    CallRegistered<&render::DebugPrintAtCounted>(x, y, text, slots, kPanelTextSlots);
}

}  // namespace

// ---- reached by placeholder ----

void SpawnNoticePanel() {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, kNoticePanelPriority, 0, 0, 0, 0);
    if (node)
        InstallMatchTextDescriptor(node, offsetof(MatchTextGlobals, noticePanel), GUEST_ADDRESS_OF(NoticePanelStart),
                                   GUEST_ADDRESS_OF(NoticePanelUpdate), 0, GUEST_ADDRESS_OF(DrawNoticePanel));
}
GUEST_ROUTINE(SpawnNoticePanel);

void NoticePanelStart(GuestPtr<TaskNode> node) {
    const NoticePanelImageData& k = g_noticePanelImageData;
    NoticePanel& p = *WorkOf<NoticePanel>(node);
    node->hookEnabled = 1;
    // The side byte is taken to be the game state's scene side byte.
    const int32_t sideByte = static_cast<int8_t>(flow::GetGameState()->sceneSide);
    p.side = sideByte ^ 1;
    p.edgeX = sideByte == 1 ? 0.0f : k.width;
    p.centreY = k.centreY;
    p.depth = k.depth;
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    const GuestAddress text = PanelText(node);
    Store8(text, 0);
    const GuestAddress words = g_captionImageData.revealWords;
    const GuestAddress entry = words == 0 ? 0 : Load32(words + 4 * kRevealWordCount);
    // Cut to the 63 characters the field holds.
    if (k.textFormat != 0 && entry != 0) crt::sprintf(text, kScratchTextSize, k.textFormat, entry);
    GuestStackFrame frame(32);
    const GuestAddress slots = frame.Take(24, 8);
    Store64(slots, 0);
    Store64(slots + 8, NoticeBits(k.measureValue));
    Store64(slots + 16, render::kSpriteColourPresetsAddress + 16u * kPanelStyle);
    const GuestAddress base = node.Address() + framework::kTaskWorkOffset;
    CallRegistered<&render::DebugTextExtentCounted>(base + offsetof(NoticePanel, textWidth),
                                                    base + offsetof(NoticePanel, textHeight), text, slots,
                                                    kPanelTextSlots);
    p.previousOpen = 0.0f;
    node->counter = int16_t{kNoticePanelFrames};
    node->command = uint16_t{framework::kTaskCommandEndAtZero};
}
GUEST_ROUTINE(NoticePanelStart);

void NoticePanelUpdate(GuestPtr<TaskNode> node) {
    const NoticePanelImageData& k = g_noticePanelImageData;
    const float centreX = g_captionImageData.centreX;
    NoticePanel& p = *WorkOf<NoticePanel>(node);
    const float s = input::PadTime()->frameStepFactor;
    p.previousOpen = p.open;
    p.open = framework::ClampFloat(p.open + s * k.openRate, 0.0f, 1.0f);
    p.slide = framework::ClampFloat(p.slide + s * k.slideRate, 0.0f, 1.0f);
    const float s1 = framework::AngleSin((p.slide + 1.0f) * k.angle);
    p.span = k.width * p.open;
    p.nearHalfHeight = p.open * k.halfHeight;
    p.slideOffset = (p.textWidth * 0.5f + centreX) * s1;
    const float s2 = framework::AngleSin(p.open * k.angle + k.offset);
    p.ease = s2 + 1.0f;
    p.farHalfHeight = k.halfHeight * p.ease;
    if (node->word44 != 0u) p.smoothedX = p.smoothedX * k.offset + p.targetX * k.angle;
    p.targetX = p.side != 0 ? centreX + p.slideOffset : centreX - p.slideOffset;
    if (node->word44 == 0u) p.smoothedX = p.targetX;
    node->word44 = node->word44 + 1u;
    p.sweep = framework::WrapFloat(p.sweep + s * k.sweepRate, 1.0f);
    p.blink = p.blink + 1;
}
GUEST_ROUTINE(NoticePanelUpdate);

void DrawNoticePanel(GuestPtr<TaskNode> node) {
    const NoticePanelImageData& k = g_noticePanelImageData;
    const NoticePanel& p = *WorkOf<NoticePanel>(node);
    GuestStackFrame frame(6 * 16 * 2 + 16);
    GuestPtr<Float4> v(frame.Take(6 * 16, 16));
    GuestPtr<Float4> c(frame.Take(6 * 16, 16));
    GuestPtr<Float4> textColour(frame.Take(16, 16));
    const float d = p.side == 0 ? 1.0f : -1.0f;
    const float xs[3] = {p.edgeX, p.edgeX + d * p.sweep * p.span, p.edgeX + d * p.span};
    const float hs[3] = {p.nearHalfHeight, (p.nearHalfHeight + p.farHalfHeight) * 0.5f, p.farHalfHeight};
    const float alphas[3] = {k.alpha1 * p.open, k.alpha2 * p.ease, k.alpha1 * p.ease};
    for (int i = 0; i < 6; ++i) {
        const int col = i % 3;
        const float r = i < 3 ? -1.0f : 1.0f;
        *GuestPtr<Float4>(v.Address() + 16 * i) = Float4{xs[col], p.centreY + r * hs[col], p.depth, 1.0f};
        *GuestPtr<Float4>(c.Address() + 16 * i) = Float4{1.0f, k.green, 1.0f, alphas[col]};
    }
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    if (k.printFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.printFormat, NoticeBits(k.printValues[0]));
    const int32_t colourNumber = 8 + 6 * ((p.blink / 4) & 1);
    const GuestAddress text = PanelText(node);
    *textColour = Float4{k.textChannel, k.textChannel, 1.0f, p.slide};
    PrintPanelText(p.targetX, p.centreY, text, colourNumber, p.slide, textColour.Address());
    const float trailing = p.previousOpen * k.trailingAlpha;
    *textColour = Float4{k.textChannel, k.textChannel, 1.0f, trailing};
    PrintPanelText(p.smoothedX * k.offset + p.targetX * k.angle, p.centreY, text, colourNumber, trailing,
                   textColour.Address());
    if (k.printFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.printFormat, NoticeBits(k.printValues[1]));
    CallRegistered<&render::SetCommandListMode>(int32_t{3});
    static constexpr int kTriangles[4][3] = {{0, 1, 3}, {4, 3, 1}, {1, 2, 4}, {5, 4, 2}};
    for (const auto& t : kTriangles)
        CallRegistered<&render::DrawTriangleFloatColours>(
            GuestPtr<Float4>(v.Address() + 16 * t[0]), GuestPtr<Float4>(v.Address() + 16 * t[1]),
            GuestPtr<Float4>(v.Address() + 16 * t[2]), GuestPtr<Float4>(c.Address() + 16 * t[0]),
            GuestPtr<Float4>(c.Address() + 16 * t[1]), GuestPtr<Float4>(c.Address() + 16 * t[2]), uint32_t{3}, 1.0f);
    CallRegistered<&render::SetCommandListMode>(int32_t{1});
}
GUEST_ROUTINE(DrawNoticePanel);

}  // namespace game::text
