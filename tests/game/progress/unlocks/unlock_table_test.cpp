// The unlock status table: states, packing, slot maps, queries, menu tests and
// the progress save's start.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/fight/records/character_info.h"
#include "game/flow/match/character_tables.h"
#include "game/framework/task.h"
#include "game/frontend/pages/character_tables.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/match_progress.h"
#include "game/progress/menu_availability.h"
#include "game/progress/slot_maps.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/character_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/variant_table.h"

namespace game::progress {
namespace {

using guest::testing::FakeRoutine;

class UnlockTableTest : public guest::testing::GuestTest {
protected:
    UnlockTableTest() {
        ClearStatusTable();
        Progress()->progressChanged = 0;
        // Roster: index i holds code 1 + i (code 24 at index 23, 25 at 24).
        for (int32_t i = 0; i < flow::kRosterSize; ++i)
            Store16(flow::kCharacterCodeTableAddress + 2 * i, static_cast<uint16_t>(1 + i));
        SetAllAvailable(1);
        MakeTaskManager(false);
    }
    ~UnlockTableTest() override { g_unlockImageData = {}; }

    // A task manager of a few nodes; with `exhausted` every node is taken.
    void MakeTaskManager(bool exhausted) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(block, 0, 8);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        if (exhausted)
            while (framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0)) {}
    }

    void SetSlot(int32_t slot, int8_t value) {
        StatusTable()->slots[slot] = value;
        PackStatusTable();
    }

    // Every character's availability byte, in every column.
    static void SetAllAvailable(int8_t value) {
        for (int32_t id = 0; id < fight::kAvailabilityRows; ++id) fight::testing::SetCharacterAvailability(id, value);
    }
    // The achievements awarded since the last call.
    std::vector<int32_t> Awarded() {
        std::vector<int32_t> ids;
        for (int32_t id = 1; id <= kAchievementCount; ++id) {
            if (Load8(kAwardStatesAddress + id) != kNotAwarded) ids.push_back(id);
            Store8(kAwardStatesAddress + id, kNotAwarded);
        }
        return ids;
    }
};

TEST_F(UnlockTableTest, AFreshTableReadsLockedAndNoSlotReadsSeen) {
    for (int32_t s : {0, 87, 88, 287, 288, 308}) EXPECT_EQ(GetSlotStatus(s, 0), kLocked) << s;
    EXPECT_EQ(GetSlotStatus(-1, 0), kSeen);
    EXPECT_EQ(GetSlotStatus(-1, 1), kSeen);
}

TEST_F(UnlockTableTest, AdvanceMovesThroughTheStatesAndStopsAtSeen) {
    struct Step {
        int32_t expect;
        bool changed;
    };
    for (Step step : {Step{1, true}, Step{2, true}, Step{3, true}, Step{3, false}}) {
        Progress()->progressChanged = 0;
        StatusTable()->packedImage[26] = 0xFF;  // shows whether the image is rebuilt
        SetSlotStatus(105, -1);                 // slot 105 holds achievement 17 when it changes
        EXPECT_EQ(GetSlotStatus(105, 1), step.expect);
        EXPECT_EQ(Progress()->progressChanged == 1, step.changed);
        EXPECT_EQ(Awarded(), step.changed ? std::vector<int32_t>{17} : std::vector<int32_t>{});
        EXPECT_EQ(StatusTable()->packedImage[26], static_cast<uint8_t>(step.expect << 2));
    }
}

TEST_F(UnlockTableTest, PendingReadsLockedUnlessRaw) {
    SetSlot(40, 1);
    EXPECT_EQ(GetSlotStatus(40, 0), 0);
    EXPECT_EQ(GetSlotStatus(40, 1), 1);
}

TEST_F(UnlockTableTest, StoringTheSameValueChangesNothingButThePackedImage) {
    SetSlot(12, 2);
    StatusTable()->packedImage[3] = 0;
    SetSlotStatus(12, 2);
    EXPECT_EQ(Progress()->progressChanged, 0);
    EXPECT_EQ(StatusTable()->packedImage[3], 2u);
}

