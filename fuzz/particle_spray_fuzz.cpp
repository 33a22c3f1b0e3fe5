// libFuzzer options: -max_len=1024
// Random spray presets (emission templates and modifiers with any floats, a
// damping of 0 or NaN among them, channel blocks with any bounds, rates and
// wrap and bounce masks), the preset recipes of every kind, sprays with any
// count, preset and style (indexes past the tables too), segment sprays of a
// fighter with random bones, and any time step, then frames of the task
// runner. Nothing may write outside the pool, the task nodes and the records
// (guard bytes around the pool memory and after the image tables stay as they
// were), and nothing may hang.
#include <cstring>

#include "fuzz/fight_world.h"
#include "game/effects/particles/particle_spray.h"
#include "game/effects/particles/spray_recipes.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;
using namespace game::effects;

struct SprayWorld : fuzz::FightWorld {
    static constexpr GuestAddress kTables = 0x22000000;
    static constexpr GuestAddress kPoolMemory = 0x22100000;
    static constexpr uint32_t kPoolBytes = 0x100000;
    static constexpr GuestAddress kBones = 0x22300000;  // two sets of 24 bone matrices
    static constexpr uint32_t kPresets = 10, kStyles = 16, kColours = 4, kTypes = 24;
    static constexpr uint32_t kGuard = 256;
    static constexpr uint8_t kGuardByte = 0x5C;

    GuestAddress presets = kTables, templates = presets + sizeof(SprayPreset) * kPresets;
    GuestAddress modifiers = templates + sizeof(SprayEmission) * kPresets, blocks = modifiers + 24 * kPresets;
    GuestAddress styles = blocks + sizeof(SprayChannelBlock) * kPresets, colours = styles + 16 * kStyles;
    GuestAddress types = colours + 16 * kColours, block = types + sizeof(SpawnedObjectType) * kTypes;
    GuestAddress rate = block + sizeof(ParticleChannelBlock), launch = rate + 16, drift = launch + 48;
    GuestAddress aim = drift + 32, tablesEnd = aim + 16;

    SprayWorld() {
        std::memset(guest::HostPtr(kTables), 0, tablesEnd - kTables);
        for (uint32_t i = 0; i < kTypes; ++i) {
            GuestPtr<SpawnedObjectType> t(types + sizeof(SpawnedObjectType) * i);
            t->emissionTemplate = launch, t->emissionRate = rate, t->rateScale = 1.0f;
            t->emitValueA = 2.0f, t->emitValueB = 1.0f, t->channelBlock = block, t->driftParams = drift;
            t->defaultStyle = styles, t->defaultColour = colours;
        }
        GuestPtr<ParticleChannelBlock> b(block);
        b->channels[0].start = 1.0f, b->channels[0].rate = -1.0f;
        GuestPtr<ChannelDescriptor> r(rate);
        r->start = 3.0f, r->end = 3.0f;
        GuestPtr<DriftParams>(drift)->damping = 0.5f;
        SpawnedImageData d{};
        d.typeTable = types, d.typeCount = kTypes, d.styleTable = styles, d.styleCount = kStyles;
        d.colourTable = colours, d.colourCount = kColours;
        d.minNormalLength = 0.001f, d.driftBias = 1.0f, d.cubeScale = 2.0f, d.flipThreshold = 0.5f;
        g_spawnedImageData = d;
        SprayImageData s{};
        s.presetTable = presets, s.presetCount = kPresets, s.styleTable = styles, s.styleCount = kStyles;
        s.defaultAim = aim, s.segmentMidFactor = 0.5f, s.randomDirectionScale = 2.0f, s.param5Default = 1.0f;
        g_sprayImageData = s;
        for (uint32_t i = 0; i < kPresets; ++i) {
            GuestPtr<SprayPreset> p(presets + sizeof(SprayPreset) * i);
            p->emissionTemplate = templates + sizeof(SprayEmission) * i;
            p->emissionModifier = modifiers + 24 * i;
            p->channelBlock = blocks + sizeof(SprayChannelBlock) * i;
        }
        std::memset(guest::HostPtr(kPoolMemory - kGuard), kGuardByte, kGuard);
        std::memset(guest::HostPtr(kPoolMemory + kPoolBytes), kGuardByte, kGuard);
        std::memset(guest::HostPtr(tablesEnd), kGuardByte, kGuard);
        auto pool = game::fight::PoolCreate(kPoolMemory, kPoolBytes, 4096, 0);
        guest::Store32(kEffectBlockPoolWordAddress, pool.Address());
        auto f = game::fight::GetFighterRecord(0);
        f->boneMatrices = kBones, f->previousBoneMatrices = kBones + 64 * 24;
    }

