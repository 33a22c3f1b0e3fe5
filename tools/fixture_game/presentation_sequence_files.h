// The fixture game's two presentation screens (element screens C and D, the
// extras' last two entries): their picture files in archive 3 (sequence one's
// three pictures; sequence two's first picture and its second file, whose
// entry 0 is a picture and entry 1 the scrolling text list's script), and a
// placed block of their host-side values (both sequences' scripts and times,
// the text list's layout and formats, the rise of the list) that the
// character presentation's block names in its last word. The texts come from
// the character presentation's text file (its texts 1 to 10).
#pragma once

#include <cstdint>
#include <cstring>

#include "game/text/presentations/presentation_sequences.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/text_list.h"
#include "guest/kit.h"

namespace fixture {

class FixtureGame;

inline constexpr uint32_t kPresentationSequenceValuesMagic = 0x53455153;  // "SEQS"

// The block: the magic, then these records' words in order (big-endian,
// four bytes each).
struct PresentationSequenceBlock {
    uint32_t magic;
    game::text::PresentationSequenceImageData sequences;
    game::text::TextListImageData textList;
    game::text::RisingElementImageData rising;
};
static_assert(sizeof(PresentationSequenceBlock) % 4 == 0);

// Writes the files and places the block; answers the block's address.
uint32_t AddPresentationSequenceFiles(FixtureGame& game);

// The values from the block at `at` into their named places. False (nothing
// set) when `at` holds no such block.
inline bool ApplyPresentationSequenceValues(uint32_t at) {
    if (at == 0 || guest::Load32(at) != kPresentationSequenceValuesMagic) return false;
    PresentationSequenceBlock b;
    auto* words = reinterpret_cast<uint8_t*>(&b);
    for (uint32_t i = 0; i < sizeof(b) / 4; ++i) {
        const uint32_t w = guest::Load32(at + 4 * i);
        std::memcpy(words + 4 * i, &w, 4);
    }
    game::text::g_presentationSequenceImageData = b.sequences;
    game::text::g_textListImageData = b.textList;
    game::text::g_risingElementImageData = b.rising;
    return true;
}

}  // namespace fixture
