// The selection screen's online listener class: the online manager hands it
// the peer's messages of the online selection exchange, its events (the
// session's end among them) and a lost link.
#include "tools/fixture_game/online_match_files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/online/net/net_match.h"
#include "game/online/net/peer_link.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

void AddSelectionOnlineParts(FixtureGame& game, ::game::frontend::SelectionImageData& d) {
    constexpr uint32_t kSlots = 10;
    const uint32_t ignore = PlaceholderAddress("game::online::IgnoreListenerCall");
    Bytes table(4 * kSlots);
    for (uint32_t s = 0; s < kSlots; ++s) SetBe32(table, 4 * s, ignore);
    SetBe32(table, 4 * ::game::online::kListenerOnEvent, PlaceholderAddress("game::frontend::NotifySessionEnded"));
    SetBe32(table, 4 * ::game::online::kListenerOnPeerLost, PlaceholderAddress("game::frontend::NotifyLinkLost"));
    SetBe32(table, 4 * ::game::online::kListenerOnPeerData,
            PlaceholderAddress("game::frontend::HandleSelectionMessage"));
    d.listenerClass = game.Place(table);
    game.Note(
        "image: the selection screen's online listener class: 1 the online layer's events (NotifySessionEnded), 7 a "
        "lost peer (NotifyLinkLost), 9 the peer's messages of the online selection exchange "
        "(HandleSelectionMessage); the other slots ignore the call");
}

// The scene's routines the image names at their own addresses.
constexpr uint32_t kHandleOnlineSessionEnd = 0x821B12C8;
constexpr uint32_t kHandleSceneSyncMessage = 0x821B1358;

// The online result task's routines the image names at their own addresses.
constexpr uint32_t kStartOnlineResultTask = 0x821AB3E0;
constexpr uint32_t kUpdateOnlineResultTask = 0x821AB898;

// The online result task's descriptor and its online-event object's class:
// without them the wrap-up's result task runs nothing and never raises the
// finished flag the wrap-up waits on.
void AddOnlineResultParts(FixtureGame& game) {
    using ::game::framework::TaskDescriptor;
    const uint32_t at = ::game::image::kOnlineResultDescriptor;
    game.Put32(at + offsetof(TaskDescriptor, start), kStartOnlineResultTask);
    game.Put32(at + offsetof(TaskDescriptor, update), kUpdateOnlineResultTask);
    game.Put32(at + offsetof(TaskDescriptor, end), PlaceholderAddress("game::frontend::DetachOnlineSessionObject"));
    game.Put32(at + offsetof(TaskDescriptor, hook), 0);
    constexpr uint32_t kSlots = 10;
    const uint32_t ignore = PlaceholderAddress("game::online::IgnoreListenerCall");
    for (uint32_t s = 0; s < kSlots; ++s) {
        const uint32_t routine =
            s == ::game::online::kListenerOnEvent ? PlaceholderAddress("game::frontend::OnOnlineSessionEvent") : ignore;
        game.Put32(::game::image::kOnlineResultListenerVtable + 4 * s, routine);
    }
    game.Note(
        "image: the online result task's descriptor (start, update, end: the listener leaves the manager's list) and "
        "its online-event object's class: 1 the online layer's events; the other slots ignore the call");
}

void AddOnlineMatchFiles(FixtureGame& game) {
    AddOnlineResultParts(game);
    constexpr uint32_t kSlots = 10;
    const uint32_t ignore = PlaceholderAddress("game::online::IgnoreListenerCall");
    uint32_t slots[kSlots];
    for (uint32_t& s : slots) s = ignore;
    slots[0] = PlaceholderAddress("game::flow::DeleteSceneSyncListener");
    slots[::game::online::kListenerOnEvent] = kHandleOnlineSessionEnd;
    slots[::game::online::kListenerOnPeerLost] = PlaceholderAddress("game::flow::OnSceneSyncPeerLost");
    slots[::game::online::kListenerOnPeerData] = kHandleSceneSyncMessage;
    for (uint32_t s = 0; s < kSlots; ++s) game.Put32(::game::image::kSceneSyncListenerTable + 4 * s, slots[s]);
    game.Note(
        "image: the online scene's listener class: 0 its deleting destructor, 1 the session's end, 7 a lost peer, "
        "9 the peer's messages of the scene's sync; the other slots ignore the call");

    // The lock-step transport's constants: the links' initial times (K x the
    // timer's frequency, K = 0) and their time scale (S = 1: seconds), the
    // hello's resend (0.5 s before any answer: the image's one half; 0.1 s
    // after), the keep-alive's interval, the loss time-out, the stall's
    // sample factor and the connection's time-out (10 s).
    const auto putDouble = [&game](uint32_t address, double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        game.Put32(address, static_cast<uint32_t>(bits >> 32));
        game.Put32(address + 4, static_cast<uint32_t>(bits));
    };
    putDouble(::game::online::kLinkTimeInit, 0.0);
    putDouble(::game::online::kScaledTimeFactor, 1.0);
    game.PutFloat(::game::image::kHelloInterval, 0.1f);
    game.PutFloat(::game::image::kKeepAliveInterval, 0.1f);
    game.PutFloat(::game::image::kLossTimeout, 3.0f);
    game.PutFloat(::game::online::kStallSampleFactor, 0.025f);
    game.PutFloat(::game::online::kConnectTimeoutSeconds, 10.0f);
    game.Note(
        "image: the lock-step transport's constants: initial link time 0, time scale 1, hello every 0.5 s before "
        "an answer and 0.1 s after, keep-alive every 0.1 s, loss after 3 s, stall sample factor 0.025, connection "
        "time-out 10 s");
}

}  // namespace fixture
