#include "runtime/critical_region.h"

#include "guest/machine.h"

namespace zuk::thread::global_critical_region {

std::recursive_mutex& mutex() {
    static std::recursive_mutex m;
    return m;
}

}  // namespace zuk::thread::global_critical_region

namespace guest {

std::atomic<int32_t> g_globalLockDepth{0};

namespace {
constexpr uint32_t kMsrMergeBits = 0x8020;
}

void MsrWriteDisable(GuestContext& context) {
    context.msr = (context.msr & ~kMsrMergeBits) | (static_cast<uint32_t>(context.r(13)) & kMsrMergeBits);
    zuk::thread::global_critical_region::mutex().lock();  // throws std::system_error on failure
    g_globalLockDepth.fetch_add(1);
}

void MsrWriteRestore(GuestContext& context, uint64_t source) {
    context.msr = (context.msr & ~kMsrMergeBits) | (static_cast<uint32_t>(source) & kMsrMergeBits);
    g_globalLockDepth.fetch_sub(1);
    zuk::thread::global_critical_region::mutex().unlock();
}

uint64_t MsrRead() {
    std::lock_guard lock(zuk::thread::global_critical_region::mutex());
    return g_globalLockDepth.load() == 0 ? 0x8000 : 0;
}

void TrapDivide() {
    // Division helpers may run on a host thread with no guest record bound;
    // the trap service only reads the record, so a blank one serves there.
    static thread_local GuestContext blank{};
    ppc_trap(t_currentContext ? *t_currentContext : blank, g_memoryBase, 0);
}

}  // namespace guest
