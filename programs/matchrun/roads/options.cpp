// The settings roads: side 1 goes from the title into the hub, opens list
// 0's settings entry and, one after another, the settings screens the
// hub opens over itself; on each it changes the setting under the cursor and
// leaves it with back; the hub saves what changed. Then it goes back to list
// 0, starts versus and plays a bout under what it changed:
//   - `settings` visits every settings screen; the round time it chose on
//     the option list is the time the versus bout's rounds start from;
//   - `controller` visits the pad configuration alone, picks the preset
//     that gives X the kick and turns vibration on: in the bout, side 1's X
//     kicks and pad 1's vibration is on;
//   - `controller-back` opens the pad configuration and backs out while its
//     page still opens, which the page's own task answers; it ends there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/settings/pad_config.h"
#include "game/main/game_main.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "game/sound/sound_manager.h"
#include "game/text/screens/button_assignments.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/settings_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory.
constexpr size_t kStep = 0, kVisit = 1, kPressFrame = 2, kPressed = 3, kTries = 4, kBefore = 5, kSeen = 6;
enum Step : int32_t {
    kTitle = 0,
    kToSettings,
    kToEntry,
    kWaitScreen,
    kDefaults,
    kToFirstRow,
    kChange,
    kChangeSecond,
    kLeave,
    kToVersus,
    kPlay
};
constexpr int32_t kSeenTime = 1, kSeenMapped = 2, kSeenPreset = 4;

// A press of side 1, held two frames, then twelve frames still before the
// next: answers whether it pressed this frame.
bool Press(RoadWatch& w, uint16_t buttons) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    w.pads[0] = Gamepad{};
    if (w.memory[kPressFrame] != 0 && since < 12) {
        if (since < 2) w.pads[0].buttons = static_cast<uint16_t>(w.memory[kPressed]);
        return false;
    }
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    w.memory[kPressed] = buttons;
    return true;
}
void Still(RoadWatch& w) {
    w.pads[0] = Gamepad{};
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    if (w.memory[kPressFrame] != 0 && since < 2) w.pads[0].buttons = static_cast<uint16_t>(w.memory[kPressed]);
}

// The hub's current list, its cursor entry's action and that action's kind
// (the action record's, for an action above 12).
GuestPtr<fe::MenuHubList> CurrentList() { return GuestPtr<fe::MenuHubList>(fe::Hub()->currentList); }
int32_t CursorAction() {
    const GuestPtr<fe::MenuHubList> list = CurrentList();
    if (!list || list->entryTable == 0 || list->cursor < 0) return -1;
    return GuestPtr<fe::MenuHubEntry>(list->entryTable + sizeof(fe::MenuHubEntry) * uint32_t(list->cursor.get()))
        ->action;
}
int32_t ActionKind(int32_t action) {
    if (action <= 12) return 0;
    const GuestAddress table = guest::Load32(fe::kMenuHubActionTableWord);
    return GuestPtr<fe::MenuHubAction>(table + sizeof(fe::MenuHubAction) * uint32_t(action))->kind;
}
bool InList(int16_t id) {
    return fe::Hub()->depth == 1 &&
           CurrentList()->entryTable == guest::Load32(fe::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(id));
}
// Down the current list until the cursor entry is the one `wanted` says, then
// a confirm; answers whether it confirmed this frame.
template <typename Wanted>
bool ChooseEntry(RoadWatch& w, Wanted wanted) {
    if (wanted(CursorAction())) return Press(w, kButtonA);
    Press(w, kDpadDown);
    return false;
}

// The settings screen of a kind: its task descriptor and the list record
// its first row edits.
struct ScreenOf {
    int16_t kind;
    GuestAddress descriptor;
    GuestAddress record;
    const char* name;
    // A second row's record the road changes too (the row below the first), or 0.
    GuestAddress second = 0;
    // Whether the page ends in a call row (its defaults; the single option's
    // step back to a covered page), which the road confirms first.
    bool defaults = false;
};
GuestAddress Option(int32_t n) { return fe::OptionRecord(n).Address(); }
const ScreenOf& Screen(int16_t kind) {
    namespace image = game::image;
    static const ScreenOf kScreens[] = {
        {-2, image::kOptionPageDescriptor, Option(fixture::kRoundTimeRecord), "the option list", 0, true},
        {-5, image::kSingleOptionDescriptor, Option(23), "the single option", 0, true},
        {-6, image::kPadConfigDescriptor, fe::ButtonListRecord(fe::kPresetRow).Address(), "the pad configuration",
         fe::ButtonListRecord(fe::kVibrationRow).Address(), true},
        {-10, image::kAudioOptionsDescriptor, Option(fixture::kVoicesVolumeRecord), "the audio options", 0, true},
        {-11, image::kConfirmDialogDescriptor, Option(16), "the confirmation dialog"},
        {-3, image::kDescriptorM3, Option(15), "the calibration screen"},
    };
    for (const ScreenOf& s : kScreens)
        if (s.kind == kind) return s;
    return kScreens[0];
}

