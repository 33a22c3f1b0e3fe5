// Page slots and menu music, the start-up routines, the variable banks and
// the release routines, the character variant table and the mode tasks.
#include <cmath>
#include <limits>
#include <string>

#include "../pages/page_layer_fixture.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/fight/records/character_info.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match_records.h"
#include "game/flow/scene_records.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/records_tables.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/music.h"
#include "game/text/hud_popup.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "game/text/presentations/presentation_sequences.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskHeader;
using framework::TaskNode;
using game::frontend::testing::PageLayerTest;
using guest::testing::FakeRoutine;
using namespace layout_test;

namespace {

// ---- page slots and menu music ------------------------------------------------------------

class PageSlotTest : public PageLayerTest {
protected:
    PageSlotTest() {
        State()->settings = kSettingsBlockAddress;
        for (uint32_t d = 0; d < 8; ++d) {
            Store32(0x82513DE0 + 4 * d, 0xA000 + d);
            Store32(0x82513F80 + 4 * d, 0xB000 + d);
        }
        Store32(0x82513B64, 0xC1);
        Store32(0x82513B68, 0xC2);
        Store32(0x82513DD4, 0xD1);
        Store32(0x82513DD8, 0xD2);
    }
    // Character 7 with the alternate flag `flag` (the info table read by GetCharacterInfoRecord).
    void UseCharacter(int16_t flag) {
        GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress)->characterId = 7;
        GuestPtr<fight::CharacterInfoRecord> info(fight::kCharacterInfoTableAddress +
                                                  7 * sizeof(fight::CharacterInfoRecord));
        info->present = 1;
        info->alternateFlag = flag;
    }
};

