// The fighter setters of the scene flow and the match HUD: control sides,
// progress counters, the lists of beaten opponents and their HUD row, the life
// gauge hand-off and the face controller's default mode.
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/match_support.h"
#include "game/flow/scene_records.h"
#include "game/frontend/fight_hud.h"
#include "game/frontend/hud_sprites.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

class FighterSetterTest : public FighterTest {
protected:
    flow::GameState& game() { return *flow::GetGameState(); }

    // A HUD with both life gauge elements (each with its pulse piece) and the history row.
    void PlaceHud() {
        hud_ = Alloc(0x200);
        Store32(frontend::kHudTaskPointerAddress, hud_);
        for (int side = 0; side < 2; ++side) {
            gauge_[side] = Alloc(sizeof(frontend::SidePanel));
            pulse_[side] = Alloc(sizeof(frontend::SpriteTask));
            GuestPtr<frontend::HudTask>(hud_)->sidePanels[side] = GuestPtr<frontend::SidePanel>(gauge_[side]);
            GuestPtr<frontend::SidePanel>(gauge_[side])->pulse = GuestPtr<frontend::SpriteTask>(pulse_[side]);
        }
        row_ = Alloc(0x100);
        GuestPtr<frontend::HudTask>(hud_)->historyRow = row_;
    }
    be<int32_t>& PulseMode(int side) { return GuestPtr<frontend::SpriteTask>(pulse_[side])->pulse.mode; }
    GuestPtr<FighterListBlock> ListA(GuestPtr<FighterRecord> f) {
        return GuestPtr<FighterListBlock>(f.Address() + offsetof(FighterRecord, listA));
    }
    GuestPtr<FighterListBlock> ListB(GuestPtr<FighterRecord> f) {
        return GuestPtr<FighterListBlock>(f.Address() + offsetof(FighterRecord, listB));
    }
    size_t HudCalls() const {
        return gaugeShown_.callCount() + wins_.callCount() + winCount_.callCount() + clearRow_.callCount() +
               rowSide_.callCount() + icon_.callCount();
    }

    GuestAddress hud_ = 0, row_ = 0, gauge_[2] = {}, pulse_[2] = {};
    FakeRoutine<decltype(frontend::ShowHealthChange)> gaugeShown_{&frontend::ShowHealthChange};
    FakeRoutine<decltype(frontend::AddHudWin)> wins_{&frontend::AddHudWin};
    FakeRoutine<decltype(frontend::SetHudWinCount)> winCount_{&frontend::SetHudWinCount};
    FakeRoutine<decltype(frontend::ClearHistoryRow)> clearRow_{&frontend::ClearHistoryRow};
    FakeRoutine<decltype(frontend::SetHistoryRowSide)> rowSide_{&frontend::SetHistoryRowSide};
    FakeRoutine<decltype(frontend::PushHistoryIcon)> icon_{&frontend::PushHistoryIcon};
};

// ---- control sides -------------------------------------------------------------------

