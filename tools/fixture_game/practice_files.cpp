// The practice and viewer menus in the fixture game. Each is a menu page of
// the screen stack (a screen descriptor at the page's place in the image, its
// rows and their item records in the fixture's own stretch): practice's
// scene kind 3 picks screen set 6, whose page its pause opens over the fight;
// the viewer's scene kind picks set 9, whose page the viewer opens itself.
// Also the handler of the viewer's scene state and the availability the
// computer's own draw of a character reads.
#include "tools/fixture_game/practice_files.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/flow/practice/practice_mode.h"
#include "game/flow/scene_records.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/pause_files.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

namespace fe = ::game::frontend;

// Routines the rows name, by their console addresses: the move list screen's
// start (both records to their menu state) and its update, the handler of
// the dummy's hit counter option, and the front end's exit request.
constexpr uint32_t kResetMoveListStates = 0x82108AC8;
constexpr uint32_t kRunMoveListTask = 0x8210CC28;
constexpr uint32_t kChooseHitCountOption = 0x82107850;
constexpr uint32_t kRequestFrontEndExit = 0x821D4968;
// The front end's host task (its start spawns the notice of the front end's
// current entry; it ends when the notice does).
constexpr uint32_t kStartMenuHost = 0x821D91D8, kUpdateMenuHost = 0x821D9210, kEndMenuHost = 0x821D9270;

// Action codes of a row (what its confirm does to the page): 2 closes it, 7
// suspends it under the task the row starts (the move list resumes it).
constexpr uint32_t kActionNone = 0, kActionClose = 2, kActionSuspend = 7;
// A row the character filter keeps (any availability but 0 and 6).
constexpr uint32_t kRowAvailable = 1;

// Labels, by their place past kPracticeLabelBase.
enum Label : uint32_t {
    kPracticeTitle = 0,
    kMoveListLabel,
    kHitCountLabel,
    kExitLabel,
    kViewerTitle,
    kProfileLabel,
    kStageLabel,
    kVoicesLabel,
    kFreeLookLabel,
    kLeaveLabel,
    kDummyLabel,
    kDummyPadLabel,
    kDummyControlLabel,
    kNoticeLabel,
};
constexpr uint32_t LabelId(Label l) { return kPracticeLabelBase + l; }

// The page's panel: anchored a little left of the screen's middle, four rows
// high; it opens and closes at once (open kind 2, close kind 4), takes the
// controlling pad's input and keeps its cursor from one opening to the next.
Bytes Page(uint32_t title, uint32_t entries, int32_t rows) {
    Bytes d(sizeof(fe::ScreenDescriptor), 0);
    SetBe32(d, offsetof(fe::ScreenDescriptor, titleText), title);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorX), 440.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorY), 260.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, width), 400.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, height), 40.0f * static_cast<float>(rows));
    SetBe32(d, offsetof(fe::ScreenDescriptor, entries), entries);
    SetBe32(d, offsetof(fe::ScreenDescriptor, rowCount), static_cast<uint32_t>(rows));
    SetBe32(d, offsetof(fe::ScreenDescriptor, inputEnableValue), 1);
    SetBe32(d, offsetof(fe::ScreenDescriptor, flags), fe::kPageStartAtRemembered);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openKind), 2);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeKind), 4);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openFrames), 8);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeFrames), 8);
    return d;
}

struct Row {
    uint32_t kind;
    uint32_t item;
    Label label;
};

// The rows, then the end row.
Bytes Rows(const std::vector<Row>& rows) {
    Bytes b((rows.size() + 1) * sizeof(fe::MenuEntry), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t at = i * sizeof(fe::MenuEntry);
        SetBe32(b, at + offsetof(fe::MenuEntry, kind), rows[i].kind);
        SetBe32(b, at + offsetof(fe::MenuEntry, item), rows[i].item);
        SetBe32(b, at + offsetof(fe::MenuEntry, text), LabelId(rows[i].label));
        SetBe32(b, at + offsetof(fe::MenuEntry, availability), kRowAvailable);
    }
    SetBe32(b, rows.size() * sizeof(fe::MenuEntry) + offsetof(fe::MenuEntry, kind), fe::kRowEnd);
    return b;
}

// A routine row's item: the routine it calls (no argument) and its action.
uint32_t CallItem(FixtureGame& game, uint32_t routine, uint32_t action) {
    Bytes item(sizeof(fe::MenuCallItem), 0);
    SetBe32(item, offsetof(fe::MenuCallItem, routine), routine);
    SetBe32(item, offsetof(fe::MenuCallItem, action), action);
    return game.Place(item, 4);
}