TEST_F(PageSlotTest, SlotLookupsOnBothKindsOfPage) {
    State()->bookIndex = 1;
    ListRecord(1)->progressSlots[2] = 5;
    ListRecord(1)->progressSlots[3] = -1;
    MapRecord(1)->progressSlots[2] = 6;
    struct Case {
        uint32_t object;
        int32_t slot;
        uint32_t a, b;
    };
    for (const Case& c : {Case{0, 2, 0xA005, 0xB005}, Case{0, 3, 0, 0}, Case{0, 8, 0, 0}, Case{0, -1, 0, 0},
                          Case{1, 2, 0xA006, 0xB006}, Case{1, 8, 0, 0}, Case{1, -1, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.object << "/" << c.slot);
        State()->gridSource = c.object;
        EXPECT_EQ(PreparePageSlot(State(), c.slot), c.a);
        EXPECT_EQ(FrontEndSlotStepA(State(), c.slot), c.b);
    }
}

TEST_F(PageSlotTest, CharacterDependentSlotsFollowTheAlternateFlag) {
    ListRecord(0)->progressSlots[0] = -48;
    UseCharacter(1);
    EXPECT_EQ(PreparePageSlot(State(), 0), 0xC2u);
    EXPECT_EQ(FrontEndSlotStepA(State(), 0), 0xD2u);
    UseCharacter(0);
    EXPECT_EQ(PreparePageSlot(State(), 0), 0xC1u);
    EXPECT_EQ(FrontEndSlotStepA(State(), 0), 0xD1u);
}

TEST_F(PageSlotTest, SelectionCodeToCharacter) {
    GuestPtr<FrontEndSettingsBlock> settings(kSettingsBlockAddress);
    GuestPtr<be<uint32_t>> word(kFrontEndStateAddress);
    for (auto [code, expected] : {std::pair{19, 9}, std::pair{29, 21}, std::pair{0, 9}, std::pair{0x101, 3},
                                  std::pair{13, 12}, std::pair{30, 9}}) {
        SCOPED_TRACE(code);
        settings->characterId = 9;
        settings->selectionCode = static_cast<int16_t>(code);
        MapSelectionCodeToCharacter(word);
        EXPECT_EQ(settings->characterId, expected);
    }
}

TEST_F(PageSlotTest, LayoutConstantsAndCodeIndex) {
    const GuestAddress cells[2][5] = {{0x82000950, 0x82003F84, 0x82003F84, 0x82003F84, 0x82000958},
                                      {0x820007C8, 0x82003F68, 0x82000934, 0x820040F4, 0x820007D0}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) StoreFloat(cells[r][c], static_cast<float>(10 * r + c) + 0.5f);
    EXPECT_EQ(GetMenuLayoutConstant(1, 7), 14.5f);  // column 4 of row 1: the 0.5 constant's address
    EXPECT_EQ(GetMenuLayoutConstant(0, 0), 0.5f);
    EXPECT_EQ(GetMenuLayoutConstant(1, 2), 12.5f);
    EXPECT_EQ(GetMenuLayoutConstant(1, 0), 10.5f);
    for (int i = 0; i < 21; ++i) Store16(0x82513B6C + 2 * i, static_cast<uint16_t>(0x1100 + 3 * i));
    EXPECT_EQ(FindCodeIndex(3 * 4), 4);
    EXPECT_EQ(FindCodeIndex(1), 0);  // absent: the same as entry 0
    EXPECT_EQ(FindCodeIndex(0), 0);
}

TEST_F(PageSlotTest, TagTextComparesFiveCharacters) {
    std::memcpy(HostPtr(0x82009DD8), "KTAGS", 5);
    GuestAddress record = Alloc(32);
    std::memcpy(HostPtr(record + 12), "KTAGSxyz", 8);
    GuestPtr<be<uint32_t>> word(Alloc(4));
    EXPECT_EQ(CallCrtStringHelper(word), 0u);
    *word = record;
    EXPECT_EQ(CallCrtStringHelper(word), 1u);
    Store8(record + 16, 'X');
    EXPECT_EQ(CallCrtStringHelper(word), 0u);
}

TEST_F(PageSlotTest, MenuMusicFollowsTheMenuState) {
    LayoutPlan list = LayoutPlan::List();
    list.cells.push_back(MakeCell(1));
    list.cells.back().bytes[6] = 15;  // +18
    list.cells.push_back(MakeCell(2));
    list.cellGrid[list.ListIndex(0, 0)] = 0;
    list.cellGrid[list.ListIndex(0, 1)] = 1;
    BindList(0, list);
    struct Case {
        const char* name;
        int32_t state, item, column;
        uint32_t alternate, trackWord;
        int32_t played;  // -1: nothing
        uint32_t stored;
    };
    const Case cases[] = {
        {"item 11, already playing", 0x104, 11, 0, 1, 16, -1, 16},
        {"item 11, alternate", 0x104, 11, 0, 1, 21, 17, 16},
        {"item 14", 0x104, 14, 0, 0, 0, 20, 20},
        {"item 15 alternate", 0x104, 15, 0, 1, 0, 74, 20},
        {"item 3 alternate", 0x104, 3, 0, 1, 0, 75, 21},
        {"cell byte 15", 0x105, 0, 0, 1, 0, 44, 44},
        {"other cell", 0x105, 0, 1, 0, 0, 50, 50},
        {"no cell", 0x105, 5, 5, 0, 0, 50, 50},
        {"other state", 0x102, 11, 0, 0, 0, 21, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound::Music()->currentTrack = 99;
        State()->category = c.item;
        State()->entry = c.column;
        State()->musicTrack = c.trackWord;
        PlayMenuMusic(State(), c.state, c.alternate);
        EXPECT_EQ(sound::Music()->currentTrack, c.played == -1 ? 99 : c.played);
        EXPECT_EQ(State()->musicTrack, c.stored);
    }
}

TEST_F(PageSlotTest, PageCellBytesReadTheSideFlags) {
    LayoutPlan list = LayoutPlan::List();
    list.cells.push_back(MakeCell(1));
    list.cellGrid[list.ListIndex(3, 4)] = 0;
    BindList(1, list);
    LayoutPlan map = LayoutPlan::Map();
    map.cells.push_back(MakeCell(2));
    map.cellGrid[map.MapIndex(0, 7, 5)] = 0;
    BindMap(1, map);
    EXPECT_EQ(GetPageCellByte(3, 4, 7, 5, 1, 1), 0x41u);  // list cell +16 = bytes[4]
    EXPECT_EQ(GetPageCellByte(0, 0, 7, 5, 1, 1), 0u);     // empty
    EXPECT_EQ(GetPageCellByte(3, 4, 7, 5, 17, 1), 0u);    // past the cell
    State()->gridSource = 1;
    EXPECT_EQ(GetPageCellByte(3, 4, 7, 5, 2, 1), 0x92u);  // map cell +27 = bytes[9]
    EXPECT_EQ(GetPageCellByte(3, 4, 7, 5, 2, 2), 0u);     // no such page
}

// ---- start-up ---------------------------------------------------------------------------------

class StartUpTest : public PageLayerTest {};

TEST_F(StartUpTest, SealSumsTheSettingsBlockAndClearsTheCursorWords) {
    std::memset(HostPtr(kSettingsBlockAddress), 0xFF, sizeof(FrontEndSettingsBlock));
    State()->category = 3;
    State()->entry = 4;
    State()->bookIndex = 1;
    State()->musicTrack = 20;
    State()->gridRow = 6;
    GuestAddress player = Alloc(16);
    Store8(player, 0xFE);
    flow::GetGameState()->controllingPlayer = player;
    SealSettingsBlock(State(), kSettingsBlockAddress);
    EXPECT_EQ(State()->settings, kSettingsBlockAddress);
    EXPECT_EQ(State()->checksum, -560);
    EXPECT_EQ(State()->category, 0);
    EXPECT_EQ(State()->entry, 0);
    EXPECT_EQ(State()->bookIndex, 0);
    EXPECT_EQ(State()->musicTrack, 0u);
    EXPECT_EQ(State()->gridRow, 6);
    EXPECT_EQ(State()->controllingPlayer, -2);
    flow::GetGameState()->controllingPlayer = 0;
    SealSettingsBlock(State(), kSettingsBlockAddress);
    EXPECT_EQ(State()->controllingPlayer, 0);
}

TEST_F(StartUpTest, StateWordResetKeepsItsFourWords) {
    for (uint32_t offset = 0; offset < sizeof(FrontEndState); offset += 4) Store32(kFrontEndStateAddress + offset, 7);
    ResetFrontEndStateBlock();
    for (uint32_t offset = 0; offset < sizeof(FrontEndState); offset += 4) {
        SCOPED_TRACE(offset);
        const bool kept = offset == 0 || offset == 4 || offset == 36 || offset == 40;
        EXPECT_EQ(Load32(kFrontEndStateAddress + offset), kept ? 7u : 0u);
    }
    EXPECT_EQ(Load32(kFrontEndStateAddress - 4), 0u);
}

TEST_F(StartUpTest, ActivePadWord) {
    GuestAddress player = Alloc(16);
    Store8(player + 2, 3);
    Store32(input::kPadTimeStateAddress + 3 * sizeof(input::PadInputRecord) + 4, 0x8040);
    EXPECT_EQ(GetActivePadWord(), 0u);  // no player
    flow::GetGameState()->controllingPlayer = player;
    EXPECT_EQ(GetActivePadWord(), 0x8040u);
    flow::GetGameState()->restartWord = 1;
    EXPECT_EQ(GetActivePadWord(), 0u);
}

TEST_F(StartUpTest, PanelFloatsSkipAnIndexPastTheTable) {
    StoreFloat(0x82000958, 2.0f);
    FakeRoutine panel(&FillRecordRow);
    panel.Invokes([](GuestPtr<RecordsBlock>, GuestAddress record, int32_t kind, int32_t index) {
        EXPECT_EQ(kind, 14);
        // Panel i names slot 24 - i; panel 3 names 25, panel 4 names 200.
        const uint32_t slot = index == 3 ? 25 : index == 4 ? 200 : static_cast<uint32_t>(24 - index);
        Store8(record, static_cast<uint8_t>(slot));
        StoreFloat(record + 36, static_cast<float>(index));
    });
    StoreFloat(kCharacterPanelFloatsAddress + 4 * 25, 123.0f);  // the word after the table
    FillCharacterPanelFloats();
    ASSERT_EQ(panel.callCount(), 25u);
    EXPECT_EQ(std::get<0>(panel.calls()[0]).Address(), 0x82516DC0u);
    EXPECT_EQ(LoadFloat(kCharacterPanelFloatsAddress + 4 * 24), 0.0f);
    EXPECT_EQ(LoadFloat(kCharacterPanelFloatsAddress + 4 * 0), 48.0f);
    EXPECT_EQ(LoadFloat(kCharacterPanelFloatsAddress + 4 * 25), 123.0f);
}

TEST_F(StartUpTest, PanelFloatOfAnAbsentCodeIsZero) {
    for (int i = 0; i < kCharacterPanelFloatCount; ++i)
        StoreFloat(kCharacterPanelFloatsAddress + 4 * i, static_cast<float>(i) + 0.25f);
    const int32_t absent = 0x7FFF;
    ASSERT_EQ(flow::FindCharacterIndexByCode(absent), -1);
    EXPECT_EQ(GetCharacterPanelFloat(absent), 0.0f);
}

// ---- banks and release routines -------------------------------------------------------------

class BankTest : public PageLayerTest {
protected:
    BankTest() {
        work_ = Alloc(0x560000, 16);
        Store32(kFrontEndWorkAreaWord, work_);
        Store32(platform::kFreeHook, kFreeRoutine);
    }
    ~BankTest() override { Store32(platform::kFreeHook, 0); }

    GuestAddress Task() {
        GuestAddress t = Alloc(sizeof(TaskNode), 16);
        return t;
    }
    static bool Ended(GuestAddress task) { return Load8(task + offsetof(TaskHeader, state)) == 12; }
    GuestAddress Element() { return Alloc(sizeof(ScreenElement), 16); }
    static bool Closing(GuestAddress element) { return GuestPtr<ScreenElement>(element)->state == kElementClosing; }
    GuestAddress Holder() { return Alloc(sizeof(render::TextureSetHolder), 16); }
    GuestAddress WorkObject(int i) { return work_ + kWorkObjectWords + 4 * i; }
    GuestAddress ListObject(int i) { return work_ + kWorkObjectList + 4 * i; }
    static uint32_t ScreenWord(int i) { return Load32(0x82516230 + 0xC0 * i + 120); }

    static constexpr GuestAddress kFreeRoutine = 0x82FF0100;
    FakeRoutine<void(GuestAddress)> free_{kFreeRoutine};
    GuestAddress work_ = 0;
};

TEST_F(BankTest, AccessorsReachBothBanks) {
    EXPECT_EQ(SetStateByte(3, 0x1FF), -1);
    EXPECT_EQ(GetStateByte(3), -1);
    EXPECT_EQ(StateBanks()->bytes[3], -1);
    EXPECT_EQ(SetStateFloat(63, 2.5f), 2.5f);
    EXPECT_EQ(LoadFloat(0x825750A0 + 4 * 63), 2.5f);
    EXPECT_EQ(SetWorkByte(5, 1), 1);
    EXPECT_EQ(Load8(work_ + 0x5521F8 + 5), 1);
    EXPECT_EQ(SetWorkFloat(5, -1.5f), -1.5f);
    EXPECT_EQ(GetWorkFloat(5), -1.5f);
    // A slot outside the 64 touches nothing.
    const uint32_t before = Load32(0x825751E0);
    SetStateByte(64, 9);
    SetStateFloat(-1, 9.0f);
    EXPECT_EQ(Load32(0x825751E0), before);
    EXPECT_EQ(GetStateByte(64), 0);
    EXPECT_EQ(GetWorkFloat(100), 0.0f);
}

TEST_F(BankTest, ResetClearsEverySlotAndEndsObjectsOnRequest) {
    GuestAddress task = Task();
    Store32(WorkObject(10), task);
    SetWorkByte(10, -1);
    SetWorkFloat(10, 0.25f);
    ResetVariableBank(0);
    EXPECT_FALSE(Ended(task));
    EXPECT_EQ(Load32(WorkObject(10)), 0u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(GetWorkByte(i), 0);
        EXPECT_EQ(GetWorkFloat(i), 1.0f);
    }
    Store32(WorkObject(63), task);
    ResetVariableBank(1);
    EXPECT_TRUE(Ended(task));
    EXPECT_EQ(Load32(WorkObject(63)), 0u);
}

TEST_F(BankTest, StepBankValueStopsAtItsBounds) {
    StoreFloat(0x82003F2C, 2.0f);
    struct Case {
        const char* name;
        int32_t selector;
        int8_t direction;
        float value, step;
        float expectedValue;
        int8_t expectedDirection;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"falling", 0, -1, 0.5f, 0.125f, 0.375f, -1},
        {"falling past low", 1, -1, 0.1f, 0.125f, 0.0f, 0},
        {"falling already below low", 0, -1, -3.0f, 0.125f, 0.0f, 0},
        {"rising (step times the factor)", 1, 1, 0.25f, 0.125f, 0.5f, 1},
        {"rising past high", 7, 1, 0.9f, 0.125f, 1.0f, 0},
        {"rising NaN takes the bound", 1, 1, nan, 0.125f, 1.0f, 0},
        {"falling NaN takes the bound", 0, -1, nan, 0.125f, 0.0f, 0},
        {"at rest", 1, 0, 0.3f, 0.125f, 0.3f, 0},
        {"other direction", 0, 2, 0.3f, 0.125f, 0.3f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool work = c.selector == 1;
        (work ? SetWorkFloat : SetStateFloat)(4, c.value);
        (work ? SetWorkByte : SetStateByte)(4, c.direction);
        StepBankValue(4, 0.0f, 1.0f, c.step, c.selector);
        EXPECT_FLOAT_EQ((work ? GetWorkFloat : GetStateFloat)(4), c.expectedValue);
        EXPECT_EQ((work ? GetWorkByte : GetStateByte)(4), c.expectedDirection);
    }
}

TEST_F(BankTest, ReleaseAEndsItsTasksBeforeFreeingItsTextures) {
    GuestPtr<be<uint32_t>> word(Alloc(4));
    const GuestAddress element = Element(), t1 = Task(), t2 = Task(), bankTask = Task(), holder = Holder();
    *word = element;
    State()->taskBC = t1;
    StateBanks()->taskA = t2;
    Store32(WorkObject(0), bankTask);
    TextureSetWords()->setA = holder;
    free_.Invokes([&](GuestAddress block) {
        EXPECT_TRUE(Ended(t1) && Ended(t2) && Ended(bankTask)) << "textures freed before the tasks ended";
        EXPECT_EQ(GetWorkFloat(0), 1.0f) << "textures freed before the bank reset";
        EXPECT_EQ(block, holder);
    });
    ReleaseFrontEndSetA(word);
    EXPECT_TRUE(Closing(element));
    EXPECT_EQ(*word, 0u);
    EXPECT_EQ(State()->taskBC, 0u);
    EXPECT_EQ(StateBanks()->taskA, 0u);
    EXPECT_EQ(TextureSetWords()->setA, 0u);
    EXPECT_EQ(free_.callCount(), 1u);
    ReleaseFrontEndSetA(word);  // everything already released
    EXPECT_EQ(free_.callCount(), 1u);
}

TEST_F(BankTest, ReleaseBAndC) {
    GuestPtr<be<uint32_t>> word(Alloc(4));
    const GuestAddress b = Task(), c1 = Task(), c2 = Task(), holder = Holder(), element = Element();
    StateBanks()->taskB = b;
    *word = element;
    ReleaseFrontEndSetB(word);
    EXPECT_TRUE(Ended(b) && Closing(element));
    EXPECT_EQ(StateBanks()->taskB, 0u);
    StateBanks()->taskC1 = c1;
    StateBanks()->taskC2 = c2;
    TextureSetWords()->setC = holder;
    free_.Invokes([&](GuestAddress) { EXPECT_TRUE(Ended(c1) && Ended(c2)); });
    ReleaseFrontEndSetC(word);
    EXPECT_EQ(free_.callCount(), 1u);
    EXPECT_EQ(TextureSetWords()->setC, 0u);
}

TEST_F(BankTest, ReleaseObjectClosesThePageElementWithoutClearingIt) {
    const GuestAddress element = Element(), t1 = Task(), t2 = Task(), holder = Holder();
    State()->pageElement = element;
    State()->taskBC = t1;
    State()->taskC0 = t2;
    TextureSetWords()->object = holder;
    free_.Invokes([&](GuestAddress) { EXPECT_EQ(ScreenWord(0), 3u) << "freed before the screen words"; });
    ReleaseFrontEndObject();
    EXPECT_TRUE(Closing(element));
    EXPECT_EQ(State()->pageElement, element);
    EXPECT_TRUE(Ended(t1) && Ended(t2));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ScreenWord(i), 3u);
    EXPECT_EQ(free_.callCount(), 1u);
}

TEST_F(BankTest, ReleaseDInItsOrder) {
    const GuestAddress e1 = Element(), e2 = Element(), slotTask = Task(), c4 = Task(), h1 = Holder(), h2 = Holder();
    GuestAddress list[48];
    for (int i = 0; i < 48; ++i) Store32(ListObject(i), list[i] = Task());
    State()->dialogElement = e1;
    State()->dialogElementB = e2;
    State()->taskC4 = c4;
    State()->bufferSlot = slotTask;
    TextureSetWords()->setD1 = h1;
    TextureSetWords()->setD2 = h2;
    // The slot task owns buffer slot 2.
    fight::BufferSlotAt(2)->owner = slotTask;
    std::vector<GuestAddress> freed;
    free_.Invokes([&](GuestAddress block) {
        freed.push_back(block);
        EXPECT_EQ(GuestPtr<TaskNode>(slotTask)->command, framework::kTaskCommandEnd)
            << "the buffer slot is released before the textures are freed";
        EXPECT_EQ(fight::BufferSlotAt(2)->owner, 0u);
        EXPECT_TRUE(Ended(list[0]) && Ended(c4) && Ended(list[16]));
        EXPECT_FALSE(Ended(list[17])) << "the textures are freed before the rest of the list ends";
    });
    ReleaseFrontEndSetD();
    EXPECT_TRUE(Closing(e1) && Closing(e2));
    EXPECT_EQ(GuestPtr<TaskNode>(slotTask)->command, framework::kTaskCommandEnd);
    EXPECT_EQ(fight::BufferSlotAt(2)->owner, 0u);
    EXPECT_EQ(freed, (std::vector<GuestAddress>{h1, h2}));
    for (int i = 0; i < 48; ++i) EXPECT_TRUE(Ended(list[i])) << i;
    for (int i = 0; i < 48; ++i) EXPECT_EQ(Load32(ListObject(i)), 0u);
    EXPECT_EQ(State()->bufferSlot, 0u);
    EXPECT_EQ(ScreenWord(2), 2u);
}

TEST_F(BankTest, ReleaseEAndFAndTheDialog) {
    const GuestAddress e1 = Element(), c8 = Task(), f1 = Task(), f3 = Task(), holder = Holder();
    State()->dialogElement = e1;
    State()->taskC8 = c8;
    ReleaseFrontEndSetE();
    EXPECT_TRUE(Closing(e1) && Ended(c8));
    EXPECT_EQ(ScreenWord(1), 4u);
    StateBanks()->taskF1 = f1;
    StateBanks()->taskF3 = f3;
    TextureSetWords()->setF = holder;
    ReleaseFrontEndSetF();
    EXPECT_TRUE(Ended(f1) && Ended(f3));
    EXPECT_EQ(free_.callCount(), 1u);
    for (auto [state, expected] : {std::pair{0x103u, 6u}, std::pair{0x104u, 6u}, std::pair{0x105u, 4u},
                                   std::pair{0x102u, 9u}, std::pair{0x106u, 9u}}) {
        SCOPED_TRACE(state);
        for (int i = 0; i < 3; ++i) Store32(0x82516230 + 0xC0 * i + 120, 9);
        const GuestAddress dialog = Element();
        State()->dialogElement = dialog;
        State()->menuState = state;
        CloseMenuDialog();
        EXPECT_TRUE(Closing(dialog));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ScreenWord(i), expected);
    }
}

