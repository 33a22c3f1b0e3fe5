// The map's grid in the fixture game: the grid page's picture (front-end
// file 248) and the points bands the grid result counts a fight's points
// against (the grid's layouts are in grid_files.h).
#include <cstddef>
#include <string>

#include "game/flow/modes/front_modes.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/pages/character_picks.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/settings/item_marks.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/effects/fighters/companion_effects.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/grid_files.h"

namespace fixture {

namespace {

constexpr int kGridFileA = 248;  // the picture a kind-15 entry's grid page shows
// A points band every 1,000 points: the first grid fight's 1,200 points move
// a new profile from band 0 into band 1.
constexpr uint32_t kBandStep = 1000;

// The tracked sprite task's routines, by their console addresses: the start
// counts the sprite and registers it for drawing, the update follows its
// tracked object (and shrinks it once the object is gone), the end uncounts
// and unregisters it.
constexpr uint32_t kStartTrackedObjectSprite = 0x821190E8;
constexpr uint32_t kUpdateTrackedObjectSprite = 0x82118FD0;
constexpr uint32_t kEndTrackedObjectSprite = 0x82118FA0;
// The first live sprite's size factor, and each further one's (a half).
constexpr float kTrackedSpriteSize = 1.0f;
constexpr float kFurtherTrackedSpriteSize = 0.5f;
constexpr uint32_t kTrackedSpriteSizeFactors = 8;
// The level below which a sprite whose object is gone ends (its level is
// never raised, so it ends on its first update without the object). The
// same image value turns a packed mesh's 16-bit texture coordinates into
// bytes (a 256th).
constexpr float kTrackedSpriteEndLevel = 1.0f / 256.0f;

}  // namespace

void AddGridFiles(FixtureGame& game) {
    game.Note(
        "resident data file entries 3 and 4 (page 0's map and list layouts): map group 0 keeps the one cell "
        "every fight reads; group " +
        std::to_string(kGridGroup) +
        " is the map's grid, column 0: a start cell (kind 0) linked to a bookable fight (kind 3) linked to a "
        "second (kind 5), each fight character " +
        std::to_string(kGridOwnCharacter) + " against " + std::to_string(kGridOpponent) + " worth " +
        std::to_string(kGridFightPoints) + " points and " + std::to_string(kGridFightFunds) +
        " in currency, the first also giving side 1's player the countdown cue (match item 50) over a slower "
        "drain; row 0's next columns, linked from the start cell: column " +
        std::to_string(kGridPriceFightColumn) + " a fight (not bookable) against characters " +
        std::to_string(kGridOpponent) + " and " + std::to_string(kGridSecondOpponent) +
        " in turn, side 1 holding the price choice's item 11, linked to column " +
        std::to_string(kGridLostFightColumn) +
        ", a bookable fight side 1 loses by life (its own life drains) with the lessons' item 35; list entry (" +
        std::to_string(kGridCategory) + ", " + std::to_string(kGridEntry) + ") is kind 15, a grid of group " +
        std::to_string(kGridGroup));
    const Bytes picture =
        game::render::device_testing::BuildParFile({{"grid_page.tex", 0, TextureImage(32, 32, 0xFF305070)}});
    PutOwnMember(game, game::flow::kBootArchive, kGridFileA, picture, "the grid page's picture");
    game.Note("archive 3 member 248: the grid page's picture (a texture set of one 32x32 texture)");

    for (uint32_t i = 0; i < static_cast<uint32_t>(game::frontend::kRankThresholdCount); ++i)
        game.Put32(game::frontend::kBandLimitsAddress + 8 * i, kBandStep * (i + 1));
    game.Note("image: the points bands (a band every 1,000 points), which the grid result counts points against");

    // Named entry 73 (row 1, column 1's opponent): its character, its name
    // (the slot's first text) and its second text.
    auto text = [&](const char* s) {
        const std::string t(s);
        Bytes b(t.begin(), t.end());
        b.push_back(0);
        return game.Place(b, 4);
    };
    const uint32_t entry = kGridNamedEntry;
    game.Put8(game::frontend::kNamedEntryRecords + 2 * entry, kGridBorrowingCharacter);
    game.Put32(game::frontend::kNamedEntryNames + 4 * entry, text("THE STAND-IN"));
    game.Put32(game::frontend::kSlotTableB + 4 * entry, text("WEARS ANOTHER'S STYLE"));
    game.Note("image: named entry " + std::to_string(kGridNamedEntry) + ": character " +
              std::to_string(kGridBorrowingCharacter) +
              " (the borrowing character), named \"THE STAND-IN\", its second text \"WEARS ANOTHER'S STYLE\"; row " +
              std::to_string(kGridBorrowFightRow) + ", column " + std::to_string(kGridBorrowFightColumn) +
              " of the grid (opened by a won visit of the price choice's fight) is a fight (not bookable) against it");

    // The status slot that fight's win unlocks: an item's entry.
    using ::game::progress::UnlockEntry;
    const uint32_t unlock =
        ::game::progress::kUnlockEntryTableAddress + sizeof(UnlockEntry) * static_cast<uint32_t>(kGridBorrowUnlockSlot);
    game.Put16(unlock + offsetof(UnlockEntry, kind), static_cast<uint16_t>(kGridBorrowUnlockKind));
    game.Note("image: unlock slot " + std::to_string(kGridBorrowUnlockSlot) + "'s entry: kind " +
              std::to_string(kGridBorrowUnlockKind) + " (an item), which the fight against named entry " +
              std::to_string(kGridNamedEntry) + " unlocks");

    // The tracked sprite task a glow of a grid fight takes when its cell's
    // attribute passes a half (row 1, column 1's cell, of level 1).
    namespace image = ::game::image;
    game.Put32(image::kTrackedSpriteDescriptor + 0, kStartTrackedObjectSprite);
    game.Put32(image::kTrackedSpriteDescriptor + 4, kUpdateTrackedObjectSprite);
    game.Put32(image::kTrackedSpriteDescriptor + 8, kEndTrackedObjectSprite);
    game.Put32(image::kTrackedSpriteDescriptor + 12, 0);
    game.PutFloat(image::kSpriteSizeFactor, kTrackedSpriteSize);
    game.PutFloat(image::kAt82003F60, kTrackedSpriteEndLevel);
    for (uint32_t i = 0; i < kTrackedSpriteSizeFactors; ++i)
        game.PutFloat(::game::effects::kTrackedSpriteSizeFactorsAddress + 4 * i, kFurtherTrackedSpriteSize);
    game.Note(
        "image: the tracked sprite task's descriptor (its start, update and end), the first live sprite's "
        "size factor (1.0) and each further one's (0.5), the level below which a sprite without its object ends "
        "(1/256, also the packed meshes' texture coordinate scale); row " +
        std::to_string(kGridBorrowFightRow) + ", column " + std::to_string(kGridBorrowFightColumn) +
        "'s cell is of level " + std::to_string(kGridBorrowFightLevel) +
        ", every other of level 0, and a level's grid attribute is the level times the host value " +
        std::to_string(kGridLevelScale) + " (set with the boot values)");
}

}  // namespace fixture
