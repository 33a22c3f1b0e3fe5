// What the online roads share: a console's walk from the title through the
// start menu's START (its sign-in job marks the player online) into list 0's
// ONLINE entry (the sign-in, the online list), onto one of the online list's
// entries and through the operation it starts, and the looks at the game's
// tasks, the hub and the online session the walk takes on the way.
//
// A watch that walks keeps its words in the watch's memory as below; the
// words from kWalkWords on are the road's own, and so are the noted bits
// from kFirstRoadBit on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/doors/online.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/menus/menu_support.h"
#include "game/main/game_main.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/progress/storage_job.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_plan.h"
#include "standins/xapi/content.h"
#include "standins/xapi/net.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "tools/fixture_game/leaderboard_files.h"
#include "tools/fixture_game/online_menu_files.h"
#include "tools/fixture_game/start_menu_files.h"

namespace matchrun::online_walk {

// The watch's memory: the session state and the operation's result last
// noted (each one more than its value; 0: nothing noted yet), the walk's
// step, the last press (its frame and buttons), the lines noted once, frames
// counted in a step, and the operation's modes and phases noted.
constexpr size_t kSessionState = 0, kOperationResult = 1, kStep = 2, kPressFrame = 3, kPressed = 4, kNoted = 5,
                 kWaitFrames = 6, kPhasesNoted = 7, kWalkWords = 8;
// The lines the walk notes once.
constexpr int32_t kNotedConnected = 1, kNotedStart = 2, kNotedSignIn = 4, kNotedList = 8, kNotedLaunch = 16,
                  kNotedListed = 32, kNotedEnded = 64, kNotedSelection = 128, kNotedNotice = 256, kFirstRoadBit = 512;
// The walk's steps.
constexpr int32_t kAtTitle = 0, kToStartMenu = 1, kOnStartMenu = 2, kToOnline = 3, kWaitForHost = 4, kToEntry = 5,
                  kInOperation = 6, kAfterOperation = 7;
// Frames the hub and the title get before the walk presses there (past
// their fade-in), and frames a notice or a list is read.
constexpr uint32_t kSettleFrames = 100;
constexpr int32_t kReadFrames = 30;
// The frames the joiner lets pass after the host's session is listed
// before it starts its own entry.
constexpr int32_t kJoinerLateFrames = 60;
// The hub's states the walk looks at, and the start menu's.
constexpr int32_t kHubInput = 2, kHubWaitsForResult = 8, kHubSignIn = 11, kHubNotices = 14;
constexpr int32_t kStartMenuIdle = 3;
// The console's connection to the service coming up.
constexpr uint32_t kNotifyLiveConnection = 0x02000001, kLiveConnected = 0x001510F0;

namespace detail {
namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
}  // namespace detail

// A press on pad 0 held two frames, then ten frames of nothing before the
// next (pad 1 stays still). Answers whether the press starts this frame.
inline bool Press(RoadWatch& w, uint16_t buttons) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    w.pads[0] = zuk::input::Gamepad{};
    w.pads[1] = zuk::input::Gamepad{};
    if (w.memory[kPressFrame] != 0 && since < 12) {
        if (since < 2) w.pads[0].buttons = static_cast<uint16_t>(w.memory[kPressed]);
        return false;
    }
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    w.memory[kPressed] = buttons;
    return true;
}
inline void Still(RoadWatch& w) { Press(w, 0); }

// Notes `line` the first time `now` holds for the noted bit `bit` of the
// memory word `word` (the walk's own by default).
inline void Once(RoadWatch& w, int32_t bit, bool now, const std::string& line, size_t word = kNoted) {
    if ((w.memory[word] & bit) != 0 || !now) return;
    w.memory[word] |= bit;
    w.Note(line);
}

// Calls `visit` with each task of class `descriptor` that runs, in the
// pool's order, until it answers true; answers that task, else 0.
template <class Visit>
guest::GuestAddress VisitTasksOfClass(guest::GuestAddress descriptor, Visit visit) {
    using namespace detail;
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->descriptor.Address() == descriptor && visit(node.Address()))
            return node.Address();
    }
    return 0;
}

// The task of class `descriptor` while one runs, else 0.
inline guest::GuestAddress TaskOfClass(guest::GuestAddress descriptor) {
    return VisitTasksOfClass(descriptor, [](guest::GuestAddress) { return true; });
}

