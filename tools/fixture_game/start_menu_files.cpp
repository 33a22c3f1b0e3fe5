// The fixture game's start menu, started from the menu hub's list 0:
//   - list 0's entry (START MENU, always open) names an action record of
//     kind 0 whose mode is the start menu's: the hub ends its own tasks and
//     asks for it;
//   - that mode is system job mode C: its start lays out memory mode 1 and
//     makes the start menu task its job; its update ends the mode once the
//     task has set its done byte; its end routine asks for mode 34;
//   - mode 34 is system job mode D, a load of the progress: the start menu
//     resets the progress as its player is chosen, and the load that follows
//     reads that player's save, so that the reset is never what a later save
//     writes over the player's progress; its end goes on to the default modes
//     after a load, or to the hub (which then starts from list 0) when the
//     load failed;
//   - the start menu's task class (its update and end routines), its
//     background task's class (its start routine builds the decoration) and
//     its entry table: START (action 0: the sign-in job for the confirming
//     pad, the rating check, then a fade out and the task ends), ONLINE
//     (action 1: the online screens for a player signed in to the online
//     service, else a notice), ACHIEVEMENTS (action 2: the console's viewer)
//     and LEAVE (action 4: the console launches the title the image names in
//     the game's place);
//   - the texture package the start menu's screen object shows;
//   - the class of the hub's backdrop task (its start routine builds the
//     hub's drifting sprites from the resident menu file, its end releases
//     their texture set) and of its online listener (the hub deletes it as
//     it ends).
#include <cstddef>
#include <string>

#include "game/flow/scene_records.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/start_menu.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/start_menu_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;
using ::game::frontend::StartMenuEntry;

// The start menu's mode, by its routines' console addresses.
constexpr uint32_t kStartJobModeC = 0x821D0C68, kUpdateJobModeC = 0x821D0D40;
constexpr uint32_t kRequestModeThirtyFour = 0x821D3688;
// The load after it, by its routines' console addresses.
constexpr uint32_t kStartJobModeD = 0x821D0D60, kUpdateJobModeD = 0x821D0E40, kChooseModeAfterJobD = 0x821D36B0;

// The start menu task's and its background task's routines.
constexpr uint32_t kUpdateStartMenu = 0x8216C018, kEndStartMenu = 0x8216C6D8;
constexpr uint32_t kStartMenuBackgroundStart = 0x8216D068;
// The hub's backdrop task's start and end routines.
constexpr uint32_t kStartHubBackdrop = 0x8215F3C8, kEndHubBackdrop = 0x8215F318;
// The hub's online listener's class: slot 0 its deleting destructor (the hub
// drops its listener through it as it ends), slot 1 the online manager's
// event broadcast.
constexpr uint32_t kDeleteHubListener = 0x8215F380, kNotifyHubListener = 0x8215DE90;

constexpr const char* kHubLabel = "START MENU";
struct StartMenuItem {
    const char* label;
    int16_t action;
};
constexpr StartMenuItem kItems[] = {
    {"START", kStartMenuStartAction},
    {"ONLINE", kStartMenuOnlineAction},
    {"ACHIEVEMENTS", kStartMenuAchievementsAction},
    {"LEAVE", kStartMenuLeaveAction},
};
// The title the leave entry (and a refused rating check) asks the console to
// launch in the game's place.
constexpr const char* kLeavePath = "game:\\launcher";
constexpr uint32_t kItemCount = sizeof(kItems) / sizeof(kItems[0]);

// The texture package's member and its one texture.
constexpr int kPackageMember = 50;
constexpr uint32_t kPackageWidth = 64, kPackageHeight = 32, kPackageColour = 0xFF3050A0;

uint32_t ItemLabel(uint32_t i) { return kStartMenuLabelBase + 1 + i; }

void PutTaskClass(FixtureGame& game, uint32_t at, uint32_t start, uint32_t update, uint32_t end) {
    game.Put32(at + 0, start);
    game.Put32(at + 4, update);
    game.Put32(at + 8, end);
    game.Put32(at + 12, 0);
}

}  // namespace

uint32_t AddStartMenuModes(FixtureGame& game, uint32_t at, std::string& names) {
    using ::game::flow::ModeTableEntry;
    game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(kStartMenuMode));
    game.Put32(at + offsetof(ModeTableEntry, start), kStartJobModeC);
    game.Put32(at + offsetof(ModeTableEntry, update), kUpdateJobModeC);
    game.Put32(at + offsetof(ModeTableEntry, end), kRequestModeThirtyFour);
    at += sizeof(ModeTableEntry);
    game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(kStartMenuLoadMode));
    game.Put32(at + offsetof(ModeTableEntry, start), kStartJobModeD);
    game.Put32(at + offsetof(ModeTableEntry, update), kUpdateJobModeD);
    game.Put32(at + offsetof(ModeTableEntry, end), kChooseModeAfterJobD);
    names += (names.empty() ? "" : ", ") + std::to_string(kStartMenuMode) + " the start menu (its end asks for mode " +
             std::to_string(kStartMenuLoadMode) + "), " + std::to_string(kStartMenuLoadMode) +
             " the load of the start menu's player's progress";
    return at + sizeof(ModeTableEntry);
}