TEST_F(UnlockTableTest, AChangeTestsTheAchievementsOfItsRange) {
    // Slot 7 completes the special characters (2); 95 is one of achievement
    // 17's slots; 106 one of 18's; 88 completes the items (24) once the other
    // 199 are set; 8 and 288 hold none.
    for (int32_t s = 0; s < 7; ++s) SetSlot(s, 2);
    for (int32_t s = 89; s <= 287; ++s) SetSlot(s, 1);
    Awarded();
    struct Case {
        int32_t slot;
        std::vector<int32_t> awarded;
    };
    for (const Case& c : {Case{7, {2}}, Case{8, {}}, Case{95, {17}}, Case{106, {18}}, Case{288, {}}, Case{88, {24}}}) {
        if (c.slot >= 89 && c.slot <= 287) SetSlot(c.slot, 0);
        SetSlotStatus(c.slot, -1);
        EXPECT_EQ(Awarded(), c.awarded) << c.slot;
    }
    // Slot 88 changing while another item slot is still 0 awards nothing.
    SetSlot(200, 0);
    SetSlotStatus(88, -1);
    EXPECT_EQ(Awarded(), std::vector<int32_t>{});
}

TEST_F(UnlockTableTest, SlotsOutsideTheTableAreNoSlot) {
    SetSlotStatus(309, 2);
    SetSlotStatus(-5, 2);
    EXPECT_EQ(StatusTable()->slots[309], 0);
    EXPECT_EQ(GetSlotStatus(400, 0), kSeen);
    EXPECT_EQ(Progress()->progressChanged, 0);
}

TEST_F(UnlockTableTest, PackThenUnpackRestoresEverySlot) {
    for (int32_t s = 0; s < kStatusSlotCount; ++s) StatusTable()->slots[s] = static_cast<int8_t>((s * 7 + 3) % 4);
    PackStatusTable();
    std::vector<int8_t> before(StatusTable()->slots, StatusTable()->slots + kStatusSlotCount);
    for (int32_t s = 0; s < kStatusSlotCount; ++s) StatusTable()->slots[s] = 0;
    UnpackStatusTable();
    EXPECT_EQ(std::vector<int8_t>(StatusTable()->slots, StatusTable()->slots + kStatusSlotCount), before);
    // Slot 4k sits in bits 0-1 of byte k.
    StatusTable()->packedImage[0] = 0b11100100;
    UnpackStatusTable();
    EXPECT_EQ(StatusTable()->slots[0], 0);
    EXPECT_EQ(StatusTable()->slots[1], 1);
    EXPECT_EQ(StatusTable()->slots[2], 2);
    EXPECT_EQ(StatusTable()->slots[3], 3);
}

TEST_F(UnlockTableTest, ClearKeepsTheSpareBytesAndClearsTheCounters) {
    StatusTable()->slots[310] = 3;
    StatusTable()->slots[100] = 2;
    StatusTable()->progressCounters[21] = 9;
    ClearStatusTable();
    EXPECT_EQ(StatusTable()->slots[310], 3);
    EXPECT_EQ(StatusTable()->slots[100], 0);
    EXPECT_EQ(StatusTable()->progressCounters[21], 0);
}

TEST_F(UnlockTableTest, CountsAndTheCyclicSearch) {
    SetSlot(0, 2);
    SetSlot(87, 3);
    SetSlot(50, 1);
    SetSlot(100, 2);
    EXPECT_EQ(CountUnlockedEntrySlots(), 2);
    EXPECT_EQ(CountUnlockedContentSlots(), 3);
    EXPECT_EQ(FindNextUnlockedEntrySlot(87, 1), 0);
    EXPECT_EQ(FindNextUnlockedEntrySlot(0, -1), 87);
    EXPECT_EQ(FindNextUnlockedEntrySlot(40, 1), 87);  // the pending 50 is skipped
}

TEST_F(UnlockTableTest, TheSearchEndsWhenNothingIsUnlocked) {
    EXPECT_EQ(FindNextUnlockedEntrySlot(10, 1), 10);
    EXPECT_EQ(FindNextUnlockedEntrySlot(10, 0), 10);
}

TEST_F(UnlockTableTest, ProgressSaveStartsOnlyAfterAChange) {
    MakeTaskManager(false);
    Store8(kProgressSaveResultAddress, 255);
    SaveProgressIfChanged();
    EXPECT_EQ(Load8(kProgressSaveResultAddress), 1u);
    EXPECT_EQ(framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0)->next.Address(), 0u);
    EXPECT_EQ(IsProgressSaveRunning(), 0);
}

