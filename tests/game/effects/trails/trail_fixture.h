// The trails' image tables for tests: five style records (draw slot 0x300 +
// style, four frames), colour sets (style 2's hues negative), factor tables,
// timed codes, bone tables, point pairs and end points, and the constants.
#pragma once

#include <functional>

#include "game/effects/trails/trail_records.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::effects::testing {

inline void InstallTrailImage(const std::function<GuestAddress(uint32_t)>& alloc) {
    TrailImageData t{};
    t.styleRecords = alloc(16 * 5);
    for (uint32_t i = 0; i < 5; ++i) {
        for (uint32_t b = 0; b < 16; ++b) Store8(t.styleRecords + 16 * i + b, 0);
        Store16(t.styleRecords + 16 * i + 4, static_cast<uint16_t>(0x300 + i));
        Store16(t.styleRecords + 16 * i + 12, 4);  // frameCount
    }
    t.colourSets = alloc(4 * 5);
    for (uint32_t s = 0; s < 5; ++s) {
        const GuestAddress set = alloc(64);
        Store32(t.colourSets + 4 * s, set);
        for (uint32_t k = 0; k < 4; ++k)
            *GuestPtr<framework::Float4>(set + 16 * k) =
                framework::Float4{s == 2 ? -1.0f : 0.1f * s + 0.01f * k, 0.5f, 0.8f, 0.6f};
    }
    t.saturationFactors = alloc(44), t.alphaFactors = alloc(44), t.alphaFactorsAlt = alloc(44);
    for (uint32_t i = 0; i < 11; ++i) {
        StoreFloat(t.saturationFactors + 4 * i, 0.1f * i);
        StoreFloat(t.alphaFactors + 4 * i, 0.05f * i);
        StoreFloat(t.alphaFactorsAlt + 4 * i, 0.02f * i);
    }
    t.timedTypes = alloc(60), t.timedTypesColour27 = alloc(60);
    t.boneTable = alloc(60), t.boneTableColour27 = alloc(60);
    for (uint32_t i = 0; i < 15; ++i) {
        Store32(t.timedTypes + 4 * i, i), Store32(t.timedTypesColour27 + 4 * i, 40 + i);
        Store32(t.boneTable + 4 * i, 100 + i), Store32(t.boneTableColour27 + 4 * i, 200 + i);
    }
    t.pointPairs = alloc(64);
    t.endPoints = alloc(32);
    t.slotGate = alloc(32), t.slotGateCount = 32;
    for (uint32_t i = 0; i < 32; ++i) Store8(t.slotGate + i, i == 5 ? 2 : 0);
    t.noHueMarker = -1.0f, t.burstScale = 2.0f, t.bandPeakArcLength = 0.5f;
    t.fadeStep = -0.25f, t.fadeStepMotion = -0.5f, t.bandWidthA = 3.0f, t.bandWidthB = 5.0f;
    g_trailImageData = t;
}

}  // namespace game::effects::testing
