// The viewer's text pages and voice list: the bounded text copy and split,
// the line printers, scrolling, hiding, the list's steps, plays and counter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/flow/viewer/character_viewer.h"
#include "game/flow/viewer/viewer_pages.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "game/sound/sound_requests.h"

namespace game::flow {
namespace {

using guest::testing::FakeRoutine;

std::string GuestString(GuestAddress a) {
    std::string s;
    while (a && Load8(a)) s.push_back(char(Load8(a++)));
    return s;
}
double SlotDouble(GuestAddress slots, uint32_t i) {
    uint64_t bits = Load64(slots + 8 * i);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "\n" : "") + std::string("line") + std::to_string(i);
    return s;
}

class ViewerPagesTest : public guest::testing::GuestTest {
protected:
    ViewerPagesTest() {
        ViewerPagesImageData& k = g_viewerPagesImageData;
        k = ViewerPagesImageData{};
        k.linePrefix = PlaceString("#p0123456789abcd");  // 16 characters
        k.lineStyleFormat = PlaceString("STYLE");
        k.upArrowFormat = PlaceString("UP");
        k.downArrowFormat = PlaceString("DOWN");
        k.counterMeasureFormat = PlaceString("M");
        k.counterPrintFormat = PlaceString("P");
        k.characterTexts = PlaceBytes("\x00\x00\x00\x07\x00\x00\x00\x08", 8);
        k.characterTextCount = 2;
        k.stageTexts = k.characterTexts;
        k.stageTextCount = 2;
        k.pageX = 10.0f, k.pageY = 20.0f, k.lineHeight = 5.0f, k.textScale = 1.5;
        k.upArrowY = 100.0f, k.downArrowY = 200.0f;
        k.nameOneLineY = 30.0f, k.nameTwoLineY = 25.0f, k.counterRight = 300.0f;
        k.lowerYawBound = -0.5f, k.yawStep = 0.25f;
        work_ = GuestPtr<ViewerWork>(Alloc(sizeof(ViewerWork) + 64));
        std::memset(HostPtr(work_.Address() + sizeof(ViewerWork)), 0xAB, 64);
        fighter_ = Alloc(sizeof(fight::FighterRecord));
        pad_ = GuestPtr<input::PadInputRecord>(Alloc(sizeof(input::PadInputRecord)));
        context_.fighter = fighter_;
        context_.work = work_;
        context_.pad = pad_;
        spawn_.Returns(0x5000);
        printed_.Invokes([this](GuestAddress format, GuestAddress slots, uint32_t n) {
            printed_formats_.push_back(GuestString(format));
            if (n >= 2) printed_y_.push_back(SlotDouble(slots, 1));
        });
        arrows_.Invokes([this](float, float y, GuestAddress format, GuestAddress, uint32_t) {
            arrows_seen_.push_back(GuestString(format) + "@" + std::to_string(int(y)));
        });
        styled_.Invokes([this](float, float y, GuestAddress line) {
            names_.push_back(GuestString(line) + "@" + std::to_string(int(y)));
        });
    }
    void Frame(uint32_t repeat = 0, uint32_t pressed = 0, uint32_t held = 0) {
        pad_->repeat = repeat, pad_->pressed = pressed, pad_->held = held;
        printed_formats_.clear(), printed_y_.clear(), arrows_seen_.clear(), names_.clear();
        if (work_->state == kViewerVoiceList) RunViewerVoiceList(context_);
        else RunViewerTextPage(context_);
    }
    void OpenPage(int32_t state, int lines) {
        lookup_.Returns(PlaceString(Lines(lines)));
        work_->state = state;
        Frame();
        work_->windowStatus = kWindowOpen;
    }
    bool TailIntact() const {
        for (uint32_t i = 0; i < 64; ++i)
            if (Load8(work_.Address() + sizeof(ViewerWork) + i) != 0xAB) return false;
        return true;
    }

