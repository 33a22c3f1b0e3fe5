// The information task's frame: its delay, its kinds and the panels it draws.
#include <cstring>
#include <map>
#include <string>

#include "game/fight/records/character_info.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_info_panels.h"
#include "game/frontend/menu_flow/menu_info_task.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

class InfoTaskTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 16;
    InfoTaskTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        framework::Scheduler()->current = root_;
        empty_ = Alloc(4);
        lookup_.Invokes([this](uint32_t id, int32_t) {
            auto it = texts_.find(id);
            return it != texts_.end() ? it->second : empty_;
        });
        auto record = [this](const char* what) {
            return [this, what](float x, float y, GuestAddress text) {
                GuestContext& c = CurrentContext();
                draws_.push_back({what, x, y, text, uint32_t(c.r4_31[2]), uint32_t(c.r4_31[3])});
                return 0.0f;
            };
        };
        lines_.Invokes(record("lines"));
        linesAt_.Invokes(record("at"));
        markup_.Invokes([this](float x, float y, GuestAddress text, float opacity, int32_t, int32_t) {
            draws_.push_back({"markup", x, y, text, 0, 0, opacity});
        });
        page_.Invokes([this](float x, float y, GuestAddress text, int32_t, int32_t, float opacity) {
            draws_.push_back({"page", x, y, text, 0, 0, opacity});
        });
        FrontEndStateBlock()->settings = kSettingsBlockAddress;
        std::memset(HostPtr(kSettingsBlockAddress), 0, sizeof(FrontEndSettingsBlock));
    }
    struct Draw {
        std::string what;
        float x, y;
        GuestAddress text;
        uint32_t a1, a2;
        float opacity = 1.0f;
    };
    GuestAddress Put(uint32_t id, const std::string& s) {
        const GuestAddress at = Alloc(uint32_t(s.size()) + 1);
        std::memcpy(HostPtr(at), s.c_str(), s.size() + 1);
        texts_[id] = at;
        return at;
    }
    std::string Read(GuestAddress at) const { return reinterpret_cast<const char*>(HostPtr(at)); }
    GuestPtr<MenuInfoTask> Spawn(int32_t kind, int32_t delay = 0, GuestAddress blockA = 0, GuestAddress blockB = 0) {
        GuestPtr<MenuInfoTask> t(SpawnMenuInfoTask(5.0f, 7.0f, blockA, blockB, kind, 0, delay));
        return t;
    }
    void Run(GuestPtr<MenuInfoTask> t) {
        framework::Scheduler()->current = GuestPtr<TaskNode>(t.Address());
        UpdateMenuInfoTask();
        framework::Scheduler()->current = root_;
    }
    GuestAddress Words(std::initializer_list<uint32_t> w) {
        const GuestAddress at = Alloc(16);
        uint32_t i = 0;
        for (uint32_t v : w) Store32(at + 4 * i++, v);
        return at;
    }
    size_t Count(const char* what) const {
        size_t n = 0;
        for (const Draw& d : draws_) n += d.what == what;
        return n;
    }
    GuestPtr<TaskNode> root_;
    GuestAddress empty_ = 0;
    std::map<uint32_t, GuestAddress> texts_;
    std::vector<Draw> draws_;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<float(float, float, GuestAddress)> lines_{&text::DrawTextLines};
    FakeRoutine<float(float, float, GuestAddress)> linesAt_{&text::DrawTextLinesAt};
    FakeRoutine<void(float, float, GuestAddress, float, int32_t, int32_t)> markup_{&DrawScrolledMarkupText};
    FakeRoutine<void(float, float, GuestAddress, int32_t, int32_t, float)> page_{&DrawFrontEndPageText};
    FakeRoutine<void()> style_{&PrintDebugHeaderLine};
    FakeRoutine<void(GuestAddress)> print_{&render::DebugPrint};
    FakeRoutine<void(float, float, float, float, float, uint32_t, uint32_t)> rect_{&render::DrawScreenRectAt};
    FakeRoutine<void(float, float, int32_t)> arrow_{&PrintAnimatedMarker};
    FakeRoutine<uint32_t()> pad_{&GetActivePadWord};
    FakeRoutine<int32_t(GuestAddress)> pages_{&text::MatchTextTag};
    FakeRoutine<GuestAddress(int32_t)> guideText_{&GetCharacterInfoText};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent_{&render::DebugTextExtent};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t, GuestPtr<be<uint32_t>>)> indexed_{&GetIndexedTextPointer};
    FakeRoutine<GuestPtr<fight::CharacterInfoRecord>(int32_t)> characterInfo_{&fight::GetCharacterInfoRecord};
};

