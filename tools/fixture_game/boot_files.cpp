// The game's boot in the fixture game: the image's mode table, through which
// the mode manager runs the boot load (mode 0) and the start-up screen (mode
// 1) before anything else, as the game does when it starts, then the modes
// that lead from there to the menu hub (the saved progress's load, the
// opening movie, the title, the hub); the language
// text file the start-up screen loads and the table that names it; the sound
// manager's pools.
#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/scene_records.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/pages/file_loading.h"
#include "game/sound/sound_manager.h"
#include "tools/fixture_game/boot_files.h"
#include "tools/fixture_game/mode_result_files.h"
#include "tools/fixture_game/course_files.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/text_entry_files.h"
#include "tools/fixture_game/settings_files.h"
#include "tools/fixture_game/gallery_screen_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/gallery_files.h"
#include "tools/fixture_game/map_files.h"
#include "tools/fixture_game/option_page_files.h"
#include "tools/fixture_game/item_course_files.h"
#include "tools/fixture_game/leaderboard_files.h"
#include "tools/fixture_game/picture_group_files.h"
#include "tools/fixture_game/random_survival_files.h"
#include "tools/fixture_game/pause_files.h"
#include "tools/fixture_game/online_list_files.h"
#include "tools/fixture_game/online_menu_files.h"
#include "tools/fixture_game/records_files.h"
#include "tools/fixture_game/select_files.h"
#include "tools/fixture_game/start_menu_files.h"
#include "tools/fixture_game/unlock_files.h"

namespace fixture {

namespace {

// The modes from the boot to the menu hub and their routines, by the
// routines' console addresses (a test holds them to the routines'
// registrations); 0 where a mode has no such routine. Where the game's code
// fixes no id for a mode (the job modes, the movie), the id is the one the
// requests on the way ask for. The entry of id -1 ends the table; its
// routines (none) serve every mode the table does not list: an empty mode
// task.
struct ModeRoutines {
    int32_t mode;
    uint32_t start, update, end;
    const char* name;
};
constexpr ModeRoutines kBootModes[] = {
    {0, 0, 0x821D1FD0, 0, "the boot load"},
    {1, 0x821D0F18, 0x821D22C8, 0, "the start-up screen"},
    // The mode the start-up screen asks for: the load of the player's saved
    // progress (system job mode D, a storage job of kind 1), whose end picks
    // the next mode by the job's result: the default modes once the progress
    // is in, the front end when it failed.
    {38, 0x821D0D60, 0x821D0E40, 0x821D36B0, "the saved progress's load"},
    // The first default mode: the opening movie (the movie mode entered from
    // neither mode 6 nor a match plays movie 0 and then asks for the title).
    {11, 0x821D2678, 0x821D2710, 0x821D0F80, "the opening movie"},
    {5, 0x821D2940, 0x821D29B8, 0x821D1218, "the title"},
    // The second default mode, taken in turn with the movie while nothing is
    // asked for: the attract showcase, whose wait sets up a showcase demo.
    {12, 0x821D24F0, 0x821D2588, 0, "the attract showcase"},
    // The front end the title's press asks for: the mode-select menu hub
    // (its task entries; the hub lays out memory mode 2 itself).
    {40, 0x82161088, 0x821610E0, 0x8215F308, "the menu hub"},
};

void AddModeTable(FixtureGame& game) {
    using ::game::flow::ModeTableEntry;
    uint32_t at = ::game::flow::kModeTableAddress;
    std::string modes;
    for (const ModeRoutines& m : kBootModes) {
        game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(m.mode));
        game.Put32(at + offsetof(ModeTableEntry, start), m.start);
        game.Put32(at + offsetof(ModeTableEntry, update), m.update);
        game.Put32(at + offsetof(ModeTableEntry, end), m.end);
        at += sizeof(ModeTableEntry);
        modes += (modes.empty() ? "" : ", ") + std::to_string(m.mode) + " " + m.name;
    }
    at = AddSelectionModes(game, at, modes);
    at = AddClosingModes(game, at, modes);
    at = AddExtrasModes(game, at, modes);
    at = AddStartMenuModes(game, at, modes);
    at = AddMapModes(game, at, modes);
    at = AddGalleryScreenModes(game, at, modes);
    game.Put32(at + offsetof(ModeTableEntry, modeId), 0xFFFFFFFFu);
    game.Put32(at + offsetof(ModeTableEntry, start), 0);
    game.Put32(at + offsetof(ModeTableEntry, update), 0);
    game.Put32(at + offsetof(ModeTableEntry, end), 0);
    // The table's room ends at the input-release flag, which starts clear: a
    // row more than the room holds gives it another value, which the writer
    // refuses, instead of overwriting the flag unseen.
    game.Put32(::game::flow::kInputReleaseFlagAddress, 0);
    game.Note("image: the mode table (" + modes + "; every other mode an empty mode task)");
}

// The boot values' block: the text file numbers and the sound pools.
void AddBootValues(FixtureGame& game) {
    game.Put32(kBootValuesAddress, kBootValuesMagic);
    game.Put32(kBootValuesAddress + 4, kTextFileRows);
    for (uint32_t language = 0; language < 9; ++language)
        game.Put32(kBootValuesAddress + kTextFileTableOffset + 4 * (9 + language), kMainTextMember);
    using ::game::sound::SoundPoolEntry;
    std::string pools;
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t at = kBootValuesAddress + kSoundPoolTableOffset + sizeof(SoundPoolEntry) * k;
        for (uint32_t c = 0; c < 3; ++c)
            game.Put32(at + offsetof(SoundPoolEntry, classCount) + 4 * c,
                       static_cast<uint32_t>(kSoundPools[k].classCount[c]));
        game.Put16(at + offsetof(SoundPoolEntry, exclusiveChannel),
                   static_cast<uint16_t>(kSoundPools[k].exclusiveChannel));
        pools += (pools.empty() ? "" : ", ") + std::string(kSoundPools[k].role) + " " +
                 std::to_string(kSoundPools[k].classCount[0]) + "/" + std::to_string(kSoundPools[k].classCount[1]) +
                 "/" + std::to_string(kSoundPools[k].classCount[2]);
    }
    game.Note(
        "image: the boot's values (a fixture block the headless world reads, ApplyBootValues): the main text "
        "file's number " +
        std::to_string(kMainTextMember) + " for every language, and the sound manager's four pools (" + pools +
        " banks of classes 0/1/2)");
}

