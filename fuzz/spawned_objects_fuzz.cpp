// libFuzzer options: -max_len=512
// Random factory requests, then frames of the task runner: every request
// either makes an object or nothing, the objects run and end, and nothing is
// written outside the pool, the work areas and the records (guard bytes
// around the pool memory and after the image tables stay as they were).
#include <cstring>

#include "fuzz/fight_world.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;

struct SpawnedWorld : fuzz::FightWorld {
    static constexpr GuestAddress kTables = 0x22000000;
    static constexpr GuestAddress kPoolMemory = 0x22100000;
    static constexpr uint32_t kPoolBytes = 0x100000;
    static constexpr GuestAddress kViewMatrix = 0x22300000;
    static constexpr uint32_t kTypes = 64, kStyles = 8, kColours = 16, kLanes = 40;
    static constexpr uint32_t kGuard = 256;
    static constexpr uint8_t kGuardByte = 0x5C;

    GuestAddress types = kTables, styles = kTables + 72 * kTypes, colours = styles + 16 * kStyles;
    GuestAddress block = colours + 16 * kColours, rate = block + 136, launch = rate + 16, drift = launch + 48;
    GuestAddress masks = drift + 24, counts = masks + 4 * kLanes, tablesEnd = counts + 4 * kLanes;

    SpawnedWorld() {
        using namespace game::effects;
        std::memset(guest::HostPtr(kTables), 0, tablesEnd - kTables);
        for (uint32_t i = 0; i < kTypes; ++i) {
            GuestPtr<SpawnedObjectType> t(types + 72 * i);
            t->emissionTemplate = launch, t->emissionRate = rate, t->rateScale = 1.0f;
            t->emitValueA = 2.0f + static_cast<float>(i % 5), t->emitValueB = 1.0f;
            t->channelBlock = block, t->driftParams = drift;
            t->defaultStyle = styles, t->defaultColour = colours;
        }
        GuestPtr<ParticleChannelBlock> b(block);
        b->channels[0].start = 1.0f, b->channels[0].rate = -1.0f;
        GuestPtr<ChannelDescriptor> r(rate);
        r->start = 3.0f, r->end = 3.0f;
        GuestPtr<DriftParams>(drift)->damping = 0.5f;
        GuestPtr<LaunchTemplate> l(launch);
        l->extent[0] = l->extent[1] = l->extent[2] = 1.0f, l->speedMin = 0.5f;
        for (uint32_t i = 30; i < kLanes; ++i) guest::Store32(masks + 4 * i, i), guest::Store32(counts + 4 * i, 2);
        for (uint32_t i = 0; i < kStyles; ++i) guest::Store16(styles + 16 * i + 6, static_cast<uint16_t>(i));
        SpawnedImageData d{};
        d.typeTable = types, d.typeCount = kTypes, d.styleTable = styles, d.styleCount = kStyles;
        d.colourTable = colours, d.colourCount = kColours;
        d.laneMaskTable = masks, d.laneCountTable = counts, d.laneTableLength = kLanes;
        d.minNormalLength = 0.001f, d.driftBias = 1.0f, d.hueStep = 0.01f;
        // The mesh kinds' constants, and an identity view so they write geometry.
        d.sideTurnAngle = 0.25f, d.polarScaleU = 0.5f, d.polarScaleV = 0.5f, d.latitudeScale = 0.125f;
        d.bandWidth = 0.125f, d.rayWidthScale = 1.0f, d.streakExtendFactor = 0.5f, d.minStreakFactor = 2.0f;
        for (int i = 0; i < 3; ++i) d.discAxisScale[i] = d.ringSecondScale[i] = d.burstSecondScale[i] = 1.0f;
        g_spawnedImageData = d;
        game::framework::Mat44Identity(GuestPtr<game::framework::Matrix44>(kViewMatrix));
        guest::Store32(
            guest::Load32(game::render::kCurrentViewAddress) + offsetof(game::render::ViewRecord, viewMatrix),
            kViewMatrix);
        std::memset(guest::HostPtr(kPoolMemory - kGuard), kGuardByte, kGuard);
        std::memset(guest::HostPtr(kPoolMemory + kPoolBytes), kGuardByte, kGuard);
        std::memset(guest::HostPtr(tablesEnd), kGuardByte, kGuard);
        auto pool = game::fight::PoolCreate(kPoolMemory, kPoolBytes, 4096, 0);
        guest::Store32(kEffectBlockPoolWordAddress, pool.Address());
    }

    void Check() const {
        for (uint32_t i = 0; i < kGuard; ++i) {
            if (guest::Load8(kPoolMemory - kGuard + i) != kGuardByte) __builtin_trap();
            if (guest::Load8(kPoolMemory + kPoolBytes + i) != kGuardByte) __builtin_trap();
            if (guest::Load8(tablesEnd + i) != kGuardByte) __builtin_trap();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SpawnedWorld world;
    using namespace game;
    if (size < 1 || size > 512) return 0;
    SpawnedWorld::EndObjects();
    framework::RunTaskList(framework::Scheduler()->manager);
    const uint32_t frames = data[0] % 24;
    // Each request: 12 bytes.
    for (size_t at = 1; at + 12 <= size; at += 12) {
        const uint8_t* p = data + at;
        const int32_t type = static_cast<int8_t>(p[0]);
        const int32_t count = (p[1] & 0x80) ? static_cast<int32_t>(fuzz::InputWord(p + 2) % 4096) : p[1] % 40;
        const float lifetime = static_cast<float>(p[6] % 32) - 4.0f;
        const int32_t style = static_cast<int8_t>(p[7]) % 12;
        const int32_t colour = static_cast<int16_t>(p[8] << 8 | p[9]) % 400;
        const int32_t lane = static_cast<int8_t>(p[10]) % 48;
        const uint32_t flags = fuzz::InputWord(p + 2) & 0x0727FFFFu;
        const GuestAddress owner = (p[11] & 3) == 0 ? 0 : fight::GetFighterRecord((p[11] & 3) == 1 ? 0 : 1).Address();
        if (p[11] & 4)
            effects::ObjectFactoryA(type, count, lifetime, style, colour % 20, 0, (p[11] & 8) ? 0x21600000 : 0, flags,
                                    owner, 0);
        else effects::ObjectFactoryB(type, count, lifetime, style, colour, 0, 0, owner, lane, flags, 0.5f, 0);
    }
    for (uint32_t f = 0; f < frames; ++f) framework::RunTaskList(framework::Scheduler()->manager);
    world.Check();
    return 0;
}