TEST_F(InfoTaskTest, ADelayOfEightDrawsFromTheNinthRun) {
    GuestPtr<MenuInfoTask> t = Spawn(8, 8, Words({Put(1, "text"), 0, 0, 0}));
    for (int i = 0; i < 8; ++i) Run(t);
    EXPECT_EQ(style_.callCount(), 0u);
    EXPECT_TRUE(draws_.empty());
    EXPECT_EQ(t->delay, 0);
    Run(t);
    EXPECT_EQ(style_.callCount(), 1u);
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_EQ(draws_[0].what, "lines");
}

TEST_F(InfoTaskTest, EachKindDrawsItsPanel) {
    Put(0x0800002A, "Notices");
    struct Case {
        int32_t kind;
        size_t lines, at, markup, page, rects;
    };
    const GuestAddress plain = Put(1, "plain"), marked = Put(2, "#1marked");
    const Case cases[] = {
        {0, 0, 2, 0, 0, 0},   // the name and the counts (the counts differ)
        {1, 0, 1, 0, 0, 0},   // the item's text
        {2, 0, 4, 4, 0, 2},   // per book: counts, name, caption, body, separator
        {3, 0, 0, 0, 0, 0},   // printed only
        {4, 1, 0, 0, 0, 0},   // the character line
        {5, 0, 0, 0, 0, 0},   // nothing
        {7, 0, 1, 0, 0, 1},   // heading and rule without notices
        {8, 1, 0, 1, 0, 0},   // texts: plain through the lines, marked through the markup
        {10, 0, 1, 0, 1, 0},  // kind 10's marked text goes to the page text
        {-1, 1, 0, 1, 0, 0},  // a negative kind is a text panel
    };
    for (const Case& c : cases) {
        draws_.clear();
        const size_t rects = rect_.callCount(), prints = print_.callCount();
        GuestPtr<MenuInfoTask> t = Spawn(c.kind, 0, Words({plain, 0, marked, 0}), Words({1, 2, 0, 0}));
        Run(t);
        EXPECT_EQ(Count("lines"), c.lines) << c.kind;
        EXPECT_EQ(Count("at"), c.at) << c.kind;
        EXPECT_EQ(Count("markup"), c.markup) << c.kind;
        EXPECT_EQ(Count("page"), c.page) << c.kind;
        EXPECT_EQ(rect_.callCount() - rects, c.rects) << c.kind;
        if (c.kind == 5) {
            EXPECT_EQ(print_.callCount(), prints);
        }
        framework::FreeTaskTree(GuestPtr<TaskNode>(t.Address()));
    }
}

TEST_F(InfoTaskTest, TheCategoryPanelShowsTheCompleteLineWhenTheCountsMeet) {
    Put(0x0800002D, "complete");
    GuestPtr<MenuInfoTask> t = Spawn(0, 0, Words({Put(1, "name"), 0, 0, 0}), Words({3, 3, 0, 0}));
    Run(t);
    ASSERT_EQ(draws_.size(), 3u);
    EXPECT_EQ(Read(draws_[0].text), "name");
    EXPECT_EQ(draws_[1].a1, 3u);
    EXPECT_EQ(draws_[1].a2, 3u);
    EXPECT_EQ(Read(draws_[2].text), "complete");
}

TEST_F(InfoTaskTest, ACategoryOrItemPanelGivenNoTextDrawsNone) {
    for (int32_t kind : {0, 1}) {
        draws_.clear();
        Run(Spawn(kind, 0, 0, Words({1, 2, 0, 0})));
        for (const Draw& d : draws_) EXPECT_NE(d.text, 0u) << kind;
        EXPECT_EQ(draws_.size(), kind == 0 ? 1u : 0u);
    }
}

