// The selection screen in the fixture game: its mode and the match's in the
// mode table, its host-side values (one fixture block of the image), the
// character grid of the fixture's fighters, the stage list and the screen's
// resident file.
#include "tools/fixture_game/select_files.h"

#include "tools/fixture_game/online_match_files.h"

#include <string>
#include <vector>

#include "game/flow/scene_records.h"
#include "game/fight/motion/pad_input.h"
#include "game/frontend/selection/selection_records.h"
#include "game/frontend/settings/pad_config.h"
#include "tests/game/render/model/par_builder.h"
#include "tests/game/sound/sound_pack_builder.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/option_page_files.h"
#include "tools/fixture_game/screen_files.h"
#include "tools/fixture_game/stage_data.h"

namespace fixture {

namespace {

using game::frontend::IdListRow;
using game::frontend::IdListTable;
using game::frontend::SelectionImageData;
using game::frontend::StageEntryRow;

// The routines the selection's records name, by the addresses the game
// registers them at (a test holds them to the registrations).
constexpr uint32_t kStartMatchSession = 0x82157B18;
constexpr uint32_t kUpdateMatchSession = 0x82157E68;
constexpr uint32_t kStartSelectionScreen = 0x82157FF8;
constexpr uint32_t kEndSelectionScreen = 0x8214D118;
constexpr uint32_t kStartMatchMode = 0x821BA010;
constexpr uint32_t kUpdateSceneTask = 0x821BD6F0;
constexpr uint32_t kReleaseOnlineSceneObjects = 0x821B1510;
// A routine of the front end's or the fight's namespace registered without a
// console address, by its name.
uint32_t Frontend(std::string_view name) { return PlaceholderAddress("game::frontend::" + std::string(name)); }
uint32_t Picker(std::string_view name) { return PlaceholderAddress("game::frontend::" + std::string(name)); }

struct ModeRoutines {
    int32_t mode;
    uint32_t start, update, end;
    const char* name;
};
// The selection's mode task is the match session (its update turns it into
// the match's mode task once the players have chosen); the match's starts
// the match and runs the scene task every frame, and its end releases what the
// match made for the scene (the scene's listener, the players' link pads, the
// online match), so that a selection a match asks for reads the live pads.
constexpr ModeRoutines kSelectionModes[] = {
    {10, kStartMatchSession, kUpdateMatchSession, 0, "the selection"},
    {7, kStartMatchMode, kUpdateSceneTask, kReleaseOnlineSceneObjects, "the match"},
};

Bytes Words(std::initializer_list<uint32_t> words) {
    Writer w;
    for (uint32_t v : words) w.U32(v);
    return w.Take();
}

// A task class: start, update, end and draw routines.
uint32_t Descriptor(FixtureGame& game, uint32_t start, uint32_t update, uint32_t end, uint32_t draw = 0) {
    return game.Place(Words({start, update, end, draw}));
}

uint32_t Text(FixtureGame& game, std::string_view text) {
    Writer w;
    w.Text(text);
    return game.Place(w.Take(), 4);
}

// The grid: row i of the id list is grid cell i. The first cells hold the
// fixture's fighters (one variant each, every variant usable, the images of
// their cell's number), the others no character; each character id leads to
// its row, every other id to row 0.
Bytes IdList() {
    Bytes b(sizeof(IdListTable), 0);
    for (int i = 0; i < game::frontend::kGridCells; ++i) {
        const size_t at = sizeof(IdListRow) * static_cast<size_t>(i);
        const bool character = i < kGridCharacterCount;
        SetBe16(b, at + offsetof(IdListRow, rowId), static_cast<uint16_t>(character ? kGridCharacters[i] : -1));
        SetBe16(b, at + offsetof(IdListRow, variantCount), 1);
        for (int v = 0; v < 8; ++v) b[at + offsetof(IdListRow, firstImages) + v] = static_cast<uint8_t>(i % 8);
        for (int v = 0; v < 18; ++v) b[at + offsetof(IdListRow, secondImages) + v] = static_cast<uint8_t>(8 + i % 8);
        SetBe16(b, at + offsetof(IdListRow, homeStage), 1);
    }
    for (int c = 0; c < kGridCharacterCount; ++c)
        b[offsetof(IdListTable, rowIndex) + static_cast<size_t>(kGridCharacters[c])] = static_cast<uint8_t>(c);
    return b;
}

Bytes StageList() {
    Bytes b(sizeof(StageEntryRow) * kStageListEntries, 0);
    for (int i = 0; i < kStageListEntries; ++i) {
        const size_t at = sizeof(StageEntryRow) * static_cast<size_t>(i);
        SetBe16(b, at + offsetof(StageEntryRow, stageId), static_cast<uint16_t>(i == kStageListEntries - 1 ? -1 : i));
        // The lit stage's entry steps between its two variants (the second
        // the turned stage); every other entry has one.
        const bool turned = i == fixture::stage::kTurnedStage;
        SetBe16(b, at + offsetof(StageEntryRow, variantCount), turned ? fixture::stage::kTurnedVariant + 1 : 1);
        b[at + offsetof(StageEntryRow, sprite)] = static_cast<uint8_t>(16 + i % 8);
        if (turned) {
            b[at + offsetof(StageEntryRow, sprite) + 1] = static_cast<uint8_t>(16 + (i + 1) % 8);
            b[at + offsetof(StageEntryRow, stageVariant) + 1] = static_cast<uint8_t>(fixture::stage::kTurnedVariant);
        }
    }
    return b;
}

// The screen's textures: small squares of their own colour, each under a
// name of its own.
Bytes SelectTextureSet() {
    std::vector<game::render::device_testing::ParEntry> entries;
    for (uint32_t n = 0; n < kSelectTextureCount; ++n) {
        const uint32_t argb = 0xFF000000u | (0x00406080u + n * 0x00050301u);
        entries.push_back({"sel" + std::to_string(100 + n).substr(1) + ".tex", 0, TextureImage(16, 16, argb)});
    }
    return game::render::device_testing::BuildParFile(entries);
}

// The menus' sounds of the screen (the special set): a move, a confirm and a
// back blip.
Bytes SelectSounds() {
    const std::vector<FightSound> sounds = {
        {"cursor move", 880, 880, 0.04f, 0.0f},
        {"confirm", 660, 990, 0.08f, 0.0f},
        {"back", 520, 330, 0.08f, 0.0f},
    };
    return sound_packs::Pack({SoundBlock(sounds, 500)});
}

// The character words: the name of each fixture character, no word for
// the other ids.
uint32_t CharacterWords(FixtureGame& game) {
    constexpr const char* kNames[kGridCharacterCount] = {"Boxer", "Kicker", "Wrestler", "Fencer", "Lancer"};
    std::vector<uint32_t> words(game::text::kCharacterWordCount, 0);
    for (int c = 0; c < kGridCharacterCount; ++c)
        words[static_cast<size_t>(kGridCharacters[c])] = Text(game, kNames[c]);
    Writer w;
    for (uint32_t v : words) w.U32(v);
    return game.Place(w.Take(), 4);
}

// The pads' button mapping. The eight inputs are the face buttons,
// shoulders and triggers in the order the pad records take them (their raw
// bits: A 0x40, B 0x20, X 0x200, Y 0x100, then 0x10, 0x2, 0x4, 0x80); the
// default assignment gives them the button numbers 3, 0, 4, 3, 4, 3, 2, 1,
// whose game bits are: 0 back (0x20), 1 kick (0x100), 2 a shoulder (0x4), 3
// confirm (0x40), 4 jab (0x200). So A confirms, B goes back and X jabs, in
// the menus as in the fight; the d-pad's bits pass through as they are.
// The pad entry object the fight's and the screen's pad pass hand to the
// pad configuration (the image's word names it): its record, no side
// watched, nothing pending.
void AddButtonMapping(FixtureGame& game) {
    const uint32_t masks = game.Place(Words({0x40, 0x20, 0x200, 0x100, 0x10, 0x2, 0x4, 0x80}), 4);
    const uint32_t bits = game.Place(Words({0x20, 0x100, 0x4, 0x40, 0x200}), 4);
    game.Put32(kSelectValuesAddress + kSelectInputMasksOffset, masks);
    game.Put32(kSelectValuesAddress + kSelectOutputBitsOffset, bits);
    game.Put32(kSelectValuesAddress + kSelectOutputCountOffset, 5);
    game.Put32(game::fight::kPlayerPadObjectAddress, game.Place(Bytes(sizeof(game::frontend::PadConfigContext), 0), 4));
    // The pads' configuration presets (group 0, presets 0..2), which a pad's
    // entry applies when its fighter's side is readied: each the default
    // assignment (but preset 1's X, below), vibration on.
    for (int32_t preset = 0; preset < game::frontend::kPresetsPerGroup; ++preset) {
        Bytes record(std::begin(game::text::kDefaultButtonAssignment), std::end(game::text::kDefaultButtonAssignment));
        // Preset 1 gives X the kick (button number 1) in place of the jab.
        if (preset == 1) record[2] = 1;
        record.push_back(static_cast<uint8_t>(preset));
        record.push_back(1);
        game.PutBytes(game::frontend::PadPreset(0, preset).Address(), record);
    }
    // The four pads' active button maps start as the default assignment.
    using game::text::ButtonAssignment;
    for (uint32_t slot = 0; slot < game::text::kButtonAssignmentSlots; ++slot)
        game.PutBytes(
            game::text::kButtonAssignmentsAddress + sizeof(ButtonAssignment) * slot,
            Bytes(std::begin(game::text::kDefaultButtonAssignment), std::end(game::text::kDefaultButtonAssignment)));
    game.Note(
        "image: the pads' button mapping (host-side, in the selection block): A confirms (0x40), B goes back "
        "(0x20), X jabs (0x200), Y confirms too, the other four inputs jab, confirm, give 0x4 and kick (0x100); the "
        "pad "
        "entry object's word names a record of no side watched and nothing pending; the four pads' button maps "
        "and the pad configuration's three presets the default assignment");
}

SelectionImageData ScreenValues(FixtureGame& game) {
    // Value-initialised: its padding zeroed, so the image's bytes are the
    // same in every build and run (the block is copied byte for byte).
    auto d = SelectionImageData();
    d.idListTable = game.Place(IdList());
    d.stageEntryTable = game.Place(StageList());
    d.residentFileNumber = kSelectResidentMember;
    // The labels: the character's name as it stands, within the screen's width.
    d.labelFormat = Text(game, "%s");
    d.labelMaxWidth = 400.0f;
    d.labelBaseScale = 1.0f;
    d.labelRightGap = 8.0f;
    d.labelLeftY = 600.0f;
    d.labelRightY = 600.0f;
    d.labelFadeRate = 0.1f;
    d.labelPulseRate = 0.05f;
    // The screen's task classes (with their draw routines) and their names.
    d.selectionScreenDescriptor = Descriptor(game, kStartSelectionScreen, Frontend("RunSelectionScreen"),
                                             kEndSelectionScreen, Frontend("DrawSelectionScreen"));
    d.selectionScreenName = Text(game, "select");
    d.setUpTaskName = Text(game, "select part");
    d.gridCellDescriptor =
        Descriptor(game, Frontend("StartGridCell"), Frontend("UpdateGridCell"), 0, Frontend("DrawGridCellBadge"));
    d.nameLabelDescriptor =
        Descriptor(game, Frontend("StartValueLabel"), Frontend("UpdateValueLabel"), 0, Frontend("DrawValueLabel"));
    d.sideItemDescriptor =
        Descriptor(game, Frontend("StartSideItem"), Frontend("UpdateSideItem"), 0, Frontend("DrawSideItem"));
    // The stage items are built whole by the set-up; their start only switches
    // on their draw, which marks a new stage and captions the special entries.
    d.stageItemDescriptor = Descriptor(game, Frontend("EnableTaskDraw"), 0, 0, Frontend("DrawStageItem"));
    d.levelSelectorDescriptor =
        Descriptor(game, Frontend("StartSideModePanel"), Frontend("UpdateLevelPanel"), 0, Frontend("DrawLevelPanel"));
    d.promptDescriptor =
        Descriptor(game, Frontend("StartSidePrompt"), Frontend("UpdateSidePrompt"), 0, Frontend("DrawSidePrompt"));
    d.promptName = Text(game, "prompt");
    d.stagePreviewDescriptor =
        Descriptor(game, Frontend("StartStagePreview"), Frontend("UpdateStagePreview"), Frontend("EndStagePreview"));
    d.stagePreviewName = Text(game, "stage preview");
    d.sidePresentationDescriptor =
        Descriptor(game, Frontend("InitSidePresentation"), Frontend("UpdateSidePresentation"), 0);
    // The team modes' member slots (their start makes the highlight and
    // image children) and member count panels (sliding in at once), with
    // their start and update routines.
    d.memberSlotDescriptor = Descriptor(game, Frontend("StartItemSprite"), Frontend("UpdateMemberSlot"), 0,
                                        Frontend("DrawMemberSlotNumber"));
    // The slot's construction writes its class word over the spawn's: the same class.
    d.memberSlotClass = d.memberSlotDescriptor;
    d.countPanelDescriptor =
        Descriptor(game, Frontend("StartSideCountPanel"), Frontend("UpdateCountPanel"), 0, Frontend("DrawCountPanel"));
    // The classes with no routine of their own: the screen's texture holder
    // and the backdrops (the information panel's is AddOptionPagePanels').
    const uint32_t still = Descriptor(game, 0, 0, 0);
    d.texturesTaskDescriptor = still;
    for (uint32_t& b : d.backdropDescriptors) b = still;
    for (uint32_t& n : d.backdropNames) n = Text(game, "backdrop");
    for (uint32_t& n : d.driftNames) n = Text(game, "drift");
    // The stage choice's word (whose owner, the options, keeps it where no
    // address is known): a word of its own, on: a versus match's stage is
    // chosen on the screen.
    d.stageChoiceWord = game.Place(Words({1}), 4);
    // The carousel and the confirmation: a spin-in of twenty frames (a page
    // pressed meanwhile is queued), a quick slide, no delay.
    d.confirmDelayFrames = 0.0f;
    d.spinRate = 0.05f;
    d.spinSpan = 0.25f;
    d.slideRateA = 0.5f;
    d.slideRateB = 0.5f;
    d.slideSnap = 0.01f;
    d.slideReverse = -1.0f;
    d.confirmDelayStep = 0.5f;
    // The views the selection lays out for the match: the full views over the
    // whole 1280 x 720 screen, the two side views over its halves.
    d.viewFullWidth = 1280.0f;
    d.viewFullHeight = 720.0f;
    d.viewCentreX = 640.0f;
    d.viewCentreY = 360.0f;
    d.viewSideWidth = 640.0f;
    d.viewSideCentreX[0] = 320.0f;
    d.viewSideCentreX[1] = 960.0f;
    AddSelectionDrawing(game, d);
    AddOptionPagePanels(game, d);
    AddStageArrows(game, d);
    AddSelectionOnlineParts(game, d);
    return d;
}

game::frontend::PickerImageData PickerValues(FixtureGame& game) {
    using namespace game::frontend;
    // The side panels' class and the stage list's, with the slots the screen calls.
    std::vector<uint32_t> panel(16, 0), list(16, 0);
    panel[kPickerSlotSetSecond] = Picker("SetPickerSecond");
    panel[kSidePanelSetCurrent] = Picker("SetPickerCurrent");
    panel[kSidePanelGetCurrent] = Picker("GetPickerCurrent");
    panel[kSidePanelMoveCursor] = Frontend("MoveGridCursor");
    panel[kSidePanelPlaceCursor] = Frontend("MoveCursorMark");
    list[kPickerSlotSetSecond] = Picker("SetPickerSecond");
    list[kStageListSetPosition] = Picker("SelectNthSelectable");
    list[kStageListMoveCursor] = Frontend("MoveStageListCursor");
    list[kStageListGetValue] = Picker("GetCurrentEntryValue");
    auto place = [&](const std::vector<uint32_t>& slots) {
        Writer w;
        for (uint32_t v : slots) w.U32(v);
        return game.Place(w.Take());
    };
    auto p = PickerImageData();
    p.pickerSlotClass = place(panel);
    p.indexedPickerClass = place(list);
    return p;
}

template <class Record>
void PutRecord(FixtureGame& game, uint32_t at, const Record& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (uint32_t o = 0; o < sizeof(Record); o += 4) {
        uint32_t v;
        std::memcpy(&v, bytes + o, 4);
        game.Put32(at + o, v);
    }
}

void AddSelectionFiles(FixtureGame& game);

}  // namespace

uint32_t AddSelectionModes(FixtureGame& game, uint32_t at, std::string& names) {
    using ::game::flow::ModeTableEntry;
    for (const ModeRoutines& m : kSelectionModes) {
        game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(m.mode));
        game.Put32(at + offsetof(ModeTableEntry, start), m.start);
        game.Put32(at + offsetof(ModeTableEntry, update), m.update);
        game.Put32(at + offsetof(ModeTableEntry, end), m.end);
        at += sizeof(ModeTableEntry);
        names += (names.empty() ? "" : ", ") + std::to_string(m.mode) + " " + m.name;
    }
    // What the selection's mode reads comes with its entry.
    AddSelectionFiles(game);
    return at;
}

