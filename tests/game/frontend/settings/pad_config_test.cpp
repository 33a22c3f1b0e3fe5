// The pads' button layouts: presets, the custom layout, completeness, the
// vibration row, the fighters' mapped words and the configuration screen run
// frame by frame.
#include <gtest/gtest.h>

#include "game/fight/motion/pad_input.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/settings/pad_config.h"
#include "game/input/pad_state.h"
#include "game/input/rumble.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/text/screens/button_assignments.h"
#include "setting_screens_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;
using testing::SettingScreensTest;

class PadConfigTest : public SettingScreensTest {
protected:
    PadConfigTest() {
        // Presets of group 0: preset p binds button k to function (k + p) % 6;
        // their preset and vibration bytes are 0x70 + p, never read for buttons.
        for (int32_t p = 0; p < 3; ++p) {
            GuestPtr<PadConfigRecord> r = PadPreset(0, p);
            for (int32_t k = 0; k < 12; ++k) r->buttons[k] = static_cast<int8_t>((k + p) % 6);
            r->preset = 0;
            r->vibration = 0;
        }
        for (int32_t row = 0; row < kButtonRows; ++row) ButtonListRecord(row)->lastIndex = 40;
        ButtonListRecord(kPresetRow)->lastIndex = 3;
        ButtonListRecord(kPresetRow)->changeRoutine = GUEST_ADDRESS_OF(OnPadPresetChanged);
        ButtonListRecord(kVibrationRow)->lastIndex = 1;
        ButtonListRecord(kVibrationRow)->changeRoutine = GUEST_ADDRESS_OF(OnVibrationChanged);
        context_ = GuestPtr<PadConfigContext>(Alloc(sizeof(PadConfigContext), 8));
        Store32(fight::kPlayerPadObjectAddress, context_.Address());
        g_padConfigImageData = {};
        g_padConfigImageData.rowEnableWords = Alloc(9 * 32, 8);
        g_padConfigImageData.vibrationPattern = Alloc(64, 8);
        ResetPadConfigRecords();
        // Input k is raw bit k; button number n gives bit 0x10000 << n.
        text::g_buttonImageData.inputMasks = Words({1, 2, 4, 8, 16, 32, 64, 128});
        text::g_buttonImageData.outputBits = Alloc(4 * 16, 4);
        for (uint32_t n = 0; n < 16; ++n) Store32(text::g_buttonImageData.outputBits + 4 * n, 0x10000u << n);
        text::g_buttonImageData.outputCount = 16;
    }
    ~PadConfigTest() override {
        g_padConfigImageData = {};
        text::g_buttonImageData = {};
    }

    // A custom layout for pad `pad`: functions 1, 2, 4, 5 and, when `complete`, 3.
    void Custom(int32_t pad, bool complete) {
        GuestPtr<PadConfigRecord> r = PadConfig(pad);
        const int8_t layout[12] = {1, 2, 4, 5, 0, 0, 0, 0, 0, 0, 0, static_cast<int8_t>(complete ? 3 : 5)};
        for (int32_t k = 0; k < 12; ++k) r->buttons[k] = layout[k];
        r->preset = kCustomPreset;
    }
    std::vector<int32_t> Rows() {
        std::vector<int32_t> out;
        for (int32_t row = 0; row < kButtonRows; ++row) out.push_back(ButtonListRecord(row)->index);
        return out;
    }
    std::vector<int32_t> PresetRows(int32_t p) {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < 12; ++k) out.push_back((k + p) % 6);
        return out;
    }
    void StepPreset(int32_t delta) { MoveListCursor(ButtonListRecord(kPresetRow).Address(), delta); }

    GuestPtr<PadConfigContext> context_;
    FakeRoutine<void(uint32_t, GuestPtr<input::RumbleParams>)> rumble_{&input::PadRumblePulse};
};

