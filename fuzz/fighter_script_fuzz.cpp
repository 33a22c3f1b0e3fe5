// libFuzzer options: -max_len=4096
// short run: 150 s (a fighter world built and its script run an input, a looping one to its million-step budget)
// replay inputs: 200
// Scripts of the motion data are bytecode: random bytes must end within the
// instruction budget, and the interpreter must stay inside its stack and the
// two variable rows.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kStack = 0x21000000;
constexpr guest::GuestAddress kArgs = 0x21001000;
constexpr guest::GuestAddress kTable = 0x21001400;
constexpr guest::GuestAddress kOwner = 0x21001500;
constexpr guest::GuestAddress kScript = 0x21010000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static const bool quiet = (fuzz::SilenceLogCategory("game"), fuzz::SilenceLogCategory("cpu"), true);
    (void)quiet;
    if (size < 1 || size > 4096) return 0;
    using namespace game::effects;
    // Native 0 is an empty table entry: a call through it reaches the
    // unregistered-address path and answers 0.
    g_scriptImageData = {kStack, kArgs, kTable, 1};
    guest::Store32(kTable, 0);
    InitScriptStack();
    guest::Store8(kOwner, data[0] & 1);
    std::memset(guest::HostPtr(kScript), 0, 0x10000);
    std::memcpy(guest::HostPtr(kScript), data + 1, size - 1);
    RunFighterScript(guest::GuestPtr<game::fight::FighterRecord>(kOwner), kScript);
    auto ring = guest::GuestPtr<ScriptRing>(kStack);
    if (ring->slots.Address() != kStack + sizeof(ScriptRing) || ring->indexMask != kScriptStackSlots - 1)
        __builtin_trap();
    if (ring->stackPos >= kScriptStackSlots) __builtin_trap();  // the frame position comes from the stack: any value
    return 0;
}
