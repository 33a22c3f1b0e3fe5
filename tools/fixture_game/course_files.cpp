// The courses of the fixture game: the arcade course's opponents (the
// candidate rows of its first six steps, the step-seven character each
// fighter's information record names, the last step's character the game
// fixes), the opponents' home stages, and the arcade and team modes' match
// settings, all made up and small.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/flow/match/load_screen.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/records/fighter_record.h"
#include "tools/fixture_game/course_files.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

// The modes that close a game, by their routines' console addresses (a test
// holds them to the routines' registrations): where the game's code fixes no
// id for a mode, the id is the one the requests on the way ask for.
struct ClosingMode {
    int32_t mode;
    uint32_t start, update, end;
    const char* name;
};
const ClosingMode* ClosingModes(size_t& count) {
    static const ClosingMode modes[] = {
        // The end of every game asks for the front end with the mode to go
        // on to (RequestModeSixteen): the unlock scene, which shows what the
        // game unlocked and then asks for that mode (the pictures of the
        // game mode's ending, mode 9, after a game).
        {16, PlaceholderAddress("game::progress::UnlockSceneStart"),
         PlaceholderAddress("game::progress::UnlockSceneUpdate"), PlaceholderAddress("game::progress::UnlockSceneEnd"),
         "the unlock scene"},
        // The pictures of the attract loop and of the endings: the front-end
        // data file (its first two sections the pictures), the picture run,
        // the pictures' release; then the default modes (the title).
        {9, 0x821D1270, 0x821D36F0, 0x821D1198, "the pictures"},
        // The mode a won game's finale asks for: element screen E, the
        // character presentation of the player's character, which asks for
        // mode 15 once it has played (presentation_files.cpp holds its data).
        {13, 0x821D2EE8, 0x821D3880, 0, "the character presentation after a finale"},
        // The mode the character presentation asks for: the match load
        // screen (its picture for a while), which closes the match and asks
        // for the front end (mode 16) with the pictures to follow.
        {15, 0x821D2840, 0x821D2B18, 0x821D1350, "the load screen after the character presentation"},
    };
    count = sizeof(modes) / sizeof(modes[0]);
    return modes;
}

using ::game::fight::CharacterInfoRecord;

constexpr uint32_t kLoadScreenStartLength = 300;
using ::game::flow::kCourseCandidateRowLength;
using ::game::flow::kCourseCandidateRowsAddress;
using ::game::flow::kCourseCandidateRowsExtendedAddress;

constexpr uint8_t kNoCandidate = 0xFF;  // not a character id: passed over

// The candidate rows of the arcade course (basic and extended sets alike):
// row k - 1 for step k, one opponent each, its first entry, the others none.
void AddCourseRows(FixtureGame& game) {
    using namespace ::game::flow;
    for (uint32_t table : {kCourseCandidateRowsAddress, kCourseCandidateRowsExtendedAddress}) {
        for (int step = 0; step < kArcadeDrawnSteps; ++step) {
            const uint32_t row = table + static_cast<uint32_t>(kCourseCandidateRowLength * step);
            game.Put8(row, static_cast<uint8_t>(kArcadeOpponents[step]));
            for (int i = 1; i < kCourseCandidateRowLength; ++i) game.Put8(row + static_cast<uint32_t>(i), kNoCandidate);
        }
    }
    std::string rows;
    for (int step = 0; step < kArcadeDrawnSteps; ++step)
        rows += (step == 0 ? "" : ", ") + std::string("step ") + std::to_string(step + 1) + " character " +
                std::to_string(kArcadeOpponents[step]);
    game.Note(
        "image: the arcade course's candidate rows (basic and extended sets alike), one opponent a step: " + rows +
        "; each fixture character's information record names character " + std::to_string(kArcadeStepSevenCharacter) +
        " for step 7, and step 8 meets the game's own last character, 19");
}

