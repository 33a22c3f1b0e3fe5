// The side prompt task and the information panel's element, icons,
// description lines and scrolling.
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/selection/selection_cells.h"
#include "game/frontend/selection/selection_prompts.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/text/text_tables.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

std::string Text(GuestAddress a) { return reinterpret_cast<const char*>(HostPtr(a)); }

using ElementFake = FakeRoutine<GuestAddress(GuestPtr<framework::TaskNode>, float, float, float, float, float, float,
                                             float, GuestAddress, GuestAddress, GuestAddress, uint32_t)>;

class SidePromptTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        prompt_ = GuestPtr<SidePrompt>(Alloc(sizeof(framework::TaskNode)));
        element_.Returns(0x30600000);
        print_.Invokes([this](float x, float y, GuestAddress format, GuestAddress args, uint32_t slots) {
            lines_.push_back({x, y, Text(format), uint32_t(Load64(args)), slots});
        });
        g_selectionImageData.promptTextX[0] = 100.0f;
        g_selectionImageData.promptTextX[1] = 900.0f;
        g_selectionImageData.promptY1 = 10.0f;
        g_selectionImageData.promptY2[0] = 20.0f;
        g_selectionImageData.promptY2[1] = 21.0f;
        for (int i = 0; i < 3; ++i) g_selectionImageData.promptY3[i] = 30.0f + float(i);
        g_selectionImageData.promptPrefix = PlaceString("^c%x");
    }
    struct Line {
        float x, y;
        std::string text;
        uint32_t colour, slots;
    };
    GuestPtr<SidePrompt> prompt_;
    std::vector<Line> lines_;
    ElementFake element_{&SpawnScreenElementTask};
    FakeRoutine<void(GuestAddress)> close_{&RequestObjectClose};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{&render::DebugPrintAtCounted};
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> size_{&render::DebugPrintCounted};
};

TEST_F(SidePromptTest, OpensShowsAndClosesThroughItsElement) {
    prompt_->side = 1;
    g_selectionImageData.promptElementX[1] = 700.0f;
    StartSidePrompt(prompt_);
    ASSERT_EQ(element_.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<1>(element_.calls()[0]), 700.0f);
    EXPECT_EQ(std::get<10>(element_.calls()[0]), prompt_.Address() + 100u);
    EXPECT_EQ(prompt_->element, 0x30600000u);
    EXPECT_EQ(prompt_->runMask, 8);
    EXPECT_EQ(prompt_->drawEnabled, 1);
    UpdateSidePrompt(prompt_);
    EXPECT_EQ(prompt_->mode, 0);
    prompt_->elementMode = 3;
    UpdateSidePrompt(prompt_);
    EXPECT_EQ(prompt_->mode, 1);
}

TEST_F(SidePromptTest, ClosedAtOnceItStillWaitsForTheElement) {
    StartSidePrompt(prompt_);
    prompt_->mode = kPromptClose;
    GuestPtr<framework::TaskNode> node(prompt_.Address());
    UpdateSidePrompt(prompt_);
    EXPECT_EQ(close_.callCount(), 0u);
    UpdateSidePrompt(prompt_);  // the second closing frame
    ASSERT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(close_.calls()[0]), 0x30600000u);
    UpdateSidePrompt(prompt_);
    EXPECT_EQ(node->command, 0);
    prompt_->elementMode = 5;
    UpdateSidePrompt(prompt_);
    EXPECT_EQ(node->command, framework::kTaskCommandEnd);
}

TEST_F(SidePromptTest, APromptWithoutItsElementEndsWhenClosed) {
    element_.Returns(0);
    StartSidePrompt(prompt_);
    prompt_->mode = kPromptClose;
    UpdateSidePrompt(prompt_);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(prompt_.Address())->command, framework::kTaskCommandEnd);
}

