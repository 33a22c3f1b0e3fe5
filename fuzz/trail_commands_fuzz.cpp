// libFuzzer options: -max_len=1024
// The fighter trail commands with random arguments: starts of edge trails,
// bands and timed objects on any slot (numbers past the table too), with any
// life, target, mode, hue code, flags and scale; re-arming of live trail
// objects with any style; single and whole detaches; the fighter's trail
// state changed between frames; sampled points and the motion frame taken
// from the input (any float, NaN among them); any time step. Frames of the
// task runner update the histories, objects and ribbons. Nothing may write
// outside the pool, the task nodes and the records (guard bytes around the
// pool memory and after the trail tables stay as they were), and nothing may
// hang.
#include <cstring>

#include "fuzz/fight_world.h"
#include "game/effects/spawned_objects.h"
#include "game/effects/spawned_records.h"
#include "game/effects/trail_records.h"
#include "game/effects/trails.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_records.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/framework/math_routines.h"
#include "game/frontend/point_sources.h"
#include "runtime/function_table.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;
using namespace game::effects;
using game::framework::Float4;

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

struct TrailWorld : fuzz::FightWorld {
    static constexpr GuestAddress kTables = 0x22000000;
    static constexpr GuestAddress kPoolMemory = 0x22100000;
    static constexpr uint32_t kPoolBytes = 0x100000;
    static constexpr GuestAddress kSamples = 0x22300000;  // 64 sample words, then the read index
    static constexpr uint32_t kSampleWords = 64;
    static constexpr uint32_t kGuard = 256;
    static constexpr uint8_t kGuardByte = 0x5C;

    GuestAddress next = kTables, tablesEnd = 0;

    GuestAddress Take(uint32_t size) {
        const GuestAddress at = next;
        next += (size + 15) & ~15u;
        return at;
    }

    // The sampled points: four words a call from the input's sample area,
    // read round.
    static void Sample(guest::GuestContext& context, uint8_t*) {
        guest::CallWithArguments<void, GuestAddress, game::frontend::PointOut, game::frontend::PointOut,
                                 game::frontend::PointOut, GuestAddress>(
            context, [](GuestAddress, game::frontend::PointOut a, game::frontend::PointOut b,
                        game::frontend::PointOut axis, GuestAddress) {
                const uint32_t i = guest::Load32(kSamples + 4 * kSampleWords);
                guest::Store32(kSamples + 4 * kSampleWords, i + 1);
                const auto w = [&](uint32_t k) { return guest::LoadFloat(kSamples + 4 * ((i * 4 + k) % kSampleWords)); };
                if (a) *a = Float4{w(0), w(1), w(2), 1.0f};
                if (b) *b = Float4{w(1), w(2), w(3), 1.0f};
                if (axis) *axis = Float4{w(3), w(0), 0.0f, 0.0f};
            });
    }
    static void MotionFrame(guest::GuestContext& context, uint8_t*) {
        guest::CallWithArguments<float, GuestPtr<game::fight::FighterRecord>>(
            context, [](GuestPtr<game::fight::FighterRecord>) { return guest::LoadFloat(kSamples + 4 * 7); });
    }

