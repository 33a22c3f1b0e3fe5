// The fighter setters of the scene flow and the match HUD: control sides,
// progress counters, the lists of beaten opponents and their HUD row, the life
// gauge hand-off and the face controller's default mode.
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

class FighterSetterTest : public FighterTest {
protected:
    flow::GameState& game() { return *flow::GetGameState(); }

    // A real HUD, eight marker slots a side, with both side panels (each
    // with its bar and pulse piece) and the history row.
    void PlaceHud() {
        const uint32_t nodes = 96;
        GuestPtr<framework::TaskNode> root = guest::testing::StartHudTaskWorld(
            Alloc(sizeof(framework::TaskManager) + nodes * sizeof(framework::TaskNode) + 16, 16), nodes);
        hud_ = guest::testing::BuildTestHud(root, Alloc(guest::testing::kHudScreenEffectSize, 16));
        ASSERT_TRUE(hud_);
        for (int side = 0; side < 2; ++side) {
            frontend::SetMarkerSlots(hud_.Address(), side, 8);
            gauge_[side] = hud_->sidePanels[side].Address();
            pulse_[side] = hud_->sidePanels[side]->pulse.Address();
            bar_[side] = hud_->sidePanels[side]->bar;
        }
        row_ = hud_->historyRow.Address();
    }
    be<int32_t>& PulseMode(int side) { return GuestPtr<frontend::SpriteTask>(pulse_[side])->pulse.mode; }
    GuestPtr<frontend::SpriteTask> Bar(int side) { return bar_[side]; }
    GuestPtr<frontend::SpriteTask> Icon(int slot) { return GuestPtr<frontend::HistoryRow>(row_)->icons[slot]; }
    static uint8_t Texture(int code) { return static_cast<uint8_t>(guest::testing::kHistoryTextureBase + code); }
    // The side's marker states, slot by slot.
    std::vector<int32_t> Markers(int side) {
        std::vector<int32_t> out;
        for (int i = 0; i < 8; ++i) out.push_back(hud_->markers[side][i]->marker.state);
        return out;
    }
    // The pieces a side's health changes left under its panel.
    uint32_t Pieces(int side) {
        uint32_t n = 0;
        GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
        for (uint32_t i = 0; i < manager->nodeCount; ++i) {
            GuestPtr<framework::TaskNode> node(manager->nodes.Address() + i * sizeof(framework::TaskNode));
            if (!framework::IsFreeTask(node) && node->parent.Address() == gauge_[side] &&
                node.Address() != Bar(side).Address() && node->wordB == GUEST_ADDRESS_OF(frontend::UpdateHealthBar))
                ++n;
        }
        return n;
    }
    GuestPtr<FighterListBlock> ListA(GuestPtr<FighterRecord> f) {
        return GuestPtr<FighterListBlock>(f.Address() + offsetof(FighterRecord, listA));
    }
    GuestPtr<FighterListBlock> ListB(GuestPtr<FighterRecord> f) {
        return GuestPtr<FighterListBlock>(f.Address() + offsetof(FighterRecord, listB));
    }

    GuestPtr<frontend::HudTask> hud_;
    GuestAddress row_ = 0, gauge_[2] = {}, pulse_[2] = {};
    GuestPtr<frontend::SpriteTask> bar_[2];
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
    constexpr int32_t kShown = 1, kLighting = 2, kLit = 4;
    const std::vector<int32_t> unlit(8, kShown);
    f1->progressIndex = 4;
    f1->progressCount = 10;
    AddFighterCounter(f1.Address(), 0);
    EXPECT_EQ(f1->progressIndex, 4);
    EXPECT_EQ(hud_->winCount[1], 0);
    EXPECT_EQ(Markers(1), unlit);
    // Each win lights one more of the side's markers, the newest lighting up.
    AddFighterCounter(f1.Address(), 3);
    EXPECT_EQ(f1->progressIndex, 7);
    EXPECT_EQ(f1->progressTotal1554, 3);
    EXPECT_EQ(f1->progressCount, 10) << "the rounds needed stay";
    EXPECT_EQ(hud_->winCount[1], 3);
    EXPECT_EQ(Markers(1), (std::vector<int32_t>{kLit, kLit, kLighting, kShown, kShown, kShown, kShown, kShown}));
    EXPECT_EQ(Markers(0), unlit) << "the other side's row is left alone";
    // A step back sets the row to the fighter's progress.
    AddFighterCounter(f1.Address(), -2);
    EXPECT_EQ(f1->progressIndex, 5);
    EXPECT_EQ(f1->progressTotal1554, 1);
    EXPECT_EQ(f1->progressCount, 10);
    EXPECT_EQ(hud_->winCount[1], 5);
    EXPECT_EQ(Markers(1), (std::vector<int32_t>{kLit, kLit, kLit, kLit, kLit, kShown, kShown, kShown}));
    EXPECT_EQ(hud_->winCount[0], 0);
}

