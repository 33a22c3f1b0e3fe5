// libFuzzer options: -max_len=1024
// Motion data hands the dispatcher object commands: random records of the
// group 1000..1029 with any words and counts, on either fighter, must keep
// every write inside the fighter records, the object tables and the pools.
#include "fuzz/fight_world.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"

namespace {

constexpr uint32_t kStreamSize = 256;
constexpr guest::GuestAddress kRecord = 0x21100000;
constexpr uint8_t kGuardByte = 0x5A;

// Guest bytes next to the object records that no command may touch.
struct Guard {
    guest::GuestAddress at;
    uint32_t size;
};
constexpr Guard kGuards[] = {
    {0x82576CA0, 16},  // before the wide transitions
    {0x82576D98, 64},  // after the fighter transitions (the spline pointers)
    {0x825776A0, 8},   // before the object-control block
    {0x82578FD4, 16},  // after the object state words
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FightWorld world;
    static const uint8_t zeros[kStreamSize] = {};
    if (size < 2 || size > 1024) return 0;
    using namespace game::fight;
    world.Reset(zeros, kStreamSize, (data[0] & 4) ? 1 : 0);
    for (const Guard& g : kGuards) std::memset(guest::HostPtr(g.at), kGuardByte, g.size);
    FighterSlot(GetFighterRecord(0), 0)->holdFlag = data[0] & 1;
    for (int i = 0; i < 2; ++i) {
        guest::GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->characterEntry3 = (data[0] & 2) ? 0x21600000 : 0;
        // Bone matrices for the anchors' point sources: an anchor names any of
        // 4,096 points, so the area covers every node it can reach.
        f->boneMatrices = 0x21700000;
        InitFighterAux(FighterAux(f), f);
    }
    // Each record: a control byte (count and fighter), then 16 bytes of words
    // whose first word is made an object command.
    for (size_t at = 1; at + 17 <= size; at += 17) {
        const uint8_t control = data[at];
        const int32_t count = 1 + (control & 7);
        std::memcpy(guest::HostPtr(kRecord), data + at + 1, 16);
        const uint16_t n = static_cast<uint16_t>(1000 + guest::Load16(kRecord) % 30);
        guest::Store16(kRecord, n);
        RunFighterCommand(GetFighterRecord((control >> 4) & 1), count, guest::GuestPtr<CommandRecord>(kRecord));
        // Let the objects run a frame now and then.
        if (control & 0x80) game::framework::RunTaskList(game::framework::Scheduler()->manager);
    }
    for (const Guard& g : kGuards)
        for (uint32_t i = 0; i < g.size; ++i)
            if (guest::Load8(g.at + i) != kGuardByte) __builtin_trap();
    fuzz::FightWorld::CheckStream(kStreamSize);
    return 0;
}
