// The list records: the cursor rules, the publishing of values, the
// defaults, the snapshots and the options-changed word.
#include <gtest/gtest.h>

#include <initializer_list>
#include <cstring>
#include <string>

#include "game/frontend/list_records.h"
#include "menus/menu_fixture.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

constexpr GuestAddress kChangeRoutine = 0x82FF0700;

std::string ReadString(GuestAddress at) {
    std::string out;
    if (at == 0) return out;
    for (char c; (c = static_cast<char>(Load8(at))) != 0; ++at) out.push_back(c);
    return out;
}

class ListRecordsTest : public guest::testing::GuestTest {
protected:
    GuestAddress Words(std::initializer_list<uint32_t> words) {
        GuestAddress at = Alloc(static_cast<uint32_t>(words.size()) * 4, 4);
        uint32_t k = 0;
        for (uint32_t w : words) Store32(at + 4 * k++, w);
        return at;
    }
    GuestPtr<ListRecord> Record(int32_t last, int32_t index, uint32_t flags = 0) {
        GuestPtr<ListRecord> r(Alloc(sizeof(ListRecord), 8));
        r->lastIndex = last;
        r->index = index;
        r->flags = flags;
        return r;
    }
    // A record publishing to `count` fresh targets.
    GuestAddress Targets(GuestPtr<ListRecord> r, uint32_t count) {
        GuestAddress targets = Alloc(4 * count, 4);
        GuestAddress list = Alloc(4 * (count + 1), 4);
        for (uint32_t k = 0; k < count; ++k) Store32(list + 4 * k, targets + 4 * k);
        Store32(list + 4 * count, 0);
        r->targetList = list;
        return targets;
    }
    FakeRoutine<uint32_t(int32_t)> change_{kChangeRoutine};
};

TEST_F(ListRecordsTest, MovesWrapOrClampWithoutModularArithmetic) {
    struct Case {
        int32_t last, index, delta;
        bool wrap;
        int32_t expected;
    } cases[] = {
        {4, 4, 1, true, 0}, {4, 4, 1, false, 4}, {4, 0, -1, true, 4}, {4, 0, -1, false, 0},
        {4, 3, 3, true, 0}, {4, 3, 3, false, 4}, {4, 1, -3, true, 4}, {4, 1, -3, false, 0},
        {4, 2, 0, true, 2}, {4, 2, 1, false, 3}, {0, 0, 1, true, 0},  {4, 2, INT32_MAX, false, 4},
    };
    for (const Case& c : cases) {
        GuestPtr<ListRecord> r = Record(c.last, c.index, c.wrap ? kListWraps : 0u);
        EXPECT_EQ(MoveListCursor(r.Address(), c.delta), 0u) << "no change routine: 0";
        EXPECT_EQ(r->index, c.expected) << c.last << " " << c.index << " " << c.delta << " " << c.wrap;
        EXPECT_EQ(Load32(kPreviousListIndexAddress), static_cast<uint32_t>(c.index));
    }
}

TEST_F(ListRecordsTest, PublishesTheValueOfTheNewIndexToEveryTarget) {
    const float base = 10.0f;
    uint32_t baseBits;
    std::memcpy(&baseBits, &base, 4);
    const float f20 = 2.5f, f21 = 7.25f;
    uint32_t b20, b21;
    std::memcpy(&b20, &f20, 4);
    std::memcpy(&b21, &f21, 4);
    struct Case {
        uint32_t flags;
        GuestAddress source;
        int32_t index;
        uint32_t expected;
    };
    const float three = 3.0f, twelve = 12.0f;
    uint32_t threeBits, twelveBits;
    std::memcpy(&threeBits, &three, 4);
    std::memcpy(&twelveBits, &twelve, 4);
    const Case cases[] = {
        {0, 0, 3, 3},
        {kListFloatValues, 0, 3, threeBits},
        {kListBaseValue, Words({10}), 2, 12},
        {kListFloatValues | kListBaseValue, Words({baseBits}), 2, twelveBits},
        {0, Words({5, 6, 7}), 2, 7},
        {kListFloatValues, Words({b20, b21}), 1, b21},
    };
    for (const Case& c : cases) {
        GuestPtr<ListRecord> r = Record(4, c.index, c.flags);
        r->valueSource = c.source;
        GuestAddress targets = Targets(r, 4);
        MoveListCursor(r.Address(), 0);
        for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Load32(targets + 4 * k), c.expected) << c.flags << " " << k;
    }
}

// A target list running across 0xE0000000 (the host view steps there), a
// target in the top range, and a target that is the record's own index: the
// change routine is given what was published into it.
TEST_F(ListRecordsTest, PublishesAcrossTheTopRangeAndIntoTheRecordItself) {
    GuestPtr<ListRecord> r = Record(4, 2);
    r->valueSource = Words({5, 6, 7});
    r->changeRoutine = kChangeRoutine;
    const GuestAddress low = Alloc(4, 4);
    constexpr GuestAddress kList = 0xDFFFFFF8, kTop = 0xE0000010;
    Store32(kList, low);
    Store32(kList + 4, kTop);
    Store32(kList + 8, r.Address() + offsetof(ListRecord, index));
    Store32(kList + 12, 0);
    r->targetList = kList;
    MoveListCursor(r.Address(), 0);
    EXPECT_EQ(Load32(low), 7u);
    EXPECT_EQ(Load32(kTop), 7u);
    EXPECT_EQ(r->index, 7);
    ASSERT_EQ(change_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(change_.calls()[0]), 7);
}

