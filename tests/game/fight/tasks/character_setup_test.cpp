// Character set-up and availability: the availability tables and their unlock
// gate, the walk to the next available character, entry counts, the look
// setters and the select step of the next match.
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/records/fighter_life.h"
#include "game/fight/tasks/character_setup.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/flow/match/character_tables.h"
#include "game/framework/task.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/character_tables.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::fight::testing::PlaceCharacterInfo;
using game::fight::testing::SetCharacterAvailability;
using guest::testing::FakeRoutine;

namespace {

constexpr int32_t kSpecialCode = 15;  // a character with an unlock status slot

class CharacterSetupTest : public FighterTest {
protected:
    CharacterSetupTest() {
        // The roster ring: index i holds code 1 + i.
        for (int32_t i = 0; i < flow::kRosterSize; ++i)
            Store16(flow::kCharacterCodeTableAddress + 2 * i, static_cast<uint16_t>(1 + i));
        // The part update is not blocked: memory mode, phase and scene state
        // are ordinary and both fighters have a part draw task.
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->mainDisplayTask = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode)));
            f->secondDisplayTask = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode)));
        }
        flow::GetModeControl()->currentMode = 7;
        flow::GetGameState()->sceneState = 2;
    }
    ~CharacterSetupTest() override { progress::g_unlockImageData = {}; }

    // Blocks the part update: the fighter has no part draw task.
    void BlockPartUpdate(GuestPtr<FighterRecord> f) { f->secondDisplayTask = GuestPtr<framework::TaskNode>(); }

    FakeRoutine<decltype(game::flow::ChooseBorrowedCharacter)> borrow_{&game::flow::ChooseBorrowedCharacter};
};

// ---- availability -----------------------------------------------------------------------

TEST_F(CharacterSetupTest, AvailabilityByTableColumnAndUnlockGate) {
    // Sentinel bytes: the primary table answers 5, the alternate 7 (negative
    // bytes are answered as they stand).
    for (int32_t id : {3, kSpecialCode, 32}) {
        for (int32_t c = 0; c < kAvailabilityColumns; ++c) {
            Store8(kAvailabilityTableAddress + 6 * id + c, 5);
            Store8(kAlternateAvailabilityTableAddress + 6 * id + c, c == 5 ? 0xF9 : 7);
        }
    }
    Store8(kAvailabilityTableAddress + 6 * 33, 9);        // the byte after the table's last row
    progress::SetCharacterUnlockStatus(kSpecialCode, 1);  // earned, not yet announced: reads as locked
    struct Case {
        uint8_t primary;
        int32_t id, column, skip;
        int32_t expected;
    } cases[] = {
        {1, 3, 0, 0, 5},
        {0, 3, 0, 0, 7},  // the switch picks the alternate table
        {0, 3, 5, 0, -7},
        {1, 3, 2, 0, 5},  // an ordinary character passes the unlock gate
        {1, kSpecialCode, 2, 0, 0},
        {1, kSpecialCode, 2, 1, 5},  // skip bypasses the gate
        {1, kSpecialCode, 1, 0, 0},
        {1, kSpecialCode, 3, 0, 0},
        {1, kSpecialCode, 0, 0, 5},  // columns 0, 4 and 5 are never gated
        {1, kSpecialCode, 4, 0, 5},
        {1, kSpecialCode, 5, 0, 5},
        {1, 32, 0, 0, 5},
        {1, 33, 0, 0, 0},  // past the table
        {1, 5, 6, 0, 0},
        {1, -1, 0, 0, 0},  // before the table: unavailable
        {1, 3, -1, 0, 0},
        {1, -200, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.id << "/" << c.column << " skip " << c.skip << " table " << int{c.primary});
        Store8(flow::kAvailabilitySwitchAddress, c.primary);
        EXPECT_EQ(IsVariantAvailable(c.id, c.column, c.skip), c.expected);
    }
    progress::SetCharacterUnlockStatus(kSpecialCode, 2);
    Store8(flow::kAvailabilitySwitchAddress, 1);
    EXPECT_EQ(IsVariantAvailable(kSpecialCode, 2, 0), 5);
}

