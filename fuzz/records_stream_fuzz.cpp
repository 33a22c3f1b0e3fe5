// libFuzzer options: -max_len=6000
// The records as the save hands them over: a 5,208-byte stream (the input,
// repeated to its length) ending right before an inaccessible page, read into
// the records block; every table checked (times within 99:59:99, names ended
// within their 11 bytes, characters of the time and score tables inside 0..24
// and each once, team members inside 0..24 or none with their count), every
// row of every kind filled, nothing written around the block or a row. Then
// the rest of the input as results ranked into the default tables by both
// rankings: every table stays sorted, one entry per character.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/flow/character_tables.h"
#include "game/frontend/records_tables.h"
#include "game/progress/unlock_table.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using namespace game::frontend;
using guest::GuestAddress;
using fuzz::Expect;

constexpr GuestAddress kStreamPageEnd = 0x20010000;  // a protected page follows
constexpr GuestAddress kStream = kStreamPageEnd - kRecordsStreamSize;
constexpr GuestAddress kRow = 0x20020000;
constexpr GuestAddress kResultBytes = 0x20030000;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

const RecordEntry& EntryOf(int32_t kind, int32_t i) {
    return *guest::GuestPtr<RecordEntry>(GetRecordTable(Records(), kind) + 28 * static_cast<uint32_t>(i));
}

bool NameEnded(const char* name, size_t size) { return std::memchr(name, 0, size) != nullptr; }

void CheckTimes(uint8_t m, uint8_t s, uint8_t h) { Expect(m <= 99 && s <= 59 && h <= 99); }

// Every field within its range; after a read the team sizes are the members'
// count (the defaults and the ranking keep the size they were given).
void CheckTables(bool read) {
    for (int32_t kind = 0; kind < kRecordTableCount; ++kind) {
        bool seen[25] = {};
        for (int32_t i = 0; i < kRecordEntryCount; ++i) {
            const RecordEntry& e = EntryOf(kind, i);
            CheckTimes(e.minutes, e.seconds, e.hundredths);
            Expect(NameEnded(e.name, sizeof e.name));
            if (IsTeamRecordKind(kind)) {
                uint8_t n = 0;
                for (uint8_t m : e.members) {
                    Expect(m < 25 || m == 0xFF);
                    n += m != 0xFF;
                }
                Expect(read ? e.teamSize == n : e.teamSize <= 3);
            } else {
                Expect(e.character < 25 && !seen[e.character]);
                seen[e.character] = true;
            }
        }
    }
}

int32_t Order(const RecordEntry& e) { return e.minutes * 10000 + e.seconds * 100 + e.hundredths; }

// Sorted best first: times rise; scores fall, times rising among equal scores.
void CheckSorted() {
    for (int32_t kind = 0; kind < kRecordTableCount; ++kind) {
        for (int32_t i = 1; i < kRecordEntryCount; ++i) {
            const RecordEntry &a = EntryOf(kind, i - 1), &b = EntryOf(kind, i);
            if (IsScoreRecordKind(kind)) {
                Expect(a.score > b.score || (a.score == b.score && Order(a) <= Order(b)));
            } else {
                Expect(Order(a) <= Order(b));
            }
        }
    }
}

void PlaceGuards() {
    std::memset(guest::HostPtr(kRecordsBlockAddress - kGuard), kGuardByte, kGuard);
    std::memset(guest::HostPtr(kRecordsBlockAddress + sizeof(RecordsBlock)), kGuardByte, kGuard);
}

void CheckGuards() {
    for (uint32_t i = 0; i < kGuard; ++i) {
        Expect(guest::Load8(kRecordsBlockAddress - kGuard + i) == kGuardByte);
        Expect(guest::Load8(kRecordsBlockAddress + sizeof(RecordsBlock) + i) == kGuardByte);
    }
}