namespace {
void AddSelectionFiles(FixtureGame& game) {
    const SelectionImageData screen = ScreenValues(game);
    const game::frontend::PickerImageData pickers = PickerValues(game);
    game.Put32(kSelectValuesAddress, kSelectValuesMagic);
    game.Put32(kSelectValuesAddress + 4, sizeof(SelectionImageData));
    game.Put32(kSelectValuesAddress + 8, sizeof(game::frontend::PickerImageData));
    game.Put32(kSelectValuesAddress + 12, sizeof(game::framework::FadeImageData));
    game.Put32(kSelectValuesAddress + kSelectCharacterWordsOffset, CharacterWords(game));
    AddButtonMapping(game);
    const uint32_t at = kSelectValuesAddress + kSelectValuesHeader;
    PutRecord(game, at, screen);
    PutRecord(game, at + sizeof(SelectionImageData), pickers);
    auto fade = game::framework::FadeImageData();
    fade.dimFloor = kDimFloor;
    PutRecord(game, at + sizeof(SelectionImageData) + sizeof(game::frontend::PickerImageData), fade);
    game.Note(
        "image: the selection screen's host-side values (a fixture block the headless world reads, "
        "ApplySelectionValues): its task classes and names, the grid of characters 3, 4, 6, 10 and 11 in cells 0..4 "
        "(one variant each; 6 locked in a fresh progress; the other cells no character), the stage list of stages "
        "0..14 (stage 10 with a second variant, the turned stage) and the random entry, the stage chosen on the "
        "screen, the characters' names (Boxer, Kicker, Wrestler, "
        "Fencer) "
        "for the labels, the side "
        "panels', the stage list's and the team modes' member slots' and count panels' classes, a quick carousel and "
        "no confirmation delay; the dim's floor, half the "
        "screen's light (a dim on a screen not dimmed runs from there)");
    const Bytes resident = OffsetTableBlock({SelectTextureSet(), SelectSounds()});
    PutOwnMember(game, kSelectResidentArchive, kSelectResidentMember, resident, "the selection's resident file");
    game.Note("archive " + std::to_string(kSelectResidentArchive) + " member " + std::to_string(kSelectResidentMember) +
              ": the selection screen's resident file (" + std::to_string(resident.size()) + " bytes): entry 0 its " +
              std::to_string(kSelectTextureCount) +
              " textures (16x16 squares), entry 1 its menu sounds (cursor move, confirm, back)");
}
}  // namespace

}  // namespace fixture
