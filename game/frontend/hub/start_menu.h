// The start menu at the title: entries answered by any pad, the confirming
// pad's user signed in and rating-checked, then the game, the online screens,
// the achievements viewer or the title launch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"
#include "game/records/system_hub.h"

namespace game::framework {
struct TaskNode;
}
namespace game::flow {
struct PlayRecord;
}

namespace game::frontend {

// ---- records ----------------------------------------------------------------------------

// The start menu's task node (StartMenuTask).
struct StartMenuTask {
    be<uint32_t> descriptor;         // +0x000  image::kStartMenuDescriptor
    uint8_t pad_004[0x18];           // +0x004
    be<uint32_t> routineWord;        // +0x01C  1 from creation on
    uint8_t pad_020[8];              // +0x020
    be<uint16_t> command;            // +0x028
    uint8_t pad_02A[0x1A];           // +0x02A
    be<int32_t> updateCounter;       // +0x044
    uint8_t pad_048[8];              // +0x048
    be<int32_t> state;               // +0x050  0..17
    be<uint32_t> completionByte;     // +0x054  0: none
    int8_t signinResult;             // +0x058  0 running, 1 signed in, negative not
    uint8_t ratingResult;            // +0x059  non-zero when finished
    uint8_t byte05A;                 // +0x05A
    uint8_t viewerOpen;              // +0x05B  1 while the achievements viewer shows
    be<uint32_t> user;               // +0x05C  the pad that chose
    be<int32_t> action;              // +0x060
    be<uint32_t> listener;           // +0x064
    be<uint32_t> noticeNode;         // +0x068
    be<uint32_t> block;              // +0x06C  the SelectResidentBlock
    be<uint32_t> background;         // +0x070  StartMenuBackground node, 0 when none
    uint8_t pad_074[0x18];           // +0x074
    framework::Float4 anchor;        // +0x08C  (0, 0, 0, 1)
    uint8_t pad_09C[8];              // +0x09C
    be<int32_t> onlineResult;        // +0x0A4  1 when the online screens finished
    uint8_t cleared0A8[28];          // +0x0A8
    uint8_t pad_0C4[8];              // +0x0C4
    be<uint32_t> packageBuffer;      // +0x0CC  409,600 bytes
    be<int32_t> packageSize;         // +0x0D0  positive when loaded, negative when the read failed
    be<uint32_t> textureSet;         // +0x0D4
    be<uint32_t> screenObject;       // +0x0D8
    be<float> visibility;            // +0x0DC  1.0 shown, 0.0 hidden
    be<uint32_t> stateRoutines[18];  // +0x0E0
};
static_assert(offsetof(StartMenuTask, routineWord) == 28 && offsetof(StartMenuTask, command) == 40);
static_assert(offsetof(StartMenuTask, updateCounter) == 68 && offsetof(StartMenuTask, state) == 80);
static_assert(offsetof(StartMenuTask, signinResult) == 88 && offsetof(StartMenuTask, viewerOpen) == 91);
static_assert(offsetof(StartMenuTask, user) == 92 && offsetof(StartMenuTask, listener) == 100);
static_assert(offsetof(StartMenuTask, block) == 108 && offsetof(StartMenuTask, background) == 112);
static_assert(offsetof(StartMenuTask, anchor) == 140 && offsetof(StartMenuTask, onlineResult) == 164);
static_assert(offsetof(StartMenuTask, cleared0A8) == 168 && offsetof(StartMenuTask, packageBuffer) == 204);
static_assert(offsetof(StartMenuTask, textureSet) == 212 && offsetof(StartMenuTask, visibility) == 220);
static_assert(offsetof(StartMenuTask, stateRoutines) == 224 && sizeof(StartMenuTask) == 296);

// The start menu's background task node (its decoration sprites).
struct StartMenuBackground {
    framework::TaskHeader header;   // +0x000  the task node's own words
    framework::Float4 swayA;        // +0x050  x: sway offset 1
    framework::Float4 swayW;        // +0x060  x: sway offset 2
    be<uint32_t> spritesA[2];       // +0x070
    uint8_t pad_078[4];             // +0x078
    be<uint32_t> entrySprites[10];  // +0x07C
    be<uint32_t> onlineSprites[2];  // +0x0A4
    be<uint32_t> waveSprites[3];    // +0x0AC
    be<uint32_t> residentData;      // +0x0B8
    be<uint32_t> textureSet;        // +0x0BC
};
static_assert(offsetof(StartMenuBackground, header) == 0);
static_assert(offsetof(StartMenuBackground, swayA) == 80 && offsetof(StartMenuBackground, swayW) == 96);
static_assert(offsetof(StartMenuBackground, spritesA) == 112 && offsetof(StartMenuBackground, entrySprites) == 124);
static_assert(offsetof(StartMenuBackground, onlineSprites) == 164 && offsetof(StartMenuBackground, waveSprites) == 172);
static_assert(offsetof(StartMenuBackground, residentData) == 184 && sizeof(StartMenuBackground) == 192);

// One entry of the start menu's table (StartMenuEntry).
struct StartMenuEntry {
    be<uint32_t> text;   // +0x00  TextId; 0 ends the table
    be<int16_t> action;  // +0x04
    uint8_t pad_06[14];  // +0x06
};
static_assert(offsetof(StartMenuEntry, action) == 4 && sizeof(StartMenuEntry) == 20);

// ---- addresses ---------------------------------------------------------------------------

// The byte set once the start menu finished (kStartMenuFinishedAddress): game/records/system_hub.h.
// The list that has the cursor, and an index beside it.
inline constexpr GuestAddress kStartMenuCurrentListAddress = 0x8257602C;
inline constexpr GuestAddress kStartMenuListIndexAddress = 0x82576030;
inline constexpr GuestAddress kStartMenuListFlagsAddress = 0x82576050;  // + 16 x index
// The resident file and the texture package: file-id words of the image.
inline constexpr GuestAddress kStartMenuResidentFileWords = 0x82557B48;  // and 0x82557B4C
inline constexpr int32_t kStartMenuArchive = 3;
inline constexpr int32_t kStartMenuResidentEntry = 8;
inline constexpr uint32_t kStartMenuPackageBytes = 409600;
inline constexpr uint32_t kArchiveSectorBytes = 2048;

// ---- routines ----------------------------------------------------------------------------

// Also called MakeSystemJobB.
void CreateStartMenuTask(GuestPtr<framework::TaskNode> node, GuestAddress completionByte);  // guest 0x8216DC00
void UpdateStartMenuTask(GuestPtr<StartMenuTask> task);                                     // guest 0x8216C018
void EndStartMenuTask(GuestPtr<StartMenuTask> task);                                        // guest 0x8216C6D8
void ReleaseStartMenuResources(GuestPtr<StartMenuTask> task);                               // guest 0x8216BFA0
void ResetGameProgress(GuestPtr<StartMenuTask> task);                                       // guest 0x8216C730
// Also called ResetPlayRecord.
void ClearProgressRecord(GuestPtr<flow::PlayRecord> record);  // guest 0x8216DF00

void StartMenuLoadState(GuestPtr<StartMenuTask> task);          // guest 0x8216C0A8
void StartMenuWaitLoadState(GuestPtr<StartMenuTask> task);      // guest 0x8216C188
void StartMenuSetUpState(GuestPtr<StartMenuTask> task);         // guest 0x8216C880
void StartMenuIdleState(GuestPtr<StartMenuTask> task);          // guest 0x8216D558
void StartMenuResetListState(GuestPtr<StartMenuTask> task);     // guest 0x8216C680
void StartMenuSignInState(GuestPtr<StartMenuTask> task);        // guest 0x8216D6D0
void StartMenuWaitSignInState(GuestPtr<StartMenuTask> task);    // guest 0x8216D758
void StartMenuRatingState(GuestPtr<StartMenuTask> task);        // guest 0x8216D7A8
void StartMenuDispatchState(GuestPtr<StartMenuTask> task);      // guest 0x8216D828
void StartMenuOnlineState(GuestPtr<StartMenuTask> task);        // guest 0x8216C218
void StartMenuAchievementsState(GuestPtr<StartMenuTask> task);  // guest 0x8216D9B8
void StartMenuNoticeState(GuestPtr<StartMenuTask> task);        // guest 0x8216DA70
void StartMenuLaunchState(GuestPtr<StartMenuTask> task);        // guest 0x8216C548
void StartMenuFinishState(GuestPtr<StartMenuTask> task);        // guest 0x8216DBB8

}  // namespace game::frontend
