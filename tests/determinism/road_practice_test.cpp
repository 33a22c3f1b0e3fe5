// The practice and watching roads on the fixture game, from the image's entry
// point: practice with its pause menu, its move list and its hit markers, left
// for the title; the character viewer with its pages and its free look, left
// for the selection; a watched bout to its outcome; sparring up to its stage
// list; and the showcase up to its own scene state. Each road runs twice at once, one run per heap and stack fill,
// each in a process of its own, shared by its suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/flow/move_list/move_list_screen.h"
#include "game/flow/practice/practice_mode.h"
#include "game/flow/viewer/character_viewer.h"
#include "game/flow/scene_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tests/determinism/image_file.h"
#include "tools/fixture_game/practice_files.h"
#include "tools/fixture_game/viewer_files.h"

namespace practice_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;

constexpr uint32_t kMaxFrames = 6'000;
constexpr uint32_t kMaxSteps = 48;
constexpr uint32_t kMaxSceneStates = 48;
constexpr uint32_t kMaxBouts = 4;
constexpr uint32_t kMaxRounds = 4;
constexpr uint32_t kMaxNotes = 40;
constexpr uint32_t kNoteChars = 200;
constexpr int kFills[2] = {0xA5, 0x5A};

struct BoutSeen {
    int32_t characters[2] = {-1, -1};
    bool computer[2] = {false, false};
    int32_t gameMode = 0;
    int32_t rounds[kMaxRounds] = {};
    uint32_t roundCount = 0;
    int32_t outcome = 0;
};

// What a child hands back (each frame's hash cut to its low 32 bits: the
// result goes through a pipe in one piece).
struct RoadSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[160] = {};
    uint32_t frames = 0;
    uint32_t hashes[kMaxFrames] = {};
    int32_t modes[kMaxSteps] = {};
    uint32_t modeCount = 0;
    int32_t sceneStates[kMaxSceneStates] = {};
    uint32_t sceneStateCount = 0;
    int32_t selectionStates[kMaxSteps] = {};
    uint32_t selectionStateCount = 0;
    BoutSeen bouts[kMaxBouts];
    uint32_t boutCount = 0;
    char notes[kMaxNotes][kNoteChars] = {};
    uint32_t noteFrames[kMaxNotes] = {};
    uint32_t noteCount = 0;
    int32_t gameMode = -1;
};

RoadSeen RunPracticeRoad(const char* name, int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = name;
    run.roadToEnd = true;
    run.frames = kMaxFrames;
    run.world.fillByte = fill;
    run.marks = {static_cast<uint8_t>(kFills[0]), static_cast<uint8_t>(kFills[1])};
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    s.ran = road.ran;
    s.reachedEnd = road.reachedEnd;
    road.failure.copy(s.failure, sizeof s.failure - 1);
    s.frames = static_cast<uint32_t>(std::min<size_t>(road.hashes.size(), kMaxFrames));
    for (uint32_t f = 0; f < s.frames; ++f) s.hashes[f] = static_cast<uint32_t>(road.hashes[f]);
    s.modeCount = static_cast<uint32_t>(std::min<size_t>(road.modes.size(), kMaxSteps));
    for (uint32_t i = 0; i < s.modeCount; ++i) s.modes[i] = road.modes[i].value;
    s.sceneStateCount = static_cast<uint32_t>(std::min<size_t>(road.sceneStates.size(), kMaxSceneStates));
    for (uint32_t i = 0; i < s.sceneStateCount; ++i) s.sceneStates[i] = road.sceneStates[i].value;
    s.selectionStateCount = static_cast<uint32_t>(std::min<size_t>(road.selectionStates.size(), kMaxSteps));
    for (uint32_t i = 0; i < s.selectionStateCount; ++i) s.selectionStates[i] = road.selectionStates[i].value;
    s.boutCount = static_cast<uint32_t>(std::min<size_t>(road.bouts.size(), kMaxBouts));
    for (uint32_t i = 0; i < s.boutCount; ++i) {
        const matchrun::RoadBout& b = road.bouts[i];
        BoutSeen& seen = s.bouts[i];
        seen.gameMode = b.gameMode;
        for (int k = 0; k < 2; ++k) {
            seen.characters[k] = b.characters[k];
            seen.computer[k] = b.computer[k];
        }
        seen.roundCount = static_cast<uint32_t>(std::min<size_t>(b.rounds.size(), kMaxRounds));
        std::copy(b.rounds.begin(), b.rounds.begin() + seen.roundCount, seen.rounds);
        seen.outcome = b.outcome;
    }
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) {
        road.notes[i].second.copy(s.notes[i], kNoteChars - 1);
        s.noteFrames[i] = road.notes[i].first;
    }
    s.gameMode = road.gameMode;
    return s;
}

