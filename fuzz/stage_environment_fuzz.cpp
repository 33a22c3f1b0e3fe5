// libFuzzer options: -max_len=6000
// Random environment records (any item count, kinds, masks, order words,
// names without an end, special floats) are applied as a stage's environment:
// the record is changed only in its cue flag, and nothing is written outside
// the light pool, the module's records, the light environment and the fade's
// colour.
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/framework/fade.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/render/lights/stage_environment.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace guest;
using namespace game;

constexpr GuestAddress kRecord = 0x20000000;
constexpr uint32_t kGuard = 4096;
constexpr GuestAddress kLinks = 0x20010000;
constexpr uint32_t kLinkCount = 80;

[[noreturn]] void Fail(int where) {
    std::fprintf(stderr, "stage_environment: check %d failed\n", where);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = [] {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("io");
        for (uint32_t t = 0; t < 256; ++t) Store16(render::kLightTypeClassTableAddress + 2 * t, t % 9);
        render::PlaceLightEnvironment();
        render::EnvironmentImageData& k = render::g_environmentImageData;
        k.rangeThreshold = 1.0f;
        k.rangeLower = 2.0f;
        k.rangeUpper = 5000.0f;
        k.strengthScale = 64.0f;
        k.colourReduction = 1.0f;
        return true;
    }();
    (void)ready;
    if (size > 6000) return 0;
    const uint32_t bytes = render::kEnvironmentRecordSize;
    std::memset(HostPtr(kRecord), 0, bytes + kGuard);
    std::memcpy(HostPtr(kRecord), data, size < bytes ? size : bytes);
    std::vector<uint8_t> before(HostPtr(kRecord), HostPtr(kRecord) + bytes);
    GuestPtr<render::LightEnvironment> env = render::LightEnvironmentPointer();
    std::memset(HostPtr(render::kLightEnvironmentAddress), 0, sizeof(render::LightEnvironment));
    render::InitLightEnvironment(env);
    render::AttachLightLinkPool(env, kLinks, kLinkCount);
    if (size > bytes) render::StoreEnvironmentOverride(kRecord + bytes - render::kEnvironmentOverrideSize);
    render::ApplyStageEnvironment(kRecord, 0.0f, 0.0f);
    render::ApplyStageEnvironment(kRecord, 0.0f, 0.0f);
    // Only the cue flag of the record may change; nothing behind it.
    if (std::memcmp(HostPtr(kRecord), before.data(), 2) != 0) Fail(__LINE__);
    if (std::memcmp(HostPtr(kRecord) + 4, before.data() + 4, bytes - 4) != 0) Fail(__LINE__);
    if (!fuzz::AllZero(kRecord + bytes, kGuard)) Fail(__LINE__);
    // The module's page: nothing between its records.
    using render::StageEnvironmentPage;
    const GuestAddress page = render::kStageEnvironmentPage;
    const GuestAddress poolEnd = page + offsetof(StageEnvironmentPage, pool) + sizeof(StageEnvironmentPage::pool);
    if (!fuzz::AllZero(poolEnd, offsetof(StageEnvironmentPage, defaultRecord) - (poolEnd - page))) Fail(__LINE__);
    if (!fuzz::AllZero(page + offsetof(StageEnvironmentPage, pad_00A8), sizeof(StageEnvironmentPage::pad_00A8)))
        Fail(__LINE__);
    // Behind the light environment and its links.
    const GuestAddress envEnd = render::kLightEnvironmentAddress + sizeof(render::LightEnvironment);
    if (!fuzz::AllZero(envEnd, render::kLightAnimationDescriptorAddress - envEnd)) Fail(__LINE__);
    if (!fuzz::AllZero(kLinks + 64 * kLinkCount, 1024)) Fail(__LINE__);
    return 0;
}
