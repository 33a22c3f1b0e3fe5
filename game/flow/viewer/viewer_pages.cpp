// The character viewer's text pages (the character and the stage text) and
// its voice list, with the line printers they draw through.
#include "game/flow/viewer/viewer_pages.h"

#include <algorithm>
#include <cstring>

#include "game/flow/viewer/character_viewer.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "game/sound/sound_requests.h"

namespace game::flow {

namespace {

using namespace camera;
namespace native = framework::native;

constexpr uint32_t kScrollUp = 0x2000, kScrollDown = 0x1000;
constexpr uint32_t kBackBits = 0x4000 | 0x0020, kHideBit = 0x0004, kPlayBit = 0x0040;
constexpr uint32_t kVisibleLines = 8;

uint64_t DoubleBits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}
uint64_t IntSlot(int32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value)); }

// A list of 8-byte argument slots on the guest stack.
struct Slots {
    GuestStackFrame frame{8 * 8};
    GuestAddress at = frame.Take(8 * 8, 8);
    uint32_t count = 0;
    Slots& Double(double v) {
        Store64(at + 8 * count++, DoubleBits(v));
        return *this;
    }
    Slots& Int(int32_t v) {
        Store64(at + 8 * count++, IntSlot(v));
        return *this;
    }
};

int32_t Bob() { return static_cast<int32_t>((input::PadTime()->frameCounter >> 3) & 3u); }

void PrintArrow(float x, float y, GuestAddress format) {
    const ViewerPagesImageData& k = g_viewerPagesImageData;
    Slots s;
    s.Double(k.textScale).Int(-1);
    CallRegistered<&render::DebugPrintAtCounted>(x, y, format, s.at, s.count);
}

uint32_t PadRepeat(const ViewerContext& c) { return c.pad ? uint32_t(c.pad->repeat) : 0u; }
uint32_t PadPressed(const ViewerContext& c) { return c.pad ? uint32_t(c.pad->pressed) : 0u; }

GuestAddress StatusAddress(GuestPtr<ViewerWork> w) { return w.Address() + offsetof(ViewerWork, windowStatus); }

void SpawnWindow(GuestPtr<ViewerWork> w, const ViewerWindowValues& v) {
    w->window = CallRegistered<&frontend::SpawnScreenElementTask>(framework::Scheduler()->current, v.x, v.y, v.z,
                                                                  v.width, v.height, v.openFrames, v.closeFrames, 0u,
                                                                  0u, StatusAddress(w), 1u);
}

// The entry camera of a page placed by a preset: the preset's point turned
// with the fighter about its start position.
void PlaceCameraByPreset(const ViewerContext& c, uint32_t index) {
    GuestPtr<ViewerWork> w = c.work;
    ViewerPresetValues p;
    if (!c.camera || !ReadViewerPreset(w, index, p)) return;
    const float turn = float(w->turnTo) - float(w->startFacing);
    CameraSetTargetPitch(c.camera, p.pitch);
    CameraSetTargetYaw(c.camera, float(w->turnTo) + float(p.yaw) - float(w->startFacing));
    CameraSetTargetRoll(c.camera, 0.0f);
    native::Mat44 m{};
    native::SetAxisRotation(m, native::Axis::Y, turn);
    m.m[3][0] = w->startPosition.x, m.m[3][1] = w->startPosition.y, m.m[3][2] = w->startPosition.z;
    m.m[3][3] = 1.0f;
    native::Vec4 d{float(p.pointX) - float(w->startPosition.x), float(p.pointY) - float(w->startPosition.y),
                   float(p.pointZ) - float(w->startPosition.z), 0.0f};
    const native::Vec4 point = native::TransformPoint(m, d);
    SetViewerLookPoint(c.camera, point.x, point.y, point.z);
    CameraSetTargetDistance(c.camera, p.viewAngle);
    CameraSetRates(c.camera, g_viewerPagesImageData.cameraScale);
}

uint32_t TextIdAt(GuestAddress table, uint32_t count, int32_t index) {
    if (!table || index < 0 || static_cast<uint32_t>(index) >= count) return 0;
    return Load32(table + 4 * static_cast<uint32_t>(index));
}