TEST_F(UnlockTableTest, AChangeStartsASaveJobThatReportsThroughTheResultByte) {
    MakeTaskManager(false);
    auto parent = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
    framework::Scheduler()->current = parent;
    MarkProgressChanged();
    SaveProgressIfChanged();
    GuestPtr<StorageJob> job(parent->next.Address());
    ASSERT_NE(job.Address(), 0u);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(job.Address())->parent.Address(), parent.Address());
    EXPECT_EQ(job->header.descriptor.Address(), image::kStorageJobDescriptor);
    EXPECT_EQ(job->kind, kStorageJobSave);
    EXPECT_EQ(job->doneByte, kProgressSaveResultAddress);
    EXPECT_EQ(Load8(kProgressSaveResultAddress), 0u);
    EXPECT_EQ(IsProgressSaveRunning(), 1);
    EXPECT_EQ(Progress()->progressChanged, 0);
}

TEST_F(UnlockTableTest, WithNoTaskNodeTheChangeIsKeptAndNobodyWaits) {
    MakeTaskManager(true);
    MarkProgressChanged();
    SaveProgressIfChanged();
    EXPECT_EQ(Load8(kProgressSaveResultAddress), 1u);
    EXPECT_EQ(Progress()->progressChanged, 1);
    ClearProgressChanged();
    EXPECT_EQ(Progress()->progressChanged, 0);
}

// ---- maps ----------------------------------------------------------------------------

TEST_F(UnlockTableTest, SpecialCharactersMapToTheFirstEightSlots) {
    const int32_t codes[8] = {6, 2, 15, 24, 20, 30, 31, 32};
    for (int32_t i = 0; i < 8; ++i) {
        SetCharacterUnlockStatus(codes[i], 2);
        EXPECT_EQ(StatusTable()->slots[i], 2) << codes[i];
        EXPECT_EQ(GetCharacterUnlockStatus(codes[i]), 2);
    }
    EXPECT_EQ(GetCharacterUnlockStatus(1), kSeen);
    Progress()->progressChanged = 0;
    SetCharacterUnlockStatus(1, -1);
    EXPECT_EQ(Progress()->progressChanged, 0);
}

TEST_F(UnlockTableTest, ItemSlotsAndTheirDecoding) {
    EXPECT_EQ(MapCharacterItemToSlot(1, 2), 88);
    EXPECT_EQ(MapCharacterItemToSlot(20, 11), 86 + 10 * 18 + 11);  // one index lower
    EXPECT_EQ(MapCharacterItemToSlot(19, 5), kNoSlot);
    EXPECT_EQ(MapCharacterItemToSlot(24, 5), kNoSlot);
    EXPECT_EQ(GetMappedSlotStatus(1, 1), kSeen);
    EXPECT_EQ(GetMappedSlotStatus(1, 12), kSeen);
    EXPECT_EQ(MapCharacterItemToSlot(99, 5), kNoSlot);  // an absent code
    SetAllAvailable(0);
    EXPECT_EQ(MapCharacterItemToSlot(1, 2), kNoSlot);

    guest::GuestStackFrame frame(8);
    auto code = frame.Alloc<be<int32_t>>();
    auto item = frame.Alloc<be<int32_t>>();
    DecodeItemIdToCharacter(87, code, item);
    EXPECT_EQ(int32_t{*code}, 0);
    EXPECT_EQ(int32_t{*item}, 0);
    DecodeItemIdToCharacter(88, code, item);
    EXPECT_EQ(int32_t{*code}, 1);
    EXPECT_EQ(int32_t{*item}, 2);
    DecodeItemIdToCharacter(88 + 10 * 23 - 1, code, item);  // index 22 holds code 23
    EXPECT_EQ(int32_t{*code}, 23);
    EXPECT_EQ(int32_t{*item}, 11);
}

TEST_F(UnlockTableTest, MenuItemsAreEightBit) {
    SetSlot(83, 2);
    EXPECT_EQ(GetMenuItemStatus(12), 2);
    EXPECT_EQ(GetMenuItemStatus(268), 2);
    EXPECT_EQ(GetMenuItemStatus(11), kSeen);
    SetMenuItemStatus(16, 3);
    EXPECT_EQ(StatusTable()->slots[87], 3);
}

