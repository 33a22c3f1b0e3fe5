// libFuzzer options: -max_len=1048576
// The executable container's header reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zuk/xex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto result = zuk::xex::ParseHeader(data, size);
    if (result.header) {
        // An accepted header names image data inside the input.
        if (result.header->data_offset > size) std::abort();
    } else if (result.error.empty()) {
        std::abort();
    }
    return 0;
}
