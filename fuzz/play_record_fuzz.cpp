// libFuzzer options: -max_len=1024
// A saved play-record block as the storage code hands it over: random bytes
// loaded at a random misalignment through both entries, then the time and
// every count queried and a bout counted. Every counter stays within its cap,
// and nothing outside the record (and the query's outputs) is written.
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/play_record.h"
#include "game/input/pad_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game;
    using namespace guest;
    static fuzz::GuestWorld world;
    constexpr GuestAddress kSource = 0x20000000;
    constexpr GuestAddress kOut = 0x20001000;
    constexpr uint32_t kGuard = 64;
    if (size < 2 || size > 1024) return 0;
    const uint32_t misalign = data[0] % 16;
    const uint8_t fps = data[1];
    data += 2;
    size -= 2;

    // The block, padded with the input's bytes again up to a full block.
    std::vector<uint8_t> block(flow::kPlayRecordBlockSize + 16, 0);
    for (size_t i = 0; i < block.size(); ++i) block[i] = size ? data[i % size] : 0;
    std::memcpy(HostPtr(kSource + misalign), block.data(), block.size());
    input::PadTime()->framesPerSecond = fps;
    for (int i = 0; i < flow::kRosterSize; ++i) Store16(flow::kCharacterCodeTableAddress + 2 * i, 100 + i);

    // Guard bytes around the record.
    const GuestAddress lo = flow::kPlayRecordAddress - kGuard, hi = flow::kPlayRecordAddress + sizeof(flow::PlayRecord);
    std::memset(HostPtr(lo), 0xA5, kGuard);
    std::memset(HostPtr(hi), 0xA5, kGuard);

    GuestPtr<flow::PlayRecord> record = flow::GetPlayRecord();
    if (misalign & 1) flow::RestorePlayRecord(kSource + misalign);
    else flow::LoadPlayRecordBlock(record, kSource + misalign);
    input::PadTime()->vblankCounter = size ? static_cast<uint32_t>(data[0]) * 0x01010101u : 0;
    flow::TickPlayRecordTime(record.Address());
    flow::GetPlayTimeHms(record, kOut, kOut + 4, kOut + 8);
    if (Load32(kOut) > 99999 || Load32(kOut + 4) > 59 || Load32(kOut + 8) > 59) __builtin_trap();
    const int32_t codeA = size > 1 ? 90 + data[1] % 40 : 100, codeB = size > 2 ? 90 + data[2] % 40 : 101;
    flow::CountCharacterSelection(record.Address(), 0, codeA);
    flow::CountCharacterSelection(record.Address(), 1, codeB);
    flow::SetPlayRecordMatchKind(record, size > 3 ? data[3] : 8);
    flow::CountMatchResult(record, size > 4 ? static_cast<int8_t>(data[4]) % 2 : -1);
    flow::MarkPlayRecordMatchEnd(record);

    const flow::PlayRecord& r = *record;
    if (r.totalSeconds > flow::kPlayRecordSecondsCap) __builtin_trap();
    for (const flow::CharacterPlayCounts& c : r.characters) {
        const be<uint32_t>* counters = &c.chosen;
        for (int i = 0; i < 7; ++i)
            if (counters[i] > flow::kPlayRecordCounterCap) __builtin_trap();
    }
    for (uint32_t i = 0; i < kGuard; ++i)
        if (Load8(lo + i) != 0xA5 || Load8(hi + i) != 0xA5) __builtin_trap();
    // A store writes exactly one block at the next 16-byte boundary.
    std::memset(HostPtr(kOut), 0x5A, 1024);
    flow::StorePlayRecordBlock(record, kOut + misalign);
    const GuestAddress at = (kOut + misalign + 15) & ~15u;
    for (GuestAddress a = kOut; a < kOut + 1024; ++a)
        if ((a < at || a >= at + flow::kPlayRecordBlockSize) && Load8(a) != 0x5A) __builtin_trap();
    return 0;
}
