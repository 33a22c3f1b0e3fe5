// libFuzzer options: -max_len=65536
// A stage's ground data as the stage's data block carries it: the check and
// the conversion refuse or convert within the size given, and what they
// accept answers lookups and casts (ends of any value, NaN and infinities
// too) without reading or writing outside it.
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/fight/ground/ground.h"
#include "tests/support/ground_data.h"

namespace {

constexpr guest::GuestAddress kWindow = 0x21000000;
constexpr uint32_t kGuard = 4096;
constexpr size_t kMaxInput = 0x10000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::fight;
    using guest::GuestPtr;
    static fuzz::GuestWorld world;
    static bool quiet = (fuzz::SilenceLogCategory("io"), true);
    (void)quiet;
    if (size > kMaxInput) return 0;
    ground_testing::FillGroundImageData();
    ClearGroundFlags();
    uint8_t* window = guest::HostPtr(kWindow);
    std::memset(window, 0xA5, kGuard * 2 + kMaxInput);
    if (size != 0) std::memcpy(window + kGuard, data, size);
    const guest::GuestAddress at = kWindow + kGuard;
    const uint32_t total = kGuard * 2 + static_cast<uint32_t>(kMaxInput);
    if (!ConvertGroundData(StageGroundGrid(), at, static_cast<uint32_t>(size))) {
        // Refused: nothing was touched.
        if (size != 0 && std::memcmp(window + kGuard, data, size) != 0) __builtin_trap();
    } else {
        Stage()->groundActiveFlag = Stage()->groundLoadedFlag = Stage()->groundContactFlag = 1;
        std::vector<uint8_t> converted(window, window + total);
        const GroundGridHeader& h = *StageGroundGrid()->header;
        float lo = h.minimumX, hi = h.maximumX;
        if (!(lo == lo) || !(hi == hi) || lo < -1e6f || hi > 1e6f) lo = -100.0f, hi = 100.0f;
        const float span = hi - lo;
        GuestPtr<Float4> p0(kWindow + total), p1(kWindow + total + 16), out(kWindow + total + 32);
        for (int i = 0; i < 64; ++i) {
            const float x = lo - 1.0f + (span + 2.0f) * static_cast<float>(i) / 63.0f;
            const float z = (i % 8 - 4) * (span / 8.0f + 1.0f);
            for (int32_t mode = 0; mode < 6; ++mode) GetGroundPlane(x, z, out, mode, out.Address() + 16);
            p0->x = x, p0->y = 50.0f, p0->z = z, p0->w = 1.0f;
            p1->x = hi + lo - x, p1->y = -50.0f, p1->z = -z, p1->w = 1.0f;
            CastSegmentOnGround(p0, p1, out, out + 1);
            QueryGroundGrid(p0);
        }
        // Casts whose ends are not numbers or infinite (a fighter's part at a NaN position) walk no row outside
        // their cell.
        const float odd[] = {__builtin_nanf(""), __builtin_inff(), -__builtin_inff(), 0.0f};
        for (int i = 0; i < 16; ++i) {
            p0->x = i & 1 ? lo : odd[i % 4], p0->y = 50.0f, p0->z = odd[(i / 4) % 4], p0->w = 1.0f;
            p1->x = i & 2 ? hi : odd[(i + 1) % 4], p1->y = -50.0f, p1->z = odd[(i / 2) % 4], p1->w = 1.0f;
            CastSegmentOnGround(p0, p1, out, out + 1);
            CastSegmentInCell(StageGroundGrid(), i % 4, p0, p1, out, GuestPtr<guest::be<float>>(out.Address() + 64), 1,
                              15);
        }
        // Lookups and casts only read the converted data.
        if (std::memcmp(window, converted.data(), total) != 0) __builtin_trap();
    }
    // Nothing outside the data was written.
    for (uint32_t i = 0; i < kGuard; ++i)
        if (window[i] != 0xA5) __builtin_trap();
    for (size_t i = kGuard + size; i < total; ++i)
        if (window[i] != 0xA5) __builtin_trap();
    return 0;
}