TEST_F(FighterSetterTest, ControlKindSetsTheSides) {
    struct Case {
        const char* name;
        int16_t mode;
        uint8_t opponentKind;
        int32_t kind;
        uint8_t stored, twoPlayer;
        bool sidesSet, fighterIsComputer;
    } cases[] = {
        {"a computer fighter", 1, 0, 1, 1, 0, true, true},
        {"mode 9 turns kind 1 into 2", 9, 0, 1, 2, 0, true, true},
        {"mode 15 as well", 15, 0, 1, 2, 0, true, true},
        {"mode 9 keeps kind 3", 9, 0, 3, 3, 0, true, true},
        {"both players", 1, 0, 0, 0, 1, false, false},
        {"a player against a computer", 1, 2, 0, 0, 0, true, false},
        {"both computer: the fighter just set", 1, 2, 1, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().gameMode = c.mode;
        game().byte12 = 7;
        game().opponentFighter = 0x11111111u;
        game().controllingPlayer = 0x22222222u;
        game().soloFighter = 9;
        game().computerSide = 9;
        f0->humanControlled = 1;
        f1->humanControlled = 1;
        f1->controlKind = c.opponentKind;
        SetFighterControlKind(f0.Address(), c.kind);
        EXPECT_EQ(f0->controlKind, c.stored);
        EXPECT_EQ(game().byte12, c.twoPlayer);
        if (!c.sidesSet) {
            EXPECT_EQ(game().opponentFighter, 0x11111111u);
            EXPECT_EQ(game().controllingPlayer, 0x22222222u);
            EXPECT_EQ(game().soloFighter, 9);
            EXPECT_EQ(f0->humanControlled, 1);
            EXPECT_EQ(f1->humanControlled, 1);
            continue;
        }
        GuestPtr<FighterRecord> computer = c.fighterIsComputer ? f0 : f1, player = c.fighterIsComputer ? f1 : f0;
        EXPECT_EQ(game().opponentFighter, computer.Address());
        EXPECT_EQ(game().controllingPlayer, player.Address());
        EXPECT_EQ(game().soloFighter, player->fighterIndex);
        EXPECT_EQ(game().computerSide, computer->fighterIndex);
        EXPECT_EQ(computer->humanControlled, 0);
        EXPECT_EQ(player->humanControlled, 1);
    }
}

TEST_F(FighterSetterTest, SmallSettersAndTheModeTest) {
    struct Case {
        int16_t mode, subMode;
        int32_t expected;
    } cases[] = {{1, 7, 1}, {1, 6, 0}, {2, 7, 0}, {7, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        game().gameMode = c.mode;
        game().boutNumber = c.subMode;
        EXPECT_EQ(IsModeOneSubSeven(), c.expected) << c.mode << "/" << c.subMode;
    }
    SetFighterWord10052(f0.Address(), 2, 0xABCD0123u);
    EXPECT_EQ(Load32(f0.Address() + 10052 + 8), 0xABCD0123u);
    EXPECT_EQ(Load32(f0.Address() + 10052 + 4), 0u);
}

// ---- the progress counter --------------------------------------------------------------

TEST_F(FighterSetterTest, CounterMovesTheProgressAndTheHud) {
    PlaceHud();
    f1->progressIndex = 4;
    f1->progressCount = 10;
    AddFighterCounter(f1.Address(), 0);
    EXPECT_EQ(f1->progressIndex, 4);
    EXPECT_EQ(HudCalls(), 0u);
    AddFighterCounter(f1.Address(), 3);
    EXPECT_EQ(f1->progressIndex, 7);
    EXPECT_EQ(f1->progressCount, 13);
    ASSERT_EQ(wins_.callCount(), 3u);
    EXPECT_EQ(wins_.calls()[2], std::make_tuple(hud_, 1));
    EXPECT_EQ(winCount_.callCount(), 0u);
    AddFighterCounter(f1.Address(), -2);
    EXPECT_EQ(f1->progressIndex, 5);
    EXPECT_EQ(f1->progressCount, 11);
    ASSERT_EQ(winCount_.callCount(), 1u);
    EXPECT_EQ(winCount_.calls()[0], std::make_tuple(hud_, 1, 5));
    EXPECT_EQ(wins_.callCount(), 3u);
}

TEST_F(FighterSetterTest, CounterWithoutAHudMovesOnlyTheCounters) {
    // The console went through the HUD word unchecked.
    for (int32_t n : {3, -2}) {
        AddFighterCounter(f0.Address(), n);
        EXPECT_EQ(HudCalls(), 0u) << n;
    }
    EXPECT_EQ(f0->progressIndex, 1);
    EXPECT_EQ(f0->progressCount, 1);
}

// ---- the life gauge hand-off -----------------------------------------------------------

TEST_F(FighterSetterTest, LifeGaugeOutByLifeState) {
    struct Case {
        int32_t lifeState;
        int16_t gaugeSwitch;
        bool pulse, shown, emptied;
    } cases[] = {
        {0, 1, false, false, false}, {1, 1, true, false, false}, {3, 1, true, true, true}, {3, 0, true, false, true},
        {2, 1, true, false, false},
    };
    PlaceHud();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifeState * 10 + c.gaugeSwitch);
        PulseMode(1) = 0;
        f1->knockOutState = c.lifeState;
        f1->shownLife = 0.5f;
        game().short134 = c.gaugeSwitch;
        const size_t before = gaugeShown_.callCount();
        MarkFighterLifeGaugeOut(f1.Address());
        EXPECT_EQ(static_cast<uint32_t>(PulseMode(1)), c.pulse ? 1u : 0u);
        EXPECT_EQ(static_cast<uint32_t>(PulseMode(0)), 0u);
        EXPECT_EQ(gaugeShown_.callCount() - before, c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(std::get<0>(gaugeShown_.calls().back()), gauge_[1]);
            EXPECT_EQ(std::get<2>(gaugeShown_.calls().back()), 3);
            EXPECT_EQ(std::get<6>(gaugeShown_.calls().back()), 0.0f);
        }
        EXPECT_EQ(f1->shownLife, c.emptied ? 0.0f : 0.5f);
    }
}

