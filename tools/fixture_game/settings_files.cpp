// The fixture game's settings screens: list 0's settings entry opens a
// sub-list whose entries name action records of the hub's sub-screen kinds;
// the hub slides its menu away, opens the screen over itself and waits for
// the screen's result word, then saves when a screen changed a setting:
//   - the option list (kind -2, screen page 26): the versus round time and a
//     second option; the round time publishes the versus time setting the
//     next versus match starts its rounds from;
//   - the single option (kind -5, page 27): one option;
//   - the pad configuration (kind -6, the pad page's own definition): the
//     twelve button rows, the preset and the vibration rows of the pad;
//   - the audio options (kind -10, page 30): five audio options;
//   - the confirmation dialog (kind -11, page 29): its one option;
//   - the calibration screen (kind -3): the display level (record 15).
#include "tools/fixture_game/settings_files.h"

#include <cstddef>
#include <string>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/settings/pad_config.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

namespace fe = ::game::frontend;
using fe::ListRecord;
using fe::MenuHubAction;
using fe::MenuHubEntry;

// The first action record of the settings' entries (PutSettingsActions
// appends them; AddSettingsFiles names them).
int32_t g_firstSettingsAction = -1;

struct SettingsItem {
    const char* label;
    const char* role;
};
constexpr SettingsItem kItems[kSettingsEntryCount] = {
    {"OPTIONS", "the option list"}, {"ONE OPTION", "the single option"},    {"CONTROLLER", "the pad configuration"},
    {"AUDIO", "the audio options"}, {"CONFIRM", "the confirmation dialog"}, {"CALIBRATION", "the calibration screen"},
};
constexpr const char* kSettingsLabel = "SETTINGS";

// Labels past kSettingsLabelBase: list 0's entry, the sub-list's entries,
// then the pages' rows.
enum Label : uint32_t {
    kListZeroLabel = 0,
    kItemLabel0 = 1,
    kRowRoundTime = kItemLabel0 + kSettingsEntryCount,
    kRowSecond,
    kRowExtra,
    kRowSingle,
    kRowPreset,
    kRowVibration,
    kRowButton0,
    kRowAudio0 = kRowButton0 + 4,
    kRowConfirm = kRowAudio0 + 5,
    kRowDefaults,
    kRowDone,
    kLabelCount,
};
constexpr uint32_t LabelId(uint32_t l) { return kSettingsLabelBase + l; }

constexpr const char* kRowTexts[] = {
    "ROUND TIME", "STAGE MUSIC", "EXTRA", "ONE OPTION", "PRESET", "VIBRATION", "BUTTON A", "BUTTON B", "BUTTON X",
    "BUTTON Y",   "TRACK",       "MUSIC", "EFFECTS",    "VOICES", "VOICE SET", "SURE",     "DEFAULTS", "DONE",
};
static_assert(sizeof(kRowTexts) / sizeof(kRowTexts[0]) == kLabelCount - kRowRoundTime);

// The routines the records and descriptors name, by console address where
// the routine has one, else by the build's placeholder of its name.
constexpr uint32_t kUpdateConfirmDialog = 0x82170530;
constexpr uint32_t kUpdateAudioOptions = 0x82170838;
constexpr uint32_t kUpdatePadConfig = 0x8219A4F8;
constexpr uint32_t kCommitPadConfig = 0x8219AA70;
constexpr uint32_t kUpdateOptionPage = 0x8219AF58;
constexpr uint32_t kConfirmOptionPage = 0x8219B0D0;
constexpr uint32_t kUpdateSingleOption = 0x8219B290;
constexpr uint32_t kConfirmSingleOption = 0x8219B300;
constexpr uint32_t kLoadDefaultPadConfig = 0x8219A368;
constexpr uint32_t kRestoreAudioOptions = 0x821707E0;

// The calibration screen's record.
constexpr int32_t kCalibrationRecord = 15;

int16_t ItemAction(int32_t i) { return static_cast<int16_t>(g_firstSettingsAction + i); }

