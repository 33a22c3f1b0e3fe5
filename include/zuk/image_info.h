// The image layout a title hands to the runtime.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/routine.h"

namespace zuk {

namespace system {
class KernelState;
}

struct PPCImageInfo {
    uint32_t code_base = 0;
    uint32_t code_size = 0;
    uint32_t image_base = 0;
    uint32_t image_size = 0;
    const guest::FunctionTableEntry* function_table = nullptr;
    uint8_t create_guest_heap = 0;  // 1: the host creates the guest runtime heap after the image loads
    uint8_t reserved[7] = {};
    void (*post_setup)(system::KernelState* kernel_state) = nullptr;
    uint8_t runtime_bytes[8] = {};  // passed through to the runtime
};
static_assert(sizeof(PPCImageInfo) == 48);
static_assert(offsetof(PPCImageInfo, function_table) == 16);
static_assert(offsetof(PPCImageInfo, create_guest_heap) == 24);
static_assert(offsetof(PPCImageInfo, post_setup) == 32);
static_assert(offsetof(PPCImageInfo, runtime_bytes) == 40);

}  // namespace zuk
