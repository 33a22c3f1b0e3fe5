// libFuzzer options: -max_len=1024
// Motion data hands the condition evaluator its records: random records of
// any word count, over a random input history (its position too), slot step
// and frame time, must answer in bounded time and change nothing of the
// fighters but the command number, byte variables 1, 53, 54 and 60 (which
// condition 45 recomputes from the state flags) and the caches.
#include <vector>

#include "fuzz/fight_world.h"
#include "game/fight/motion/motion_conditions.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"

namespace {

constexpr uint32_t kStreamSize = 64;
constexpr guest::GuestAddress kRecord = 0x21100000;

struct Range {
    size_t at, size;
};

// What the evaluator may change in a fighter record.
const Range kWritable[] = {
    {offsetof(game::fight::FighterRecord, commandNumber), 2},
    {offsetof(game::fight::FighterRecord, byteVariables) + 1, 1},
    {offsetof(game::fight::FighterRecord, byteVariables) + 53, 2},
    {offsetof(game::fight::FighterRecord, byteVariables) + 60, 1},
    {offsetof(game::fight::FighterRecord, patternResults), sizeof(game::fight::FighterRecord::patternResults)},
    {offsetof(game::fight::FighterRecord, boneGroundCache), sizeof(game::fight::FighterRecord::boneGroundCache)},
};

uint32_t Word(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FightWorld world;
    static const uint8_t zeros[kStreamSize] = {};
    static std::vector<uint8_t> before(2 * sizeof(game::fight::FighterRecord));
    static std::vector<uint8_t> after(2 * sizeof(game::fight::FighterRecord));
    using namespace game::fight;
    using guest::GuestPtr;
    // A header: the history position, the frame time, the slot's step and
    // 24 bytes of history entries; then records of a control byte and 16
    // bytes of words.
    constexpr size_t kHeader = 4 + 4 + 2 + 24;
    if (size < kHeader || size > 1024) return 0;
    world.Reset(zeros, kStreamSize, 0);
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0);
    const uint32_t position = Word(data);
    f0->historyNewest = (position & 0x80000000u) ? position : position % 330;  // mostly inside the ring
    guest::Store32(game::input::kPadTimeStateAddress + offsetof(game::input::PadTimeState, frameStepFactor),
                   Word(data + 4));
    FighterSlot(f0, 0)->framesPassed = static_cast<int16_t>((data[8] << 8) | data[9]);
    for (int i = 0; i < kHistorySize; ++i) std::memcpy(&f0->history[i], data + 10 + 12 * (i & 1), 12);
    f0->buttonsA = Word(data + 10);
    f0->directionB = Word(data + 14);

    for (size_t at = kHeader; at + 17 <= size; at += 17) {
        const uint8_t control = data[at];
        const int32_t count = static_cast<int8_t>(control & 0x8F) % 12;  // mostly 1..8, sometimes outside
        std::memcpy(guest::HostPtr(kRecord), data + at + 1, 16);
        GuestPtr<FighterRecord> f = GetFighterRecord((control >> 4) & 1);
        std::memcpy(before.data(), guest::HostPtr(kFighterRecord0Address), sizeof(FighterRecord));
        std::memcpy(before.data() + sizeof(FighterRecord), guest::HostPtr(kFighterRecord1Address),
                    sizeof(FighterRecord));
        EvaluateFighterCondition(f, count, GuestPtr<CommandRecord>(kRecord));
        // Put the writable bytes of the evaluated fighter back, then nothing
        // may differ.
        std::vector<uint8_t>& now = after;
        std::memcpy(now.data(), guest::HostPtr(kFighterRecord0Address), sizeof(FighterRecord));
        std::memcpy(now.data() + sizeof(FighterRecord), guest::HostPtr(kFighterRecord1Address), sizeof(FighterRecord));
        const size_t base = f.Address() == kFighterRecord0Address ? 0 : sizeof(FighterRecord);
        for (const Range& r : kWritable) std::memcpy(now.data() + base + r.at, before.data() + base + r.at, r.size);
        if (now != before) __builtin_trap();
    }
    return 0;
}
