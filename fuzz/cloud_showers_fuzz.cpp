// libFuzzer options: -max_len=4096
// short run: 120 s (600 frames of the fight frame, its cloud and the showers an input)
// replay inputs: 200
// The fight frame and the shower host take their effect data sets from the
// image: a random set (no header, counts 0..255, NaN, huge and tiny floats)
// and a random owner word go to SpawnSwarmHost (the frame and its cloud) and
// SpawnSpriteTrio (the host and up to three showers); the fighters' control
// bytes and reference points, the host's reserved trigger byte, the game
// mode and the stage words, the front end's object and
// attribute scale and the image values come from the input; then 600 frames
// run. Nothing may write outside the task nodes, the pool blocks and the
// sets' output, and nothing may hang.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/particle_world.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/shower_tasks.h"
#include "game/effects/stage/fight_frame_cloud.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "guest/kit.h"

namespace {

using namespace game;
using namespace particle_fuzz;
using guest::GuestAddress;

constexpr GuestAddress kView = 0x21700000;
constexpr GuestAddress kViewMatrix = kView + 0x2000;

struct CloudWorld : ParticleWorld {
    void PlaceDescriptors() {
        using namespace game::effects;
        Place(::game::image::kFightFrameDescriptor, GUEST_ADDRESS_OF(StartFightFrameTask),
              GUEST_ADDRESS_OF(UpdateFightFrameTask), 0);
        Place(::game::image::kCloudDescriptor, GUEST_ADDRESS_OF(StartCloudTask), GUEST_ADDRESS_OF(UpdateSwarm),
              GUEST_ADDRESS_OF(PushCloudFromCamera), GUEST_ADDRESS_OF(EndCloudTask));
        g_particleImageData.spriteTrioDescriptor = kHost + 0xA00;
        Place(kHost + 0xA00, GUEST_ADDRESS_OF(StartSpriteTrio), GUEST_ADDRESS_OF(UpdateShowerHostTask), 0);
        Place(::game::image::kShowerDescriptor, GUEST_ADDRESS_OF(StartShowerTask), GUEST_ADDRESS_OF(UpdateShowerTask),
              GUEST_ADDRESS_OF(FinishShowerColours), GUEST_ADDRESS_OF(EndShowerTask));
        g_particleImageData.trioListTable = kHost + 0xA40;
        std::memset(guest::HostPtr(kView), 0, 0x2100);
        guest::Store32(render::kCurrentViewAddress, kView);
        guest::Store32(kView + 1644, kViewMatrix);
    }
};

// Image values by role, from the input.
void ScatterConstants(const uint8_t*& p, const uint8_t* end) {
    const GuestAddress addresses[] = {
        0x820007C8, 0x820007CC, 0x820007D0, 0x820007D8, 0x820007DC, 0x820007E8, 0x82000938, 0x82000948,
        0x82000950, 0x82000954, 0x82003E48, 0x82003F2C, 0x82003F48, 0x82003F4C, 0x82003F64, 0x82003F68,
        0x82003F88, 0x82003FA0, 0x82003FAC, 0x82003FB4, 0x82003FD0, 0x82003FE8, 0x82004110, 0x82004130,
        0x820041BC, 0x820042A8, 0x82004344, 0x82005004, 0x82006F1C, 0x82000934, 0x8200DED4, 0x8200EE64,
        0x8200EE68, 0x82008664, 0x82008744, 0x8200874C, 0x82008830, 0x82008A18, 0x82008A68, 0x8200ED90,
        0x8200ED94, 0x8200ED9C, 0x8200EDB4, 0x8200EDC4, 0x8200EDDC, 0x8200EDE0, 0x8200EDE4, 0x8200EDE8,
        0x8200EDEC, 0x8200EDF0, 0x8200EDF4, 0x8200EE0C, 0x8200EE10, 0x8200EE38, 0x8200EE60};
    for (GuestAddress a : addresses) guest::StoreFloat(a, PickFloat(p, end));
    for (uint32_t i = 0; i < 16; ++i) guest::StoreFloat(::game::image::kSwarmCornerPoints + 4 * i, PickFloat(p, end));
    for (uint32_t i = 0; i < 16; ++i) guest::StoreFloat(kViewMatrix + 4 * i, PickFloat(p, end));
    effects::LoadSharedEmissionConstants();
    effects::ParticleImageData& d = effects::g_particleImageData;
    float* fields[] = {&d.swarmCentrePull,  &d.swarmLowLimit,   &d.swarmTargetPull, &d.swarmYawSpread,
                       &d.swarmFleeSpeed1,  &d.swarmFleeSpeed2, &d.swarmFleeSpeed3, &d.swarmGlowScale,
                       &d.swarmGlowBase,    &d.swarmHighLimit,  &d.swarmCeiling,    &d.swarmTangentA,
                       &d.swarmTangentB,    &d.swarmTangentC,   &d.swarmTangentD,   &d.trioSizeDefault,
                       &d.trioParamDefault, &d.trioRateA,       &d.trioRateB,       &d.trioParam5,
                       &d.ringTurnRate,     &d.ringPulseLimit,  &d.ringSizeScale,   &d.ringStartAlpha,
                       &d.ringBase,         &d.ringMark,        &d.ringRise};
    for (float* f : fields) *f = PickFloat(p, end);
    effects::g_spawnedImageData.flipConstant = PickFloat(p, end);
    frontend::g_frontEndImageData.gridLevelScale = PickFloat(p, end);
}

void PlaceFighters(const uint8_t*& p, const uint8_t* end) {
    for (int f = 0; f < 2; ++f) {
        auto r = fight::GetFighterRecord(f);
        for (uint32_t offset : {163u, 179u, 192u, 209u, 211u, 230u})
            guest::Store8(r.Address() + offset, p < end ? *p++ & 1 : 0);
        const GuestAddress body = r.Address() + offsetof(fight::FighterRecord, bodyX);
        for (uint32_t i = 0; i < 4; ++i) guest::StoreFloat(body + 4 * i, PickFloat(p, end));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CloudWorld world;
    if (size < 8 || size > 4096) return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    world.Reset();
    world.PlaceDescriptors();
    const uint8_t shape = *p++;
    input::PadTime()->framesPerSecond = *p++ % 121;
    input::PadTime()->frameStep = PickFloat(p, end);
    const uint8_t words = p < end ? *p++ : 0;
    static const int16_t kModes[4] = {1, 14, 15, 3};
    flow::GetGameState()->gameMode = kModes[words & 3];
    frontend::FrontEndStateBlock()->gridSource = (words >> 2) & 1;
    flow::CurrentStage()->stageKind = (words & 8) ? 15 : 0;
    flow::CurrentStage()->stageVariant = (words & 16) ? 5 : 0;
    const uint8_t owners = p < end ? *p++ : 0;
    const uint8_t seed = p < end ? *p++ : 0;
    framework::ResetRandomState();
    framework::SeedRandomGenerators(seed);
    ScatterConstants(p, end);
    PlaceFighters(p, end);
    FillSetFromInput(shape, p, end);
    std::vector<uint8_t> setCopy(guest::HostPtr(kSet), guest::HostPtr(kSetEnd));

    using namespace game::effects;
    guest::GuestPtr<framework::TaskNode> none(0u);
    // The owner word: the set, or none.
    SpawnSwarmHost((owners & 1) ? kSet : 0u, none);
    auto trio = SpawnSpriteTrio(guest::GuestPtr<RenderSet>((owners & 2) ? kSet : 0u), none);
    // The reserved trigger byte, never written by the game, set from the input.
    if (trio) guest::Store8(trio.Address() + offsetof(ShowerHostTask, reservedTrigger), (owners >> 3) & 1);
    if (owners & 4) SpawnSwarmHost(kSet, none);
    for (int f = 0; f < 600; ++f) world.Frame();
    CheckGuard(kPoolEnd);
    CheckGuard(kPool + kPoolBytes);
    if (std::memcmp(setCopy.data(), guest::HostPtr(kSet), setCopy.size()) != 0) __builtin_trap();
    return 0;
}
