// Host forms the particle benchmarks' baselines share: the eight-byte sheet
// counter and its step, on host values.
#pragma once

#include <cstdint>

namespace particle_bench {

struct HostAnim {
    uint8_t frame, loop, frameCount, loopCount;
    uint16_t counter, period;
};

// The counter's step: `tickConstant` x the frame step ticks, whole columns
// and rows carried.
inline void AdvanceHostAnim(HostAnim& a, float tickConstant, float frameStep) {
    const int32_t tick = static_cast<int32_t>(tickConstant * frameStep);
    uint16_t counter = static_cast<uint16_t>(a.counter - static_cast<uint32_t>(tick));
    const uint16_t period = a.period == 0 ? 1 : a.period;
    const uint16_t q = counter / period;
    a.frame = static_cast<uint8_t>(a.frame + q);
    a.counter = static_cast<uint16_t>(counter - q * period);
    if (a.frameCount != 0 && a.frame >= a.frameCount) {
        const uint8_t q2 = a.frame / a.frameCount;
        a.loop = static_cast<uint8_t>(a.loop + q2);
        a.frame = static_cast<uint8_t>(a.frame - q2 * a.frameCount);
        if (a.loopCount != 0 && a.loop >= a.loopCount) a.loop = a.loop % a.loopCount;
    }
}

}  // namespace particle_bench