TEST_F(FighterSetterTest, CounterWithoutAHudMovesOnlyTheCounters) {
    // The console went through the HUD word unchecked.
    for (int32_t n : {3, -2}) AddFighterCounter(f0.Address(), n);
    EXPECT_EQ(f0->progressIndex, 1);
    EXPECT_EQ(f0->progressTotal1554, 1);
    EXPECT_EQ(f0->progressCount, 0);
    EXPECT_EQ(frontend::HudTaskPointer(), 0u);
}

// ---- the life gauge hand-off -----------------------------------------------------------

TEST_F(FighterSetterTest, LifeGaugeOutByLifeState) {
    struct Case {
        int32_t lifeState;
        int16_t gaugeSwitch;
        bool pulse, shown, emptied;
    } cases[] = {
        {0, 1, false, false, false}, {1, 1, true, false, false}, {3, 1, true, true, true},
        {3, 0, true, false, true},   {2, 1, true, false, false},
    };
    PlaceHud();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifeState * 10 + c.gaugeSwitch);
        PulseMode(1) = 0;
        frontend::SetBarSpan(Bar(1).Address(), 0.0f, 0.75f);
        const uint32_t pieces = Pieces(1);
        f1->knockOutState = c.lifeState;
        f1->shownLife = 0.5f;
        game().short134 = c.gaugeSwitch;
        MarkFighterLifeGaugeOut(f1.Address());
        EXPECT_EQ(static_cast<uint32_t>(PulseMode(1)), c.pulse ? 1u : 0u);
        EXPECT_EQ(static_cast<uint32_t>(PulseMode(0)), 0u);
        // Shown out: the bar empties and drops what it had left as a
        // falling piece.
        EXPECT_EQ(Bar(1)->bar.end, c.shown ? 0.0f : 0.75f);
        EXPECT_EQ(Pieces(1), pieces + (c.shown ? 1u : 0u));
        EXPECT_EQ(Bar(0)->bar.end, 1.0f);
        EXPECT_EQ(Pieces(0), 0u);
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
    PlaceHud();
    // A panel without its pulse piece: the HUD leaves its bar as it is.
    GuestPtr<frontend::SidePanel>(gauge_[0])->pulse = GuestPtr<frontend::SpriteTask>();
    f0->shownLife = 0.5f;
    MarkFighterLifeGaugeOut(f0.Address());
    EXPECT_EQ(f0->shownLife, 0.0f);
    EXPECT_EQ(Bar(0)->bar.end, 1.0f);
    EXPECT_EQ(Pieces(0), 0u);
    // No panel at all.
    hud_->sidePanels[0] = GuestPtr<frontend::SidePanel>();
    f0->shownLife = 0.5f;
    MarkFighterLifeGaugeOut(f0.Address());
    EXPECT_EQ(f0->shownLife, 0.0f);
    EXPECT_EQ(Bar(0)->bar.end, 1.0f);
    EXPECT_EQ(Pieces(0), 0u);
}

// ---- the lists of beaten opponents -------------------------------------------------------

TEST_F(FighterSetterTest, ListsKeepTheNewestEntriesAndShowSeven) {
    PlaceHud();
    for (int n = 0; n < 40; ++n) {
        f1->characterId = static_cast<int16_t>(n % 19);  // 0..18 (19 borrows), 0..18, 0, 1
        PushOpponentToListA(f0.Address());
    }
    const FighterListBlock& a = *ListA(f0);
    EXPECT_EQ(a.pushCount, 40);
    EXPECT_EQ(a.entryCount, 40);
    for (int i = 0; i < kFighterListEntries; ++i) EXPECT_EQ(a.entries[i], (39 - i) % 19) << i;
    EXPECT_EQ(ListB(f0)->entryCount, 0);
    // The row shows the newest seven on fighter 0's side, pushed newest first
    // (so the seventh newest ends in the first slot), and counts all 40.
    GuestPtr<frontend::HistoryRow> row(row_);
    EXPECT_EQ(row->side, 0u);
    for (int slot = 0; slot < 7; ++slot) {
        EXPECT_EQ(Icon(slot)->entry.enabled, 1) << slot;
        EXPECT_EQ(Icon(slot)->textureIndex, Texture(a.entries[6 - slot])) << slot;
    }
    EXPECT_EQ(row->count, 40);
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
    // Fighter 1's row: the borrowed character in the first slot, then 24.
    GuestPtr<frontend::HistoryRow> row(row_);
    EXPECT_EQ(row->side, 1u);
    EXPECT_EQ(row->count, 2);
    EXPECT_EQ(Icon(0)->textureIndex, Texture(5));
    EXPECT_EQ(Icon(1)->textureIndex, Texture(24));
    EXPECT_EQ(Icon(1)->entry.enabled, 1);
    EXPECT_EQ(Icon(2)->entry.enabled, 0);
}

