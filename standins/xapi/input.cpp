#include "standins/xapi/input.h"

#include "runtime/input/input.h"
#include "runtime/input/system_services.h"

namespace xapi {

uint32_t XamInputGetState(uint32_t userIndex, uint32_t flags, guest::GuestAddress state) {
    return zuk::input::XamInputGetState(userIndex, flags, state);
}

uint32_t XamInputGetCapabilities(uint32_t userIndex, uint32_t flags, guest::GuestAddress capabilities) {
    return zuk::input::XamInputGetCapabilities(userIndex, flags, capabilities);
}

uint32_t XamInputSetState(uint32_t userIndex, uint32_t flags, guest::GuestAddress vibration) {
    return zuk::input::XamInputSetState(userIndex, flags, vibration);
}

uint32_t XGetLanguage() { return zuk::input::GetLanguage(); }

uint32_t XGetGameRegion() { return zuk::input::GetGameRegion(); }

SystemTime GetLocalTime() {
    const zuk::input::LocalTime t = zuk::input::GetLocalTime();
    return SystemTime{t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

}  // namespace xapi