void LoadPage(const ViewerContext& c, bool stage) {
    const ViewerPagesImageData& k = g_viewerPagesImageData;
    GuestPtr<ViewerWork> w = c.work;
    if (w->window) CallRegistered<&frontend::RequestObjectClose>(GuestAddress(w->window));
    const uint32_t id = stage ? TextIdAt(k.stageTexts, k.stageTextCount, flow::CurrentStage()->stageKind)
                              : TextIdAt(k.characterTexts, k.characterTextCount,
                                         GuestPtr<fight::FighterRecord>(c.fighter)->characterId);
    const GuestAddress text = CallRegistered<&text::LookupText>(id, int32_t(flow::GetGameState()->textLanguage));
    w->lineCount = LoadViewerText(w, text);
    w->selection = 0;
    w->windowStatus = kWindowOpening;
    SpawnWindow(w, k.pageWindow);
}

// Scrolling by the repeat word; answers whether a scroll bit was taken.
bool Scroll(const ViewerContext& c) {
    GuestPtr<ViewerWork> w = c.work;
    const uint32_t repeat = PadRepeat(c);
    if (repeat & kScrollUp) {
        w->selection = std::max(0, int32_t(w->selection) - 1);
        return true;
    }
    if (repeat & kScrollDown) {
        int32_t s = int32_t(w->selection) + 1;
        const int32_t n = w->lineCount;
        if (s + int32_t(kVisibleLines) >= n) s = n <= int32_t(kVisibleLines) ? 0 : n - int32_t(kVisibleLines);
        w->selection = s;
        return true;
    }
    return false;
}

void DrawPage(const ViewerContext& c) {
    const ViewerPagesImageData& k = g_viewerPagesImageData;
    GuestPtr<ViewerWork> w = c.work;
    const int32_t n = w->lineCount, s = w->selection;
    const int32_t last = std::min(s + int32_t(kVisibleLines), n);
    const GuestAddress lines = w.Address() + offsetof(ViewerWork, lines) + 4 * static_cast<uint32_t>(std::max(s, 0));
    PrintTextLines(lines, last - s, k.pageX, k.pageY);
    if (s > 0) PrintArrow(k.upArrowX, k.upArrowY - float(Bob()), k.upArrowFormat);
    if (last < n) PrintArrow(k.downArrowX, k.downArrowY + float(Bob()), k.downArrowFormat);
}

void CloseWindow(GuestPtr<ViewerWork> w) { CallRegistered<&frontend::RequestObjectClose>(GuestAddress(w->window)); }

void RunCharacterPage(const ViewerContext& c) {
    GuestPtr<ViewerWork> w = c.work;
    if (w->entered == 0) {
        LoadPage(c, false);
        PlaceCameraByPreset(c, kPresetCharacterPage);
        w->entered = 1;
    }
    if (w->windowStatus != kWindowOpen) return;
    if (!Scroll(c) && (PadPressed(c) & kBackBits)) {
        CloseWindow(w);
        w->state = kViewerReturning;
    }
    DrawPage(c);
}

void RunStagePage(const ViewerContext& c) {
    const ViewerPagesImageData& k = g_viewerPagesImageData;
    GuestPtr<ViewerWork> w = c.work;
    if (w->entered == 0) {
        LoadPage(c, true);
        if (c.camera) {
            CameraSetTargetDistance(c.camera, k.stageViewAngle);
            CameraSetTargetPitch(c.camera, k.stagePitch);
            CameraSetTargetYaw(c.camera, framework::RandomFloat15());
            CameraSetTargetLookAtY(c.camera, k.orbitHeight);
            CameraSetRates(c.camera, k.cameraScale);
        }
        w->entered = 1;
    }
    const uint32_t pressed = PadPressed(c);
    if (w->windowStatus == kWindowOpen) {
        if (!Scroll(c)) {
            if (pressed & kHideBit) {
                CloseWindow(w);
                w->window = 0;
            } else if (pressed & kBackBits) {
                CloseWindow(w);
                w->state = kViewerReturning;
            }
        }
        DrawPage(c);
    } else if (w->windowStatus == kWindowClosed) {
        if (pressed & kHideBit) {
            w->windowStatus = kWindowOpening;
            SpawnWindow(w, k.pageWindow);
        } else if (pressed & kBackBits) {
            w->state = kViewerReturning;
        }
    }
    if (!c.camera) return;
    const float yaw = framework::WrapFloatRange(CameraGetTargetYaw(c.camera) + k.yawStep, k.lowerYawBound, 0.5f);
    CameraSetTargetYaw(c.camera, yaw);
    float sn, cs;
    native::AngleSinCos(yaw + k.phaseOffset, sn, cs);
    CameraSetTargetLookAtX(c.camera, cs * k.orbitRadius);
    SetObjectFloat76(c.camera.Address(), sn * k.orbitRadius);
    CameraSetTargetPitch(c.camera, native::AngleSin(2.0f * float(c.frame) * k.bobRate) * k.bobAmplitude - k.bobOffset);
    CameraSetTargetDistance(c.camera, k.stageViewAngle);
}

}  // namespace

