// Reader of the console's executable container, as far as the runtime loads it:
// the header words, the optional-header table, the security information's sizes
// and an image that is neither encrypted nor compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zuk::xex {

inline constexpr uint32_t kMagic = 0x58455832;  // "XEX2"
inline constexpr uint32_t kKeyEntryPoint = 0x00010100;
inline constexpr uint32_t kKeyImageBase = 0x00010201;
inline constexpr uint32_t kKeyFileFormatInfo = 0x000003FF;
inline constexpr uint32_t kKeyExecutionInfo = 0x00040006;
inline constexpr size_t kHeaderSize = 24;
// The security information (at the header's security offset) begins with two
// words: its own size in bytes, then the size of the image data.
inline constexpr uint32_t kMinSecurityInfoSize = 8;
// Header tables larger than this are not a container the runtime can load.
inline constexpr uint32_t kMaxOptionalHeaders = 4096;

struct ImageHeader {
    uint32_t module_flags = 0;
    uint32_t data_offset = 0;  // where the image data starts in the file
    uint32_t security_offset = 0;
    uint32_t security_info_size = 0;  // the security information's first word
    uint32_t image_size = 0;          // bytes of image data from `data_offset`: lie inside the file
    uint32_t entry_point = 0;
    std::optional<uint32_t> image_base;
    std::optional<uint32_t> title_id;
    uint16_t encryption_type = 0;
    uint16_t compression_type = 0;
};

struct ParseResult {
    enum class Failure { kNone, kMalformed, kUnsupported };  // unsupported: encrypted or compressed
    std::optional<ImageHeader> header;                       // none: `error` says why
    std::string error;
    Failure failure = Failure::kNone;
};

// Reads the container's headers from `data` (the whole file). Never reads outside it.
ParseResult ParseHeader(const uint8_t* data, size_t size);

}  // namespace zuk::xex
