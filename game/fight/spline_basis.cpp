#include "game/fight/spline_basis.h"

#include "game/framework/math_routines.h"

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

}  // namespace game::fight
