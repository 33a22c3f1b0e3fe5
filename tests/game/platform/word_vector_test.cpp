#include <gtest/gtest.h>

#include <vector>

#include "game/platform/word_vector.h"
#include "support/guest_fixture.h"

namespace game::platform::testing {
namespace {

class WordVectorTest : public guest::testing::GuestTest {};

TEST_F(WordVectorTest, EraseRangeMovesTheTailDownAndSetsTheEnd) {
    struct Case {
        uint32_t first, last;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {1, 3, {10, 13, 14}}, {0, 2, {12, 13, 14}}, {3, 5, {10, 11, 12}}, {0, 5, {}}, {2, 2, {10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        GuestAddress words = Alloc(6 * 4);
        for (uint32_t i = 0; i < 5; ++i) Store32(words + 4 * i, 10 + i);
        Store32(words + 20, 0xCAFEF00D);  // spare capacity
        // The triple embedded in a record, followed by a fourth word.
        GuestAddress record = Alloc(16);
        Store32(record, words);
        Store32(record + 4, words + 20);
        Store32(record + 8, words + 24);
        Store32(record + 12, 0x12345678);
        GuestAddress result = Alloc(4);
        EXPECT_EQ(VectorEraseRange(result, GuestPtr<WordVector>(record), words + 4 * c.first, words + 4 * c.last),
                  result);
        EXPECT_EQ(Load32(result), words + 4 * c.first);
        const uint32_t size = static_cast<uint32_t>(c.expected.size());
        EXPECT_EQ(Load32(record + 4), words + 4 * size) << c.first << ".." << c.last;
        for (uint32_t i = 0; i < size; ++i) EXPECT_EQ(Load32(words + 4 * i), c.expected[i]) << i;
        EXPECT_EQ(Load32(record), words);
        EXPECT_EQ(Load32(record + 8), words + 24);
        EXPECT_EQ(Load32(record + 12), 0x12345678u);
        EXPECT_EQ(Load32(words + 20), 0xCAFEF00Du);
    }
}

}  // namespace
}  // namespace game::platform::testing
