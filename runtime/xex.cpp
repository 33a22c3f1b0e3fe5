#include "zuk/xex.h"

#include <fmt/format.h>

namespace zuk::xex {
namespace {

uint32_t ReadBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t ReadBe16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// The bytes [offset, offset + length) lie inside the file.
bool Inside(size_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

}  // namespace

ParseResult ParseHeader(const uint8_t* data, size_t size) {
    ParseResult result;
    auto fail = [&](std::string text, ParseResult::Failure failure = ParseResult::Failure::kMalformed) {
        result.error = std::move(text);
        result.failure = failure;
        return result;
    };
    if (!data || size == 0) return fail("image is too short: the file is empty");
    if (size < kHeaderSize) return fail(fmt::format("image is too short ({} bytes)", size));
    if (ReadBe32(data) != kMagic) return fail("image does not begin with the XEX2 magic");
    ImageHeader header;
    header.module_flags = ReadBe32(data + 4);
    header.data_offset = ReadBe32(data + 8);
    header.security_offset = ReadBe32(data + 16);
    const uint32_t count = ReadBe32(data + 20);
    if (count > kMaxOptionalHeaders) return fail(fmt::format("image declares {} optional headers", count));
    if (!Inside(size, kHeaderSize, uint64_t(count) * 8)) return fail("optional header table runs past the file's end");
    if (header.data_offset < kHeaderSize + uint64_t(count) * 8 || header.data_offset > size) {
        return fail(fmt::format("image data offset {:#x} lies outside the file ({} bytes)", header.data_offset, size));
    }
    // Every console image has security information; without it the image's size is unknown.
    if (header.security_offset == 0) return fail("image has no security information");
    if (!Inside(size, header.security_offset, kMinSecurityInfoSize)) {
        return fail("security information lies outside the file");
    }
    header.security_info_size = ReadBe32(data + header.security_offset);
    header.image_size = ReadBe32(data + header.security_offset + 4);
    if (header.security_info_size < kMinSecurityInfoSize ||
        !Inside(size, header.security_offset, header.security_info_size)) {
        return fail("security information has an invalid size");
    }

    bool have_entry = false;
    bool have_format = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = data + kHeaderSize + size_t(i) * 8;
        const uint32_t key = ReadBe32(row);
        const uint32_t value = ReadBe32(row + 4);
        const bool inline_value = (key & 0xFF) == 0 || (key & 0xFF) == 1;
        switch (key) {
            case kKeyEntryPoint:
                header.entry_point = value;
                have_entry = true;
                break;
            case kKeyImageBase:
                header.image_base = value;
                break;
            case kKeyFileFormatInfo: {
                if (!Inside(size, value, 8)) return fail("file format information lies outside the file");
                const uint32_t info_size = ReadBe32(data + value);
                if (info_size < 8 || !Inside(size, value, info_size)) {
                    return fail("file format information has an invalid size");
                }
                header.encryption_type = ReadBe16(data + value + 4);
                header.compression_type = ReadBe16(data + value + 6);
                have_format = true;
                break;
            }
            case kKeyExecutionInfo:
                if (!Inside(size, value, 16)) return fail("execution information lies outside the file");
                header.title_id = ReadBe32(data + value + 12);
                break;
            default:
                if (!inline_value && !Inside(size, value, 0)) {
                    return fail(fmt::format("optional header {:08X} points outside the file", key));
                }
                break;
        }
    }
    if (!have_entry) return fail("image has no entry point");
    if (!have_format) return fail("image has no file format information");
    if (header.encryption_type != 0) {
        return fail("image is encrypted; only plain images can be loaded", ParseResult::Failure::kUnsupported);
    }
    if (header.compression_type != 0) {
        return fail("image is compressed; only plain images can be loaded", ParseResult::Failure::kUnsupported);
    }
    // A plain image's data is in the file as it is loaded (an encrypted or compressed
    // one's declared size is not its size in the file, so this comes after those).
    if (!Inside(size, header.data_offset, header.image_size)) {
        return fail(
            fmt::format("image is truncated: its header declares {} bytes of image data at offset {:#x}, "
                        "but the file holds {} bytes",
                        header.image_size, header.data_offset, size));
    }
    result.header = header;
    return result;
}

}  // namespace zuk::xex
