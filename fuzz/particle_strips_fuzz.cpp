// libFuzzer options: -max_len=8192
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

#include "fuzz/guest_world.h"
#include "game/effects/particle_effects.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/flow/scene_records.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/render/immediate_draw.h"
#include "game/render/model_instance.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 96;
constexpr GuestAddress kPoolEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr GuestAddress kSet = 0x21400000;
constexpr GuestAddress kSetEnd = kSet + 0x3000;
constexpr GuestAddress kHost = 0x21500000;  // descriptors, tables, points, level
constexpr GuestAddress kPool = 0x21600000;
constexpr uint32_t kPoolBytes = 64 * 1024;
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;

void LookupSetEntry(guest::GuestContext& context, uint8_t*) {
    const GuestAddress set = static_cast<uint32_t>(context.r3);
    const int32_t index = static_cast<int32_t>(context.r(4));
    GuestAddress entry = 0;
    if (set != 0) {
        const GuestAddress header = guest::Load32(set);
        const GuestAddress table = guest::Load32(set + 8);
        if (header != 0 && table != 0 && index >= 0 && index < static_cast<int32_t>(guest::Load8(header + 2)))
            entry = table + 32u * static_cast<uint32_t>(index);
    }
    context.r3 = entry;
}
// The ripple's set-up is not built yet: its stand-in gives the node the
// empty descriptor (a reused node keeps the word of its last task).
constexpr GuestAddress kHostEmptyDescriptor = 0x21500010;
void IgnoreRipple(guest::GuestContext& context, uint8_t*) {
    guest::Store32(static_cast<uint32_t>(context.r3), kHostEmptyDescriptor);
}

void FillGuard(GuestAddress at) { std::memset(guest::HostPtr(at), kGuardByte, kGuard); }
void CheckGuard(GuestAddress at) {
    for (uint32_t i = 0; i < kGuard; ++i)
        if (guest::Load8(at + i) != kGuardByte) __builtin_trap();
}

struct ParticleWorld : fuzz::GuestWorld {
    ParticleWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::LookupSetEntry32), &LookupSetEntry);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(effects::SetUpImpactRipple), &IgnoreRipple);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
    }

    void Place(GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress hook, GuestAddress end = 0) {
        const GuestAddress noOp = GUEST_ADDRESS_OF(effects::NoOpTaskRoutine);
        guest::Store32(at, start ? start : noOp);
        guest::Store32(at + 4, update ? update : noOp);
        guest::Store32(at + 8, end ? end : noOp);
        guest::Store32(at + 12, hook ? hook : noOp);
    }

    void Reset() {
        using namespace game::effects;
        std::memset(guest::HostPtr(kTasks), 0, kPoolEnd - kTasks);
        auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::Scheduler()->current = nullptr;
        framework::InstallGenericTaskDescriptor();
        FillGuard(kPoolEnd);
        std::memset(guest::HostPtr(kHost), 0, 0x1000);
        ParticleImageData d;
        d.dropDescriptor = kHost, d.splashDescriptor = kHostEmptyDescriptor;
        d.dropListTable = kHost + 32, d.splashEntryTable = kHost + 64;
        g_particleImageData = d;
        d.billboardQuadDescriptor = kHost + 0x380;
        g_particleImageData.billboardQuadDescriptor = d.billboardQuadDescriptor;
        Place(kStripManagerDescriptor, 0, GUEST_ADDRESS_OF(UpdateStripManagerTask), 0,
              GUEST_ADDRESS_OF(EndStripManagerTask));
        Place(kQuadStripDescriptor, GUEST_ADDRESS_OF(StartQuadStripTask), GUEST_ADDRESS_OF(UpdateFlashEmitterTask), 0,
              GUEST_ADDRESS_OF(EndFreeEntryBlock));
        Place(kStripHostDescriptor, 0, GUEST_ADDRESS_OF(UpdatePulseTimer), 0, GUEST_ADDRESS_OF(EndStripHostTask));
        Place(kBoltDescriptor, GUEST_ADDRESS_OF(StartBoltTask), GUEST_ADDRESS_OF(UpdateBoltTask),
              GUEST_ADDRESS_OF(UpdateArcFade), GUEST_ADDRESS_OF(EndFreeSizedBlock));
        Place(d.billboardQuadDescriptor, GUEST_ADDRESS_OF(StartStripQuadTask), GUEST_ADDRESS_OF(UpdateStripQuadWait),
              GUEST_ADDRESS_OF(UpdateStripQuadAlpha));
        guest::Store32(kStripManagerNodeAddress, 0);
        guest::Store32(kStripHostNodeAddress, 0);
        Place(kDripEmitterDescriptor, 0, GUEST_ADDRESS_OF(UpdateDripEmitter), 0);
        Place(kPointPairEmitterDescriptor, GUEST_ADDRESS_OF(UpdatePointPairEmitter), 0, 0);
        Place(kFlakeDescriptor, 0, GUEST_ADDRESS_OF(UpdateFanSparkTask), 0);
        Place(kGlowDescriptor, 0, GUEST_ADDRESS_OF(UpdateTimedSpriteTask), GUEST_ADDRESS_OF(UpdateAlphaFromSource));
        Place(d.dropDescriptor, 0, GUEST_ADDRESS_OF(UpdateFallingDrop), 0);
        Place(d.splashDescriptor, 0, 0, 0);
        g_spawnedImageData.wordTaskDescriptor = kPointPairEmitterDescriptor;
        g_spawnedImageData.flipConstant = -1.0f;
        pool_ = fight::PoolCreate(kPool, kPoolBytes, 256, 0).Address();
        guest::Store32(effects::kEffectBlockPoolWordAddress, pool_);
        FillGuard(kPool + kPoolBytes);
        manager_ = manager;
    }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
    }

    guest::GuestPtr<framework::TaskManager> manager_;
    GuestAddress pool_ = 0;
};