// ---- the variant table ----------------------------------------------------------------------

class VariantTest : public PageLayerTest {
protected:
    VariantTest() {
        slots_ = Alloc(64);
        std::memset(HostPtr(slots_), 0xFF, 64);
        Store8(slots_ + 5, 2);  // character 5: slot 2
        Store8(slots_ + 31, 0xFF);
        Store8(slots_ + 9, 21);  // past the 21 slots of the file
        records_ = Alloc(252 * sizeof(CharacterVariantRecord), 16);
        for (uint32_t r = 0; r < 252; ++r) {
            GuestPtr<CharacterVariantRecord> rec = GuestPtr<CharacterVariantRecord>(records_) + r;
            for (uint32_t i = 0; i < 10; ++i) rec->params[i] = 0x1000 * r + i;
            rec->variantId = 0x7000 + r;
            rec->tableEntry = static_cast<int8_t>(r % 100);
            rec->scaled = -4;
            rec->value36 = 6;
            rec->byte37 = 0xA7;
            rec->byte38 = 0xA8;
            rec->value39 = -3;
            rec->word60 = 0x60000 + r;
        }
        GuestPtr<CharacterVariantTable> table(kCharacterVariantTableAddress);
        table->slots = slots_;
        table->records = records_;
        g_frontEndImageData.variantScale = 0.5f;
        g_frontEndImageData.variantDefault40 = 3.25f;
    }
    GuestAddress slots_ = 0, records_ = 0;
};

