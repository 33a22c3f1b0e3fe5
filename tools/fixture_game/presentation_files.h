// The character presentation in the fixture game: the screen a won course's
// finale asks for, which presents the player's character with its picture,
// four texts and its music, played by a presentation timeline. Its files are
// members of archive 3 (presentation_files.cpp writes them); its host-side
// values (the character table, the timeline's script, the durations, the
// text file of each language, the sprites' screen, the view and the
// captions' format) sit in a block placed in the fixture's own stretch of
// the image, whose address a word of the result screens' block holds, and
// the headless world reads them into their named places before the boot, as
// it reads the result screens'.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/text/presentations/caption_task.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/presentation_sprite.h"
#include "game/text/presentations/screen_support.h"
#include "guest/kit.h"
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
inline constexpr int32_t kPresentationFirstText = 1;

// The block, big-endian, in this order after the magic word.
struct PresentationValues {
    uint32_t magic;
    uint32_t characterTable, characterCount, script;
    float fadeOutStart, fadeOutLength, end;
    int32_t textFileByLanguage[game::text::kPresentationLanguages];
    float screenRight, screenBottom, baseSize, offsetFactor, sizeFactor;
    float viewX, viewY, viewDistance;
    uint32_t positionedFormat;
    int32_t positionedScale;
    uint32_t plainFormat;
    float plainTextSize;
};

// The presentation's host-side values from the image's block. False (nothing
// set) when the image holds no such block.
inline bool ApplyPresentationValues() {
    const uint32_t at = guest::Load32(kPresentationValuesWord);
    if (at == 0 || guest::Load32(at) != kPresentationValuesMagic) return false;
#define FIXTURE_PRESENTATION_VALUE(field) (at + static_cast<uint32_t>(offsetof(PresentationValues, field)))
    const auto word = [](uint32_t a) { return guest::Load32(a); };
    const auto f = [](uint32_t a) { return guest::LoadFloat(a); };
    game::text::CharacterPresentationImageData& c = game::text::g_characterPresentationImageData;
    c.characterTable = word(FIXTURE_PRESENTATION_VALUE(characterTable));
    c.characterCount = word(FIXTURE_PRESENTATION_VALUE(characterCount));
    c.script = word(FIXTURE_PRESENTATION_VALUE(script));
    c.fadeOutStart = f(FIXTURE_PRESENTATION_VALUE(fadeOutStart));
    c.fadeOutLength = f(FIXTURE_PRESENTATION_VALUE(fadeOutLength));
    c.end = f(FIXTURE_PRESENTATION_VALUE(end));
    for (uint32_t i = 0; i < game::text::kPresentationLanguages; ++i)
        game::text::g_presentationFilesImageData.textFileByLanguage[i] =
            static_cast<int32_t>(word(FIXTURE_PRESENTATION_VALUE(textFileByLanguage) + 4 * i));
    game::text::PresentationSpriteImageData& s = game::text::g_presentationSpriteImageData;
    s.screenRight = f(FIXTURE_PRESENTATION_VALUE(screenRight));
    s.screenBottom = f(FIXTURE_PRESENTATION_VALUE(screenBottom));
    s.baseSize = f(FIXTURE_PRESENTATION_VALUE(baseSize));
    s.offsetFactor = f(FIXTURE_PRESENTATION_VALUE(offsetFactor));
    s.sizeFactor = f(FIXTURE_PRESENTATION_VALUE(sizeFactor));
    game::text::PresentationViewImageData& v = game::text::g_presentationViewImageData;
    v.first = f(FIXTURE_PRESENTATION_VALUE(viewX));
    v.second = f(FIXTURE_PRESENTATION_VALUE(viewY));
    v.third = f(FIXTURE_PRESENTATION_VALUE(viewDistance));
    game::text::CaptionTaskImageData& t = game::text::g_captionTaskImageData;
    t.positionedFormat = word(FIXTURE_PRESENTATION_VALUE(positionedFormat));
    t.positionedScale = static_cast<int32_t>(word(FIXTURE_PRESENTATION_VALUE(positionedScale)));
    t.plainFormat = word(FIXTURE_PRESENTATION_VALUE(plainFormat));
    t.plainTextSize = f(FIXTURE_PRESENTATION_VALUE(plainTextSize));
#undef FIXTURE_PRESENTATION_VALUE
    return true;
}

void AddPresentationFiles(FixtureGame& game);

}  // namespace fixture