TEST_F(ListRecordsTest, TheChangeRoutineRunsOnEveryMoveAndGivesTheResult) {
    change_.Returns(77);
    GuestPtr<ListRecord> r = Record(4, 4);
    r->changeRoutine = kChangeRoutine;
    EXPECT_EQ(MoveListCursor(r.Address(), 1), 77u) << "a clamp at the end still calls it";
    EXPECT_EQ(MoveListCursor(r.Address(), -2), 77u);
    EXPECT_EQ(MoveListCursor(r.Address(), 0), 77u);
    ASSERT_EQ(change_.callCount(), 3u);
    EXPECT_EQ(std::get<0>(change_.calls()[0]), 4);
    EXPECT_EQ(std::get<0>(change_.calls()[1]), 2);
    EXPECT_EQ(std::get<0>(change_.calls()[2]), 2);
    EXPECT_EQ(r->targetList, 0u) << "no target list: nothing published, the routine runs";
}

TEST_F(ListRecordsTest, CanMoveAnswersByTheWrapFlagAndTheRange) {
    struct Case {
        int32_t last, index, delta;
        uint32_t flags, expected;
    } cases[] = {
        {0, 0, 0, kListWraps, 1}, {0, 0, 5, kListWraps, 1}, {4, 9, 0, kListWraps, 1},
        {4, 5, 0, 0, 0},          {4, 3, 1, 0, 1},          {4, 4, 1, 0, 0},
        {4, 0, -1, 0, 0},         {4, 0, 0, 0, 1},          {4, 2, INT32_MIN, 0, 0},
    };
    for (const Case& c : cases) {
        GuestPtr<ListRecord> r = Record(c.last, c.index, c.flags);
        EXPECT_EQ(CanMoveListCursor(r.Address(), c.delta), c.expected) << c.last << " " << c.index << " " << c.delta;
        EXPECT_EQ(CanMoveListCursorFrom(r.Address(), c.index, c.delta), c.expected);
        EXPECT_EQ(r->index, c.index) << "asking changes nothing";
    }
}

TEST_F(ListRecordsTest, SettingAndRefreshingPublishOnlyOnAChange) {
    GuestPtr<ListRecord> r = OptionRecord(7);
    r->lastIndex = 5;
    r->index = 2;
    r->defaultIndex = 2;
    r->changeRoutine = kChangeRoutine;
    GuestAddress target = Targets(r, 1);
    Store32(target, 0xAAAA);
    SetListCursor(7, 2);
    RefreshListCursor(7);
    EXPECT_EQ(change_.callCount(), 0u);
    EXPECT_EQ(Load32(target), 0xAAAAu) << "nothing published";
    SetListCursor(7, 4);
    EXPECT_EQ(r->index, 4);
    EXPECT_EQ(Load32(target), 4u);
    RefreshListCursor(7);
    EXPECT_EQ(r->index, 2) << "the default comes back";
    EXPECT_EQ(Load32(target), 2u);
    EXPECT_EQ(change_.callCount(), 2u);
    SetListCursorIn(kOptionRecordTableAddress, 7, 3);
    RefreshListCursorIn(kOptionRecordTableAddress, 7);
    EXPECT_EQ(r->index, 2);
    EXPECT_EQ(change_.callCount(), 4u);
}

TEST_F(ListRecordsTest, StoredIndexesAreWrittenTogetherAndTheIndexRepublished) {
    GuestPtr<ListRecord> r = Record(5, 1);
    r->changeRoutine = kChangeRoutine;
    GuestAddress target = Targets(r, 1);
    const GuestAddress table = r.Address() - 3 * kListRecordSize;  // slot 3 of a table
    SetListStoredIndexes(table, 3, 4);
    EXPECT_EQ(r->defaultIndex, 4);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r->defaultCopies[k], 4);
    EXPECT_EQ(r->index, 1) << "the index is not touched";
    EXPECT_EQ(Load32(target), 1u) << "but published again";
    SetListStoredIndexes(table, 3, 4);
    EXPECT_EQ(change_.callCount(), 2u) << "whether or not anything changed";
}