TEST_F(FighterSetterTest, ListClearsAndShowingAList) {
    PlaceHud();
    for (GuestPtr<FighterListBlock> list : {ListA(f0), ListB(f0)}) {
        list->pushCount = 3;
        list->short02 = 4;
        list->short04 = 5;
        list->entryCount = 3;
        for (int i = 0; i < kFighterListEntries; ++i)
            list->entries[i] = static_cast<uint8_t>(i % 2 == 0 ? 9 + i : 0x80 + i);
    }
    GuestPtr<frontend::HistoryRow> row(row_);
    const auto shownIcons = [&] {
        int n = 0;
        for (int slot = 0; slot < 7; ++slot) n += Icon(slot)->entry.enabled;
        return n;
    };
    SendFighterListB(f0.Address());
    // Entries 9, 0x81 (a code outside the table: the slot keeps its texture) and 11.
    EXPECT_EQ(shownIcons(), 3);
    EXPECT_EQ(Icon(0)->textureIndex, Texture(11));
    EXPECT_EQ(Icon(1)->textureIndex, Texture(9)) << "the slot kept what was pushed before it";
    EXPECT_EQ(Icon(2)->textureIndex, Texture(9));
    EXPECT_EQ(row->count, 3);
    ClearFighterList19312Entries(f0.Address());
    const FighterListBlock& b = *ListB(f0);
    EXPECT_EQ(b.pushCount, 3);
    EXPECT_EQ(b.short02, 4);
    EXPECT_EQ(b.short04, 5);
    EXPECT_EQ(b.entryCount, 0);
    for (int i = 0; i < kFighterListEntries; ++i) EXPECT_EQ(b.entries[i], 0) << i;
    EXPECT_EQ(ListA(f0)->entryCount, 3);
    SendFighterListA(f0.Address());
    EXPECT_EQ(shownIcons(), 3);
    EXPECT_EQ(row->count, 3);
    ClearFighterBlock19312(f0.Address());
    EXPECT_EQ(ListB(f0)->pushCount, 0);
    EXPECT_EQ(ListA(f0)->pushCount, 3);
    ClearFighterBlock19272(f0.Address());
    const FighterListBlock& a = *ListA(f0);
    EXPECT_EQ(a.pushCount + a.short02 + a.short04 + a.entryCount, 0);
    for (int i = 0; i < kFighterListEntries; ++i) EXPECT_EQ(a.entries[i], 0) << i;
    // An empty list clears the row and shows nothing.
    row->count = 9;
    SendFighterListA(f0.Address());
    EXPECT_EQ(shownIcons(), 0);
    EXPECT_EQ(row->count, 0);
}

TEST_F(FighterSetterTest, ListsWithoutAHudOrRowSkipOnlyTheHud) {
    // The console read the HUD word and the row unchecked.
    f1->characterId = 8;
    PushOpponentToListA(f0.Address());
    EXPECT_EQ(ListA(f0)->entries[0], 8);
    PlaceHud();
    GuestPtr<frontend::HistoryRow> row(row_);
    hud_->historyRow = GuestPtr<frontend::HistoryRow>();
    PushOpponentToListA(f0.Address());
    EXPECT_EQ(ListA(f0)->entryCount, 2);
    hud_->historyRow = row;
    SendFighterListToHud(0, ListA(f0));  // no fighter
    EXPECT_EQ(row->count, 0) << "the row was not reached";
    EXPECT_EQ(Icon(0)->entry.enabled, 0);
}

TEST_F(FighterSetterTest, AuxModeByMemoryModeStateAndCharacter) {
    struct Case {
        const char* name;
        int32_t flowMode;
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
        flow::GetModeControl()->currentMode = c.flowMode;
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
