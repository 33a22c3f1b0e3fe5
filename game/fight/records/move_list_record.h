// The move list record of each fighter: the part the computer opponent's data
// loader fills (the references into the fighter's opponent data file, read
// by the move list and the fighter's moves).
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

inline constexpr GuestAddress kMoveListRecordAddress = 0x825659E4;
inline constexpr uint32_t kMoveListRecordStride = 276;
inline constexpr int32_t kMoveListDataRefCount = 62;

struct MoveListRecord {
    uint8_t pad_00[28];                            // +0x00
    be<uint32_t> dataRefs[kMoveListDataRefCount];  // +0x1C  slot k at +28 + 4k
};
static_assert(offsetof(MoveListRecord, dataRefs) == 28);
static_assert(sizeof(MoveListRecord) == kMoveListRecordStride);

inline GuestPtr<MoveListRecord> MoveListRecordOf(int32_t fighterNumber) {
    return GuestPtr<MoveListRecord>(kMoveListRecordAddress +
                                    kMoveListRecordStride * static_cast<uint32_t>(fighterNumber & 1));
}

}  // namespace game::fight
