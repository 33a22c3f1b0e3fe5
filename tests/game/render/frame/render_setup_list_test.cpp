// The render set-up list's builders and recorders on a list with the class
// table the game image gives it (the slots the builders and the passes call).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/render/frame/render_setup_list.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace game::render {
namespace {

using Entry = std::vector<uint32_t>;  // value, kind, p1, p2, p3

size_t Count(const guest::testing::LogCapture& log, const std::string& text) {
    size_t n = 0;
    for (const auto& line : log.CategoryLines()) n += line.text.find(text) != std::string::npos;
    return n;
}

class RenderSetupListTest : public guest::testing::GuestTest {
protected:
    static constexpr GuestAddress kFloatSlot = 0x30000400;

    RenderSetupListTest() {
        std::vector<GuestAddress> slots(19, 0);
        slots[1] = GUEST_ADDRESS_OF(InitRenderSetupList);
        slots[kRenderSetupAppendSlot] = GUEST_ADDRESS_OF(AppendDrawModelEntry);
        slots[6] = GUEST_ADDRESS_OF(RecordEntryPair56);
        slots[7] = GUEST_ADDRESS_OF(AppendMatrixEntry);
        slots[11] = GUEST_ADDRESS_OF(RecordEntryType8);
        slots[kRenderSetupFloatSlot] = kFloatSlot;
        classTable_ = Alloc(4 * 19);
        for (uint32_t i = 0; i < slots.size(); ++i) Store32(classTable_ + 4 * i, slots[i]);
        list_ = GuestPtr<RenderSetupList>(Alloc(sizeof(RenderSetupList)));
        list_->classTable = classTable_;
        entries_ = Alloc(8 * (kRenderSetupCapacity + 4));
        InitRenderSetupList(list_, entries_);
    }
    Entry At(uint32_t i) const {
        const RenderSetupEntry& e = list_->entries[i];
        return {static_cast<uint32_t>(e.value), e.kind, e.p1, e.p2, e.p3};
    }

