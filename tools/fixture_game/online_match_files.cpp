// The selection screen's online listener class: the online manager hands it
// the peer's messages of the online selection exchange and a lost link.
#include "tools/fixture_game/online_match_files.h"

#include <cstdint>

#include "game/online/session/online_manager.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

void AddSelectionOnlineParts(FixtureGame& game, ::game::frontend::SelectionImageData& d) {
    constexpr uint32_t kSlots = 10;
    const uint32_t ignore = PlaceholderAddress("game::online::IgnoreListenerCall");
    Bytes table(4 * kSlots);
    for (uint32_t s = 0; s < kSlots; ++s) SetBe32(table, 4 * s, ignore);
    SetBe32(table, 4 * ::game::online::kListenerOnPeerLost, PlaceholderAddress("game::frontend::NotifyLinkLost"));
    SetBe32(table, 4 * ::game::online::kListenerOnPeerData,
            PlaceholderAddress("game::frontend::HandleSelectionMessage"));
    d.listenerClass = game.Place(table);
    game.Note(
        "image: the selection screen's online listener class: 7 a lost peer (NotifyLinkLost), 9 the peer's "
        "messages of the online selection exchange (HandleSelectionMessage); the other slots ignore the call");
}

}  // namespace fixture
