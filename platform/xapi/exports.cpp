// Guest-shaped forms of the XAPI wrappers that the game's code reaches by
// address: arguments and out-parameters are guest addresses.
#include "guest/kit.h"
#include "platform/xapi/kernel.h"

namespace xapi::exports {

using namespace ::guest;

// (out: 64-bit counter) -> nonzero.
uint32_t QueryPerformanceCounter(GuestAddress out) {
    int64_t counter = 0;
    xapi::QueryPerformanceCounter(&counter);
    Store64(out, static_cast<uint64_t>(counter));
    return 1;
}
GUEST_ROUTINE_AT(0x82208828, QueryPerformanceCounter);

}  // namespace xapi::exports