TEST_F(SidePromptTest, OneTwoAndThreeLinesBlinking) {
    struct Case {
        const char* text;
        std::vector<std::pair<float, std::string>> lines;
    };
    const Case cases[] = {
        {"Choose 100%", {{10.0f, "^c%xChoose 100%%"}}},
        {"A\nB", {{20.0f, "^c%xA"}, {21.0f, "B"}}},
        {"A\nB\nC\nD", {{30.0f, "^c%xA"}, {31.0f, "B"}, {32.0f, "C\nD"}}},
    };
    prompt_->mode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lines_.clear();
        prompt_->text = PlaceString(c.text);
        input::PadTime()->frameCounter = 0;
        DrawSidePrompt(prompt_);
        ASSERT_EQ(lines_.size(), c.lines.size());
        for (size_t i = 0; i < lines_.size(); ++i) {
            EXPECT_FLOAT_EQ(lines_[i].x, 100.0f);
            EXPECT_FLOAT_EQ(lines_[i].y, c.lines[i].first);
            EXPECT_EQ(lines_[i].text, c.lines[i].second);
            EXPECT_EQ(lines_[i].colour, 0xFFFFFFFFu);
            EXPECT_EQ(lines_[i].slots, 1u);
        }
    }
    lines_.clear();
    input::PadTime()->frameCounter = 4;
    DrawSidePrompt(prompt_);
    EXPECT_EQ(lines_.at(0).colour, 0xFFFF00FFu);
    // Not drawn while opening, nor once the close request went out.
    lines_.clear();
    prompt_->mode = 0;
    DrawSidePrompt(prompt_);
    prompt_->mode = 2;
    prompt_->counter = 2;
    DrawSidePrompt(prompt_);
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SidePromptTest, ALongLineIsCutAtItsBuffer) {
    prompt_->mode = 1;
    prompt_->text = PlaceString(std::string(600, '%'));
    DrawSidePrompt(prompt_);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_LT(lines_[0].text.size(), 256u);
    EXPECT_EQ(lines_[0].text.size() % 2, 0u);  // every '%' kept doubled
}

// ---- the information panel ----------------------------------------------------------------------

class SelectionInfoPanelTest : public SidePromptTest {
protected:
    void SetUp() override {
        SidePromptTest::SetUp();
        screen_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        block_ = GuestPtr<SelectResidentBlock>(Alloc(sizeof(SelectResidentBlock), 16));
        screen_->residentBlock = block_.Address();
        panel_ = GuestPtr<InfoPanelTask>(Alloc(sizeof(framework::TaskNode)));
        panel_->header.parent = GuestPtr<framework::TaskNode>(screen_.Address());
        panel_->panelMode = 5;
        panel_->slideState = 1;
        panel_->iconFirstLine[0] = -1;
        for (int k = 0; k < kInfoPanelIcons; ++k) panel_->iconSprites[k] = Alloc(sizeof(InfoPanelIcon));
        flow::GetGameState()->gameMode = 4;  // no preview
        lookup_.Invokes([this](uint32_t id, int32_t) {
            return PlaceString(id == 0x03000217u + 4 ? "four\nfour b" : "text " + std::to_string(id - 0x03000217u));
        });
        g_selectionImageData.panelSeparatorText = 0x8200F000;
    }
    GuestPtr<SelectionScreenTask> screen_;
    GuestPtr<SelectResidentBlock> block_;
    GuestPtr<InfoPanelTask> panel_;
    FakeRoutine<uint32_t(int32_t, int32_t)> mask_{&GetVariantWord60};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
};

TEST_F(SelectionInfoPanelTest, TheToggleOpensOnlyAClosedPanelWithIcons) {
    EXPECT_EQ(ToggleSelectionInfoElement(panel_), 0);  // no icons
    panel_->iconCount = 2;
    panel_->panelMode = 3;
    EXPECT_EQ(ToggleSelectionInfoElement(panel_), 0);  // the last element still closing
    EXPECT_EQ(element_.callCount(), 0u);
    panel_->panelMode = 5;
    EXPECT_EQ(ToggleSelectionInfoElement(panel_), 1);
    EXPECT_EQ(panel_->scrollElement, 0x30600000u);
    EXPECT_EQ(std::get<10>(element_.calls().at(0)), panel_.Address() + 248u);
    EXPECT_EQ(ToggleSelectionInfoElement(panel_), 0);
    EXPECT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(panel_->scrollElement, 0u);
}

TEST_F(SelectionInfoPanelTest, IconsFollowTheFeatureMask) {
    mask_.Returns((1u << 1) | (1u << 4) | (1u << 9));
    UpdateInfoPanel(panel_);
    EXPECT_EQ(panel_->iconCount, 3);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[0])->group.cellByte, 1);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[1])->group.cellByte, 4);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[2])->group.cellByte, 9);
    mask_.Returns(0x7FF);  // eleven bits: the eight lowest
    UpdateInfoPanel(panel_);
    EXPECT_EQ(panel_->iconCount, 8);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[7])->group.cellByte, 7);
}

