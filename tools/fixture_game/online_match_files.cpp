// The selection screen's online listener class: the online manager hands it
// the peer's messages of the online selection exchange, its events (the
// session's end among them) and a lost link.
#include "tools/fixture_game/online_match_files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/frontend/menus/menu_screens.h"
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
// The rating result card's and the name plate's routines.
constexpr uint32_t kDrawResultCard = 0x82195868, kEndResultCard = 0x82195AA8, kEndNamePlate = 0x82195B18;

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

    // The result screen's rating cards (a match that counts for the
    // statistics): drawn each frame, their end frees the texture set and the
    // text sprites. The name plates of an online match: their end frees the
    // same.
    game.Put32(::game::image::kResultCardDescriptor + offsetof(TaskDescriptor, start), 0);
    game.Put32(::game::image::kResultCardDescriptor + offsetof(TaskDescriptor, update), kDrawResultCard);
    game.Put32(::game::image::kResultCardDescriptor + offsetof(TaskDescriptor, end), kEndResultCard);
    game.Put32(::game::image::kResultCardDescriptor + offsetof(TaskDescriptor, hook), 0);
    game.Put32(::game::image::kNamePlateDescriptor + offsetof(TaskDescriptor, start), 0);
    game.Put32(::game::image::kNamePlateDescriptor + offsetof(TaskDescriptor, update), 0);
    game.Put32(::game::image::kNamePlateDescriptor + offsetof(TaskDescriptor, end), kEndNamePlate);
    game.Put32(::game::image::kNamePlateDescriptor + offsetof(TaskDescriptor, hook), 0);
    game.Note(
        "image: the rating result card's descriptor (update: the card's draw; end: its end) and the name plate's "
        "(end: its end)");
}

// The ranked match's page (page 31, which the ranked operation opens once
// the players' cards are exchanged): one row, a call of the operation's
// result 4 (the fighters start for the match) whose action code 2 closes the
// page as it goes. The page takes the operation's pad.
constexpr uint32_t kCompleteWithResult4 = 0x821940E8;
constexpr uint32_t kRankedMatchTitle = 0x010000F8;
constexpr uint32_t kCloseThePage = 2, kRowAvailable = 1;

void AddRankedMatchPage(FixtureGame& game) {
    namespace fe = ::game::frontend;
    Bytes rows(2 * sizeof(fe::MenuEntry), 0);
    Bytes item(sizeof(fe::MenuCallItem), 0);
    SetBe32(item, offsetof(fe::MenuCallItem, routine), kCompleteWithResult4);
    SetBe32(item, offsetof(fe::MenuCallItem, action), kCloseThePage);
    SetBe32(rows, offsetof(fe::MenuEntry, kind), fe::kRowCall);
    SetBe32(rows, offsetof(fe::MenuEntry, item), game.Place(item, 4));
    SetBe32(rows, offsetof(fe::MenuEntry, availability), kRowAvailable);
    SetBe32(rows, sizeof(fe::MenuEntry) + offsetof(fe::MenuEntry, kind), fe::kRowEnd);
    Bytes d(sizeof(fe::ScreenDescriptor), 0);
    SetBe32(d, offsetof(fe::ScreenDescriptor, titleText), kRankedMatchTitle);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorX), 440.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorY), 240.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, width), 400.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, height), 20.0f);
    SetBe32(d, offsetof(fe::ScreenDescriptor, entries), game.Place(rows, 4));
    SetBe32(d, offsetof(fe::ScreenDescriptor, rowCount), 1);
    SetBe32(d, offsetof(fe::ScreenDescriptor, inputEnableValue), 1);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openKind), 2);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeKind), 4);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openFrames), 8);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeFrames), 8);
    game.PutBytes(fe::kPage31Screen, d);
    game.Note(
        "image: the ranked match's page (page 31, opened by the ranked operation's end): one row, a call of the "
        "operation's result 4 (the fighters start for the match) whose action code 2 closes the page");
}

void AddOnlineMatchFiles(FixtureGame& game) {
    AddOnlineResultParts(game);
    AddRankedMatchPage(game);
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
