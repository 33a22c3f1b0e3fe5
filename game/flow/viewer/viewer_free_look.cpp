// The character viewer's free-look page: the camera held at a bone of the
// fighter, turned by the stick or the direction bits, with a legend window.
#include "game/flow/viewer/viewer_free_look.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/flow/viewer/character_viewer.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"

namespace game::flow {

namespace {

using namespace camera;

constexpr uint32_t kUp = 0x2000, kDown = 0x1000, kLeft = 0x0800, kRight = 0x0400;
constexpr uint32_t kNarrow = 0x0200, kWide = 0x0100, kBackBits = 0x4000 | 0x0020;
constexpr uint32_t kBoneSlot = 5, kMatrixSize = 64, kTranslationRow = 48;

uint64_t DoubleBits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

float Axis(float stick, uint32_t held, uint32_t negative, uint32_t positive) {
    const ViewerFreeLookImageData& k = g_viewerFreeLookImageData;
    if (std::fabs(stick) >= k.deadZone) return stick;
    if (held & negative) return k.negativeDirection;
    if (held & positive) return 0.5f;
    return stick;
}

GuestAddress RowText(uint32_t row) {
    return CallRegistered<&text::LookupText>(kLegendTextIds[row], int32_t(flow::GetGameState()->textLanguage));
}

// The widest legend row's width.
float LegendWidth() {
    const ViewerFreeLookImageData& k = g_viewerFreeLookImageData;
    GuestStackFrame frame(8 + 16);
    const GuestAddress extent = frame.Take(8);
    const GuestAddress slots = frame.Take(16, 8);
    float widest = 0.0f;
    for (uint32_t row = 0; row < 4; ++row) {
        const bool plain = row == kLegendPlainRow;
        Store64(slots, RowText(row));
        Store64(slots + 8, static_cast<uint64_t>(int64_t{kLegendNumbers[row]}));
        StoreFloat(extent, 0.0f);
        CallRegistered<&render::DebugTextExtentCounted>(
            extent, extent + 4, plain ? k.plainMeasureFormat : k.numberMeasureFormat, slots, plain ? 1u : 2u);
        widest = std::max(widest, LoadFloat(extent));
    }
    return widest;
}

void DrawLegend(GuestPtr<ViewerWork> w) {
    const ViewerFreeLookImageData& k = g_viewerFreeLookImageData;
    GuestStackFrame frame(8 * 5);
    const GuestAddress slots = frame.Take(8 * 5, 8);
    Store64(slots, DoubleBits(g_viewerPagesImageData.textScale));
    CallRegistered<&render::DebugPrintCounted>(k.legendStyleFormat, slots, 1u);
    const double x = double(float(w->legendX) + k.legendInset);
    for (uint32_t row = 0; row < 4; ++row) {
        const bool plain = row == kLegendPlainRow;
        Store64(slots, DoubleBits(x));
        Store64(slots + 8, DoubleBits(double(k.rowY[row])));
        Store64(slots + 16, static_cast<uint64_t>(int64_t{-1}));
        Store64(slots + 24, RowText(row));
        Store64(slots + 32, static_cast<uint64_t>(int64_t{kLegendNumbers[row]}));
        CallRegistered<&render::DebugPrintCounted>(plain ? k.plainRowFormat : k.numberRowFormat, slots,
                                                   plain ? 4u : 5u);
    }
}

}  // namespace

void RunViewerFreeLook(const ViewerContext& c) {
    const ViewerFreeLookImageData& k = g_viewerFreeLookImageData;
    GuestPtr<ViewerWork> w = c.work;
    if (w->entered == 0) {
        if (w->window) CallRegistered<&frontend::RequestObjectClose>(GuestAddress(w->window));
        w->windowStatus = kWindowOpening;
        const float width = LegendWidth() + k.legendMargin;
        w->legendX = k.legendRight - width;
        w->window = CallRegistered<&frontend::SpawnScreenElementTask>(
            framework::Scheduler()->current, float(w->legendX), k.legendY, k.legendZ, width, k.legendHeight,
            k.legendOpenFrames, k.legendCloseFrames, 0u, 0u, w.Address() + offsetof(ViewerWork, windowStatus), 1u);
        w->entered = 1;
        if (c.camera)
            CameraSetTargetDistance(c.camera, std::max(CameraGetTargetDistance(c.camera), k.entryViewAngleFloor));
    }
    // The bone point follows the fighter's current set; with no set the look
    // point stays where it is. A missing camera node is skipped.
    const GuestAddress set = GuestPtr<fight::FighterRecord>(c.fighter)->boneMatrices;
    if (c.camera && set) {
        const GuestAddress row = set + kBoneSlot * kMatrixSize + kTranslationRow;
        SetViewerLookPoint(c.camera, LoadFloat(row), LoadFloat(row + 4), LoadFloat(row + 8));
    }
    if (c.camera) CameraSetRates(c.camera, g_viewerPagesImageData.cameraScale);
    if (w->windowStatus != kWindowOpen) return;
    const uint32_t held = c.pad ? uint32_t(c.pad->held) : 0u, pressed = c.pad ? uint32_t(c.pad->pressed) : 0u;
    const float v = Axis(c.pad ? float(c.pad->directionY) : 0.0f, held, kUp, kDown);
    const float h = Axis(c.pad ? float(c.pad->directionX) : 0.0f, held, kLeft, kRight);
    if (c.camera) {
        if (held & kNarrow) {
            CameraAddTargetDistance(c.camera, k.narrowStep);
            if (CameraGetTargetDistance(c.camera) < k.lowerViewAngle)
                CameraSetTargetDistance(c.camera, k.lowerViewAngle);
        } else if (held & kWide) {
            CameraAddTargetDistance(c.camera, k.wideStep);
            if (CameraGetTargetDistance(c.camera) > k.upperViewAngle)
                CameraSetTargetDistance(c.camera, k.upperViewAngle);
        }
        CameraAddTargetPitch(c.camera, v * k.pitchRate);
        CameraAddTargetYaw(c.camera, h * k.yawRate);
        const float pitch = CameraGetTargetPitch(c.camera);
        if (pitch > k.upperPitch) CameraSetTargetPitch(c.camera, k.upperPitch);
        else if (pitch < k.lowerPitch) CameraSetTargetPitch(c.camera, k.lowerPitch);
    }
    if (pressed & kBackBits) {
        CallRegistered<&frontend::RequestObjectClose>(GuestAddress(w->window));
        w->state = kViewerReturning;
    }
    DrawLegend(w);
}

}  // namespace game::flow