    GuestPtr<ViewerWork> work_;
    GuestAddress fighter_ = 0;
    GuestPtr<input::PadInputRecord> pad_;
    ViewerContext context_;
    std::vector<std::string> printed_formats_, arrows_seen_, names_;
    std::vector<double> printed_y_;
    FakeRoutine<decltype(frontend::SpawnScreenElementTask)> spawn_{&frontend::SpawnScreenElementTask};
    FakeRoutine<decltype(frontend::RequestObjectClose)> close_{&frontend::RequestObjectClose};
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<decltype(render::DebugPrintCounted)> printed_{&render::DebugPrintCounted};
    FakeRoutine<decltype(render::DebugPrintAtCounted)> arrows_{&render::DebugPrintAtCounted};
    FakeRoutine<decltype(render::DebugPrintAtStyledText)> styled_{&render::DebugPrintAtStyledText};
    FakeRoutine<decltype(render::DebugTextExtentCounted)> extent_{&render::DebugTextExtentCounted};
};

// ---- the bounded copy and split ----

TEST_F(ViewerPagesTest, ALongTextIsCutToTheBufferAndManyLinesToTheTable) {
    struct Case {
        std::string text;
        int32_t lines;
        size_t kept;
    };
    const std::string big(20000, 'x');
    const std::string many = Lines(300);
    for (const Case& c : {Case{big, 1, kViewerTextSize - 1}, Case{many, 256, 0}, Case{"", 1, 0}}) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(LoadViewerText(work_, PlaceString(c.text)), c.lines);
        if (c.kept) {
            EXPECT_EQ(GuestString(work_.Address() + offsetof(ViewerWork, text)).size(), c.kept);
        }
        EXPECT_TRUE(TailIntact());
    }
    EXPECT_EQ(LoadViewerText(work_, 0), 1);  // no text: one empty line
}

// ---- the line printers ----

TEST_F(ViewerPagesTest, PrintTextLinesPutsThePrefixAheadAndCutsALongLine) {
    const GuestAddress lines = Alloc(16);
    Store32(lines, PlaceString("first"));
    Store32(lines + 4, PlaceString(""));
    Store32(lines + 8, PlaceString(std::string(400, 'L')));
    PrintTextLines(lines, 3, 1.0f, 20.0f);
    ASSERT_EQ(printed_formats_.size(), 2u);  // the empty line prints nothing
    EXPECT_EQ(printed_formats_[0], "#p0123456789abcdfirst");
    EXPECT_EQ(printed_formats_[1].size(), kPrintLineBufferSize - 1);
    EXPECT_EQ(printed_formats_[1].substr(0, 16), "#p0123456789abcd");
    ASSERT_EQ(printed_y_.size(), 2u);
    EXPECT_EQ(printed_y_[0], 20.0);
    EXPECT_EQ(printed_y_[1], 30.0);                                              // the empty line took its height
    for (const auto& call : printed_.calls()) EXPECT_EQ(std::get<2>(call), 4u);  // only the prefix's values
    printed_formats_.clear();
    PrintTextLines(lines, 0, 0, 0);
    EXPECT_TRUE(printed_formats_.empty());
}

TEST_F(ViewerPagesTest, PrintTextLinesAtPrintsTheStyleOnceThenTheLinesThroughTheStyledForm) {
    const GuestAddress lines = Alloc(16);
    Store32(lines, PlaceString("a%sb"));
    Store32(lines + 4, PlaceString(""));
    Store32(lines + 8, PlaceString("c"));
    PrintTextLinesAt(lines, 3, 4.0f, 10.0f);
    EXPECT_EQ(printed_formats_, std::vector<std::string>{"STYLE"});
    EXPECT_EQ(names_, (std::vector<std::string>{"a%sb@10", "c@20"}));
}

// ---- the text pages ----

TEST_F(ViewerPagesTest, TheEntryLoadsTheCharacterTextAndSpawnsTheWindowWithTheStatusWord) {
    OpenPage(kViewerCharacterPage, 3);
    EXPECT_EQ(std::get<0>(lookup_.calls()[0]), 7u);
    EXPECT_EQ(work_->lineCount, 3);
    EXPECT_EQ(work_->window, 0x5000u);
    ASSERT_EQ(spawn_.callCount(), 1u);
    EXPECT_EQ(std::get<10>(spawn_.calls()[0]), work_.Address() + offsetof(ViewerWork, windowStatus));
    EXPECT_NE(work_->entered, 0);
}