void PutDescriptor(FixtureGame& game, uint32_t at, uint32_t update, uint32_t end) {
    using ::game::framework::TaskDescriptor;
    game.Put32(at + offsetof(TaskDescriptor, start), 0);
    game.Put32(at + offsetof(TaskDescriptor, update), update);
    game.Put32(at + offsetof(TaskDescriptor, end), end);
    game.Put32(at + offsetof(TaskDescriptor, hook), 0);
}

// A text address table of `texts`, each placed with its terminator.
uint32_t TextTable(FixtureGame& game, const std::vector<std::string>& texts) {
    Bytes table(4 * texts.size(), 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        Bytes s(texts[i].begin(), texts[i].end());
        s.push_back(0);
        SetBe32(table, 4 * i, game.Place(s, 4));
    }
    return game.Place(table, 4);
}

// A list record of `values.size()` choices starting at `index`, each value
// published into the 0-ended `targets`; `wraps` lets the cursor go round.
Bytes Record(FixtureGame& game, uint32_t label, const std::vector<std::string>& texts, uint32_t values,
             uint32_t targets, bool wraps, uint32_t change = 0) {
    Bytes r(sizeof(ListRecord), 0);
    SetBe32(r, offsetof(ListRecord, label), label);
    SetBe32(r, offsetof(ListRecord, lastIndex), static_cast<uint32_t>(texts.size() - 1));
    SetBe32(r, offsetof(ListRecord, textTable), TextTable(game, texts));
    SetBe32(r, offsetof(ListRecord, valueSource), values);
    SetBe32(r, offsetof(ListRecord, targetList), targets);
    SetBe32(r, offsetof(ListRecord, flags), wraps ? fe::kListWraps : 0u);
    SetBe32(r, offsetof(ListRecord, changeRoutine), change);
    return r;
}

uint32_t Words(FixtureGame& game, const std::vector<uint32_t>& words) {
    Bytes b(4 * words.size(), 0);
    for (size_t i = 0; i < words.size(); ++i) SetBe32(b, 4 * i, words[i]);
    return game.Place(b, 4);
}

// A page of list rows over `items`, each with its label, then the end row;
// back closes it (a page of the screen stack, anchored left of the middle).
// With `defaults`, a last row calls that routine on a confirm (the page's
// defaults, or the label `last` says), drawn with a line under it.
Bytes Page(FixtureGame& game, uint32_t title, std::vector<std::pair<uint32_t, uint32_t>> rows, uint32_t defaults = 0,
           uint32_t last = kRowDefaults) {
    std::vector<uint32_t> kinds(rows.size(), fe::kRowList);
    if (defaults != 0) {
        Bytes call(sizeof(fe::MenuCallItem), 0);
        SetBe32(call, offsetof(fe::MenuCallItem, routine), defaults);
        rows.push_back({game.Place(call, 4), LabelId(last)});
        kinds.push_back(fe::kRowCall);
    }
    Bytes entries((rows.size() + 1) * sizeof(fe::MenuEntry), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t at = i * sizeof(fe::MenuEntry);
        SetBe32(entries, at + offsetof(fe::MenuEntry, kind), kinds[i]);
        SetBe32(entries, at + offsetof(fe::MenuEntry, item), rows[i].first);
        SetBe32(entries, at + offsetof(fe::MenuEntry, text), rows[i].second);
        // Every row may be chosen; the defaults row is drawn underlined.
        SetBe32(entries, at + offsetof(fe::MenuEntry, availability), kinds[i] == fe::kRowCall ? 5 : 1);
    }
    SetBe32(entries, rows.size() * sizeof(fe::MenuEntry) + offsetof(fe::MenuEntry, kind), fe::kRowEnd);
    Bytes d(sizeof(fe::ScreenDescriptor), 0);
    SetBe32(d, offsetof(fe::ScreenDescriptor, titleText), title);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorX), 440.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorY), 200.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, width), 400.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, height), 20.0f * static_cast<float>(rows.size()));
    SetBe32(d, offsetof(fe::ScreenDescriptor, entries), game.Place(entries, 4));
    SetBe32(d, offsetof(fe::ScreenDescriptor, rowCount), static_cast<uint32_t>(rows.size()));
    SetBe32(d, offsetof(fe::ScreenDescriptor, inputEnableValue), 1);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openKind), 2);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeKind), 4);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openFrames), 8);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeFrames), 8);
    return d;
}

