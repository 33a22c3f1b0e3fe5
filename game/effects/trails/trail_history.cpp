// The trail histories: one task per fighter and slot that samples two points
// of a bone (and the bone's second axis) into rings of the last 64 frames.
#include "game/effects/trails/trail_history.h"

#include <cstddef>

#include "game/effects/fighters/fighter_point_codes.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trail_sampler.h"
#include "game/effects/trails/trails.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::effects {

using framework::TaskNode;

namespace {

inline constexpr int32_t kHistoryPriority = 6;
inline constexpr uint32_t kHistoryTaskFlags = 0x0380;

void WarnOnce(bool& warned, const char* what, int32_t value) {
    if (warned) return;
    warned = true;  // host logging only: no simulation state
    ZUK_LOG_WARN("game", "trail history: {} {} is outside its table", what, value);
}

// The slot's bone from the bone table (the second one for colour number 27).
uint32_t SlotBone(int32_t colour, int32_t slot) {
    const TrailImageData& d = g_trailImageData;
    const GuestAddress table = colour == 27 ? d.boneTableColour27 : d.boneTable;
    if (table == 0) {
        static bool warned = false;
        WarnOnce(warned, "bone table of colour number", colour);
        return 0;
    }
    return Load32(table + 4u * static_cast<uint32_t>(slot));
}

// Fills the history's sampler for its slot: the fighter's special points for
// slots 0, 1 and 6..12, the shared point pairs for 2..5, the end points for
// 13 and 14.
// Departure: a record the tables do not give leaves both points out (the bone's
// origin is sampled; the console read whatever the index named).
void SetUpSlotSampler(GuestPtr<TrailHistory> h, GuestPtr<fight::FighterRecord> fighter, int32_t slot) {
    const TrailImageData& d = g_trailImageData;
    const int32_t colour = fighter->colourB;
    const int32_t pointSet = fighter->itemKind;
    const uint32_t bone = SlotBone(colour, slot);
    const GuestAddress sampler = h.Address() + offsetof(TrailHistory, sampler);
    auto special = [&](int32_t r) -> GuestAddress {
        const GuestAddress rec = colour < 0 ? 0 : SpecialPointRecordAt(5 * colour + r, pointSet);
        if (rec == 0) {
            static bool warned = false;
            WarnOnce(warned, "special point row", 5 * colour + r);
        }
        return rec;
    };
    auto half = [](GuestAddress rec) -> GuestAddress { return rec == 0 ? 0 : rec + 16u; };
    if (slot <= 1) {
        const GuestAddress rec = special(slot);
        if (colour == 11) SetUpTwoBoneTrailSampler(sampler, 31, 29, rec, half(rec));
        else SetUpTrailSampler(sampler, bone, rec, half(rec));
    } else if (slot <= 5) {
        const GuestAddress pair =
            d.pointPairs == 0 ? 0 : d.pointPairs + (slot <= 3 ? 0u : static_cast<uint32_t>(sizeof(AttachPointRecord)));
        SetUpTrailSampler(sampler, bone, pair, half(pair));
    } else if (slot <= 12) {
        const GuestAddress rec = special(slot - 4);
        SetUpTrailSampler(sampler, bone, rec, half(rec));
    } else {
        SetUpTrailSampler(sampler, bone, d.endPoints, d.endPoints == 0 ? 0 : d.endPoints + 16u);
    }
}

// Takes the frame's sample into the entry before the newest.
void Sample(GuestPtr<TrailHistory> h, GuestAddress bones) {
    const int32_t index = (h->ringIndex - 1) & (kTrailRingLength - 1);
    h->ringIndex = static_cast<int16_t>(index);
    const GuestAddress rings = h->rings;
    if (rings == 0) return;
    CallGuest<void>(h->sampler.sampleRoutine, h.Address() + offsetof(TrailHistory, sampler),
                    TrailRingEntry(rings, 0, index), TrailRingEntry(rings, 1, index), TrailRingEntry(rings, 2, index),
                    bones);
}

GuestPtr<TrailHistory> CurrentHistory() { return TrailHistoryOf(framework::Scheduler()->current); }

}  // namespace

GuestPtr<TaskNode> CreateTrailHistory(GuestPtr<fight::FighterRecord> fighter, int32_t slot) {
    GuestPtr<TrailSlotEntry> entry = TrailSlotOf(fighter, slot);
    if (!entry) return {};
    GuestPtr<TaskNode> node = fight::SpawnPooledObjectTask(
        static_cast<int8_t>(fighter->fighterIndex) + 2, kHistoryPriority, kHistoryTaskFlags,
        GUEST_ADDRESS_OF(StartTrailHistory), GUEST_ADDRESS_OF(UpdateTrailHistory), GUEST_ADDRESS_OF(EndTrailHistory));
    if (!node) return {};
    GuestPtr<TrailHistory> h = TrailHistoryOf(node);
    h->fighter = fighter;
    h->slot = static_cast<int16_t>(slot);
    h->rings = 0;
    if (fight::PoolAlloc(EffectBlockPool(), kTrailRingBlockBytes,
                         GuestPtr<be<uint32_t>>(h.Address() + offsetof(TrailHistory, rings))) == 0) {
        fight::MarkObjectDead(node);
        return {};
    }
    entry->history = node;
    node->command = framework::kTaskCommandEndWhenChildless;
    SetUpSlotSampler(h, fighter, slot);
    h->ringIndex = 0;
    return node;
}
GUEST_ROUTINE(CreateTrailHistory);

int32_t GetTrailHistoryIndex(GuestPtr<TaskNode> historyNode) { return TrailHistoryOf(historyNode)->ringIndex; }
GUEST_ROUTINE(GetTrailHistoryIndex);

void StartTrailHistory(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    current->word44 = 0;
    GuestPtr<TrailHistory> h = CurrentHistory();
    Sample(h, h->fighter->previousBoneMatrices);
}
GUEST_ROUTINE(StartTrailHistory);

void UpdateTrailHistory(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    if (fight::IsObjectLinkDone(current) != 0) return;
    GuestPtr<TrailHistory> h = CurrentHistory();
    Sample(h, h->fighter->boneMatrices);
}
GUEST_ROUTINE(UpdateTrailHistory);

void EndTrailHistory(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    GuestPtr<TrailHistory> h = TrailHistoryOf(current);
    if (h->rings != 0u)
        fight::PoolFree(EffectBlockPool(), kTrailRingBlockBytes,
                        GuestPtr<be<uint32_t>>(h.Address() + offsetof(TrailHistory, rings)));
    GuestPtr<TrailSlotEntry> entry = TrailSlotOf(h->fighter, h->slot);
    if (entry && entry->history.Address() == current.Address()) entry->history = GuestPtr<TaskNode>();
}
GUEST_ROUTINE(EndTrailHistory);

}  // namespace game::effects