TEST_F(CharacterSetupTest, SmallCharacterTests) {
    Store8(kCharacterAltVoiceTableAddress + 0, 4);
    Store8(kCharacterAltVoiceTableAddress + 32, 0xFE);
    Store8(kCharacterAltVoiceTableAddress + 33, 6);
    struct Case {
        int32_t value;
        int32_t a, b, atLeast30, sound;
    } cases[] = {
        {-1, 0, 0, 0, 0}, {0, 0, 0, 0, 4},  {15, 1, 0, 0, 0}, {19, 0, 1, 0, 0},  {20, 1, 0, 0, 0},
        {24, 1, 1, 0, 0}, {29, 0, 0, 0, 0}, {30, 0, 0, 1, 0}, {32, 0, 0, 1, -2}, {33, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IsSpecialCharacterA(c.value), c.a);
        EXPECT_EQ(IsSpecialCharacterB(c.value), c.b);
        EXPECT_EQ(IsAtLeast30(c.value), c.atLeast30);
        EXPECT_EQ(GetCharacterSoundByte(c.value), c.sound);
    }
    EXPECT_EQ(IsAtLeast30(-100), 0);
}

// The walk starts after the given code and wraps at the ring's end. Modes 1 and
// 2 want selection class 0 or 1 for one turn; the second turn takes any
// available character; with nothing available the answer is -1 after two turns.
TEST_F(CharacterSetupTest, NextAvailableCharacterByModeAndTurn) {
    for (int32_t id = 1; id <= 25; ++id) PlaceCharacterInfo(id, 1, id == 4 ? 1 : 0);
    SetCharacterAvailability(2, 1);
    SetCharacterAvailability(4, 1);
    SetCharacterAvailability(9, 1);
    struct Case {
        int32_t code, mode, column;
        int32_t expected;
    } cases[] = {
        {1, 0, 0, 2},  {2, 0, 0, 4}, {4, 0, 0, 9}, {9, 0, 0, 2},  // wraps past the ring's end
        {1, 1, 0, 2},                                             // class 0
        {2, 1, 0, 9},                                             // 4 has class 1
        {1, 2, 0, 4},                                             // class 1
        {4, 2, 0, 4},                                             // itself, one full turn later
        {99, 0, 0, 2},                                            // an unknown code starts at the ring's start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " mode " << c.mode);
        EXPECT_EQ(FindNextAvailableCharacter(c.code, c.mode, c.column), c.expected);
    }
    // No class-1 character available: the second turn accepts any available one.
    SetCharacterAvailability(4, 0);
    EXPECT_EQ(FindNextAvailableCharacter(1, 2, 0), 2);
    // A code without an info record has no class.
    GuestPtr<CharacterInfoRecord>(kCharacterInfoTableAddress + 248 * 2)->present = 0;
    EXPECT_EQ(FindNextAvailableCharacter(1, 1, 0), 9);
    EXPECT_EQ(FindNextAvailableCharacter(1, 0, 0), 2);
}

TEST_F(CharacterSetupTest, NextAvailableCharacterEndsWhenNothingQualifies) {
    // The console walked the ring for ever; two turns (50 candidates) answer -1.
    for (int32_t mode : {0, 1, 2}) EXPECT_EQ(FindNextAvailableCharacter(3, mode, 0), -1) << mode;
    SetCharacterAvailability(6, 1);
    EXPECT_EQ(FindNextAvailableCharacter(3, 0, 5), 6);
    EXPECT_EQ(FindNextAvailableCharacter(3, 0, 6), -1);  // a column past the table
}

TEST_F(CharacterSetupTest, ColumnThreeAlsoNeedsTheEntryUnlocked) {
    SetCharacterAvailability(3, 1);
    SetCharacterAvailability(5, 1);
    const GuestAddress slots = Alloc(68);
    for (int32_t id = 0; id < 34; ++id) Store16(slots + 2 * id, static_cast<uint16_t>(id == 3 ? 40 : -1));
    progress::g_unlockImageData.entrySlotTableA = slots;
    progress::SetCharacterEntryStatusA(3, 1);  // pending: reads as locked
    EXPECT_EQ(FindNextAvailableCharacter(1, 0, 3), 5);
    EXPECT_EQ(FindNextAvailableCharacter(1, 0, 2), 3);
    progress::SetCharacterEntryStatusA(3, 2);
    EXPECT_EQ(FindNextAvailableCharacter(1, 0, 3), 3);
}