TEST_F(VariantTest, ValidityAndTheSideSwap) {
    struct Case {
        const char* name;
        int32_t character, side, variant;
        uint32_t nameId;
        int32_t entry;
    };
    const Case cases[] = {
        {"character 0", 0, 0, 3, 0, 0},
        {"character 33", 33, 0, 3, 0, 0},
        {"variant 12", 5, 0, 12, 0, 0},
        {"variant -1", 5, 0, -1, 0, 0},
        {"no slot", 31, 0, 3, 0, 0},
        {"slot past the file", 9, 0, 3, 0, 0},
        {"variant 3", 5, 1, 3, 0x0300001A + 27, 27},
        {"variant 0 on side 1", 5, 1, 0, 0x0300001A + 25, 25},
        {"variant 1 on side 0", 5, 0, 1, 0x0300001A + 24, 24},
        {"variant 1 on side 3", 5, 3, 1, 0x0300001A + 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetVariantNameTextId(c.character, c.side, c.variant), c.nameId);
        EXPECT_EQ(GetIndexedTableEntry(c.character, c.side, c.variant), c.entry);
    }
    EXPECT_EQ(GetVariantWord60(5, 3), 0x60000u + 27);
    EXPECT_EQ(GetVariantWord60(9, 3), 0u);
}