// The road `name` with both fills at once, in processes of their own.
std::vector<RoadSeen> RunWithBothFills(const char* name) {
    std::vector<std::function<RoadSeen()>> runs;
    for (int fill : kFills) runs.push_back([name, fill] { return RunPracticeRoad(name, fill); });
    return guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 240);
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<int32_t> SceneStates(const RoadSeen& s) { return {s.sceneStates, s.sceneStates + s.sceneStateCount}; }
std::vector<int32_t> SelectionStates(const RoadSeen& s) {
    return {s.selectionStates, s.selectionStates + s.selectionStateCount};
}
std::vector<std::string> Notes(const RoadSeen& s) {
    std::vector<std::string> notes;
    for (uint32_t i = 0; i < s.noteCount; ++i) notes.emplace_back(s.notes[i]);
    return notes;
}
bool StartsWith(const std::string& line, const std::string& text) { return line.compare(0, text.size(), text) == 0; }
// The notes beginning with each of `texts`, in that order (others between them).
testing::AssertionResult NotedInOrder(const RoadSeen& s, const std::vector<std::string>& texts) {
    const std::vector<std::string> notes = Notes(s);
    size_t at = 0;
    for (const std::string& t : texts) {
        while (at < notes.size() && !StartsWith(notes[at], t)) ++at;
        if (at == notes.size()) return testing::AssertionFailure() << "no note \"" << t << "\" in its place";
        ++at;
    }
    return testing::AssertionSuccess();
}
// The first note beginning with `text`, or empty.
std::string NoteOf(const RoadSeen& s, const std::string& text) {
    for (const std::string& n : Notes(s))
        if (StartsWith(n, text)) return n;
    return {};
}
// The number after `key` in `line` (e.g. "page " in "... page 2, ..."), or -1.
double NumberAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + key.size());
}

// Both fills' roads: one hash stream all the way, the same steps.
void ExpectTheFillsAgree(const RoadSeen& a, const RoadSeen& b) {
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Modes(a), Modes(b));
    EXPECT_EQ(SceneStates(a), SceneStates(b));
    EXPECT_EQ(Notes(a), Notes(b));
}

const std::vector<int32_t> kToTheMatch = {
    flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup, flow::kFlowModeDefaultA,
    flow::kFlowModeTitle,    flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,    flow::kFlowModeMatch};
std::vector<int32_t> ToTheMatchThen(std::vector<int32_t> more) {
    std::vector<int32_t> modes = kToTheMatch;
    modes.insert(modes.end(), more.begin(), more.end());
    return modes;
}

// ---- what the fixture's data says ---------------------------------------------------------

const fixture_image::ImageFile& FixtureImage() {
    static const fixture_image::ImageFile image = [] {
        fixture_image::ImageFile i;
        EXPECT_TRUE(i.Load(std::filesystem::path(matchrun::DefaultDataFolder()) / "default.xex"));
        return i;
    }();
    return image;
}

struct RowSeen {
    uint32_t kind, item, text;
};
std::vector<RowSeen> RowsOf(GuestAddress page) {
    const fixture_image::ImageFile& image = FixtureImage();
    std::vector<RowSeen> rows;
    const GuestAddress entries = image.Word(page + offsetof(fe::ScreenDescriptor, entries));
    for (uint32_t r = 0; r < 16; ++r) {
        const GuestAddress e = entries + r * sizeof(fe::MenuEntry);
        const uint32_t kind = image.Word(e + offsetof(fe::MenuEntry, kind));
        if (kind == fe::kRowEnd) break;
        rows.push_back(
            {kind, image.Word(e + offsetof(fe::MenuEntry, item)), image.Word(e + offsetof(fe::MenuEntry, text))});
    }
    return rows;
}

