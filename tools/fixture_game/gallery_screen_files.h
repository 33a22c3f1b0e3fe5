// The fixture game's gallery screens: the picture gallery (element screen A)
// and the item gallery (element screen B), each a mode of the fixture's mode
// table that a record of the hub's action table asks for, and the page
// viewer over the hub. The hub's extras' list gains an entry for each. Their host-side values sit in a block
// placed in the fixture's stretch, whose address is the unlock gallery's
// block's last word (gallery_files.h); the headless world reads them with the
// unlock gallery's. gallery_screen_files.cpp writes the modes, the hub's
// entries, the values, the picture table and the pictures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/galleries/gallery_row.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/frontend/galleries/text_page.h"
#include "guest/kit.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The screens' modes, at ids no routine of the game asks for (the page
// viewer is a sub-screen of the hub and has none).
inline constexpr int32_t kPictureGalleryMode = 22;  // element screen A
inline constexpr int32_t kItemGalleryMode = 23;     // element screen B
// The extras' entries of the screens, in order (appended past the extras'
// own).
enum GalleryScreenEntry : int32_t {
    kGalleryScreenPictures = 0,
    kGalleryScreenItems = 1,
    kGalleryScreenPages = 2,
};
inline constexpr int32_t kGalleryScreenEntryCount = 3;
// The hub's action kind that opens the page viewer over the hub.
inline constexpr int16_t kPageViewerActionKind = -12;
// The page viewer's page file of the fixture's language (a set of seven
// pictures, one a page), archive 3.
inline constexpr int32_t kPageViewerFile = 586;
inline constexpr uint32_t kPageViewerPages = 7;
// The value the picture gallery's record writes into the course word of the
// game state: element screen A's variant of picture group 0.
inline constexpr uint32_t kPictureGalleryVariant = 11;

// The picture gallery's group 0: its cells with a thumbnail (of the group's
// set), and the archive-3 files of their pictures (-1: a thumbnail alone).
inline constexpr int32_t kGalleryThumbnailCount = 4;
inline constexpr int32_t kGalleryPictureFiles[kGalleryThumbnailCount] = {460, 461, -1, 462};

// The item gallery's characters: the fixture's four, each with its texts
// from entry 12 k of the gallery text file (member 470 for every language).
inline constexpr int32_t kItemGalleryTextFile = 470;

inline constexpr uint32_t kGalleryScreenValuesMagic = 0x50494354;  // "PICT"
// The block: the magic, the sizes of the four records, a word of padding,
// then the records (the picture gallery's, the item gallery's, the gallery
// row's, the text page's), each word by word.
inline constexpr uint32_t kGalleryScreenValuesHeader = 24;

namespace gallery_screen_detail {
template <class Record>
void CopyRecord(Record& record, uint32_t from) {
    auto* words = reinterpret_cast<uint8_t*>(&record);
    for (uint32_t o = 0; o < sizeof(Record); o += 4) {
        const uint32_t v = guest::Load32(from + o);
        std::memcpy(words + o, &v, 4);
    }
}
}  // namespace gallery_screen_detail

// The host-side values from the block at `at`. False (nothing set) without
// one, or with one of other sizes.
inline bool ApplyGalleryScreenValues(uint32_t at) {
    using namespace game::frontend;
    static_assert(sizeof(PictureGalleryImageData) % 4 == 0 && sizeof(ItemGalleryImageData) % 4 == 0);
    static_assert(sizeof(GalleryRowImageData) % 4 == 0 && sizeof(TextPageImageData) % 4 == 0);
    if (at == 0 || guest::Load32(at) != kGalleryScreenValuesMagic ||
        guest::Load32(at + 4) != sizeof(PictureGalleryImageData) ||
        guest::Load32(at + 8) != sizeof(ItemGalleryImageData) ||
        guest::Load32(at + 12) != sizeof(GalleryRowImageData) || guest::Load32(at + 16) != sizeof(TextPageImageData))
        return false;
    uint32_t from = at + kGalleryScreenValuesHeader;
    gallery_screen_detail::CopyRecord(g_pictureGalleryImageData, from);
    from += sizeof(PictureGalleryImageData);
    gallery_screen_detail::CopyRecord(g_itemGalleryImageData, from);
    from += sizeof(ItemGalleryImageData);
    gallery_screen_detail::CopyRecord(g_galleryRowImageData, from);
    from += sizeof(GalleryRowImageData);
    gallery_screen_detail::CopyRecord(g_textPageImageData, from);
    return true;
}

// The mode table's rows of the two screens from `at`; answers the next row.
uint32_t AddGalleryScreenModes(FixtureGame& game, uint32_t at, std::string& names);
// The screens' records of the hub's action table, appended to `table`.
void PutGalleryScreenActions(Bytes& table);
// The extras' entries of the screens, appended to the extras' list (its end
// entry moves on past them).
void AppendGalleryScreensExtrasEntries(Bytes& list);
// The labels of the extras' entries, and the pictures' titles and help
// lines (texts of the main text file).
const std::vector<NamedText>& GalleryScreenTexts();
// The values' block, the picture table and the files; answers
// the values' block's address.
uint32_t AddGalleryScreenFiles(FixtureGame& game);

}  // namespace fixture
