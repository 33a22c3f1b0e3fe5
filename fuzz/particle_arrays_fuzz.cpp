// libFuzzer options: -max_len=8192
// short run: 90 s (600 frames of the particle arrays an input)
// replay inputs: 20
// The particle arrays, the puff pool, the screen-probe fader and the spin
// sprite take their effect data sets from the image: a random set (no
// header, counts 0..255, NaN, huge and tiny floats) goes to
// StartParticleArrayTasks (the master, its array and spray, the puff pool),
// SpawnModelPointEffect (the fader with its orbit and screen sprites) and
// InitSpinSpriteTask; random fighter indexes go to AddPoolEmissions; then 600
// frames run over random fighters, game words and a visibility count.
// Nothing may write outside the task nodes, the pool blocks and the sets'
// output, and nothing may hang.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/particle_world.h"
#include "game/effects/particles/particle_arrays.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_pool.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/effects/particles/screen_probe.h"
#include "game/effects/particles/screen_probe_sprites.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/render_pass.h"
#include "game/render/frame_globals.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using namespace particle_fuzz;
using guest::GuestAddress;

constexpr GuestAddress kView = 0x21700000;  // the current view, its screen matrix, the probe's state
constexpr GuestAddress kScreenMatrix = kView + 0x2000;
constexpr GuestAddress kProbeState = kView + 0x2100;

uint32_t g_visibleCount = 0;
void VisibilityCount(guest::GuestContext& context, uint8_t*) { context.r3 = g_visibleCount; }

struct ArrayWorld : ParticleWorld {
    ArrayWorld() { zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::ReadVisibilityProbeCount), &VisibilityCount); }

    void PlaceDescriptors() {
        using namespace game::effects;
        Place(::game::image::kParticleMasterDescriptor, 0, GUEST_ADDRESS_OF(UpdateAttractorZone), 0);
        Place(::game::image::kParticleArrayDescriptor, GUEST_ADDRESS_OF(StartParticleArrays),
              GUEST_ADDRESS_OF(UpdateParticleArrayTask), GUEST_ADDRESS_OF(ShadeArrayParticles),
              GUEST_ADDRESS_OF(EndFreeParticleArrays));
        Place(::game::image::kSprayEmitterDescriptor, GUEST_ADDRESS_OF(StartSprayEmitterTask),
              GUEST_ADDRESS_OF(UpdateSprayEmitterTask), GUEST_ADDRESS_OF(EmptyTaskRoutineB),
              GUEST_ADDRESS_OF(EndSprayEmitterTask));
        Place(::game::image::kParticlePoolDescriptor, GUEST_ADDRESS_OF(StartParticlePoolTask),
              GUEST_ADDRESS_OF(UpdateParticlePoolTask), GUEST_ADDRESS_OF(ShadePoolParticles),
              GUEST_ADDRESS_OF(EndParticlePoolTask));
        Place(::game::image::kScreenSpriteDescriptor, 0, GUEST_ADDRESS_OF(UpdateFlareElement), 0);
        Place(::game::image::kOrbitSpriteDescriptor, 0, GUEST_ADDRESS_OF(UpdateOrbitSpriteTask), 0);
        Place(::game::image::kSpinSpriteDescriptor, 0, 0, 0);
        g_particleImageData.modelPointDescriptor = kHost + 0x900;
        Place(kHost + 0x900, 0, GUEST_ADDRESS_OF(UpdateScreenProbeFader), 0);
        // The view the probe projects through and the probe's state.
        std::memset(guest::HostPtr(kView), 0, 0x2200);
        guest::Store32(render::kCurrentViewAddress, kView);
        guest::Store32(kView + 1672, kScreenMatrix);
        for (int i = 0; i < 4; ++i) guest::StoreFloat(kScreenMatrix + 20 * i, 1.0f);
        guest::Store32(render::kScreenEffectWordAddress, kProbeState);
    }
};