// The practice pause menu (the page screen set 6 gives while the game mode's
// set A is on) holds the move list's task row, whose routines are the move
// list screen's start and update and whose action suspends the menu under
// it, the hit counter's row and the exit's, in that order; its panel takes
// the pad's input.
TEST(PracticeRoadData, ThePracticeMenuNamesTheMoveListScreenTheHitCounterAndTheExit) {
    const fixture_image::ImageFile& image = FixtureImage();
    EXPECT_EQ(image.Word(fe::kPage6Screen + offsetof(fe::ScreenDescriptor, inputEnableValue)), 1u);
    const std::vector<RowSeen> rows = RowsOf(fe::kPage6Screen);
    ASSERT_EQ(rows.size(), static_cast<size_t>(fixture::kPracticeMenuRows));
    const RowSeen& list = rows[fixture::kPracticeMoveListRow];
    EXPECT_EQ(list.kind, fe::kRowTask);
    EXPECT_EQ(image.Word(list.item + offsetof(fe::MenuTaskItem, start)),
              GUEST_ADDRESS_OF(game::flow::ResetMoveListStates));
    EXPECT_EQ(image.Word(list.item + offsetof(fe::MenuTaskItem, update)),
              GUEST_ADDRESS_OF(game::flow::RunMoveListTask));
    EXPECT_EQ(image.Word(list.item + offsetof(fe::MenuTaskItem, action)), 7u) << "the menu suspended under it";
    const RowSeen& count = rows[fixture::kPracticeHitCountRow];
    EXPECT_EQ(count.kind, fe::kRowCall);
    EXPECT_EQ(image.Word(count.item + offsetof(fe::MenuCallItem, routine)), GUEST_ADDRESS_OF(fe::ChooseModeEntry26));
    const RowSeen& exit = rows[fixture::kPracticeExitRow];
    EXPECT_EQ(exit.kind, fe::kRowCall);
    EXPECT_EQ(image.Word(exit.item + offsetof(fe::MenuCallItem, routine)), GUEST_ADDRESS_OF(flow::RaiseModeFlowEvent2));
    for (const RowSeen& r : rows) EXPECT_NE(r.text & 0xFFFFu, 0u) << "each row has its label";
}

// The viewer's menu (screen set 9) names the viewer's five item callbacks in
// order, each closing the menu; the viewer's scene state has the viewer's
// handler; the viewer's values block holds the free look's rates.
TEST(PracticeRoadData, TheViewersMenuHandlerAndValuesAreTheViewers) {
    const fixture_image::ImageFile& image = FixtureImage();
    const std::vector<RowSeen> rows = RowsOf(fe::kPage9Screen);
    ASSERT_EQ(rows.size(), static_cast<size_t>(fixture::kViewerMenuRows));
    const GuestAddress items[] = {
        GUEST_ADDRESS_OF(game::flow::ChooseViewerItem1), GUEST_ADDRESS_OF(game::flow::ChooseViewerItem2),
        GUEST_ADDRESS_OF(game::flow::ChooseViewerItem3), GUEST_ADDRESS_OF(game::flow::ChooseViewerItem4),
        GUEST_ADDRESS_OF(game::flow::ChooseViewerItem5)};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rows[i].kind, fe::kRowCall);
        EXPECT_EQ(image.Word(rows[i].item + offsetof(fe::MenuCallItem, routine)), items[i]);
        EXPECT_EQ(image.Word(rows[i].item + offsetof(fe::MenuCallItem, action)), 2u) << "the menu closes";
    }
    EXPECT_EQ(
        image.Word(flow::kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(flow::kSceneStateCharacterViewer)),
        GUEST_ADDRESS_OF(game::flow::RunCharacterViewer));
    EXPECT_EQ(image.Word(fixture::kViewerValuesAddress), fixture::kViewerValuesMagic);
    EXPECT_EQ(image.Word(fixture::kViewerValuesAddress + 4), sizeof(game::flow::ViewerPagesImageData));
    EXPECT_EQ(image.Word(fixture::kViewerValuesAddress + 8), sizeof(game::flow::ViewerFreeLookImageData));
    const GuestAddress look =
        fixture::kViewerValuesAddress + fixture::kViewerValuesHeader + sizeof(game::flow::ViewerPagesImageData);
    const uint32_t yaw = image.Word(look + offsetof(game::flow::ViewerFreeLookImageData, yawRate));
    float rate;
    std::memcpy(&rate, &yaw, 4);
    EXPECT_EQ(rate, fixture::kFreeLookYawRate);
}