// A float from one input byte: small values mostly, now and then a special one.
float PickFloat(const uint8_t*& p, const uint8_t* end) {
    if (p >= end) return 0.0f;
    const uint8_t b = *p++;
    switch (b) {
        case 0xF0: return __builtin_nanf("");
        case 0xF1: return 3.0e38f;
        case 0xF2: return -3.0e38f;
        case 0xF3: return 1.0e-38f;
        case 0xF4: return 0.0f;
        case 0xF5: return -0.0f;
        case 0xFF:
            if (end - p >= 4) {
                const uint32_t w = fuzz::InputWord(p);
                p += 4;
                float f;
                std::memcpy(&f, &w, 4);
                return f;
            }
            return 0.0f;
        default: return (static_cast<float>(b) - 100.0f) / 16.0f;
    }
}

void ScatterConstants(const uint8_t*& p, const uint8_t* end) {
    using namespace game::effects;
    const GuestAddress addresses[] = {kAnimMinRateAddress, kAnimPeriodConstantAddress, kRampEndAddress,
                                      kEmitSpreadConstantAddress, kEmitBaseConstantAddress, kSparkAttractScaleAddress,
                                      kFlakeEndThresholdAddress, kGlowParam5Address,
                                      // the strips', bolts' and bursts' own
                                      0x820007D8, 0x820007DC, 0x82003F68, 0x82003F90, 0x82004194, 0x82005080,
                                      0x8200B768, 0x82003E60, 0x82003FB0, 0x82006F18, 0x82006F1C, 0x82003F84,
                                      0x82000944, 0x820007C4, 0x82009F00, 0x82003FE0, 0x8200ECDC};
    for (GuestAddress a : addresses) guest::StoreFloat(a, PickFloat(p, end));
    LoadSharedEmissionConstants();
    ParticleImageData& d = g_particleImageData;
    float* fields[] = {&d.animTickConstant, &d.shimmerLowConstant, &d.shimmerHighConstant, &d.shimmerStepConstant,
                       &d.shimmerAlphaRange, &d.shimmerAlphaBase, &d.emitGapSpread, &d.emitGapBase,
                       &d.pulseScale, &d.flakeFadeFactor, &d.flakeSizeScale, &d.flakeSpeedScale,
                       &d.flakeFallBase, &d.dropAnimRate, &d.dropAccelConstant, &d.splashHeightLimit,
                       &d.splashScaleZDefault, &d.burstOffsetBase, &d.burstOffsetSpread, &d.burstRingBase,
                       &d.burstRingSpread, &d.burstAlphaBase, &d.burstSpreadConstant, &d.burstCountScale,
                       &d.burstDirConstantB, &d.quadYawConstant, &d.radiansToAngle, &d.arcDefaultParam3,
                       &d.arcAngleSpread, &d.arcAngleOffset};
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
    framework::Tt800Seed(seed);
    ScatterConstants(p, end);

    // The set: header or not, its counts and floats, points from the input.
    std::memset(guest::HostPtr(kSet), 0, kSetEnd - kSet);
    const GuestAddress header = kSet + 0x100, words = kSet + 0x200, table = kSet + 0x400;
    guest::Store32(kSet, (shape & 1) ? header : 0);
    guest::Store32(kSet + 4, words);
    guest::Store32(kSet + 8, (shape & 2) ? table : 0);
    if (p < end) guest::Store8(header + 1, *p++);
    if (p < end) guest::Store8(header + 2, *p++);
    for (uint32_t off = 4; off < 80; off += 4) guest::StoreFloat(header + off, PickFloat(p, end));
    for (uint32_t i = 0; i < 64 && p < end; ++i) guest::StoreFloat(table + 4 * i, PickFloat(p, end));
    const size_t rest = std::min<size_t>(static_cast<size_t>(end - p), 255 * 32 - 256);
    std::memcpy(guest::HostPtr(table + 256), p, rest);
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
