// libFuzzer options: -max_len=4096
// replay inputs: 200
// The words of a computer opponent's action sequence come from its data
// file. Any words are run step by step, in normal and set-up passes: every
// step ends within its word budget, the cursor stays inside the sequence, and
// nothing outside the control record, the preset block's latch and the
// fighter's pad words is written.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace guest;
using namespace game::opponent;

constexpr GuestAddress kDataEnd = 0x20200000;  // a host page boundary
constexpr uint32_t kMaxData = 0x1000;

struct SequenceWorld {
    fuzz::GuestWorld world;
    SequenceWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        game::input::PadTime()->frameStepFactor = 1.0f;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SequenceWorld w;
    if (size < 8 || size - 4 > kMaxData) return 0;
    const uint32_t bytes = static_cast<uint32_t>((size - 4) & ~size_t{3});
    const GuestAddress at = kDataEnd - bytes;
    std::memcpy(HostPtr(at), data + 4, bytes);
    const long page = sysconf(_SC_PAGESIZE);
    uint8_t* guard = HostPtr(kDataEnd);
    mprotect(guard, static_cast<size_t>(page), PROT_NONE);

    GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(0);
    GuestPtr<game::fight::FighterRecord> o = game::fight::GetFighterRecord(1);
    f->fighterIndex = 0;
    o->fighterIndex = 1;
    f->opponent = o;
    o->opponent = f;
    GuestPtr<CpuControlRecord> r = CpuRecordOf(0);
    std::memset(HostPtr(r.Address()), 0, sizeof(CpuControlRecord));
    r->sequenceWords = at;
    r->sequenceLength = static_cast<int32_t>(bytes / 4);
    // One action per word index the input names.
    const GuestAddress table = kDataEnd - kMaxData - 48 * 4;
    std::memset(HostPtr(table), 0, 48 * 4);
    for (uint32_t n = 0; n < 4; ++n) Store16(table + 48 * n + 2, static_cast<uint16_t>(data[n] % (bytes / 4 + 2)));
    r->actionTable = table;
    r->actionCount = 4;
    r->behaviourSelector = data[0] % 13;
    const std::vector<uint8_t> otherBefore(HostPtr(CpuRecordOf(1).Address()),
                                           HostPtr(CpuRecordOf(1).Address()) + sizeof(CpuControlRecord));
    const uint32_t fighterEnd = 0x1C;  // pad words only
    std::vector<uint8_t> fighterRest(HostPtr(f.Address() + fighterEnd), HostPtr(f.Address() + fighterEnd) + 0x200);

    for (int pass = 0; pass < 4; ++pass) {
        if (pass == 2) SelectCpuSetupSequence(f.Address(), data[2] % 5);
        else {
            LinkCpuRecord(r.Address(), f.Address());
            SelectCpuAction(r.Address(), data[pass] % 5);
            MarkCpuSequenceRunning(r.Address());
        }
        for (uint32_t frame = 0; frame < 24; ++frame) {
            game::input::PadTime()->frameCounter = frame;
            if (pass == 2) RunCpuSetupSequence(f.Address());
            else RunCpuSequence(r.Address());
            if (r->sequenceCursor >= static_cast<uint32_t>(r->sequenceLength.get()) && r->sequenceLength > 0)
                __builtin_trap();
        }
    }
    if (std::memcmp(otherBefore.data(), HostPtr(CpuRecordOf(1).Address()), otherBefore.size()) != 0) __builtin_trap();
    if (std::memcmp(fighterRest.data(), HostPtr(f.Address() + fighterEnd), fighterRest.size()) != 0) __builtin_trap();
    mprotect(guard, static_cast<size_t>(page), PROT_READ | PROT_WRITE);
    return 0;
}
