#include "game/platform/timer.h"

#include "standins/xapi/kernel.h"

namespace game::platform {

void InitHighResTimer() {
    int64_t frequency = 0;
    xapi::QueryPerformanceFrequency(&frequency);
    Store64(kTimerFrequency, static_cast<uint64_t>(frequency));
    StoreDouble(kTimerFrequencyReal, static_cast<double>(frequency));
    Store8(kTimerFreeze, 0);
    int64_t stamp = 0;
    xapi::QueryPerformanceCounter(&stamp);
    Store64(kTimerStamp, static_cast<uint64_t>(stamp));
}
GUEST_ROUTINE_AT(0x822C8800, InitHighResTimer);

double GetTimerFrequency() { return LoadDouble(kTimerFrequencyReal); }
GUEST_ROUTINE(GetTimerFrequency);

uint64_t ReadTimerTicks() {
    if (Load8(kTimerFreeze) == 0) {
        int64_t stamp = 0;
        xapi::QueryPerformanceCounter(&stamp);
        Store64(kTimerStamp, static_cast<uint64_t>(stamp));
    }
    return Load64(kTimerStamp);
}

double ReadTimerSeconds() {
    return static_cast<double>(static_cast<int64_t>(ReadTimerTicks())) / LoadDouble(kTimerFrequencyReal);
}

}  // namespace game::platform
