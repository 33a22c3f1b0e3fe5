// libFuzzer options: -max_len=8192
// short run: 60 s (600 frames of the strips an input)
// replay inputs: 120
// Lightning strips take their effect data sets from the image: random set
// headers (counts 0..255, odd counts, NaN, huge and tiny floats, zero and
// negative spacings) and points go to the strip spawner, whose manager then
// fires the strips for 600 frames: bolts with their paths, ribbons and
// branches, billboard bursts, glows and flakes. Nothing may write outside the
// task nodes, the pool blocks and the sets' output, and nothing may hang.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/particle_world.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_strips.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_end.h"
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

// The strips' descriptors and singleton words.
void PlaceStrips() {
    using namespace game::effects;
    ParticleImageData& d = g_particleImageData;
    d.billboardQuadDescriptor = kHost + 0x380;
    ParticleWorld::Place(::game::image::kStripManagerDescriptor, 0, GUEST_ADDRESS_OF(UpdateStripManagerTask), 0,
                         GUEST_ADDRESS_OF(EndStripManagerTask));
    ParticleWorld::Place(::game::image::kQuadStripDescriptor, GUEST_ADDRESS_OF(StartQuadStripTask),
                         GUEST_ADDRESS_OF(UpdateFlashEmitterTask), 0, GUEST_ADDRESS_OF(EndFreeEntryBlock));
    ParticleWorld::Place(::game::image::kStripHostDescriptor, 0, GUEST_ADDRESS_OF(UpdatePulseTimer), 0,
                         GUEST_ADDRESS_OF(EndStripHostTask));
    ParticleWorld::Place(::game::image::kBoltDescriptor, GUEST_ADDRESS_OF(StartBoltTask),
                         GUEST_ADDRESS_OF(UpdateBoltTask), GUEST_ADDRESS_OF(UpdateArcFade),
                         GUEST_ADDRESS_OF(EndFreeSizedBlock));
    ParticleWorld::Place(d.billboardQuadDescriptor, GUEST_ADDRESS_OF(StartStripQuadTask),
                         GUEST_ADDRESS_OF(UpdateStripQuadWait), GUEST_ADDRESS_OF(UpdateStripQuadAlpha), 0);
    guest::Store32(kStripManagerNodeAddress, 0);
    guest::Store32(kStripHostNodeAddress, 0);
}

void ScatterConstants(const uint8_t*& p, const uint8_t* end) {
    using namespace game::effects;
    const GuestAddress addresses[] = {
        kAnimMinRateAddress, ::game::image::kAnimPeriodConstant, kRampEndAddress, kEmitSpreadConstantAddress,
        kEmitBaseConstantAddress, kSparkAttractScaleAddress, kFlakeEndThresholdAddress, kGlowParam5Address,
        // the strips', bolts' and bursts' own
        0x820007D8, 0x820007DC, 0x82003F68, 0x82003F90, 0x82004194, 0x82005080, 0x8200B768, 0x82003E60, 0x82003FB0,
        0x82006F18, 0x82006F1C, 0x82003F84, 0x82000944, 0x820007C4, 0x82009F00, 0x82003FE0, 0x8200ECDC};
    for (GuestAddress a : addresses) guest::StoreFloat(a, PickFloat(p, end));
    LoadSharedEmissionConstants();
    ParticleImageData& d = g_particleImageData;
    float* fields[] = {&d.animTickConstant,    &d.shimmerLowConstant, &d.shimmerHighConstant, &d.shimmerStepConstant,
                       &d.shimmerAlphaRange,   &d.shimmerAlphaBase,   &d.emitGapSpread,       &d.emitGapBase,
                       &d.pulseScale,          &d.flakeFadeFactor,    &d.flakeSizeScale,      &d.flakeSpeedScale,
                       &d.flakeFallBase,       &d.dropAnimRate,       &d.dropAccelConstant,   &d.splashHeightLimit,
                       &d.splashScaleZDefault, &d.burstOffsetBase,    &d.burstOffsetSpread,   &d.burstRingBase,
                       &d.burstRingSpread,     &d.burstAlphaBase,     &d.burstSpreadConstant, &d.burstCountScale,
                       &d.burstDirConstantB,   &d.quadYawConstant,    &d.radiansToAngle,      &d.arcDefaultParam3,
                       &d.arcAngleSpread,      &d.arcAngleOffset};
    for (float* f : fields) *f = PickFloat(p, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ParticleWorld world;
    if (size < 8 || size > 8192) return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    world.Reset();
    PlaceStrips();
    const uint8_t shape = *p++;
    input::PadTime()->framesPerSecond = *p++;
    input::PadTime()->frameStep = PickFloat(p, end);
    const uint8_t attract = p < end ? *p++ : 0;
    const uint8_t seed = p < end ? *p++ : 0;
    flow::GetGameState()->attractFlag = static_cast<int16_t>(attract & 7);
    framework::ResetRandomState();
    framework::SeedRandomGenerators(seed);
    framework::Tt800Seed(seed);
    ScatterConstants(p, end);

    FillSetFromInput(shape, p, end);
    std::vector<uint8_t> setCopy(guest::HostPtr(kSet), guest::HostPtr(kSetEnd));
    const GuestAddress set = kSet;
    using namespace game::effects;
    // One to nine strips under one parent (a ninth gets no registry slot).
    guest::GuestPtr<framework::TaskNode> none(0u);
    guest::GuestPtr<framework::TaskNode> root = framework::SpawnTask(none, 0x0300, 0, 0, 0, 0, 0);
    if (!root) return 0;
    root->descriptor = guest::GuestPtr<framework::TaskDescriptor>(kHostEmptyDescriptor);
    const uint32_t strips = 1 + (shape >> 2) % 9;
    for (uint32_t k = 0; k < strips; ++k) SpawnQuadStripEffect(guest::GuestPtr<RenderSet>(set), root);
    // Now and then the manager's first firing comes at once.
    if ((shape & 0x80) && guest::Load32(kStripManagerNodeAddress) != 0)
        guest::Store32(guest::Load32(kStripManagerNodeAddress) + 136, 0x7FFFFFF0u);
    for (int f = 0; f < 600; ++f) world.Frame();
    CheckGuard(kPoolEnd);
    CheckGuard(kPool + kPoolBytes);
    if (std::memcmp(setCopy.data(), guest::HostPtr(kSet), setCopy.size()) != 0) __builtin_trap();
    // Ending the singletons' parent frees every strip and clears both words.
    framework::FreeTaskTree(root);
    if (guest::Load32(kStripManagerNodeAddress) != 0 || guest::Load32(kStripHostNodeAddress) != 0) __builtin_trap();
    CheckGuard(kPoolEnd);
    return 0;
}
