// The play record.
#include "game/flow/play_record.h"

#include "game/flow/match/character_tables.h"
#include "game/input/pad_state.h"

namespace game::flow {

namespace {

constexpr uint32_t kFrameCapSeconds = 359999999;
constexpr uint32_t kFoldDueSeconds = 1800;
constexpr uint32_t kHoursCap = 99999;

uint32_t FramesPerSecond() { return input::PadTime()->framesPerSecond; }
// The frame cap: 32-bit, as the game computes it (it wraps).
uint32_t FrameCap() { return FramesPerSecond() * kFrameCapSeconds; }

// Departure: a sum that passes 32 bits counts as past the cap (a deliberate difference:
// the console's sum wrapped and restarted the counter near 0).
uint32_t AddCapped(uint32_t value, uint32_t delta, uint32_t cap) {
    uint32_t sum = value + delta;
    return sum > cap || sum < value ? cap : sum;
}

void Bump(be<uint32_t>& counter) { counter = AddCapped(counter, 1, kPlayRecordCounterCap); }

uint32_t Capped(uint32_t value, uint32_t cap) { return value > cap ? cap : value; }

// A character index that has an entry: the roster's 0..24.
bool HasEntry(int32_t index) { return index >= 0 && index < kPlayRecordCharacters; }

int MatchKindIndex(const PlayRecord& r) { return r.matchKind == 8 ? 0 : 1; }

GuestAddress BlockAt(GuestAddress address) { return (address + 15) & ~15u; }

// Reads a saved block into the record.
// Departure: the counters of a damaged save are held to their caps (a
// deliberate difference: the console took them as they stood).
void ReadBlock(PlayRecord& r, GuestAddress block) {
    r.totalSeconds = Capped(Load32(block), kPlayRecordSecondsCap);
    for (int k = 0; k < kPlayRecordCharacters; ++k) {
        GuestAddress entry = block + 4 + 28 * static_cast<uint32_t>(k);
        be<uint32_t>* counters = &r.characters[k].chosen;
        for (uint32_t i = 0; i < 7; ++i) counters[i] = Capped(Load32(entry + 4 * i), kPlayRecordCounterCap);
    }
}

void WriteBlock(const PlayRecord& r, GuestAddress block) {
    Store32(block, r.totalSeconds);
    for (int k = 0; k < kPlayRecordCharacters; ++k) {
        GuestAddress entry = block + 4 + 28 * static_cast<uint32_t>(k);
        const be<uint32_t>* counters = &r.characters[k].chosen;
        for (uint32_t i = 0; i < 7; ++i) Store32(entry + 4 * i, counters[i]);
    }
}

}  // namespace

void LoadPlayRecordBlock(GuestPtr<PlayRecord> record, GuestAddress source) { ReadBlock(*record, BlockAt(source)); }
GUEST_ROUTINE_AT(0x8216DF68, LoadPlayRecordBlock);

void RestorePlayRecord(GuestAddress source) {
    PlayRecord& r = *GetPlayRecord();
    ReadBlock(r, source);
    r.framesSinceRestore = 0;
    r.unfoldedFrames = 0;
    r.gatedFramesA = 0;
    r.gatedFramesB = 0;
    r.flags = 0;
}
GUEST_ROUTINE_AT(0x8216DFC0, RestorePlayRecord);

void TickPlayRecordTime(GuestAddress record) {
    PlayRecord& r = *GuestPtr<PlayRecord>(record);
    // Play time follows the frames the game steps, not the display's
    // vertical blanks: the record is simulation state, and a display clock
    // runs on host timing (two peers, or a replay, would part ways). At the
    // game's full rate the two counts move alike.
    uint32_t now = input::PadTime()->frameCounter;
    if (now == r.lastFrameCount) return;
    uint32_t delta = now - r.lastFrameCount;
    uint32_t cap = FrameCap();
    r.framesSinceRestore = AddCapped(r.framesSinceRestore, delta, cap);
    r.unfoldedFrames = AddCapped(r.unfoldedFrames, delta, cap);
    if (r.flags & kPlayRecordGateA) r.gatedFramesA = AddCapped(r.gatedFramesA, delta, cap);
    if (r.flags & kPlayRecordGateB) r.gatedFramesB = AddCapped(r.gatedFramesB, delta, cap);
    r.lastFrameCount = now;
    if (r.unfoldedFrames > kFoldDueSeconds * FramesPerSecond()) r.flags = r.flags | kPlayRecordChanged;
}
GUEST_ROUTINE_AT(0x8216E020, TickPlayRecordTime);

void FoldPlayRecordSeconds(GuestPtr<PlayRecord> record) {
    PlayRecord& r = *record;
    uint32_t fps = FramesPerSecond();
    // Departure: the frame count is never 0 after start-up; before it nothing is folded
    // rather than dividing by 0.
    if (fps != 0) {
        uint32_t seconds = r.unfoldedFrames / fps;
        r.totalSeconds = AddCapped(r.totalSeconds, seconds, kPlayRecordSecondsCap);
        r.unfoldedFrames = r.unfoldedFrames - seconds * fps;
    }
    r.flags = r.flags | kPlayRecordChanged;
}
GUEST_ROUTINE_AT(0x8216E100, FoldPlayRecordSeconds);

void SetPlayRecordMatchKind(GuestPtr<PlayRecord> record, uint32_t kind) {
    record->previousMatchKind = static_cast<uint32_t>(record->matchKind);
    record->matchKind = kind;
    record->flags = record->flags | kPlayRecordChanged | kPlayRecordGateB;
}
GUEST_ROUTINE_AT(0x8216E158, SetPlayRecordMatchKind);

void CountCharacterSelection(GuestAddress record, int32_t side, int32_t character) {
    PlayRecord& r = *GuestPtr<PlayRecord>(record);
    int32_t k = FindCharacterIndexByCode(character);
    // A side other than 0 and 1 has no word of the record.
    if (side == 0 || side == 1) r.sideCharacter[side] = k;
    // Departure: a character outside the roster (-1) has no entry: the console counted
    // it in the bytes before the record; nothing is counted here.
    if (HasEntry(k)) Bump(r.characters[k].chosen);
    r.flags = r.flags | kPlayRecordChanged;
}
GUEST_ROUTINE_AT(0x8216E178, CountCharacterSelection);

void CountMatchResult(GuestPtr<PlayRecord> record, int32_t winner) {
    PlayRecord& r = *record;
    int kind = MatchKindIndex(r);
    // Characters outside the roster are not counted (see CountCharacterSelection).
    if (winner == -1) {
        for (int side = 0; side < 2; ++side)
            if (HasEntry(r.sideCharacter[side])) Bump(r.characters[r.sideCharacter[side]].draws[kind]);
    } else {
        int w = winner & 1;
        if (HasEntry(r.sideCharacter[w])) Bump(r.characters[r.sideCharacter[w]].wins[kind]);
        if (HasEntry(r.sideCharacter[w ^ 1])) Bump(r.characters[r.sideCharacter[w ^ 1]].losses[kind]);
    }
    r.flags = r.flags | kPlayRecordChanged;
}
GUEST_ROUTINE_AT(0x8216E1F8, CountMatchResult);

void MarkPlayRecordMatchEnd(GuestPtr<PlayRecord> record) {
    record->flags = (record->flags ^ kPlayRecordGateB) | kPlayRecordChanged;
}
GUEST_ROUTINE_AT(0x8216E2E0, MarkPlayRecordMatchEnd);

void GetPlayTimeHms(GuestPtr<PlayRecord> record, GuestAddress hours, GuestAddress minutes, GuestAddress seconds) {
    uint32_t fps = FramesPerSecond();
    uint32_t t = record->totalSeconds + (fps != 0 ? record->unfoldedFrames / fps : 0u);
    uint32_t h = t / 3600;
    if (h > kHoursCap) {
        Store32(hours, kHoursCap);
        Store32(minutes, 59);
        Store32(seconds, 59);
        return;
    }
    Store32(hours, h);
    Store32(minutes, (t / 60) % 60);
    Store32(seconds, t - (t / 60) * 60);
}
GUEST_ROUTINE_AT(0x8216E7B0, GetPlayTimeHms);

void StorePlayRecordBlock(GuestPtr<PlayRecord> record, GuestAddress destination) {
    FoldPlayRecordSeconds(record);
    WriteBlock(*record, BlockAt(destination));
    record->flags = record->flags & ~kPlayRecordChanged;
}
GUEST_ROUTINE_AT(0x8216E9E0, StorePlayRecordBlock);

void SavePlayRecord(GuestPtr<PlayRecord> record, GuestAddress destination) {
    FoldPlayRecordSeconds(record);
    WriteBlock(*record, destination);
    record->flags = 0;
}
GUEST_ROUTINE_AT(0x8216EA50, SavePlayRecord);

void SaveGlobalPlayRecord(GuestAddress destination) { SavePlayRecord(GetPlayRecord(), destination); }
GUEST_ROUTINE_AT(0x8216EA98, SaveGlobalPlayRecord);

}  // namespace game::flow
