// The trails' world: the fight world with trail image tables (five style
// records, colour sets, factor tables, timed codes, bone tables), the spline
// tables, an effect block pool with guard bytes around it and after the
// tables, and the point sampler and motion frame replaced by routines that
// read a sample area of 64 words, round. The trail harness and the trail
// benchmark run on it.
#pragma once

#include <cstring>

#include "fuzz/fight_world.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_records.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/framework/math/math_routines.h"
#include "game/effects/point_sources.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "runtime/function_table.h"

namespace fuzz {

struct TrailWorld : FightWorld {
    static constexpr guest::GuestAddress kTables = 0x22000000;
    static constexpr guest::GuestAddress kPoolMemory = 0x22100000;
    static constexpr uint32_t kPoolBytes = 0x100000;
    static constexpr guest::GuestAddress kSamples = 0x22300000;  // 64 sample words, then the read index
    static constexpr uint32_t kSampleWords = 64;
    static constexpr uint32_t kGuard = 256;
    static constexpr uint8_t kGuardByte = 0x5C;

    guest::GuestAddress next = kTables, tablesEnd = 0, action = 0;

    guest::GuestAddress Take(uint32_t size) {
        const guest::GuestAddress at = next;
        next += (size + 15) & ~15u;
        return at;
    }

    // The sampled points: four words a call from the input's sample area,
    // read round.
    static void Sample(guest::GuestContext& context, uint8_t*) {
        guest::CallWithArguments<void, guest::GuestAddress, game::effects::PointOut, game::effects::PointOut,
                                 game::effects::PointOut, guest::GuestAddress>(
            context, [](guest::GuestAddress, game::effects::PointOut a, game::effects::PointOut b,
                        game::effects::PointOut axis, guest::GuestAddress) {
                const uint32_t i = guest::Load32(kSamples + 4 * kSampleWords);
                guest::Store32(kSamples + 4 * kSampleWords, i + 1);
                const auto w = [&](uint32_t k) {
                    return guest::LoadFloat(kSamples + 4 * ((i * 4 + k) % kSampleWords));
                };
                if (a) *a = game::framework::Float4{w(0), w(1), w(2), 1.0f};
                if (b) *b = game::framework::Float4{w(1), w(2), w(3), 1.0f};
                if (axis) *axis = game::framework::Float4{w(3), w(0), 0.0f, 0.0f};
            });
    }

    TrailWorld() {
        using namespace game;
        std::memset(guest::HostPtr(kTables), 0, 0x10000);
        game::effects::TrailImageData t{};
        t.styleRecords = Take(16 * 5);
        for (uint32_t i = 0; i < 5; ++i) {
            guest::Store16(t.styleRecords + 16 * i + 4, static_cast<uint16_t>(0x300 + i));
            guest::Store16(t.styleRecords + 16 * i + 12, static_cast<uint16_t>(i));  // frame counts 0..4
        }
        t.colourSets = Take(4 * 5);
        for (uint32_t s = 0; s < 5; ++s) {
            const guest::GuestAddress set = Take(64);
            guest::Store32(t.colourSets + 4 * s, set);
            for (uint32_t k = 0; k < 4; ++k)
                *guest::GuestPtr<game::framework::Float4>(set + 16 * k) =
                    game::framework::Float4{s == 2 ? -1.0f : 0.1f * s + 0.01f * k, 0.5f, 0.8f, 0.6f};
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
        game::effects::g_trailImageData = t;
        // The fighter's action record: the end of its window is the frame the
        // trails of the motion's data run to.
        action = Take(sizeof(fight::ActionRecord));
        tablesEnd = next;
        game::effects::SpawnedImageData& d = game::effects::g_spawnedImageData;
        d.polarScaleU = 0.5f, d.polarScaleV = 0.25f, d.sideTurnAngle = 0.25f;
        guest::StoreFloat(::game::image::kRadiansToAngle, 0.159154943f);
        fight::BuildSplineBasisTables();
        std::memset(guest::HostPtr(kPoolMemory - kGuard), kGuardByte, kGuard);
        std::memset(guest::HostPtr(kPoolMemory + kPoolBytes), kGuardByte, kGuard);
        std::memset(guest::HostPtr(tablesEnd), kGuardByte, kGuard);
        auto pool = fight::PoolCreate(kPoolMemory, kPoolBytes, 4096, 0);
        guest::Store32(game::effects::kEffectBlockPoolWordAddress, pool.Address());
        // Every trail point source takes its points from the input: the world
        // has no skeleton, and the point sources themselves are tested apart.
        for (guest::GuestAddress source :
             {GUEST_ADDRESS_OF(effects::PointSourceOrigin), GUEST_ADDRESS_OF(effects::PointSourceOffset),
              GUEST_ADDRESS_OF(effects::PositionSourceOneNode), GUEST_ADDRESS_OF(effects::PointSourceOffsetPair),
              GUEST_ADDRESS_OF(effects::PointSourceOffsetToOrigin),
              GUEST_ADDRESS_OF(effects::PointSourceOriginToOffset),
              GUEST_ADDRESS_OF(effects::PointSourceBetweenOffsets), GUEST_ADDRESS_OF(effects::PointSourceSecondOrigin),
              GUEST_ADDRESS_OF(effects::PositionSourceTwoNodes),
              GUEST_ADDRESS_OF(effects::PointSourceOffsetToSecondOrigin),
              GUEST_ADDRESS_OF(effects::PointSourceOriginAndOffset),
              GUEST_ADDRESS_OF(effects::PositionSourceRandomTwoNodes),
              GUEST_ADDRESS_OF(effects::PointSourceTwoNodeOffsets),
              GUEST_ADDRESS_OF(effects::PointSourceBetweenNodeOffsets)})
            zuk::runtime::ReplaceRoutine(source, &Sample);
    }

    void Check() const {
        for (uint32_t i = 0; i < kGuard; ++i) {
            if (guest::Load8(kPoolMemory - kGuard + i) != kGuardByte) __builtin_trap();
            if (guest::Load8(kPoolMemory + kPoolBytes + i) != kGuardByte) __builtin_trap();
            if (guest::Load8(tablesEnd + i) != kGuardByte) __builtin_trap();
        }
    }
};

}  // namespace fuzz
