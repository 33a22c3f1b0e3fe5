// The number parser of the text markup and the binding item lookup.
#include <gtest/gtest.h>

#include <string>

#include "game/render/model_instance.h"
#include "game/render/draw/text_placement.h"
#include "support/guest_fixture.h"

namespace game::render {
namespace {

class TextNumberTest : public guest::testing::GuestTest {
protected:
    TextNumberTest() { StoreFloat(kTextFractionDigitScaleAddress, 0.1f); }
    // Parses `text`; the rest of the text behind the cursor.
    float Parse(const std::string& text, std::string& rest) {
        const GuestAddress at = PlaceString(text);
        const GuestAddress parser = Alloc(36), cursor = Alloc(4);
        Store32(cursor, at);
        Store32(parser + 32, cursor);
        const float v = ParseTextNumber(parser);
        rest = reinterpret_cast<const char*>(HostPtr(Load32(cursor)));
        return v;
    }
};

TEST_F(TextNumberTest, ParsesTheMarkupsNumbers) {
    struct Case {
        const char* text;
        float value;
        const char* rest;
    };
    const Case cases[] = {{"12.5/7", 12.5f, "7"},
                          {"-3.25", -3.25f, ""},
                          {"-0.5", -0.5f, ""},
                          {"0x1F", 31.0f, ""},
                          {"  42 x", 42.0f, " x"},
                          {"7.", 7.0f, "."},
                          {"1.123456789", 1.1234567f, "89"},
                          {"3/4", 3.0f, "4"}};
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_FLOAT_EQ(Parse(c.text, rest), c.value) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
    std::string rest;
    EXPECT_TRUE(std::signbit(Parse("-0", rest)));
}

using BindingLookupTest = guest::testing::GuestTest;

TEST_F(BindingLookupTest, GivesItemsBelowTheRecordsCountOnly) {
    GuestPtr<VmpBindingRecord> record(Alloc(sizeof(VmpBindingRecord)));
    record->nodeNameCount = 3;
    GuestPtr<InstanceBinding> binding(Alloc(sizeof(InstanceBinding)));
    binding->record = record;
    const GuestAddress table = Alloc(3 * kNodePoseSize);
    binding->nodePoses = table;
    struct Case {
        int32_t index;
        GuestAddress expected;
    };
    for (const Case c : {Case{0, table}, Case{2, table + 64}, Case{3, 0}, Case{-1, 0}})
        EXPECT_EQ(LookupSetEntry32(binding.Address(), c.index), c.expected) << c.index;
    EXPECT_EQ(LookupSetEntry32(0, 0), 0u);
    binding->nodePoses = 0;
    EXPECT_EQ(LookupSetEntry32(binding.Address(), 0), 0u);
    binding->nodePoses = table;
    binding->record = GuestPtr<VmpBindingRecord>(GuestAddress{0});
    EXPECT_EQ(LookupSetEntry32(binding.Address(), 0), 0u);
}

}  // namespace
}  // namespace game::render