TEST_F(UnlockTableTest, OptionMap) {
    struct Case {
        int32_t id, sub, extra, special, slot;
    };
    for (Case c : {Case{5, 0, 0, 11, 80}, Case{1, 0, 0, 30, 73}, Case{1, 0, 0, 31, 77}, Case{1, 0, 1, 7, kNoSlot},
                   Case{1, 0, 1, 0, 62}, Case{1, 0, 0, 0, kNoSlot}, Case{2, 5, 1, 0, 65}, Case{2, 7, 1, 0, kNoSlot},
                   Case{3, 0, 1, 0, 63}, Case{4, 0, 1, 0, 70}, Case{5, 0, 1, 0, 71}, Case{6, 9, 0, 0, 68},
                   Case{7, 0, 1, 0, 72}, Case{10, 0, 0, 0, 76}, Case{8, 0, 1, 0, kNoSlot}}) {
        EXPECT_EQ(MapOptionToSlot(c.id, c.sub, c.extra, c.special), c.slot) << c.id << "/" << c.sub;
    }
}

TEST_F(UnlockTableTest, StatusByKindAggregates) {
    struct Case {
        int8_t a, b, c;
        int32_t expect;
    };
    for (Case k : {Case{3, 2, 0, 2}, Case{3, 0, 1, 3}, Case{0, 0, 1, 1}}) {
        SetSlot(64, k.a);
        SetSlot(65, k.b);
        SetSlot(66, k.c);
        EXPECT_EQ(GetCharacterStatusByKind(2, 0, 1, 0), k.expect);
    }
    EXPECT_EQ(GetCharacterStatusByKind(1, 0, 0, 0), kSeen);
    SetSlot(62, 1);
    EXPECT_EQ(GetCharacterStatusByKind(1, 0, 1, 0), 1);  // raw
    SetSlot(68, 2);
    EXPECT_EQ(GetCharacterStatusByKind(6, 9, 0, 0), 2);
    EXPECT_EQ(AggregateSlotRange(5, 4), 0);
}

TEST_F(UnlockTableTest, EntryTablesAndTheAvailabilityGate) {
    int16_t table[34];
    for (int i = 0; i < 34; ++i) table[i] = -1;
    table[3] = 40;
    table[33] = 41;
    GuestAddress at = Alloc(68);
    for (int i = 0; i < 34; ++i) Store16(at + 2 * i, static_cast<uint16_t>(table[i]));
    g_unlockImageData.entrySlotTableA = at;
    g_unlockImageData.entrySlotTableB = at;
    SetSlot(40, 2);
    SetSlot(41, 3);
    EXPECT_EQ(GetCharacterEntryStatusA(3), 2);
    EXPECT_EQ(GetCharacterEntryStatusB(40), 3);  // ids above 33 read entry 33
    EXPECT_EQ(GetCharacterEntryStatusB(4), kSeen);
    SetAllAvailable(0);
    EXPECT_EQ(GetCharacterEntryStatusA(3), 0);
    EXPECT_EQ(GetCharacterEntryStatusB(3), 2);
}

TEST_F(UnlockTableTest, EntryByIndexFollowsTheEntryCount) {
    GuestPtr<fight::CharacterInfoRecord> record(fight::kCharacterInfoTableAddress + sizeof(fight::CharacterInfoRecord));
    record->present = 1;
    record->entryCount = 2;
    SetSlot(21, 2);
    EXPECT_EQ(GetEntryStatusByIndex(1, 2), 0);
    record->entryCount = 3;
    EXPECT_EQ(GetEntryStatusByIndex(1, 2), 2);
    EXPECT_EQ(GetEntryStatusByIndex(1, 0), kSeen);
    EXPECT_EQ(GetEntryStatusByIndex(1, 1), kSeen);
    SetEntryStatusByIndex(1, 2, 3);
    EXPECT_EQ(StatusTable()->slots[21], 3);
}

