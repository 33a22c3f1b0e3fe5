#include "game/fight/records/fighter_variables.h"
#include "game/records/fighter_record.h"

#include <cmath>

namespace game::fight {

namespace {

constexpr int kShortNine = 9;
constexpr int kShortNineHeld = 22;
constexpr int kShortTen = 10;
constexpr int kShortTenPrevious = 18;
constexpr int kLatchVariable = 51;
constexpr int kLatchBlockVariable = 41;

bool IsCombinedFlagCause(int32_t slot) { return (slot >= 15 && slot <= 20) || slot == 45 || slot == 65; }

}  // namespace

int32_t SetShortVariableCommand(GuestPtr<FighterRecord> f, int32_t wordCount, GuestPtr<be<int16_t>> p) {
    (void)wordCount;
    int32_t slot = p[0];
    // Departure: motion data names the slot: one outside the short variables is refused
    // instead of writing past them (the console trusted it).
    if (slot < 0 || slot >= kShortVariableCount) return 0;
    return static_cast<int16_t>(SetFighterShortVariable(f, slot, p[1], static_cast<int32_t>(f->currentSlotBit)));
}
GUEST_ROUTINE_AT(0x821BE368, SetShortVariableCommand);

int32_t QueueOpponentByteVariable(GuestPtr<FighterRecord> f, int32_t slot, int32_t value) {
    GuestPtr<FighterRecord> o = f->opponent;
    o->pendingFlags[slot] = 1;
    o->pendingValues[slot] = static_cast<uint8_t>(value);
    return 1;
}
GUEST_ROUTINE_AT(0x821BE2D0, QueueOpponentByteVariable);

void ClearOpponentPendingFlags(GuestPtr<FighterRecord> x) {
    GuestPtr<FighterRecord> o = x->opponent;
    for (int n = 0; n < kByteVariableCount; ++n) o->pendingFlags[n] = 0;
}
GUEST_ROUTINE_AT(0x821BE2F0, ClearOpponentPendingFlags);

int32_t SetFighterShortVariable(GuestPtr<FighterRecord> f, int32_t slot, int32_t value, int32_t source) {
    if (slot == kShortNine && f->shortVariables[kShortNine] == kShortNineHeld && value == 0 &&
        source == kSourceSlot1Command)
        return 1;
    if (slot == kShortTen) f->shortVariables[kShortTenPrevious] = f->shortVariables[kShortTen].get();
    f->shortVariables[slot] = static_cast<int16_t>(value);
    return 1;
}
GUEST_ROUTINE_AT(0x821BE318, SetFighterShortVariable);

int32_t SetFighterFloatPair(GuestPtr<FighterRecord> f, int32_t slot, float value, int32_t source, float rate) {
    (void)source;
    f->floatRate[slot] = rate;
    if (rate < 0.0f) f->floatCurrent[slot] = value;
    else f->floatTarget[slot] = value;
    return 1;
}
GUEST_ROUTINE_AT(0x821BE3A0, SetFighterFloatPair);

void StepFighterFloatPairs(GuestPtr<FighterRecord> f) {
    for (int n = 0; n < kFloatPairCount; ++n) {
        float rate = f->floatRate[n];
        if (rate < 0.0f) continue;
        float current = f->floatCurrent[n];
        float difference = f->floatTarget[n] - current;
        // One rounding in double precision, then to single.
        f->floatCurrent[n] = static_cast<float>(
            std::fma(static_cast<double>(difference), static_cast<double>(rate), static_cast<double>(current)));
    }
}
GUEST_ROUTINE_AT(0x821BE3D8, StepFighterFloatPairs);

int32_t SetFighterByteVariable(GuestPtr<FighterRecord> f, int32_t slot, int32_t value, int32_t source) {
    (void)source;
    uint8_t* bytes = f->byteVariables;
    bytes[slot] = static_cast<uint8_t>(value);
    if (IsCombinedFlagCause(slot)) {
        uint8_t old = bytes[kCombinedFlagVariable];
        uint8_t combined =
            bytes[45] | bytes[65] | bytes[20] | bytes[19] | bytes[18] | bytes[17] | bytes[16] | bytes[15];
        SetFighterByteVariable(f, kCombinedFlagVariable, combined, kSourceFighter);
        if (combined == 0 && old != 0) {
            if (f->shortVariables[kShortNine] != kShortNineHeld) f->shortVariables[kShortNine] = 0;
            f->word1604 = -1;
        }
    } else if (slot == kLatchVariable && value != 0 && bytes[kLatchBlockVariable] == 0) {
        f->latchedSlot1Clock = f->slots[1].clock.get();
    }
    return 1;
}
GUEST_ROUTINE_AT(0x821BF940, SetFighterByteVariable);

void ApplyPendingByteVariables(GuestPtr<FighterRecord> f) {
    GuestPtr<FighterRecord> o = f->opponent;
    for (int n = 0; n < kByteVariableCount; ++n) {
        if (o->pendingFlags[n] == 0) continue;
        SetFighterByteVariable(o, n, o->pendingValues[n], kSourceReset);
        o->pendingFlags[n] = 0;
    }
}
GUEST_ROUTINE_AT(0x821BFA30, ApplyPendingByteVariables);

int32_t SetByteVariableCommand(GuestPtr<FighterRecord> f, int32_t wordCount, GuestPtr<be<int16_t>> p) {
    (void)wordCount;
    int32_t slot = p[0];
    // Departure: a slot from motion data outside the byte variables is refused (the
    // console wrote wherever it pointed).
    if (slot < 0 || slot >= kByteVariableCount) return 0;
    return static_cast<int16_t>(SetFighterByteVariable(f, slot, 1, static_cast<int32_t>(f->currentSlotBit)));
}
GUEST_ROUTINE_AT(0x821BFA90, SetByteVariableCommand);

int32_t ClearByteVariableCommand(GuestPtr<FighterRecord> f, int32_t wordCount, GuestPtr<be<int16_t>> p) {
    (void)wordCount;
    int32_t slot = p[0];
    if (slot < 0 || slot >= kByteVariableCount) return 0;  // Departure: refused, as in SetByteVariableCommand
    return static_cast<int16_t>(SetFighterByteVariable(f, slot, 0, static_cast<int32_t>(f->currentSlotBit)));
}
GUEST_ROUTINE_AT(0x821BFAC0, ClearByteVariableCommand);

int32_t SetFighterColourPair(GuestPtr<FighterRecord> f, int32_t colour) {
    f->colourB = static_cast<int16_t>(colour);
    f->colourA = static_cast<int16_t>(colour);
    SetFighterShortVariable(f, 26, colour, kSourceFighter);
    SetFighterShortVariable(f, 28, 0, kSourceFighter);
    return 1;
}
GUEST_ROUTINE_AT(0x821C2E38, SetFighterColourPair);

void ClearFighterByteVariables(GuestPtr<FighterRecord> f) {
    for (int n = 0; n < kByteVariableCount; ++n) {
        f->byteVariables[n] = 0;
        f->pendingFlags[n] = 0;
        f->pendingValues[n] = 0;
        SetFighterByteVariable(f, n, 0, kSourceReset);
        f->variableBytesB[n] = 0;
        f->variableBytesC[n] = 0;
        f->variableBytesA[n] = 0;
    }
    f->slots[0].overrideMask = 0;
    f->slots[1].overrideMask = 0;
    ClearOpponentPendingFlags(f->opponent);
}
GUEST_ROUTINE_AT(0x821C3060, ClearFighterByteVariables);

// ---- input history ------------------------------------------------------------------

uint32_t TranslatePadButtons(uint32_t buttons) {
    uint32_t bits = 0;
    if (buttons & 0x200) bits |= 0x01;
    if (buttons & 0x100) bits |= 0x02;
    if (buttons & 0xA0) bits |= 0x04;
    if (buttons & 0x40) bits |= 0x08;
    if (buttons & 0x8000) bits |= 0x10;
    return bits;
}
GUEST_ROUTINE_AT(0x821C3138, TranslatePadButtons);

void ClearFighterHistory(GuestPtr<FighterRecord> f) {
    f->historyNewest = 0;
    f->historyCount = 0;
    std::memset(f->history, 0, sizeof(f->history));
}
GUEST_ROUTINE_AT(0x821C3190, ClearFighterHistory);

void AppendFighterHistory(GuestPtr<FighterRecord> f) {
    uint32_t index = f->historyNewest + 1;
    if (index >= static_cast<uint32_t>(kHistorySize)) index = 0;
    f->historyNewest = index;
    f->historyCount += 1u;
    InputHistoryEntry& e = f->history[index];
    e.buttonsA = static_cast<int16_t>(f->buttonsA.get());
    e.buttonsB = static_cast<int16_t>(f->buttonsB.get());
    e.directionA = static_cast<int16_t>(f->directionA.get());
    e.directionMaskA = static_cast<int16_t>(f->directionMaskA.get());
    e.directionB = static_cast<int16_t>(f->directionB.get());
    e.directionMaskB = static_cast<int16_t>(f->directionMaskB.get());
}
GUEST_ROUTINE_AT(0x821C31C8, AppendFighterHistory);

void ClearFighterShortTable(GuestPtr<FighterRecord> f) {
    for (int p = 0; p < kPatternCounterCount; ++p) f->patternCounters[p] = 0;
}
GUEST_ROUTINE_AT(0x821C3238, ClearFighterShortTable);

}  // namespace game::fight
