// The scene flow's online hooks: the listener it registers with the online
// manager during an online match, its answers to the peer's scene
// synchronisation messages, the end of the online session, the release of
// the online scene objects, and the wrap-up state that ends an online match.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::flow {

inline constexpr GuestAddress kSceneSyncListenerWord = 0x8257D9C8;
inline constexpr GuestAddress kSceneSyncFlagsAddress = 0x8257D9C5;  // bit 0 a 0xC4 answered, bit 1 a 0xC5 arrived
inline constexpr GuestAddress kOnlineSessionEndedAddress = 0x825A0D48;
inline constexpr GuestAddress kOnlineSessionEndPadAddress = 0x825A0D49;
inline constexpr GuestAddress kWrapUpStepAddress = 0x8257D9CC;
inline constexpr uint8_t kSyncQuery = 0xC2, kSyncQueryAnswer = 0xC3, kSyncResult = 0xC4, kSyncResultAnswer = 0xC5;
inline constexpr int32_t kWrapUpEndFrames = 10800;
inline constexpr int32_t kWrapUpAnswerFrames = 1801;

// Registers a fresh listener in place of the one registered before.
void ReplaceSceneSyncListener();  // guest 0x821B1470
// Listener slot 1: the session ended with event `value`.
void HandleOnlineSessionEnd(GuestAddress listener, uint32_t value);  // guest 0x821B12C8
// Listener slot 9: a scene synchronisation message from the peer.
void HandleSceneSyncMessage(GuestAddress listener, GuestAddress peer, GuestAddress message,
                            uint32_t length);  // guest 0x821B1358
void ReleaseOnlineSceneObjects();              // guest 0x821B1510
// Listener slot 0: the deleting destructor (bit 0 of flags frees the object).
void DeleteSceneSyncListener(GuestAddress listener, uint32_t flags);
// Listener slot 7: the peer went away, or its wrap-up answer did not come in
// time: the notice of a lost connection is queued, the session stopped and
// the wrap-up goes on without the exchange (step 3).
void OnSceneSyncPeerLost(GuestAddress listener, GuestAddress entry);

// The handler of scene state 20; 0.
int32_t SceneStateOnlineWrapUp();  // guest 0x821B6668

}  // namespace game::flow
