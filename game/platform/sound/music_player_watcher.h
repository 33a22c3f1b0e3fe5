// Follows the system music player for the game: whether the user's own
// music has taken playback, and the movie service's hold on the player.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "guest/kit.h"

namespace game::platform {

struct MusicPlayerWatcher {
    be<uint32_t> listener;    // +0x00  notification listener; 0 when none
    CriticalSection lock;     // +0x04  guards the two state bytes
    uint8_t userMusicActive;  // +0x28
    uint8_t playerHeld;       // +0x29
    uint8_t listenerOpen;     // +0x2A
    uint8_t closed;           // +0x2B
};
static_assert(offsetof(MusicPlayerWatcher, lock) == 4);
static_assert(offsetof(MusicPlayerWatcher, userMusicActive) == 0x28);
static_assert(offsetof(MusicPlayerWatcher, closed) == 0x2B);
static_assert(sizeof(MusicPlayerWatcher) == 0x2C);

GuestAddress ConstructMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher);
uint32_t OpenMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher);
void PollMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher);
void CloseMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher);
void DestroyMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher);
void SetUserMusicActive(GuestPtr<MusicPlayerWatcher> watcher, uint8_t value);
void SetMusicPlayerHeld(GuestPtr<MusicPlayerWatcher> watcher, uint8_t value);
uint32_t IsMusicPlayerHeld(GuestPtr<MusicPlayerWatcher> watcher);
uint32_t TakeMusicPlayer(GuestPtr<MusicPlayerWatcher> watcher);
uint32_t ReleaseMusicPlayer(GuestPtr<MusicPlayerWatcher> watcher);

}  // namespace game::platform