// A switch row's item: a 32-bit variable, read before each step (flag 0x8).
uint32_t SwitchItem(FixtureGame& game, uint32_t variable) {
    Bytes item(sizeof(fe::MenuValueItem), 0);
    SetBe32(item, offsetof(fe::MenuValueItem, variable), variable);
    SetBe32(item, offsetof(fe::MenuValueItem, type), 4);
    SetBe32(item, offsetof(fe::MenuValueItem, flags), 0x8);
    return game.Place(item, 4);
}

// A task row's item: the task's start, update and end routines and its name.
uint32_t TaskItem(FixtureGame& game, uint32_t start, uint32_t update, uint32_t action, const char* name,
                  uint32_t end = 0) {
    Bytes item(sizeof(fe::MenuTaskItem), 0);
    SetBe32(item, offsetof(fe::MenuTaskItem, start), start);
    SetBe32(item, offsetof(fe::MenuTaskItem, update), update);
    SetBe32(item, offsetof(fe::MenuTaskItem, end), end);
    SetBe32(item, offsetof(fe::MenuTaskItem, action), action);
    for (size_t i = 0; name[i] != 0 && i + 1 < sizeof(fe::MenuTaskItem::name); ++i)
        item[offsetof(fe::MenuTaskItem, name) + i] = static_cast<uint8_t>(name[i]);
    return game.Place(item, 4);
}

void AddPracticeMenu(FixtureGame& game) {
    const DummyPages dummy = AddDummyPages(game);
    const std::vector<Row> rows = {
        {fe::kRowTask, TaskItem(game, kResetMoveListStates, kRunMoveListTask, kActionSuspend, "MOVELIST"),
         kMoveListLabel},
        {fe::kRowCall, CallItem(game, kChooseHitCountOption, kActionNone), kHitCountLabel},
        {fe::kRowCall, CallItem(game, kRequestFrontEndExit, kActionNone), kExitLabel},
        {fe::kRowSubPage, dummy.modes, kDummyLabel},
        {fe::kRowSubPage, dummy.pads, kDummyPadLabel},
        {fe::kRowSwitch,
         SwitchItem(game, ::game::flow::kPracticeModeStateAddress +
                              static_cast<uint32_t>(offsetof(::game::flow::PracticeModeState, controlMode))),
         kDummyControlLabel},
        {fe::kRowTask, TaskItem(game, kStartMenuHost, kUpdateMenuHost, kActionNone, "MENUHOST", kEndMenuHost),
         kNoticeLabel},
    };
    static_assert(kPracticeMenuRows == 7);
    const uint32_t entries = game.Place(Rows(rows), 4);
    game.PutBytes(fe::kPage6Screen, Page(LabelId(kPracticeTitle), entries, kPracticeMenuRows));
    game.Note(
        "image: the practice mode's pause menu (the menu page of screen set 6, which practice's scene kind 3 "
        "picks): MOVE LIST (a task row: the move list screen's start and update, the menu suspended under it), HIT "
        "COUNT (the dummy's action option 26, its hits counted; the row's handler closes the menu), EXIT (the "
        "front end's exit request: mode 16, then the title), DUMMY and DUMMY'S PAD (sub-pages: the dummy's control "
        "modes and the pads that may take it over) and DUMMY CONTROL (a switch of practice's requested control mode: 0 "
        "the dummy's action option, 1 the computer's level) and NOTICE (a task row: the front end's host task, whose "
        "start "
        "spawns the notice of the front end's current entry and which ends with it); the panel opens and closes at "
        "once and keeps its cursor");
}

// The practice readouts' values the practice mode alone reads: the combo's
// damage readout sums a combo's hits up to its cap.
constexpr float kComboDamageCap = 999.0f;

void AddPracticeValues(FixtureGame& game) {
    game.PutFloat(::game::image::kComboCap, kComboDamageCap);
    game.Note("image: the practice mode's combo damage readout, summed up to 999");
}

