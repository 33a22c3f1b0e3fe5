#include "runtime/mmio.h"

#include <mutex>
#include <unordered_map>

namespace zuk::runtime {
namespace {

struct DeviceState {
    std::mutex mutex;
    std::unordered_map<uint32_t, uint32_t> registers;
    std::vector<MMIOAccess> accesses;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

bool InWindow(uint32_t address) { return address >= guest::kDeviceRegisterBase && address <= 0x7FFFFFFFu; }

}  // namespace

MMIOHandler* MMIOHandler::global_handler() {
    static MMIOHandler handler;
    return &handler;
}

bool CheckLoad(MMIOHandler* /*handler*/, uint32_t address, uint32_t* value) {
    if (!InWindow(address)) return false;
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.registers.find(address);
    *value = it == s.registers.end() ? 0 : it->second;
    s.accesses.push_back({false, address, *value});
    return true;
}

bool CheckStore(MMIOHandler* /*handler*/, uint32_t address, uint32_t value) {
    if (!InWindow(address)) return false;
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.registers[address] = value;
    s.accesses.push_back({true, address, value});
    return true;
}

std::vector<MMIOAccess> RecordedDeviceAccesses() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    return s.accesses;
}

void ResetDeviceRegisters() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.registers.clear();
    s.accesses.clear();
}

void SetDeviceRegister(uint32_t address, uint32_t value) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.registers[address] = value;
}

}  // namespace zuk::runtime
