// The fixture game's extras: list 0's second entry opens a sub-list of three
// system job screens, each started by its record of the hub's action table
// (kind 0: the hub ends its own tasks and asks for the record's mode):
//   - the rating check (system job mode A): once the check is done it asks
//     for mode 39, whose update forwards to the hub again at once;
//   - the boot pictures (system job mode F): the picture sequence job reads
//     its file, shows its three pictures with their fades and ends; the mode
//     then ends and the next default mode follows;
//   - the short system job (system job mode E): done on its first frame;
//     the mode then ends and the next default mode follows;
//   - the storage notice (system job mode B, a storage job of kind 2): the
//     job shows its notice box and is done once the box is answered; the
//     mode then asks for mode 29, whose update forwards to the hub;
//   - the unlock gallery (kind -8: a sub-screen of the hub, which waits for
//     it and comes back to its list once it has closed);
//   - presentation one and presentation two (element screens C and D): each
//     plays its sequence until a confirm once it may be cut short, then asks
//     for the front end (mode 16) with entry value 6.
#include <cstddef>
#include <string>

#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/picture_sequence.h"
#include "game/flow/scene_records.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/gallery_screen_files.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/option_page_files.h"
#include "tools/fixture_game/item_course_files.h"
#include "tools/fixture_game/picture_group_files.h"
#include "tools/fixture_game/random_survival_files.h"
#include "tools/fixture_game/code_mode_files.h"
#include "tools/fixture_game/text_entry_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The extras' modes and their routines, by the routines' console addresses
// (0 where a mode has none).
struct ExtrasMode {
    int32_t mode;
    uint32_t start, update, end;
    const char* name;
};
constexpr ExtrasMode kExtrasModes[] = {
    // System job mode A: the content rating check; its end routine is the
    // empty mode routine.
    {kRatingCheckMode, 0x821D0B48, 0x821D2280, 0x821D17C0, "the rating check"},
    // The mode the rating check asks for: its update asks for the hub.
    {kAfterRatingCheckMode, 0, 0x821D14F8, 0, "the forward to the hub"},
    // System job mode B: the storage job's notice; its end routine is empty.
    {kStorageNoticeMode, 0x821D0BC8, 0x821D0C48, 0x821D0C64, "the storage notice"},
    // The mode the storage notice asks for: here too a forward to the hub.
    {kAfterStorageNoticeMode, 0, 0x821D14F8, 0, "the forward to the hub after the notice"},
    {kBootPicturesMode, 0x821D1470, 0x821D14D8, 0x821D14F0, "the boot pictures"},
    {kShortJobMode, 0x821D13A8, 0x821D1450, 0x821D1468, "the short system job"},
    // Element screens C and D: presentation one and presentation two over
    // the mode task, their shared update (presentation_sequence_files.cpp
    // holds their files and values).
    {kPresentationOneMode, 0x821D2D38, 0x821D2E58, 0, "presentation one"},
    {kPresentationTwoMode, 0x821D2DC8, 0x821D2E58, 0, "presentation two"},
};

struct ExtrasItem {
    const char* label;
    int16_t kind;
    int32_t mode;
};
constexpr ExtrasItem kExtrasItems[kExtrasEntryCount] = {
    {"RATING CHECK", 0, kRatingCheckMode},
    {"BOOT PICTURES", 0, kBootPicturesMode},
    {"SYSTEM JOB", 0, kShortJobMode},
    {"STORAGE NOTICE", 0, kStorageNoticeMode},
    {"UNLOCK GALLERY", kGalleryActionKind, -1},
    {"PRESENTATION ONE", 0, kPresentationOneMode},
    {"PRESENTATION TWO", 0, kPresentationTwoMode},
};
constexpr const char* kExtrasLabel = "EXTRAS";

uint32_t ItemLabel(int32_t i) { return kExtrasLabelBase + 1 + static_cast<uint32_t>(i); }
int16_t ItemAction(int32_t i) { return static_cast<int16_t>(kActionRecords + i); }

// A texture set of one picture of its own colour.
Bytes PictureSet(uint32_t n) {
    const uint32_t argb = 0xFF000000u | ((n + 5) * 0x00241F1Bu & 0x00FFFFFFu);
    return game::render::device_testing::BuildParFile(
        {{"boot" + std::to_string(n) + ".tex", 0, TextureImage(32, 16, argb)}});
}

}  // namespace