// Whether a task of that descriptor runs.
bool TaskRuns(GuestAddress descriptor) {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return false;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->descriptor.Address() == descriptor) return true;
    }
    return false;
}
int32_t IndexOf(GuestAddress record) { return GuestPtr<fe::ListRecord>(record)->index; }

// The page on top of the screen stack, or null.
GuestPtr<fe::ScreenDescriptor> TopPage() {
    GuestPtr<fe::ScreenManagerBlock> stack = fe::Screens();
    if (stack->openCount <= 0 || stack->top.Address() == stack->end.Address() || !stack->top)
        return GuestPtr<fe::ScreenDescriptor>();
    return fe::WorkOf(stack->top.Address())->descriptor;
}
// The top page's last row when it is a call row (its defaults), else -1.
int32_t DefaultsRow() {
    const GuestPtr<fe::ScreenDescriptor> page = TopPage();
    if (!page || page->entries == 0u || page->rowCount <= 0) return -1;
    const int32_t last = page->rowCount - 1;
    const GuestPtr<fe::MenuEntry> row(page->entries + sizeof(fe::MenuEntry) * static_cast<uint32_t>(last));
    return row->kind == fe::kRowCall ? last : -1;
}
int32_t CursorRow() { return fe::Screens()->cursorRow; }

// The bout's checks: the round's seconds and side 1's mapped X.
void WatchTheBout(RoadWatch& w) {
    if (w.now.mode != flow::kFlowModeMatch || w.now.sceneState != flow::kSceneStateFight) return;
    int32_t& seen = w.memory[kSeen];
    if ((seen & kSeenTime) == 0) {
        seen |= kSeenTime;
        w.Note(fmt::format("settings: the versus bout's rounds run {} seconds", flow::GetGameState()->timerSetting));
        w.Note(fmt::format("settings: the voices' channel level is {:.2f}",
                           game::sound::SoundGlobals()->channelLevels[29].get()));
    }
    if ((seen & kSeenPreset) == 0) {
        seen |= kSeenPreset;
        const GuestPtr<game::text::ButtonAssignment> map = game::text::GetButtonAssignment(0);
        w.Note(fmt::format("settings: pad 1's preset {}, its X bound to button {}, vibration {}",
                           fe::PadConfig(0)->preset, map->buttons[2], fe::PadConfig(0)->vibration));
    }
    const GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(0);
    if ((seen & kSeenMapped) == 0 && (f->rawPadWords[0] & 0x200u) != 0u) {
        seen |= kSeenMapped;
        const uint32_t mapped = f->buttonsA;
        w.Note(fmt::format("settings: side 1's X gives {}", (mapped & 0x100u) != 0u   ? "the kick"
                                                            : (mapped & 0x200u) != 0u ? "the jab"
                                                                                      : "neither"));
    }
}

