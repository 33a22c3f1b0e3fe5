// libFuzzer options: -max_len=1024
// Motion data hands the dispatcher command records: random records of any
// word count, on either fighter, with or without a held slot and in every
// stream mode, must run without leaving the fighters or the stream buffer.
#include "fuzz/fight_world.h"
#include "game/records/fighter_record.h"

namespace {

constexpr uint32_t kStreamSize = 256;
constexpr guest::GuestAddress kRecord = 0x21100000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FightWorld world;
    static const uint8_t zeros[kStreamSize] = {};
    if (size < 2 || size > 1024) return 0;
    const uint16_t modes[] = {0, 1, 3, 2};
    world.Reset(zeros, kStreamSize, modes[data[0] & 3]);
    using namespace game::fight;
    FighterSlot(GetFighterRecord(0), 0)->holdFlag = (data[0] >> 2) & 1;
    FighterSlot(GetFighterRecord(0), 0)->motionId = (data[0] >> 3) & 1 ? 0 : -1;
    // Each record: a control byte (count and fighter), then 16 bytes of words.
    for (size_t at = 1; at + 17 <= size; at += 17) {
        const uint8_t control = data[at];
        const int32_t count = static_cast<int8_t>(control & 0x8F) % 12;  // mostly 1..8, sometimes outside
        std::memcpy(guest::HostPtr(kRecord), data + at + 1, 16);
        RunFighterCommand(GetFighterRecord((control >> 4) & 1), count, guest::GuestPtr<CommandRecord>(kRecord));
        fuzz::FightWorld::CheckStream(kStreamSize);
    }
    return 0;
}