    void Check() const {
        for (uint32_t i = 0; i < kGuard; ++i) {
            if (guest::Load8(kPoolMemory - kGuard + i) != kGuardByte) __builtin_trap();
            if (guest::Load8(kPoolMemory + kPoolBytes + i) != kGuardByte) __builtin_trap();
            if (guest::Load8(tablesEnd + i) != kGuardByte) __builtin_trap();
        }
    }
};

// A float from four input bytes, or a small value from one.
float InputFloat(const uint8_t* p) {
    if (p[0] & 0x80) {
        float f;
        const uint32_t w = fuzz::InputWord(p);
        std::memcpy(&f, &w, 4);
        return f;
    }
    return static_cast<float>(static_cast<int8_t>(p[1])) * 0.125f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SprayWorld world;
    using namespace game;
    if (size < 8 || size > 1024) return 0;
    SprayWorld::EndObjects();
    framework::RunTaskList(framework::Scheduler()->manager);
    const uint32_t frames = data[0] % 24;
    // The time step: small steps, sometimes any float.
    fight::ObjectControl()->timeScale = (data[1] & 0x80) ? InputFloat(data + 2) : (data[1] % 9) * 0.25f;
    const uint32_t preset = data[6] % SprayWorld::kPresets;
    // One preset's data, as raw floats from the input, then the requests.
    size_t at = 8;
    const auto fill = [&](GuestAddress to, uint32_t words, bool masks) {
        for (uint32_t i = 0; i < words && at + 4 <= size; ++i, at += 4) {
            const uint8_t* p = data + at;
            if (masks && (i == words - 1 || i == words - 2)) guest::Store32(to + 4 * i, fuzz::InputWord(p));
            else if (masks && i % 4 == 3) guest::Store32(to + 4 * i, 0);  // no channel tables
            else guest::StoreFloat(to + 4 * i, InputFloat(p));
        }
    };
    GuestPtr<SprayPreset> p(world.presets + sizeof(SprayPreset) * preset);
    fill(p->emissionTemplate, sizeof(SprayEmission) / 4, false);
    fill(p->emissionModifier, 6, false);
    fill(p.Address() + 8, 7, false);  // rate factor, sizes, lives
    p->sprayFlags = at + 4 <= size ? fuzz::InputWord(data + at) : 0;
    fill(p->channelBlock, sizeof(SprayChannelBlock) / 4, true);
    for (uint32_t i = 0; i < SprayWorld::kStyles; ++i)
        guest::Store16(world.styles + 16 * i + 4, static_cast<uint16_t>(i == 3 ? 33 : i)),
            guest::Store16(world.styles + 16 * i + 12, static_cast<uint16_t>(i)),
            guest::Store16(world.styles + 16 * i + 14, static_cast<uint16_t>(data[7] << 8 | i));
    const GuestAddress point = 0x22400000, position = point + 16;
    // Each request: 8 bytes.
    for (; at + 8 <= size; at += 8) {
        const uint8_t* q = data + at;
        for (uint32_t i = 0; i < 8; ++i) guest::StoreFloat(point + 4 * i, static_cast<int8_t>(q[i]) * 0.5f);
        switch (q[0] % 4) {
            case 0:
                effects::SpawnObjectAtPoint((q[1] & 1) ? point : 0, (q[1] & 2) ? position : 0, q[2] % 12u);
                break;
            case 1: {
                const int32_t count = (q[1] & 0x80) ? static_cast<int32_t>(fuzz::InputWord(q + 4)) : q[1] % 80;
                const int32_t style = (q[3] & 0x80) ? static_cast<int32_t>(fuzz::InputWord(q + 4)) : q[3] % 20;
                effects::SpawnParticleSpray(GuestPtr<framework::Float4>((q[2] & 1) ? point : 0),
                                            GuestPtr<framework::Float4>((q[2] & 2) ? position : 0),
                                            GuestPtr<framework::Float4>(world.colours), count,
                                            static_cast<int8_t>(q[2]) % 12, style);
                break;
            }
            case 2:
                for (uint32_t i = 0; i < 48 * 16; ++i)
                    guest::StoreFloat(SprayWorld::kBones + 4 * i, static_cast<int8_t>(q[1 + i % 7] + i) * 0.25f);
                effects::SpawnObjectBetweenModelPoints(fight::GetFighterRecord(0));
                break;
            case 3:
                effects::NormaliseOrRandomDirection(GuestPtr<framework::Float4>(point));
                break;
        }
    }
    for (uint32_t f = 0; f < frames; ++f) framework::RunTaskList(framework::Scheduler()->manager);
    world.Check();
    return 0;
}
