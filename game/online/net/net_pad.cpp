#include "game/online/net/net_pad.h"

#include <algorithm>
#include <cstring>

#include "game/online/net/net_match.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/timer.h"

namespace game::online {

namespace {

// Pad word bits that are buttons with a value of their own (value k for bit k).
constexpr uint32_t kButtonBits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 24, 25};

uint32_t HistorySlot(int64_t i) {
    int64_t r = i % input::kNetPadHistory;
    return static_cast<uint32_t>(r < 0 ? r + input::kNetPadHistory : r);
}

}  // namespace

GuestAddress InitNetPad(GuestPtr<input::NetPad> pad) {
    input::ConstructPadDevice(pad.Cast<input::PadDevice>());
    platform::WriteClassTable(image::kNetPadClass,
                              {GUEST_ADDRESS_OF(DeleteNetPad), GUEST_ADDRESS_OF(input::PollPadDevice)});
    pad->base.classWord = image::kNetPadClass;
    pad->netMatch = nullptr;
    pad->delay = 2;
    pad->historyIndex = 0;
    for (auto& word : pad->history) word = 0;
    return pad.Address();
}
GUEST_ROUTINE_AT(0x821821A8, InitNetPad);

void ReleaseNetPad(GuestPtr<input::NetPad> pad) {
    pad->base.classWord = image::kNetPadClass;
    input::DestructPadDevice(pad.Cast<input::PadDevice>());
}
GUEST_ROUTINE_AT(0x82182208, ReleaseNetPad);

GuestAddress DeleteNetPad(GuestPtr<input::NetPad> pad, uint32_t flags) {
    // The array form (bit 1): the count word 8 bytes before the first pad,
    // the pads released from the last to the first, the block starting at
    // the count. (The link objects of a match are such an array, released
    // through the first pad's class with flags 3.)
    GuestAddress block = pad.Address();
    if ((flags & 2) != 0) {
        block = pad.Address() - 8;
        for (uint32_t i = Load32(block); i-- > 0;)
            ReleaseNetPad(
                GuestPtr<input::NetPad>(pad.Address() + static_cast<GuestAddress>(sizeof(input::NetPad)) * i));
    } else {
        ReleaseNetPad(pad);
    }
    if ((flags & 1) != 0) platform::OperatorDelete(block);
    return block;
}
GUEST_ROUTINE(DeleteNetPad);

void ReleaseNetPadArray(GuestAddress pads) {
    if (pads == 0) return;
    const GuestAddress block = pads - 8;
    const uint32_t count = std::min(Load32(block), input::kNetPadsPerArray);
    for (uint32_t i = count; i-- > 0;)
        CallRegistered<&ReleaseNetPad>(
            GuestPtr<input::NetPad>(pads + static_cast<GuestAddress>(sizeof(input::NetPad)) * i));
    platform::OperatorDelete(block);
}

void SetNetPadMatch(GuestPtr<input::NetPad> pad, GuestPtr<NetMatch> match) { pad->netMatch = match; }
GUEST_ROUTINE_AT(0x82182218, SetNetPadMatch);

void ApplyNetPadInput(GuestPtr<input::NetPad> pad, uint32_t word) {
    input::NetPad& p = *pad;
    input::PadDevice& d = p.base;
    d.repeatMask = 0;
    d.currentMask = 0;
    std::memset(d.sticks, 0, 32);
    uint32_t i = p.historyIndex;
    if (i > input::kNetPadHistory - 1) i = 0;
    uint32_t effect;
    // "mod 31" is the non-negative remainder, so a delay of -1 (not yet
    // fixed) or beyond 31 still lands inside the history.
    if (!p.netMatch) {
        p.history[i] = word;
        effect = p.history[HistorySlot(int64_t{i} - p.delay)];
    } else {
        int32_t delay = GetLocalDelay(p.netMatch);
        p.delay = delay;
        p.history[HistorySlot(int64_t{i} + delay)] = word;
        effect = word;
    }
    d.currentMask = effect;
    p.historyIndex = static_cast<uint8_t>(i + 1 > input::kNetPadHistory - 1 ? 0 : i + 1);
    for (uint32_t k : kButtonBits) d.values[k] = (effect >> k) & 1 ? 1.0f : 0.0f;
    uint32_t previous = d.previousMask;
    uint32_t pressed = effect & ~previous;
    d.pressedMask = pressed;
    d.releasedMask = previous & ~effect;
    d.previousMask = effect;
    GuestAddress manager = Load32(input::kPadManager);
    // Without the pad manager there is no repeat timing to read.
    if (manager == 0) {
        d.repeatTracked = d.repeatTracked & effect;
        return;
    }
    const input::PadDeviceManager& timing = *GuestPtr<input::PadDeviceManager>(manager);
    const double frequency = platform::GetTimerFrequency();
    uint64_t now = timing.stamp;
    // Departure: unlike the console, which timed the repeat of every
    // pad by the poll's clock stamp: a pad of a net match is timed by the
    // match's frame count, so both machines derive the same repeat words from
    // the same pad words however their clocks run (the fighters read them).
    if (p.netMatch) {
        const uint8_t rate = p.netMatch->framesPerSecond;
        now = static_cast<uint64_t>(static_cast<double>(static_cast<uint32_t>(p.netMatch->currentFrame.get())) *
                                    (frequency / (rate != 0 ? rate : 60)));
    }
    input::StepPadRepeat(d, pressed, effect, now, frequency, timing.firstRepeatDelay, timing.repeatInterval);
}
GUEST_ROUTINE_AT(0x82182220, ApplyNetPadInput);

}  // namespace game::online