TEST_F(VariantTest, ParametersOrDefaults) {
    GuestPtr<CharacterVariantParams> out(Alloc(sizeof(CharacterVariantParams)));
    out->byte3A = 0x11;
    out->byte3B = 0x22;
    GetCharacterVariantParams(5, 1, 0, out.Address());  // variant 1 of slot 2: record 25
    EXPECT_EQ(out->variantId, 0x7000u + 25);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(out->params[i], 0x1000u * 25 + i);
    EXPECT_EQ(out->scaled, -2.0f);
    EXPECT_EQ(out->value, 6.0f);
    EXPECT_EQ(out->half38, -3);
    EXPECT_EQ(out->byte3A, 0xA7);
    EXPECT_EQ(out->byte3B, 0xA8);

    for (auto [character, variant] : {std::pair{0, 3}, std::pair{33, 3}, std::pair{5, 12}, std::pair{9, 2}}) {
        SCOPED_TRACE(character);
        out->byte3A = 0x11;
        ReadCharacterVariantRecord(GuestPtr<CharacterVariantTable>(kCharacterVariantTableAddress), character, variant,
                                   out);
        EXPECT_EQ(out->variantId, 0u);
        const float expected[10] = {1, 1, 0, 0, 0, 0, 1, 1, 3.25f, 1};
        for (int i = 0; i < 10; ++i) EXPECT_EQ(LoadFloat(out.Address() + 8 + 4 * i), expected[i]) << i;
        EXPECT_EQ(out->scaled, 0.0f);
        EXPECT_EQ(out->half38, 0);
        EXPECT_EQ(out->byte3A, 0x11);  // kept
    }
}