// Every fixture character's course values in its information record: the
// step-seven character, and a home stage of its own (the course takes an
// opponent's first unused home stage), the other home slots naming none.
void AddCourseValues(FixtureGame& game) {
    std::string homes;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        const uint32_t info =
            ::game::fight::kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * static_cast<uint32_t>(c.id);
        game.Put16(info + offsetof(CharacterInfoRecord, courseStep7Character),
                   static_cast<uint16_t>(kArcadeStepSevenCharacter));
        const int16_t home = HomeStageOf(c.id);
        for (int i = 0; i < 4; ++i) {
            const uint16_t v = static_cast<uint16_t>(i == 0 ? home : int16_t{-1});
            game.Put16(info + offsetof(CharacterInfoRecord, modeSetA) + 2 * static_cast<uint32_t>(i), v);
            game.Put16(info + offsetof(CharacterInfoRecord, modeSetB) + 2 * static_cast<uint32_t>(i), v);
        }
        homes += (homes.empty() ? "" : ", ") + std::to_string(c.id) + " stage " + std::to_string(home);
    }
    game.Note("image: the fixture characters' home stages (" + homes + "; no other home)");
}

// The arcade and team modes' match settings: rounds of the course's length,
// one round won wins a bout, the life scale 1.
void AddCourseSettings(FixtureGame& game) {
    using ::game::frontend::HudLayoutRecord;
    const uint32_t layout = ::game::frontend::kHudLayoutAddress;
    game.Put32(layout + offsetof(HudLayoutRecord, arcadeTimer), static_cast<uint32_t>(kCourseRoundSeconds));
    game.Put32(layout + offsetof(HudLayoutRecord, matchCount), static_cast<uint32_t>(kCourseRoundsToWin));
    game.PutFloat(layout + offsetof(HudLayoutRecord, arcadeScale), 1.0f);
    game.Note("image: the course modes' settings: rounds of " + std::to_string(kCourseRoundSeconds) +
              " seconds (the arcade and team modes), " + std::to_string(kCourseRoundsToWin) +
              " round won wins a bout (every mode that takes the shared count), the arcade scale 1");
}

// The character scene table's entry 0, which every character without an
// entry of its own takes (the fixture's characters have none: their
// availability's column 3 is 0): a scene of its length, the music faded out,
// the scene's stage 1 (its music choice, which the showcase and the viewer
// take as their stage), no sound bank, the fighter at the centre facing 0.
void AddCharacterSceneEntry(FixtureGame& game) {
    using ::game::flow::CharacterSceneEntry;
    const uint32_t at = ::game::flow::kCharacterSceneTableAddress;
    game.Put32(at + offsetof(CharacterSceneEntry, length), static_cast<uint32_t>(kCharacterSceneFrames));
    game.Put32(at + offsetof(CharacterSceneEntry, musicChoice), static_cast<uint32_t>(kCharacterSceneStage));
    game.Put32(at + offsetof(CharacterSceneEntry, musicTrack), static_cast<uint32_t>(-1));
    game.Note("image: the character scene table's entry 0, every fixture character's: " +
              std::to_string(kCharacterSceneFrames) + " frames, the music faded out, stage " +
              std::to_string(kCharacterSceneStage) + ", no sound bank, the fighter at the centre facing 0");
}

}  // namespace

uint32_t AddClosingModes(FixtureGame& game, uint32_t at, std::string& names) {
    using ::game::flow::ModeTableEntry;
    size_t count = 0;
    const ClosingMode* modes = ClosingModes(count);
    for (size_t i = 0; i < count; ++i) {
        const ClosingMode& m = modes[i];
        game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(m.mode));
        game.Put32(at + offsetof(ModeTableEntry, start), m.start);
        game.Put32(at + offsetof(ModeTableEntry, update), m.update);
        game.Put32(at + offsetof(ModeTableEntry, end), m.end);
        at += sizeof(ModeTableEntry);
        names += (names.empty() ? "" : ", ") + std::to_string(m.mode) + " " + m.name;
    }
    // The load screen's length before its show starts (its fourth frame sets
    // it): the short show's 300 frames, so the screen stays while the stage
    // it loads comes in, rather than ending on its first frame.
    game.Put32(::game::flow::kLoadScreenLengthAddress, kLoadScreenStartLength);
    game.Note("image: the load screen's length before its show sets it, " + std::to_string(kLoadScreenStartLength) +
              " frames");
    return at;
}

void AddCourseFiles(FixtureGame& game) {
    AddCourseRows(game);
    AddCourseValues(game);
    AddCourseSettings(game);
    AddCharacterSceneEntry(game);
}

}  // namespace fixture
