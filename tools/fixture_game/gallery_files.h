// The unlock gallery in the fixture game: the screen the hub's extras' fourth
// entry opens (a hub action of kind -8, extras_files.cpp), which pages
// through the unlocked entries' pop-ups. Its host-side values (its task's
// and arrows' names, its fade's rate and end, the music's fade and the
// places of its texts and arrows) sit in a block placed in the fixture's own
// stretch of the image, whose address a word of the result screens' block
// holds; the headless world reads them into their named places before the
// boot, as it reads the result screens'. gallery_files.cpp writes the block
// and the gallery's texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/progress/unlocks/unlock_gallery.h"
#include "guest/kit.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/gallery_screen_files.h"
#include "zuk/log.h"
#include "tools/fixture_game/result_files.h"

namespace fixture {

// The word of the result screens' block that holds the gallery block's
// address (past the result screens' floats, before the presentation's word).
inline constexpr uint32_t kGalleryValuesWord = kResultValuesAddress + 0x38;
static_assert(kResultValuesFloatsOffset + sizeof(ResultValues) <= 0x38);
inline constexpr uint32_t kGalleryValuesMagic = 0x47414C4C;  // "GALL"

// The gallery's fade: a fifth of the way a frame, done within a hundredth.
inline constexpr float kGalleryFadeRate = 0.2f;
inline constexpr float kGalleryFadeEpsilon = 0.01f;

// The block: these words, big-endian, in this order (every field four bytes).
struct GalleryValues {
    uint32_t magic;
    uint32_t galleryName, arrowNames[2], controlFormat;
    float rate, epsilon, musicFadeFrom, musicFadeTo;
    float emptyX, emptyY, hintX, hintY, titleX, titleY;
    float arrowPositions[2][3];
    // The gallery screens' values block (gallery_screen_files.h), 0 for none.
    uint32_t screenValues;
};
static_assert(sizeof(GalleryValues) % 4 == 0);
inline constexpr uint32_t kGalleryValueWords = sizeof(GalleryValues) / 4;

// The gallery's host-side values from the image's block. False (nothing set)
// when the image holds no such block.
inline bool ApplyGalleryValues() {
    const uint32_t at = guest::Load32(kGalleryValuesWord);
    if (at == 0 || guest::Load32(at) != kGalleryValuesMagic) return false;
    GalleryValues v;
    auto* words = reinterpret_cast<uint8_t*>(&v);
    for (uint32_t i = 0; i < kGalleryValueWords; ++i) {
        const uint32_t w = guest::Load32(at + 4 * i);
        std::memcpy(words + 4 * i, &w, 4);
    }
    game::progress::UnlockGalleryImageData& g = game::progress::g_unlockGalleryImageData;
    g.galleryName = v.galleryName;
    g.arrowNames[0] = v.arrowNames[0];
    g.arrowNames[1] = v.arrowNames[1];
    g.controlFormat = v.controlFormat;
    g.rate = v.rate;
    g.epsilon = v.epsilon;
    g.musicFadeFrom = v.musicFadeFrom;
    g.musicFadeTo = v.musicFadeTo;
    g.emptyX = v.emptyX;
    g.emptyY = v.emptyY;
    g.hintX = v.hintX;
    g.hintY = v.hintY;
    g.titleX = v.titleX;
    g.titleY = v.titleY;
    std::memcpy(g.arrowPositions, v.arrowPositions, sizeof g.arrowPositions);
    if (!ApplyGalleryScreenValues(v.screenValues))
        ZUK_LOG_WARN("io", "The picture gallery's values are not in place: the image holds no gallery screens' block");
    return true;
}

// The unlock the sparring record names (locked_entries.cpp): starting
// sparring from the hub leaves it pending, the unlock scene after sparring
// announces it, and the gallery then has it to show. An entry slot (below 88)
// of the course unlock's kind (2), named by a text of its own, with its own
// pop-up picture.
inline constexpr int32_t kSparringUnlockSlot = 44;
inline constexpr uint32_t kSparringUnlockNameText = 0x050000F1;

// The gallery's texts: its title and help line (kind 1), its no-entry line
// (kind 5) and its paging hint (kind 7), and the sparring unlock's name
// (kind 5), in the main text file.
const std::vector<NamedText>& GalleryTexts();
// The gallery's block and its names, and the sparring unlock's entry and
// pop-up picture.
void AddGalleryFiles(FixtureGame& game);

}  // namespace fixture
