// libFuzzer options: -max_len=16386
// Node tables come from model data: whatever they say, the check answers a
// size or refuses, the builds write nothing past the size the check gave (and
// nothing at all for a refused table), and a few pose steps on what was built
// stay inside the bone set.
//
// Input: byte 0 picks the build (fighter set B, fighter set A, fighter model
// 4, or a model that is not a fighter), byte 1 the first bone; the rest is
// the node table, 64 bytes a node.
#include <cmath>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/fight/skeleton/pose_data.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"
#include "tests/support/node_image_data.h"

namespace {

using namespace game::fight;
using namespace guest;

constexpr GuestAddress kNodes = 0x20000000;
constexpr GuestAddress kNodeCopy = 0x20010000;
constexpr GuestAddress kOwner = 0x20020000;
constexpr GuestAddress kBones = 0x20030000;  // 256 matrices, guarded on both sides
constexpr uint32_t kGuardBytes = 256;
constexpr GuestAddress kArea = 0x20100000;
constexpr uint32_t kAreaGuard = 4096;
constexpr uint8_t kFill = 0x5A;

void FillImageData() {
    guest::testing::FillNodeImageData();
    guest::StoreFloat(kPoseWeightEpsilonAddress, 1.0e-4f);
    guest::StoreFloat(::game::image::kRadiansToAngle, 0.15915494f);
}

bool Untouched(GuestAddress at, uint32_t bytes) {
    const uint8_t* p = guest::HostPtr(at);
    for (uint32_t i = 0; i < bytes; ++i)
        if (p[i] != kFill) return false;
    return true;
}

void WalkMain(GuestAddress c, GuestPtr<Matrix44> bones) {
    for (int guard = 0; c != 0 && guard < 256; ++guard) {
        const GuestAddress next = Load32(c + 24);
        CallVirtual(c, 1, bones.Address());
        c = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = [] {
        fuzz::SilenceLogCategory("io");
        FillImageData();
        return true;
    }();
    (void)ready;
    if (size < 2 || size > 2 + 64 * 256) return 0;
    const int mode = data[0] & 3;
    const int32_t firstBone = data[1];
    const int32_t count = static_cast<int32_t>((size - 2) / 64);
    std::memcpy(guest::HostPtr(kNodes), data + 2, 64u * static_cast<uint32_t>(count));
    std::memcpy(guest::HostPtr(kNodeCopy), data + 2, 64u * static_cast<uint32_t>(count));
    const GuestPtr<ModelNode> nodes(kNodes);
    const int32_t modelNumber = mode == 0 ? 0 : mode == 1 ? -1 : 4;
    const int32_t kind = mode == 3 ? 1 : 0;
    const int32_t bytes = ValidateNodeTable(nodes, count, modelNumber, kind == 1 ? 1 : firstBone, kind);
    if (bytes < -1) __builtin_trap();
    // The check reads and never writes.
    if (std::memcmp(guest::HostPtr(kNodes), guest::HostPtr(kNodeCopy), 64u * static_cast<uint32_t>(count)) != 0)
        __builtin_trap();
    const uint32_t written = bytes < 0 ? 0u : static_cast<uint32_t>(bytes);
    std::memset(guest::HostPtr(kArea - kAreaGuard), kFill, kAreaGuard + written + kAreaGuard);
    std::memset(guest::HostPtr(kOwner), 0, sizeof(FighterPoseBlock));
    GuestPtr<FighterPoseBlock> owner(kOwner);
    GuestAddress end;
    if (kind == 0) {
        GuestStackFrame frame(8);
        GuestPtr<be<int32_t>> counter = frame.Alloc<be<int32_t>>();
        *counter = firstBone;
        end = BuildNodeControllers(owner, nodes, count, kArea, modelNumber, counter, GuestPtr<be<int32_t>>());
    } else {
        end = BuildModelNodeControllers(GuestPtr<ModelControllerBlock>(kOwner), nodes, count, kArea, 1);
    }
    if (bytes < 0 && end != kArea) __builtin_trap();
    if (end < kArea || end - kArea > written) __builtin_trap();
    if (!Untouched(kArea - kAreaGuard, kAreaGuard) || !Untouched(kArea + written, kAreaGuard)) __builtin_trap();
    if (bytes < 0 && !Untouched(kArea, written)) __builtin_trap();

    // A few pose steps on what was built, over a bone set between guards.
    std::memset(guest::HostPtr(kBones - kGuardBytes), kFill, kGuardBytes);
    std::memset(guest::HostPtr(kBones + 64 * 256), kFill, kGuardBytes);
    for (int b = 0; b < 256; ++b) {
        game::framework::native::Mat44 m{};
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
        m.m[3][0] = 0.01f * static_cast<float>(b);
        m.m[3][1] = 0.5f;
        game::framework::native::Store(GuestPtr<Matrix44>(kBones)[b], m);
    }
    const GuestPtr<Matrix44> from2(kBones + 128);
    ControllerStepGlobals& g = *ControllerStep();
    g.groundHeight = 0.0f;
    g.simulationHold = 0;
    g.workBoneBase = 100;
    for (Float4& s : g.attachmentScales) game::framework::native::Store(s, {1.0f, 1.0f, 1.0f, 1.0f});
    for (int step = 0; step < 3; ++step) {
        if (kind == 0) {
            RunNodeControllerLists(kOwner + 8, from2);   // slot list A, chain list 1
            RunNodeControllerLists(kOwner + 16, from2);  // slot list B, chain list 2
            BlendTransform(GuestPtr<SecondaryBlendSet>(kOwner + offsetof(FighterPoseBlock, blend)),
                           GuestPtr<Matrix44>(kBones));
        } else {
            WalkMain(Load32(kOwner), from2);
            RunNodeControllerLists(kOwner + 4, from2);
        }
    }
    if (!Untouched(kBones - kGuardBytes, kGuardBytes) || !Untouched(kBones + 64 * 256, kGuardBytes)) __builtin_trap();
    return 0;
}
