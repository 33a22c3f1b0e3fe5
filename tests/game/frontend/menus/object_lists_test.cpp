// The item list walkers, the record class flag and the printed number width.
#include "game/frontend/menus/object_lists.h"
#include "game/frontend/menus/menu_screens.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

class ObjectListsTest : public guest::testing::GuestTest {
protected:
    // A chain of `n` items, each with its state object, state words 0x22.
    void Chain(uint32_t n, uint32_t count) {
        items_.clear();
        GuestAddress previous = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const GuestAddress item = Alloc(208), state = Alloc(8);
            Store32(item + 200, state);
            Store32(state + 4, 0x22);
            Store32(item + 160, 0);
            if (previous != 0) Store32(previous + 160, item);
            else frontend::SecondScreens()->first = item;
            previous = item;
            items_.push_back(state + 4);
        }
        if (n == 0) frontend::SecondScreens()->first = 0u;
        frontend::SecondScreens()->openCount = count;
    }
    std::vector<uint32_t> Words() const {
        std::vector<uint32_t> out;
        for (GuestAddress w : items_) out.push_back(Load32(w));
        return out;
    }
    std::vector<GuestAddress> items_;
};

TEST_F(ObjectListsTest, TheWalkersFollowTheChainForTheCount) {
    const struct {
        uint32_t chain, count;
        std::vector<uint32_t> words;
    } cases[] = {
        {3, 0, {0x22, 0x22, 0x22}},
        {2, 5, {0x20, 0x20}},              // the chain ends first
        {4, 2, {0x20, 0x20, 0x22, 0x22}},  // the count ends first
    };
    for (const auto& c : cases) {
        Chain(c.chain, c.count);
        SetObjectListFlags20();
        EXPECT_EQ(Words(), c.words) << c.chain << " " << c.count;
    }
    Chain(2, 2);
    MarkObjectListFlags10();
    EXPECT_EQ(Words(), (std::vector<uint32_t>{0x30, 0x30}));
    MarkObjectListFlags10();
    EXPECT_EQ(Words(), (std::vector<uint32_t>{0x30, 0x30})) << "the same word twice over";
    // A count of 0 still sets the list words; a count without a first item walks nothing.
    Chain(1, 0);
    frontend::SecondScreens()->padRecord = 5u;
    ClearObjectListFlags();
    EXPECT_EQ(Words(), (std::vector<uint32_t>{0x22}));
    EXPECT_EQ(frontend::SecondScreens()->closingWord, 8u);
    EXPECT_EQ(frontend::SecondScreens()->padRecord, 0u);
    Chain(0, 3);
    ClearObjectListFlags();
    Chain(2, 2);
    ClearObjectListFlags();
    EXPECT_EQ(Words(), (std::vector<uint32_t>{0x100, 0x100}));
}

TEST_F(ObjectListsTest, TheRecordClassAndTheNumberWidth) {
    const GuestAddress record = Alloc(96);
    for (uint16_t v : {0, 7, 8, 9, 10, 14, 16, 19, 24, 30, 31, 32}) {
        Store16(record + 90, v);
        ClassifyRecordKind(record);
        EXPECT_EQ(Load32(kRecordKindClassWord), 0u) << v;
    }
    for (uint16_t v : {1, 6, 11, 15, 17, 29, 33, 0xFFFF}) {
        Store16(record + 90, v);
        ClassifyRecordKind(record);
        EXPECT_EQ(Load32(kRecordKindClassWord), 1u) << v;
    }
    StoreFloat(0x82006F84, 6.0f);
    EXPECT_EQ(GetNumberTextWidth(-5), 12.0f);
    EXPECT_EQ(GetNumberTextWidth(0), 6.0f);
    EXPECT_EQ(GetNumberTextWidth(1234), 24.0f);
}

}  // namespace
}  // namespace game::frontend