// The showcase offers every fixture character (availability column 3, in
// both tables), and its scene state has the character scene handler of the
// fighter skeleton's services.
TEST(PracticeRoadData, TheShowcaseOffersTheFixtureCharactersAndHasItsSceneHandler) {
    const fixture_image::ImageFile& image = FixtureImage();
    for (int id : {3, 4, 6, 10, 5, 7, 8, 9, 19, 23})
        for (GuestAddress table :
             {game::fight::kAvailabilityTableAddress, game::fight::kAlternateAvailabilityTableAddress})
            EXPECT_EQ(image.Byte(table + static_cast<uint32_t>(game::fight::kAvailabilityColumns * id +
                                                               fixture::kShowcaseColumn)),
                      1u)
                << id;
    EXPECT_EQ(image.Word(flow::kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(flow::kSceneStateShowcase)),
              fixture::kShowcaseSceneHandler);
}

// The stand-in character (the one a side gets whose character is not
// available) is a fixture fighter, and the computer may draw every fixture
// character for itself (availability column 1).
TEST(PracticeRoadData, TheStandInIsAFixtureFighterAndTheComputerDrawsTheFixtureCharacters) {
    const fixture_image::ImageFile& image = FixtureImage();
    using game::fight::CharacterInfoRecord;
    // The grid's three, the course's opponents, and the stand-in.
    for (int id : {3, 4, 6, 10, 5, 7, 8, 9, 19, 23}) {
        const GuestAddress info =
            game::fight::kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * static_cast<uint32_t>(id);
        EXPECT_NE(image.Word(info + offsetof(CharacterInfoRecord, present)), 0u) << id;
        for (GuestAddress table :
             {game::fight::kAvailabilityTableAddress, game::fight::kAlternateAvailabilityTableAddress}) {
            const GuestAddress row = table + static_cast<uint32_t>(game::fight::kAvailabilityColumns * id);
            EXPECT_EQ(image.Byte(row), 1u) << id;
            EXPECT_EQ(image.Byte(row + 1), 1u) << id;
        }
    }
}

// ---- practice ------------------------------------------------------------------------------

class PracticeRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runs_ = new std::vector<RoadSeen>(RunWithBothFills("practice")); }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* PracticeRoad::runs_ = nullptr;

// The hub's practice entry: the selection (side 1 chooses both sides and
// the stage), the match from its round start (practice has no bout opening)
// with the dummy the computer's, and, after the exit, the front end's mode 16
// and the title.
TEST_F(PracticeRoad, TheHubsPracticeEntryLeadsIntoTheFightAndTheExitBackToTheTitle) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_STREQ(a.failure, "");
    EXPECT_EQ(Modes(a), ToTheMatchThen({flow::kFlowModeFrontEnd, flow::kFlowModeTitle}));
    EXPECT_EQ(SelectionStates(a), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 8}));
    EXPECT_EQ(SceneStates(a), (std::vector<int32_t>{flow::kSceneStateIdle, flow::kSceneStateRoundStart,
                                                    flow::kSceneStateFight, flow::kSceneStateIdle}));
    ASSERT_EQ(a.boutCount, 1u);
    EXPECT_EQ(a.bouts[0].gameMode, flow::kGameModePractice);
    EXPECT_FALSE(a.bouts[0].computer[0]);
    EXPECT_TRUE(a.bouts[0].computer[1]) << "the dummy is the computer's";
    EXPECT_EQ(a.bouts[0].roundCount, 0u) << "practice has no time-up and no decision";
}