void AddViewerMenu(FixtureGame& game) {
    const Label labels[kViewerMenuRows] = {kProfileLabel, kStageLabel, kVoicesLabel, kFreeLookLabel, kLeaveLabel};
    std::vector<Row> rows;
    for (int32_t k = 1; k <= kViewerMenuRows; ++k) {
        const uint32_t routine = PlaceholderAddress("game::fight::ChooseViewerItem" + std::to_string(k));
        rows.push_back({fe::kRowCall, CallItem(game, routine, kActionClose), labels[k - 1]});
    }
    const uint32_t entries = game.Place(Rows(rows), 4);
    game.PutBytes(fe::kPage9Screen, Page(LabelId(kViewerTitle), entries, kViewerMenuRows));
    game.Note(
        "image: the character viewer's menu (the menu page of screen set 9, which the viewer's scene kind picks): "
        "PROFILE, STAGE, VOICES, FREE LOOK and LEAVE, each row the viewer's item callback of its page (items 1..5) "
        "and closing the menu");
}

// The viewer's scene state (23, the first state of game mode 15): its
// handler, the viewer's own.
void AddViewerHandler(FixtureGame& game) {
    game.Put32(::game::flow::kSceneStateHandlerTableAddress +
                   4 * static_cast<uint32_t>(::game::flow::kSceneStateCharacterViewer),
               PlaceholderAddress("game::flow::RunCharacterViewer"));
    game.Note("image: the scene states' handler table: 23 the character viewer");
}

// The characters the computer draws for itself (the watch and sparring
// opponents): availability column 1 of every fixture character, in both
// tables.
void AddComputerDraws(FixtureGame& game) {
    using namespace ::game::fight;
    std::string ids;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        if (!c.drawn) continue;
        for (uint32_t table : {kAvailabilityTableAddress, kAlternateAvailabilityTableAddress})
            game.Put8(table + static_cast<uint32_t>(kAvailabilityColumns * c.id + 1), 1);
        ids += (ids.empty() ? "" : ", ") + std::to_string(c.id);
    }
    game.Note("image: the characters the computer draws for its own side (availability column 1): " + ids);
}

// The showcase (game mode 9): the characters it offers (availability column
// 3, which the showcase's grid and its character scene read), and the
// handler of its first scene state (22): the character scene handler of the
// fighter skeleton's services, which starts a fighter's scene and gives the
// fighters back to the selection.
void AddShowcase(FixtureGame& game) {
    using namespace ::game::fight;
    std::string ids;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        if (!c.drawn) continue;
        for (uint32_t table : {kAvailabilityTableAddress, kAlternateAvailabilityTableAddress})
            game.Put8(table + static_cast<uint32_t>(kAvailabilityColumns * c.id + kShowcaseColumn), 1);
        ids += (ids.empty() ? "" : ", ") + std::to_string(c.id);
    }
    game.Note("image: the characters the showcase offers (availability column 3): " + ids);
    game.Put32(
        ::game::flow::kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(::game::flow::kSceneStateShowcase),
        kShowcaseSceneHandler);
    game.Note("image: the scene states' handler table: 22 the showcase's character scene");
}

}  // namespace

const std::vector<NamedText>& PracticeTexts() {
    static const std::vector<NamedText> texts = {
        {LabelId(kPracticeTitle), "PRACTICE"},
        {LabelId(kMoveListLabel), "MOVE LIST"},
        {LabelId(kHitCountLabel), "HIT COUNT"},
        {LabelId(kExitLabel), "EXIT"},
        {LabelId(kViewerTitle), "VIEWER"},
        {LabelId(kProfileLabel), "PROFILE"},
        {LabelId(kStageLabel), "STAGE"},
        {LabelId(kVoicesLabel), "VOICES"},
        {LabelId(kFreeLookLabel), "FREE LOOK"},
        {LabelId(kLeaveLabel), "LEAVE"},
        {LabelId(kDummyLabel), "DUMMY"},
        {LabelId(kDummyPadLabel), "DUMMY'S PAD"},
        {LabelId(kDummyControlLabel), "DUMMY CONTROL"},
        {LabelId(kNoticeLabel), "NOTICE"},
    };
    return texts;
}

void AddPracticeFiles(FixtureGame& game) {
    AddPracticeMenu(game);
    AddPracticeValues(game);
    AddViewerMenu(game);
    AddViewerHandler(game);
    AddComputerDraws(game);
    AddShowcase(game);
    std::string labels;
    for (const NamedText& t : PracticeTexts()) labels += std::string(labels.empty() ? "" : ", ") + "\"" + t.text + "\"";
    game.Note("main text file: the practice and viewer menus' labels (kind 1): " + labels);
}

}  // namespace fixture
