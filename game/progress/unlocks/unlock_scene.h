// The unlock scene (mode 16): after a match or a menu action it announces
// every pending unlock in slot order, saves the progress and leaves for the
// mode `RequestModeSixteen` was given. Its task is the mode's task (the scene
// flow starts and ends it); RequestModeSixteen is declared in session.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/platform/files/file_read.h"
#include "game/records/read_completion.h"
#include "guest/kit.h"
#include "game/progress/session.h"

namespace game::progress {

// The mode the scene leaves for (`sceneNextMode`).
inline constexpr GuestAddress kSceneNextModeAddress = 0x8252D9AC;
inline constexpr int32_t kUnlockSceneArchive = 3;
inline constexpr int32_t kUnlockSceneFile = 19;
inline constexpr int32_t kUnlockSceneSearchEnd = 288;  // slots 0..287; character slots are not shown

enum UnlockSceneState : int32_t {
    kUnlockSceneNothing = 0,
    kUnlockScenePrepare = 1,
    kUnlockSceneSearch = 2,
    kUnlockSceneAnnouncing = 3,
    kUnlockSceneSave = 4,
    kUnlockSceneLeave = 5,
};

// The mode task's work area.
struct UnlockScene {
    be<GuestAddress> arena;         // +0x00  memory mode 1's main arena
    be<GuestAddress> fileData;      // +0x04  where the scene's data file is read
    be<uint32_t> fileSize;          // +0x08  its member size (0: not read)
    uint8_t pad_0C[4];              // +0x0C
    platform::ReadCompletion load;  // +0x10  the read's completion record
    be<int32_t> sceneState;         // +0x20  UnlockSceneState
    be<int32_t> framesInState;      // +0x24
    be<int32_t> totalFrames;        // +0x28
};
static_assert(offsetof(UnlockScene, load) == 0x10 && offsetof(UnlockScene, sceneState) == 0x20);
static_assert(sizeof(UnlockScene) == 0x2C);
inline GuestPtr<UnlockScene> UnlockSceneOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<UnlockScene>(node.Address() + framework::kTaskWorkOffset);
}

// The scene's one-word listener on the online manager.
struct UnlockSceneListener {
    be<GuestAddress> classWord;  // +0x00  kUnlockListenerClassAddress
};
static_assert(sizeof(UnlockSceneListener) == 4);
// The interface slot the listener answers with OnUnlockSceneEvent.
inline constexpr uint32_t kUnlockListenerEventSlot = 1;

// ---- game-image data named by its role (host memory) -----------------------
struct UnlockSceneImageData {
    float musicVolume = 0.0f;  // the music's target during the scene
};
inline UnlockSceneImageData g_unlockSceneImageData;

void UnlockSceneStart(GuestPtr<framework::TaskNode> node);
void UnlockSceneUpdate(GuestPtr<framework::TaskNode> node);
void UnlockSceneEnd(GuestPtr<framework::TaskNode> node);
// Only in game mode 17: marks the online event, takes the controlling
// player's pad byte and adds `id` to the recent list.
void OnUnlockSceneEvent(GuestAddress listener, int32_t id);
// The listener's other event operations: nothing.
void UnlockSceneListenerIdle(GuestAddress listener);
// The listener's deleting destructor (slot 0): frees it when `flags` has bit 0.
void DestroyUnlockSceneListener(GuestAddress listener, uint32_t flags);
// The base of named arena 8 of the current layout plus 0x2ED000.
GuestAddress GetFixedScratchArea();

// Requests the unlock scene (mode 16) with a 30-frame fade and scene kind 0;
// the scene leaves for mode `code` (sceneNextMode; 9 through the attract
// choice). Written in unlock_scene.cpp.
void RequestModeSixteen(int32_t code);  // guest 0x821DD7A0

}  // namespace game::progress