// The fight: hits on the dummy with their readout, the hit markers' holder
// started; then the pause menu twice (the hit counter's row, the move list's
// row) and the exit's row; the move list opens over the suspended menu,
// turns two pages and a row with the pad, demonstrates the row's move (the
// computer plays it on side 1's fighter through its set-up sequences, until
// back stops it), and closes back into the menu.
TEST_F(PracticeRoad, TheMenuOpensTheHitCounterAndTheMoveListWhosePagesTurnAndWhoseMoveIsShownThenTheExit) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(NotedInOrder(a, {"practice: the hit markers start", "practice: the pause menu opens",
                                 "practice: the menu's row 1 (HIT COUNT) is chosen", "practice: the pause menu closes",
                                 "practice: the dummy's action option 26", "practice: the pause menu opens",
                                 "practice: the menu's row 0 (MOVE LIST) is chosen", "practice: the move list opens",
                                 "practice: the move list demonstrates", "practice: the move list closes",
                                 "practice: the menu's row 2 (EXIT) is chosen"}));
    const std::string shown = NoteOf(a, "practice: the move list demonstrates");
    EXPECT_EQ(NumberAfter(shown, "page "), 2.0) << shown;
    EXPECT_EQ(NumberAfter(shown, "row "), 1.0) << shown;
    const std::string hit = NoteOf(a, "practice: the first hit on the dummy");
    EXPECT_GT(NumberAfter(hit, "readout "), 0.0) << hit;
    double combos = -1;
    for (const std::string& n : Notes(a))
        if (n.find(" combos on the dummy so far, ") != std::string::npos) combos = NumberAfter(n, "practice: ");
    EXPECT_GT(combos, 0.0) << "combos landed before the pause";
    const std::string opened = NoteOf(a, "practice: the move list opens");
    EXPECT_EQ(NumberAfter(opened, "page "), 0.0) << opened;
    const std::string closed = NoteOf(a, "practice: the move list closes");
    EXPECT_EQ(NumberAfter(closed, "on page "), 2.0) << closed;
    EXPECT_EQ(NumberAfter(closed, "row "), 1.0) << closed;
    EXPECT_EQ(NumberAfter(closed, "extra page "), 0.0) << closed;
}

TEST_F(PracticeRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

// ---- the character viewer ------------------------------------------------------------------

class ViewerRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runs_ = new std::vector<RoadSeen>(RunWithBothFills("viewer")); }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* ViewerRoad::runs_ = nullptr;

// The hub's viewer entry: side 1 alone on the selection (no stage list: the
// stage is the character's home), the viewer's own scene state, and its last
// item back to the selection.
TEST_F(ViewerRoad, TheHubsViewerEntryLeadsIntoTheViewerAndItsLastItemBackToTheSelection) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), ToTheMatchThen({flow::kFlowModeSelection}));
    EXPECT_EQ(std::vector<int32_t>(a.selectionStates, a.selectionStates + std::min(a.selectionStateCount, 5u)),
              (std::vector<int32_t>{0, 1, 2, 3, 8}));
    EXPECT_EQ(SceneStates(a),
              (std::vector<int32_t>{flow::kSceneStateIdle, flow::kSceneStateCharacterViewer, flow::kSceneStateIdle}));
    EXPECT_EQ(a.gameMode, flow::kGameModeViewer);
}

// The menu opens at the viewer's frame 10 and again after each page; each
// of the four pages opens its window, and back closes it; the free look
// turns the camera with the stick (yaw up by its rate a frame, pitch within
// its bound); the fifth item leaves.
TEST_F(ViewerRoad, EachPageOpensFromTheMenuAndTheFreeLookTurnsTheCamera) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(NotedInOrder(
        a, {"viewer: the menu opens", "viewer: the menu's item 1 is chosen", "viewer: the character's text is open",
            "viewer: back from the character's text", "viewer: the menu opens", "viewer: the menu's item 2 is chosen",
            "viewer: the stage's text is open", "viewer: back from the stage's text", "viewer: the menu opens",
            "viewer: the menu's item 3 is chosen", "viewer: the voice list is open", "viewer: back from the voice list",
            "viewer: the menu opens", "viewer: the menu's item 4 is chosen", "viewer: the free look is open",
            "viewer: the free look turned the camera", "viewer: back from the free look", "viewer: the menu opens",
            "viewer: the menu's item 5 is chosen"}));
    const std::string before = NoteOf(a, "viewer: the free look is open");
    const std::string after = NoteOf(a, "viewer: the free look turned the camera");
    const double yaw0 = NumberAfter(before, "yaw "), yaw1 = NumberAfter(after, "yaw ");
    EXPECT_GT(yaw1 - yaw0, 0.25) << before << " / " << after;
    EXPECT_LE(NumberAfter(after, "pitch "), fixture::kFreeLookPitchBound + 1e-3) << after;
}

