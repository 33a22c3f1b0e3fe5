// The character presentation in the fixture game: the screen a won course's
// finale asks for, which presents the player's character with its picture,
// four texts and its music, played by a presentation timeline. Its files are
// members of archive 3 (presentation_files.cpp writes them); its host-side
// values (the character table, the timeline's script, the durations, the
// text file of each language, the sprites' screen, the view, the captions'
// format) sit in a block placed in the fixture's own stretch of the image,
// whose address a word of the result screens' block holds, and the headless
// world reads them into their named places before the boot, as it reads the
// result screens'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/text/presentations/caption_task.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/presentation_sprite.h"
#include "game/text/presentations/screen_support.h"
#include "guest/kit.h"
#include "tools/fixture_game/presentation_sequence_files.h"
#include "tools/fixture_game/result_files.h"

namespace fixture {

class FixtureGame;

// The word of the result screens' block that holds the presentation block's
// address (past the result screens' floats, before their palette).
inline constexpr uint32_t kPresentationValuesWord = kResultValuesAddress + 0x3C;
static_assert(kResultValuesFloatsOffset + sizeof(ResultValues) <= 0x3C && 0x3C + 4 <= kResultPaletteOffset);
inline constexpr uint32_t kPresentationValuesMagic = 0x50524553;  // "PRES"

// The character presentation's files in archive 3 and what every fixture
// character's entry of the table names: the picture file (an offset table
// whose entry 0 is a set of two textures), the music track and the first of
// its four texts in the text file (one table of the fixture's language).
inline constexpr int kPresentationPictureMember = 633;
inline constexpr int kPresentationTextMember = 634;
inline constexpr uint32_t kPresentationCharacters = 33;
inline constexpr int16_t kPresentationMusicTrack = 30;
inline constexpr int32_t kPresentationFirstText = 7;

// The block: these words, big-endian, in this order (every field four bytes).
struct PresentationValues {
    uint32_t magic;
    // The character presentation.
    uint32_t characterTable, characterCount, script;
    float fadeOutStart, fadeOutLength, end;
    int32_t textFileByLanguage[game::text::kPresentationLanguages];
    // The presentation's sprites, view and captions.
    float screenRight, screenBottom, baseSize, offsetFactor, sizeFactor;
    float viewX, viewY, viewDistance;
    uint32_t positionedFormat;
    int32_t positionedScale;
    uint32_t plainFormat;
    float plainTextSize;
    // The two presentation screens' block (presentation_sequence_files.h).
    uint32_t sequenceValues;
};
static_assert(sizeof(PresentationValues) % 4 == 0);
inline constexpr uint32_t kPresentationValueWords = sizeof(PresentationValues) / 4;

// The presentation's host-side values from the image's block. False (nothing
// set) when the image holds no such block.
inline bool ApplyPresentationValues() {
    const uint32_t at = guest::Load32(kPresentationValuesWord);
    if (at == 0 || guest::Load32(at) != kPresentationValuesMagic) return false;
    PresentationValues v;
    auto* words = reinterpret_cast<uint8_t*>(&v);
    for (uint32_t i = 0; i < kPresentationValueWords; ++i) {
        const uint32_t w = guest::Load32(at + 4 * i);
        std::memcpy(words + 4 * i, &w, 4);
    }
    namespace text = game::text;
    text::CharacterPresentationImageData& c = text::g_characterPresentationImageData;
    c = {v.characterTable, v.characterCount, v.script, v.fadeOutStart, v.fadeOutLength, v.end};
    for (uint32_t i = 0; i < text::kPresentationLanguages; ++i)
        text::g_presentationFilesImageData.textFileByLanguage[i] = v.textFileByLanguage[i];
    text::g_presentationSpriteImageData = {v.screenRight, v.screenBottom, v.baseSize, v.offsetFactor, v.sizeFactor};
    text::g_presentationViewImageData = {v.viewX, v.viewY, v.viewDistance};
    text::g_captionTaskImageData = {v.positionedFormat, v.positionedScale, v.plainFormat, v.plainTextSize};
    ApplyPresentationSequenceValues(v.sequenceValues);
    return true;
}

void AddPresentationFiles(FixtureGame& game);

}  // namespace fixture