TEST_F(SelectionInfoPanelTest, TheDescriptionLinesOnceTheElementIsOpen) {
    mask_.Returns((1u << 1) | (1u << 4) | (1u << 9));
    UpdateInfoPanel(panel_);
    EXPECT_EQ(lookup_.callCount(), 0u);  // the element is not open
    panel_->panelMode = 3;
    UpdateInfoPanel(panel_);
    ASSERT_EQ(lookup_.callCount(), 3u);
    EXPECT_EQ(std::get<0>(lookup_.calls()[1]), 0x03000217u + 4);
    EXPECT_EQ(panel_->lineCount, 7);  // three separators, 1 + 2 + 1 lines
    EXPECT_EQ(panel_->iconFirstLine[0], 0);
    EXPECT_EQ(panel_->iconFirstLine[1], 2);
    EXPECT_EQ(panel_->iconFirstLine[2], 5);
    EXPECT_EQ(panel_->iconFirstLine[3], 7);
    const GuestAddress lines = block_.Address() + offsetof(SelectResidentBlock, lineTables);
    EXPECT_EQ(Load32(lines), 0x8200F000u);
    EXPECT_EQ(Text(Load32(lines + 4 * 3)), "four");
    EXPECT_EQ(Text(Load32(lines + 4 * 4)), "four b");
    UpdateInfoPanel(panel_);
    EXPECT_EQ(lookup_.callCount(), 3u);  // built once
}

// The line table's 256 entries bound the lines (the console wrote past them).
TEST_F(SelectionInfoPanelTest, TheLinesStopAtTheTable) {
    mask_.Returns(0xFF);
    lookup_.Invokes([this](uint32_t, int32_t) {
        std::string many;
        for (int i = 0; i < 60; ++i) many += "l\n";
        return PlaceString(many);
    });
    panel_->panelMode = 3;
    UpdateInfoPanel(panel_);
    EXPECT_LE(panel_->lineCount, 256);
    EXPECT_EQ(panel_->iconFirstLine[8], panel_->lineCount);
    EXPECT_EQ(Load32(block_.Address() + offsetof(SelectResidentBlock, lineTables) + 4 * 256), 0u);  // side 1's table
}

TEST_F(SelectionInfoPanelTest, Scrolling) {
    EXPECT_EQ(ScrollInfoPanelText(panel_, 0x1000), 0);  // closed
    panel_->iconCount = 1;
    EXPECT_EQ(ScrollInfoPanelText(panel_, 0x200), 1);  // opens
    EXPECT_EQ(panel_->scrollShown, 1);
    EXPECT_EQ(ScrollInfoPanelText(panel_, 0x2000), 1);
    EXPECT_EQ(panel_->topLine, 0);
    panel_->lineCount = 5;
    g_selectionImageData.panelLineHeight = 10.0f;
    g_selectionImageData.panelWindowHeight = 100.0f;
    EXPECT_EQ(ScrollInfoPanelText(panel_, 0x1000), 1);
    EXPECT_EQ(panel_->topLine, 0);  // everything fits already
    g_selectionImageData.panelWindowHeight = 30.0f;
    ScrollInfoPanelText(panel_, 0x1000);
    EXPECT_EQ(panel_->topLine, 1);
    EXPECT_EQ(ScrollInfoPanelText(panel_, 0x0040), 1);
    EXPECT_EQ(panel_->scrollShown, 0);
}

TEST_F(SelectionInfoPanelTest, SlidingOutClearsTheLinesAndTheIcons) {
    panel_->slideState = 2;
    panel_->slideFactor = 0.01f;
    panel_->lineCount = 4;
    panel_->iconFirstLine[0] = 0;
    GuestPtr<InfoPanelIcon>(panel_->iconSprites[0])->shown = 1;
    input::PadTime()->frameStep = 1.0f;
    g_selectionImageData.panelSlideSpeed = 0.1f;
    UpdateInfoPanel(panel_);
    EXPECT_EQ(panel_->slideState, 1);
    EXPECT_EQ(panel_->shown, 0);
    EXPECT_EQ(panel_->lineCount, 0);
    EXPECT_EQ(panel_->iconFirstLine[0], -1);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[0])->shown, 0);
}

