// The leaderboard browser's classes, view ids, column samples, formats,
// places and texts in the fixture game (leaderboard_files.h says what each
// is for).
#include "tools/fixture_game/leaderboard_files.h"

#include <cstddef>
#include <string>

#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/records/image_constants.h"

namespace fixture {

namespace {

// The browser's, the screen's and the message dialog's routines, by console
// address.
constexpr uint32_t kStartLeaderboardBrowser = 0x82194F20, kUpdateLeaderboardBrowser = 0x821945B8,
                   kEndLeaderboardBrowser = 0x821953C8, kOnBrowserEvent = 0x82194ED0;
constexpr uint32_t kUpdateLeaderboardScreen = 0x82196AF8, kEndLeaderboardScreen = 0x82197CE0,
                   kDrawLeaderboardRow = 0x82197E98, kDeleteLeaderboardListener = 0x821982E0;
constexpr uint32_t kStartMessageDialog = 0x82192B28, kUpdateMessageDialog = 0x82192CF8;

// The screen's formats, doubles and places (the probe's format the page
// viewer reads too, the number format the message text and the search
// results, the number trace the match screens).
constexpr uint32_t kTitleFormat = 0x8200E1EC, kSampleFormat = 0x8200E1F8, kTitleScale = 0x8200E208,
                   kProbeFormat = 0x8200E218, kCellStyle = 0x8200E22C, kColumnStyle = 0x8200E23C;
constexpr uint32_t kNumberFormat = 0x8200E2C0, kNumberTrace = 0x8200E2C4;
constexpr uint32_t kLoadingFormats[3] = {0x82011084, 0x82011074, 0x8201107C};
constexpr uint32_t kLoadingPrint = 0x8201108C;
constexpr uint32_t kTableWidth = 0x82010F2C, kTableBottom = 0x820110A8, kBrowserHomeY = 0x82010F40,
                   kTitleY = 0x82010F3C, kBoardTitleX = 0x8201109C, kFilterTitleX = 0x82011098,
                   kFilterTitleWidth = 0x8200731C;
constexpr uint32_t kDialogPromptMeasureFormat = 0x82010E48, kDialogMessageFormat = 0x82010E58,
                   kDialogPromptFormat = 0x82010E68;

// Each board's column samples, after the column titles the screen writes
// (kLeaderboardColumnDescriptors + 48 b): rank, name, rating.
constexpr uint32_t kSampleWords = ::game::frontend::kLeaderboardColumnDescriptors + 24;
constexpr const char* kSamples[3] = {"99999", "MMMMMMMMMMMMMMMM", "999999"};

void PutTaskClass(FixtureGame& game, uint32_t at, uint32_t start, uint32_t update, uint32_t end) {
    game.Put32(at + 0, start);
    game.Put32(at + 4, update);
    game.Put32(at + 8, end);
    game.Put32(at + 12, 0);
}

}  // namespace

const std::vector<NamedText>& LeaderboardTexts() {
    static const std::vector<NamedText> texts = {
        // The browser's heading (by board) and prompts.
        {0x0F000033, "RANKINGS"},
        {0x0F000034, "TEAM RANKINGS"},
        {0x0F000043, "Y CARD"},
        {0x06000001, "A:"},
        {0x100000B1, "X VIEW"},
        // The boards' and the filters' titles.
        {0x010000F8, "FIGHTS"},
        {0x0F000017, "THIS WEEK"},
        {0x0F00001A, "TEAMS"},
        {0x0F00001C, "EVERYONE"},
        {0x0F00001D, "FRIENDS"},
        {0x0F00001E, "AROUND YOU"},
        // The column titles.
        {0x0F00004E, "NAME"},
        {0x0F000051, "RATING"},
        {0x0F00001B, "POINTS"},
        // The caption the start menu shows over the browser, the table's
        // loading and empty texts.
        {0x0F00004A, "ONLINE"},
        {0x0F000044, "LOADING"},
        {0x0F000045, "NO ENTRIES"},
        // The notice of a read the online service refused (event 23) and of a
        // player no longer signed in (9).
        {0x1000009E, "THE ONLINE SERVICE DID NOT ANSWER"},
        {0x1000003B, "SIGN IN TO PLAY ONLINE"},
    };
    return texts;
}

void AddLeaderboardFiles(FixtureGame& game) {
    using namespace ::game::image;
    PutTaskClass(game, kLeaderboardBrowserDescriptor, kStartLeaderboardBrowser, kUpdateLeaderboardBrowser,
                 kEndLeaderboardBrowser);
    // The browser's listener: slot 1 the online manager's events.
    game.Put32(kLeaderboardBrowserListener + 4, kOnBrowserEvent);
    // The screen's classes: the base one and the derived one the browser's
    // boards are, whose sixth word is the row drawer.
    PutTaskClass(game, kLeaderboardScreenDescriptor, 0, kUpdateLeaderboardScreen, kEndLeaderboardScreen);
    PutTaskClass(game, kDerivedLeaderboardDescriptor, 0, kUpdateLeaderboardScreen, kEndLeaderboardScreen);
    game.Put32(kDerivedLeaderboardDescriptor + 20, kDrawLeaderboardRow);
    // The screen's listener: slot 0 its deleting destructor.
    game.Put32(kLeaderboardListenerTable, kDeleteLeaderboardListener);
    for (uint32_t b = 0; b < 3; ++b) game.Put32(kLeaderboardViewTable + 8 * b, kLeaderboardViewIds[b]);
    const uint32_t samples[3] = {
        game.Place(Bytes(kSamples[0], kSamples[0] + std::char_traits<char>::length(kSamples[0]) + 1)),
        game.Place(Bytes(kSamples[1], kSamples[1] + std::char_traits<char>::length(kSamples[1]) + 1)),
        game.Place(Bytes(kSamples[2], kSamples[2] + std::char_traits<char>::length(kSamples[2]) + 1)),
    };
    for (uint32_t b = 0; b < 3; ++b)
        for (uint32_t c = 0; c < 3; ++c) game.Put32(kSampleWords + 48 * b + 4 * c, samples[c]);
    // The screen's formats: the titles and samples measured at a scale (two
    // doubles), the column titles' style, the cells' style, the numbers, the
    // loading text's three phases and its print.
    game.PutText(kTitleFormat, "#z%s");
    game.PutText(kSampleFormat, "#z%s");
    // The doubles 1.0, 1.0 (high words first).
    game.Put32(kTitleScale, 0x3FF00000);
    game.Put32(kTitleScale + 4, 0);
    game.Put32(kTitleScale + 8, 0x3FF00000);
    game.Put32(kTitleScale + 12, 0);
    // The probe's format sets the scale only: the page viewer prints it as a
    // style with its two doubles and nothing else.
    game.PutText(kProbeFormat, "#z");
    game.PutText(kCellStyle, "#C");
    game.PutText(kColumnStyle, "#z#C");
    game.PutText(kNumberFormat, "%d");
    game.PutText(kNumberTrace, "");
    game.PutText(kLoadingFormats[0], "%s");
    game.PutText(kLoadingFormats[1], "%s.");
    game.PutText(kLoadingFormats[2], "%s..");
    game.PutText(kLoadingPrint, "%s");
    // The table's size and the browser's places.
    game.PutFloat(kTableWidth, 560.0f);
    game.PutFloat(kTableBottom, 420.0f);
    game.PutFloat(kBrowserHomeY, 160.0f);
    game.PutFloat(kTitleY, 120.0f);
    game.PutFloat(kBoardTitleX, 360.0f);
    game.PutFloat(kFilterTitleX, 760.0f);
    game.PutFloat(kFilterTitleWidth, 300.0f);
    // The message dialog: its task class and the formats of its message and
    // prompt.
    PutTaskClass(game, kMessageDialogDescriptor, kStartMessageDialog, kUpdateMessageDialog, 0);
    game.PutText(kDialogPromptMeasureFormat, "%s");
    game.PutText(kDialogMessageFormat, "%s");
    game.PutText(kDialogPromptFormat, "%s");
    game.Note(
        "image: the leaderboard browser's task class (start, update, end) and listener class (slot 1 the online "
        "events), the leaderboard screen's base and derived task classes (update, end; the derived one's sixth word "
        "the row drawer) and listener class (slot 0 its deleting destructor), the three boards' view ids (2, 6, 5), "
        "each board's column samples (rank, name, rating), the screen's formats, the table's size and the titles' "
        "places; the message dialog's task class (start, update) and its formats; the texts of the browser's "
        "heading, prompts, boards, filters, columns, loading and empty table, and two notices");
}

}  // namespace fixture
