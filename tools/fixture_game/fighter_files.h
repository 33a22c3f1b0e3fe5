// The fighters' files, one function per entry, so the fixture's other pieces
// can give an entry its real contents.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/bytes.h"

namespace fixture {

struct FixtureCharacter {
    int id;            // the character id
    int base;          // its base number: where its files lie in the fighter file archive
    const char* what;  // what it is, for CONTENTS.txt
    // The computer (its own side's draws), the title demo and the showcase
    // may draw it; a character only one road plays is left out of them, so
    // the other roads' draws stay as they were.
    bool drawn = true;
};

// The entries each fixture character's info record gives (entries 0..this).
inline constexpr int kFixtureEntries = 1;
// The part file and the second data file, from the character's base number.
inline constexpr int kPartFileOffset = 16;
inline constexpr int kSecondDataFileOffset = 28;

const std::vector<FixtureCharacter>& FixtureCharacters();

// The character data file and its entries.
Bytes CharacterDataFile(const FixtureCharacter& c);
Bytes BodyModel(const FixtureCharacter& c);
Bytes CharacterSounds(const FixtureCharacter& c);
Bytes CharacterEntry3(const FixtureCharacter& c);
Bytes VoiceLines(const FixtureCharacter& c);
Bytes CharacterText(const FixtureCharacter& c);
Bytes ExtraSounds(const FixtureCharacter& c);
// The part data block (also the character data file's default part).
Bytes PartFile(const FixtureCharacter& c);
// The second data file.
Bytes SecondDataFile(const FixtureCharacter& c);
// The layer motions' common bank.
Bytes LayerMotionBank();
// The shared fight data and the shared motion block.
Bytes SharedFightData();
Bytes SharedMotionBlock();
// The colour entries of the shared fight data (colours 0..33).
inline constexpr int kColourEntries = 34;

}  // namespace fixture