TEST_F(VariantTest, TextsAndUnlockStatus) {
    const int32_t language = flow::GetGameState()->textLanguage;
    GuestPtr<be<uint32_t>> out(Alloc(4));
    EXPECT_EQ(GetIndexedTextPointer(5, 1, 0, out), progress::GetMappedSlotStatus(5, 1));
    EXPECT_EQ(*out, text::LookupText(0x0300001A + 25, language));
    EXPECT_EQ(GetVariantInfoText(5, 0, 4, out), progress::GetMappedSlotStatus(5, 4));
    EXPECT_EQ(*out, text::LookupText(0x03000119 + 28, language));
    // Character 31 has no slot: its fixed name, and still its unlock status.
    EXPECT_EQ(GetIndexedTextPointer(31, 0, 3, out), progress::GetMappedSlotStatus(31, 3));
    EXPECT_EQ(*out, text::LookupText(0x03000117, language));
    // An invalid request of an ordinary character: the image's fallback text, result 0.
    EXPECT_EQ(GetIndexedTextPointer(0, 0, 3, out), 0);
    EXPECT_EQ(*out, 0x82009EF8u);
    EXPECT_EQ(GetVariantInfoText(33, 0, 3, out), 0);
    EXPECT_EQ(*out, 0x82009EF8u);
}

