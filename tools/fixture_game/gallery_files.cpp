// The unlock gallery's values and texts in the fixture game (gallery_files.h
// says what each is for).
#include "tools/fixture_game/gallery_files.h"

#include <cstddef>
#include <string>

#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/unlock_files.h"

namespace fixture {

namespace {

Bytes Name(const char* text) {
    const std::string s(text);
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

void PutWord(Bytes& block, uint32_t& at, uint32_t v) {
    SetBe32(block, at, v);
    at += 4;
}

void PutFloatWord(Bytes& block, uint32_t& at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutWord(block, at, v);
}

}  // namespace

const std::vector<NamedText>& GalleryTexts() {
    static const std::vector<NamedText> texts = {
        {0x01000055, "UNLOCK GALLERY"},
        {0x010000BA, "LEFT/RIGHT: PAGE  BACK: CLOSE"},
        {0x05000033, "NOTHING UNLOCKED YET"},
        {0x0700007B, "PAGE THROUGH WHAT YOU HAVE UNLOCKED"},
        {kSparringUnlockNameText, "THE SPARRING PARTNER'S NOTES"},
    };
    return texts;
}

void AddGalleryFiles(FixtureGame& game) {
    Bytes block(sizeof(GalleryValues), 0);
    uint32_t at = 0;
    PutWord(block, at, kGalleryValuesMagic);
    PutWord(block, at, game.Place(Name("UNLOCKGALLERY"), 4));
    PutWord(block, at, game.Place(Name("GALLERYARROWL"), 4));
    PutWord(block, at, game.Place(Name("GALLERYARROWR"), 4));
    PutWord(block, at, 0);  // no control line
    PutFloatWord(block, at, kGalleryFadeRate);
    PutFloatWord(block, at, kGalleryFadeEpsilon);
    PutFloatWord(block, at, 1.0f);  // the music back from full
    PutFloatWord(block, at, 0.0f);  // to silent
    const float places[] = {320.0f, 240.0f, 320.0f, 420.0f, 320.0f, 60.0f};
    for (float p : places) PutFloatWord(block, at, p);
    const float arrows[2][3] = {{80.0f, 240.0f, 0.5f}, {560.0f, 240.0f, 0.5f}};
    for (const auto& a : arrows)
        for (float p : a) PutFloatWord(block, at, p);
    PutWord(block, at, AddGalleryScreenFiles(game));
    game.Put32(kGalleryValuesWord, game.Place(block, 4));
    game.Note(
        "image: the unlock gallery's values (a block placed in the fixture's stretch, its address a word of the "
        "result screens' block, ApplyGalleryValues): its task's and arrows' names, its fade a fifth of the way a "
        "frame until within a hundredth, the music faded from full to silent as it closes, its no-entry line "
        "mid-screen, its hint below and its title above, its arrows left and right; its title, help line, "
        "no-entry line and hint are texts of the main text file (kinds 1, 5 and 7)");

    using ::game::progress::UnlockEntry;
    const uint32_t entry =
        ::game::progress::kUnlockEntryTableAddress + sizeof(UnlockEntry) * static_cast<uint32_t>(kSparringUnlockSlot);
    game.Put16(entry + offsetof(UnlockEntry, kind), static_cast<uint16_t>(kCourseUnlockKind));
    game.Put32(entry + offsetof(UnlockEntry, textId), kSparringUnlockNameText);
    const int popup = ::game::progress::kPopupPictureFileBase + kSparringUnlockSlot;
    PutOwnMember(game, ::game::progress::kPopupArchive, popup,
                 game::render::device_testing::BuildParFile({{"unlock_044.tex", 0, TextureImage(32, 32, 0xFF40C0E0)}}),
                 "the sparring unlock's pop-up picture");
    game.Note("image: unlock slot " + std::to_string(kSparringUnlockSlot) +
              " (which the hub's sparring record names): its entry descriptor of kind " +
              std::to_string(kCourseUnlockKind) +
              " named by a text of its own (\"THE SPARRING PARTNER'S NOTES\"); starting sparring advances it to "
              "pending, the unlock scene after sparring announces it and the unlock gallery shows it; archive " +
              std::to_string(::game::progress::kPopupArchive) + " member " + std::to_string(popup) +
              ": its pop-up picture (one 32x32 picture)");
}

}  // namespace fixture