// The count runs to the last entry whose status is 2 or more; entry 2 is the
// one with a status slot, the others read as unlocked.
TEST_F(CharacterSetupTest, EntriesToTheLastUnlocked) {
    struct Case {
        int16_t entries;
        int8_t entryTwoStatus;
        int32_t expected;
    } cases[] = {{0, 3, 0}, {1, 0, 1}, {3, 0, 2}, {3, 1, 2}, {3, 2, 3}, {5, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.entries << " entries, entry 2 status " << int{c.entryTwoStatus});
        PlaceCharacterInfo(3, 5);
        progress::SetEntryStatusByIndex(3, 2, c.entryTwoStatus);
        PlaceCharacterInfo(3, c.entries);
        EXPECT_EQ(CountEntriesToLastUnlocked(3), c.expected);
    }
    EXPECT_EQ(CountEntriesToLastUnlocked(40), 0);  // no record
}

// ---- the character on the fighter ---------------------------------------------------------

TEST_F(CharacterSetupTest, CharacterExSettlesRecordLookEntryAndItem) {
    SetCharacterAvailability(6, 1);
    GuestPtr<CharacterInfoRecord> six = PlaceCharacterInfo(6, 3);
    six->lookDefaultA = 11;  // data character
    six->lookDefaultB = -1;  // the game state's look word
    six->lookDefaultC = 0;   // the character itself
    six->lookDefaultD = 14;
    flow::GetGameState()->lookWord = 0x0001FFF2u;  // low half -14
    GuestPtr<CharacterInfoRecord> replacement = PlaceCharacterInfo(23, 2);
    SetCharacterAvailability(23, 1);
    struct Case {
        int32_t character, entry;
        int16_t stored, entry_;
    } cases[] = {{6, 1, 6, 1}, {6, 3, 6, 3}, {6, 9, 6, 3}, {6, -2, 6, -2}, {8, 1, 23, 1}, {8, 5, 23, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.character << "/" << c.entry);
        SetFighterCharacterEx(f0.Address(), c.character, c.entry, 4);
        EXPECT_EQ(f0->characterId, c.stored);
        EXPECT_EQ(f0->link7C.Address(), (c.stored == 6 ? six : replacement).Address());
        EXPECT_EQ(f0->appearanceSelector, c.entry_);
        EXPECT_EQ(f0->requestedEntry, c.entry_);
        EXPECT_EQ(f0->requestedCharacter, c.stored);
        EXPECT_EQ(f0->short8C, 4);
        EXPECT_EQ(f0->requestedItem, 4);
        if (c.stored == 6) {
            EXPECT_EQ(f0->bodyNumber, 11);
            EXPECT_EQ(f0->colourA, -14);
            EXPECT_EQ(f0->colourB, -14);
            EXPECT_EQ(f0->characterNumber, 6);
            EXPECT_EQ(f0->secondCharacterNumber, 14);
        } else {
            EXPECT_EQ(f0->bodyNumber, 23);
            EXPECT_EQ(f0->colourA, 23);
        }
    }
}

TEST_F(CharacterSetupTest, CharacterExWithoutAnInfoRecordKeepsTheLook) {
    // The console read the missing record's look defaults near address 0.
    SetCharacterAvailability(9, 1);
    f0->bodyNumber = 31;
    f0->colourA = 32;
    f0->colourB = 33;
    f0->characterNumber = 34;
    f0->secondCharacterNumber = 35;
    f0->link7C = GuestPtr<FighterLinkRecord>(0x20001000u);
    for (int32_t entry : {0, 3, -1}) {
        SetFighterCharacterEx(f0.Address(), 9, entry, 2);
        EXPECT_EQ(f0->characterId, 9);
        EXPECT_FALSE(f0->link7C);
        EXPECT_EQ(f0->appearanceSelector, 0) << entry;
        EXPECT_EQ(f0->requestedEntry, 0);
        EXPECT_EQ(f0->requestedItem, 2);
        EXPECT_EQ(f0->bodyNumber, 31);
        EXPECT_EQ(f0->colourA, 32);
        EXPECT_EQ(f0->colourB, 33);
        EXPECT_EQ(f0->characterNumber, 34);
        EXPECT_EQ(f0->secondCharacterNumber, 35);
    }
}

