// The game image's per-character tables as the set-up routines read them: the
// info records (entry count, selection class, look defaults) and the two
// availability tables.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight::testing {

// Marks the info record of `id` present with `entries` entries; its look
// defaults stay 0 (the character itself).
inline GuestPtr<CharacterInfoRecord> PlaceCharacterInfo(int32_t id, int16_t entries, int16_t selectionClass = 0) {
    GuestPtr<CharacterInfoRecord> r(kCharacterInfoTableAddress +
                                    sizeof(CharacterInfoRecord) * static_cast<uint32_t>(id));
    r->present = 1;
    r->entryCount = entries;
    r->alternateFlag = selectionClass;
    return r;
}

// Sets the byte of `id` in every column of both availability tables.
inline void SetCharacterAvailability(int32_t id, int8_t value) {
    for (GuestAddress table : {kAvailabilityTableAddress, kAlternateAvailabilityTableAddress})
        for (int32_t c = 0; c < kAvailabilityColumns; ++c)
            guest::Store8(table + static_cast<uint32_t>(kAvailabilityColumns * id + c), static_cast<uint8_t>(value));
}

}  // namespace game::fight::testing