TEST_F(SelectionInfoPanelTest, APageChangeAsksForANewPreview) {
    flow::GetGameState()->gameMode = 3;
    panel_->slideFactor = 1.0f;
    panel_->page = 2;
    panel_->previewPage = -1;
    panel_->character = 7;
    FakeRoutine<GuestAddress(GuestAddress, int32_t, int32_t, int32_t)> owners(&fight::UpdateBufferSlotOwners);
    const GuestAddress node = Alloc(sizeof(framework::TaskNode));
    owners.Returns(node);
    FakeRoutine<void(GuestAddress)> release(&fight::ReleaseBufferSlot);
    UpdateInfoPanel(panel_);
    ASSERT_EQ(owners.callCount(), 1u);
    EXPECT_EQ(std::get<1>(owners.calls()[0]), 7);
    EXPECT_EQ(std::get<3>(owners.calls()[0]), 3);
    EXPECT_EQ(panel_->previewNode, node);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(node)->runMask, 2);
    panel_->page = 3;
    UpdateInfoPanel(panel_);
    EXPECT_EQ(release.callCount(), 1u);
    EXPECT_EQ(owners.callCount(), 2u);
    EXPECT_EQ(panel_->previewAngle, 0);
    flow::GetGameState()->gameMode = 5;
    panel_->page = 4;
    UpdateInfoPanel(panel_);
    EXPECT_EQ(owners.callCount(), 2u);
}

// ---- the information panel's drawing -------------------------------------------------------------

class InfoPanelDrawTest : public SelectionInfoPanelTest {
protected:
    void SetUp() override {
        SelectionInfoPanelTest::SetUp();
        panel_->shown = 1;
        for (int k = 0; k < kInfoPanelPages; ++k) panel_->childSprites[k] = Alloc(sizeof(StageItem));
        panel_->frameSprite = Alloc(sizeof(StageItem));
        const uint8_t usable[kInfoPanelPages] = {1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(panel_->pageUsable, usable, sizeof(usable));
        panel_->page = 3;
        g_selectionImageData.tabStep = 10.0f;
        g_selectionImageData.pageTextFormat = PlaceString("%x%s");
        pageText_.Invokes([this](int32_t, int32_t, int32_t, GuestPtr<be<uint32_t>> out) {
            *out = text_;
            return 1;
        });
    }
    GuestPtr<StageItem> Tab(int i) { return GuestPtr<StageItem>(panel_->childSprites[i]); }
    GuestAddress text_ = 0;
    FakeRoutine<int32_t(int32_t, int32_t, int32_t, GuestPtr<be<uint32_t>>)> pageText_{&GetIndexedTextPointer};
    FakeRoutine<void(int32_t)> reset_{&render::ResetDebugText};
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> slot_{&GetGridSlotPosition};
};

TEST_F(InfoPanelDrawTest, TheTabRowByUsablePages) {
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        panel_->side = int16_t(side);
        DrawInfoPanel(panel_);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Tab(i)->shown, 1);
        for (int i = 3; i < kInfoPanelPages; ++i) EXPECT_EQ(Tab(i)->shown, 0);
        const int lit = side == 0 ? 2 : 0;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Tab(i)->group.cellByte, i == lit ? 13 : 23);
        EXPECT_FLOAT_EQ(GuestPtr<StageItem>(panel_->frameSprite)->x, Tab(lit)->x);
    }
    // A page that is not usable is shown at the next usable page's place.
    panel_->side = 0;
    panel_->page = 2;
    DrawInfoPanel(panel_);
    EXPECT_EQ(Tab(2)->group.cellByte, 13);
}

TEST_F(InfoPanelDrawTest, ThePageTextInOneOrTwoParts) {
    g_selectionImageData.pageTextY[0] = 1.0f;
    g_selectionImageData.pageTextY[1] = 2.0f;
    g_selectionImageData.pageTextY[2] = 3.0f;
    text_ = PlaceString("Title\nBody");
    DrawInfoPanel(panel_);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_FLOAT_EQ(lines_[0].y, 2.0f);
    EXPECT_FLOAT_EQ(lines_[1].y, 3.0f);
    EXPECT_EQ(std::get<2>(pageText_.calls().at(0)), 4);  // the page + 1
    lines_.clear();
    text_ = PlaceString("Only");
    DrawInfoPanel(panel_);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_FLOAT_EQ(lines_[0].y, 1.0f);
}

