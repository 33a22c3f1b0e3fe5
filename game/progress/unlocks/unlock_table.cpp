// The unlock status table, its packed image and the progress flags.
#include "game/progress/unlocks/unlock_table.h"

#include "game/framework/task.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/session.h"
#include "game/progress/storage_job.h"
#include "game/records/game_state.h"
#include "zuk/log.h"

namespace game::progress {

namespace {

// A slot the table holds.
// Departure: the console indexed the table with whatever it was given; an id
// that maps outside 0..308 (an unknown character lands on 287 or below 0) is no
// slot here: reads answer as for no slot and writes do nothing.
bool IsStatusSlot(int32_t slot) { return slot >= 0 && slot < kStatusSlotCount; }

int8_t& SlotByte(int32_t slot) { return StatusTable()->slots[slot]; }

// Builds condition `id` on the guest stack, tests it with the argument and
// destroys it again.
void TestAchievement(void (*construct)(GuestAddress), GuestAddress argument) {
    GuestStackFrame frame(8);
    GuestAddress condition = frame.Take(8);
    construct(condition);
    TryAwardAchievement(condition, argument);
    SetBaseObjectVtable(condition);
}

void TestStatusAchievements(int32_t slot) {
    GuestStackFrame frame(4);
    GuestPtr<be<int32_t>> slotWord = frame.Alloc<be<int32_t>>();
    *slotWord = slot;
    if (slot <= 7) TestAchievement(&ConstructAchievementCondition2, 0);
    TestAchievement(&ConstructAchievementCondition17, slotWord.Address());
    TestAchievement(&ConstructAchievementCondition18, slotWord.Address());
    if (slot >= kFirstItemSlot && slot <= kLastItemSlot) TestAchievement(&ConstructAchievementCondition24, 0);
}

}  // namespace

void UnpackStatusTable() {
    auto table = StatusTable();
    for (int32_t k = 0; k < kPackedImageBytes; ++k) {
        uint8_t v = table->packedImage[k];
        table->slots[4 * k] = static_cast<int8_t>(v & 3);
        table->slots[4 * k + 1] = static_cast<int8_t>((v >> 2) & 3);
        table->slots[4 * k + 2] = static_cast<int8_t>((v >> 4) & 3);
        table->slots[4 * k + 3] = static_cast<int8_t>(v >> 6);
    }
}
GUEST_ROUTINE_AT(0x821DCD10, UnpackStatusTable);

void ClearStatusTable() {
    auto table = StatusTable();
    for (int32_t s = 0; s < kStatusSlotCount; ++s) table->slots[s] = 0;
    PackStatusTable();
    for (uint8_t& counter : table->progressCounters) counter = 0;
}
GUEST_ROUTINE_AT(0x821DCD60, ClearStatusTable);

int32_t CountUnlockedEntrySlots() {
    int32_t count = 0;
    for (int32_t s = 0; s < kEntrySlotCount; ++s) count += SlotByte(s) >= 2;
    return count;
}
GUEST_ROUTINE_AT(0x821DCDC0, CountUnlockedEntrySlots);

int32_t CountUnlockedContentSlots() {
    int32_t count = 0;
    for (int32_t s = 0; s < kFirstCharacterSlot; ++s) count += SlotByte(s) >= 2;
    return count;
}
GUEST_ROUTINE_AT(0x821DCDF8, CountUnlockedContentSlots);

int32_t GetSlotStatus(int32_t slot, int32_t raw) {
    if (!IsStatusSlot(slot)) return kSeen;
    int32_t value = SlotByte(slot);
    if (value == kPending && raw == 0) return kLocked;
    return value;
}
GUEST_ROUTINE_AT(0x821DCE30, GetSlotStatus);

void PackStatusTable() {
    auto table = StatusTable();
    for (int32_t k = 0; k < kPackedImageBytes; ++k) {
        const int8_t* s = &table->slots[4 * k];
        table->packedImage[k] = static_cast<uint8_t>((s[0] & 3) | (s[1] & 3) << 2 | (s[2] & 3) << 4 | (s[3] & 3) << 6);
    }
}
GUEST_ROUTINE(PackStatusTable);

int32_t FindNextUnlockedEntrySlot(int32_t slot, int32_t step) {
    // Departure: the console searched until it found one; with nothing unlocked
    // (or a step of 0) it never ended. One full turn is the most a search takes
    // here; finding nothing answers the starting slot.
    int32_t position = slot;
    for (int32_t n = 0; n < kEntrySlotCount; ++n) {
        position += step;
        if (position >= kEntrySlotCount) position = 0;
        if (position < 0) position = kEntrySlotCount - 1;
        if (GetSlotStatus(position, 0) >= kNew) return position;
    }
    return slot;
}
GUEST_ROUTINE(FindNextUnlockedEntrySlot);

void MarkProgressChanged() { Progress()->progressChanged = 1; }
GUEST_ROUTINE(MarkProgressChanged);

void ClearProgressChanged() { Progress()->progressChanged = 0; }
GUEST_ROUTINE(ClearProgressChanged);

int32_t IsProgressSaveRunning() { return Load8(kProgressSaveResultAddress) == 0 ? 1 : 0; }
GUEST_ROUTINE_AT(0x821DDE08, IsProgressSaveRunning);

GuestAddress SetStateFlag1AA() {
    flow::GetGameState()->profileChanged = 1;
    return flow::kGameStateAddress + offsetof(flow::GameState, profileChanged);
}
GUEST_ROUTINE_AT(0x821DDE20, SetStateFlag1AA);

void ClearStateFlag1AA() { flow::GetGameState()->profileChanged = 0; }
GUEST_ROUTINE_AT(0x821DDE38, ClearStateFlag1AA);

void SetSlotStatus(int32_t slot, int32_t value) {
    if (slot == kNoSlot) return;
    if (!IsStatusSlot(slot)) {
        ZUK_LOG_WARN("game", "unlock status: slot {} is outside the table; nothing stored", slot);
        return;
    }
    auto old = static_cast<uint8_t>(SlotByte(slot));
    bool changed;
    if (value == -1) {
        changed = old <= 2;
        if (changed) SlotByte(slot) = static_cast<int8_t>(old + 1);
    } else {
        SlotByte(slot) = static_cast<int8_t>(value);
        changed = static_cast<uint8_t>(value) != old;
    }
    if (changed) {
        Progress()->progressChanged = 1;
        TestStatusAchievements(slot);
    }
    PackStatusTable();
}
GUEST_ROUTINE_AT(0x821DDE50, SetSlotStatus);

void SaveProgressIfChanged() {
    auto progress = Progress();
    Store8(kProgressSaveResultAddress, 1);
    if (progress->progressChanged == 0) return;
    Store8(kProgressSaveResultAddress, 0);
    auto current = GuestPtr<framework::TaskNode>(Load32(framework::kSchedulerContextAddress));
    auto node = framework::SpawnTask(current, 0, 0, 0, 0, 0, 0);
    if (node) {
        InitStorageJob(node, kStorageJobSave, kProgressSaveResultAddress);
        progress->progressChanged = 0;
        return;
    }
    // Departure: with no task node the console left the result at 0, so whoever
    // waited for the save waited for ever, and dropped the change. The save is
    // reported as not running and the change is kept for the next try.
    ZUK_LOG_WARN("game", "progress save: no task node; the change is kept for the next save");
    Store8(kProgressSaveResultAddress, 1);
}
GUEST_ROUTINE(SaveProgressIfChanged);

void AddProgressAndUnlock(int32_t slot, int32_t counter, int32_t threshold, int32_t increment, int32_t value) {
    if (slot == kNoSlot) return;
    if (counter < 0 || counter >= kProgressCounterCount) return;
    uint8_t& c = StatusTable()->progressCounters[counter];
    if (c < 100) c = static_cast<uint8_t>(c + increment);
    if (IsStatusSlot(slot) && SlotByte(slot) == 0 && static_cast<int32_t>(c) >= threshold) SetSlotStatus(slot, value);
}
GUEST_ROUTINE(AddProgressAndUnlock);

}  // namespace game::progress