TEST_F(ViewerRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

// ---- the computer against the computer ---------------------------------------------------

class WatchRoads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        watch_ = new std::vector<RoadSeen>(RunWithBothFills("watch"));
        sparring_ = new std::vector<RoadSeen>(RunWithBothFills("sparring"));
    }
    static void TearDownTestSuite() {
        delete watch_;
        delete sparring_;
        watch_ = sparring_ = nullptr;
    }
    static std::vector<RoadSeen>* watch_;
    static std::vector<RoadSeen>* sparring_;
};
std::vector<RoadSeen>* WatchRoads::watch_ = nullptr;
std::vector<RoadSeen>* WatchRoads::sparring_ = nullptr;

// A watched bout: side 1's fighter against the stand-in (character 23, the
// computer's side), nobody pressing on side 1; every round runs to the clock
// (a time-up decided by life, or drawn), the match ends on watch's outcome
// (16) and the continuation rule (kind 0) asks for the selection again.
TEST_F(WatchRoads, AWatchedBoutRunsToItsOutcomeOnTheClockAndTheSelection) {
    const RoadSeen& a = (*watch_)[0];
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), ToTheMatchThen({flow::kFlowModeSelection}));
    EXPECT_EQ(a.gameMode, flow::kGameModeWatch);
    ASSERT_EQ(a.boutCount, 1u);
    const BoutSeen& b = a.bouts[0];
    EXPECT_EQ(b.characters[1], 23);
    EXPECT_TRUE(b.computer[1]);
    EXPECT_FALSE(b.computer[0]);
    EXPECT_GE(b.roundCount, 2u);
    for (uint32_t r = 0; r < b.roundCount; ++r)
        EXPECT_TRUE(b.rounds[r] == flow::kRoundResultTimeUp || b.rounds[r] == flow::kRoundResultDrawTimeUp)
            << "round " << r + 1 << ": " << b.rounds[r];
    EXPECT_EQ(b.outcome, 16);
    EXPECT_TRUE(NotedInOrder(a, {"watch: the bout's outcome 16, the next bout by the continuation rule (kind 0)"}));
}

// Sparring: side 1 chooses, the selection opens its stage list for the side
// the single player does not hold, the computer's, and waits there.
TEST_F(WatchRoads, SparringsStageListWaitsForTheComputersSide) {
    const RoadSeen& a = (*sparring_)[0];
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(SelectionStates(a), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(a.gameMode, flow::kGameModeSparring);
    EXPECT_TRUE(NotedInOrder(a, {"sparring: the stage list waits for side 2, control kind 1"}));
}

TEST_F(WatchRoads, TwoFillsHashAlikeEveryFrame) {
    ExpectTheFillsAgree((*watch_)[0], (*watch_)[1]);
    ExpectTheFillsAgree((*sparring_)[0], (*sparring_)[1]);
}

// ---- the showcase ---------------------------------------------------------------------------

class ShowcaseRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runs_ = new std::vector<RoadSeen>(RunWithBothFills("showcase")); }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* ShowcaseRoad::runs_ = nullptr;

// The hub's showcase entry: side 1 alone on the selection (the characters
// the showcase offers are open to it; no stage list), and the match opening
// on the showcase's own scene state, where it stays while its handler is not
// built.
TEST_F(ShowcaseRoad, TheHubsShowcaseEntryLeadsIntoTheShowcasesSceneState) {
    const RoadSeen& a = (*runs_)[0];
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), kToTheMatch);
    EXPECT_EQ(SelectionStates(a), (std::vector<int32_t>{0, 1, 2, 3, 8}));
    EXPECT_EQ(SceneStates(a), (std::vector<int32_t>{flow::kSceneStateIdle, flow::kSceneStateShowcase}));
    EXPECT_EQ(a.gameMode, flow::kGameModeShowcase);
    ASSERT_EQ(a.boutCount, 1u);
    EXPECT_EQ(a.bouts[0].gameMode, flow::kGameModeShowcase);
    EXPECT_FALSE(a.bouts[0].computer[0]);
    const std::string held = NoteOf(a, "showcase: scene state 22 holds for ");
    EXPECT_EQ(NumberAfter(held, "character "), 3.0) << held;
}

TEST_F(ShowcaseRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

}  // namespace practice_road_testing