TEST_F(ViewerPagesTest, TheCharacterPageCameraTurnsThePresetWithTheFighter) {
    context_.camera = camera::NodePtr(Alloc(sizeof(camera::CameraNode)));
    ViewerCameraPresets presets{};
    presets.preset[kPresetCharacterPage] = {0.1f, 0.05f, 2.0f, 3.0f, 0.0f, 8.0f};
    work_->presets = Place(presets);
    work_->startPosition.x = 1.0f, work_->startPosition.w = 1.0f;
    work_->startFacing = 0.0f, work_->turnTo = 0.25f;  // a quarter turn
    OpenPage(kViewerCharacterPage, 3);
    const camera::CameraNode& n = *context_.camera;
    EXPECT_FLOAT_EQ(n.targetPitch, 0.1f);
    EXPECT_FLOAT_EQ(n.targetYaw, 0.3f);
    EXPECT_FLOAT_EQ(n.targetRoll, 0.0f);
    EXPECT_NEAR(float(n.targetLookAt.x), 1.0f, 1e-6f);
    EXPECT_NEAR(float(n.targetLookAt.y), 3.0f, 1e-6f);
    EXPECT_NEAR(float(n.targetLookAt.z), -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(n.targetLookAt.w, 1.0f);
    EXPECT_FLOAT_EQ(n.targetDistance, 8.0f);
}

TEST_F(ViewerPagesTest, TwentyLinesScrollToTwelveWithTheArrowsFollowing) {
    OpenPage(kViewerCharacterPage, 20);
    Frame();
    EXPECT_EQ(printed_formats_.size(), 8u);
    EXPECT_EQ(arrows_seen_.size(), 1u);  // down only
    for (int i = 0; i < 15; ++i) Frame(0x1000);
    EXPECT_EQ(work_->selection, 12);
    EXPECT_EQ(printed_formats_.back(), "#p0123456789abcdline19");
    ASSERT_EQ(arrows_seen_.size(), 1u);
    EXPECT_EQ(arrows_seen_[0].substr(0, 3), "UP@");
    Frame(0x2000);
    EXPECT_EQ(work_->selection, 11);
    EXPECT_EQ(arrows_seen_.size(), 2u);
}

TEST_F(ViewerPagesTest, ShortTextsDoNotScrollAndBitsInOtherWordsDoNothing) {
    OpenPage(kViewerCharacterPage, 8);
    Frame(0x1000);
    EXPECT_EQ(work_->selection, 0);
    EXPECT_TRUE(arrows_seen_.empty());
    Frame(0, 0, 0x4000 | 0x1000);  // held only
    EXPECT_EQ(work_->state, kViewerCharacterPage);
    Frame(0, 0x4000);
    EXPECT_EQ(work_->state, kViewerReturning);
    EXPECT_EQ(close_.callCount(), 1u);
}

TEST_F(ViewerPagesTest, BackBitsWhileTheWindowOpensDoNothing) {
    OpenPage(kViewerCharacterPage, 3);
    work_->windowStatus = kWindowOpening;
    Frame(0, 0x0020);
    EXPECT_EQ(work_->state, kViewerCharacterPage);
    EXPECT_TRUE(printed_formats_.empty());
}

TEST_F(ViewerPagesTest, TheStagePageHidesAndShowsItsWindowKeepingTheScroll) {
    OpenPage(kViewerStagePage, 20);
    Frame(0x1000), Frame(0x1000);
    Frame(0, 0x0004);
    EXPECT_EQ(work_->window, 0u);
    EXPECT_EQ(work_->state, kViewerStagePage);
    work_->windowStatus = kWindowClosed;
    Frame(0, 0x0004);
    EXPECT_EQ(work_->windowStatus, kWindowOpening);
    EXPECT_EQ(spawn_.callCount(), 2u);
    EXPECT_EQ(work_->selection, 2);
    EXPECT_EQ(lookup_.callCount(), 1u);
    work_->windowStatus = kWindowClosed;
    Frame(0, 0x4000);
    EXPECT_EQ(work_->state, kViewerReturning);
}

TEST_F(ViewerPagesTest, TheStageCameraCirclesInsideItsYawRange) {
    context_.camera = camera::NodePtr(Alloc(sizeof(camera::CameraNode)));
    g_viewerPagesImageData.orbitRadius = 2.0f;
    OpenPage(kViewerStagePage, 3);
    for (int i = 0; i < 9; ++i) {
        Frame();
        const float yaw = context_.camera->targetYaw;
        EXPECT_GE(yaw, -0.5f);
        EXPECT_LT(yaw, 0.5f);
    }
}

// ---- the voice list ----

class ViewerVoiceListTest : public ViewerPagesTest {
protected:
    // Entries: 0 fighter sound 11/1, 1 player voice 0x8005/2, 2 sound 13/3;
    // items: 0, 1, 2, 9 (past the entries), 2.
    void SetUpList(std::vector<uint16_t> items) {
        const GuestAddress table = Alloc(64);
        Store32(table, 3);
        const uint16_t e[6] = {11, 1, 0x8005, 2, 13, 3};
        for (uint32_t i = 0; i < 6; ++i) Store16(table + 4 + 2 * i, e[i]);
        Store16(table + 16, uint16_t(items.size()));
        for (uint32_t i = 0; i < items.size(); ++i) Store16(table + 18 + 2 * i, items[i]);
        work_->voiceEntries = table + 4;
        work_->voiceItems = table + 18;
        work_->itemCount = uint32_t(items.size());
        work_->state = kViewerVoiceList;
        voice_text_.Invokes([this](GuestAddress, int32_t entry) {
            return entry == 2 ? PlaceString("one\ntwo\nthree") : PlaceString("name" + std::to_string(entry));
        });
        Frame();
        work_->windowStatus = kWindowOpen;
    }
    FakeRoutine<decltype(sound::StopPlayerSounds)> stop_{&sound::StopPlayerSounds};
    FakeRoutine<decltype(sound::PlayFighterSound)> sound_{&sound::PlayFighterSound};
    FakeRoutine<decltype(sound::PlayFighterVoiceLine)> voice_{&sound::PlayFighterVoiceLine};
    FakeRoutine<decltype(sound::GetVoiceLineText)> voice_text_{&sound::GetVoiceLineText};
};

TEST_F(ViewerVoiceListTest, StepsWrapAtBothEndsAndTheCounterFollows) {
    SetUpList({0, 1, 2, 0, 1});
    EXPECT_EQ(work_->lineCount, 5);
    Frame(0x2000);
    EXPECT_EQ(work_->selection, 4);
    ASSERT_FALSE(printed_.calls().empty());
    const auto calls = printed_.calls();
    const auto last = calls.back();
    EXPECT_EQ(std::get<2>(last), 6u);
    EXPECT_EQ(Load64(std::get<1>(last) + 32), 5u);  // selection + 1
    EXPECT_EQ(Load64(std::get<1>(last) + 40), 5u);  // item count
    Frame(0x1000);
    EXPECT_EQ(work_->selection, 0);
    EXPECT_EQ(arrows_seen_.size(), 2u);  // both arrows, always
}

TEST_F(ViewerVoiceListTest, PlayStopsFirstAndPicksTheSlotByTheHighBit) {
    SetUpList({0, 1, 2, 0, 1});
    Frame(0, 0x0040), Frame(0, 0x0040);
    EXPECT_EQ(stop_.callCount(), 2u);
    ASSERT_EQ(sound_.callCount(), 2u);
    EXPECT_EQ(std::get<1>(sound_.calls()[0]), 11);
    EXPECT_EQ(std::get<2>(sound_.calls()[0]), 1);
    Frame(0x1000);
    Frame(0, 0x0040);
    ASSERT_EQ(voice_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(voice_.calls()[0]), 5);
    EXPECT_EQ(std::get<2>(voice_.calls()[0]), 2);
    EXPECT_EQ(std::get<1>(stop_.calls()[0]), 9);
}

TEST_F(ViewerVoiceListTest, NamesShowAtMostTwoLinesAndOneLineAtItsOwnY) {
    SetUpList({0, 2});
    Frame();
    EXPECT_EQ(names_, std::vector<std::string>{"name0@30"});
    Frame(0x1000);
    EXPECT_EQ(names_, (std::vector<std::string>{"one@25", "two@30"}));
}

TEST_F(ViewerVoiceListTest, AnItemPastTheEntriesPlaysNothingAndShowsNoName) {
    SetUpList({9});
    Frame(0, 0x0040);
    EXPECT_EQ(sound_.callCount() + voice_.callCount(), 0u);
    EXPECT_EQ(voice_text_.callCount(), 0u);
    EXPECT_TRUE(names_.empty());
}

TEST_F(ViewerVoiceListTest, AnEmptyListIgnoresStepsAndPlayAndNeverIndexes) {
    SetUpList({});
    work_->voiceItems = 0xFFFFFFF0u;  // never read
    Frame(0x2000, 0x0040);
    EXPECT_EQ(work_->selection, 0);
    EXPECT_EQ(stop_.callCount(), 0u);
    EXPECT_TRUE(names_.empty());
    Frame(0, 0x4000);  // closing still works and stops the line
    EXPECT_EQ(work_->state, kViewerReturning);
    EXPECT_EQ(stop_.callCount(), 1u);
}

TEST_F(ViewerVoiceListTest, NothingAnswersWhileTheWindowOpens) {
    SetUpList({0, 1});
    work_->windowStatus = kWindowOpening;
    Frame(0x1000, 0x4000);
    EXPECT_EQ(work_->selection, 0);
    EXPECT_EQ(work_->state, kViewerVoiceList);
    EXPECT_TRUE(arrows_seen_.empty());
}

}  // namespace
}  // namespace game::flow
