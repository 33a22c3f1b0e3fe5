// The data the screens between the start-up and the front end read in the
// fixture game: the opening movie's task descriptors, the movie player's
// status table and the names of the built-in movies; the system jobs' task
// descriptors; the menu hub's first list, its idle limit and its lists'
// class table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/records/image_constants.h"
#include "game/frontend/hub/menu_hub.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/settings_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/online_menu_files.h"
#include "tools/fixture_game/records_files.h"
#include "tools/fixture_game/select_files.h"
#include "tools/fixture_game/start_menu_files.h"

namespace fixture {

namespace {

// The movie playback task and the task that finishes a movie still running
// when the playback task ends: their descriptors name the routines by their
// console addresses (no start routine of their own: the spawner sets them up).
constexpr uint32_t kUpdateMovieTask = 0x82191310;
constexpr uint32_t kEndMovieTask = 0x82191470;
constexpr uint32_t kUpdateMovieFinisher = 0x821913F0;
constexpr uint32_t kEndMovieFinisher = 0x82191788;

// The player's public status by its state word: 1 (playing) for state 3, the
// state a movie that opened plays in; 0 (nothing playing) for every other.
constexpr uint32_t kMoviePlayingState = 3;
constexpr uint32_t kMovieStates = 8;

// The three built-in movies' names (movie_files.cpp writes their files).
constexpr const char* kMovieNames[3] = {"opening", "ending", "staff"};

void AddMovieTasks(FixtureGame& game) {
    using namespace ::game::image;
    const uint32_t descriptors[2][3] = {{kMovieTaskDescriptor, kUpdateMovieTask, kEndMovieTask},
                                        {kMovieFinisherDescriptor, kUpdateMovieFinisher, kEndMovieFinisher}};
    for (const auto& d : descriptors) {
        game.Put32(d[0] + 0, 0);
        game.Put32(d[0] + 4, d[1]);
        game.Put32(d[0] + 8, d[2]);
        game.Put32(d[0] + 12, 0);
    }
    for (uint32_t state = 0; state < kMovieStates; ++state)
        game.Put32(kMovieStatusTable + 4 * state, state == kMoviePlayingState ? 1u : 0u);
    const uint32_t names[3] = {0x82010B9C, 0x82010B84, 0x82010B70};
    for (int i = 0; i < 3; ++i) game.PutText(names[i], kMovieNames[i]);
    game.Note(
        "image: the movie playback task's and the movie finisher's descriptors (their update and end routines), "
        "the movie player's status by state (1 playing for state 3, else 0) and the built-in movies' names "
        "(opening, ending, staff; movie_files.cpp writes their files)");
}

// The system jobs' task descriptors: the storage job (saves and loads the
// player's progress), the sign-in job and the rating check, by their
// routines' console addresses (the jobs set up their nodes themselves).
struct JobDescriptor {
    uint32_t descriptor, start, update, end;
    const char* name;
};
constexpr JobDescriptor kJobDescriptors[] = {
    {::game::image::kStorageJobDescriptor, 0, 0x821A86C8, 0x821A9958, "the storage job"},
    {::game::image::kSigninJobDescriptor, 0x821AAA28, 0x821AA560, 0x821AA890, "the sign-in job"},
    {::game::image::kRatingCheckDescriptor, 0x821AAA70, 0x821AA8B8, 0x821AAA10, "the rating check"},
};

void AddJobDescriptors(FixtureGame& game) {
    std::string names;
    for (const JobDescriptor& j : kJobDescriptors) {
        game.Put32(j.descriptor + 0, j.start);
        game.Put32(j.descriptor + 4, j.update);
        game.Put32(j.descriptor + 8, j.end);
        game.Put32(j.descriptor + 12, 0);
        names += (names.empty() ? "" : ", ") + std::string(j.name);
    }
    game.Note("image: the system jobs' task descriptors (" + names + ")");
}

// The menu hub's list 0, the first list a player sees in it: an entry that
// opens the game modes' sub-list (menu_files.cpp gives that list), the entry
// that opens the extras' (extras_files.cpp), the start menu's, the settings',
// the records' and the ONLINE entry (online_menu_files.cpp), then an end entry.
// The hub's set-up lays the list out over six entries (the ONLINE entry is
// the sixth); the seventh, the end entry, ends the rows its drawing walks.
constexpr uint32_t kHubListEntries = 7;
constexpr int16_t kGameModesSubList = 2;
constexpr uint32_t kGameModesLabel = 0x01000002;  // a text of the main text file's first table
// The availability routine of an entry that is always open: a routine that
// answers 1 and reads nothing (the data files' byte-order query).
constexpr uint32_t kEntryAlwaysOpen = 0x822C9130;
// How long the hub waits without a press before it goes back to the title,
// in seconds of its idle clock (a fixture value, by role).
constexpr float kHubIdleLimit = 60.0f;

void AddMenuHubList(FixtureGame& game) {
    using ::game::frontend::MenuHubEntry;
    Bytes list(kHubListEntries * sizeof(MenuHubEntry), 0);
    SetBe32(list, offsetof(MenuHubEntry, text), kGameModesLabel);
    SetBe16(list, offsetof(MenuHubEntry, action), static_cast<uint16_t>(kGameModesSubList));
    SetBe32(list, offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
    PutExtrasListZeroEntry(list);
    PutStartMenuListZeroEntry(list);
    PutSettingsListZeroEntry(list);
    PutRecordsListZeroEntry(list);
    PutOnlineListZeroEntry(list);
    game.PutBytes(::game::image::kMenuHubTopTable, list);
    game.PutFloat(::game::image::kAt82006CF4, kHubIdleLimit);
    game.Note("image: the menu hub's list 0: an entry, always open, opening the game modes' sub-list " +
              std::to_string(kGameModesSubList) +
              ", the extras', start menu's, settings' and records' entries, the ONLINE entry, then the end entry; "
              "the hub's idle limit " +
              std::to_string(static_cast<int>(kHubIdleLimit)) + " s");
}

// The class of the hub's and the start menu's lists: its cursor slot names
// the routine that answers a list's cursor (the entry the hub starts and the
// row it highlights). Its other slots are not called by the screens the
// fixture reaches but the invitation's at depth 0 (slot 2), which stays 0.
void AddMenuHubListClass(FixtureGame& game) {
    using ::game::frontend::kMenuHubListCursorSlot;
    game.Put32(::game::image::kMenuHubListClass + 4 * kMenuHubListCursorSlot,
               PlaceholderAddress("game::frontend::GetMenuHubListCursor"));
    game.Note("image: the menu lists' class table: slot " + std::to_string(kMenuHubListCursorSlot) +
              " answers a list's cursor, the other slots name nothing");
}

}  // namespace

void AddTitleFiles(FixtureGame& game) {
    AddMovieTasks(game);
    AddJobDescriptors(game);
    AddMenuHubList(game);
    AddMenuHubListClass(game);
}

}  // namespace fixture
