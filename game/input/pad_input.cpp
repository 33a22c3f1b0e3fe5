#include "game/input/pad_input.h"

#include <cmath>

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/input/controller.h"

namespace game::input {

namespace {

// Controller input -> analog index and button bit of the record.
constexpr struct {
    int32_t source;
    uint32_t analog;
    uint32_t bit;
} kAnalogInputs[] = {
    {2, 6, 0x40}, {3, 5, 0x20}, {0, 7, 0x200}, {1, 4, 0x100}, {7, 10, 0x10}, {6, 8, 0x2}, {4, 9, 0x4}, {5, 11, 0x80},
};

void ClearSlotValues(PadInputRecord& r) {
    for (auto& a : r.axes) a = 0.0f;
    for (auto& a : r.reservedAxes) a = 0.0f;
    for (auto& a : r.analog) a = 0.0f;
}

void SampleSlot(GuestPtr<PadInputRecord> record, uint32_t slot, GuestPtr<PadDeviceManager> system) {
    PadInputRecord& r = *record;
    const PadInputImageData& data = g_padInputImageData;
    uint32_t n = data.padSlotAssignment[slot];
    bool connected = false;
    GuestPtr<PadDevice> state;
    if (n != 0) {
        r.padIndex = static_cast<uint8_t>(n - 1);
        // Departure: the console read past the device list: a controller number beyond
        // the devices that exist (or before any exist) reads as absent here.
        uint32_t count = system ? (system->devices.end - system->devices.begin) / 4 : 0;
        if (n - 1 < count) state = GetPadDevice(system, static_cast<int32_t>(n - 1));
        connected = state && state->connected != 0;
        if (!connected) r.absentFrames = static_cast<uint8_t>(r.absentFrames + 1);
    }
    if (!connected) {
        r.statusByte2 = 0;
        r.connected = 0;
        r.statusByte1 = 0;
        r.held = 0;
        ClearSlotValues(r);
    } else {
        r.connected = 1;
        r.absentFrames = 0;
        uint32_t buttons = state->currentMask;
        uint32_t held = 0;
        for (uint32_t i = 0; i < 16; ++i)
            if (buttons & (1u << i)) held |= data.padButtonMap[i];
        float s0 = state->sticks[0], s1 = state->sticks[1], s2 = state->sticks[2], s3 = state->sticks[3];
        r.axes[0] = -s2;
        r.axes[1] = -s3;
        r.axes[2] = -s0;
        r.axes[3] = -s1;
        uint32_t d =
            StickToDirectionBits(r.axes[2], r.axes[3], data.stickDeadZone, GuestPtr<be<float>>(kStickSectorWidths));
        uint32_t v = held | (d << 8);
        uint32_t b = (v >> 10) & 0xF;
        v |= b << 26;
        if (b == 0) v |= ((v >> 18) & 0xF) << 10;
        r.held = v;
        DirectionBitsToFloats(record);
        for (const auto& a : kAnalogInputs) {
            r.analog[a.analog] = GetPadButtonValue(state, a.source);
            if (IsPadButtonDown(state, a.source)) r.held = r.held | a.bit;
        }
    }
    UpdatePadButtonEdges(record, r.held, 0);
    GuestStackFrame frame(8);
    GuestAddress x = frame.Take(4, 4);
    GuestAddress y = frame.Take(4, 4);
    GetPairTableBoth(r.held, x, y);
    int32_t dx = static_cast<int32_t>(Load32(x));
    int32_t dy = static_cast<int32_t>(Load32(y));
    r.directionX = static_cast<float>(dx);
    r.directionY = static_cast<float>(dy);
    r.directionXByte = static_cast<int8_t>(dx);
    r.directionYByte = static_cast<int8_t>(dy);
}

void MoveSlot(PadInputRecord& d, PadInputRecord& s, uint32_t moveMask) {
    uint32_t keep = ~moveMask;
    bool combo = (s.repeat & keep) != 0 && (s.held & keep) == keep;
    uint32_t toD = combo ? moveMask : 0xFFFFFFFFu;
    uint32_t toS = combo ? keep : 0u;
    d.held = s.held & toD;
    d.pressed = s.pressed & toD;
    d.released = s.released & toD;
    d.repeat = s.repeat & toD;
    for (int i = 0; i < 4; ++i) d.axes[i] = s.axes[i];
    for (int i = 0; i < 4; ++i) d.reservedAxes[i] = s.reservedAxes[i];
    for (int i = 0; i < 12; ++i) d.analog[i] = s.analog[i];
    d.directionX = s.directionX;
    d.directionY = s.directionY;
    d.statusByte1 = s.statusByte1;
    d.directionXByte = s.directionXByte;
    d.directionYByte = s.directionYByte;
    s.held &= toS;
    s.pressed &= toS;
    s.released &= toS;
    s.repeat &= toS;
    for (auto& a : s.axes) a = 0.0f;
    for (auto& a : s.analog) a = 0.0f;
    s.directionX = 0.0f;
    s.directionY = 0.0f;
    s.directionXByte = 0;
    s.directionYByte = 0;
}

void MergePlayer(GuestPtr<PadInputRecord> record, const PadInputRecord* slots, uint32_t mask, uint32_t restore) {
    PadInputRecord& p = *record;
    for (auto& a : p.axes) a = 0.0f;
    for (auto& a : p.reservedAxes) a = 0.0f;
    p.statusByte1 = 0;

    uint32_t held = 0, pressedAny = 0;
    float best[4] = {}, bestAbs[4] = {};
    for (uint32_t k = 0; k < kPadSlotCount; ++k) {
        if (((mask >> (4 * k)) & 0xF) == 0) continue;
        held |= slots[k].held;
        pressedAny |= slots[k].pressed;
        for (int a = 0; a < 4; ++a) {
            float v = slots[k].axes[a];
            if (std::fabs(v) > bestAbs[a]) {
                best[a] = v;
                bestAbs[a] = std::fabs(v);
            }
        }
    }
    for (int a = 0; a < 4; ++a) p.axes[a] = best[a];
    p.mergedHeld = held;

    if (pressedAny & 0x0C00)
        p.lastHorizontal = (pressedAny & 0x0C00) == 0x0C00 ? 8 : static_cast<uint8_t>((pressedAny >> 8) & 0xC);
    if ((held & 0x0C00) == 0x0C00) held &= (static_cast<uint32_t>(p.lastHorizontal) << 8) | 0xFFFFF3FFu;
    if (pressedAny & 0x3000)
        p.lastVertical = (pressedAny & 0x3000) == 0x3000 ? 0x10 : static_cast<uint8_t>((pressedAny >> 8) & 0x30);
    if ((held & 0x3000) == 0x3000) held &= (static_cast<uint32_t>(p.lastVertical) << 8) | 0xFFFFCFFFu;

    uint32_t lastBits = static_cast<uint32_t>(p.lastVertical | p.lastHorizontal) << 8;
    uint32_t pressedResolved = (pressedAny & ~0x3C00u) | (pressedAny & 0x3C00u & lastBits);
    if (restore) p.previousHeld = p.olderHeld;
    p.previousHeld = p.previousHeld & ~pressedResolved;

    DirectionBitsToFloats(record);
    p.directionX = p.analog[0] - p.analog[1];
    p.directionY = p.analog[3] - p.analog[2];
    UpdatePadButtonEdges(record, held, restore);
}

}  // namespace

void UpdatePadInputRecords(int32_t destinationSlot, int32_t sourceSlot, uint32_t moveMask) {
    PadTimeState& state = *PadTime();
    PadInputBlock& block = state.input;
    uint32_t restore = 1;
    if (destinationSlot >= 0 || sourceSlot >= 0) {
        restore = 0;
        GuestPtr<PadDeviceManager> system(Load32(kPadManager));
        // Departure: before the devices exist there is nothing to poll (the console polled through a null manager).
        if (system) PollPadDevices(system);
        for (uint32_t k = 0; k < kPadSlotCount; ++k) SampleSlot(ToGuest(&block.slots[k]), k, system);
        // Departure: the console moved whatever slots it was given; only slot numbers 0..7 take part in a move here.
        bool validSlots = destinationSlot >= 0 && destinationSlot < static_cast<int32_t>(kPadSlotCount) &&
                          sourceSlot >= 0 && sourceSlot < static_cast<int32_t>(kPadSlotCount);
        if (destinationSlot != sourceSlot && validSlots)
            MoveSlot(block.slots[destinationSlot], block.slots[sourceSlot], moveMask);
    }
    for (uint32_t p = 0; p < kPadPlayerCount; ++p)
        MergePlayer(ToGuest(&block.players[p]), block.slots, block.slotMasks[p], restore);
}
GUEST_ROUTINE_AT(0x821F0EA8, UpdatePadInputRecords);

uint32_t StickToDirectionBits(float x, float y, float deadZone, GuestPtr<be<float>> widths) {
    const PadInputImageData& data = g_padInputImageData;
    if (x * x + y * y < deadZone * deadZone) return 0;
    float a;
    if (x != 0.0f) {
        a = framework::AngleAtan2Positive(y, x);
        if (a < 0.0f) a = a + 1.0f;
    } else if (y <= 0.0f) {
        a = data.verticalAngleNonPositive;
        if (a < 0.0f) a = a + 1.0f;
    } else {
        a = data.verticalAnglePositive;
    }
    float acc = widths[0];
    uint32_t i = 0;
    // Departure: the console walked on past the table while the sum stayed below the angle;
    // here the walk stops at its last entry.
    while (acc < a && i + 1 < kStickSectorCount) {
        ++i;
        acc = acc + widths[i];
    }
    return data.stickSectorBits[i];
}
GUEST_ROUTINE(StickToDirectionBits);

void UpdatePadButtonEdges(GuestPtr<PadInputRecord> record, uint32_t held, uint32_t restore) {
    PadInputRecord& r = *record;
    const PadInputBlock& block = PadTime()->input;
    uint32_t h = held | ((held & 0x80) << 10) | ((held & 0x4) << 14);
    uint32_t prev = restore ? r.olderHeld : r.previousHeld;
    r.olderHeld = prev;
    r.previousHeld = h;
    r.held = h;
    uint32_t ch = prev ^ h;
    uint32_t pressed = h & ch;
    r.pressed = pressed;
    r.released = prev & ch;
    if (pressed != 0) {
        r.repeatTimer = block.repeatDelay;
        r.repeat = pressed;
    } else if (restore) {
        r.repeat = (block.repeatInterval - r.repeatTimer > 1.0f) ? 0u : h;
    } else {
        float t = r.repeatTimer - 1.0f;
        if (t <= 0.0f) {
            t = t + block.repeatInterval;
            r.repeat = h;
        } else {
            r.repeat = 0;
        }
        r.repeatTimer = t;
    }
}
GUEST_ROUTINE(UpdatePadButtonEdges);

void DirectionBitsToFloats(GuestPtr<PadInputRecord> record) {
    PadInputRecord& r = *record;
    uint32_t held = r.held;
    auto flag = [held](uint32_t bit) { return (held & bit) ? 1.0f : 0.0f; };
    r.analog[0] = flag(0x400);
    r.analog[1] = flag(0x800);
    r.analog[2] = flag(0x2000);
    r.analog[3] = flag(0x1000);
    r.analog[8] = flag(0x2);
    r.analog[10] = flag(0x10);
}
GUEST_ROUTINE(DirectionBitsToFloats);

void InitPadInputSystem() {
    CreatePadDevices();
    GuestPtr<be<float>> widths(kStickSectorWidths);
    for (uint32_t i = 0; i < kStickSectorCount; ++i) widths[i] = g_padInputImageData.stickSectorWidths[i];
}
GUEST_ROUTINE(InitPadInputSystem);

}  // namespace game::input