uint32_t OptionAt(int32_t n) { return fe::kOptionRecordTableAddress + fe::kListRecordSize * static_cast<uint32_t>(n); }
uint32_t ButtonRowAt(int32_t n) { return fe::kButtonListTableAddress + fe::kListRecordSize * static_cast<uint32_t>(n); }

void AddOptionRecords(FixtureGame& game) {
    const uint32_t versusTimer = fe::kHudLayoutAddress + offsetof(fe::HudLayoutRecord, versusTimer);
    const uint32_t roundTimes =
        Words(game, {static_cast<uint32_t>(kRoundTimeValues[0]), static_cast<uint32_t>(kRoundTimeValues[1])});
    game.PutBytes(OptionAt(kRoundTimeRecord), Record(game, LabelId(kRowRoundTime), {"16 SECONDS", "24 SECONDS"},
                                                     roundTimes, Words(game, {versusTimer, 0}), false));
    game.PutBytes(OptionAt(1), Record(game, LabelId(kRowSecond), {"OFF", "ON"}, 0, 0, true));
    game.PutBytes(OptionAt(24), Record(game, LabelId(kRowExtra), {"OFF", "ON"}, 0, 0, true));
    game.PutBytes(OptionAt(23), Record(game, LabelId(kRowSingle), {"A", "B", "C"}, 0, 0, true));
    game.PutBytes(OptionAt(16), Record(game, LabelId(kRowConfirm), {"NO", "YES"}, 0, 0, true));
    // The calibration's display level: float values 0.0 .. 1.0 in quarters.
    Bytes levels(4 * 5, 0);
    for (uint32_t k = 0; k < 5; ++k) SetBeFloat(levels, 4 * k, 0.25f * static_cast<float>(k));
    Bytes level = Record(game, 0, {"0", "1", "2", "3", "4"}, game.Place(levels, 4), 0, false);
    SetBe32(level, offsetof(ListRecord, flags), fe::kListFloatValues);
    SetBe32(level, offsetof(ListRecord, index), 2);
    SetBe32(level, offsetof(ListRecord, defaultIndex), 2);
    game.PutBytes(OptionAt(kCalibrationRecord), level);
    // The audio options: 18 the sound test's track (its change routine holds
    // the record at the track that plays while the sound queue is busy), 19..21
    // the music's, the effects' and the voices' volumes (levels 0..4 starting
    // at 2, each applied by its change routine), 22 the voice set (the game
    // state's alternative voices word).
    const uint32_t audioWords[4] = {0x82576058, kVolumeSettingsAddress, kVolumeSettingsAddress + 4,
                                    kVolumeSettingsAddress + 8};
    constexpr uint32_t kHoldTrackRecordWhileBusy = 0x82170788;
    const uint32_t apply[4] = {kHoldTrackRecordWhileBusy, PlaceholderAddress("game::sound::ApplyMusicVolumeSetting"),
                               PlaceholderAddress("game::sound::ApplyChannel30VolumeSetting"),
                               PlaceholderAddress("game::sound::ApplyChannel29VolumeSetting")};
    const uint32_t voiceSet = ::game::flow::kGameStateAddress + offsetof(::game::flow::GameState, word15C);
    for (int32_t k = 0; k < 5; ++k) {
        Bytes r = k < 4 ? Record(game, LabelId(kRowAudio0 + k), {"0", "1", "2", "3", "4"}, 0,
                                 Words(game, {audioWords[k], 0}), false, apply[k])
                        : Record(game, LabelId(kRowAudio0 + k), {"ONE", "TWO"}, 0, Words(game, {voiceSet, 0}), true);
        if (k < 4) {
            SetBe32(r, offsetof(ListRecord, index), 2);
            SetBe32(r, offsetof(ListRecord, defaultIndex), 2);
        }
        game.PutBytes(OptionAt(18 + k), r);
    }
}

