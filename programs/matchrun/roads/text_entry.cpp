// The text entry: side 1 goes from the title into the hub, finds the entry
// whose record opens the on-screen keyboard (a hub action of kind -7, which
// the fixture puts in the extras' list) by what the hub shows, and starts
// it. The keyboard loads its textures and fades in; side 1 types a name by
// pad, walking the key cursor to each letter and confirming it, then to the
// End key, answers the question that follows with its second choice (keep
// the name) and the screen closes with the name in the profile's name. The
// hub then begins the map mode on that profile and asks for its system hub
// (mode 24), where the road ends.
#include <cstdint>
#include <string>
#include <string_view>
#include <cstring>

#include <fmt/format.h>

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/text_entry/entry_screen.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/main/game_main.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/text_entry_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace frontend = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The name side 1 ends up with, and how it types it: each step a
// character confirmed on its key, or one of the pad's own edits (B deletes
// the last character, X adds a space), the Backspace key or the End key
// confirmed. It first ends on the fixture's blocked word, which the screen
// refuses with its notice; it takes that back and types the name, a wrong
// letter taken back each way on the way.
constexpr std::string_view kTypedName = "RIVA 7";
enum class Edit : uint8_t { kKey, kPadDelete, kPadSpace, kBackspaceKey, kEndKey };
struct TypingStep {
    Edit edit;
    char character;  // for kKey
};
constexpr TypingStep kTypingSteps[] = {
    {Edit::kKey, 'X'},        {Edit::kKey, 'Y'},        {Edit::kKey, 'Z'},        {Edit::kEndKey, '\0'},
    {Edit::kPadDelete, '\0'}, {Edit::kPadDelete, '\0'}, {Edit::kPadDelete, '\0'}, {Edit::kKey, 'R'},
    {Edit::kKey, 'I'},        {Edit::kKey, 'V'},        {Edit::kKey, 'B'},        {Edit::kPadDelete, '\0'},
    {Edit::kKey, 'A'},        {Edit::kPadSpace, '\0'},  {Edit::kKey, '8'},        {Edit::kBackspaceKey, '\0'},
    {Edit::kKey, '7'},
};
constexpr size_t kTypingStepCount = sizeof(kTypingSteps) / sizeof(kTypingSteps[0]);
static_assert(std::string_view("XYZ") == fixture::kTextEntryBlockedWord);
// The text's length once step `i` is done (the End key changes none).
constexpr int32_t LengthAfter(size_t i) {
    int32_t length = 0;
    for (size_t k = 0; k <= i; ++k) {
        const Edit e = kTypingSteps[k].edit;
        length += e == Edit::kEndKey ? 0 : e == Edit::kPadDelete || e == Edit::kBackspaceKey ? -1 : 1;
    }
    return length;
}
static_assert(LengthAfter(kTypingStepCount - 1) == static_cast<int32_t>(kTypedName.size()));

// The watch's memory.
constexpr size_t kNoted = 0;   // what has been noted, a bit each
constexpr size_t kHeld = 1;    // frames the current press is still held
constexpr size_t kRest = 2;    // frames to wait before the next press
constexpr size_t kStep = 3;    // the typing steps done
constexpr size_t kButton = 4;  // the button of the current press
constexpr int32_t kNotedOpen = 1, kNotedTyping = 2, kNotedQuestion = 4, kNotedFinished = 8, kNotedName = 16,
                  kNotedRefused = 32, kNotedOffered = 64;

// A press held two frames, then six frames without one.
constexpr int32_t kPressFrames = 2, kRestFrames = 6;

GuestAddress FindTask(GuestAddress update) {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->wordB == update) return node.Address();
    }
    return 0;
}

GuestPtr<frontend::EntryScreenWork> EntryScreen() {
    const GuestAddress node = FindTask(GUEST_ADDRESS_OF(frontend::UpdateEntryScreen));
    return GuestPtr<frontend::EntryScreenWork>(node != 0 ? node + game::framework::kTaskWorkOffset : 0u);
}

GuestPtr<frontend::TextEntry> Entry() {
    const GuestAddress node = FindTask(GUEST_ADDRESS_OF(frontend::UpdateTextEntry));
    return GuestPtr<frontend::TextEntry>(node != 0 ? node + game::framework::kTaskWorkOffset : 0u);
}

// The action record's kind of a hub entry's action above 12 (a record), or 0.
int32_t RecordKind(int32_t action) {
    const GuestAddress table = guest::Load32(frontend::kMenuHubActionTableWord);
    if (action <= 12 || table == 0) return 0;
    return GuestPtr<frontend::MenuHubAction>(table + 16u * static_cast<uint32_t>(action))->kind;
}

// Whether the entries of `table` (to their end entry) hold one whose record
// opens the text entry; `depth` sub-lists deep at most.
bool LeadsToTextEntry(GuestAddress table, int depth);