TEST_F(InfoTaskTest, ABookOfTenLinesScrollsDownToLineSixAndShowsItsArrows) {
    // A name with a line break: five visible body lines.
    FrontEndStateBlock()->category = 0;
    FrontEndStateBlock()->entry = 0;
    FrontEndStateBlock()->bookIndex = 0;
    Store8(kMenuItemBaseIndexTable, 0);
    Put(0x0C000011, "two\nlines");
    Put(0x0C000063, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    // The panel at rest at x 100.
    StoreFloat(0x8200A034, 100.0f);
    StoreFloat(0x820007D8, 1.0f);
    const GuestAddress panel = Alloc(4);
    StoreFloat(panel, 100.0f);
    FrontEndStateBlock()->dialogElement = panel;
    // The controlling player presses down (0x1000) every frame.
    const GuestAddress player = Alloc(8);
    Store8(player + 2, 0);
    flow::GetGameState()->controllingPlayer = player;
    flow::GetGameState()->restartWord = 0;
    input::PadTime()->input.slots[0].released = 0x1000;
    GuestPtr<MenuInfoTask> t = Spawn(2);
    for (int frame = 0; frame < 10; ++frame) {
        const size_t before = arrow_.callCount();
        Run(t);
        const int32_t line = int32_t(t->blockB[0]);
        EXPECT_EQ(line, frame < 6 ? frame + 1 : 6) << frame;
        bool down = false, up = false;
        const auto calls = arrow_.calls();
        for (size_t k = before; k < calls.size(); ++k) {
            const auto& call = calls[k];
            down |= std::get<2>(call) == 1;
            up |= std::get<2>(call) == 0;
        }
        EXPECT_EQ(down, line < 6) << frame;
        EXPECT_TRUE(up) << frame;
    }
    EXPECT_EQ(t->blockB[1], 0u);  // the other book does not scroll
    // Up (0x2000) goes back a line.
    input::PadTime()->input.slots[0].released = 0x2000;
    Run(t);
    EXPECT_EQ(t->blockB[0], 5u);
}

TEST_F(InfoTaskTest, AGuideOfOnePageShowsMinusTwoAndDoesNotTurn) {
    GuestAddress guide = Alloc(16);
    pages_.Returns(1);
    guideText_.Returns(guide);
    pad_.Returns(0x40);
    GuestPtr<MenuInfoTask> t = Spawn(6, 0, 0, Words({4, 0, 0, 0}));
    Run(t);
    EXPECT_EQ(FrontEndStateBlock()->descriptionValue, -2);
    EXPECT_EQ(t->blockB[1], 0u);
    EXPECT_EQ(t->blockB[3], 0u);
}

TEST_F(InfoTaskTest, AGuideTurnsForwardFadesAndStopsOnItsLastPage) {
    input::PadTime()->frameStepFactor = 1.0f;
    StoreFloat(0x82004194, 4.0f);
    GuestAddress guide = Alloc(16);
    pages_.Returns(2);
    guideText_.Returns(guide);
    pad_.Returns(0x8000);
    GuestPtr<MenuInfoTask> t = Spawn(6, 0, 0, Words({4, 0, 0, 0}));
    Run(t);
    EXPECT_EQ(t->blockB[1], 1u);
    EXPECT_EQ(t->blockB[2], 0u);
    EXPECT_EQ(t->blockB[3], 4u);
    EXPECT_EQ(FrontEndStateBlock()->descriptionValue, -1);
    draws_.clear();
    Run(t);  // the turn: both pages, the new one at 1 - 4/4
    ASSERT_EQ(draws_.size(), 2u);
    EXPECT_EQ(draws_[0].opacity, 0.0f);
    EXPECT_EQ(draws_[1].opacity, 1.0f);
    EXPECT_EQ(t->blockB[3], 3u);
    t->blockB[3] = 0;
    Run(t);  // forward on the last page changes nothing
    EXPECT_EQ(t->blockB[1], 1u);
    EXPECT_EQ(t->blockB[3], 0u);
    pad_.Returns(0x8200);  // forward cannot turn on the last page: back turns
    Run(t);
    EXPECT_EQ(t->blockB[1], 0u);
    EXPECT_EQ(FrontEndStateBlock()->descriptionValue, 1);
}

TEST_F(InfoTaskTest, NoticesAreCopiedWithoutBreaksAndALongNameIsCutWithTheRingUnchanged) {
    Store8(kMenuItemBaseIndexTable + 1, 10);
    Put(0x08000005, "new\n%s");
    Put(0x08000006, "cat %s");
    Put(0x0C000011 + 12, std::string(1000, 'n'));
    Put(0x0C000001 + 3, "a\n\nb");
    Store32(kNoticeWriteIndexAddress, 2);
    Store32(kNoticeRingAddress, 0x01020200);      // entry 2 of category 1
    Store32(kNoticeRingAddress + 4, 0x03000100);  // category 3
    uint8_t ring[64];
    std::memcpy(ring, HostPtr(kNoticeRingAddress), 64);
    std::vector<std::pair<std::string, std::string>> lines;
    linesAt_.Invokes([&](float, float, GuestAddress format) {
        const uint32_t name = uint32_t(CurrentContext().r4_31[2]);
        lines.push_back({Read(format), format == 0x8200A08C ? "" : Read(name)});
        return 0.0f;
    });
    GuestPtr<MenuInfoTask> t = Spawn(7);
    Run(t);
    EXPECT_EQ(std::memcmp(ring, HostPtr(kNoticeRingAddress), 64), 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].first, "new%s");
    EXPECT_EQ(lines[1].second, std::string(255, 'n'));
    // Each break found is removed and the scan goes on past the next character.
    EXPECT_EQ(lines[2].first, "cat %s");
    EXPECT_EQ(lines[2].second, "a\nb");
}

