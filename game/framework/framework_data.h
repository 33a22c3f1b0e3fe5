// Guest data of the framework whose place in the game image is not known: one
// reserved page of runtime-owned guest memory, laid out here so its users
// cannot overlap.
#pragma once

#include "game/records/data_pages.h"
#include "guest/kit.h"

namespace game::framework {

// The random generators' state record (RandomState, 0xA54 bytes; random.h).
inline constexpr GuestAddress kRandomStateAddress = kFrameworkDataPage;
// Debug flags (bit 0x02000000: highlighted profile markers white).
inline constexpr GuestAddress kDebugFlagsWord = kFrameworkDataPage + 0xA60;
// DebugItemList (404 bytes) and, right in front of it, DebugIconUvTable (192 bytes).
inline constexpr GuestAddress kDebugItemListAddress = 0x825B2720;
inline constexpr GuestAddress kDebugIconUvTableAddress = kDebugItemListAddress - 192;
// MainTaskManager: the word that holds the main task manager's address.
inline constexpr GuestAddress kMainTaskManagerWord = kFrameworkDataPage + 0xD60;
// TaskPoolBlock: the word that holds the block of the main manager and its nodes.
inline constexpr GuestAddress kTaskPoolBlockWord = kFrameworkDataPage + 0xD64;
// The console runtime's rand() seed (CrtRand, CrtSrand), kept as seed ^ 1 so
// that the zero-initialised word reads as the runtime's starting seed 1.
inline constexpr GuestAddress kCrtRandSeedWord = kFrameworkDataPage + 0xD68;
// The display-option word (also called displayFlags): bit 0x02 draws several
// texts in colour 0x00FFFFFF instead of 0xFFFFFFFF.
inline constexpr GuestAddress kDisplayFlagsWord = kFrameworkDataPage + 0xD6C;
inline constexpr uint32_t kDisplayFlagDimText = 0x02;
// The global mode word: non-zero while a system step is active (the title
// screen waits for 0). After the fade's environment colour (+0xD70, 16 bytes).
inline constexpr GuestAddress kCurrentModeWordAddress = kFrameworkDataPage + 0xD80;

}  // namespace game::framework