// The match start books a human player's character through these setters by
// their console addresses, with -1: one step on (0 to 1, 1 to 2, 2 to 3, 3 stays).
TEST_F(UnlockTableTest, TheBookingsReachTheSettersByAddressAndMoveASlotOneStep) {
    GuestPtr<fight::CharacterInfoRecord> record(fight::kCharacterInfoTableAddress + sizeof(fight::CharacterInfoRecord));
    record->present = 1;
    record->entryCount = 3;
    GuestAddress tables = Alloc(2 * 68);
    for (int i = 0; i < 68; ++i) Store16(tables + 2 * i, 0xFFFF);
    Store16(tables + 2 * 9, 44);       // table A: character 9 books slot 44
    Store16(tables + 68 + 2 * 9, 45);  // table B: slot 45
    g_unlockImageData.entrySlotTableA = tables;
    g_unlockImageData.entrySlotTableB = tables + 68;
    struct Case {
        const char* name;
        int32_t slot;
        std::function<void()> book;
    };
    const Case cases[] = {
        {"special character 6", 0, [] { CallGuest<void>(0x821DDFB0, int32_t{6}, int32_t{-1}); }},
        {"look 2 of character 1", 21, [] { CallGuest<void>(0x821DE040, int32_t{1}, int32_t{2}, int32_t{-1}); }},
        {"mode 9 entry", 44, [] { CallGuest<void>(0x821DE080, int32_t{9}, int32_t{-1}); }},
        {"mode 15 entry", 45, [] { CallGuest<void>(0x821DE0A0, int32_t{9}, int32_t{-1}); }},
    };
    EXPECT_EQ(GUEST_ADDRESS_OF(SetCharacterUnlockStatus), 0x821DDFB0u);
    EXPECT_EQ(GUEST_ADDRESS_OF(SetEntryStatusByIndex), 0x821DE040u);
    EXPECT_EQ(GUEST_ADDRESS_OF(SetCharacterEntryStatusA), 0x821DE080u);
    EXPECT_EQ(GUEST_ADDRESS_OF(SetCharacterEntryStatusB), 0x821DE0A0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int8_t expected : {int8_t{1}, int8_t{2}, int8_t{3}, int8_t{3}}) {
            c.book();
            EXPECT_EQ(StatusTable()->slots[c.slot], expected);
        }
    }
    // What has no slot books nothing: a look at or past the character's
    // count, an ordinary character, a character without an entry.
    ClearStatusTable();
    CallGuest<void>(0x821DE040, int32_t{1}, int32_t{3}, int32_t{-1});
    CallGuest<void>(0x821DDFB0, int32_t{1}, int32_t{-1});
    CallGuest<void>(0x821DE080, int32_t{8}, int32_t{-1});
    CallGuest<void>(0x821DE0A0, int32_t{8}, int32_t{-1});
    for (int32_t slot = 0; slot < kStatusSlotCount; ++slot) EXPECT_EQ(StatusTable()->slots[slot], 0) << slot;
}

TEST_F(UnlockTableTest, CharacterSlotsAndAnAbsentCode) {
    SetCharacterCodeStatus(3, 2);
    EXPECT_EQ(StatusTable()->slots[288 + 2], 2);
    EXPECT_EQ(GetCharacterCodeStatus(3), 2);
    // An absent code has no slot (the console fell on 287).
    SetCharacterCodeStatus(99, 2);
    EXPECT_EQ(StatusTable()->slots[287], 0);
    EXPECT_EQ(GetCharacterCodeStatus(99), kSeen);
}

// ---- menu tests --------------------------------------------------------------------------

TEST_F(UnlockTableTest, NewFirstAndSeenFirst) {
    struct Case {
        int8_t a, b, c;
        int32_t newFirst, seenFirst;
    };
    for (Case k : {Case{0, 2, 3, 2, 3}, Case{1, 0, 0, 1, 1}, Case{3, 0, 0, 3, 3}, Case{0, 0, 0, 0, 0}}) {
        SetSlot(64, k.a);
        SetSlot(65, k.b);
        SetSlot(66, k.c);
        EXPECT_EQ(OptionTwoNewFirst(), k.newFirst);
        EXPECT_EQ(OptionTwoSeenFirst(), k.seenFirst);
    }
    SetSlot(73, 1);
    EXPECT_EQ(SlotSeventyThreeAvailable(), 0);
}