uint32_t AddExtrasModes(FixtureGame& game, uint32_t at, std::string& names) {
    using ::game::flow::ModeTableEntry;
    for (const ExtrasMode& m : kExtrasModes) {
        game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(m.mode));
        game.Put32(at + offsetof(ModeTableEntry, start), m.start);
        game.Put32(at + offsetof(ModeTableEntry, update), m.update);
        game.Put32(at + offsetof(ModeTableEntry, end), m.end);
        at += sizeof(ModeTableEntry);
        names += (names.empty() ? "" : ", ") + std::to_string(m.mode) + " " + m.name;
    }
    return at;
}

void PutExtrasActions(Bytes& table) {
    table.resize(sizeof(MenuHubAction) * static_cast<size_t>(kActionRecords + kExtrasEntryCount), 0);
    for (int32_t i = 0; i < kExtrasEntryCount; ++i) {
        const size_t at = sizeof(MenuHubAction) * static_cast<size_t>(ItemAction(i));
        // Kind 0 begins no game mode; the hub asks for the record's mode. Kind
        // -8 opens the gallery over the hub.
        SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(kExtrasItems[i].kind));
        SetBe16(table, at + offsetof(MenuHubAction, modeArgument), 0);
        SetBe32(table, at + offsetof(MenuHubAction, variable), 0);
        SetBe32(table, at + offsetof(MenuHubAction, value), 0);
        SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kExtrasItems[i].mode));
        SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
    }
}

const std::vector<NamedText>& ExtrasTexts() {
    static const std::vector<NamedText> texts = [] {
        std::vector<NamedText> t{{kExtrasLabelBase, kExtrasLabel}};
        for (int32_t i = 0; i < kExtrasEntryCount; ++i) t.push_back({ItemLabel(i), kExtrasItems[i].label});
        return t;
    }();
    return texts;
}

void PutExtrasListZeroEntry(Bytes& list) {
    const size_t entry = sizeof(MenuHubEntry) * kExtrasListZeroEntry;
    SetBe32(list, entry + offsetof(MenuHubEntry, text), kExtrasLabelBase);
    SetBe16(list, entry + offsetof(MenuHubEntry, action), static_cast<uint16_t>(kExtrasList));
    SetBe32(list, entry + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
}

void AddExtrasFiles(FixtureGame& game) {
    Bytes list((kExtrasEntryCount + 1) * sizeof(MenuHubEntry), 0);
    std::string items;
    for (int32_t i = 0; i < kExtrasEntryCount; ++i) {
        const size_t at = sizeof(MenuHubEntry) * static_cast<size_t>(i);
        SetBe32(list, at + offsetof(MenuHubEntry, text), ItemLabel(i));
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(ItemAction(i)));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
        items += (i == 0 ? "" : "; ") + std::to_string(ItemAction(i)) + " " + kExtrasItems[i].label +
                 (kExtrasItems[i].kind == 0
                      ? " (kind 0, mode " + std::to_string(kExtrasItems[i].mode) + ")"
                      : " (kind " + std::to_string(kExtrasItems[i].kind) + ": the unlock gallery, over the hub)");
    }
    AppendTextEntryExtrasEntry(list);
    AppendGalleryScreensExtrasEntries(list);
    AppendOptionPagesExtrasEntry(list);
    AppendPictureGroupExtrasEntries(list);
    AppendItemCourseExtrasEntries(list);
    AppendRandomSurvivalExtrasEntry(list);
    AppendCodeModeExtrasEntry(list);
    game.Put32(::game::frontend::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(kExtrasList), game.Place(list));
    game.Note("image: the menu hub's list 0's second entry (" + std::string(kExtrasLabel) +
              ", always open) opens the extras' sub-list " + std::to_string(kExtrasList) + ", " +
              std::to_string(kExtrasEntryCount) + " entries, each always open, naming the action records " + items +
              "; a record of kind 0 asks for its mode");

    std::vector<Bytes> sets;
    for (uint32_t n = 0; n < kBootPictureCount; ++n) sets.push_back(PictureSet(n));
    std::vector<game::render::device_testing::ParEntry> entries;
    for (uint32_t n = 0; n < kBootPictureCount; ++n)
        entries.push_back({"boot" + std::to_string(n) + ".set", 0, sets[n]});
    const Bytes file = game::render::device_testing::BuildParFile(entries);
    PutOwnMember(game, ::game::flow::kPictureFileArchive, ::game::flow::kPictureFileMember, file, "the boot pictures");
    game.Note("archive " + std::to_string(::game::flow::kPictureFileArchive) + " member " +
              std::to_string(::game::flow::kPictureFileMember) + ": the boot pictures (" + std::to_string(file.size()) +
              " bytes), which the boot pictures' job reads: a data file of " + std::to_string(kBootPictureCount) +
              " texture sets of one 32x16 picture each");
}

}  // namespace fixture
