// The front end's character variant table for tests of its callers: slot
// bytes and the 252 records of the variant file in guest memory, bound at the
// table's address. Every character starts without a slot; each record's
// variant id word is 0x7000 + its number.
#pragma once

#include <cstring>
#include <functional>

#include "game/frontend/menu_flow/frontend_state.h"
#include "guest/kit.h"

namespace guest::testing {

class VariantTableFixture {
public:
    static constexpr int kRecords = game::frontend::kVariantSlotCount * game::frontend::kVariantsPerSlot;

    // `alloc` gives zeroed guest memory (the fixture's Alloc).
    explicit VariantTableFixture(const std::function<GuestAddress(uint32_t)>& alloc) {
        slots_ = alloc(64);
        std::memset(HostPtr(slots_), 0xFF, 64);
        records_ = alloc(kRecords * sizeof(game::frontend::CharacterVariantRecord));
        for (int r = 0; r < kRecords; ++r) Record(r / 12, r % 12)->variantId = 0x7000u + static_cast<uint32_t>(r);
        GuestPtr<game::frontend::CharacterVariantTable> table(game::frontend::kCharacterVariantTableAddress);
        table->slots = slots_;
        table->records = records_;
    }

    void SetSlot(int character, int slot) {
        Store8(slots_ + static_cast<uint32_t>(character), static_cast<uint8_t>(slot));
    }
    GuestPtr<game::frontend::CharacterVariantRecord> Record(int slot, int variant) {
        return GuestPtr<game::frontend::CharacterVariantRecord>(records_) + (slot * 12 + variant);
    }
    // The table entry (record byte +50) of every record of every slot.
    void SetAllTableEntries(int8_t value) {
        for (int r = 0; r < kRecords; ++r) Record(r / 12, r % 12)->tableEntry = value;
    }

private:
    GuestAddress slots_ = 0, records_ = 0;
};

}  // namespace guest::testing
