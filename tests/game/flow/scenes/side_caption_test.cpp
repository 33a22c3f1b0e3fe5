// Each fighter's side caption and the join of a free pad: the pad chosen, the
// locks, the countdown state's counting fighter, the status lines, the blinks
// and the bounded copy into the 32-byte caption.
#include <map>
#include <string>

#include "../flow_fixture.h"
#include "game/flow/match/mode_start.h"
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/name_entry/name_entry.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_start.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/side_caption.h"
#include "game/render/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "game/progress/match_clock.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class SideCaptionTest : public FlowTest {
protected:
    SideCaptionTest() {
        flow::GetModeControl()->currentMode = 10;
        game().gameMode = 1;
        game().sceneState = 2;
        game().sceneKind = 1;
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            f->fighterIndex = static_cast<int8_t>(i);
            f->controlKind = 1;
            f->padNumber = -1;
        }
        texts_.Invokes([this](uint32_t id, int32_t) { return TextFor(id); });
        Blank(0);
        flow::GetModeWorkBlock()->titleReturnFlag = 4;  // the side captions of the mode
    }
    static void StoreString(GuestAddress at, const std::string& text) {
        for (size_t i = 0; i <= text.size(); ++i) Store8(at + static_cast<uint32_t>(i), i < text.size() ? text[i] : 0);
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    void Blank(uint32_t v) { input::PadTime()->frameCounter = v; }
    void Press(int pad) { input::BlockPadRecord(pad)->pressed = 0x8000; }
    std::string Caption(int i) { return std::string(GetFighterRecord(i)->debugLabel.text); }
    // Each text id has a text of its own, placed on first use.
    GuestAddress TextFor(uint32_t id) {
        auto it = placed_.find(id);
        if (it != placed_.end()) return it->second;
        char name[32];
        std::snprintf(name, sizeof name, "t%X", id);
        return placed_[id] = PlaceString(name);
    }
    std::string TextName(uint32_t id) {
        char name[32];
        std::snprintf(name, sizeof name, "t%X", id);
        return name;
    }

    std::map<uint32_t, GuestAddress> placed_;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> texts_{&text::LookupText};
    FakeRoutine<int32_t(GuestAddress)> nameEntry_{&frontend::UpdateNameEntry};
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> assign_{&flow::AssignPlayerToFighter};
    FakeRoutine<void(GuestAddress)> tally_{&flow::ResetFighterTally};
    FakeRoutine<void(GuestAddress)> countdown_{&flow::StepFighterCountdown};
    FakeRoutine<void(float, float, GuestAddress)> printAt_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<void(GuestAddress)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(int32_t)> reset_{&render::ResetDebugText};
    FakeRoutine<GuestAddress(GuestPtr<progress::MatchClock>)> clock_{&progress::FormatClock};
};

TEST_F(SideCaptionTest, TheHighestPressedFreePadJoinsAndAJoinedOpponentsPadNever) {
    game().sceneKind = 0;
    struct Case {
        std::vector<int> pressed;
        bool opponentJoinedOnPad3;
        int32_t expected;  // -1 no join
    };
    for (const Case& c : {Case{{3, 1}, false, 3}, Case{{1}, false, 1}, Case{{3}, true, -1}, Case{{3, 1}, true, 1},
                          Case{{}, false, -1}}) {
        for (int p = 0; p < 4; ++p) input::BlockPadRecord(p)->pressed = 0;
        for (int p : c.pressed) Press(p);
        GetFighterRecord(0)->humanControlled = c.opponentJoinedOnPad3 ? 1 : 0;
        GetFighterRecord(0)->padNumber = c.opponentJoinedOnPad3 ? 3 : -1;
        const size_t before = assign_.callCount();
        flow::GetModeControl()->currentMode = 7;
        flow::UpdateFighterSideCaption(fight::kFighterRecord1Address);
        if (c.expected < 0) {
            EXPECT_EQ(assign_.callCount(), before);
        } else {
            ASSERT_EQ(assign_.callCount(), before + 1);
            EXPECT_EQ(assign_.calls().back(), std::make_tuple(fight::kFighterRecord1Address, c.expected, 0));
        }
    }
}

TEST_F(SideCaptionTest, TheHoldStopsAJoinButNotTheInvitedHandOverOfTheTitle) {
    game().sceneKind = 0;
    game().sceneHold = 1;
    Press(2);
    flow::GetModeControl()->currentMode = 7;
    flow::UpdateFighterSideCaption(fight::kFighterRecord1Address);
    EXPECT_EQ(assign_.callCount(), 0u);
    flow::GetModeControl()->currentMode = 5;
    input::PadTime()->invitationPending = 1;
    Store32(0x825A0D54, 2);  // the controlling player's pad
    flow::UpdateFighterSideCaption(fight::kFighterRecord1Address);
    ASSERT_EQ(assign_.callCount(), 1u);
    EXPECT_EQ(assign_.calls()[0], std::make_tuple(fight::kFighterRecord1Address, 2, 0));
}