bool EntryLeadsToTextEntry(GuestPtr<frontend::MenuHubEntry> entry, int depth) {
    const int32_t action = entry->action;
    if (action > 12) return RecordKind(action) == fixture::kTextEntryActionKind;
    if (action < 0 || depth == 0) return false;
    return LeadsToTextEntry(guest::Load32(frontend::kMenuHubSubTablesAddress + 4u * static_cast<uint32_t>(action)),
                            depth - 1);
}

bool LeadsToTextEntry(GuestAddress table, int depth) {
    if (table == 0) return false;
    for (uint32_t i = 0; i < 64; ++i) {
        const GuestPtr<frontend::MenuHubEntry> entry = GuestPtr<frontend::MenuHubEntry>(table) + i;
        if (entry->text == 0u) return false;
        if (EntryLeadsToTextEntry(entry, depth)) return true;
    }
    return false;
}

// The hub's press: a confirm on the entry under the cursor when it is or
// leads to the text entry's, else a step down.
uint16_t HubPress() {
    const GuestPtr<game::framework::TaskNode> task = flow::GetModeControl()->modeTask;
    if (!task || GuestPtr<frontend::MenuHubTask>(task.Address())->state != 2) return 0;
    const GuestPtr<frontend::MenuHubList> list(frontend::Hub()->currentList);
    if (!list || list->entryTable == 0u || list->cursor < 0) return 0;
    const GuestPtr<frontend::MenuHubEntry> entry = GuestPtr<frontend::MenuHubEntry>(list->entryTable) + list->cursor;
    return EntryLeadsToTextEntry(entry, 3) ? kButtonA : kDpadDown;
}

// The key of a character of the name: 11 columns by 4 rows, the key number
// column x 4 + row; the space has a key of its own.
int32_t KeyOf(char c) {
    if (c == ' ') return frontend::kKeySpace;
    const std::string_view keys = fixture::kTextEntryKeys;
    const size_t i = keys.find(c);
    if (i == std::string_view::npos) return frontend::kKeyEnd;
    return static_cast<int32_t>((i % 11) * 4 + i / 11);
}

// The d-pad step that brings the key cursor from `at` nearer to `key`.
uint16_t StepTowards(int32_t at, int32_t key) {
    if (at == key) return 0;
    const bool atSpecial = at >= frontend::kKeyBackspace, toSpecial = key >= frontend::kKeyBackspace;
    if (toSpecial) {
        if (!atSpecial) return kDpadRight;  // along the row, past column 10, onto the special keys
        return kDpadDown;                   // down the special keys' column (it wraps)
    }
    if (atSpecial) return kDpadLeft;  // back onto column 10
    const int32_t column = at / 4, row = at % 4, toColumn = key / 4, toRow = key % 4;
    if (column != toColumn) return column < toColumn ? kDpadRight : kDpadLeft;
    return row != toRow ? kDpadDown : 0;
}

// Side 1's press on the text entry: while it takes input, a step towards
// the next step's key or a confirm on it (or the pad's own edit), then the
// End key; on the refusal notice a confirm; on the question, a step to its
// second choice and a confirm.
// With `leaveEmpty` side 1 types nothing: it walks to the End key at once.
uint16_t EntryPress(RoadWatch& w, GuestPtr<frontend::EntryScreenWork> screen, bool leaveEmpty) {
    const uint32_t state = screen->state;
    if (state == 3) {
        const GuestPtr<frontend::TextEntry> entry = Entry();
        if (!entry || entry->state != 3u || float(entry->pressTimer) > 0.0f) return 0;
        if (leaveEmpty) {
            const uint16_t step = StepTowards(entry->cursor, frontend::kKeyEnd);
            return step != 0 ? step : kButtonA;
        }
        // A step shows in the text's length: once it is there, the next step is due.
        int32_t& done = w.memory[kStep];
        // The End key's step is done once the screen has refused the text.
        while (done < static_cast<int32_t>(kTypingStepCount)) {
            const bool ended = kTypingSteps[done].edit == Edit::kEndKey ? (w.memory[kNoted] & kNotedRefused) != 0
                                                                        : entry->length == LengthAfter(size_t(done));
            if (!ended) break;
            ++done;
        }
        int32_t key = frontend::kKeyEnd;
        if (done < static_cast<int32_t>(kTypingStepCount)) {
            const TypingStep& next = kTypingSteps[done];
            if (next.edit == Edit::kPadDelete) return kButtonB;
            if (next.edit == Edit::kPadSpace) return kButtonX;
            key = next.edit == Edit::kBackspaceKey ? frontend::kKeyBackspace
                  : next.edit == Edit::kEndKey     ? frontend::kKeyEnd
                                                   : KeyOf(next.character);
        }
        const uint16_t step = StepTowards(entry->cursor, key);
        return step != 0 ? step : kButtonA;
    }
    if (state == 4) {
        // The refusal notice: a confirm once it shows.
        if (!(float(screen->notice) > 0.0f) || screen->panelState != frontend::kEntryPanelOpen) return 0;
        return kButtonA;
    }
    if (state == 5) {
        if (screen->inputDelay > 0 || !(float(screen->notice) > 0.0f) ||
            screen->panelState != frontend::kEntryPanelOpen)
            return 0;
        return screen->selection != 1u ? kDpadRight : kButtonA;
    }
    return 0;
}

