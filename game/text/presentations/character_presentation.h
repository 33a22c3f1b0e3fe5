// The character presentation: a mode's screen that presents the controlling
// player's character with its picture, four texts and its music, played by a
// presentation timeline. Its task's routines and its two flags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

inline constexpr GuestAddress kCharacterPresentationSkippableAddress = 0x82565D49;  // byte
inline constexpr GuestAddress kCharacterPresentationFinishedAddress = 0x82565D4A;   // byte
inline constexpr uint32_t kCharacterPresentationTexts = 4;
inline constexpr uint32_t kCharacterPresentationLinesPerText = 3;
inline constexpr uint32_t kCharacterPresentationLineSlots = 12;
inline constexpr uint32_t kCharacterPresentationObjectSlots = 4;
inline constexpr uint32_t kCharacterPresentationHolders = 5;

enum CharacterPresentationState : uint32_t {
    kCharacterPresentationLoading = 0,
    kCharacterPresentationWaiting = 1,
    kCharacterPresentationPlaying = 2,
    kCharacterPresentationFinishedState = 3,
};

// One entry of the character table (game data), indexed by the character id.
struct CharacterPresentationEntry {
    be<int16_t> pictureFile;  // +0x00  file of archive 3: an offset table whose entry 0 is a texture-set file
    be<int16_t> musicTrack;   // +0x02
    be<int32_t> firstText;    // +0x04  the first of the four texts in the presentation text file
};
static_assert(sizeof(CharacterPresentationEntry) == 8);

// The task's work area (from the node's +0x50, zeroed at spawn); the frames
// of the presentation are the node's frame counter word (+0x44).
struct CharacterPresentation {
    be<GuestAddress> fileBase;    // +0x00  base of named arena 0: the picture file
    be<GuestAddress> pictureSet;  // +0x04  entry 0 of the picture file's offset table
    be<GuestAddress> textFile;    // +0x08  the presentation text file
    be<GuestAddress> lineArea;    // +0x0C  12 line pointers: text k's lines at 3k .. 3k + 2
    be<GuestAddress> objectSlots[kCharacterPresentationObjectSlots];  // +0x10  the timeline's object table
    be<GuestAddress> timeline;                                        // +0x20  the PresentationTimeline node, or 0
    be<int32_t> character;                                            // +0x24
    be<int32_t> player;    // +0x28  the controlling fighter's index byte; the skip pad
    be<uint32_t> state;    // +0x2C  CharacterPresentationState
    be<int32_t> loaded1;   // +0x30  the picture's result word; the timeline's load counter 0
    be<int32_t> loaded2;   // +0x34  the text file's result word
    be<uint64_t> handle1;  // +0x38  the picture's file-load task
    be<uint64_t> handle2;  // +0x40  the text file's file-load task
    be<GuestAddress> holders[kCharacterPresentationHolders];  // +0x48  the picture's TextureSetHolder, then 0s
    uint8_t pad_5C[4];                                        // +0x5C  (the handles align the area to 8)
};
static_assert(offsetof(CharacterPresentation, objectSlots) == 0x10 &&
              offsetof(CharacterPresentation, timeline) == 0x20);
static_assert(offsetof(CharacterPresentation, state) == 0x2C && offsetof(CharacterPresentation, loaded1) == 0x30);
static_assert(offsetof(CharacterPresentation, handle1) == 0x38 && offsetof(CharacterPresentation, holders) == 0x48);
static_assert(sizeof(CharacterPresentation) == 0x60 && sizeof(CharacterPresentation) <= framework::kTaskWorkSize);

// ---- game-image data named by its role (host memory) -----------------------
struct CharacterPresentationImageData {
    GuestAddress characterTable = 0;  // CharacterPresentationEntry per character id
    uint32_t characterCount = 0;      // entries the table holds
    GuestAddress script = 0;          // the presentation's TimelineRecord list
    float fadeOutStart = 0.0f;        // T1
    float fadeOutLength = 0.0f;       // T2
    float end = 0.0f;                 // T3
};
inline CharacterPresentationImageData g_characterPresentationImageData;

inline GuestPtr<CharacterPresentation> CharacterPresentationOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<CharacterPresentation>(node.Address() + framework::kTaskWorkOffset);
}

// The task's start routine: the controlling player's character (character
// 1 and pad 0 without one), both flags 0, the view reset.
void BeginCharacterPresentation(GuestPtr<framework::TaskNode> node);  // 0x8210FE60
// Its update routine: unless a transition fade runs, counts the frame and
// runs the step of its state.
void RunCharacterPresentation(GuestPtr<framework::TaskNode> node);  // 0x821102A8
// State 0: lays the picture file, the text file and the line area out from
// arena 0 and queues both files.
void LoadCharacterPresentation(GuestPtr<framework::TaskNode> node);
// State 1: once both files are in, installs what passed its checks (texts,
// music, picture) and starts the timeline.
void StartCharacterPresentation(GuestPtr<framework::TaskNode> node);
// State 2: the skip button, the fade-out from T1 and the end after T3.
void TimeCharacterPresentation(GuestPtr<framework::TaskNode> node);

// 1 from the moment the presentation shows until it ends.
uint8_t IsCharacterPresentationSkippable();  // 0x8210FFD0
// 1 once it has played to its end or was skipped.
uint8_t IsCharacterPresentationFinished();  // 0x8210FFC0

}  // namespace game::text
