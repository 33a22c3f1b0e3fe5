// Stand-in for the runtime's memory-mapped device registers. No console
// device is emulated: registers hold what was last stored, and every access
// is recorded so tests can see what the game asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "guest/machine.h"

namespace zuk::runtime {

struct MMIOAccess {
    bool store;
    uint32_t address;
    uint32_t value;
};

// Accesses recorded since the last reset, and a way to answer loads.
std::vector<MMIOAccess> RecordedDeviceAccesses();
void ResetDeviceRegisters();
void SetDeviceRegister(uint32_t address, uint32_t value);

}  // namespace zuk::runtime