TEST_F(ListRecordsTest, ResetAndRepublishWalkAllThirtyThreeOptions) {
    for (int32_t k = 0; k < kOptionRecordCount; ++k) {
        GuestPtr<ListRecord> r = OptionRecord(k);
        r->lastIndex = 9;
        r->index = k % 3;
        r->defaultIndex = 1;
        r->changeRoutine = kChangeRoutine;
    }
    RepublishOptionRecords();
    ASSERT_EQ(change_.callCount(), 33u);
    for (int32_t k = 0; k < kOptionRecordCount; ++k) EXPECT_EQ(std::get<0>(change_.calls()[k]), k % 3);
    ResetOptionRecords();
    ASSERT_EQ(change_.callCount(), 66u) << "every record, changed or not";
    for (int32_t k = 0; k < kOptionRecordCount; ++k) EXPECT_EQ(OptionRecord(k)->index, 1);
}

TEST_F(ListRecordsTest, SnapshotsKeepAndCompareTheLowBytes) {
    const GuestAddress table = Alloc(4 * kListRecordSize, 8);
    const int32_t indexes[4] = {257, 3, -1, 9};
    for (int k = 0; k < 4; ++k) GuestPtr<ListRecord>(table + kListRecordSize * k)->index = indexes[k];
    const GuestAddress saved = Words({0xEEEEEEEEu, 0xEEEEEEEEu});
    FillListRecordRun(table, 0, 3, saved);
    EXPECT_EQ(Load32(saved), 0x0103FF09u);
    EXPECT_EQ(Load32(saved + 4), 0xEEEEEEEEu) << "no byte past the run";
    FillListRecordRun(table, 3, 2, saved + 4);
    EXPECT_EQ(Load32(saved + 4), 0xEEEEEEEEu) << "last < first writes nothing";
    EXPECT_EQ(FindListRecordMismatch(table, 0, 3, saved), 0u);
    Store8(saved, 1);
    GuestPtr<ListRecord>(table)->index = 1;
    EXPECT_EQ(FindListRecordMismatch(table, 0, 0, saved), 0u) << "257 and 1 share the low byte";
    GuestPtr<ListRecord>(table + 3 * kListRecordSize)->index = 8;
    EXPECT_EQ(FindListRecordMismatch(table, 0, 3, saved), 1u);
    EXPECT_EQ(FindListRecordMismatch(table, 3, 2, saved), 0u);
}

TEST_F(ListRecordsTest, TheOptionsChangedWord) {
    Store32(kOptionsChangedFlagAddress, 0);
    MarkOptionsChanged();
    EXPECT_EQ(GetOptionsChanged(), 1u);
    MarkOptionsChanged();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 1u);
    ClearOptionsChanged();
    EXPECT_EQ(GetOptionsChanged(), 0u);
}

TEST_F(ListRecordsTest, AnIndexOutsideTheListIsBroughtToTheNearerEnd) {
    guest::testing::LogCapture log("game");
    const GuestAddress values = Words({10, 11, 12, 13, 14});
    const GuestAddress texts =
        Words({PlaceString("a"), PlaceString("b"), PlaceString("c"), PlaceString("d"), PlaceString("e")});
    for (const auto& [index, expected] : {std::pair{5, 4}, {-1, 0}, {-200, 0}, {1000, 4}}) {
        GuestPtr<ListRecord> r = Record(4, index);
        r->valueSource = values;
        r->textTable = texts;
        GuestAddress target = Targets(r, 1);
        EXPECT_EQ(GetListRecordText(r.Address()), Load32(texts + 4 * expected)) << index;
        EXPECT_EQ(r->index, expected) << "written back";
        r->index = index;
        MoveListCursor(r.Address(), 0);
        EXPECT_EQ(r->index, expected);
        EXPECT_EQ(Load32(target), 10u + static_cast<uint32_t>(expected));
        EXPECT_EQ(Load32(kPreviousListIndexAddress), static_cast<uint32_t>(index));
    }
}

class ListRecordTextTest : public testing::MenuTest {};

TEST_F(ListRecordTextTest, NumberIdAndTableTexts) {
    g_listRecordImageData.numberFormat = PlaceString("#%d");
    GuestPtr<ListRecord> r(Alloc(sizeof(ListRecord), 8));
    r->lastIndex = 9;
    r->index = 3;
    r->flags = kListNumberText;
    r->textIdBase = testing::TextOf(1);
    const GuestAddress buffer = r.Address() + offsetof(ListRecord, numberText);
    EXPECT_EQ(GetListRecordText(r.Address()), buffer) << "the record's own buffer";
    EXPECT_EQ(ReadString(buffer), "#3");
    r->index = 7;
    GetListRecordText(r.Address());
    EXPECT_EQ(ReadString(buffer), "#7") << "the next call changes it";
    r->flags = 0;
    r->index = 2;
    EXPECT_EQ(ReadString(GetListRecordText(r.Address())), "Charlie") << "text id base + index";
    r->textIdBase = 0x01000000u;
    r->index = 0;
    EXPECT_EQ(GetListRecordText(r.Address()), 0u) << "an id whose low half is 0 has no text";
    r->textIdBase = 0;
    r->textTable = PlaceVtable({PlaceString("zero"), PlaceString("one")});
    r->index = 1;
    EXPECT_EQ(ReadString(GetListRecordText(r.Address())), "one");
    g_listRecordImageData = {};
}

}  // namespace
}  // namespace game::frontend