TEST_F(InfoPanelDrawTest, IconsWhileClosedAndLinesOnceOpen) {
    panel_->iconCount = 2;
    DrawInfoPanel(panel_);
    EXPECT_EQ(slot_.callCount(), 8u);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[1])->shown, 1);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[2])->shown, 0);
    panel_->scrollElement = 0x30600000;
    panel_->panelMode = 2;  // still opening
    lines_.clear();
    g_selectionImageData.lineFormat = PlaceString("%s");
    DrawInfoPanel(panel_);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[1])->shown, 0);
    EXPECT_TRUE(lines_.empty());
    panel_->panelMode = 3;
    panel_->lineCount = 3;
    panel_->iconFirstLine[0] = 0;
    for (int k = 1; k <= kInfoPanelIcons; ++k) panel_->iconFirstLine[k] = 3;
    g_selectionImageData.lineStep = 10.0f;
    g_selectionImageData.lineBottom = 100.0f;
    const GuestAddress table = block_.Address() + offsetof(SelectResidentBlock, lineTables);
    for (int i = 0; i < 3; ++i) Store32(table + 4u * uint32_t(i), PlaceString("line"));
    DrawInfoPanel(panel_);
    EXPECT_EQ(lines_.size(), 3u);
}

TEST_F(InfoPanelDrawTest, TheHintBlinksAndWaitsForTheSlide) {
    g_selectionImageData.hintFormat = PlaceString("%x%s");
    panel_->iconCount = 1;
    for (auto [counter, slide, hold, shown] :
         {std::tuple{0u, 1, 0, true}, {47u, 0, 0, true}, {48u, 1, 0, false}, {0u, 2, 0, false}, {0u, 1, 1, false}}) {
        lines_.clear();
        input::PadTime()->every2Frames = counter;
        panel_->slideState = slide;
        flow::GetGameState()->sceneHold = int16_t(hold);
        DrawInfoPanel(panel_);
        EXPECT_EQ(lines_.size(), shown ? 1u : 0u) << counter << " " << slide << " " << hold;
    }
}

TEST_F(SelectionInfoPanelTest, TheStartBuildsTabsFrameAndIcons) {
    FakeRoutine<GuestPtr<framework::TaskNode>(uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)> spawn(
        &framework::SpawnTaskUnderCurrent);
    int made = 0;
    spawn.Invokes([&](uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t) {
        // The ninth child (an icon) gets no node.
        return ++made == 13 ? GuestPtr<framework::TaskNode>()
                            : GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode)));
    });
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> load(&render::LoadTextureSet);
    load.Returns(GuestPtr<render::TextureSetHolder>(0x30700000));
    FakeRoutine<void(GuestPtr<render::SpriteList>, uint32_t, GuestAddress, float, float, uint32_t, uint32_t, uint32_t,
                     float, float, float, uint32_t)>
        entry(&render::SetSpriteEntry);
    panel_->side = 1;
    panel_->textureData = 0x30710000;
    StartInfoPanel(panel_);
    EXPECT_EQ(panel_->textures, 0x30700000u);
    EXPECT_EQ(panel_->group.cellByte, 8);
    for (int k = 0; k < kInfoPanelPages; ++k) {
        ASSERT_NE(panel_->childSprites[k], 0u);
        EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->childSprites[k])->group.cellByte, 23);
    }
    ASSERT_NE(panel_->frameSprite, 0u);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->frameSprite)->group.groupWord, 2u);
    EXPECT_EQ(panel_->iconSprites[0], 0u);  // its spawn failed
    EXPECT_NE(panel_->iconSprites[1], 0u);
    EXPECT_EQ(GuestPtr<InfoPanelIcon>(panel_->iconSprites[1])->shown, 0);
    EXPECT_EQ(panel_->panelMode, 5);
    EXPECT_EQ(panel_->slideState, 1);
    EXPECT_EQ(panel_->iconFirstLine[0], -1);
    EXPECT_EQ(panel_->header.hookEnabled, 1);
}

}  // namespace