void WalkTheSettings(RoadWatch& w, const std::vector<int16_t>& visits, bool leaveAtOnce) {
    const RoadFrame& now = w.now;
    const size_t visit = static_cast<size_t>(w.memory[kVisit]);
    switch (w.memory[kStep]) {
        case kTitle:
            if (now.mode != flow::kFlowModeTitle) return;
            if (now.inMode >= 100 && Press(w, kBack)) w.memory[kStep] = kToSettings;
            return;
        case kToSettings:
            if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return Still(w);
            if (InList(fixture::kSettingsList)) {
                w.memory[kStep] = kToEntry;
                return Still(w);
            }
            if (fe::Hub()->depth != 0) {
                Press(w, kButtonB);
                return;
            }
            ChooseEntry(w, [](int32_t action) { return action == fixture::kSettingsList; });
            return;
        case kToEntry: {
            if (visit >= visits.size()) {
                w.memory[kStep] = kToVersus;
                return Still(w);
            }
            const int16_t kind = visits[visit];
            if (ChooseEntry(w, [kind](int32_t action) { return ActionKind(action) == kind; })) {
                w.memory[kStep] = kWaitScreen;
                w.memory[kTries] = 0;
            }
            return;
        }
        case kWaitScreen: {
            const ScreenOf& s = Screen(visits[visit]);
            Still(w);
            if (!TaskRuns(s.descriptor)) {
                // The confirm may have been taken before the hub's list was
                // ready: confirm again after a while.
                if (++w.memory[kTries] > 90) {
                    w.memory[kTries] = 0;
                    w.memory[kStep] = kToEntry;
                }
                return;
            }
            w.Note(fmt::format("settings: {} opens over the hub", s.name));
            w.memory[kTries] = 0;
            w.memory[kStep] = leaveAtOnce ? kLeave : kDefaults;
            if (leaveAtOnce && Press(w, kButtonB)) w.Note(fmt::format("settings: {} is left as it opens", s.name));
            return;
        }
        case kDefaults: {
            // A page with a defaults row: down onto it and confirm, first.
            if (!Screen(visits[visit]).defaults) {
                w.memory[kStep] = kToFirstRow;
                return Still(w);
            }
            // The page shows once the screen has opened it.
            const int32_t row = DefaultsRow();
            if (row < 0) return Still(w);
            if (CursorRow() != row) {
                Press(w, kDpadDown);
            } else if (Press(w, kButtonA)) {
                w.Note(fmt::format("settings: the defaults row of {} is confirmed", Screen(visits[visit]).name));
                w.memory[kStep] = kToFirstRow;
            }
            return;
        }
        case kToFirstRow: {
            const ScreenOf& s = Screen(visits[visit]);
            if (TopPage() && CursorRow() > 0) {
                Press(w, kDpadUp);
                return;
            }
            w.memory[kBefore] = IndexOf(s.record);
            w.memory[kTries] = 0;
            w.memory[kStep] = kChange;
            return Still(w);
        }
        case kChange: {
            const ScreenOf& s = Screen(visits[visit]);
            if (IndexOf(s.record) != w.memory[kBefore]) {
                w.Note(fmt::format("settings: {} changes its setting from {} to {}", s.name, w.memory[kBefore],
                                   IndexOf(s.record)));
                w.memory[kStep] = s.second != 0 ? kChangeSecond : kLeave;
                if (s.second != 0) {
                    w.memory[kBefore] = IndexOf(s.second);
                    w.memory[kTries] = 0;
                }
                return Still(w);
            }
            // Right steps the row under the cursor (once the screen takes
            // input); after many tries the screen is left unchanged.
            if (Press(w, kDpadRight) && ++w.memory[kTries] > 40) {
                w.Note(fmt::format("settings: {} took no change", s.name));
                w.memory[kStep] = kLeave;
            }
            return;
        }
        case kChangeSecond: {
            // The row below: down onto it, then right until its record changed.
            const ScreenOf& s = Screen(visits[visit]);
            if (IndexOf(s.second) != w.memory[kBefore]) {
                w.Note(fmt::format("settings: {} changes its second row from {} to {}", s.name, w.memory[kBefore],
                                   IndexOf(s.second)));
                w.memory[kStep] = kLeave;
                return Still(w);
            }
            if (Press(w, fe::Screens()->cursorRow < 1 ? kDpadDown : kDpadRight) && ++w.memory[kTries] > 40) {
                w.Note(fmt::format("settings: {} took no change on its second row", s.name));
                w.memory[kStep] = kLeave;
            }
            return;
        }
        case kLeave: {
            const ScreenOf& s = Screen(visits[visit]);
            if (!TaskRuns(s.descriptor)) {
                w.Note(fmt::format("settings: {} has closed", s.name));
                w.memory[kVisit] = static_cast<int32_t>(visit + 1);
                w.memory[kStep] = kToEntry;
                return Still(w);
            }
            Press(w, kButtonB);
            return;
        }
        case kToVersus:
            if (now.mode != flow::kFlowModeFrontEndEntry) {
                w.memory[kStep] = kPlay;
                return;
            }
            if (InList(fixture::kGameModesList)) {
                if (ChooseEntry(w, [](int32_t action) { return ActionKind(action) == flow::kGameModeVersus; }))
                    w.Note("settings: versus is started from the hub");
                return;
            }
            if (fe::Hub()->depth != 0) {
                Press(w, kButtonB);
                return;
            }
            ChooseEntry(w, [](int32_t action) { return action == fixture::kGameModesList; });
            return;
        case kPlay:
            WatchTheBout(w);
            return;
        default:
            return;
    }
}