TEST_F(UnlockTableTest, TheLoopTestsAndTheNamedRecordTests) {
    int16_t table[34];
    GuestAddress at = Alloc(68);
    for (int i = 0; i < 34; ++i) Store16(at + 2 * i, static_cast<uint16_t>(i == 5 ? 30 : -1));
    (void)table;
    g_unlockImageData.entrySlotTableA = at;
    // Every id without a slot answers 3: the loop gives 3 at once.
    EXPECT_EQ(CharacterEntriesASeenFirst(), kSeen);
    for (int i = 0; i < 34; ++i) Store16(at + 2 * i, 30);
    SetSlot(30, 1);
    EXPECT_EQ(CharacterEntriesASeenFirst(), 0);
    SetSlot(30, 2);
    EXPECT_EQ(CharacterEntriesASeenFirst(), 2);

    FakeRoutine named(&frontend::IsSettingsTagSet);
    named.Returns(0);
    EXPECT_EQ(AvailableUnlessNamedRecord(), kSeen);
    EXPECT_EQ(AvailableForNamedRecord(), 0);
    named.Returns(1);
    EXPECT_EQ(AvailableUnlessNamedRecord(), 0);
    EXPECT_EQ(AvailableForNamedRecord(), kSeen);
}

TEST_F(UnlockTableTest, AnyOptionSeenFirstStopsAtTheFirstSeen) {
    SetSlot(62, 3);
    SetSlot(70, 2);
    EXPECT_EQ(AnyOptionSeenFirst(), kSeen);
    SetSlot(62, 0);
    EXPECT_EQ(AnyOptionSeenFirst(), 2);
}

// ---- entry descriptors ----------------------------------------------------------------

TEST_F(UnlockTableTest, EntryDescriptorsBySlot) {
    // The front end's variant table names the item: character 1 (the code of
    // index 0) has slot 4, so its variant 2 is name 0x0300001A + 4 * 12 + 2.
    guest::testing::VariantTableFixture variants([this](uint32_t size) { return Alloc(size, 16); });
    variants.SetSlot(1, 4);
    EXPECT_EQ(GetUnlockEntry(87).Address(), kUnlockEntryTableAddress + 8 * 87);
    auto item = GetUnlockEntry(88);
    EXPECT_EQ(item.Address(), kUnlockStatusTableAddress + offsetof(UnlockStatusTable, scratchEntry));
    EXPECT_EQ(item->kind, 8);
    EXPECT_EQ(item->textId, 0x0300001A + 4 * 12 + 2);

    g_unlockImageData.characterNameFormat = PlaceString("Fighter %u");
    Store32(flow::kCharacterInfoWordAddress + flow::kCharacterInfoRecordSize * 1, 77);
    auto character = GetUnlockEntry(288);
    EXPECT_EQ(character->kind, 9);
    EXPECT_EQ(character->textId, -1);
    EXPECT_STREQ(StatusTable()->nameBuffer, "Fighter 77");
}

TEST_F(UnlockTableTest, AMessageOfAKindOutsideOneToEightKeepsThePreviousOne) {
    std::strcpy(StatusTable()->messageBuffer, "before");
    UnlockEntry entry{};
    entry.kind = 9;
    entry.textId = -1;
    GuestAddress at = Place(entry);
    GuestAddress message = FormatUnlockMessage(288, GuestPtr<UnlockEntry>(at), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(message)), "before");
}

// ---- match results ---------------------------------------------------------------------

class MatchProgressTest : public UnlockTableTest {
protected:
    MatchProgressTest() {
        fighter_ = Alloc(sizeof(fight::FighterRecord));
        GuestPtr<flow::GameState>(flow::kGameStateAddress)->controllingPlayer = fighter_;
        g_unlockImageData.fighterResultCountOffset = 0x400;
    }
    void Match(int16_t mode, int32_t variant, int32_t sub, uint8_t result) {
        GuestPtr<flow::GameState>(flow::kGameStateAddress)->gameMode = mode;
        Progress()->modeVariant = variant;
        Progress()->subMode = sub;
        Progress()->modeResult = result;
        ArmMatchProgress();
        CountMatchProgress();
        EXPECT_EQ(Progress()->matchProgressArmed, 0);
    }
    uint8_t Counter(int i) { return StatusTable()->progressCounters[i]; }
    GuestAddress fighter_ = 0;
};

TEST_F(MatchProgressTest, AnUnarmedMatchCountsNothing) {
    GuestPtr<flow::GameState>(flow::kGameStateAddress)->gameMode = 1;
    Progress()->modeResult = 5;
    CountMatchProgress();
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 0);
}