void AddPadRecords(FixtureGame& game) {
    // The presets are the selection's (select_files.cpp).
    std::vector<std::string> functions;
    for (const char* f : {"BACK", "KICK", "SHOULDER", "CONFIRM", "JAB"}) functions.push_back(f);
    for (int32_t row = 0; row < fe::kButtonRows; ++row)
        game.PutBytes(ButtonRowAt(row), Record(game, row < 4 ? LabelId(kRowButton0 + static_cast<uint32_t>(row)) : 0,
                                               functions, 0, 0, false));
    game.PutBytes(ButtonRowAt(fe::kPresetRow),
                  Record(game, LabelId(kRowPreset), {"TYPE A", "TYPE B", "TYPE C", "CUSTOM"}, 0, 0, false,
                         PlaceholderAddress("game::frontend::OnPadPresetChanged")));
    game.PutBytes(ButtonRowAt(fe::kVibrationRow), Record(game, LabelId(kRowVibration), {"OFF", "ON"}, 0, 0, false));
}

void AddPages(FixtureGame& game) {
    game.PutBytes(fe::kPage26Screen, Page(game, LabelId(kItemLabel0 + uint32_t{kSettingsOptions}),
                                          {{OptionAt(kRoundTimeRecord), LabelId(kRowRoundTime)},
                                           {OptionAt(1), LabelId(kRowSecond)},
                                           {OptionAt(24), LabelId(kRowExtra)}},
                                          PlaceholderAddress("game::frontend::ResetOptionPageDefaults")));
    // The single option's last row hands the input back to a page it covers
    // (the page class's step routine; with nothing covered it changes nothing).
    game.PutBytes(fe::kPage27Screen,
                  Page(game, LabelId(kItemLabel0 + uint32_t{kSettingsSingle}), {{OptionAt(23), LabelId(kRowSingle)}},
                       PlaceholderAddress("game::frontend::PageStepTopScreenState"), kRowDone));
    std::vector<std::pair<uint32_t, uint32_t>> padRows = {{ButtonRowAt(fe::kPresetRow), LabelId(kRowPreset)},
                                                          {ButtonRowAt(fe::kVibrationRow), LabelId(kRowVibration)}};
    for (int32_t row = 0; row < 4; ++row)
        padRows.push_back({ButtonRowAt(row), LabelId(kRowButton0 + static_cast<uint32_t>(row))});
    // The pad page's title word is the pad's text, which its opening writes.
    game.PutBytes(fe::kPadConfigDefinitionAddress, Page(game, 0, padRows, kLoadDefaultPadConfig));
    // The voices' volume first (the row the road changes), then the others.
    std::vector<std::pair<uint32_t, uint32_t>> audioRows;
    for (int32_t k : {3, 1, 2, 0, 4}) audioRows.push_back({OptionAt(18 + k), LabelId(kRowAudio0 + k)});
    game.PutBytes(fe::kPage30Screen,
                  Page(game, LabelId(kItemLabel0 + uint32_t{kSettingsAudio}), audioRows, kRestoreAudioOptions));
    game.PutBytes(fe::kPage29Screen, Page(game, LabelId(kItemLabel0 + uint32_t{kSettingsConfirm}),
                                          {{OptionAt(16), LabelId(kRowConfirm)}}));
}

void AddDescriptors(FixtureGame& game) {
    namespace image = ::game::image;
    PutDescriptor(game, image::kTextPanelDescriptor, PlaceholderAddress("game::frontend::UpdateHeadingTask"), 0);
    PutDescriptor(game, image::kConfirmDialogDescriptor, kUpdateConfirmDialog,
                  PlaceholderAddress("game::frontend::ReleaseTaskTextureSetA"));
    PutDescriptor(game, image::kAudioOptionsDescriptor, kUpdateAudioOptions,
                  PlaceholderAddress("game::frontend::ReleaseTaskTextureSetB"));
    PutDescriptor(game, image::kPadConfigDescriptor, kUpdatePadConfig, kCommitPadConfig);
    PutDescriptor(game, image::kOptionPageDescriptor, kUpdateOptionPage, kConfirmOptionPage);
    PutDescriptor(game, image::kSingleOptionDescriptor, kUpdateSingleOption, kConfirmSingleOption);
    PutDescriptor(game, image::kDescriptorM3, PlaceholderAddress("game::frontend::UpdateCalibrationScreen"), 0);
}

}  // namespace