void FillEveryRow() {
    for (int32_t kind = -1; kind <= kRecordKindCount; ++kind) {
        for (int32_t index = -1; index <= 25; ++index) {
            std::memset(guest::HostPtr(kRow), kGuardByte, sizeof(RecordRow) + kGuard);
            FillRecordRow(Records(), kRow, kind, index);
            const RecordRow& row = *guest::GuestPtr<RecordRow>(kRow);
            Expect(NameEnded(row.name, sizeof row.name));
            CheckTimes(row.minutes, row.seconds, row.hundredths);
            Expect(row.teamSize <= 3);
            for (uint32_t i = sizeof(RecordRow); i < sizeof(RecordRow) + kGuard; ++i)
                Expect(guest::Load8(kRow + i) == kGuardByte);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = false;
    if (!ready) {
        fuzz::SilenceLogCategory("io");
        fuzz::SilenceLogCategory("cpu");
        fuzz::ProtectGuestPage(kStreamPageEnd, true);
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        ready = true;
    }
    if (size == 0 || size > 6000) return 0;
    // A roster of codes 1..25 in a shuffled order, every default team's
    // member among them but 26 and 28.
    for (int i = 0; i < flow::kRosterSize; ++i)
        guest::Store16(flow::kCharacterCodeTableAddress + 2 * i, static_cast<int16_t>(1 + (i * 7) % 25));
    for (int i = 0; i < kRecordEntryCount; ++i) g_recordsImageData.defaultOrder[i] = static_cast<int16_t>(25 - i);
    // Which characters are unlocked: every slot of the status table one byte.
    std::memset(progress::StatusTable()->slots, data[0] % 4, sizeof progress::StatusTable()->slots);

    std::memset(guest::HostPtr(kRecordsBlockAddress), 0, sizeof(RecordsBlock));
    PlaceGuards();
    ResetRecordsBlock(Records());
    uint8_t* stream = guest::HostPtr(kStream);
    for (uint32_t i = 0; i < kRecordsStreamSize; ++i) stream[i] = data[i % size];
    LoadRecordTables(kStream);
    CheckTables(true);
    CheckGuards();
    FillEveryRow();

    // What a save of it writes reads back the same.
    WriteRecordsBlock(Records(), kStream);
    Expect((Records()->changed & kRecordsChanged) == 0);
    std::vector<uint8_t> before(guest::HostPtr(kRecordsBlockAddress),
                                guest::HostPtr(kRecordsBlockAddress) + sizeof(RecordsBlock));
    LoadRecordTables(kStream);
    Expect(std::memcmp(before.data(), guest::HostPtr(kRecordsBlockAddress), sizeof(RecordsBlock)) == 0);

    // Results into the default tables.
    ResetRecordsBlock(Records());
    const uint8_t* r = size > kRecordsStreamSize ? data + kRecordsStreamSize : data;
    size_t left = size > kRecordsStreamSize ? size - kRecordsStreamSize : size;
    std::memcpy(guest::HostPtr(kResultBytes), r, left);
    std::memset(guest::HostPtr(kResultBytes + static_cast<uint32_t>(left)), 0, 32);
    for (size_t at = 0; at + 10 <= left && at < 640; at += 10) {
        const uint8_t* p = r + at;
        const GuestAddress bytes = kResultBytes + static_cast<uint32_t>(at);
        const int32_t kind = p[0] % 18;
        if (p[1] & 1) {
            SubmitTimeRecord(Records(), p[1] & 2, p[1] & 4 ? kind : 5 + 8 * (p[1] >> 7), static_cast<int8_t>(p[2]) % 8,
                             bytes + 3, bytes + 6, p[1] & 8 ? bytes : 0, p[7], p[8], p[9]);
        } else {
            InsertRecordEntry(Records(), p[1] & 2, kind, p[2] % 30, p[3], p[1] & 8 ? bytes + 4 : 0, p[7] % 128,
                              p[8] % 80, p[9], p[6]);
        }
        CheckTables(false);
        CheckSorted();
    }
    CheckGuards();
    FillEveryRow();
    return 0;
}
