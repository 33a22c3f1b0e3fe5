#include "game/fight/skeleton/spline_basis.h"

#include <cmath>
#include <cstring>

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "zuk/log.h"

namespace game::fight {

int32_t FillSplineBasisTable(GuestAddress rows, int32_t k) {
    if (k + 1 < 0) return 0;
    constexpr float kSixth = 1.0f / 6.0f;
    constexpr float kHalf = 0.5f;
    constexpr float kTwoThirds = 2.0f / 3.0f;
    const float step = 1.0f / static_cast<float>(k + 1);
    float t = 0.0f;
    for (int32_t j = 0; j < k + 2; ++j) {
        float u = 1.0f - t;
        float t2 = t * t;
        float t3 = t2 * t;
        GuestAddress row = rows + 16u * static_cast<uint32_t>(j);
        StoreFloat(row + 0, kSixth * (u * u * u));
        StoreFloat(row + 4, kHalf * t3 - t2 + kTwoThirds);
        StoreFloat(row + 8, kSixth + kHalf * t + kHalf * t2 - kHalf * t3);
        StoreFloat(row + 12, kSixth * t3);
        t = t + step;
    }
    return k + 2;
}
GUEST_ROUTINE(FillSplineBasisTable);

void BuildSplineBasisTables() {
    GuestAddress at = framework::AlignedAlloc16(kSplineBasisBlockSize);
    for (int32_t k = 0; k < 16; ++k) {
        Store32(kSplineBasisPointers + 4u * static_cast<uint32_t>(k), at);
        at += 16u * static_cast<uint32_t>(FillSplineBasisTable(at, k));
    }
}
GUEST_ROUTINE(BuildSplineBasisTables);

int32_t SampleSplineCurve(GuestAddress out, GuestAddress points, int32_t n, int32_t k, GuestAddress table) {
    // Departure: only the sixteen built tables exist (the console read past the pointer array).
    if (table == 0 && (k < 0 || k >= 16)) {
        ZUK_LOG_WARN("game", "spline table {} does not exist", k);
        return 0;
    }
    if (table == 0) table = Load32(kSplineBasisPointers + 4u * static_cast<uint32_t>(k));
    // Departure: before the tables are built their pointers are 0: nothing to sample with.
    if (table == 0) {
        ZUK_LOG_WARN("game", "spline table {} is not built", k);
        return 0;
    }
    int32_t count = 1;
    const uint32_t rowsPerSpan = static_cast<uint32_t>(k + 1);
    for (int32_t i = 0; i < n; ++i) {
        const GuestAddress p = points + 16u * static_cast<uint32_t>(i);
        // The four control points of the span, once per span.
        float c[4][3];
        for (int j = 0; j < 4; ++j)
            for (int a = 0; a < 3; ++a) c[j][a] = LoadFloat(p + 16u * j + 4u * a);
        const uint32_t rows = i == n - 1 ? rowsPerSpan + 1 : rowsPerSpan;
        for (uint32_t r = 0; r < rows; ++r) {
            const GuestAddress row = table + 16u * r;
            const float w0 = LoadFloat(row), w1 = LoadFloat(row + 4), w2 = LoadFloat(row + 8), w3 = LoadFloat(row + 12);
            for (int a = 0; a < 3; ++a) {
                float v = w2 * c[2][a];
                v = std::fma(w3, c[3][a], v);
                v = std::fma(w1, c[1][a], v);
                v = std::fma(w0, c[0][a], v);
                StoreFloat(out + 4u * a, v);
            }
            StoreFloat(out + 12, 1.0f);
            out += 16;
            ++count;
        }
    }
    std::memmove(HostPtr(out), HostPtr(points + 16u * static_cast<uint32_t>((n > 0 ? n : 0) + 2)), 16);
    return count;
}
GUEST_ROUTINE(SampleSplineCurve);

}  // namespace game::fight
