// The debug text's values in the fixture game that no image address holds:
// its starting style (switched on, so the texts the game prints where it
// does show: prompts, captions, labels), its fonts' metrics, palette, icon
// styles, draw modes and formats, in a block of the fixture's own stretch of
// the image, which the headless world reads into the debug text's named
// place before the game's boot, as it reads the viewer's.
// debugtext_files.cpp writes the block and the records it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/render/debugtext/debug_text.h"
#include "guest/kit.h"

namespace fixture {

class FixtureGame;

// The block: the letters 'DTXT', the byte count of the host record's words
// (every field up to its two digit strings, which keep their own values),
// then those words.
inline constexpr uint32_t kDebugTextValuesAddress = 0x8266D000;
inline constexpr uint32_t kDebugTextValuesMagic = 0x44545854;  // "DTXT"
inline constexpr uint32_t kDebugTextValuesHeader = 16;
inline constexpr uint32_t kDebugTextValueBytes = offsetof(game::render::DebugTextImageData, hexLower);
static_assert(kDebugTextValueBytes % 4 == 0);
static_assert(kDebugTextValuesHeader + kDebugTextValueBytes <= 0x1000);

// The host-side values of the debug text, for the headless world to set
// before the boot runs: copied word by word from the image's block (each
// word big-endian there). False (nothing set) when the image holds none or
// a block of another size.
inline bool ApplyDebugTextValues() {
    if (guest::Load32(kDebugTextValuesAddress) != kDebugTextValuesMagic) return false;
    if (guest::Load32(kDebugTextValuesAddress + 4) != kDebugTextValueBytes) return false;
    auto* bytes = reinterpret_cast<uint8_t*>(&game::render::g_debugTextImageData);
    for (uint32_t at = 0; at < kDebugTextValueBytes; at += 4) {
        const uint32_t v = guest::Load32(kDebugTextValuesAddress + kDebugTextValuesHeader + at);
        std::memcpy(bytes + at, &v, 4);
    }
    return true;
}

void AddDebugTextFiles(FixtureGame& game);

}  // namespace fixture