// Image values by role, from the input.
void ScatterConstants(const uint8_t*& p, const uint8_t* end) {
    const GuestAddress addresses[] = {
        0x820007C4, 0x820007C8, 0x820007D0, 0x820007D8, 0x820007DC, 0x820007E0, 0x820007E8, 0x82000930,
        0x82000934, 0x82000944, 0x82000948, 0x82000950, 0x82003D0C, 0x82003D10, 0x82003F2C, 0x82003F40,
        0x82003F4C, 0x82003F90, 0x82003FB4, 0x820040CC, 0x820040F0, 0x82004130, 0x82004140, 0x820042A8,
        0x82006F18, 0x820079F4, 0x82008830, 0x82008A4C, 0x8200B98C, 0x8200D278, 0x8200DED4, 0x8200E82C,
        0x8200EBC4, 0x8200EBC8, 0x8200EBCC, 0x8200EBF8, 0x8200EC28, 0x8200EC58, 0x8200ECE0, 0x8200ECF8,
        0x8200ECFC, 0x8200ED00, 0x82007E54, 0x82003F64, 0x82007E5C, 0x82007E58, 0x8200420C};
    for (GuestAddress a : addresses) guest::StoreFloat(a, PickFloat(p, end));
    effects::LoadSharedEmissionConstants();
    effects::ParticleImageData& d = effects::g_particleImageData;
    float* fields[] = {&d.animTickConstant, &d.emitGapSpread, &d.emitGapBase,      &d.flakeFallBase, &d.flareTargetY,
                       &d.puffGapScale,     &d.puffAnimSpan,  &d.puffSpeed,        &d.puffScale,     &d.mpLightLevel,
                       &d.mpDefaultScale,   &d.mpSizeScale,   &d.arcDefaultParam3, &d.pairDefaultA,  &d.pairDefaultB,
                       &d.pairDefaultC,     &d.flareTargetX,  &d.flareFadeNear,    &d.flareFadeFar,  &d.flareSizeFar};
    for (float* f : fields) *f = PickFloat(p, end);
    effects::g_spawnedImageData.flipConstant = PickFloat(p, end);
    for (uint32_t i = 0; i < effects::kBandPathPoints * 4; ++i)
        guest::StoreFloat(effects::kBandPathAddress + 4 * i, PickFloat(p, end));
    for (uint32_t i = 0; i < 16; ++i) guest::StoreFloat(effects::kSurfaceZoneOriginA + 4 * i, PickFloat(p, end));
}

void PlaceFighters(const uint8_t*& p, const uint8_t* end) {
    for (int f = 0; f < 2; ++f) {
        auto r = fight::GetFighterRecord(f);
        r->characterId = static_cast<int16_t>(p < end ? *p++ % 40 : 0);
        r->appearanceSelector = static_cast<int16_t>(p < end ? static_cast<int8_t>(*p++) : 0);
        r->displayEnableMain = p < end ? *p++ & 1 : 1;
        const GuestAddress body = r.Address() + offsetof(fight::FighterRecord, bodyX);
        for (uint32_t i = 0; i < 4; ++i) guest::StoreFloat(body + 4 * i, PickFloat(p, end));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ArrayWorld world;
    if (size < 8 || size > 8192) return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    world.Reset();
    world.PlaceDescriptors();
    const uint8_t shape = *p++;
    input::PadTime()->framesPerSecond = *p++ % 121;
    input::PadTime()->frameStep = PickFloat(p, end);
    const uint8_t words = p < end ? *p++ : 0;
    flow::GetGameState()->attractFlag = static_cast<int16_t>(words & 7);
    flow::CurrentStage()->stageKind = (words >> 3) & 1;
    const uint8_t seed = p < end ? *p++ : 0;
    g_visibleCount = p < end ? *p++ : 0;
    framework::ResetRandomState();
    framework::SeedRandomGenerators(seed);
    ScatterConstants(p, end);
    PlaceFighters(p, end);
    std::vector<int32_t> requests;
    for (int i = 0; i < 8 && p < end; ++i) requests.push_back(static_cast<int32_t>(static_cast<int8_t>(*p++)));

    const GuestAddress table = FillSetFromInput(shape, p, end);
    std::vector<uint8_t> setCopy(guest::HostPtr(kSet), guest::HostPtr(kSetEnd));
    const GuestAddress position = kHost + 0x810;
    for (uint32_t i = 0; i < 4; ++i) guest::StoreFloat(position + 4 * i, guest::LoadFloat(table + 4 * i));

    using namespace game::effects;
    guest::GuestPtr<framework::TaskNode> none(0u);
    guest::GuestPtr<RenderSet> set(kSet);
    StartParticleArrayTasks(set, none);
    SpawnModelPointEffect(set, none);
    if (auto spin = framework::SpawnTask(none, 0x0303, 0, 0, 0, 0, 0))
        InitSpinSpriteTask(spin, guest::GuestPtr<framework::Float4>(position), set);
    for (int f = 0; f < 600; ++f) {
        if (f % 60 == 1)
            for (int32_t k : requests) AddPoolEmissions(k);
        world.Frame();
    }
    CheckGuard(kPoolEnd);
    CheckGuard(kPool + kPoolBytes);
    if (std::memcmp(setCopy.data(), guest::HostPtr(kSet), setCopy.size()) != 0) __builtin_trap();
    return 0;
}
