// The fixture game's extras: a second entry of the menu hub's list 0 that
// opens a sub-list of the system job screens a player starts from the hub
// (the rating check, the boot pictures, the short system job and the storage
// notice) and of the unlock gallery, their
// modes in the mode table, and the boot pictures' file. extras_files.cpp
// writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The extras' sub-list id (the game modes' list is 2; id 1 is the online
// sign-in's): list 0's second entry opens it.
inline constexpr int16_t kExtrasList = 3;
// list 0's entry that opens it.
inline constexpr int32_t kExtrasListZeroEntry = 1;

// The modes the extras start, by the ids the fixture's mode table gives them
// (the game's code fixes none of them but mode 39, the one the rating check
// asks for once it is done, which forwards to the hub).
inline constexpr int32_t kRatingCheckMode = 35;    // system job mode A
inline constexpr int32_t kBootPicturesMode = 36;   // system job mode F
inline constexpr int32_t kShortJobMode = 37;       // system job mode E
inline constexpr int32_t kStorageNoticeMode = 31;  // system job mode B
inline constexpr int32_t kAfterRatingCheckMode = 39;
// The mode the storage notice asks for once it is done (the game's code fixes
// it): the fixture's forwards to the hub, as mode 39 does.
inline constexpr int32_t kAfterStorageNoticeMode = 29;
// The two presentation screens (element screens C and D), at ids the game's
// code leaves free; each ends in the front end with entry value 6.
inline constexpr int32_t kPresentationOneMode = 17;
inline constexpr int32_t kPresentationTwoMode = 18;

// The sub-list's entries, in order: the system job screens, then the
// unlock gallery (a hub sub-screen, action kind -8; gallery_files.h), then
// the two presentation screens (presentation_sequence_files.h).
enum ExtrasEntry : int32_t {
    kExtrasRatingCheck = 0,
    kExtrasBootPictures = 1,
    kExtrasShortJob = 2,
    kExtrasStorageNotice = 3,
    kExtrasGallery = 4,
    kExtrasPresentationOne = 5,
    kExtrasPresentationTwo = 6,
};
inline constexpr int32_t kExtrasJobEntryCount = 4;
inline constexpr int32_t kExtrasEntryCount = 7;
// The hub's action kind that opens the unlock gallery.
inline constexpr int16_t kGalleryActionKind = -8;

// The boot pictures: three texture sets of one picture each, member 24 of the
// boot archive (the file the boot pictures' job reads).
inline constexpr int32_t kBootPictureCount = 3;

// The mode table's rows of the extras' modes, from `at`; answers the next
// row's address and adds their names to `names`.
uint32_t AddExtrasModes(FixtureGame& game, uint32_t at, std::string& names);
// The extras' records of the hub's action table: `table` holds the game
// modes' records (menu_files.cpp); the extras' records follow them, one an
// entry, and the table is grown to hold them.
void PutExtrasActions(Bytes& table);
// The labels of list 0's second entry and of the extras' entries (kind 1
// texts of the main text file).
inline constexpr uint32_t kExtrasLabelBase = 0x010000C0;
const std::vector<NamedText>& ExtrasTexts();
// list 0's second entry, into the list's bytes (title_files.cpp writes the
// list).
void PutExtrasListZeroEntry(Bytes& list);
// The extras' sub-list and the boot pictures' file.
void AddExtrasFiles(FixtureGame& game);

}  // namespace fixture
