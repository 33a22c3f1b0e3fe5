// Where the file-read system keeps its globals in guest memory: the request
// and file-record pools, the file slots, the pump's words, the path buffer,
// the archive set, and the game data it reads (root path table, mount table,
// default member info, task routine tables, the worker's name). The request
// pool's header comes first: its first-active word is the word that tells
// other code whether any read is pending.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

inline constexpr uint32_t kRequestPoolNodes = 64;
inline constexpr uint32_t kFileRecordPoolNodes = 128;
inline constexpr uint32_t kReadRequestSize = 72;
inline constexpr uint32_t kFileRecordSize = 36;
inline constexpr uint32_t kFileSlotCount = 8;
inline constexpr uint32_t kFileSlotSize = 36;
inline constexpr uint32_t kPathBufferSize = 256;
inline constexpr uint32_t kArchiveSetSize = 87064;

inline constexpr GuestAddress kRequestPool = 0x825B5B80;
inline constexpr GuestAddress kPendingReadWord = kRequestPool + 4;  // the pool's first active request, 0x825B5B84
inline constexpr GuestAddress kFileRecordPool = kRequestPool + 16 + kRequestPoolNodes * kReadRequestSize;
inline constexpr GuestAddress kFileSlotTable = kFileRecordPool + 16 + kFileRecordPoolNodes * kFileRecordSize;
inline constexpr GuestAddress kPumpWords = kFileSlotTable + kFileSlotCount * kFileSlotSize;
inline constexpr GuestAddress kPumpSuspended = kPumpWords + 0;
inline constexpr GuestAddress kPumpState = kPumpWords + 4;
inline constexpr GuestAddress kCurrentRequest = kPumpWords + 8;
inline constexpr GuestAddress kSlotInFlight = kPumpWords + 12;
inline constexpr GuestAddress kRequestSerial = kPumpWords + 16;
inline constexpr GuestAddress kRootPathTableWord = kPumpWords + 20;
inline constexpr GuestAddress kDecompressWorkerWord = kPumpWords + 24;
inline constexpr GuestAddress kPathBuffer = kPumpWords + 32;
inline constexpr GuestAddress kArchiveSetAddress = kPathBuffer + kPathBufferSize;

// Game data of the file-read system, filled by the image loader (or a test).
inline constexpr GuestAddress kFileReadGameData = (kArchiveSetAddress + kArchiveSetSize + 255) & ~255u;
// The root path table: path-part string addresses; word 0 is the first path
// part of the archives the mount task opens.
inline constexpr GuestAddress kRootPathTable = kFileReadGameData;  // 16 words
// The default member-info word of archives without a member-info table.
inline constexpr GuestAddress kDefaultMemberInfo = kFileReadGameData + 0x40;
// The mount table: rows of three words (see archive_mount.h); up to 64 rows.
inline constexpr GuestAddress kMountTable = kFileReadGameData + 0x100;
inline constexpr uint32_t kMountTableRows = 64;
// Routine tables (start, update, end) of the archive tasks and of the
// file-load task, written by the routines that hand them out.
inline constexpr GuestAddress kArchiveMountTaskRoutines = kMountTable + kMountTableRows * 12;
inline constexpr GuestAddress kArchiveOpenTaskRoutines = kArchiveMountTaskRoutines + 16;
// The decompression worker's thread name.
inline constexpr GuestAddress kDecompressThreadName = kArchiveOpenTaskRoutines + 16;
// The number of 12-byte rows of each mount-table row's member-info table
// (one word per mount-table row): the bound of the member-info lookup.
inline constexpr GuestAddress kMemberInfoRowCounts = kDecompressThreadName + 32;

}  // namespace game::platform
