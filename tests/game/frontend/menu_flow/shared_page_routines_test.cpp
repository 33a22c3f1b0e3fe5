// The shared page routines: the first open grid entry, the name copy into
// the shared buffer, the profile block's change test and the value bands.
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/page_routines.h"
#include "game/frontend/settings/item_marks.h"
#include "game/text/text_tables.h"
#include "game/text/text_table_builder.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using guest::testing::GuestTest;

namespace {

class SharedPageRoutinesTest : public GuestTest {
protected:
    // A map page record over a grid file and `cells` cell records, group `group`.
    GuestPtr<MapPageRecord> Record(int32_t group, uint32_t cells) {
        GuestPtr<MapPageRecord> r(Alloc(sizeof(MapPageRecord)));
        const GuestAddress file = Alloc(sizeof(MapLayoutFile), 4);
        for (uint32_t i = 0; i < 600; ++i) Store16(file + 28 + 2 * i, 0xFFFF);
        r->file = file;
        r->cells = Alloc(32 * cells, 4);
        r->cellCount = cells;
        r->group = group;
        return r;
    }
    void SetEntry(GuestPtr<MapPageRecord> r, int group, int row, int column, int16_t id) {
        Store16(r->file + 28 + 2 * uint32_t((group * 10 + row) * 6 + column), uint16_t(id));
    }
    void SetFlags(GuestPtr<MapPageRecord> r, int id, uint8_t flags) {
        Store8(r->cells + 32 * uint32_t(id) + 18, flags);
    }
    std::pair<uint32_t, uint32_t> Find(GuestPtr<MapPageRecord> r) {
        Store32(out_, 0xAAAA);
        Store32(out_ + 4, 0xBBBB);
        FindFirstOpenGridEntry(r.Address(), out_, out_ + 4);
        return {Load32(out_), Load32(out_ + 4)};
    }
    GuestAddress out_ = Alloc(8);
};

TEST_F(SharedPageRoutinesTest, TheFirstOpenEntryInRowThenColumnOrder) {
    GuestPtr<MapPageRecord> r = Record(2, 8);
    SetEntry(r, 2, 1, 0, 1);
    SetFlags(r, 1, 0x41);  // closed
    SetEntry(r, 2, 3, 5, 2);
    SetFlags(r, 2, 0x40);     // open: bit 0x40 is ignored
    SetEntry(r, 1, 0, 0, 3);  // another group's
    EXPECT_EQ(Find(r), (std::pair{3u, 5u}));
    SetFlags(r, 2, 0x01);
    EXPECT_EQ(Find(r), (std::pair{0xAAAAu, 0xBBBBu}));  // none open: untouched
    SetEntry(r, 2, 0, 0, 8);                            // an id past the cells is no entry
    EXPECT_EQ(Find(r), (std::pair{0xAAAAu, 0xBBBBu}));
    r->group = 10;
    EXPECT_EQ(Find(r), (std::pair{0xAAAAu, 0xBBBBu}));
}

class NameCopyTest : public SharedPageRoutinesTest {
protected:
    void Install(const std::vector<std::string>& names) {
        std::vector<uint8_t> bytes = text::testing::TextTableBytes(0, names);
        const GuestAddress table = Alloc(uint32_t(bytes.size()));
        std::memcpy(HostPtr(table), bytes.data(), bytes.size());
        text::SetTextTable(12, table, 0, uint32_t(bytes.size()));
    }
};

TEST_F(NameCopyTest, CopiesTheEntrysNameFromTheCategorysBase) {
    std::vector<std::string> names(40, "x");
    names[16 + 7 + 2] = "Name Two";
    Install(names);
    Store8(kMenuItemBaseIndexTable + 3, 7);
    CopyMenuTextToBuffer(3, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(kMenuScratchRecordAddress))), "Name Two");
}

TEST_F(NameCopyTest, AThousandCharacterNameIsCutAndTheNoticeRingKept) {
    std::vector<std::string> names(20, "x");
    names[16] = std::string(1000, 'L');
    Install(names);
    for (uint32_t i = 0; i < 16; ++i) Store32(kNoticeRingAddress + 4 * i, 0x11110000 + i);
    std::vector<uint8_t> ring(HostPtr(kNoticeRingAddress), HostPtr(kNoticeRingAddress) + sizeof(NoticeRing) + 64);
    CopyMenuTextToBuffer(0, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(kMenuScratchRecordAddress))),
              std::string(kSharedNameBufferBytes - 1, 'L'));
    EXPECT_TRUE(std::equal(ring.begin(), ring.end(), HostPtr(kNoticeRingAddress)));
    EXPECT_EQ(kMenuScratchRecordAddress + kSharedNameBufferBytes, kNoticeRingAddress);
}

TEST_F(SharedPageRoutinesTest, TheBlockChangesWhenItsTaggedBytesNoLongerSum) {
    const GuestAddress holder = Alloc(8), block = Alloc(560);
    std::memcpy(HostPtr(0x82009DD8), "KTAG!", 5);
    std::memcpy(HostPtr(block + 12), "KTAG!", 5);
    Store8(block + 100, 0x10);
    int32_t sum = 0;
    for (uint32_t i = 0; i < 560; ++i) sum += int8_t(Load8(block + i));
    Store32(holder, block);
    Store32(holder + 4, uint32_t(sum));
    EXPECT_EQ(HasNameBlockChanged(holder), 0);
    Store8(block + 100, 0x11);
    EXPECT_EQ(HasNameBlockChanged(holder), 1);
    Store8(block + 100, 0x10);
    EXPECT_EQ(HasNameBlockChanged(holder), 0);
    Store8(block + 12, 'X');  // no tag: 0 whatever the sum
    Store32(holder + 4, 12345);
    EXPECT_EQ(HasNameBlockChanged(holder), 0);
    Store32(holder, 0);
    EXPECT_EQ(HasNameBlockChanged(holder), 0);
}

TEST_F(SharedPageRoutinesTest, ValueBands) {
    for (uint32_t m = 0; m <= 100; ++m) {
        Store32(kBandLimitsAddress + 8 * m, 1000 * (m + 1));
        Store32(kBandResultsAddress + 8 * m, 500 + m);
    }
    const GuestAddress record = Alloc(64), word = Alloc(4);
    Store32(word, record);
    struct Case {
        int32_t value, result;
    };
    for (const Case& c : {Case{-5, 500}, Case{999, 500}, Case{1000, 501}, Case{55555, 555}, Case{200000, 501}}) {
        Store32(record + 32, uint32_t(c.value));
        EXPECT_EQ(FindValueBandEntry(word), c.result) << c.value;
    }
    Store32(word, 0);
    EXPECT_EQ(FindValueBandEntry(word), 500);
}

}  // namespace