    TrailWorld() {
        using namespace game;
        std::memset(guest::HostPtr(kTables), 0, 0x10000);
        TrailImageData t{};
        t.styleRecords = Take(16 * 5);
        for (uint32_t i = 0; i < 5; ++i) {
            guest::Store16(t.styleRecords + 16 * i + 4, static_cast<uint16_t>(0x300 + i));
            guest::Store16(t.styleRecords + 16 * i + 12, static_cast<uint16_t>(i));  // frame counts 0..4
        }
        t.colourSets = Take(4 * 5);
        for (uint32_t s = 0; s < 5; ++s) {
            const GuestAddress set = Take(64);
            guest::Store32(t.colourSets + 4 * s, set);
            for (uint32_t k = 0; k < 4; ++k)
                *GuestPtr<Float4>(set + 16 * k) = Float4{s == 2 ? -1.0f : 0.1f * s + 0.01f * k, 0.5f, 0.8f, 0.6f};
        }
        t.saturationFactors = Take(44), t.alphaFactors = Take(44), t.alphaFactorsAlt = Take(44);
        for (uint32_t i = 0; i < 11; ++i) {
            guest::StoreFloat(t.saturationFactors + 4 * i, 0.1f * i);
            guest::StoreFloat(t.alphaFactors + 4 * i, 0.05f * i);
            guest::StoreFloat(t.alphaFactorsAlt + 4 * i, 0.02f * i);
        }
        t.timedTypes = Take(60), t.timedTypesColour27 = Take(60);
        t.boneTable = Take(60), t.boneTableColour27 = Take(60);
        for (uint32_t i = 0; i < 15; ++i) {
            guest::Store32(t.timedTypes + 4 * i, i), guest::Store32(t.timedTypesColour27 + 4 * i, 40 + i);
            guest::Store32(t.boneTable + 4 * i, 100 + i), guest::Store32(t.boneTableColour27 + 4 * i, 200 + i);
        }
        t.pointPairs = Take(64);
        t.endPoints = Take(32);
        t.slotGate = Take(32), t.slotGateCount = 32;
        for (uint32_t i = 0; i < 32; ++i) guest::Store8(t.slotGate + i, static_cast<uint8_t>(i % 3));
        t.noHueMarker = -1.0f, t.burstScale = 2.0f, t.bandPeakArcLength = 0.5f;
        t.fadeStep = -0.25f, t.fadeStepMotion = -0.5f, t.bandWidthA = 3.0f, t.bandWidthB = 5.0f;
        g_trailImageData = t;
        tablesEnd = next;
        SpawnedImageData& d = g_spawnedImageData;
        d.polarScaleU = 0.5f, d.polarScaleV = 0.25f, d.sideTurnAngle = 0.25f;
        guest::StoreFloat(framework::kRadiansToAngleAddress, 0.159154943f);
        fight::BuildSplineBasisTables();
        std::memset(guest::HostPtr(kPoolMemory - kGuard), kGuardByte, kGuard);
        std::memset(guest::HostPtr(kPoolMemory + kPoolBytes), kGuardByte, kGuard);
        std::memset(guest::HostPtr(tablesEnd), kGuardByte, kGuard);
        auto pool = fight::PoolCreate(kPoolMemory, kPoolBytes, 4096, 0);
        guest::Store32(kEffectBlockPoolWordAddress, pool.Address());
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(frontend::PointSourceOffsetPair), &Sample);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(fight::GetMotionDataFrame), &MotionFrame);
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
    static TrailWorld world;
    using namespace game;
    if (size < 8 || size > 1024) return 0;
    TrailWorld::EndObjects();
    framework::RunTaskList(framework::Scheduler()->manager);
    auto f = fight::GetFighterRecord(0);
    std::memset(guest::HostPtr(f.Address() + offsetof(fight::FighterRecord, trailSlots)), 0, sizeof(f->trailSlots));
    f->trailState = static_cast<uint16_t>(data[5] | (data[4] & 0x80 ? 0x8000 : 0));
    f->colourB = data[4] & 0x3F;
    f->currentSlot = fight::FighterSlot(f, 0);
    fight::FighterSlot(f, 0)->clock = static_cast<float>(data[3] % 40);
    fight::FighterSlot(f, 0)->endFrame = 30.0f;
    fight::ObjectControl()->timeScale = (data[1] & 0x80) ? InputFloat(data + 2) : (data[1] % 9) * 0.25f;
    const uint32_t framesEach = data[0] % 3;
    // The sample area: the input's words after the header, small values or
    // raw floats; the read index from 0.
    for (uint32_t i = 0; i < TrailWorld::kSampleWords; ++i) {
        const size_t at = 8 + (4 * i) % (size - 8 > 4 ? size - 12 : 1);
        guest::StoreFloat(TrailWorld::kSamples + 4 * i,
                          at + 4 <= size ? InputFloat(data + at) : static_cast<float>(i) * 0.5f);
    }
    guest::Store32(TrailWorld::kSamples + 4 * TrailWorld::kSampleWords, 0);
    // Each request: 8 bytes.
    for (size_t at = 8; at + 8 <= size; at += 8) {
        const uint8_t* q = data + at;
        const int32_t slot = (q[1] & 0x80) ? static_cast<int8_t>(q[1]) : q[1] % 16;
        const int32_t life = (q[2] & 0x80) ? static_cast<int8_t>(q[2]) * 100 : q[2] % 60;
        const int32_t target = static_cast<int8_t>(q[3]) % 20;
        const int32_t mode = q[4] % 11;
        const int32_t hue = (q[5] & 0x80) ? 255 : q[5] % 12;
        const int32_t flags = q[6] & 0x0F;
        const float scale = static_cast<int8_t>(q[7]) * 0.0625f;
        switch (q[0] % 6) {
        case 0:
        case 1:
            effects::StartTrail(f, slot, life, target, mode, hue, flags, scale);
            break;
        case 2: {
            auto e = effects::TrailSlotOf(f, slot);
            if (e && e->object) effects::ArmTrail(e->object, life, target, q[4] % 8, hue, flags, scale);
            break;
        }
        case 3:
            effects::DetachTrail(f, slot);
            break;
        case 4:
            if (q[1] & 1) effects::DetachAllTrails(f);
            else f->trailState = static_cast<uint16_t>(q[2] | q[3] << 8);
            break;
        case 5:
            break;
        }
        for (uint32_t i = 0; i < framesEach; ++i) framework::RunTaskList(framework::Scheduler()->manager);
    }
    for (uint32_t i = 0; i < 16; ++i) framework::RunTaskList(framework::Scheduler()->manager);
    world.Check();
    return 0;
}
