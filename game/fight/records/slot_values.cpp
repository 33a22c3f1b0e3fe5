#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/slot_values.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"

namespace game::fight {

namespace {

bool IsPresent(float value) { return !(value < LoadFloat(kPoseWeightEpsilonAddress)); }

GuestPtr<SlotValueTable> Table(GuestAddress table) { return GuestPtr<SlotValueTable>(table); }

}  // namespace

GuestAddress GetOffsetTableEntryOrDefault(GuestAddress table, int32_t i) {
    GuestPtr<SlotValueTable> t = Table(table);
    if (i < 0) i = t->reference.motion;
    GuestAddress bank = t->reference.motionBank;
    return bank + Load32(bank + 8 + 4 * static_cast<uint32_t>(i));
}
GUEST_ROUTINE_AT(0x821617A8, GetOffsetTableEntryOrDefault);

void SetSlotValue(GuestAddress table, int32_t i, float value) {
    if (i < 1) return;
    StoreFloat(SlotValueAddress(table, i), value);
    GuestPtr<SlotValueTable> t = Table(table);
    uint64_t bit = uint64_t{1} << ((i - 1) & 63);
    if (IsPresent(value)) t->mask = t->mask.get() | bit;
    else t->mask = t->mask.get() & ~bit;
}
GUEST_ROUTINE_AT(0x82161F20, SetSlotValue);

void FillSlotValues(GuestAddress table, float value) {
    GuestPtr<SlotValueTable> t = Table(table);
    if (!IsPresent(value)) {
        t->mask = 0;
        return;
    }
    for (int32_t i = 1; i <= 31; ++i) StoreFloat(SlotValueAddress(table, i), value);
    t->mask = 0x7FFFFFFFull;
}
GUEST_ROUTINE_AT(0x82161F68, FillSlotValues);

void SetSlotTriple(GuestAddress table, int32_t j, float value) {
    GuestPtr<SlotValueTable> t = Table(table);
    uint64_t bits = uint64_t{7} << (3 * j);
    for (int32_t k = 1; k <= 3; ++k) StoreFloat(SlotValueAddress(table, 3 * j + k), value);
    if (IsPresent(value)) t->mask = t->mask.get() | bits;
    else t->mask = t->mask.get() & ~bits;
}
GUEST_ROUTINE(SetSlotTriple);

void FillSlotTriples(GuestAddress table, float value) {
    for (int32_t j = 0; j < 5; ++j) SetSlotTriple(table, j, value);
}
GUEST_ROUTINE(FillSlotTriples);

void SampleLayerMotion(GuestAddress layer, float clock, float weight) {
    Table(layer)->reference.frame = clock;
    FillSlotTriples(layer, weight);
}
GUEST_ROUTINE_AT(0x821621B8, SampleLayerMotion);

}  // namespace game::fight