TEST_F(FighterSetterTest, LifeGaugeOutWithoutAHudOrElementSkipsOnlyTheHud) {
    // The console read the HUD word and the gauge element unchecked (address
    // 248 in a fight without a HUD).
    game().short134 = 1;
    f0->knockOutState = 3;
    f0->shownLife = 0.5f;
    MarkFighterLifeGaugeOut(f0.Address());
    EXPECT_EQ(f0->shownLife, 0.0f);
    EXPECT_EQ(HudCalls(), 0u);
    PlaceHud();
    GuestPtr<frontend::SidePanel>(gauge_[0])->pulse = GuestPtr<frontend::SpriteTask>();  // an element without its pulse piece
    f0->shownLife = 0.5f;
    MarkFighterLifeGaugeOut(f0.Address());
    EXPECT_EQ(gaugeShown_.callCount(), 1u);
    EXPECT_EQ(f0->shownLife, 0.0f);
    GuestPtr<frontend::HudTask>(hud_)->sidePanels[0] = GuestPtr<frontend::SidePanel>();  // no element
    MarkFighterLifeGaugeOut(f0.Address());
    EXPECT_EQ(gaugeShown_.callCount(), 1u);
}

// ---- the lists of beaten opponents -------------------------------------------------------

TEST_F(FighterSetterTest, ListsKeepTheNewestEntriesAndShowSeven) {
    PlaceHud();
    for (int n = 0; n < 40; ++n) {
        f1->characterId = static_cast<int16_t>(n + 20);  // 20..59
        PushOpponentToListA(f0.Address());
    }
    const FighterListBlock& a = *ListA(f0);
    EXPECT_EQ(a.pushCount, 40);
    EXPECT_EQ(a.entryCount, 40);
    for (int i = 0; i < kFighterListEntries; ++i) EXPECT_EQ(a.entries[i], 59 - i) << i;
    EXPECT_EQ(ListB(f0)->entryCount, 0);
    // The last push showed the newest seven on fighter 0's side, the count 40 beside them.
    EXPECT_EQ(clearRow_.callCount(), 40u);
    EXPECT_EQ(rowSide_.calls().back(), std::make_tuple(row_, 0));
    ASSERT_GE(icon_.callCount(), 7u);
    std::vector<int32_t> shown;
    for (size_t k = icon_.callCount() - 7; k < icon_.callCount(); ++k) shown.push_back(std::get<1>(icon_.calls()[k]));
    EXPECT_EQ(shown, (std::vector<int32_t>{59, 58, 57, 56, 55, 54, 53}));
    EXPECT_EQ(static_cast<uint32_t>(GuestPtr<frontend::HistoryRow>(row_)->count.get()), 40u);
}

TEST_F(FighterSetterTest, ABorrowingOpponentPushesItsBorrowedCharacter) {
    PlaceHud();
    f0->characterId = 19;
    f0->colourA = 5;
    PushOpponentToListB(f1.Address());
    f0->characterId = 24;  // only 19 is replaced
    PushOpponentToListB(f1.Address());
    const FighterListBlock& b = *ListB(f1);
    EXPECT_EQ(b.entries[0], 24);
    EXPECT_EQ(b.entries[1], 5);
    EXPECT_EQ(b.entryCount, 2);
    EXPECT_EQ(rowSide_.calls().back(), std::make_tuple(row_, 1));
    EXPECT_EQ(icon_.callCount(), 3u);  // one icon, then two
}

TEST_F(FighterSetterTest, ListClearsAndShowingAList) {
    PlaceHud();
    for (GuestPtr<FighterListBlock> list : {ListA(f0), ListB(f0)}) {
        list->pushCount = 3;
        list->short02 = 4;
        list->short04 = 5;
        list->entryCount = 3;
        for (int i = 0; i < kFighterListEntries; ++i) list->entries[i] = static_cast<uint8_t>(0x80 + i);
    }
    SendFighterListB(f0.Address());
    ASSERT_EQ(icon_.callCount(), 3u);
    EXPECT_EQ(std::get<1>(icon_.calls()[0]), -128) << "entries are signed bytes";
    ClearFighterList19312Entries(f0.Address());
    const FighterListBlock& b = *ListB(f0);
    EXPECT_EQ(b.pushCount, 3);
    EXPECT_EQ(b.short02, 4);
    EXPECT_EQ(b.short04, 5);
    EXPECT_EQ(b.entryCount, 0);
    for (int i = 0; i < kFighterListEntries; ++i) EXPECT_EQ(b.entries[i], 0) << i;
    EXPECT_EQ(ListA(f0)->entryCount, 3);
    SendFighterListA(f0.Address());
    EXPECT_EQ(icon_.callCount(), 6u);
    ClearFighterBlock19312(f0.Address());
    EXPECT_EQ(ListB(f0)->pushCount, 0);
    EXPECT_EQ(ListA(f0)->pushCount, 3);
    ClearFighterBlock19272(f0.Address());
    const FighterListBlock& a = *ListA(f0);
    EXPECT_EQ(a.pushCount + a.short02 + a.short04 + a.entryCount, 0);
    for (int i = 0; i < kFighterListEntries; ++i) EXPECT_EQ(a.entries[i], 0) << i;
    // An empty list clears the row and shows nothing.
    GuestPtr<frontend::HistoryRow>(row_)->count = 9;
    SendFighterListA(f0.Address());
    EXPECT_EQ(icon_.callCount(), 6u);
    EXPECT_EQ(static_cast<uint32_t>(GuestPtr<frontend::HistoryRow>(row_)->count.get()), 0u);
}

