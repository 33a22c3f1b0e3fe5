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
        // An accepted header names image data and security information inside the input.
        const auto& header = *result.header;
        if (header.data_offset > size || header.image_size > size - header.data_offset) std::abort();
        if (header.security_offset > size || header.security_info_size > size - header.security_offset) std::abort();
        if (header.security_info_size < zuk::xex::kMinSecurityInfoSize) std::abort();
    } else if (result.error.empty()) {
        std::abort();
    }
    return 0;
}
