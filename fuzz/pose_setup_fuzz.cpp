// libFuzzer options: -max_len=16384
// Bone definitions come from a model file: whatever they say, the set-up
// writes only inside the fighter's pose state and keeps every bone's parent
// below it.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/fight/skeleton/pose_data.h"
#include "game/fight/skeleton/pose_setup.h"
#include "guest/kit.h"

using namespace guest;

namespace {

using namespace game::fight;
using namespace guest;

constexpr guest::GuestAddress kGuard = 0x20000000;
constexpr uint32_t kGuardBytes = 256;
constexpr guest::GuestAddress kState = kGuard + kGuardBytes;
constexpr guest::GuestAddress kDefinitions = 0x20010000;

}  // namespace

using namespace game::fight;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    if (size > 0x4000) return 0;
    const uint32_t total = kGuardBytes * 2 + sizeof(FighterPoseState);
    std::memset(guest::HostPtr(kGuard), 0x5A, total);
    GuestPtr<FighterPoseState> state(kState);
    ConstructPoseState(state);
    std::memcpy(guest::HostPtr(kDefinitions), data, size);
    SetupPoseStateFromBones(state, GuestPtr<BoneDefinition>(kDefinitions), static_cast<int32_t>(size / 64));
    for (uint32_t i = 0; i < kGuardBytes; ++i) {
        if (guest::Load8(kGuard + i) != 0x5A) __builtin_trap();
        if (guest::Load8(kState + sizeof(FighterPoseState) + i) != 0x5A) __builtin_trap();
    }
    for (int e = 2; e < 62; ++e) {
        const int32_t p = state->parents[e];
        if (p != 0 && (p < 1 || p >= e)) __builtin_trap();
    }
    std::memset(guest::HostPtr(kDefinitions), 0, size);
    return 0;
}
