#include "game/platform/sound/music_player_watcher.h"

#include "standins/xapi/notify.h"

namespace game::platform {

GuestAddress ConstructMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher) {
    watcher->listener = 0;
    CriticalSectionInit(GuestPtr<CriticalSection>(watcher.Address() + offsetof(MusicPlayerWatcher, lock)));
    watcher->userMusicActive = 0;
    watcher->playerHeld = 0;
    watcher->listenerOpen = 0;
    watcher->closed = 0;
    return watcher.Address();
}
GUEST_ROUTINE(ConstructMusicPlayerWatcher);

namespace {

GuestAddress LockOf(GuestPtr<MusicPlayerWatcher> watcher) {
    return watcher.Address() + offsetof(MusicPlayerWatcher, lock);
}

}  // namespace

uint32_t OpenMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher) {
    if (watcher->listenerOpen) return 0;
    watcher->listener = xapi::CreateNotificationListener(xapi::kNotifyMusicPlayerArea);
    if (watcher->listener == 0) return 0;
    GuestStackFrame frame(16);
    GuestAddress answer = frame.Alloc<be<uint32_t>>().Address();
    Store32(answer, 0);
    if (xapi::XMPTitleHasPlaybackControl(answer) != 0) return 0;
    if (Load32(answer) == 0) watcher->userMusicActive = 1;
    watcher->listenerOpen = 1;
    return 1;
}
GUEST_ROUTINE(OpenMusicPlayerWatcher);

void PollMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher) {
    if (!watcher->listenerOpen) return;
    GuestStackFrame frame(16);
    GuestAddress id = frame.Alloc<be<uint32_t>>().Address();
    GuestAddress parameter = frame.Alloc<be<uint32_t>>().Address();
    if (xapi::XNotifyGetNext(watcher->listener, 0, id, parameter) == 0) return;
    if (Load32(id) != xapi::kNotifyPlaybackControllerChanged) return;
    if (IsMusicPlayerHeld(watcher)) return;
    SetUserMusicActive(watcher, Load32(parameter) == 0 ? 1 : 0);
}
GUEST_ROUTINE(PollMusicPlayerWatcher);

void CloseMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher) {
    if (!watcher->listenerOpen) return;
    watcher->userMusicActive = 0;
    if (watcher->listener != 0) xapi::CloseHandleAlias(watcher->listener);
    watcher->listener = 0;
    watcher->listenerOpen = 0;
    watcher->closed = 1;
}
GUEST_ROUTINE(CloseMusicPlayerWatcher);

void DestroyMusicPlayerWatcher(GuestPtr<MusicPlayerWatcher> watcher) {
    CloseMusicPlayerWatcher(watcher);
    CriticalSectionRelease(GuestPtr<CriticalSection>(LockOf(watcher)));
}
GUEST_ROUTINE(DestroyMusicPlayerWatcher);

void SetUserMusicActive(GuestPtr<MusicPlayerWatcher> watcher, uint8_t value) {
    EnterLock(LockOf(watcher));
    watcher->userMusicActive = value;
    LeaveLock(LockOf(watcher));
}
GUEST_ROUTINE(SetUserMusicActive);

void SetMusicPlayerHeld(GuestPtr<MusicPlayerWatcher> watcher, uint8_t value) {
    EnterLock(LockOf(watcher));
    watcher->playerHeld = value;
    LeaveLock(LockOf(watcher));
}
GUEST_ROUTINE(SetMusicPlayerHeld);

uint32_t IsMusicPlayerHeld(GuestPtr<MusicPlayerWatcher> watcher) {
    EnterLock(LockOf(watcher));
    uint32_t held = watcher->playerHeld;
    LeaveLock(LockOf(watcher));
    return held;
}
GUEST_ROUTINE(IsMusicPlayerHeld);

uint32_t TakeMusicPlayer(GuestPtr<MusicPlayerWatcher> watcher) {
    if (IsMusicPlayerHeld(watcher) != 0) return 0;
    if (xapi::SendGatedSystemRequestB() != 0) return 0;
    SetMusicPlayerHeld(watcher, 1);
    return 1;
}
GUEST_ROUTINE(TakeMusicPlayer);

uint32_t ReleaseMusicPlayer(GuestPtr<MusicPlayerWatcher> watcher) {
    if (IsMusicPlayerHeld(watcher) != 1) return 0;
    if (xapi::SendGatedSystemRequest() != 0) return 0;
    SetMusicPlayerHeld(watcher, 0);
    return 1;
}
GUEST_ROUTINE(ReleaseMusicPlayer);

}  // namespace game::platform
