// libFuzzer options: -max_len=4808
// replay inputs: 300
// Random pad words into the on-screen keyboard's input handling for 600
// frames: a maximum length and a start text from the first bytes, then two
// button words a frame (repeated when the input runs out). The cursor stays
// on a key (0..46), the length never passes the maximum, and the buffer's
// bytes after it keep their guard value.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/frontend/text_entry/text_entry.h"
#include "guest/kit.h"

namespace {

using guest::GuestAddress;
using namespace game::frontend;

constexpr GuestAddress kEntry = 0x20000000;  // a bare work area: no task, no panels
constexpr GuestAddress kPad = 0x20001000;
constexpr GuestAddress kBuffer = 0x20002000;
constexpr GuestAddress kKeys = 0x20003000;
constexpr GuestAddress kText = 0x20004000;
constexpr uint32_t kGuard = 64;

struct World {
    fuzz::GuestWorld guest;
    World() {
        fuzz::SilenceLogCategory("game");
        std::memcpy(guest::HostPtr(kKeys), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&'/@", 45);
        g_textEntryImageData.keyCharacterTable = kKeys;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 3) return 0;
    const int32_t max = data[0] % 33;
    g_textEntryImageData.pressDuration = float(data[1] % 8);
    const size_t textLength = data[2] % 40;
    if (size < 3 + textLength) return 0;
    std::memset(guest::HostPtr(kBuffer), 0xEE, uint32_t(max) + 1 + kGuard);
    std::memset(guest::HostPtr(kText), 0, 64);
    std::memcpy(guest::HostPtr(kText), data + 3, textLength);
    std::memset(guest::HostPtr(kEntry), 0, sizeof(TextEntry));
    GuestPtr<TextEntry> e(kEntry);
    e->maxLength = max;
    e->buffer = kBuffer;
    e->pad = kPad;
    SetTextEntryText(e, kText);
    const uint8_t* words = data + 3 + textLength;
    const size_t wordBytes = size - 3 - textLength;
    for (uint32_t frame = 0; frame < 600; ++frame) {
        if (wordBytes >= 8) {
            const uint8_t* w = words + (8 * frame) % (wordBytes - wordBytes % 8);
            guest::Store32(kPad + 4, fuzz::InputWord(w));
            guest::Store32(kPad + 12, fuzz::InputWord(w + 4));
        }
        HandleTextEntryInput(e);
        if (e->cursor < 0 || e->cursor > kKeyEnd) __builtin_trap();
        if (e->length < 0 || e->length > max) __builtin_trap();
    }
    for (uint32_t i = uint32_t(max) + 1; i < uint32_t(max) + 1 + kGuard; ++i)
        if (guest::Load8(kBuffer + i) != 0xEE) __builtin_trap();
    if (guest::Load8(kBuffer + uint32_t(max)) != 0) __builtin_trap();
    return 0;
}
