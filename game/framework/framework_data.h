// Guest data of the framework whose place in the game image is not known: one
// reserved page of runtime-owned guest memory, laid out here so its users
// cannot overlap.
#pragma once

#include "guest/kit.h"

namespace game::framework {

inline constexpr GuestAddress kFrameworkDataPage = 0x1BFE0000;
// The random generators' state record (RandomState, 0xA54 bytes; random.h).
inline constexpr GuestAddress kRandomStateAddress = kFrameworkDataPage;
// Debug flags (bit 0x02000000: highlighted profile markers white).
inline constexpr GuestAddress kDebugFlagsWord = kFrameworkDataPage + 0xA60;
// DebugIconUvTable (192 bytes) and, right behind it, DebugItemList (404 bytes).
inline constexpr GuestAddress kDebugIconUvTableAddress = kFrameworkDataPage + 0xB00;
inline constexpr GuestAddress kDebugItemListAddress = kFrameworkDataPage + 0xBC0;
// MainTaskManager: the word that holds the main task manager's address.
inline constexpr GuestAddress kMainTaskManagerWord = kFrameworkDataPage + 0xD60;

}  // namespace game::framework
