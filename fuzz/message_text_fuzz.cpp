// libFuzzer options: -max_len=8192
// Message text layout over random source strings: random bytes (escapes,
// double-byte lead bytes, newlines), random flags, numbers, number formats,
// languages and escape strings. Nothing may be written outside the layout
// record; every line lies in its buffer and is terminated there; at most 15
// lines.
#include <cstring>
#include <string>

#include "fuzz/guest_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/frontend/lobby/message_text.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kRecord = 0x21000000 + 256;
constexpr GuestAddress kStrings = 0x21100000;
constexpr GuestAddress kList = 0x21200000;
constexpr GuestAddress kEscapes = 0x21300000;
constexpr GuestAddress kFormats = 0x21310000;
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint32_t kMaxStrings = 40;

// The printers measure ten units a byte (at most 4096 bytes looked at).
void Measure(guest::GuestContext& context, uint8_t*) {
    const GuestAddress width = static_cast<uint32_t>(context.r3), height = static_cast<uint32_t>(context.r(4));
    const GuestAddress text = static_cast<uint32_t>(context.r(5));
    uint32_t n = 0;
    while (n < 4096 && guest::Load8(text + n) != 0) ++n;
    guest::StoreFloat(width, 10.0f * float(n));
    guest::StoreFloat(height, 8.0f);
}
void Lookup(guest::GuestContext& context, uint8_t*) { context.r3 = kEscapes; }

struct TextWorld : fuzz::GuestWorld {
    TextWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugTextExtentText), &Measure);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::ScreenTextExtentText), &Measure);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::LookupText), &Lookup);
        fuzz::SilenceLogCategory("cpu");
        const char* formats[] = {"%d", "%+d", "%5d", "%-3d,%d", "%x", "%08d", "%d%%"};
        for (uint32_t i = 0; i < 7; ++i)
            std::memcpy(guest::HostPtr(kFormats + 16 * i), formats[i], std::strlen(formats[i]) + 1);
        std::memcpy(guest::HostPtr(0x8200E2C0), "%d", 3);
        guest::StoreDouble(0x8200B9D8, 1.0);
        guest::StoreFloat(0x82003F88, 2.0f);
        guest::StoreDouble(0x82010B10, 0.5);
    }
};

void FillGuard(GuestAddress at) { std::memset(guest::HostPtr(at), kGuardByte, kGuard); }
void CheckGuard(GuestAddress at) {
    for (uint32_t i = 0; i < kGuard; ++i) fuzz::Expect(guest::Load8(at + i) == kGuardByte);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextWorld world;
    if (size < 12) return 0;
    const uint32_t flags = fuzz::InputWord(data);
    const int32_t number = static_cast<int32_t>(fuzz::InputWord(data + 4));
    const uint8_t language = data[8], formatChoice = data[9], escapeMask = data[10];
    data += 12;
    size -= 12;
    flow::GetGameState()->textLanguage = language % 9;
    // Escape strings: the first bytes of the input (up to 300), or unset.
    const uint32_t escapeBytes = uint32_t(std::min<size_t>(size, 300));
    std::memcpy(guest::HostPtr(kEscapes), data, escapeBytes);
    guest::Store8(kEscapes + escapeBytes, 0);
    for (uint32_t i = 0; i < 4; ++i)
        guest::Store32(frontend::kMessageEscapeTableAddress + 4 * i, (escapeMask >> i) & 1 ? kEscapes + 7 * i : 0);
    // The sources: the input cut at each byte 0xFF into terminated strings.
    std::memcpy(guest::HostPtr(kStrings), data, size);
    guest::Store8(kStrings + uint32_t(size), 0);
    uint32_t count = 0;
    GuestAddress start = kStrings;
    for (uint32_t i = 0; i < size && count < kMaxStrings; ++i) {
        if (data[i] != 0xFF) continue;
        guest::Store8(kStrings + i, 0);
        guest::Store32(kList + 4 * count++, start);
        start = kStrings + i + 1;
    }
    if (count < kMaxStrings) guest::Store32(kList + 4 * count++, start);
    guest::Store32(kList + 4 * count, 0);
    FillGuard(kRecord - kGuard);
    FillGuard(kRecord + sizeof(frontend::MessageTextLayout));
    const GuestAddress format = formatChoice < 7 ? kFormats + 16u * formatChoice : 0;
    frontend::LayoutMessageText(guest::GuestPtr<frontend::MessageTextLayout>(kRecord), flags, kList, number, format);
    CheckGuard(kRecord - kGuard);
    CheckGuard(kRecord + sizeof(frontend::MessageTextLayout));
    const frontend::MessageTextLayout& layout = *guest::GuestPtr<frontend::MessageTextLayout>(kRecord);
    const uint32_t lines = layout.lineCount;
    fuzz::Expect(lines <= frontend::kMessageMaxLines);
    fuzz::Expect(layout.lines[lines] == 0u);
    const GuestAddress text = kRecord + offsetof(frontend::MessageTextLayout, text);
    for (uint32_t i = 0; i < lines; ++i) {
        const GuestAddress line = layout.lines[i];
        fuzz::Expect(line >= text && line < text + frontend::kMessageTextBytes);
        bool terminated = false;
        for (GuestAddress p = line; p < text + frontend::kMessageTextBytes; ++p)
            if (guest::Load8(p) == 0) {
                terminated = true;
                break;
            }
        fuzz::Expect(terminated);
    }
    return 0;
}