TEST_F(PadConfigTest, ResetGivesEveryPadPresetZero) {
    for (int32_t pad = 0; pad < 4; ++pad)
        for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(PadConfig(pad)->buttons[k], k % 6);
}

TEST_F(PadConfigTest, LoadingShowsThePadsRecordWithoutARumble) {
    Custom(2, true);
    PadConfig(2)->vibration = 1;
    context_->pad = 2;
    LoadPadConfigToList(2, 0);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{1, 2, 4, 5, 0, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(ButtonListRecord(kPresetRow)->index, 3);
    EXPECT_EQ(ButtonListRecord(kVibrationRow)->index, 1);
    EXPECT_EQ(rumble_.callCount(), 0u) << "loading vibration 1 pulses nothing";
    EXPECT_EQ(ButtonListRecord(kVibrationRow)->changeRoutine, GUEST_ADDRESS_OF(OnVibrationChanged));
    for (int32_t row = 0; row < kButtonRows; ++row) EXPECT_EQ(ButtonListRecord(row)->defaultIndex, row % 6);
    for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(Load32(g_padConfigImageData.rowEnableWords + 32 * k), 1u);
    // Switching vibration off and on in the page pulses once.
    MoveListCursor(ButtonListRecord(kVibrationRow).Address(), -1);
    MoveListCursor(ButtonListRecord(kVibrationRow).Address(), 1);
    ASSERT_EQ(rumble_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(rumble_.calls()[0]), 2u);
    EXPECT_EQ(std::get<1>(rumble_.calls()[0]).Address(), g_padConfigImageData.vibrationPattern);
}

// Without the pulse's pattern the switch turned on pulses nothing (the pulse
// would copy its parameters from address 0) and still stores the choice.
TEST_F(PadConfigTest, TheVibrationSwitchWithoutItsPatternPulsesNothing) {
    g_padConfigImageData.vibrationPattern = 0;
    context_->pad = 1;
    LoadPadConfigToList(1, 0);
    ASSERT_EQ(ButtonListRecord(kVibrationRow)->index, 0);
    MoveListCursor(ButtonListRecord(kVibrationRow).Address(), 1);
    EXPECT_EQ(rumble_.callCount(), 0u);
    EXPECT_EQ(ButtonListRecord(kVibrationRow)->index, 1);
    StorePadConfigFromList(1, 0);
    EXPECT_EQ(PadConfig(1)->vibration, 1);
}

TEST_F(PadConfigTest, LeavingAnIncompleteCustomLayoutSnapsBackAndRaisesTheFlag) {
    Custom(1, false);
    context_->pad = 1;
    LoadPadConfigToList(1, 0);
    const std::vector<int32_t> before = Rows();
    StepPreset(-3);  // custom to preset 0
    EXPECT_EQ(ButtonListRecord(kPresetRow)->index, 3) << "the preset stays custom";
    EXPECT_EQ(context_->incomplete, 1);
    EXPECT_EQ(Rows(), before) << "no preset applied";
}

TEST_F(PadConfigTest, ACompleteCustomLayoutIsKeptAcrossAPresetAndBack) {
    Custom(0, true);
    LoadPadConfigToList(0, 0);
    ButtonListRecord(4)->index = 6;  // edited in the page
    StepPreset(-2);                  // custom to preset 1
    EXPECT_EQ(Rows(), PresetRows(1));
    EXPECT_EQ(PadConfig(0)->buttons[4], 6) << "the custom layout was stored first";
    for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(Load32(g_padConfigImageData.rowEnableWords + 32 * k), 0u);
    StepPreset(2);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{1, 2, 4, 5, 6, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(context_->incomplete, 0);
}

TEST_F(PadConfigTest, AClampAtTheEndDoesNothing) {
    LoadPadConfigToList(0, 0);
    ButtonListRecord(0)->index = 9;
    StepPreset(-1);  // 0 stays 0
    EXPECT_EQ(ButtonListRecord(0)->index, 9) << "no preset applied";
}

TEST_F(PadConfigTest, TheDefaultLayoutIsPresetZeroOfTheContextsGroup) {
    Custom(1, true);
    context_->pad = 1;
    LoadPadConfigToList(1, 0);
    LoadDefaultPadConfig();
    EXPECT_EQ(Rows(), PresetRows(0));
    EXPECT_EQ(PadConfig(1)->buttons[0], 1) << "the record itself is not touched";
}

TEST_F(PadConfigTest, DamagedRecordBytesLoadInsideTheLists) {
    GuestPtr<PadConfigRecord> r = PadConfig(0);
    r->buttons[0] = -5;
    r->buttons[1] = 100;
    r->preset = 3;
    r->vibration = -1;
    LoadPadConfigToList(0, 0);
    EXPECT_EQ(ButtonListRecord(0)->index, 0);
    EXPECT_EQ(ButtonListRecord(1)->index, 40);
    EXPECT_EQ(ButtonListRecord(kVibrationRow)->index, 0);
    r->preset = 90;
    LoadPadConfigToList(0, 0);
    EXPECT_EQ(ButtonListRecord(kPresetRow)->index, 3) << "brought to the nearer end";
}

TEST_F(PadConfigTest, TheMaskIgnoresIndexesOutsideThirtyTwoBits) {
    struct Case {
        int32_t row0;
        uint32_t mask;
    } cases[] = {{40, 0x3Fu & ~1u}, {-1, 0x3Fu & ~1u}, {31, 0x8000003Eu}, {0, 0x3Fu}};
    LoadPadConfigToList(0, 0);  // preset 0: rows k % 6
    for (const Case& c : cases) {
        ButtonListRecord(0)->index = c.row0;
        ButtonListRecord(6)->index = 1;  // row 6 would otherwise bind function 0 again
        EXPECT_EQ(ButtonFunctionMask(), c.mask) << c.row0;
    }
}

TEST_F(PadConfigTest, StoringWritesTheButtonsOnlyForTheCustomPreset) {
    LoadPadConfigToList(3, 0);
    ButtonListRecord(0)->index = 5;
    ButtonListRecord(kVibrationRow)->index = 1;
    StorePadConfigFromList(3, 0);
    EXPECT_EQ(PadConfig(3)->vibration, 1);
    EXPECT_EQ(PadConfig(3)->buttons[0], 0) << "preset 0: the buttons stay";
    ButtonListRecord(kPresetRow)->index = 3;
    StorePadConfigFromList(3, 0);
    EXPECT_EQ(PadConfig(3)->buttons[0], 5);
    EXPECT_EQ(PadConfig(3)->preset, 3);
}

TEST_F(PadConfigTest, TheWatchSlotsReapplyTheMapOnceAfterAClear) {
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(1);
    f->fighterIndex = 1;
    f->padNumber = 2;
    f->rawPadWords[0] = 0x0F;
    f->rawPadWords[1] = 0xF0;
    Custom(2, true);
    const GuestAddress status = input::kPadTimeStateAddress + 4 + 136 * 2 + 121;
    Store8(status, 7);
    ClearPadWatchSlots(context_.Address(), f.Address());
    EXPECT_EQ(context_->watch[1], -1);
    EXPECT_EQ(context_->pending[1], -1);
    const uint32_t answered = RefreshPlayerPadEntry(context_.Address(), f.Address());
    EXPECT_EQ(answered, f->buttonsB.get());
    GuestPtr<text::ButtonAssignment> map = text::GetButtonAssignment(2);
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(map->buttons[k], PadConfig(2)->buttons[k]) << "the custom map";
    EXPECT_EQ(context_->watch[1], 7);
    EXPECT_EQ(context_->pending[1], 0);
    EXPECT_EQ(f->buttonsA, text::MapPadButtons(2, 0x0F));
    EXPECT_EQ(f->buttonsB, text::MapPadButtons(2, 0xF0));
    // A later change only updates the watch word.
    map->buttons[0] = 99;
    Store8(status, 8);
    RefreshPlayerPadEntry(context_.Address(), f.Address());
    EXPECT_EQ(map->buttons[0], 99);
    EXPECT_EQ(context_->watch[1], 8);
}

TEST_F(PadConfigTest, SidesAndPadsOutsideTheRecordsTouchNothing) {
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(0);
    struct Case {
        int8_t side, pad;
    } cases[] = {{-1, 0}, {2, 0}, {0, 4}, {0, -1}};
    PadConfig(1)->vibration = 1;
    for (const Case& c : cases) {
        f->fighterIndex = c.side;
        f->padNumber = c.pad;
        f->buttonsA = 0x55;
        f->buttonsB = 0x55;
        for (int k = 0; k < 2; ++k) context_->watch[k] = context_->pending[k] = 5;
        ClearPadWatchSlots(context_.Address(), f.Address());
        if (c.side >= 0 && c.side <= 1) {
            context_->watch[c.side] = 5;
            context_->pending[c.side] = 5;
        }
        EXPECT_EQ(RefreshPlayerPadEntry(context_.Address(), f.Address()), 0u);
        EXPECT_EQ(f->buttonsA, 0u) << "mapped words 0, as MapPadButtons answers";
        EXPECT_EQ(f->buttonsB, 0u);
        for (int k = 0; k < 2; ++k) EXPECT_EQ(context_->watch[k], 5) << int(c.side) << " " << int(c.pad);
        EXPECT_EQ(Load32(context_.Address() - 4), 0u) << "nothing before the context";
    }
    EXPECT_EQ(GetPadVibration(0, 1), 1);
    EXPECT_EQ(GetPadVibration(0, 4), 0);
    EXPECT_EQ(GetPadVibration(0, -1), 0);
}

// The screen, as the hub opens it, frame by frame.
class PadConfigScreenTest : public PadConfigTest {
protected:
    PadConfigScreenTest() {
        PlaceDescriptor(image::kPadConfigDescriptor, GUEST_ADDRESS_OF(UpdateControllerPage),
                        GUEST_ADDRESS_OF(CommitPadConfigScreen));
        result_ = Alloc(4);
        fight::GetFighterRecord(0)->fighterIndex = 0;
        fight::GetFighterRecord(1)->fighterIndex = 1;
        baseline_ = TaskCount();
    }
    GuestPtr<PadConfigScreen> Open(int32_t pad, GuestAddress result, GuestAddress slot = 0) {
        node_ = HubNode();
        serial_ = node_->serial;
        OpenPadConfigScreen(node_.Address(), pad, pad_, result, slot);
        return GuestPtr<PadConfigScreen>(node_.Address());
    }
    GuestPtr<framework::TaskNode> node_;
    uint32_t serial_ = 0;
    GuestAddress result_ = 0;
    uint32_t baseline_ = 0;
};

TEST_F(PadConfigScreenTest, RunsFromTheHubsCallToItsResultAndEnd) {
    Store32(kOptionsChangedFlagAddress, 0);
    GuestPtr<PadConfigScreen> p = Open(1, result_);
    EXPECT_EQ(Load32(kPadConfigDefinitionAddress), 0x0200003Au);
    EXPECT_EQ(Load32(kPadConfigItemTableWordAddress), kPadConfigFullItemTable);
    EXPECT_EQ(p->screenId, 3);
    EXPECT_EQ(p->noticeState, 5u);
    ASSERT_NE(p->caption, 0u) << "the full form has its caption";
    EXPECT_EQ(context_->pad, 1);
    Frames(3);
    const GuestAddress captionElement = GuestPtr<HeadingTask>(p->caption)->element;
    screenState = 0x40;  // closing: the caption is asked to close
    Frame();
    ASSERT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(close_.calls()[0]), captionElement);
    EXPECT_EQ(p->caption, 0u);
    screenState = 0x100;
    Frame();
    Frame();
    EXPECT_FALSE(Live(node_, serial_)) << "the task ended";
    EXPECT_EQ(Load32(result_), 1u);
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 0u) << "nothing changed";
    EXPECT_EQ(TaskCount(), baseline_) << "no task left";
    EXPECT_EQ(context_->watch[0], -1) << "both fighters' maps are applied again";
    EXPECT_EQ(context_->pending[1], -1);
}

