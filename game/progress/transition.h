// The transition screen between the menus and a fight, and the mode file
// whose first item is the transition's picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/progress/stage_load.h"
#include "guest/kit.h"

namespace game::progress {

enum TransitionState : int32_t {
    kTransitionNone = 0,
    kTransitionRunning = 1,
    kTransitionFightSetUp = 2,  // the fighters and the stage were ready
    kTransitionReady = 3,
};

// The transition's state, kind and release words, at their image addresses.
// The state (TransitionState) is the word the scene flow's round start waits
// on while it is 1 or 2; the kind is -1 when no transition runs; a non-zero
// release lets the finished transition end.
inline constexpr GuestAddress kTransitionStateAddress = 0x825A15D4;
inline constexpr GuestAddress kTransitionKindAddress = 0x8252EAD0;
inline constexpr GuestAddress kTransitionReleaseAddress = 0x8252EAD4;
inline be<int32_t>& TransitionStateWord() { return *GuestPtr<be<int32_t>>(kTransitionStateAddress); }
inline be<int32_t>& TransitionKindWord() { return *GuestPtr<be<int32_t>>(kTransitionKindAddress); }
inline be<int32_t>& TransitionReleaseWord() { return *GuestPtr<be<int32_t>>(kTransitionReleaseAddress); }

// The transition's other globals, in the progress data page (no image address
// is known for them).
inline constexpr GuestAddress kTransitionGlobalsAddress = 0x1BF30600;
struct TransitionGlobals {
    uint8_t pad_00[0x0C];                // +0x00  (the state, kind and release words, at their image addresses)
    be<GuestAddress> transitionPicture;  // +0x0C  the picture's TextureSetHolder, 0 when none
    be<int32_t> requestedModeFile;       // +0x10
    be<int32_t> currentModeFile;         // +0x14  the mode file now in memory
    FileLoadRecord modeFileRecord;       // +0x18
    be<uint64_t> modeFileRequest;        // +0x28  the running read's handle, 0 when none
    // The main loop's wipe frame-flag byte (the screen wipe clears it too);
    // its place among the frame flags is not known.
    uint8_t wipeFrameFlag;  // +0x30
    uint8_t pad_31[3];      // +0x31
    // Two fighter-record words whose place in the record is not known, by
    // fighter index: progressStateB (the transition waits for 3 or more) and
    // transitionValue (set when the transition is ready).
    be<int32_t> progressStateB[2];  // +0x34
    be<float> transitionValue[2];   // +0x3C
    uint8_t pad_44[4];              // +0x44
};
static_assert(offsetof(TransitionGlobals, modeFileRecord) == 0x18 &&
              offsetof(TransitionGlobals, modeFileRequest) == 0x28);
static_assert(offsetof(TransitionGlobals, progressStateB) == 0x34 && sizeof(TransitionGlobals) == 0x48);
inline GuestPtr<TransitionGlobals> Transition() { return GuestPtr<TransitionGlobals>(kTransitionGlobalsAddress); }

// The mode file's header record of the game state (at its image address): a
// word, a pointer that a reset points at the record's own float, and the
// float. The round's reset clears it.
inline constexpr GuestAddress kModeFileHeaderAddress = 0x825A1568;
struct ModeFileHeader {
    be<int32_t> word;               // +0x00
    be<GuestAddress> valuePointer;  // +0x04  &value after a reset
    be<float> value;                // +0x08
};
static_assert(offsetof(ModeFileHeader, valuePointer) == 4 && offsetof(ModeFileHeader, value) == 8);
static_assert(sizeof(ModeFileHeader) == 12);
inline GuestPtr<ModeFileHeader> GetModeFileHeader() { return GuestPtr<ModeFileHeader>(kModeFileHeaderAddress); }

inline constexpr int32_t kModeFileArenaIndex = 13;
inline constexpr int32_t kScreenEffectArenaIndex = 14;
inline constexpr int32_t kModeFileArchive = 3;
inline constexpr int32_t kLoadWordPairModeFile = 13;
inline constexpr int32_t kNoModeFile = -1;

// The transition task's work area.
struct TransitionWork {
    be<int32_t> kind;                           // +0x00
    be<int32_t> phase;                          // +0x04  0..2
    be<int32_t> frames;                         // +0x08
    GuestPtr<framework::TaskNode> pictureTask;  // +0x0C
};
static_assert(sizeof(TransitionWork) == 16);
inline GuestPtr<TransitionWork> TransitionWorkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TransitionWork>(node.Address() + framework::kTaskWorkOffset);
}

// ---- game-image data named by its role (host memory) -----------------------
struct TransitionImageData {
    GuestAddress pictureDescriptor = 0;                       // the transition picture's descriptor
    float pictureX = 0.0f, pictureY = 0.0f, pictureZ = 0.0f;  // its position (the fourth is 1.0)
    float transitionValue = 0.0f;                             // the fighters' value once the transition is ready
    float screenEffectDuration = 0.0f;                        // the release's screen effect
};
inline TransitionImageData g_transitionImageData;

// Mode files by character id 1..29; other ids give 503.
inline constexpr int32_t kModeFileTable[29] = {505, 509, 505, 504, 506, 509, 503, 503, 503, 503,
                                               507, 504, 504, 503, 506, 503, 507, 507, 503, 506,
                                               503, 503, 505, 508, 508, 503, 503, 508, 508};
int32_t ModeFileForCharacter(int32_t character);

// ---- routines ----------------------------------------------------------------------

// Starts the transition screen of `kind` (nothing while one runs) and the
// load of mode file `file` (-1: chosen by the game mode).
void StartTransition(int32_t kind, int32_t file);
// Chooses (for -1) and loads the mode file.
void SpawnModeTask(int32_t file);  // guest 0x821E12A8
int32_t ChooseModeFile();
int32_t GetTransitionKind();
// The transition's state word. Also called GetStageLoadWord.
int32_t GetTransitionState();  // guest 0x821E0C10
// Lets the finished transition end (the release word := 1). Also called
// MarkStageLoadWord: the match preparation releases it once the online peer
// is ready.
void ReleaseTransition();  // guest 0x821E0C20
int32_t IsModeFileLoaded();
// Clears the mode file's header record: its word 0, its pointer at its own
// float, the float 0.0 (also called ResetStageEffectWords).
void ResetModeFileHeader();  // guest 0x821E0FA8
void TransitionStart(GuestPtr<framework::TaskNode> node);
void TransitionUpdate(GuestPtr<framework::TaskNode> node);
void TransitionEnd(GuestPtr<framework::TaskNode> node);
void TransitionPictureStart(GuestPtr<framework::TaskNode> node);
void TransitionPictureEnd(GuestPtr<framework::TaskNode> node);
void ModeFileTaskStart(GuestPtr<framework::TaskNode> node);
void ModeFileTaskUpdate(GuestPtr<framework::TaskNode> node);
void ModeFileTaskEnd(GuestPtr<framework::TaskNode> node);

}  // namespace game::progress
