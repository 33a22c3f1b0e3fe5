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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = Parse(c.bytes);
        EXPECT_FALSE(result.header);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
    EXPECT_FALSE(zuk::xex::ParseHeader(nullptr, 100).header);
}

}  // namespace