// An abandoned match is disarmed through the routine the scene flow reaches by
// address: its counting afterwards changes nothing.
TEST_F(MatchProgressTest, ADisarmedMatchCountsNothing) {
    GuestPtr<flow::GameState>(flow::kGameStateAddress)->gameMode = 1;
    Progress()->modeVariant = 0;
    Progress()->subMode = 0;
    Progress()->modeResult = 5;
    CallGuest<void>(GUEST_ADDRESS_OF(ArmMatchProgress));
    EXPECT_EQ(Progress()->matchProgressArmed, 1);
    CallGuest<void>(GUEST_ADDRESS_OF(DisarmMatchProgress));
    EXPECT_EQ(Progress()->matchProgressArmed, 0);
    CountMatchProgress();
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 0);
    EXPECT_EQ(StatusTable()->slots[62], 0);
    CallGuest<void>(GUEST_ADDRESS_OF(DisarmMatchProgress));  // disarming twice is harmless
    EXPECT_EQ(Progress()->matchProgressArmed, 0);
}

TEST_F(MatchProgressTest, ModeOneEarnsOnTheTenthPlayOrAtOnceWithTheCountedResult) {
    for (int i = 0; i < 9; ++i) Match(1, 0, 0, 0);
    EXPECT_EQ(StatusTable()->slots[62], 0);
    Match(1, 0, 0, 0);
    EXPECT_EQ(StatusTable()->slots[62], 1);
    ClearStatusTable();
    Match(1, 0, 0, 5);
    EXPECT_EQ(StatusTable()->slots[62], 1);
    EXPECT_EQ(Counter(1), 1);
}

TEST_F(MatchProgressTest, APlayCounterStopsAtAHundred) {
    StatusTable()->progressCounters[4] = 100;
    Match(2, 0, 0, 0);
    EXPECT_EQ(Counter(4), 100);
}

TEST_F(MatchProgressTest, ThePreconditionOfModeTwoCourses) {
    SetSlot(0, 1);
    SetSlot(1, 3);
    Match(2, 1, 4, 5);
    EXPECT_EQ(Counter(6), 0);
    EXPECT_EQ(Counter(7), 0);
    SetSlot(0, 2);
    Match(2, 1, 4, 5);
    EXPECT_EQ(Counter(6), 1);
    EXPECT_EQ(StatusTable()->slots[65], 1);
    Match(2, 1, 7, 5);  // no rule: nothing counted
    EXPECT_EQ(Counter(6), 1);
}

TEST_F(MatchProgressTest, FighterCountRules) {
    struct Case {
        int32_t sub;
        int16_t count;
        int32_t slot;
        int8_t expect;
        int playCounter;
    };
    for (Case c : {Case{10, 29, 80, 0, 17}, Case{10, 30, 80, 1, 17}, Case{8, 19, 68, 0, 14}, Case{9, 20, 69, 1, 16}}) {
        ClearStatusTable();
        Store16(fighter_ + 0x400, static_cast<uint16_t>(c.count));
        Match(6, 1, c.sub, 5);
        EXPECT_EQ(Counter(c.playCounter), 1) << c.sub;
        EXPECT_EQ(StatusTable()->slots[c.slot], c.expect) << c.sub << "/" << c.count;
    }
}

TEST_F(MatchProgressTest, ACountedModeOneMatchUnlocksThePlayersCharacter) {
    GuestAddress table = Alloc(68);
    for (int i = 0; i < 34; ++i) Store16(table + 2 * i, static_cast<uint16_t>(i == 3 ? 24 : -1));
    g_unlockImageData.entrySlotTableB = table;
    GuestPtr<fight::FighterRecord>(fighter_)->characterId = 3;
    Match(1, 0, 0, 5);
    EXPECT_EQ(StatusTable()->slots[24], 1);       // the entry slot advances to pending
    EXPECT_EQ(StatusTable()->slots[288 + 2], 2);  // code 3 is index 2: straight to new
    // A code the roster lacks reaches no slot (the console fell on 287).
    GuestPtr<fight::FighterRecord>(fighter_)->characterId = 99;
    Match(1, 0, 0, 5);
    EXPECT_EQ(StatusTable()->slots[287], 0);
}

}  // namespace
}  // namespace game::progress
