// libFuzzer options: -max_len=4096
// The pad words a peer sends: however many frames of words arrive, whatever
// their bits, and whatever delay the match's delay buffer or the pad itself
// holds (negative, past the history, fixed only later), each frame's word
// lands in the pad's 31-word history, the history index stays inside it, the
// masks the fighters read that frame are one word's (pressed and released
// from the previous one, the repeat only of held bits), every button value is
// 0 or 1, and nothing outside the two pads changes.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/input/controller.h"
#include "game/online/net/input_delay.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/online/net/peer_link.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kPads = 0x21000000;  // two pads, then guard bytes
constexpr uint32_t kPadBytes = 2 * sizeof(input::NetPad);
constexpr uint32_t kGuardBytes = 256;
constexpr GuestAddress kMatch = 0x21100000;
constexpr GuestAddress kLinks = 0x21101000;
constexpr GuestAddress kBuffers = 0x21110000;
constexpr GuestAddress kManager = 0x21200000;

GuestPtr<input::NetPad> Pad(uint32_t i) { return GuestPtr<input::NetPad>(kPads + sizeof(input::NetPad) * i); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = false;
    if (!ready) {
        ready = true;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    }
    // Input: a byte of set-up (bit 0: a net match, bit 1: the pad manager's
    // repeat timing, bit 2: the match's local link is slot 1, bit 3: the
    // match's delay changes mid-way), the pads' own delay, the buffer's delay
    // (both signed), the match's frame rate, then 4-byte pad words, two a
    // frame (one per pad).
    if (size < 4) return 0;
    const uint8_t setup = data[0];
    const int32_t padDelay = static_cast<int8_t>(data[1]);
    const int32_t bufferDelay = static_cast<int8_t>(data[2]);
    const uint8_t rate = data[3];
    const uint8_t* words = data + 4;
    const size_t frames = (size - 4) / 8;

    std::memset(guest::HostPtr(kPads), 0, kPadBytes);
    std::memset(guest::HostPtr(kPads + kPadBytes), 0xA5, kGuardBytes);
    for (uint32_t i = 0; i < 2; ++i) {
        online::InitNetPad(Pad(i));
        Pad(i)->delay = padDelay;
    }
    GuestPtr<online::NetMatch> match(kMatch);
    std::memset(guest::HostPtr(kMatch), 0, sizeof(online::NetMatch));
    std::memset(guest::HostPtr(kLinks), 0, 2 * sizeof(online::PeerLink));
    std::memset(guest::HostPtr(kBuffers), 0, 2 * sizeof(online::InputDelayBuffer));
    const uint32_t local = (setup & 4) ? 1 : 0;
    for (uint32_t s = 0; s < 2; ++s) {
        GuestPtr<online::PeerLink> link(kLinks + sizeof(online::PeerLink) * s);
        link->mode = s == local ? 0u : 1u;
        match->links[s] = link;
        GuestPtr<online::InputDelayBuffer> buffer(kBuffers + sizeof(online::InputDelayBuffer) * s);
        buffer->delay = bufferDelay;
        match->buffers[s] = buffer;
    }
    match->framesPerSecond = rate;
    if (setup & 1)
        for (uint32_t i = 0; i < 2; ++i) online::SetNetPadMatch(Pad(i), match);
    GuestPtr<input::PadDeviceManager> manager(kManager);
    std::memset(guest::HostPtr(kManager), 0, sizeof(input::PadDeviceManager));
    manager->firstRepeatDelay = 0.5f;
    manager->repeatInterval = 0.1f;
    guest::Store32(input::kPadManager, (setup & 2) ? kManager : 0u);

    for (size_t f = 0; f < frames; ++f) {
        match->currentFrame = static_cast<int32_t>(f);
        manager->stamp = uint64_t{f} * 16667;
        if ((setup & 8) && f == frames / 2)
            GuestPtr<online::InputDelayBuffer>(match->buffers[local].Address())->delay = -bufferDelay;
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t word = fuzz::InputWord(words + 8 * f + 4 * i);
            const input::PadDevice& d = Pad(i)->base;
            const uint32_t before = d.currentMask;
            online::ApplyNetPadInput(Pad(i), word);
            // The frame that reads the pad: one word's masks, a value per button bit.
            const uint32_t now = d.currentMask;
            Expect(Pad(i)->historyIndex < input::kNetPadHistory);
            Expect(d.previousMask == now);
            Expect(d.pressedMask == (now & ~before));
            Expect(d.releasedMask == (before & ~now));
            Expect((d.repeatMask & ~now) == 0);
            Expect((d.repeatTracked & ~now) == 0);
            if (setup & 1) Expect(now == word);  // online the match has delayed the words already
            for (const auto& value : d.values) {
                const float v = value;
                Expect(v == 0.0f || v == 1.0f);
            }
            for (const auto& stick : d.sticks) Expect(float(stick) == 0.0f);
        }
    }
    for (uint32_t k = 0; k < kGuardBytes; ++k) Expect(guest::Load8(kPads + kPadBytes + k) == 0xA5);
    for (uint32_t i = 0; i < 2; ++i) online::ReleaseNetPad(Pad(i));
    guest::Store32(input::kPadManager, 0);
    return 0;
}
