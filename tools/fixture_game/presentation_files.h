// The presentations in the fixture game: the character presentation (the
// screen a won course's finale asks for, which presents the player's
// character with its picture, four texts and its music) and presentation
// sequence two (the second default mode's screen: a picture revealed through
// a widening window, its texts' captions and a scrolling text list), each
// played by a presentation timeline. Their files are members of archive 3
// (presentation_files.cpp writes them); their host-side values (the
// character table, the timelines' scripts, the durations, the text file of
// each language, the sprites' screen, the view, the captions' format, the
// text list's places and formats) sit in a block placed in the fixture's own
// stretch of the image, whose address a word of the result screens' block
// holds, and the headless world reads them into their named places before
// the boot, as it reads the result screens'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/text/presentations/caption_task.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/presentations/presentation_sprite.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/text_list.h"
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
inline constexpr int32_t kPresentationFirstText = 11;
// Sequence two's files, by the numbers its code names: the first picture and
// the file of the second picture (entry 0) and the text list's script
// (entry 1); its texts are 7 to 10 of the text file.
inline constexpr int kSequenceTwoFirstMember = 250;
inline constexpr int kSequenceTwoSecondMember = 64;

// The block: these words, big-endian, in this order (every field four bytes).
struct PresentationValues {
    uint32_t magic;
    // The character presentation.
    uint32_t characterTable, characterCount, script;
    float fadeOutStart, fadeOutLength, end;
    int32_t textFileByLanguage[game::text::kPresentationLanguages];
    // The presentations' sprites, view and captions.
    float screenRight, screenBottom, baseSize, offsetFactor, sizeFactor;
    float viewX, viewY, viewDistance;
    uint32_t positionedFormat;
    int32_t positionedScale;
    uint32_t plainFormat;
    float plainTextSize;
    // Presentation sequence two: its script, its times and its reveal.
    uint32_t scriptTwo;
    float twoTa, twoTb, twoTc, twoTd, twoD;
    float revealLeft, revealRight, revealTop, revealBottom, revealH, revealV;
    // The scrolling text list: its rise, its places and its formats.
    float riseStart, riseEnd, riseRate;
    float lineHeight, labelHeight, height13, height15, height16, pageHeight, topOffset, titleOffset, titleLimit;
    float centreX, secondX0, secondX1, columnX[4], secondPassDy, bottomLimit, labelYOffset, labelSize, letterRate;
    uint32_t titleText, titleFormat, letterFormat, oneLetterFormat;
    uint32_t styleFormats[2][2], style2Formats[2], style2ValueFormats[2], style10Formats[2];
    uint32_t pairExtentFormat, pairFormats[2], columnFormats[2];
};
static_assert(sizeof(PresentationValues) % 4 == 0);
inline constexpr uint32_t kPresentationValueWords = sizeof(PresentationValues) / 4;

// The presentations' host-side values from the image's block. False (nothing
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
    text::PresentationSequenceImageData& q = text::g_presentationSequenceImageData;
    q.scriptTwo = v.scriptTwo;
    q.twoTa = v.twoTa;
    q.twoTb = v.twoTb;
    q.twoTc = v.twoTc;
    q.twoTd = v.twoTd;
    q.twoD = v.twoD;
    q.revealLeft = v.revealLeft;
    q.revealRight = v.revealRight;
    q.revealTop = v.revealTop;
    q.revealBottom = v.revealBottom;
    q.revealH = v.revealH;
    q.revealV = v.revealV;
    text::g_risingElementImageData = {v.riseStart, v.riseEnd, v.riseRate};
    text::TextListImageData& l = text::g_textListImageData;
    l.lineHeight = v.lineHeight;
    l.labelHeight = v.labelHeight;
    l.height13 = v.height13;
    l.height15 = v.height15;
    l.height16 = v.height16;
    l.pageHeight = v.pageHeight;
    l.topOffset = v.topOffset;
    l.titleOffset = v.titleOffset;
    l.titleLimit = v.titleLimit;
    l.centreX = v.centreX;
    l.secondX0 = v.secondX0;
    l.secondX1 = v.secondX1;
    for (int i = 0; i < 4; ++i) l.columnX[i] = v.columnX[i];
    l.secondPassDy = v.secondPassDy;
    l.bottomLimit = v.bottomLimit;
    l.labelYOffset = v.labelYOffset;
    l.labelSize = v.labelSize;
    l.letterRate = v.letterRate;
    l.titleText = v.titleText;
    l.titleFormat = v.titleFormat;
    l.letterFormat = v.letterFormat;
    l.oneLetterFormat = v.oneLetterFormat;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) l.styleFormats[i][j] = v.styleFormats[i][j];
        l.style2Formats[i] = v.style2Formats[i];
        l.style2ValueFormats[i] = v.style2ValueFormats[i];
        l.style10Formats[i] = v.style10Formats[i];
        l.pairFormats[i] = v.pairFormats[i];
        l.columnFormats[i] = v.columnFormats[i];
    }
    l.pairExtentFormat = v.pairExtentFormat;
    return true;
}

void AddPresentationFiles(FixtureGame& game);

}  // namespace fixture