// ---- the mode tasks --------------------------------------------------------------------------

class ModeTaskTest : public PageLayerTest {
protected:
    ModeTaskTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(block, 0, 8);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        task_ = framework::SpawnTask(nullptr, 0, 1, 0, 0, 0, 0);
        framework::Scheduler()->current = task_;
    }
    uint32_t Field(uint32_t offset) { return Load32(task_.Address() + offset); }
    void SetField(uint32_t offset, uint32_t value) { Store32(task_.Address() + offset, value); }
    GuestPtr<TaskNode> task_;
};

TEST_F(ModeTaskTest, MemoryModeTwoSetsTheMenuState) {
    for (auto [before, after] : {std::pair{0x10Au, 0x10Fu}, std::pair{0x10Bu, 0x10Eu}, std::pair{0u, 0x10Eu}}) {
        State()->menuState = before;
        SetField(68, 9);
        EnterMenuMemoryMode2();
        EXPECT_EQ(State()->menuState, after);
        EXPECT_EQ(Field(104), 1u);
        EXPECT_EQ(Field(68), 0u);
    }
}

TEST_F(ModeTaskTest, WaitStepWaitsThenHandsOver) {
    FakeRoutine begin(&text::BeginPresentationOne), run(&text::RunPresentationOne), end(&text::EndPresentationOne);
    FakeRoutine flagA(&text::GetScreenFlagByteA), flagB(&text::GetScreenFlagByteB);
    StoreFloat(0x825B3A78, 1.0f);
    StoreFloat(0x820072DC, 2.0f);  // a wait of two frames
    StoreFloat(0x82005004, 30.0f);
    State()->menuState = 1;
    FrontEndWaitStep();
    EXPECT_EQ(Field(68), 0u) << "not started: nothing happens";
    SetField(104, 1);
    FrontEndWaitStep();
    FrontEndWaitStep();
    EXPECT_EQ(State()->menuState, 1u);
    FrontEndWaitStep();
    EXPECT_EQ(State()->menuState, 2u);
    EXPECT_EQ(Field(68), 0u);
    EXPECT_EQ(begin.callCount(), 1u);
    // Waiting is over: each frame runs the display until a flag asks to leave.
    FrontEndWaitStep();
    EXPECT_EQ(run.callCount(), 1u);
    flagB.Returns(1);
    sound::Music()->currentTrack = 12;
    FrontEndWaitStep();
    EXPECT_EQ(end.callCount(), 1u);
    EXPECT_EQ(sound::Music()->currentTrack, -1);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 25);
}