TEST_F(CharacterSetupTest, OptionWordsByBlockAndCharacter) {
    struct Case {
        int16_t character;
        bool blocked;
        int32_t first, second, third;
        uint32_t a, b, c;
    } cases[] = {
        {3, false, 1, -1, -1, 1, 1, 1},
        {3, false, 1, 2, 3, 1, 2, 3},
        {3, true, 1, -1, -1, 1, 1, 0},
        {19, true, 1, -1, -1, 1, 0, 0},
        {24, true, 1, 2, 3, 1, 0, 0},
        {19, false, 1, -1, -1, 1, 1, 1},
        {3, false, -1, -1, 5, 0xFFFFFFFFu, 0xFFFFFFFFu, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.character << (c.blocked ? " blocked" : ""));
        GuestPtr<FighterRecord> f = c.blocked ? f1 : f0;
        if (c.blocked) BlockPartUpdate(f1);
        f->characterId = c.character;
        SetFighterOptionWords(f.Address(), c.first, c.second, c.third);
        EXPECT_EQ(f->displayEnableMain, c.a);
        EXPECT_EQ(f->displayEnableSecond, c.b);
        EXPECT_EQ(f->sharedViewFlag, c.c);
    }
}

// ---- the look ---------------------------------------------------------------------------

class FighterLookTest : public CharacterSetupTest {
protected:
    FighterLookTest() {
        SetCharacterAvailability(5, 1);
        PlaceCharacterInfo(5, 4);
        f0->short8C = 2;
    }
    void Clean() {
        f0->lookApplied = 0;
        f0->loadState1 = 5;
        f0->loadState3 = 5;
        f0->mainDisplayTask->command = 0;
        f0->displayEnableMain = 7;
    }
    bool Applied() const {
        return f0->lookApplied == 1 && f0->loadState1 == 1 && f0->loadState3 == 1 &&
               f0->mainDisplayTask->command == 1 && f0->displayEnableMain == 0u;
    }
};

TEST_F(FighterLookTest, AppliesOnceAndTakesTheCurrentItemForMinusOne) {
    struct Case {
        int32_t character, entry, item;
        bool applies;
    } cases[] = {
        {5, 1, -1, true},   // applies 5 / 1 / the current item 2
        {5, 1, -1, false},  // the same triple again: nothing
        {5, 1, 2, false},   // item 2 is that triple too
        {5, 1, 3, true},    // another item
        {5, 2, 3, true},    // another entry
        {-1, 2, 3, false},  // no character
        {-1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.character << "/" << c.entry << "/" << c.item);
        Clean();
        SetFighterLook(f0.Address(), c.character, c.entry, c.item);
        EXPECT_EQ(Applied(), c.applies);
        if (!c.applies) {
            EXPECT_EQ(f0->displayEnableMain, 7u);
        }
    }
    EXPECT_EQ(f0->characterId, 5);
    EXPECT_EQ(f0->appearanceSelector, 2);
    EXPECT_EQ(f0->short8C, 3);
    EXPECT_EQ(f0->requestedItem, 3);
    // Without a body draw task the rest still happens.
    Clean();
    f0->mainDisplayTask = GuestPtr<framework::TaskNode>();
    SetFighterLook(f0.Address(), 5, 3, 3);
    EXPECT_EQ(f0->lookApplied, 1);
    EXPECT_EQ(f0->loadState3, 1);
}

TEST_F(FighterLookTest, CommitGivesTheBorrowingCharactersTheirBorrowedLook) {
    for (int16_t character : {19, 24, 3}) {
        SCOPED_TRACE(character);
        const bool borrows = character != 3;
        f0->characterId = character;
        f0->colourA = 7;
        f0->thirdLoadWord = 0;
        f0->loadState3 = 5;
        f0->poseBlock.mainCountB = 3;
        f0->poseBlock.chainCountB = 3;
        f0->poseBlock.slotListB = 0x20001000u;
        f0->poseBlock.chainList2 = 0x20002000u;
        f0->poseBlock.mainCountA = 3;
        f0->secondDisplayTask->command = 0;
        const size_t before = borrow_.callCount();
        CommitFighterLook(f0.Address());
        EXPECT_EQ(f0->colourA, borrows ? 24 : 7);
        EXPECT_EQ(borrow_.callCount() - before, borrows ? 1u : 0u);
        EXPECT_EQ(f0->thirdLoadWord, borrows ? 1 : 0);
        EXPECT_EQ(f0->loadState3, borrows ? 1 : 5);
        EXPECT_EQ(f0->poseBlock.mainCountB, borrows ? 0 : 3);
        EXPECT_EQ(f0->poseBlock.chainCountB, borrows ? 0 : 3);
        EXPECT_EQ(f0->poseBlock.slotListB, borrows ? 0u : 0x20001000u);
        EXPECT_EQ(f0->poseBlock.chainList2, borrows ? 0u : 0x20002000u);
        EXPECT_EQ(f0->poseBlock.mainCountA, 3) << "set A stays";
        EXPECT_EQ(f0->secondDisplayTask->command, borrows ? 1 : 0);
    }
}