void WatchTextEntry(RoadWatch& w, bool leaveEmpty) {
    int32_t& noted = w.memory[kNoted];
    auto once = [&](int32_t bit, bool now, const std::string& what) {
        if ((noted & bit) != 0 || !now) return;
        noted |= bit;
        w.Note(fmt::format("text entry: {} ({} frames into mode {})", what, w.now.inMode, w.now.mode));
    };
    const GuestPtr<frontend::EntryScreenWork> screen = EntryScreen();
    if (screen) {
        const uint32_t state = screen->state;
        once(kNotedOpen, state >= 2, "the keyboard's textures are loaded and it opens");
        once(kNotedTyping, state == 3, "the keyboard takes the name");
        once(kNotedRefused, state == 4, "the blocked word is refused with the notice");
        if (leaveEmpty && state == 5 && (noted & kNotedQuestion) == 0) {
            const GuestPtr<frontend::TextEntry> entry = Entry();
            once(kNotedOffered, true,
                 fmt::format("the empty name is given the screen's default name ({} characters)",
                             entry ? int32_t(entry->length) : -1));
        }
        once(kNotedQuestion, state == 5, "the name is asked to be kept");
        once(kNotedFinished, state == 6, "the name is kept and the keyboard closes");
    }
    // The name where the game keeps it, once the screen has ended: the
    // profile's name (the typed text itself is never printed).
    if ((noted & kNotedFinished) != 0 && !screen) {
        const GuestPtr<frontend::FrontEndSettingsBlock> profile(frontend::kSettingsBlockAddress);
        const std::string_view name(profile->name, strnlen(profile->name, sizeof(profile->name)));
        if (leaveEmpty)
            once(kNotedName, true, fmt::format("the profile's name holds the {} characters offered", name.size()));
        else
            once(kNotedName, name == kTypedName,
                 fmt::format("the profile's name holds the {} characters typed", kTypedName.size()));
    }

    // Side 1's presses: held a few frames, then a rest.
    int32_t& held = w.memory[kHeld];
    int32_t& rest = w.memory[kRest];
    if (held > 0) {
        --held;
        w.pads[0].buttons = static_cast<uint16_t>(w.memory[kButton]);
        if (held == 0) rest = kRestFrames;
        return;
    }
    if (rest > 0) {
        --rest;
        return;
    }
    uint16_t press = 0;
    if (screen) press = EntryPress(w, screen, leaveEmpty);
    else if (w.now.mode == flow::kFlowModeFrontEndEntry && (noted & kNotedOpen) == 0) press = HubPress();
    if (press == 0) return;
    w.memory[kButton] = press;
    w.pads[0].buttons = press;
    held = kPressFrames - 1;
    if (held == 0) rest = kRestFrames;
}

RoadPlan TextEntryRoad() {
    RoadPlan plan;
    plan.name = "text-entry";
    plan.about =
        "from the title into the hub's extras and the name entry: the keyboard loaded and opened, a name typed by pad "
        "on its keys and kept; then the map mode's system hub on the named profile";
    plan.gameMode = 0;
    plan.screens = {{flow::kFlowModeTitle, {kBack}}};
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = [](RoadWatch& w) { WatchTextEntry(w, false); };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeSystemHub && now.inMode == 0 && Noted(road, "text entry: the name is kept");
    };
    plan.stopLine = "mode 24 starts after the name was kept";
    plan.stopGoal = "mode 24 after the name entry";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSystemHub};
    plan.expect.notes = {"text entry: the keyboard's textures are loaded",
                         "text entry: the keyboard takes the name",
                         "text entry: the blocked word is refused",
                         "text entry: the name is asked to be kept",
                         "text entry: the name is kept",
                         "text entry: the profile's name holds"};
    return plan;
}

// The same way to the keyboard, where side 1 ends the entry with nothing
// typed: the screen answers the empty name with its default name, asks
// whether to keep it, and keeps it on the second choice.
RoadPlan TextEntryDefaultRoad() {
    RoadPlan plan = TextEntryRoad();
    plan.name = "text-entry-default";
    plan.about =
        "from the title into the hub's extras and the name entry: the keyboard ended with nothing typed, the default "
        "name offered and kept; then the map mode's system hub on the profile";
    plan.watch = [](RoadWatch& w) { WatchTextEntry(w, true); };
    plan.stopLine = "mode 24 starts after the offered name was kept";
    plan.stopGoal = "mode 24 after the name entry left empty";
    plan.expect.notes = {"text entry: the keyboard's textures are loaded",
                         "text entry: the keyboard takes the name",
                         "text entry: the empty name is given the screen's default name",
                         "text entry: the name is asked to be kept",
                         "text entry: the name is kept",
                         "text entry: the profile's name holds"};
    return plan;
}

}  // namespace

void AddRoads_text_entry(RoadList& roads) {
    roads.Add(TextEntryRoad());
    roads.Add(TextEntryDefaultRoad());
}

}  // namespace matchrun