TEST_F(InfoTaskTest, TheRankPanelReadsTheChosenItemOnlyForCharactersInsideTheProfile) {
    GuestPtr<FrontEndSettingsBlock> p(kSettingsBlockAddress);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(HostPtr(kSettingsBlockAddress));
    for (int i = 528; i < 560; ++i) bytes[i] = uint8_t(i - 520);
    std::memset(HostPtr(kSettingsBlockAddress + 560), 0x77, 256);  // what follows the profile
    struct Case {
        uint8_t character;
        int32_t item;
        bool drawn;
    };
    const Case cases[] = {{3, 11, true}, {31, 39, true}, {24, 0, false}, {32, 0, true}, {200, 0, true}};
    for (const Case& c : cases) {
        const size_t before = indexed_.callCount();
        draws_.clear();
        bytes[525] = c.character;
        bytes[524] = 1;
        DrawInfoListTexts();
        ASSERT_EQ(indexed_.callCount() - before, c.drawn ? 1u : 0u) << int(c.character);
        EXPECT_EQ(Count("lines"), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        const auto call = indexed_.calls()[before];
        EXPECT_EQ(std::get<0>(call), c.character);
        EXPECT_EQ(std::get<1>(call), 1);
        EXPECT_EQ(std::get<2>(call), c.item) << int(c.character);
    }
    (void)p;
}

TEST_F(InfoTaskTest, TheRankLineBlinksOnTheItemPageOnceLocked) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(HostPtr(kSettingsBlockAddress));
    bytes[525] = 2;
    std::vector<uint32_t> colours;
    print_.Invokes([&](GuestAddress format) {
        if (format == 0x820067A4) colours.push_back(uint32_t(CurrentContext().r4_31[0]));
    });
    FrontEndStateBlock()->inputLock = 1;
    FrontEndStateBlock()->subState = 0x107;
    for (uint32_t frame : {4u, 3u}) {
        Store32(kFrameCounterWord, frame);
        DrawInfoListTexts();
    }
    FrontEndStateBlock()->inputLock = 0;
    DrawInfoListTexts();
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFFFFu}));
}

TEST_F(InfoTaskTest, TheMenuTextOfABookNamesTheSecondBooksTextOrTheCharactersEntryText) {
    Store8(kMenuItemBaseIndexTable + 2, 7);
    Put(0x080000D6, "second");
    Put(0x0C000063 + 2 * 9, "plain");
    Put(0x0C000063 + 2 * 9 + 1, "alternate");
    EXPECT_EQ(Read(LookupCharacterMenuText(1, 2, 2)), "second");
    EXPECT_EQ(Read(LookupCharacterMenuText(0, 2, 2)), "plain");
    const GuestAddress info = Alloc(sizeof(fight::CharacterInfoRecord));
    GuestPtr<fight::CharacterInfoRecord>(info)->alternateFlag = 1;
    characterInfo_.Returns(GuestPtr<fight::CharacterInfoRecord>(info));
    EXPECT_EQ(Read(LookupCharacterMenuText(0, 2, 2)), "alternate");
}

}  // namespace
