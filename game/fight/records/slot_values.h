// Slot value tables: a motion reference, a presence mask and float values
// 1..N. A value below the pose weight epsilon (a float of the game image)
// counts as absent; a NaN counts as present.
#pragma once

#include <cstdint>

#include "game/fight/records/fighter_constants.h"
#include "game/records/fighter_pose.h"
#include "guest/kit.h"

namespace game::fight {

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// Guest addresses of the slot value tables' routine tables in the game image
// (the base class's and the motion layers'), filled by the image loader or a
// test; 0 until then.
struct SlotValueImageData {
    GuestAddress baseRoutineTable;
    GuestAddress motionLayerRoutineTable;
};
inline SlotValueImageData g_slotValueImageData{};

// Value i and its mask bit i - 1; i below 1 does nothing.
void SetSlotValue(GuestAddress table, int32_t i, float value);
// SetSlotValue on a motion layer in host view, for value i of 1..31 (its
// weight i - 1).
inline void StoreLayerValue(MotionLayer& layer, int32_t i, float value) {
    layer.weights[i - 1] = value;
    const uint64_t bit = uint64_t{1} << ((i - 1) & 63);
    const uint64_t mask = layer.boneMask;
    layer.boneMask = !(value < LoadFloat(kPoseWeightEpsilonAddress)) ? mask | bit : mask & ~bit;
}
// Below the epsilon: the mask is cleared and the values kept; otherwise
// values 1..31 and mask bits 0..30.
void FillSlotValues(GuestAddress table, float value);
// Values 3j + 1 .. 3j + 3 and their mask bits.
void SetSlotTriple(GuestAddress table, int32_t j, float value);
// SetSlotTriple for j = 0..4.
void FillSlotTriples(GuestAddress table, float value);
// The bank's entry i, or the table's own motion for a negative i.
GuestAddress GetOffsetTableEntryOrDefault(GuestAddress table, int32_t i);
// Readies one side-node layer (a SideLayer) for the side node build: its
// motion's time becomes `clock` and its five triples take `weight`
// (FillSlotTriples: nodes 0..14 and their mask bits).
void SampleLayerMotion(GuestAddress layer, float clock, float weight);  // guest 0x821621B8

}  // namespace game::fight
