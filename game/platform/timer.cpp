#include "game/platform/timer.h"

#include "standins/xapi/kernel.h"

namespace game::platform {

void InitHighResTimer() {
    int64_t frequency = 0;
    xapi::QueryPerformanceFrequency(&frequency);
    StoreTimerWord(kTimerFrequency, static_cast<uint64_t>(frequency));
    StoreTimerWord(kTimerFrequencyReal, std::bit_cast<uint64_t>(static_cast<double>(frequency)));
    __atomic_store_n(HostPtr(kTimerFreeze), uint8_t{0}, __ATOMIC_RELAXED);
    int64_t stamp = 0;
    xapi::QueryPerformanceCounter(&stamp);
    StoreTimerStamp(static_cast<uint64_t>(stamp));
}
GUEST_ROUTINE_AT(0x822C8800, InitHighResTimer);

double GetTimerFrequency() { return LoadTimerFrequencyReal(); }
GUEST_ROUTINE(GetTimerFrequency);

uint64_t ReadTimerTicks() {
    if (!TimerFrozen()) {
        int64_t stamp = 0;
        xapi::QueryPerformanceCounter(&stamp);
        StoreTimerStamp(static_cast<uint64_t>(stamp));
    }
    return LoadTimerStamp();
}

double ReadTimerSeconds() {
    return static_cast<double>(static_cast<int64_t>(ReadTimerTicks())) / LoadTimerFrequencyReal();
}

}  // namespace game::platform