// Every task of class `descriptor` that runs, in the pool's order.
inline std::vector<guest::GuestAddress> TasksOfClass(guest::GuestAddress descriptor) {
    std::vector<guest::GuestAddress> tasks;
    VisitTasksOfClass(descriptor, [&tasks](guest::GuestAddress task) {
        tasks.push_back(task);
        return false;
    });
    return tasks;
}

// The string at `text` (at most 64 bytes), or empty.
inline std::string GuestText(guest::GuestAddress text) {
    std::string out;
    for (uint32_t i = 0; text != 0 && i < 64; ++i) {
        const char c = static_cast<char>(guest::Load8(text + i));
        if (c == 0) break;
        out += c;
    }
    return out;
}

// The menu hub's task while it is the mode's task.
inline guest::GuestPtr<game::frontend::MenuHubTask> HubTask() {
    using namespace detail;
    const GuestPtr<game::framework::TaskNode> task = flow::GetModeControl()->modeTask;
    return GuestPtr<fe::MenuHubTask>(task ? task.Address() : 0);
}

// The entry under the hub's cursor, or none.
inline guest::GuestPtr<game::frontend::MenuHubEntry> CursorEntry() {
    using namespace detail;
    const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
    if (!list || list->entryTable == 0u || list->cursor < 0) return GuestPtr<fe::MenuHubEntry>(GuestAddress{0});
    return GuestPtr<fe::MenuHubEntry>(list->entryTable) + list->cursor;
}

// The notice at the head of the queue (the one a notice box shows).
inline int32_t ShownNotice() {
    using namespace detail;
    const GuestPtr<fe::NoticeQueue> q(fe::kNoticeQueueAddress);
    return q->head == q->tail ? -1 : int32_t(q->ring[uint32_t(q->head) % fe::kNoticeQueueSlots]);
}

// The session's state (the context's), -1 without a context.
inline int32_t SessionState() {
    using namespace detail;
    const GuestAddress manager = guest::Load32(game::online::kOnlineManagerWord);
    const GuestAddress context =
        manager != 0 ? guest::Load32(manager + offsetof(game::online::OnlineManager, context)) : 0;
    return context != 0 ? static_cast<int32_t>(GuestPtr<game::online::OnlineContext>(context)->state) : -1;
}

// The sessions of other consoles the shared service lists now, and all it lists.
inline int32_t OthersSessions() {
    int32_t n = 0;
    for (const xapi::OnlineSessionView& v : xapi::ListOnlineSessions())
        if (v.hostAddress != xapi::OnlineLocalAddress()) ++n;
    return n;
}
inline int32_t AllSessions() { return static_cast<int32_t>(xapi::ListOnlineSessions().size()); }

// The user id of the first profile of the console at `address` on the shared
// service (user ids differ between consoles by their address, as the
// service has it).
inline uint64_t UserOfConsole(uint32_t address) {
    return (xapi::OnlineXuidOf(0) & ~(uint64_t{0x00FFFFFF} << 8)) | uint64_t{address & 0x00FFFFFFu} << 8;
}

// The table word of an online operation kind (0 for the leaderboard
// browser, which has a class of its own).
inline guest::GuestAddress OperationTable(int32_t kind) {
    switch (kind) {
        case fixture::kRankedMatchKind:
            return game::image::kOnlineKind17Table;
        case fixture::kQuickMatchKind:
            return game::image::kOnlineKind18Table;
        case fixture::kSessionListKind:
            return game::image::kOnlineKind19Table;
        case fixture::kHostKind:
            return game::image::kOnlineKind20Table;
        default:
            return 0;
    }
}

// The console of each side of a pair road: its profile signed in locally
// and to the online service (the pair road gives the service, its address
// and ports), the service's boards empty.
inline void SignInForThePair() {
    xapi::SetProfiles({"Player"});
    xapi::ScriptMessageBoxAnswers({0});
    xapi::SetOnlineProfiles({0});
    for (const uint32_t board : fixture::kLeaderboardViewIds) xapi::SetStatsBoard(board, {});
}

// What a side's online layer does, as it changes: the session's state and
// the online operation's result.
inline void WatchTheSession(RoadWatch& w) {
    const int32_t state = SessionState();
    if (state + 1 != w.memory[kSessionState]) {
        if (state >= 0) w.Note(fmt::format("online: session state {}", state));
        w.memory[kSessionState] = state + 1;
    }
    const int32_t result = *game::frontend::OperationResult();
    if (result + 2 != w.memory[kOperationResult]) {
        if (w.memory[kOperationResult] != 0 || result != 0)
            w.Note(fmt::format("online: the operation's result {}", result));
        w.memory[kOperationResult] = result + 2;
    }
}

