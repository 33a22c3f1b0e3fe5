#include <gtest/gtest.h>

#include "image_builder.h"
#include "zuk/xex.h"

namespace {

using zuk::testing::BuildImage;
using zuk::testing::ImageSpec;

zuk::xex::ParseResult Parse(const std::vector<uint8_t>& bytes) {
    return zuk::xex::ParseHeader(bytes.data(), bytes.size());
}

TEST(XexHeaderTest, ReadsEntryBaseAndTitle) {
    auto result = Parse(BuildImage(ImageSpec{}));
    ASSERT_TRUE(result.header) << result.error;
    EXPECT_EQ(result.header->entry_point, 0x82100000u);
    EXPECT_EQ(result.header->image_base, 0x82000000u);
    EXPECT_EQ(result.header->title_id, 0x4D5307E6u);
    EXPECT_EQ(result.header->security_info_size, 8u);
    EXPECT_EQ(result.header->image_size, 256u);

    // Bytes past the declared image data are not part of the image.
    ImageSpec trailing;
    trailing.image_size = 16;
    result = Parse(BuildImage(trailing));
    ASSERT_TRUE(result.header) << result.error;
    EXPECT_EQ(result.header->image_size, 16u);

    ImageSpec bare;
    bare.base.reset();
    bare.title_id.reset();
    result = Parse(BuildImage(bare));
    ASSERT_TRUE(result.header) << result.error;
    EXPECT_FALSE(result.header->image_base);
    EXPECT_FALSE(result.header->title_id);
}

std::vector<uint8_t> WithWord(std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (24 - 8 * i));
    return bytes;
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 |
           bytes[offset + 3];
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(XexHeaderTest, MalformedImagesFailClearly) {
    const auto good = BuildImage(ImageSpec{});
    ImageSpec encrypted;
    encrypted.encryption = 1;
    ImageSpec compressed;
    compressed.compression = 2;
    ImageSpec no_entry;
    no_entry.with_entry = false;
    ImageSpec no_format;
    no_format.with_format = false;
    ImageSpec no_security;
    no_security.with_security = false;
    ImageSpec declares_more;
    declares_more.image_size = uint32_t(good.size());
    ImageSpec declares_most;
    declares_most.image_size = 0xFFFFFFFF;
    // A compressed image declares its expanded size: it is refused as compressed, not as short.
    ImageSpec compressed_large;
    compressed_large.compression = 1;
    compressed_large.image_size = 1u << 20;
    const uint32_t security = Word(good, 16);
    const uint32_t data = Word(good, 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "too short"},
        {"wrong magic", WithWord(good, 0, 0x4D5A9000), "magic"},
        {"huge header count", WithWord(good, 20, 0xFFFFFFFF), "optional headers"},
        {"header table past the end", WithWord(good, 20, 1000), "past the file's end"},
        {"data offset past the end", WithWord(good, 8, 0x7FFFFFFF), "outside the file"},
        {"data offset inside the header table", WithWord(good, 8, 8), "outside the file"},
        {"format information past the end", WithWord(good, 24 + 8 * 2 + 4, 0xFFFFFFF0), "file format information"},
        {"execution information past the end", WithWord(good, 24 + 8 * 3 + 4, uint32_t(good.size() - 4)),
         "execution information"},
        {"encrypted", BuildImage(encrypted), "encrypted"},
        {"compressed", BuildImage(compressed), "compressed"},
        {"no entry point", BuildImage(no_entry), "no entry point"},
        {"no format information", BuildImage(no_format), "no file format information"},
        {"no security information", BuildImage(no_security), "no security information"},
        {"security information past the end", WithWord(good, 16, uint32_t(good.size() - 4)),
         "security information lies outside the file"},
        {"security information smaller than its sizes", WithWord(good, security, 4),
         "security information has an invalid size"},
        {"security information larger than the file", WithWord(good, security, uint32_t(good.size())),
         "security information has an invalid size"},
        {"cut to 100 bytes", Cut(good, 100), "image is truncated"},
        {"cut one byte short", Cut(good, good.size() - 1), "image is truncated"},
        {"cut at the image data", Cut(good, data), "image is truncated"},
        {"declares more than the file holds", BuildImage(declares_more), "image is truncated"},
        {"declares the largest size", BuildImage(declares_most), "image is truncated"},
        {"compressed with its expanded size", BuildImage(compressed_large), "compressed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = Parse(c.bytes);
        EXPECT_FALSE(result.header);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
    EXPECT_FALSE(zuk::xex::ParseHeader(nullptr, 100).header);

    // A short image is malformed (not merely unsupported), and the message gives the sizes.
    const auto cut = Parse(Cut(good, 100));
    EXPECT_EQ(cut.failure, zuk::xex::ParseResult::Failure::kMalformed);
    EXPECT_EQ(cut.error,
              "image is truncated: its header declares 256 bytes of image data at offset 0x60, but the file holds 100 "
              "bytes");
}

}  // namespace
