// The selection screen's drawing: titles, the blinking result line, the mode
// description and record line, the stage list's texts and the rectangles.
#include <map>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/selection/drawing/selection_drawing.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "../selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

std::string Str(GuestAddress a) { return a ? reinterpret_cast<const char*>(HostPtr(a)) : std::string(); }

class SelectionDrawingTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        task_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        task_->sidePanel[0] = panel_;
        task_->sidePanel[1] = panel_;
        input::PadTime()->frameStep = 1.0f;
        SelectionDrawData& d = g_selectionImageData.draw;
        d.titleFormat = PlaceString("T%f%s");
        d.resultFormat = PlaceString("R%f%f%s");
        d.resultJoinFormat = PlaceString("%s %s %s");
        d.lineFormat = PlaceString("L%s");
        d.scaledLineFormat = PlaceString("S%f%s");
        d.recordTextFormat = PlaceString("C%s");
        d.listFormat = PlaceString("I%f%f%f%f%s");
        d.widthLimit = 1000.0f;
        d.blinkP = 400.0f;
        d.blinkD = 10.0f;
        d.blinkE1 = 300.0f;
        d.blinkE2 = 300.0f;
        d.blinkR = 0.1f;
        d.k[1] = 0.25f;
        d.k[3] = 1.0f;
        d.k[5] = 1.0f;
        lookup_.Invokes([this](uint32_t id, int32_t) {
            auto it = texts_.find(id);
            return it == texts_.end() ? PlaceString("t" + std::to_string(id & 0xFFF)) : PlaceString(it->second);
        });
        print_.Invokes([this](float, float, GuestAddress format, GuestAddress args, uint32_t slots) {
            const std::string f = Str(format);
            std::string text;
            const uint64_t last = slots > 0 ? Load64(args + 8 * (slots - 1)) : 0;
            if (!f.empty() && f.back() == 's' && last >= 0x20000000u) text = Str(GuestAddress(last));
            printed_.push_back(f.substr(0, 1) + ":" + text);
        });
        split_.Invokes([](GuestAddress text, GuestAddress lines, uint32_t capacity) {
            int32_t n = 0;
            Store32(lines, text);
            ++n;
            for (GuestAddress p = text; Load8(p) != 0; ++p) {
                if (Load8(p) != '\n') continue;
                Store8(p, 0);
                if (uint32_t(n) < capacity) Store32(lines + 4u * uint32_t(n++), p + 1);
                else break;
            }
            return n;
        });
    }
    bool Printed(const std::string& s) const {
        for (const std::string& p : printed_)
            if (p == s) return true;
        return false;
    }
    GuestPtr<SelectionScreenTask> task_;
    std::map<uint32_t, std::string> texts_;
    std::vector<std::string> printed_;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{&render::DebugPrintAtCounted};
    FakeRoutine<int32_t(GuestAddress, GuestAddress, uint32_t)> split_{&text::SplitTextLines};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent_{&render::DebugTextExtentText};
    FakeRoutine<void(int32_t)> reset_{&render::ResetDebugText};
    FakeRoutine<void(float, float, float, float, float, uint32_t, uint32_t)> rect_{&render::DrawScreenRectAt};
    FakeRoutine<void(float, float, float, float, float, GuestPtr<framework::Float4>, uint32_t)> colourRect_{
        &render::DrawScreenRectColour};
    FakeRoutine<float(int32_t)> rateMode_{&render::SetCommandListMode};
};

TEST_F(SelectionDrawingTest, Mode3sTitleAndResultLineCycle) {
    flow::GetGameState()->gameMode = 3;
    task_->sideJoined[0] = task_->sideJoined[1] = 1;
    fight::GetFighterRecord(0)->listB.pushCount = 4;
    texts_[0x03000013] = "won %d";
    texts_[0x03000014] = "lost %d";
    texts_[0x03000015] = "of %d %d %s";
    task_->frameCounterA = 100 - 8;
    DrawSelectionScreen(task_);
    EXPECT_TRUE(Printed("T:t15"));
    printed_.clear();
    task_->frameCounterA = 500 - 8;  // phase 2
    DrawSelectionScreen(task_);
    ASSERT_EQ(printed_.size(), 1u);
    // The joined line takes the three counters and nothing more.
    EXPECT_EQ(printed_[0], "R:won 4 lost 0 of 0 0 (null)");
    printed_.clear();
    task_->frameCounterA = 780 + 100 - 8;  // the next cycle
    DrawSelectionScreen(task_);
    EXPECT_TRUE(Printed("T:t15"));
}

TEST_F(SelectionDrawingTest, TheDescriptionWhileASideHasNotJoined) {
    flow::GetGameState()->gameMode = 1;
    g_selectionImageData.draw.firstTable[1] = 0x03000100;
    texts_[0x03000100] = "one\ntwo\nthree\nfour";
    task_->sideJoined[0] = 1;
    DrawSelectionScreen(task_);
    EXPECT_TRUE(Printed("L:one"));
    EXPECT_TRUE(Printed("L:two"));
    EXPECT_TRUE(Printed("L:three\nfour") || Printed("L:three"));
    EXPECT_FALSE(Printed("L:four"));
    printed_.clear();
    task_->sideJoined[1] = 1;
    DrawSelectionScreen(task_);
    EXPECT_FALSE(Printed("L:one"));
}

TEST_F(SelectionDrawingTest, Mode6sRecordLine) {
    flow::GetGameState()->gameMode = 6;
    texts_[0x0300024B] = "best %d%s";  // a format with more escapes than values
    panel_->current = 4;               // row 4: id 5
    task_->recordValueByCharacter[5] = 60;
    flow::GetGameState()->word24 = 7;
    DrawSelectionScreen(task_);
    EXPECT_TRUE(Printed("C:t588"));  // 0x0300024C
    printed_.clear();
    flow::GetGameState()->word24 = 3;
    DrawSelectionScreen(task_);
    bool counted = false;
    for (const std::string& p : printed_) counted = counted || p.rfind("b:", 0) == 0;
    EXPECT_TRUE(counted);
}

TEST_F(SelectionDrawingTest, TheStageListTexts) {
    task_->lastMainState = 5;
    task_->framesInMainState = 20;
    task_->framesInState = 60;
    task_->state = 5;
    task_->stageChooserSide = 0;
    fight::GetFighterRecord(1)->controlKind = 0;
    DrawSelectionScreen(task_);
    EXPECT_TRUE(Printed("T:t16"));
    EXPECT_TRUE(Printed("I:t17"));
    EXPECT_TRUE(Printed("I:t25"));
    EXPECT_EQ(rateMode_.callCount(), 2u);
    EXPECT_EQ(colourRect_.callCount(), 32u);
    printed_.clear();
    task_->state = 7;  // waiting online: no instruction
    DrawSelectionScreen(task_);
    EXPECT_FALSE(Printed("I:t17"));
}

TEST_F(SelectionDrawingTest, TheGridFadesAndTheReturnRestartsTheBlink) {
    task_->sideJoined[0] = task_->sideJoined[1] = 1;
    task_->lastMainState = 4;
    task_->framesInMainState = 5;  // 1 - 5 x 0.25 below 0
    DrawSelectionScreen(task_);
    ASSERT_EQ(printed_.size(), 1u);
    task_->lastMainState = 6;
    task_->framesInMainState = 12;
    task_->frameCounterA = 99;
    DrawSelectionScreen(task_);
    EXPECT_EQ(task_->frameCounterA, 0);
    EXPECT_EQ(rect_.callCount(), 2u + 2u);  // state 6 at s 1 - 11 x 0: the band too
}

}  // namespace