int32_t LoadViewerText(GuestPtr<ViewerWork> w, GuestAddress text) {
    // Departure: the console copied the whole text and split it without a bound; a text
    // past the buffer or past 256 lines ran over the record.
    const GuestAddress buffer = w.Address() + offsetof(ViewerWork, text);
    uint32_t n = 0;
    if (text)
        while (n < kViewerTextSize - 1 && Load8(text + n) != 0) ++n;
    if (n) std::memmove(HostPtr(buffer), HostPtr(text), n);
    Store8(buffer + n, 0);
    return text::SplitTextLines(buffer, w.Address() + offsetof(ViewerWork, lines), kViewerLineCapacity);
}

void PrintTextLines(GuestAddress lines, int32_t n, float x, float y) {
    const ViewerPagesImageData& k = g_viewerPagesImageData;
    GuestStackFrame frame(kPrintLineBufferSize + 8 * 4);
    const GuestAddress buffer = frame.Take(kPrintLineBufferSize);
    const GuestAddress slots = frame.Take(8 * 4, 8);
    for (int32_t i = 0; i < n; ++i, y = y + k.lineHeight) {
        const GuestAddress line = Load32(lines + 4 * static_cast<uint32_t>(i));
        if (!line || Load8(line) == 0) continue;
        // The prefix, then as much of the line as the buffer holds.
        uint32_t at = 0;
        for (; at < kPrintLinePrefixSize && k.linePrefix && Load8(k.linePrefix + at) != 0; ++at)
            Store8(buffer + at, Load8(k.linePrefix + at));
        for (uint32_t j = 0; at < kPrintLineBufferSize - 1; ++j, ++at) {
            const uint8_t ch = Load8(line + j);
            if (ch == 0) break;
            Store8(buffer + at, ch);
        }
        Store8(buffer + at, 0);
        // The prefix takes the four values; the line's own escapes find no
        // further argument, so only its style escapes act.
        Store64(slots, DoubleBits(x));
        Store64(slots + 8, DoubleBits(y));
        Store64(slots + 16, DoubleBits(k.textScale));
        Store64(slots + 24, IntSlot(-1));
        CallRegistered<&render::DebugPrintCounted>(buffer, slots, 4u);
    }
}
GUEST_ROUTINE(PrintTextLines);

void PrintTextLinesAt(GuestAddress lines, int32_t n, float x, float y) {
    const ViewerPagesImageData& k = g_viewerPagesImageData;
    {
        Slots s;
        s.Double(k.textScale).Int(-1);
        CallRegistered<&render::DebugPrintCounted>(k.lineStyleFormat, s.at, s.count);
    }
    for (int32_t i = 0; i < n; ++i, y = y + k.lineHeight) {
        const GuestAddress line = Load32(lines + 4 * static_cast<uint32_t>(i));
        if (!line || Load8(line) == 0) continue;
        CallRegistered<&render::DebugPrintAtStyledText>(x, y, line);
    }
}
GUEST_ROUTINE(PrintTextLinesAt);

void RunViewerTextPage(const ViewerContext& c) {
    if (c.work->state == kViewerStagePage) RunStagePage(c);
    else RunCharacterPage(c);
}