// Notes each of the operation's modes and phases the first time it is in it.
inline void NoteTheOperation(RoadWatch& w, guest::GuestPtr<game::frontend::OnlineOperationTask> op) {
    const uint32_t phase = op->phase;
    const int32_t outcome = op->outcome;
    const int32_t bit = outcome >= 0 && outcome < 4 && phase < 6 ? 1 << (6 * outcome + int32_t(phase)) : 0;
    if (bit != 0 && (w.memory[kPhasesNoted] & bit) == 0) {
        w.memory[kPhasesNoted] |= bit;
        w.Note(fmt::format("online: the operation's mode {}, phase {} (session state {})", outcome, phase,
                           SessionState()));
    }
}

// While the operation runs: the page the operation's end opens (the ranked
// match's, where the match starts) is confirmed, noted the first time;
// otherwise nothing is pressed.
constexpr int32_t kPageNoted = 1 << 24;  // in the operation's noted phases
inline void ConfirmTheOperationsPage(RoadWatch& w, guest::GuestPtr<game::frontend::OnlineOperationTask> op) {
    const int32_t set = static_cast<int32_t>(op->screenNumber);
    if (game::frontend::GetScreenSetId() != set || game::frontend::FindScreenById(int32_t(op->screen)) == 0)
        return Still(w);
    if ((w.memory[kPhasesNoted] & kPageNoted) == 0) {
        w.memory[kPhasesNoted] |= kPageNoted;
        w.Note(fmt::format("online: the operation's page is up (page {})", set));
    }
    Press(w, zuk::input::kButtonA);
}

// One side's walk through the online list: which side it is (the joiner
// waits for the host's session to be listed, and some frames more, before
// it takes its entry), the operation kind of the entry it takes, what it
// does while the operation runs (when empty: the operation's page confirmed
// when it opens one, else nothing pressed) and after it
// has ended (from then on the road's script presses).
struct OnlineWalk {
    bool host = true;
    int32_t kind = fixture::kQuickMatchKind;
    std::function<void(RoadWatch&, guest::GuestPtr<game::frontend::OnlineOperationTask>)> inOperation;
    std::function<void(RoadWatch&)> afterOperation;
};

