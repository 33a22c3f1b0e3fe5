// Where the computer opponent keeps its per-fighter records, as the fight
// hands them to the opponent's routines (game/doors/opponent.h): the control
// record and the preset block of each fighter. Their layouts are the
// opponent's (game/opponent/cpu_records.h).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

struct CpuControlRecord;
struct CpuPresetBlock;

inline constexpr GuestAddress kCpuControlRecordAddress = 0x825595F8;
inline constexpr uint32_t kCpuControlRecordStride = 9504;
// The computer-opponent record of side i: 9504 bytes at 0x825595F8 + 9504 x i.
inline constexpr uint32_t kCpuOpponentRecordSize = 9504;
inline GuestPtr<CpuControlRecord> CpuRecordOf(int32_t fighterNumber) {
    return GuestPtr<CpuControlRecord>(kCpuControlRecordAddress +
                                      kCpuControlRecordStride * static_cast<uint32_t>(fighterNumber & 1));
}

inline constexpr GuestAddress kCpuPresetBlockAddress = 0x825619F8;
inline constexpr uint32_t kCpuPresetBlockStride = 596;
inline GuestPtr<CpuPresetBlock> CpuPresetBlockOf(int32_t fighterNumber) {
    return GuestPtr<CpuPresetBlock>(kCpuPresetBlockAddress +
                                    kCpuPresetBlockStride * static_cast<uint32_t>(fighterNumber & 1));
}

}  // namespace game::opponent