TEST_F(ModeTaskTest, ZeroFrameWaitEndsOnTheFirstCall) {
    FakeRoutine begin(&text::BeginPresentationOne);
    StoreFloat(0x825B3A78, 1.0f);
    StoreFloat(0x820072DC, 0.0f);
    State()->menuState = 1;
    SetField(104, 1);
    FrontEndWaitStep();
    EXPECT_EQ(State()->menuState, 2u);
    EXPECT_EQ(begin.callCount(), 1u);
}

TEST_F(ModeTaskTest, ReleaseMenuTextureSetReleasesOnce) {
    FakeRoutine<void(GuestAddress)> freeHook(0x82FF0200);
    Store32(platform::kFreeHook, 0x82FF0200);
    const GuestAddress holder = Alloc(sizeof(render::TextureSetHolder));
    TextureSetWords()->introSet = holder;
    ReleaseMenuTextureSet();
    ReleaseMenuTextureSet();
    EXPECT_EQ(freeHook.callCount(), 1u);
    EXPECT_EQ(TextureSetWords()->introSet, 0u);
    Store32(platform::kFreeHook, 0);
}

TEST_F(ModeTaskTest, ChildrenAndSmallRoutines) {
    const GuestAddress childA = Alloc(sizeof(ScreenElement) + 64, 16), childB = Alloc(sizeof(ScreenElement), 16);
    const GuestAddress companion = Alloc(16);
    SetField(148, childA);
    SetField(152, childB);
    CloseTaskChildren();
    EXPECT_EQ(GuestPtr<ScreenElement>(childA)->state, kElementClosing);
    EXPECT_EQ(GuestPtr<ScreenElement>(childB)->state, kElementClosing);
    Store32(childA + 76, companion);
    SetTaskChildMode4();
    EXPECT_EQ(Load32(childA + 24), 4u);
    EXPECT_EQ(Load32(companion), 4u);
    // Closing the first child also forgets the task the scene state keeps.
    Store32(flow::kSceneMenuTaskAddress, 0x20030000);
    CloseTaskChildA();
    EXPECT_EQ(Load32(flow::kSceneMenuTaskAddress), 0u);
    SetField(148, 0);
    SetTaskChildMode4();  // nothing to write
    Store32(flow::kSceneMenuTaskAddress, 0x20030000);
    CloseTaskChildA();  // without a child the word is still cleared
    EXPECT_EQ(Load32(flow::kSceneMenuTaskAddress), 0u);
    EXPECT_EQ(GetMenuScratchRecord(), 0x82574FA8u);
}

TEST_F(ModeTaskTest, SettingsSetUpPointsTheMarkHolderAtTheSettingsBlock) {
    // The mode table: mode 28 with no routines, then the end row.
    GuestPtr<flow::ModeTableEntry> modes(flow::kModeTableAddress);
    modes[0].modeId = 28;
    modes[1].modeId = -1;
    SetField(104, 1);
    StepSettingsSetUp();
    EXPECT_EQ(Field(120), 1u);
    State()->introFlag = 1;
    StepSettingsSetUp();
    GuestPtr<ItemMarkHolder> holder = ItemMarks();
    EXPECT_EQ(holder->flags, 0x82575334u);
    EXPECT_EQ(holder->words, 0x82575344u);
    EXPECT_EQ(State()->introFlag, 0u);
    EXPECT_EQ(State()->returnState, 0x103u);
    EXPECT_EQ(flow::GetModeControl()->currentMode, 28);
}

}  // namespace