// A step of the walk each frame: the title, the start menu's START, list
// 0's ONLINE entry (the sign-in, the online list), the walk's entry, the
// operation to its end, then whatever the game shows.
inline void WalkTheOnlineList(RoadWatch& w, const OnlineWalk& walk) {
    using namespace detail;
    using namespace zuk::input;
    WatchTheSession(w);
    const RoadFrame& now = w.now;
    // The connection to the service comes up once the online manager
    // listens for it (a notification reaches the listeners there are).
    if ((w.memory[kNoted] & kNotedConnected) == 0 && game::online::GetOnlineManager() != 0) {
        xapi::PostNotification(kNotifyLiveConnection, kLiveConnected);
        w.memory[kNoted] |= kNotedConnected;
    }
    switch (w.memory[kStep]) {
        case kAtTitle:
            if (now.mode != flow::kFlowModeTitle) break;
            if (now.inMode >= kSettleFrames && Press(w, kBack)) w.memory[kStep] = kToStartMenu;
            break;
        case kToStartMenu: {
            if (now.mode == fixture::kStartMenuMode) {
                w.memory[kStep] = kOnStartMenu;
                break;
            }
            if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < kSettleFrames) break;
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (!hub || hub->state != kHubInput || fe::Hub()->depth != 0) break;
            const GuestPtr<fe::MenuHubEntry> entry = CursorEntry();
            if (entry) Press(w, entry->action != fixture::kStartMenuAction ? kDpadDown : kButtonA);
            break;
        }
        case kOnStartMenu: {
            if (now.mode == flow::kFlowModeFrontEndEntry) {
                Once(w, kNotedStart, true,
                     fmt::format("online: the start menu's START signs the player in (online flag {})",
                                 uint32_t(guest::Load8(game::progress::kOnlineFlagAddress))));
                w.memory[kStep] = kToOnline;
                break;
            }
            if (now.mode != fixture::kStartMenuMode) break;
            const GuestPtr<fe::StartMenuTask> menu(TaskOfClass(game::image::kStartMenuDescriptor));
            if (!menu || menu->state != kStartMenuIdle || game::framework::IsFadeActive() != 0) return Still(w);
            const GuestPtr<fe::MenuHubList> list = fe::StartMenuListAt(0);
            const GuestPtr<fe::StartMenuEntry> table(list->entryTable);
            int32_t target = -1;
            for (int32_t i = list->firstIndex; i <= list->lastIndex && table[i].text != 0u; ++i)
                if (table[i].action == fixture::kStartMenuStartAction) target = i;
            if (target < 0) return Still(w);
            Press(w, list->cursor != target ? (list->cursor < target ? kDpadDown : kDpadUp) : kButtonA);
            break;
        }
        case kToOnline: {
            if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < kSettleFrames) break;
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (!hub) break;
            if (hub->state == kHubSignIn) {
                Once(w, kNotedSignIn, true, "online: the ONLINE entry starts the sign-in");
                break;
            }
            if (hub->state == kHubNotices) {
                Once(w, kNotedNotice, true, fmt::format("online: the hub shows notice {}", ShownNotice()));
                if (++w.memory[kWaitFrames] >= kReadFrames && Press(w, kButtonA)) w.memory[kWaitFrames] = 0;
                break;
            }
            if (hub->state != kHubInput || game::framework::IsFadeActive() != 0) break;
            if (fe::Hub()->depth == 1 && (w.memory[kNoted] & kNotedSignIn) != 0) {
                Once(w, kNotedList, true, "online: signed in; the online list is up");
                w.memory[kStep] = walk.host ? kToEntry : kWaitForHost;
                w.memory[kWaitFrames] = 0;
                break;
            }
            if (fe::Hub()->depth != 0) {
                Press(w, kButtonB);
                break;
            }
            const GuestPtr<fe::MenuHubEntry> entry = CursorEntry();
            if (entry) Press(w, entry->action != fixture::kOnlineList ? kDpadDown : kButtonA);
            break;
        }
        case kWaitForHost:
            if (OthersSessions() == 0) break;
            Once(w, kNotedListed, true, "online: the service lists the host's session");
            if (++w.memory[kWaitFrames] >= kJoinerLateFrames) w.memory[kStep] = kToEntry;
            break;
        case kToEntry: {
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (!hub) break;
            if (hub->state == kHubWaitsForResult) {
                w.memory[kStep] = kInOperation;
                w.memory[kWaitFrames] = 0;
                break;
            }
            if (hub->state != kHubInput) break;
            const GuestPtr<fe::MenuHubEntry> entry = CursorEntry();
            if (!entry) break;
            const int index = fixture::OnlineMenuEntryIndex(walk.kind);
            Press(w, entry->action != fixture::kOnlineMenuEntries[index].action ? kDpadDown : kButtonA);
            break;
        }
        case kInOperation: {
            const GuestPtr<fe::OutcomeWaitTask> wait(TaskOfClass(game::image::kOutcomeWaitDescriptor));
            Once(w, kNotedLaunch, wait && wait->text != 0u,
                 fmt::format("online: the hub starts operation kind {}", int32_t(flow::GetGameState()->word24)));
            const GuestPtr<fe::OnlineOperationTask> op(TaskOfClass(OperationTable(walk.kind)));
            if (op) {
                NoteTheOperation(w, op);
                if (walk.inOperation) walk.inOperation(w, op);
                else ConfirmTheOperationsPage(w, op);
            } else {
                Still(w);
            }
            if ((w.memory[kNoted] & kNotedLaunch) != 0 && !op && !wait) {
                Once(w, kNotedEnded, true, fmt::format("online: the operation has ended (mode {})", now.mode));
                w.memory[kStep] = kAfterOperation;
            }
            break;
        }
        case kAfterOperation:
            Once(w, kNotedSelection, now.mode == flow::kFlowModeSelection, "online: the selection starts");
            if (walk.afterOperation) walk.afterOperation(w);
            break;
        default:
            break;
    }
}

// The plan of one side of a match found through the online list's QUICK
// MATCH or RANKED MATCH (`kind`), for the pair road `road` (its name and
// "-host" or "-joiner"): both consoles signed in, the walk to the match, the
// selection's presses, each console's player on its own pad 0 in the bout,
// the online wrap-up's result exchange and its result task (each side's
// start skips it), the match's teardown and the mode it names.
RoadPlan OnlineMatchSide(const std::string& road, bool host, int32_t kind);

}  // namespace matchrun::online_walk
