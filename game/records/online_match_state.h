// The online match block the selection screens, the system hub, the scene
// flow and the online layer share: the result waiting to be reported, the
// local player's figures, the request words and the match seed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::online {

// The online match block the selection screens, the system hub and the
// online layer share (52 bytes; the storage job uploads it).
struct OnlineMatchState {
    uint8_t waiting;             // +0   the hub has a result to report
    uint8_t reported;            // +1
    uint8_t pad_02[2];           // +2
    be<uint32_t> wins;           // +4
    be<uint32_t> losses;         // +8
    be<uint32_t> rating;         // +12  the local player's rating or points (card +8)
    be<uint32_t> requestMode;    // +16  1 or 2
    be<uint32_t> requestWord20;  // +20
    be<uint32_t> requestWord24;  // +24  a hosted session's user context 0
    // The next three go into a hosted session's settings and are copied back
    // from the current session when the online selection starts: the round
    // count and round time the online mode's rules take, and the voice flag
    // (non-zero: voice asked for; the peer status icons show while it is set).
    be<uint32_t> requestWord28;   // +28  round count (session +100)
    be<uint32_t> requestWord32;   // +32  round time (session +104)
    be<uint32_t> requestYesNo;    // +36  voice (session +116)
    be<uint32_t> inviteAtOnce;    // +40  open the invitation screen at once
    be<uint32_t> countsForStats;  // +44  set when the match goes to the statistics
    be<uint32_t> seed;            // +48  the match seed (the host's wins)
};
static_assert(offsetof(OnlineMatchState, wins) == 4 && offsetof(OnlineMatchState, losses) == 8);
static_assert(offsetof(OnlineMatchState, rating) == 12 && offsetof(OnlineMatchState, requestMode) == 16);
static_assert(offsetof(OnlineMatchState, requestYesNo) == 36 && offsetof(OnlineMatchState, inviteAtOnce) == 40);
static_assert(offsetof(OnlineMatchState, countsForStats) == 44 && offsetof(OnlineMatchState, seed) == 48);
static_assert(sizeof(OnlineMatchState) == 52);

inline constexpr GuestAddress kOnlineMatchStateAddress = 0x82577C7C;
inline GuestPtr<OnlineMatchState> MatchState() { return GuestPtr<OnlineMatchState>(kOnlineMatchStateAddress); }

}  // namespace game::online