TEST_F(FighterSetterTest, ListsWithoutAHudOrRowSkipOnlyTheHud) {
    // The console read the HUD word and the row unchecked.
    f1->characterId = 8;
    PushOpponentToListA(f0.Address());
    EXPECT_EQ(ListA(f0)->entries[0], 8);
    EXPECT_EQ(HudCalls(), 0u);
    PlaceHud();
    GuestPtr<frontend::HudTask>(hud_)->historyRow = GuestPtr<frontend::HistoryRow>();
    PushOpponentToListA(f0.Address());
    EXPECT_EQ(ListA(f0)->entryCount, 2);
    EXPECT_EQ(HudCalls(), 0u);
    SendFighterListToHud(0, ListA(f0));  // no fighter
    EXPECT_EQ(HudCalls(), 0u);
}

// ---- the face controller's default mode --------------------------------------------------

TEST_F(FighterSetterTest, AuxModeByMemoryModeStateAndCharacter) {
    struct Case {
        const char* name;
        int32_t memoryMode;
        int16_t phase;
        int32_t life, opponentLife;
        int16_t optionSwitch;
        uint32_t drain, feed;
        uint8_t bv3, bv27, bv15, bv14;
        int32_t word153C, sceneState;
        bool player, modeOneStep7;
        int16_t character;
        int32_t expected;
    } cases[] = {
        {"outside memory mode 7", 6, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 3, 1},
        {"life state 1", 7, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 3, 5},
        {"life state 3", 7, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 3, 5},
        {"phase 2 skips to the last step", 7, 2, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 9, true, false, 3, 1},
        {"phase 2, opponent down", 7, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 3, 2},
        {"drain option", 7, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, false, false, 3, 5},
        {"feed option", 7, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, false, false, 3, 2},
        {"options without the switch", 7, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, false, false, 3, 1},
        {"variable 3 with the word", 7, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, false, false, 3, 5},
        {"variable 3, character 11", 7, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, false, false, 11, 3},
        {"variable 3, character 13", 7, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, false, false, 13, 4},
        {"variable 3, character 22", 7, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, false, false, 22, 4},
        {"variable 3, character 23", 7, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, false, false, 23, 14},
        {"variable 3, other character", 7, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, false, false, 3, 6},
        {"scene 9, the player", 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, true, false, 3, 5},
        {"scene 9, not the player", 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, false, false, 3, 6},
        {"variable 15", 7, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, false, false, 3, 4},
        {"variable 14", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, false, false, 3, 5},
        {"mode 1 step 7, character 13", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 13, 6},
        {"mode 1 step 7, character 20", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 20, 2},
        {"mode 1 step 7, character 22", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 22, 3},
        {"mode 1 step 7, character 12 the player", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, true, 12, 6},
        {"mode 1 step 7, character 12", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 12, 2},
        {"mode 1 step 7, character 4", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 4, 4},
        {"mode 1 step 7, character 3", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 3, 2},
        {"mode 1 step 7, character 11", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 11, 6},
        {"mode 1 step 7, character 5", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, true, 5, 1},
        {"opponent in play", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 6, 1},
        {"opponent down, character 23", 7, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 23, 2},
        {"opponent down, character 6", 7, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 6, 3},
        {"opponent down, character 5", 7, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flow::GetModeControl()->currentMode = c.memoryMode;
        game().matchPhase = c.phase;
        game().short0A = c.optionSwitch;
        game().sceneState = c.sceneState;
        game().gameMode = c.modeOneStep7 ? 1 : 2;
        game().boutNumber = 7;
        game().controllingPlayer = c.player ? f0.Address() : f1.Address();
        GetPlayerSetupTable()->entries[0].mask = 0x0001;  // fighter 0's bit
        GetPlayerSetupTable()->entries[0].drain = c.drain;
        GetPlayerSetupTable()->entries[0].feed = c.feed;
        f0->knockOutState = c.life;
        f1->knockOutState = c.opponentLife;
        f0->byteVariables[3] = c.bv3;
        f0->byteVariables[27] = c.bv27;
        f0->byteVariables[15] = c.bv15;
        f0->byteVariables[14] = c.bv14;
        f0->word153C = c.word153C;
        f0->characterId = c.character;
        EXPECT_EQ(PickFighterAuxMode(f0), c.expected);
    }
}

}  // namespace
