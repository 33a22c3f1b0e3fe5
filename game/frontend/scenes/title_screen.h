// The title screen task of the boot flow: it loads the screen's data file,
// waits for it, shows the title menu's four texts and reacts to its three
// inputs (continue for the pad that pressed, launch another title, back out).
// The task dispatches on its state word through a routine table in its work
// area; InitTitleScreenTask makes a spawned node the task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- guest records ----------------------------------------------------------

inline constexpr uint32_t kTitleStateCount = 10;
inline constexpr uint32_t kTitleDataBufferBytes = 0x200000;  // 2 MiB
inline constexpr int32_t kTitleDataArchive = 3;
inline constexpr int32_t kTitleDataFile = 597;
// Frames state 1 waits for the data file before the menu comes without it.
inline constexpr int32_t kTitleLoadWaitFrames = 600;

// A task node made the title screen task: its work area's words, from the
// node start (the node's own words come first).
struct TitleScreenTask {
    framework::TaskHeader header;             // +0x000  the task node's own words
    be<int32_t> state;                        // +0x050  0..9: the routine table's index
    be<uint32_t> argument;                    // +0x054  the construction argument
    int8_t padStepResult;                     // +0x058  the per-pad step's result: < 0 failed, > 0 done
    uint8_t byte59;                           // +0x059  cleared at construction
    uint8_t pad_05A[6];                       // +0x05A
    be<uint32_t> dataBuffer;                  // +0x060  the 2 MiB buffer, 0 until state 0 runs (and once freed)
    be<int32_t> loadDone;                     // +0x064  0 while loading, > 0 once the file is in, < 0 failed
    be<int32_t> waitFrames;                   // +0x068  frames state 1 has waited (Departure: the wait is bounded)
    uint8_t pad_06C[4];                       // +0x06C
    be<int32_t> pad;                          // +0x070  0..3: the pad that pressed continue
    uint8_t cleared[28];                      // +0x074  cleared at construction
    be<uint64_t> loadHandle;                  // +0x090  the load's handle (ours: a stuck load is taken back)
    be<uint32_t> routines[kTitleStateCount];  // +0x098  the states' routines by guest address
    uint8_t pad_0C0[0xE0];                    // +0x0C0
};
static_assert(offsetof(TitleScreenTask, state) == 80 && offsetof(TitleScreenTask, argument) == 84);
static_assert(offsetof(TitleScreenTask, padStepResult) == 88 && offsetof(TitleScreenTask, byte59) == 89);
static_assert(offsetof(TitleScreenTask, dataBuffer) == 96 && offsetof(TitleScreenTask, loadDone) == 100);
static_assert(offsetof(TitleScreenTask, pad) == 112 && offsetof(TitleScreenTask, cleared) == 116);
static_assert(offsetof(TitleScreenTask, loadHandle) == 144 && offsetof(TitleScreenTask, routines) == 152);
static_assert(sizeof(TitleScreenTask) == sizeof(framework::TaskNode));

// The task's descriptor, whose address no description gives: in the title
// and mode screens' data page (0x1BF0E000), written by InitTitleScreenTask.
inline constexpr GuestAddress kTitleScreenDataPage = 0x1BF0E000;
inline constexpr GuestAddress kTitleScreenDescriptorAddress = kTitleScreenDataPage;

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory: data of the game image whose address is not
// known, filled by the image loader or a test. A format or path of 0 is not
// named yet: nothing is printed or launched with it.
struct TitleScreenImageData {
    GuestAddress textFormat = 0;  // the menu texts' format (two positions, a colour, the text)
    double positions[6] = {-1.0, -2.0, -3.0, -4.0, -5.0, -6.0};  // P1..P6
    GuestAddress launchPath = 0;                                 // the path of the title the 0x40 input launches
    uint32_t loadLabel = 0;                                      // the two words the data file's load is given
    uint32_t loadTag = 0;
};
inline TitleScreenImageData g_titleScreenImageData;

// The menu's four texts, in drawing order.
inline constexpr uint32_t kTitleMenuTexts[4] = {0x100000AA, 0x01000102, 0x01000104, 0x06000002};
inline constexpr uint32_t kTitleContinueBit = 0x200;
inline constexpr uint32_t kTitleLaunchBit = 0x40;
inline constexpr uint32_t kTitleBackBits = 0x4000 | 0x0020;

// ---- routines --------------------------------------------------------------------

// Makes the spawned `node` the title screen task: its descriptor, the work
// area's words (state 0, the argument, the result and cleared bytes, no
// buffer) and the routine table of states 0..9.
void InitTitleScreenTask(GuestPtr<framework::TaskNode> node, uint32_t argument);
// The task's routine: runs the routine of the state word's table entry with
// the node. A state outside 0..9 (never written by the states) runs nothing.
void RunTitleScreenState(GuestPtr<TitleScreenTask> task);
// The end routine: frees the data buffer when the task still holds it.
void EndTitleScreenTask(GuestPtr<TitleScreenTask> task);

// State 0: waits for the mode word to be 0, then allocates and clears the
// buffer and starts the load of data file 597 into it; state 1.
void StartTitleDataLoad(GuestPtr<TitleScreenTask> task);
// State 1: state 2 once the file is in. A failed load, or one still not in
// after 600 frames, is taken back and freed and the menu comes without it.
void WaitTitleDataLoad(GuestPtr<TitleScreenTask> task);
// State 2: the step before the menu; state 3.
void RunTitleStepBeforeMenu(GuestPtr<TitleScreenTask> task);
// State 3: the four texts; then, while the mode word is 0, the inputs.
void RunTitleMenu(GuestPtr<TitleScreenTask> task);
// State 4: starts the sign-in job for the pad at +112 as a child, with the
// result byte +88; state 5.
void StartTitlePadStep(GuestPtr<TitleScreenTask> task);
// State 5: a failed step returns to the menu, a done one goes on (state 6).
void WaitTitlePadStep(GuestPtr<TitleScreenTask> task);
// States 6, 7 and 8: one frame each, on to the next state.
void RunTitleBootStep(GuestPtr<TitleScreenTask> task);
// State 9: once the mode word is 0, ends the running task.
void EndTitleScreenState(GuestPtr<TitleScreenTask> task);

}  // namespace game::frontend