RoadPlan SettingsRoad(std::string name, std::string about, std::vector<int16_t> visits, bool leaveAtOnce = false) {
    RoadPlan plan;
    plan.name = std::move(name);
    plan.about = std::move(about);
    plan.gameMode = flow::kGameModeVersus;
    // The versus road's selection: both sides choose, side 2 chooses the stage.
    plan.selection = {
        {80, 1, 0, kButtonA, 0},  {100, 1, 0, kButtonA, 0},  {120, 1, 1, kButtonA, 0},
        {140, 1, 1, kButtonA, 0}, {190, 1, 1, kDpadDown, 0}, {260, 1, 1, kButtonA, 0},
    };
    plan.match = MatchPads::kBothPads;
    plan.watch = [visits, leaveAtOnce](RoadWatch& w) { WalkTheSettings(w, visits, leaveAtOnce); };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeMatch && now.sceneState == flow::kSceneStateFight && now.stateFrames >= 240 &&
               Noted(road, "settings: versus is started");
    };
    plan.stopLine = "the versus bout has fought 240 frames";
    plan.stopGoal = "the versus bout after the settings";
    plan.frameBound = 6'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateFight};
    plan.expect.bouts = 1;
    for (int16_t kind : visits) {
        plan.expect.notes.push_back(fmt::format("settings: {} opens over the hub", Screen(kind).name));
        plan.expect.notes.push_back(fmt::format("settings: {} changes its setting", Screen(kind).name));
        plan.expect.notes.push_back(fmt::format("settings: {} has closed", Screen(kind).name));
    }
    return plan;
}

}  // namespace

void AddRoads_options(RoadList& roads) {
    RoadPlan settings = SettingsRoad(
        "settings",
        "from the title into the hub's settings: the option list, the single option, the pad configuration, the "
        "audio options, the confirmation dialog and the calibration screen, each changed and left; then a versus "
        "bout whose rounds run the round time chosen",
        {-2, -5, -6, -10, -11, -3});
    settings.expect.notes.push_back(
        fmt::format("settings: the versus bout's rounds run {} seconds", fixture::kRoundTimeValues[1]));
    roads.Add(std::move(settings));
    RoadPlan controller =
        SettingsRoad("controller",
                     "from the title into the hub's pad configuration: the preset that gives X the kick is chosen "
                     "and the screen left; then a versus bout in which side 1's X kicks",
                     {-6});
    controller.expect.notes.push_back(
        fmt::format("settings: pad 1's preset {}, its X bound to button 1", fixture::kSwappedPreset));
    controller.expect.notes.push_back("settings: side 1's X gives the kick");
    roads.Add(std::move(controller));
    // The pad configuration left with a back while its page still opens:
    // the menu does not take input yet, the page's own task does, and with
    // every function bound it closes the page at once. The road ends as the
    // page has closed.
    RoadPlan quick = SettingsRoad("controller-back",
                                  "from the title into the hub's pad configuration, left with a back while its page "
                                  "still opens, which the page's own task answers by closing it at once",
                                  {-6}, true);
    quick.stop = [](const RoadResult& road, const RoadFrame&) {
        return Noted(road, "settings: the pad configuration has closed");
    };
    quick.stopLine = "the pad configuration has closed";
    quick.stopGoal = "the pad configuration's close";
    quick.frameBound = 2'000;
    quick.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry};
    quick.expect.sceneStates = {};
    quick.expect.bouts = 0;
    quick.expect.notes = {"settings: the pad configuration opens over the hub",
                          "settings: the pad configuration is left as it opens",
                          "settings: the pad configuration has closed"};
    roads.Add(std::move(quick));
}

}  // namespace matchrun
