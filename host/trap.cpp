// The trap service: translated trap instructions whose condition holds land
// here. Every trap is logged in category "cpu" and execution goes on.
#include <algorithm>
#include <mutex>
#include <string>

#include "guest/machine.h"
#include "zuk/logging.h"

namespace {

constexpr char kCategory[] = "cpu";
constexpr uint64_t kAddressSpaceEnd = 1ull << 32;
constexpr uint32_t kGuardPageEnd = 0x1000;

// Copies `length` bytes of guest text starting at `address`, bounded to the
// guest address space; the inaccessible first page yields nothing.
std::string ReadGuestText(uint32_t address, uint32_t length) {
    uint64_t end = std::min<uint64_t>(uint64_t(address) + length, kAddressSpaceEnd);
    if (address < kGuardPageEnd) return {};
    std::string text;
    text.reserve(static_cast<size_t>(end - address));
    // The host view jumps by 4096 at 0xE0000000, so copy each side on its own.
    uint64_t split = std::clamp<uint64_t>(0xE0000000ull, address, end);
    if (split > address) text.append(reinterpret_cast<const char*>(guest::HostPtr(address)), split - address);
    if (end > split)
        text.append(reinterpret_cast<const char*>(guest::HostPtr(static_cast<uint32_t>(split))), end - split);
    return text;
}

spdlog::logger* CpuLogger() {
    static std::once_flag registered;
    std::call_once(registered, [] { zuk::RegisterLogCategory(kCategory); });
    return zuk::GetLoggerRaw(kCategory);
}

}  // namespace

void ppc_trap(guest::GuestContext& context, uint8_t* /*base*/, uint16_t code) {
    spdlog::logger* logger = CpuLogger();
    if (!logger) return;
    switch (code) {
        case 0:   // integer-divisor-zero guard
        case 22:  // break
            logger->warn("tw/td trap hit (type {})", code);
            break;
        case 20:
        case 26: {  // debug-print service: r3 = text, r4 = its length
            if (!logger->should_log(spdlog::level::debug)) break;
            uint32_t address = static_cast<uint32_t>(context.r3);
            uint32_t length = static_cast<uint32_t>(context.r(4) & 0xFFFF);
            logger->debug("(service trap) {}", ReadGuestText(address, length));
            break;
        }
        case 25:
            break;
        default:
            logger->warn("Unknown trap type {}", code);
            break;
    }
}