void PutStartMenuAction(Bytes& table) {
    const size_t at = sizeof(MenuHubAction) * static_cast<size_t>(kStartMenuAction);
    if (table.size() < at + sizeof(MenuHubAction)) table.resize(at + sizeof(MenuHubAction), 0);
    SetBe16(table, at + offsetof(MenuHubAction, kind), 0);
    SetBe16(table, at + offsetof(MenuHubAction, modeArgument), 0);
    SetBe32(table, at + offsetof(MenuHubAction, variable), 0);
    SetBe32(table, at + offsetof(MenuHubAction, value), 0);
    SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kStartMenuMode));
    SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
}

void PutStartMenuListZeroEntry(Bytes& list) {
    const size_t count = list.size() / sizeof(MenuHubEntry);
    // The first empty slot, leaving the list's last slot empty as its end.
    for (size_t i = 0; i + 1 < count; ++i) {
        const size_t at = sizeof(MenuHubEntry) * i;
        if (GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0) continue;
        SetBe32(list, at + offsetof(MenuHubEntry, text), kStartMenuLabelBase);
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(kStartMenuAction));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
        return;
    }
}

const std::vector<NamedText>& StartMenuTexts() {
    static const std::vector<NamedText> texts = [] {
        std::vector<NamedText> t{{kStartMenuLabelBase, kHubLabel}};
        for (uint32_t i = 0; i < kItemCount; ++i) t.push_back({ItemLabel(i), kItems[i].label});
        return t;
    }();
    return texts;
}

void AddStartMenuFiles(FixtureGame& game) {
    using namespace ::game::image;
    PutTaskClass(game, kStartMenuDescriptor, 0, kUpdateStartMenu, kEndStartMenu);
    PutTaskClass(game, kStartMenuBackgroundDescriptor, kStartMenuBackgroundStart, 0, 0);
    PutTaskClass(game, kHubBackdropDescriptor, kStartHubBackdrop, 0, kEndHubBackdrop);
    game.Put32(kMenuHubListenerClass + 0, kDeleteHubListener);
    game.Put32(kMenuHubListenerClass + 4, kNotifyHubListener);
    std::string items;
    for (uint32_t i = 0; i <= kItemCount; ++i) {
        const uint32_t at = kStartMenuEntryTable + sizeof(StartMenuEntry) * i;
        game.Put32(at + offsetof(StartMenuEntry, text), i < kItemCount ? ItemLabel(i) : 0u);
        game.Put16(at + offsetof(StartMenuEntry, action), i < kItemCount ? static_cast<uint16_t>(kItems[i].action) : 0);
        if (i < kItemCount)
            items += (i == 0 ? "" : ", ") + std::string(kItems[i].label) + " (action " +
                     std::to_string(kItems[i].action) + ")";
    }
    game.PutText(kLeaveTitlePath, kLeavePath);
    // The texture package the start menu's screen object shows (the member
    // of every region but region 3, whose is the next).
    const Bytes package = ::game::render::device_testing::BuildParFile(
        {{"start_menu.tex", 0, TextureImage(kPackageWidth, kPackageHeight, kPackageColour)}});
    PutOwnMember(game, ::game::frontend::kStartMenuArchive, kPackageMember, package,
                 "the start menu's texture package");
    game.Note("archive " + std::to_string(::game::frontend::kStartMenuArchive) + " member " +
              std::to_string(kPackageMember) + ": the start menu's texture package (" + std::to_string(package.size()) +
              " bytes): one " + std::to_string(kPackageWidth) + "x" + std::to_string(kPackageHeight) +
              " texture, the screen object's");
    game.Note("image: the menu hub's list 0 entry " + std::string(kHubLabel) + " (always open) names action record " +
              std::to_string(kStartMenuAction) + " (kind 0, mode " + std::to_string(kStartMenuMode) +
              "): the start menu; its task's class (update and end routines), its background task's class (the "
              "start routine that builds the decoration) and its entry table: " +
              items + "; the title the leave entry launches (" + kLeavePath +
              "); the hub's backdrop task's class (its start and end routines); the hub's online listener's class "
              "(slot 0 its deleting destructor, slot 1 the online events' broadcast)");
}

}  // namespace fixture
