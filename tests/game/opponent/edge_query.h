// The stage-edge query as the opponent tests lay it out: a recording fake of
// the effects' proximity query that answers for the fighters' world
// positions and for the probe points around a fighter's body by direction.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/effects/stage/stage_edges.h"
#include "game/opponent/cpu_records.h"
#include "game/records/fighter_record.h"
#include "support/fake_routine.h"

namespace game::opponent::testing {

class EdgeQuery {
public:
    // Probe directions 0.125 turns apart around a ring of radius 2.
    static constexpr float kRadius = 2.0f;
    static constexpr float kStep = 0.125f;

    struct Point {
        float x, y, z, w;
    };

    explicit EdgeQuery(GuestPtr<fight::FighterRecord> prober) : prober_(prober) {
        g_cpuImageData.edgeProbeRadius = kRadius;
        g_cpuImageData.edgeProbeAngleStep = kStep;
        fake_.Invokes([this](GuestAddress p) { return Answer(p); });
    }

    // The answer at a fighter's world position.
    float positionValue = 0.0f;
    // Directions (bit 1 << k) whose probe point answers `blockedValue`; the
    // others answer 0.0.
    uint32_t blocked = 0;
    float blockedValue = 1.0f;

    // The probe points asked so far (world positions excluded).
    std::vector<Point> probes;
    int positionQueries = 0;

    // The direction k of a point around the prober's body: the angle from
    // the facing is 0.5 - k x kStep turns.
    int DirectionOf(const Point& p) const {
        const float dx = p.x - prober_->bodyX, dz = p.z - prober_->bodyZ;
        const double turns = std::atan2(static_cast<double>(dx), static_cast<double>(dz)) / (2.0 * M_PI);
        const double k = (0.5 - (turns - static_cast<double>(prober_->yaw.get()))) / kStep;
        const long n = std::lround(k);
        return static_cast<int>(((n % 8) + 8) % 8);
    }

private:
    float Answer(GuestAddress p) {
        const GuestAddress position = offsetof(fight::FighterRecord, position);
        if (p == fight::GetFighterRecord(0).Address() + position ||
            p == fight::GetFighterRecord(1).Address() + position) {
            ++positionQueries;
            return positionValue;
        }
        const Point point{LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12)};
        probes.push_back(point);
        return (blocked >> DirectionOf(point) & 1u) != 0 ? blockedValue : 0.0f;
    }

    GuestPtr<fight::FighterRecord> prober_;
    guest::testing::FakeRoutine<float(GuestAddress)> fake_{&effects::GetOpponentStageEdgeProximity};
};

}  // namespace game::opponent::testing