const std::vector<NamedText>& SettingsTexts() {
    static const std::vector<NamedText> texts = [] {
        std::vector<NamedText> t{{LabelId(kListZeroLabel), kSettingsLabel}};
        for (int32_t i = 0; i < kSettingsEntryCount; ++i)
            t.push_back({LabelId(kItemLabel0 + static_cast<uint32_t>(i)), kItems[i].label});
        for (uint32_t l = kRowRoundTime; l < kLabelCount; ++l) t.push_back({LabelId(l), kRowTexts[l - kRowRoundTime]});
        return t;
    }();
    return texts;
}

void PutSettingsListZeroEntry(Bytes& list) {
    const size_t count = list.size() / sizeof(MenuHubEntry);
    for (size_t i = 0; i + 1 < count; ++i) {
        const size_t at = i * sizeof(MenuHubEntry);
        if (GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0) continue;
        SetBe32(list, at + offsetof(MenuHubEntry, text), LabelId(kListZeroLabel));
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(kSettingsList));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
        return;
    }
}

void PutSettingsActions(Bytes& table) {
    g_firstSettingsAction = static_cast<int32_t>(table.size() / sizeof(MenuHubAction));
    table.resize(table.size() + sizeof(MenuHubAction) * kSettingsEntryCount, 0);
    for (int32_t i = 0; i < kSettingsEntryCount; ++i) {
        const size_t at = sizeof(MenuHubAction) * static_cast<size_t>(ItemAction(i));
        // A sub-screen kind: the hub opens the screen over itself.
        SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(kSettingsKinds[i]));
        SetBe16(table, at + offsetof(MenuHubAction, mode), 0xFFFF);
        SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
    }
}

void AddSettingsFiles(FixtureGame& game) {
    if (g_firstSettingsAction < 0) {
        game.Note("settings: the action table was built without the settings' records; no settings list");
        return;
    }
    Bytes list((kSettingsEntryCount + 1) * sizeof(MenuHubEntry), 0);
    std::string items;
    for (int32_t i = 0; i < kSettingsEntryCount; ++i) {
        const size_t at = sizeof(MenuHubEntry) * static_cast<size_t>(i);
        SetBe32(list, at + offsetof(MenuHubEntry, text), LabelId(kItemLabel0 + static_cast<uint32_t>(i)));
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(ItemAction(i)));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
        items += (i == 0 ? "" : "; ") + std::to_string(ItemAction(i)) + " " + kItems[i].role + " (kind " +
                 std::to_string(kSettingsKinds[i]) + ")";
    }
    game.Put32(fe::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(kSettingsList), game.Place(list));
    game.Note("image: the menu hub's list 0's settings entry (" + std::string(kSettingsLabel) +
              ", always open) opens the settings' sub-list " + std::to_string(kSettingsList) + ", " +
              std::to_string(kSettingsEntryCount) + " entries, each always open, naming the action records " + items +
              "; each a sub-screen the hub opens over itself and waits for");
    AddDescriptors(game);
    game.Note(
        "image: the task descriptors of the text panel, the confirmation dialog, the audio options, the pad "
        "configuration, the option list, the single option and the calibration screen (each its update and end "
        "routine)");
    AddOptionRecords(game);
    game.Note("image: the option records the settings screens edit: 0 the versus round time (" +
              std::to_string(kRoundTimeValues[0]) + " or " + std::to_string(kRoundTimeValues[1]) +
              " seconds, into the versus time setting), 1 and 24 switches, 23 the single option, 16 the "
              "confirmation's, 15 the display level (floats), 18 the sound test's track, 19..21 the music's, the "
              "effects' and the voices' volume settings (each applied by its change routine), 22 the voice set");
    AddPadRecords(game);
    game.Note(
        "image: the pad page's fourteen list records (twelve button rows of the five button numbers, the preset "
        "row with its change routine, the vibration row)");
    AddPages(game);
    game.Note(
        "image: the settings screens' pages: the option list (page 26), the single option (27), the pad page's "
        "definition, the confirmation's choice (29) and the audio options (30), list rows that back closes; the "
        "option list, the pad page and the audio options end in a defaults row (each its page's defaults routine)");
}

}  // namespace fixture