// The unlock items' list the sound front-end's start indexes: sixteen groups
// (map_files.cpp: the map's price list, then groups of no item).
void AddUnlockItemList(FixtureGame& game) { PutUnlockItemGroups(game, ::game::frontend::kUnlockItemTableAddress); }

void AddMainTextFile(FixtureGame& game) {
    std::vector<NamedText> named = ResultTexts();
    named.insert(named.end(), MenuTexts().begin(), MenuTexts().end());
    named.insert(named.end(), ModeResultTexts().begin(), ModeResultTexts().end());
    named.insert(named.end(), PracticeTexts().begin(), PracticeTexts().end());
    named.insert(named.end(), UnlockTexts().begin(), UnlockTexts().end());
    named.insert(named.end(), PauseTexts().begin(), PauseTexts().end());
    named.insert(named.end(), ExtrasTexts().begin(), ExtrasTexts().end());
    named.insert(named.end(), SettingsTexts().begin(), SettingsTexts().end());
    named.insert(named.end(), GalleryTexts().begin(), GalleryTexts().end());
    named.insert(named.end(), TextEntryTexts().begin(), TextEntryTexts().end());
    named.insert(named.end(), StartMenuTexts().begin(), StartMenuTexts().end());
    named.insert(named.end(), RecordsTexts().begin(), RecordsTexts().end());
    named.insert(named.end(), GalleryScreenTexts().begin(), GalleryScreenTexts().end());
    named.insert(named.end(), StorageTexts().begin(), StorageTexts().end());
    named.insert(named.end(), OptionPagesTexts().begin(), OptionPagesTexts().end());
    named.insert(named.end(), PictureGroupTexts().begin(), PictureGroupTexts().end());
    named.insert(named.end(), ItemCourseTexts().begin(), ItemCourseTexts().end());
    named.insert(named.end(), RandomSurvivalTexts().begin(), RandomSurvivalTexts().end());
    named.insert(named.end(), MapShopTexts().begin(), MapShopTexts().end());
    named.insert(named.end(), LeaderboardTexts().begin(), LeaderboardTexts().end());
    named.insert(named.end(), OnlineMenuTexts().begin(), OnlineMenuTexts().end());
    named.insert(named.end(), OnlineListTexts().begin(), OnlineListTexts().end());
    const Bytes file = MainTextFile(named);
    PutOwnMember(game, ::game::flow::kBootArchive, kMainTextMember, file, "the main text file");
    game.Note("archive " + std::to_string(::game::flow::kBootArchive) + " member " + std::to_string(kMainTextMember) +
              ": the main text file (" + std::to_string(file.size()) +
              " bytes): ten tables of language 1 (kinds 1..8, 15, 16), three made-up texts each and the screens' "
              "texts in their places");
}

}  // namespace

void AddBootFiles(FixtureGame& game) {
    AddModeTable(game);
    AddBootValues(game);
    AddMainTextFile(game);
    AddUnlockItemList(game);
    AddTitleFiles(game);
}

}  // namespace fixture
