// The computer opponent's data file: its asynchronous load for a fighter, the
// check of what was read, and the binding of its parts into the fighter's
// control record and move list record.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

// Entries of the data file that the opponent reads.
inline constexpr int32_t kCpuSequenceEntry = 0;
inline constexpr int32_t kCpuActionEntry = 1;
inline constexpr int32_t kCpuWeightEntry = 4;
inline constexpr int32_t kCpuMoveRefsEntry = 5;
inline constexpr int32_t kCpuPageRefsEntry = 6;
inline constexpr uint32_t kCpuActionEntrySize = 48;
// The least the weight table holds: 13 behaviour sets of 496 16-bit weights.
inline constexpr uint32_t kCpuWeightTableBytes = 13u * 496u * 2u;
inline constexpr int32_t kCpuMoveRefCount = 22;
inline constexpr int32_t kCpuPageRefCount = 8;
// The archive (the data set's kind digit) the files are read from.
inline constexpr int32_t kCpuDataArchive = 2;

// The loader task's work area.
struct CpuDataLoadWork {
    be<uint32_t> buffer;          // +0x00
    be<int32_t> dataNumber;       // +0x04
    be<uint32_t> resultWords[2];  // +0x08  not read
    be<uint32_t> status;          // +0x10  1 once the read is complete
    be<int32_t> bytesRead;        // +0x14
    be<int32_t> fighterNumber;    // +0x18
};
static_assert(sizeof(CpuDataLoadWork) == 0x1C);

// Why a data file is refused, or nullptr when every part the opponent reads
// lies inside the `size` bytes at `block` (host check, not a console routine).
const char* CheckCpuDataFile(GuestAddress block, uint32_t size);

// Resets the fighter's record and starts the load of its data file into
// `buffer`. Also called SetupCpuOpponent.
void RequestCpuDataLoad(GuestAddress fighter, GuestAddress buffer);  // guest 0x820FBCD8
void StartCpuDataLoad(GuestAddress record, GuestAddress buffer, int32_t dataNumber);
// The loader task's update: binds the file in the frame its read completes.
void RunCpuDataLoadTask();  // guest 0x820FB850
void BindCpuSequenceWords(GuestAddress record, GuestAddress fighter, int32_t dataNumber);
void BindCpuActionTable(GuestAddress record, GuestAddress fighter, int32_t dataNumber);
// Also called FillMoveListRecord.
void FillFighterDataRefsPart5(GuestAddress record, GuestAddress fighter, int32_t dataNumber);  // guest 0x820F9D88
// Also called FillMoveListPages.
void FillFighterDataRefsPart6(GuestAddress record, GuestAddress fighter, int32_t dataNumber);  // guest 0x820FA048
uint32_t GetCpuDataReadyFlag1(GuestAddress record);
uint32_t GetCpuDataReadyFlag2(GuestAddress record);
uint32_t GetCpuDataReadyFlag3(GuestAddress record);
uint32_t GetCpuDataReadyFlag4(GuestAddress record);
uint32_t GetCpuDataReadyFlag5(GuestAddress record);

}  // namespace game::opponent
