// Services of the online layer that other areas call directly: game data to
// every other console of the session, the platform's friends and gamer-card
// screens, and whether the network cable is connected.
#pragma once

#include "guest/kit.h"

namespace game::online {

inline constexpr uint16_t kGameDataPort = 1001;

// Sends `length` bytes at `data` to every other console of the session.
void SendToOnlinePeer(GuestAddress manager, GuestAddress data, uint32_t length);  // guest 0x82188698
void SendToAllPeers(GuestAddress context, GuestAddress data, uint32_t length);    // guest 0x82185B90
// 1 when the platform opened the screen.
uint32_t ShowOnlineFriendsUI(GuestAddress manager, uint32_t user);                        // guest 0x821886A0
uint32_t ShowGamerCardForPlayer(GuestAddress manager, uint32_t user, GuestAddress xuid);  // guest 0x82188760
uint32_t IsNetworkCableConnected();                                                       // guest 0x821887C0

}  // namespace game::online
