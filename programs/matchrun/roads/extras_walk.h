// Side 1's walk on the hub to an entry of the extras' list, found by what
// its action record names, for the roads whose screens those entries start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "programs/matchrun/road_plan.h"
#include "tools/fixture_game/extras_files.h"

namespace matchrun {

// A press of `buttons` held for two frames, then ten frames with nothing
// pressed before the next may start; the watch's memory words `frameWord`
// and `buttonsWord` keep the last press. Answers whether the press starts
// this frame.
inline bool PressAndWait(RoadWatch& w, uint16_t buttons, size_t frameWord, size_t buttonsWord) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[frameWord];
    w.pads[0] = zuk::input::Gamepad{};
    if (w.memory[frameWord] != 0 && since < 12) {
        if (since < 2) w.pads[0].buttons = static_cast<uint16_t>(w.memory[buttonsWord]);
        return false;
    }
    w.pads[0].buttons = buttons;
    w.memory[frameWord] = static_cast<int32_t>(w.now.frame);
    w.memory[buttonsWord] = buttons;
    return buttons != 0;
}

// The action record an entry names.
inline guest::GuestPtr<game::frontend::MenuHubAction> ActionOfEntry(const game::frontend::MenuHubEntry& e) {
    return guest::GuestPtr<game::frontend::MenuHubAction>(guest::Load32(game::frontend::kMenuHubActionTableWord)) +
           int32_t{e.action};
}

// The index of the first entry of `table` that `wanted` takes (the table
// ends at an entry with no text), or -1.
template <class Wanted>
int32_t FindHubEntry(guest::GuestAddress table, Wanted wanted) {
    if (table == 0) return -1;
    for (int32_t i = 0; i < 32; ++i) {
        const guest::GuestPtr<game::frontend::MenuHubEntry> e(
            table + static_cast<guest::GuestAddress>(i * sizeof(game::frontend::MenuHubEntry)));
        if (e->text == 0u) return -1;
        if (wanted(*e)) return i;
    }
    return -1;
}

// Side 1 in the hub: to list 0's extras entry, into the extras' list and
// onto the entry whose action record `wanted` takes (the ids up to 12 are
// sub-lists), each found by what it names, so entries other pieces add move
// nothing. Answers true on the confirm that starts it.
template <class Wanted>
bool WalkToExtrasEntry(RoadWatch& w, Wanted wanted, size_t frameWord, size_t buttonsWord) {
    namespace fe = game::frontend;
    using namespace zuk::input;
    const guest::GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
    const int32_t depth = fe::Hub()->depth;
    const guest::GuestAddress extras =
        guest::Load32(fe::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(fixture::kExtrasList));
    const bool inExtras = depth == 1 && list->entryTable == extras;
    if (depth > 1 || (depth == 1 && !inExtras)) {
        PressAndWait(w, kButtonB, frameWord, buttonsWord);  // a list that is not the way: back out of it
        return false;
    }
    const int32_t target =
        inExtras
            ? FindHubEntry(extras,
                           [&wanted](const fe::MenuHubEntry& e) { return e.action > 12 && wanted(*ActionOfEntry(e)); })
            : FindHubEntry(list->entryTable,
                           [](const fe::MenuHubEntry& e) { return e.action == fixture::kExtrasList; });
    if (target < 0) {
        w.pads[0] = Gamepad{};
        return false;
    }
    const int32_t cursor = list->cursor;
    if (cursor != target) {
        PressAndWait(w, cursor < target ? kDpadDown : kDpadUp, frameWord, buttonsWord);
        return false;
    }
    return PressAndWait(w, kButtonA, frameWord, buttonsWord) && inExtras;
}

}  // namespace matchrun