void RunViewerVoiceList(const ViewerContext& c) {
    const ViewerPagesImageData& k = g_viewerPagesImageData;
    GuestPtr<ViewerWork> w = c.work;
    if (w->entered == 0) {
        if (w->window) CloseWindow(w);
        w->windowStatus = kWindowOpening;
        w->selection = 0;
        w->lineCount = int32_t(w->itemCount);
        SpawnWindow(w, k.voiceWindow);
        PlaceCameraByPreset(c, kPresetVoiceList);
        w->entered = 1;
    }
    if (w->windowStatus != kWindowOpen) return;
    const int32_t count = int32_t(w->itemCount);
    const uint32_t repeat = PadRepeat(c), pressed = PadPressed(c);
    const int32_t player = Load8(c.fighter);
    // An empty list takes no step and plays nothing; an item naming an entry
    // the table does not hold plays nothing and shows no name.
    auto entryOf = [&](int32_t item) -> int32_t {
        if (count <= 0 || item < 0 || item >= count || !w->voiceItems) return -1;
        const int32_t e = Load16(w->voiceItems + 2 * static_cast<uint32_t>(item));
        const uint32_t entries = w->voiceEntries ? Load32(w->voiceEntries - 4) : 0u;
        return static_cast<uint32_t>(e) < entries ? e : -1;
    };
    if (count > 0 && (repeat & kScrollUp)) {
        const int32_t s = int32_t(w->selection) - 1;
        w->selection = s < 0 ? count - 1 : s;
    } else if (count > 0 && (repeat & kScrollDown)) {
        const int32_t s = int32_t(w->selection) + 1;
        w->selection = s >= count ? 0 : s;
    } else if (count > 0 && (pressed & kPlayBit)) {
        CallRegistered<&sound::StopPlayerSounds>(player, 9, 0);
        const int32_t e = entryOf(w->selection);
        if (e >= 0) {
            // Read by field: the table's entries need not be aligned.
            const GuestAddress entry = w->voiceEntries + 4 * static_cast<uint32_t>(e);
            const uint32_t id = Load16(entry + offsetof(VoiceEntry, soundId));
            const uint32_t parameter = Load16(entry + offsetof(VoiceEntry, parameter));
            if (id & 0x8000u)
                CallRegistered<&sound::PlayFighterVoiceLine>(c.fighter, int32_t(id & 0x7FFFu), int32_t(parameter));
            else CallRegistered<&sound::PlayFighterSound>(c.fighter, int32_t(id), int32_t(parameter), 0);
        }
    } else if (pressed & kBackBits) {
        CallRegistered<&sound::StopPlayerSounds>(player, 9, 0);
        CloseWindow(w);
        w->state = kViewerReturning;
    }
    const int32_t e = entryOf(w->selection);
    if (e >= 0) {
        const GuestAddress name = CallRegistered<&sound::GetVoiceLineText>(c.fighter, e);
        const int32_t n = LoadViewerText(w, name);
        const GuestAddress lines = w.Address() + offsetof(ViewerWork, lines);
        if (n == 1) PrintTextLinesAt(lines, 1, k.nameX, k.nameOneLineY);
        else PrintTextLinesAt(lines, 2, k.nameX, k.nameTwoLineY);
    }
    PrintArrow(k.nameX, k.voiceUpArrowY - float(Bob()), k.upArrowFormat);
    PrintArrow(k.nameX, k.voiceDownArrowY + float(Bob()), k.downArrowFormat);
    GuestStackFrame frame(8);
    const GuestAddress extent = frame.Take(8);
    {
        Slots s;
        s.Int(int32_t(w->selection) + 1).Int(count);
        CallRegistered<&render::DebugTextExtentCounted>(extent, extent + 4, k.counterMeasureFormat, s.at, s.count);
    }
    Slots s;
    s.Double(double(k.counterRight - LoadFloat(extent))).Double(k.counterY).Double(k.textScale).Int(-1);
    s.Int(int32_t(w->selection) + 1).Int(count);
    CallRegistered<&render::DebugPrintCounted>(k.counterPrintFormat, s.at, s.count);
}

}  // namespace game::flow