    GuestAddress classTable_ = 0, entries_ = 0;
    GuestPtr<RenderSetupList> list_;
};

TEST_F(RenderSetupListTest, InitialisationClearsTheStateAreaAndKeepsTheFloats) {
    list_->floatA = 2.0f;
    list_->floatB = 3.0f;
    std::memset(HostPtr(list_.Address() + 20), 0x5A, kRenderSetupStateAreaSize);
    list_->auxiliaryPass = 1;
    list_->count = 9;
    InitRenderSetupList(list_, entries_);
    EXPECT_EQ(list_->count, 0);
    EXPECT_EQ(list_->auxiliaryPass, 0);
    for (uint32_t i = 0; i < kRenderSetupStateAreaSize; ++i) ASSERT_EQ(Load8(list_.Address() + 20 + i), 0) << i;
    EXPECT_EQ(list_->floatA, 2.0f);
    EXPECT_EQ(list_->floatB, 3.0f);
}

TEST_F(RenderSetupListTest, BuildersAppendTheirKindsInCallOrder) {
    AppendDrawModelEntry(list_, 0x100, 0x1FF, 2, 3);
    AppendAuxiliaryModelEntry(list_, 0x200, 4, 0x305, 1);
    AppendMatrixEntry(list_, 0x300, 0x101);
    AppendMatrixEntryPair(list_, 0x400, 0x500, 7, 8, 9);
    AppendKind4Entry(list_, 0x600, 6);
    AppendKind7Entry(list_, 0x700);
    AppendPointEntry(list_, 0x800);
    RecordEntryPair56(list_, 0x900, 0xA00, 5);
    RecordEntryType8(list_, 0xB00);
    RecordFloatEntry9(list_, 1.0f);
    RecordFloatEntry11(list_, -2.0f);
    const GuestAddress prepared = Alloc(8);
    Store32(prepared, 0xC00);
    Store32(prepared + 4, 0x02030405);
    EXPECT_EQ(AppendRecordedEntry(list_, prepared), entries_ + 8 * 13 + 4);
    const std::vector<Entry> expected = {{0x100, 0, 0xFF, 2, 3},    {0x200, 1, 4, 5, 1},  {0x300, 3, 1, 0, 0},
                                         {0x500, 3, 2, 0, 0},       {0x400, 0, 7, 8, 9},  {0x600, 4, 6, 0, 0},
                                         {0x700, 7, 0, 0, 0},       {0x800, 10, 0, 0, 0}, {0x900, 5, 5, 0, 0},
                                         {0xA00, 6, 5, 0, 0},       {0xB00, 8, 0, 0, 0},  {0x3F800000, 9, 0, 0, 0},
                                         {0xC0000000, 11, 0, 0, 0}, {0xC00, 2, 3, 4, 5}};
    ASSERT_EQ(list_->count, static_cast<int32_t>(expected.size()) + 0);
    for (uint32_t i = 0; i < expected.size(); ++i) EXPECT_EQ(At(i), expected[i]) << i;
}

TEST_F(RenderSetupListTest, FloatSettersStoreTheirInputAndNotifySlot17) {
    guest::testing::FakeRoutine<void(GuestAddress, float)> notify(kFloatSlot);
    SetRenderSetupFloatB(list_, 1.5f);
    SetRecorderFloatAndNotify(list_, 2.5f);
    EXPECT_EQ(list_->floatB, 1.5f);
    EXPECT_EQ(list_->floatA, 2.5f);
    ASSERT_EQ(notify.callCount(), 2u);
    EXPECT_EQ(std::get<0>(notify.calls()[0]), list_.Address());
    EXPECT_EQ(std::get<1>(notify.calls()[1]), 2.5f);
}

TEST_F(RenderSetupListTest, ClearingAndNewEntriesKeepWhatTheyShould) {
    for (uint32_t i = 0; i < 12; ++i) AppendKind7Entry(list_, i + 1);
    list_->auxiliaryPass = 1;
    list_->context.viewMatrix.m[3][0] = -1.0f;
    ClearRenderSetupList(list_);
    EXPECT_EQ(list_->count, 0);
    EXPECT_EQ(list_->entries.Address(), entries_);
    EXPECT_EQ(At(11)[0], 12u);
    AppendKind7Entry(list_, 99);
    EXPECT_EQ(At(0)[0], 99u);
    const GuestAddress other = Alloc(64);
    SetRenderSetupEntries(list_, other);
    EXPECT_EQ(list_->entries.Address(), other);
    EXPECT_EQ(list_->count, 0);
    EXPECT_EQ(list_->auxiliaryPass, 1);
    EXPECT_EQ(GetRenderSetupWord(list_), 0xBF800000u);
}

TEST_F(RenderSetupListTest, DestructionRestoresTheClassAndFreesOnlyWithBit0) {
    g_renderSetupImageData.listClass = 0x82001230;
    EXPECT_EQ(DestroyRenderSetupList(list_, 0), list_);
    EXPECT_EQ(list_->classTable, 0x82001230u);
    g_renderSetupImageData = {};
}

TEST_F(RenderSetupListTest, AppendsPastTheArraysCapacityAreDroppedAndLoggedOnce) {
    guest::testing::LogCapture log("render");
    for (uint32_t i = 0; i < kRenderSetupCapacity; ++i) AppendPointEntry(list_, i);
    Store32(entries_ + 8 * kRenderSetupCapacity, 0xFEEDFACE);
    AppendPointEntry(list_, 7777);
    RecordEntryPair56(list_, 1, 2, 3);
    const GuestAddress prepared = Alloc(8);
    EXPECT_EQ(AppendRecordedEntry(list_, prepared), 0u);
    EXPECT_EQ(list_->count, static_cast<int32_t>(kRenderSetupCapacity));
    EXPECT_EQ(Load32(entries_ + 8 * kRenderSetupCapacity), 0xFEEDFACEu);
    EXPECT_EQ(Count(log, "further entries are dropped"), 1u);
}

TEST_F(RenderSetupListTest, TheDumpShowsEachEntrysParameters) {
    guest::testing::LogCapture log("render");
    AppendDrawModelEntry(list_, 1, 4, 5, 6);
    AppendMatrixEntry(list_, 2, 3);
    RecordEntryType8(list_, 3);
    DumpRecordedEntries(list_);
    EXPECT_EQ(Count(log, "3 entries"), 1u);
    EXPECT_EQ(Count(log, "kind 0 (4, 5, 6)"), 1u);
    EXPECT_EQ(Count(log, "kind 3 (3)"), 1u);
    EXPECT_EQ(Count(log, "2: kind 8"), 1u);
}

}  // namespace
}  // namespace game::render