TEST_F(FighterLookTest, LookAndCommitForACharacterThatBorrows) {
    SetCharacterAvailability(19, 1);
    PlaceCharacterInfo(19, 2);
    Clean();
    SetFighterLookAndCommit(f0.Address(), 19, 1);
    EXPECT_TRUE(Applied());
    EXPECT_EQ(f0->characterId, 19);
    EXPECT_EQ(f0->requestedItem, 2);
    EXPECT_EQ(f0->colourA, 24);
    EXPECT_EQ(borrow_.callCount(), 1u);
}

// ---- the next match's select step ---------------------------------------------------------

TEST_F(FighterLookTest, SelectClassificationByModeAndFighter) {
    struct Case {
        int16_t mode;
        int32_t previousState, knockOut;
        uint8_t controlKind;
        int16_t character;
        int32_t expected;
    } cases[] = {
        {4, 0, 1, 0, 3, 3}, {5, 8, 0, 0, 3, 3},  {14, 0, 2, 1, 19, 3}, {4, 0, 0, 0, 19, 1}, {4, 0, 0, 1, 3, 0},
        {6, 0, 0, 1, 3, 2}, {6, 8, 1, 1, 24, 2}, {6, 0, 0, 0, 24, 1},  {1, 8, 1, 1, 3, 0},  {1, 0, 0, 0, 19, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " character " << c.character);
        flow::GetGameState()->gameMode = c.mode;
        flow::GetGameState()->previousState = c.previousState;
        f0->knockOutState = c.knockOut;
        f0->controlKind = c.controlKind;
        f0->characterId = c.character;
        EXPECT_EQ(ClassifyFighterForSelect(f0.Address()), c.expected);
    }
}

TEST_F(FighterLookTest, SelectStepDrawsOrTakesTheTeamMember) {
    FakeRoutine random(&game::flow::ResolveRandomSelections);
    random.Invokes([](GuestAddress entryOut) {
        Store16(entryOut, 3);
        return 5;
    });
    FakeRoutine team(&game::flow::ApplyTeamMember);
    team.Invokes([this](GuestAddress, int32_t) {
        f0->characterId = 5;
        f0->appearanceSelector = 1;
        f0->short8C = 2;
    });
    flow::GameState& game = *flow::GetGameState();

    // Kind 2: a computer fighter of game mode 6 draws its character and entry.
    game.gameMode = 6;
    f0->controlKind = 1;
    f0->characterId = 3;
    Clean();
    RunFighterSelectStep(f0.Address());
    ASSERT_EQ(random.callCount(), 1u);
    EXPECT_EQ(std::get<0>(random.calls()[0]), f0.Address() + 100);
    EXPECT_TRUE(Applied());
    EXPECT_EQ(f0->requestedCharacter, 5);
    EXPECT_EQ(f0->requestedEntry, 3);

    // Kind 3: the team member the opponent's progress index names.
    game.gameMode = 4;
    f0->knockOutState = 1;
    f1->progressIndex = 2;
    f0->requestedCharacter = -1;
    Clean();
    RunFighterSelectStep(f0.Address());
    ASSERT_EQ(team.callCount(), 1u);
    EXPECT_EQ(team.calls()[0], std::make_tuple(f0.Address(), 2));
    EXPECT_TRUE(Applied());
    EXPECT_EQ(f0->requestedEntry, 1);

    // Kind 0: nothing; kind 1 only commits.
    game.gameMode = 1;
    f0->characterId = 3;
    Clean();
    RunFighterSelectStep(f0.Address());
    EXPECT_FALSE(Applied());
    f0->characterId = 19;
    RunFighterSelectStep(f0.Address());
    EXPECT_FALSE(Applied());
    EXPECT_EQ(f0->colourA, 24);
    EXPECT_EQ(random.callCount() + team.callCount(), 2u);
}

}  // namespace