TEST_F(PadConfigScreenTest, AChangedLayoutIsStoredAndMarked) {
    Store32(kOptionsChangedFlagAddress, 0);
    Open(0, result_);
    Frame();
    MoveListCursor(ButtonListRecord(kPresetRow).Address(), 1);  // preset 1
    screenState = 0x100;
    Frames(2);
    EXPECT_EQ(PadConfig(0)->preset, 1);
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 1u);
    EXPECT_EQ(Load32(result_), 1u);
}

TEST_F(PadConfigScreenTest, AnIncompleteLayoutShowsTheNoticeAndKeepsTheRecord) {
    Custom(2, false);
    GuestPtr<PadConfigScreen> p = Open(2, result_);
    FakeRoutine<void()> suspend(&SuspendAllScreens), resume(&ResumeAllScreens);
    FakeRoutine<void()> closeTop(&CloseTopScreenWithSound), closeQuick(&CloseTopScreenQuick);
    Frame(0x4000);  // back: incomplete
    EXPECT_EQ(context_->incomplete, 1);
    EXPECT_EQ(closeQuick.callCount() + closeTop.callCount(), 0u);
    ASSERT_NE(p->notice, 0u);
    EXPECT_EQ(suspend.callCount(), 1u);
    EXPECT_EQ(elementStatus_.back(), p.Address() + 112) << "the notice reports into +112";
    p->noticeState = kElementOpen;
    Frame(0x0040);
    ASSERT_GE(close_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(close_.calls().back()), p->notice.get());
    p->noticeState = kElementClosed;
    Frame();
    EXPECT_EQ(context_->incomplete, 0);
    EXPECT_EQ(p->notice, 0u);
    EXPECT_EQ(resume.callCount(), 1u) << "the screens resume";
    screenState = 0x100;
    Frames(2);
    EXPECT_EQ(context_->incomplete, 1) << "closed with an incomplete layout";
    EXPECT_EQ(PadConfig(2)->buttons[11], 5) << "the record is left as it was";
    EXPECT_EQ(Load32(result_), 1u) << "the result is still set";
}

TEST_F(PadConfigScreenTest, ARefusedScreenEndsAtOnceAndWritesNoSlot) {
    openWithSound_.Returns(-1);
    const GuestAddress slot = Alloc(4);
    Store32(slot, 0xABCD);
    Store32(result_, 0);
    Open(0, result_, slot);
    EXPECT_EQ(node_->state, framework::kTaskStateFinish);
    EXPECT_EQ(Load32(slot), 0xABCDu);
    Frames(2);
    EXPECT_FALSE(Live(node_, serial_));
    EXPECT_EQ(Load32(slot), 0xABCDu);
    EXPECT_EQ(Load32(result_), 1u) << "the caller is told";
    EXPECT_EQ(TaskCount(), baseline_);
}

TEST_F(PadConfigScreenTest, TheHubByteEndsThePage) {
    Open(0, result_);
    FakeRoutine<void(int32_t)> closeById(&CloseScreenByIdB);
    Store8(0x825B3AA8, 1);
    Frames(2);
    EXPECT_EQ(closeById.callCount(), 1u);
    EXPECT_FALSE(Live(node_, serial_));
    Store8(0x825B3AA8, 0);
}

}  // namespace
}  // namespace game::frontend