TEST_F(SideCaptionTest, InTheCountdownStateTheOtherFighterLosesItsCountdownAndTheCounterPromptsInBlinkB) {
    flow::GetModeControl()->currentMode = 7;
    game().sceneState = 8;
    game().word220 = 1;
    for (int i = 0; i < 2; ++i) GetFighterRecord(i)->word153C = 1;
    flow::UpdateFighterSideCaption(fight::kFighterRecord0Address);
    ASSERT_EQ(tally_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(tally_.calls()[0]), fight::kFighterRecord0Address);
    EXPECT_EQ(flow::GetModeWorkBlock()->titleReturnFlag, 4);
    for (uint32_t v : {0u, 50u}) {
        const size_t before = printAt_.callCount();
        Blank(v);
        flow::UpdateFighterSideCaption(fight::kFighterRecord1Address);
        EXPECT_EQ(flow::GetModeWorkBlock()->titleReturnFlag, 3);
        EXPECT_EQ(printAt_.callCount() - before, v < 48 ? 1u : 0u) << v;
    }
}

TEST_F(SideCaptionTest, InGameModesThreeAndFiveOnlyFighterOneShowsAStatusLine) {
    flow::GetModeControl()->currentMode = 3;
    game().short134 = 1;
    StoreString(0x8200552C, "<%s>");
    for (int i = 0; i < 2; ++i) GetFighterRecord(i)->controlKind = 0;
    for (int16_t gm : {int16_t{3}, int16_t{5}}) {
        game().gameMode = gm;
        for (int i = 0; i < 2; ++i) flow::UpdateFighterSideCaption(FighterAt(i));
        EXPECT_EQ(Caption(0), "") << "the default caption (empty here)";
        EXPECT_EQ(Caption(1), "<" + TextName(gm == 3 ? 0x1000003 : 0x100000A) + ">");
    }
}

TEST_F(SideCaptionTest, AComputerSideAlternatesItsTextsAndShowsThem48OfEvery64Blanks) {
    flow::GetModeControl()->currentMode = 3;
    game().gameMode = 3;
    std::vector<std::string> shown;
    for (uint32_t v : {0u, 47u, 48u, 64u, 128u, 192u, 255u}) {
        Blank(v);
        flow::UpdateFighterSideCaption(fight::kFighterRecord0Address);
        shown.push_back(Caption(0));
    }
    const std::string a = TextName(0x3000019), b = TextName(0x3000018);
    EXPECT_EQ(shown, (std::vector<std::string>{a, a, "", b, a, b, ""}));
}

TEST_F(SideCaptionTest, ALongCaptionIsCutToThirtyOneCharactersInFrontOfItsPosition) {
    flow::GetModeControl()->currentMode = 3;
    game().gameMode = 4;  // a computer side shows the 64-byte mode string
    const std::string longName(63, 'w');
    StoreString(flow::kModeNameTextAddress, longName);
    GetFighterRecord(0)->sideAnchorX = 12.5f;
    GetFighterRecord(0)->sideAnchorY = 0x3F800000u;
    flow::UpdateFighterSideCaption(fight::kFighterRecord0Address);
    EXPECT_EQ(Caption(0), std::string(31, 'w'));
    const fight::FighterDebugLabel& label = GetFighterRecord(0)->debugLabel;
    EXPECT_EQ(label.x, 12.5f);
    EXPECT_EQ(label.y, 1.0f);
    EXPECT_EQ(Load32(FighterAt(0) + 16844), 0xFFFFFFFFu) << "the colour word after the caption is intact";
}

TEST_F(SideCaptionTest, WithTheHudCaptionsOnAJoinableSideShowsTheElevenByteCaption) {
    flow::GetModeControl()->currentMode = 3;
    game().gameMode = 1;
    Store32(flow::kSceneKindWordAddress + 12, 1);
    StoreString(0x82013410, "ABCDEFGHIJK!sentinel");  // 11 bytes, then bytes that are not the caption's
    flow::UpdateFighterSideCaption(fight::kFighterRecord1Address);
    EXPECT_EQ(Caption(1), "ABCDEFGHIJK") << "outside modes 7 and 10 the caption is the fixed one";
    EXPECT_EQ(assign_.callCount(), 0u) << "no join prompt while the HUD shows captions";
}

TEST_F(SideCaptionTest, ModesWithoutCaptionsClearTheFlagAndAnOpenNameEntryStopsEverything) {
    flow::GetModeWorkBlock()->titleReturnFlag = 4;
    flow::GetModeControl()->currentMode = 40;
    flow::UpdateFighterSideCaption(fight::kFighterRecord0Address);
    EXPECT_EQ(flow::GetModeWorkBlock()->titleReturnFlag, 0);
    nameEntry_.Returns(1);
    std::strcpy(GetFighterRecord(0)->debugLabel.text, "kept");
    flow::UpdateFighterSideCaption(fight::kFighterRecord0Address);
    EXPECT_EQ(Caption(0), "kept");
    EXPECT_EQ(reset_.callCount(), 1u);
}

TEST_F(SideCaptionTest, ACountdownOutsideItsStateStepsAndEndsBelowZero) {
    flow::GetModeControl()->currentMode = 3;
    game().gameMode = 2;
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(0)->word153C = 1;
    GetFighterRecord(0)->countdownCount = 0;
    countdown_.Invokes([](GuestAddress f) { GuestPtr<FighterRecord>(f)->countdownCount = -1; });
    flow::GetModeWorkBlock()->titleReturnFlag = 4;
    flow::UpdateFighterSideCaption(fight::kFighterRecord0Address);
    EXPECT_EQ(countdown_.callCount(), 1u);
    EXPECT_EQ(GetFighterRecord(0)->word153C, 0);
}

}  // namespace
