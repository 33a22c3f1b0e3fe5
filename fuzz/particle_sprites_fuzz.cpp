// libFuzzer options: -max_len=8192
// short run: 90 s (600 frames of the drips, drops and splashes an input)
// replay inputs: 30
// The single-sprite particle tasks take their effect data sets from the
// image: random set headers (counts 0..255, odd counts, NaN, huge and tiny
// floats, zero and negative values) and points go to the point-pair emitter,
// a spinning flake and a glow, which then run 600 frames with the drips they
// release. Nothing may write outside the task nodes, the pool blocks and the
// sets' output, and nothing may hang.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/particle_world.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/model_instance.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using namespace particle_fuzz;
using guest::GuestAddress;

void ScatterConstants(const uint8_t*& p, const uint8_t* end) {
    using namespace game::effects;
    const GuestAddress addresses[] = {kAnimMinRateAddress,       ::game::image::kAnimPeriodConstant,
                                      kRampEndAddress,           kEmitSpreadConstantAddress,
                                      kEmitBaseConstantAddress,  kSparkAttractScaleAddress,
                                      kFlakeEndThresholdAddress, kGlowParam5Address};
    for (GuestAddress a : addresses) guest::StoreFloat(a, PickFloat(p, end));
    LoadSharedEmissionConstants();
    ParticleImageData& d = g_particleImageData;
    float* fields[] = {&d.animTickConstant,   &d.shimmerLowConstant, &d.shimmerHighConstant, &d.shimmerStepConstant,
                       &d.shimmerAlphaRange,  &d.shimmerAlphaBase,   &d.emitGapSpread,       &d.emitGapBase,
                       &d.pulseScale,         &d.flakeFadeFactor,    &d.flakeSizeScale,      &d.flakeSpeedScale,
                       &d.flakeFallBase,      &d.dropAnimRate,       &d.dropAccelConstant,   &d.splashHeightLimit,
                       &d.splashScaleZDefault};
    for (float* f : fields) *f = PickFloat(p, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ParticleWorld world;
    if (size < 8 || size > 8192) return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    world.Reset();
    const uint8_t shape = *p++;
    input::PadTime()->framesPerSecond = *p++;
    input::PadTime()->frameStep = PickFloat(p, end);
    const uint8_t attract = p < end ? *p++ : 0;
    const uint8_t seed = p < end ? *p++ : 0;
    flow::GetGameState()->attractFlag = static_cast<int16_t>(attract & 7);
    framework::ResetRandomState();
    framework::SeedRandomGenerators(seed);
    ScatterConstants(p, end);

    const GuestAddress table = FillSetFromInput(shape, p, end);
    std::vector<uint8_t> setCopy(guest::HostPtr(kSet), guest::HostPtr(kSetEnd));
    const GuestAddress set = kSet;
    const GuestAddress level = kHost + 0x800, position = kHost + 0x810, direction = kHost + 0x820;
    guest::StoreFloat(level, 0.5f);
    for (uint32_t i = 0; i < 4; ++i) {
        guest::StoreFloat(position + 4 * i, guest::LoadFloat(table + 4 * i));
        guest::StoreFloat(direction + 4 * i, guest::LoadFloat(table + 16 + 4 * i));
    }

    using namespace game::effects;
    guest::GuestPtr<framework::TaskNode> none(0u);
    SpawnWordTask(set, none);
    if (auto flake = framework::SpawnTask(none, 0x0305, 0, 0, 0, 0, 0))
        SetUpSpinningFlake(flake, guest::GuestPtr<RenderSet>(set), guest::GuestPtr<framework::Float4>(position),
                           guest::GuestPtr<framework::Float4>(direction));
    if (auto glow = framework::SpawnTask(none, 0x0303, 0, 0, 0, 0, 0))
        InitTimedSpriteTask(glow, guest::GuestPtr<RenderSet>(set), guest::GuestPtr<framework::Float4>(position),
                            guest::LoadFloat(table + 8), guest::LoadFloat(table + 12), level);
    for (int f = 0; f < 600; ++f) world.Frame();
    CheckGuard(kPoolEnd);
    CheckGuard(kPool + kPoolBytes);
    if (std::memcmp(setCopy.data(), guest::HostPtr(kSet), setCopy.size()) != 0) __builtin_trap();
    return 0;
}
