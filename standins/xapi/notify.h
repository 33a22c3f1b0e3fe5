// System notifications and the system music player, as the title sees them:
// listeners that receive the notifications of their areas, and the music
// player's answers. On the PC the title always holds playback; tests post
// notifications to see how the game reacts.
#pragma once

#include <cstdint>

#include "standins/xapi/kernel.h"

namespace xapi {

// The notification areas are bits of a 64-bit mask; a notification id names
// its area in bits 25 and up (0x0A000003: area 5, mask 0x20, the music player).
inline constexpr uint32_t kNotifyMusicPlayerArea = 0x20;
inline constexpr uint32_t kNotifyPlaybackControllerChanged = 0x0A000003;

// A listener for the areas of the mask (0 when the mask is 0). Closed with CloseHandle.
Handle CreateNotificationListener(uint64_t areas);
// The oldest pending notification of the listener (of id `only`, or any when 0):
// nonzero with the id and parameter written; 0 when none is pending.
uint32_t XNotifyGetNext(Handle listener, uint32_t only, GuestAddress idOut, GuestAddress parameterOut);
// Queues a notification on every listener of its area.
void PostNotification(uint32_t id, uint32_t parameter);

// The music player's query: status 0 and whether the title holds playback (always 1).
uint32_t XMPTitleHasPlaybackControl(GuestAddress answerOut);
// The two system requests that take the music player's control for the title and give it
// back; status 0. Each call is counted for tests.
uint32_t SendGatedSystemRequestB();
uint32_t SendGatedSystemRequest();
struct MusicPlayerRequests {
    uint32_t takes = 0;
    uint32_t returns = 0;
};
MusicPlayerRequests GetMusicPlayerRequests();
void ResetMusicPlayerRequests();

// Closes any handle, as CloseHandle.
uint32_t CloseHandleAlias(Handle handle);

}  // namespace xapi
