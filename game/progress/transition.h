// The transition screen between the menus and a fight, and the mode file
// whose first item is the transition's picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/progress/stage_load.h"
#include "guest/kit.h"

namespace game::progress {

enum TransitionState : int32_t {
    kTransitionNone = 0,
    kTransitionRunning = 1,
    kTransitionFightSetUp = 2,  // the fighters and the stage were ready
    kTransitionReady = 3,
};

// The transition's globals, in the progress data page (no image address is
// known for them).
inline constexpr GuestAddress kTransitionGlobalsAddress = 0x1BF30600;
struct TransitionGlobals {
    be<int32_t> transitionState;    // +0x00  TransitionState
    be<int32_t> transitionKind;     // +0x04  -1 when none
    be<int32_t> transitionRelease;  // +0x08  non-zero lets the finished transition end
    be<GuestAddress> transitionPicture;  // +0x0C  the picture's TextureSetHolder, 0 when none
    be<int32_t> requestedModeFile;  // +0x10
    be<int32_t> currentModeFile;    // +0x14  the mode file now in memory
    FileLoadRecord modeFileRecord;  // +0x18
    be<uint64_t> modeFileRequest;   // +0x28  the running read's handle, 0 when none
};
static_assert(offsetof(TransitionGlobals, modeFileRecord) == 0x18 && offsetof(TransitionGlobals, modeFileRequest) == 0x28);
static_assert(sizeof(TransitionGlobals) == 0x30);
inline GuestPtr<TransitionGlobals> Transition() { return GuestPtr<TransitionGlobals>(kTransitionGlobalsAddress); }

}  // namespace game::progress
