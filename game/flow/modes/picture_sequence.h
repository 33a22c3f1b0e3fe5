// The picture sequence task of the boot: one data file of three pictures
// shown one after another as picture elements, with screen fades between
// them; when the third has had its time the task ends, gives its textures and
// buffer back and sets its caller's completion byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {
struct TextureSetHolder;
}
namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// ---- guest records ------------------------------------------------------------

inline constexpr uint32_t kPictureSequenceStates = 6;
inline constexpr uint32_t kPictureSequencePictures = 3;

// The task's work area (from node +80).
struct PictureSequenceWork {
    be<uint32_t> buffer;                                 // +0x00  node +80: the file buffer (3 MB)
    be<int32_t> loadCount;                               // +0x04  node +84: > 0 once the file is read
    be<uint32_t> holders[kPictureSequencePictures];      // +0x08  node +88: TextureSetHolders, 0 = none
    be<uint32_t> element;                                // +0x14  node +100: the picture element shown now
    be<int32_t> next;                                    // +0x18  node +104: the next picture (0..3)
    be<int32_t> state;                                   // +0x1C  node +108: 0..5
    be<int32_t> counter;                                 // +0x20  node +112: frames in the state
    be<uint32_t> completion;                             // +0x24  node +116: the caller's byte, 0 = none
    be<uint32_t> stateRoutines[kPictureSequenceStates];  // +0x28  node +120..+140
};
static_assert(offsetof(PictureSequenceWork, loadCount) == 84 - 80);
static_assert(offsetof(PictureSequenceWork, holders) == 88 - 80);
static_assert(offsetof(PictureSequenceWork, element) == 100 - 80);
static_assert(offsetof(PictureSequenceWork, next) == 104 - 80);
static_assert(offsetof(PictureSequenceWork, state) == 108 - 80);
static_assert(offsetof(PictureSequenceWork, counter) == 112 - 80);
static_assert(offsetof(PictureSequenceWork, completion) == 116 - 80);
static_assert(offsetof(PictureSequenceWork, stateRoutines) == 120 - 80);
static_assert(sizeof(PictureSequenceWork) == 144 - 80);

// ---- game-image data, by role --------------------------------------------------

// The task's descriptor (update RunPictureSequenceState, end EndPictureSequence).
// The common object descriptor a picture element carries.
inline constexpr GuestAddress kPictureElementDescriptorAddress = image::kAt82007C14;
// The record a picture element points at, and the floats it starts with.
inline constexpr GuestAddress kPictureElementRecordAddress = 0x824E0AC8;
inline constexpr GuestAddress kPictureElementFloatAAddress = image::kAt82003D08;
inline constexpr GuestAddress kPictureElementFloatBAddress = image::kAt82003D0C;
inline constexpr GuestAddress kPictureElementFloatCAddress = image::kAt82003D10;
inline constexpr int32_t kPictureFileArchive = 3;
inline constexpr int32_t kPictureFileMember = 24;
inline constexpr uint32_t kPictureBufferSize = 0x300000;
// Fields of the fade object (FadeState) the start clears.
inline constexpr uint32_t kPictureFadeClearFirst = 108;

// ---- the task ------------------------------------------------------------------

// Makes `node` the picture sequence task; `completion` is a byte set to 1
// when the task has ended (0 = none). Also called MakeJobTask.
void StartPictureSequence(GuestPtr<framework::TaskNode> node, GuestAddress completion);  // guest 0x820E4FE0
// The update routine: runs the routine of the current state.
void RunPictureSequenceState(GuestPtr<framework::TaskNode> node);
// The end routine: gives the textures and the buffer back, sets the byte.
void EndPictureSequence(GuestPtr<framework::TaskNode> node);
void ReleasePictureSequenceResources(GuestPtr<framework::TaskNode> node);
// A picture element showing `holder` under the current task; 0 when no task
// node is free. (Another routine than the screen elements' SpawnPictureElement.)
GuestPtr<framework::TaskNode> SpawnSequencePictureElement(GuestPtr<framework::TaskNode> node, GuestAddress holder);
void PictureSequenceLoadFile(GuestPtr<framework::TaskNode> node);
void PictureSequenceWaitLoad(GuestPtr<framework::TaskNode> node);
void PictureSequenceHold(GuestPtr<framework::TaskNode> node);
void PictureSequenceWaitAndFade(GuestPtr<framework::TaskNode> node);
void PictureSequenceShowNext(GuestPtr<framework::TaskNode> node);

}  // namespace game::flow
