// Name banners, timed messages and picture elements.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/fade.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/framework/task_runner.h"
#include "game/progress/match_banners.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::progress {
namespace {

using guest::testing::FakeRoutine;

double AsDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

class MatchBannersTest : public guest::testing::GuestTest {
protected:
    MatchBannersTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(block, 0, 8);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        // Distinct sentinels for every constant.
        BannerImageData& k = g_bannerImageData;
        k.bannerStartX0 = 100.0f;
        k.bannerStartX1 = 900.0f;
        k.bannerStartY = 50.0f;
        k.bannerStopY = 40.0f;
        k.bannerSlideStep = 4.0f;
        k.bannerLeaveStep = 30.0f;
        k.bannerLeftBound = -200.0f;
        k.bannerRightBound = 1300.0f;
        k.bannerFormat = PlaceString("banner %f %f %x %s");
        k.messageFadeStep = 0.25f;
        k.messageStyleFormat = PlaceString("style %d");
        k.messageX = 321.0f;
        k.messageY = 123.0f;
        k.tableTextStyleFormat = PlaceString("table style");
        k.messageLineHeight = 17.0f;
        k.messageTextTable = Alloc(16, 4);
        for (uint32_t i = 0; i < 4; ++i) Store32(k.messageTextTable + 4 * i, 0x07000100u + i);
        k.pictureDescriptor = 0x1234560u;
        k.pictureX = 640.0f;
        k.pictureY = 360.0f;
        k.pictureZ = 0.25f;
        k.pictureGreyScale = 255.0f;
        index_ = Alloc(4, 4);
        Store32(framework::kDisplayFlagsWord, 0);
        flow::GetGameState()->textLanguage = 2;
    }
    ~MatchBannersTest() override { g_bannerImageData = {}; }

    GuestAddress Index(int8_t i) {
        Store8(index_, static_cast<uint8_t>(i));
        return index_;
    }
    void RunTasks() { framework::RunTaskList(framework::Scheduler()->manager); }

    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint32_t, GuestAddress)> print_{
        GUEST_ADDRESS_OF(render::DebugPrint)};
    GuestAddress index_ = 0;
};

TEST_F(MatchBannersTest, ABannerSlidesUpToItsLinePrintsAndCounts) {
    ShowPlayerNameBanner(Index(0), PlaceString("Player One"));
    NameBannerState& s = *NameBanners();
    EXPECT_EQ(s.counter[0], 0);
    EXPECT_EQ(s.x[0], 100.0f);
    EXPECT_EQ(s.y[0], 50.0f);
    EXPECT_STREQ(s.name[0], "Player One");
    const float ys[] = {46.0f, 42.0f, 38.0f, 38.0f, 38.0f};  // stops once below the line
    for (float y : ys) {
        PlayerNameBannerStep(Index(0));
        EXPECT_EQ(s.y[0], y);
    }
    EXPECT_EQ(s.counter[0], 5);
    ASSERT_EQ(print_.callCount(), 5u);
    auto [format, x, y, colour, name] = print_.calls()[4];
    EXPECT_EQ(format, g_bannerImageData.bannerFormat);
    EXPECT_EQ(AsDouble(x), 100.0);
    EXPECT_EQ(AsDouble(y), 38.0);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(name)), "Player One");
}

TEST_F(MatchBannersTest, ABannerStartingBelowTheStopDoesNotMoveVertically) {
    g_bannerImageData.bannerStartY = 10.0f;
    ShowPlayerNameBanner(Index(1), PlaceString("B"));
    for (int f = 0; f < 3; ++f) PlayerNameBannerStep(Index(1));
    EXPECT_EQ(NameBanners()->y[1], 10.0f);
}

TEST_F(MatchBannersTest, SlotsLeaveToTheirSidesFromCounter60AndGoOff) {
    struct Case {
        int8_t slot;
        float step;  // x's change per frame once leaving
    };
    for (const Case& c : {Case{0, -30.0f}, Case{1, 30.0f}}) {
        ShowPlayerNameBanner(Index(c.slot), PlaceString("N"));
        NameBannerState& s = *NameBanners();
        const float start = s.x[c.slot];
        for (int f = 0; f < 60; ++f) PlayerNameBannerStep(Index(c.slot));
        EXPECT_EQ(s.x[c.slot], start) << int{c.slot};  // still there at counter 60
        PlayerNameBannerStep(Index(c.slot));
        EXPECT_EQ(s.x[c.slot], start + c.step) << int{c.slot};
        int frames = 0;
        while (s.counter[c.slot] >= 0 && frames < 200) {
            PlayerNameBannerStep(Index(c.slot));
            ++frames;
        }
        EXPECT_EQ(s.counter[c.slot], kNameBannerOff) << int{c.slot};
        if (c.slot == 0) EXPECT_LT(s.x[0], g_bannerImageData.bannerLeftBound);
        else EXPECT_GT(s.x[1], g_bannerImageData.bannerRightBound);
        size_t printed = print_.callCount();
        PlayerNameBannerStep(Index(c.slot));  // off: nothing
        EXPECT_EQ(print_.callCount(), printed);
    }
}

TEST_F(MatchBannersTest, TheDimDisplayOptionPrintsInItsColour) {
    Store32(framework::kDisplayFlagsWord, framework::kDisplayFlagDimText);
    ShowPlayerNameBanner(Index(0), PlaceString("A"));
    PlayerNameBannerStep(Index(0));
    ASSERT_EQ(print_.callCount(), 1u);
    EXPECT_EQ(std::get<3>(print_.calls()[0]), 0x00FFFFFFu);
}

TEST_F(MatchBannersTest, HideTurnsTheBannerOffAtOnce) {
    ShowPlayerNameBanner(Index(1), PlaceString("A"));
    HidePlayerNameBanner(Index(1));
    EXPECT_EQ(NameBanners()->counter[1], kNameBannerOff);
    PlayerNameBannerStep(Index(1));
    EXPECT_EQ(print_.callCount(), 0u);
}

// The name is copied into its 32-character slot cut to 31 characters, and an
// index other than 0 or 1 does nothing (the console copied unbounded and
// indexed past the two slots).
TEST_F(MatchBannersTest, ALongNameIsCutAndAnIndexOutsideTheSlotsDoesNothing) {
    ShowPlayerNameBanner(Index(1), PlaceString("Y"));
    ShowPlayerNameBanner(Index(0), PlaceString(std::string(50, 'x').c_str()));
    EXPECT_EQ(std::string(NameBanners()->name[0]), std::string(31, 'x'));
    EXPECT_STREQ(NameBanners()->name[1], "Y");  // the next slot is untouched
    std::vector<uint8_t> before(sizeof(NameBannerState) + 64);
    std::memcpy(before.data(), HostPtr(kNameBannerStateAddress), before.size());
    for (int8_t bad : {int8_t{2}, int8_t{-1}, int8_t{127}, int8_t{-128}}) {
        ShowPlayerNameBanner(Index(bad), PlaceString("Z"));
        PlayerNameBannerStep(Index(bad));
        HidePlayerNameBanner(Index(bad));
    }
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(kNameBannerStateAddress), before.size()), 0);
    EXPECT_EQ(print_.callCount(), 0u);
}

class TimedMessageTest : public MatchBannersTest {
protected:
    TimedMessageTest() : record_(Alloc(sizeof(fight::FighterRecord), 16)) {
        GuestPtr<fight::FighterRecord>(record_)->characterId = int16_t{3};
    }
    GuestPtr<framework::TaskNode> Message() {
        GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
        for (uint32_t i = 0; i < manager->nodeCount; ++i) {
            GuestPtr<framework::TaskNode> n = manager->nodes + static_cast<int32_t>(i);
            if (!framework::IsFreeTask(n) && n->wordB == GUEST_ADDRESS_OF(TimedMessageUpdate)) return n;
        }
        return GuestPtr<framework::TaskNode>(nullptr);
    }
    // Runs frames until the message ends; the phases seen, frame by frame.
    std::vector<int32_t> Phases() {
        std::vector<int32_t> seen;
        for (int f = 0; f < 64; ++f) {
            GuestPtr<framework::TaskNode> m = Message();
            if (!m) break;
            RunTasks();
            if (GuestPtr<framework::TaskNode> after = Message()) seen.push_back(TimedMessageOf(after)->phase);
        }
        return seen;
    }
    GuestAddress record_;
};

TEST_F(TimedMessageTest, StartsFromTheRecordsCharacterId) {
    SpawnTimedMessage(record_, 5);
    GuestPtr<framework::TaskNode> m = Message();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->priority, 100);
    const TimedMessageWork& w = *TimedMessageOf(m);
    EXPECT_EQ(w.index, 3);
    EXPECT_EQ(w.phase, kMessageFadeIn);
    EXPECT_EQ(w.frames, 0);
    EXPECT_EQ(w.hold, 5);
    EXPECT_EQ(w.level, 0.0f);
}

TEST_F(TimedMessageTest, HoldsItsFramesBetweenTheFades) {
    // Fade step 0.25: four frames up, the hold, four frames down (the last one ends it).
    struct Case {
        int32_t hold;
        size_t holdFrames;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 1}, Case{-1, 1}, Case{3, 3}}) {
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(nullptr);  // spawn at the top level
        SpawnTimedMessage(record_, c.hold);
        std::vector<int32_t> phases = Phases();
        EXPECT_EQ(std::count(phases.begin(), phases.end(), kMessageHold), static_cast<long>(c.holdFrames)) << c.hold;
        EXPECT_EQ(std::count(phases.begin(), phases.end(), kMessageFadeIn), 3) << c.hold;
        EXPECT_FALSE(Message()) << c.hold;
    }
}

TEST_F(TimedMessageTest, DrawsTheTableTextEveryFrame) {
    FakeRoutine reset(&render::ResetDebugText);
    FakeRoutine height(&text::SetTextLineHeight);
    FakeRoutine lookup(&text::LookupText);
    FakeRoutine draw(&text::DrawTextLinesAt);
    FakeRoutine resetHeight(&text::ResetTextLineHeight);
    lookup.Returns(0x20001234u);
    SpawnTimedMessage(record_, 2);
    RunTasks();
    RunTasks();
    ASSERT_EQ(reset.callCount(), 2u);
    EXPECT_EQ(std::get<0>(reset.calls()[0]), 0);
    ASSERT_EQ(print_.callCount(), 4u);  // the style format (1) and the table style, per frame
    EXPECT_EQ(std::get<0>(print_.calls()[0]), g_bannerImageData.messageStyleFormat);
    EXPECT_EQ(std::get<1>(print_.calls()[0]), 1u);
    EXPECT_EQ(std::get<0>(print_.calls()[1]), g_bannerImageData.tableTextStyleFormat);
    ASSERT_EQ(lookup.callCount(), 2u);
    EXPECT_EQ(std::get<0>(lookup.calls()[0]), 0x07000103u);
    EXPECT_EQ(std::get<1>(lookup.calls()[0]), 2);
    ASSERT_EQ(height.callCount(), 2u);
    EXPECT_EQ(std::get<0>(height.calls()[0]), 17.0f);
    ASSERT_EQ(draw.callCount(), 2u);
    EXPECT_EQ(draw.calls()[0], std::make_tuple(321.0f, 123.0f, GuestAddress{0x20001234u}));
    EXPECT_EQ(resetHeight.callCount(), 2u);
    EXPECT_EQ(TimedMessageOf(Message())->frames, 2);
}

TEST_F(TimedMessageTest, AnExhaustedPoolStartsNothing) {
    while (framework::SpawnTask(GuestPtr<framework::TaskNode>(nullptr), 0, 0, 0, 0, 0, 0)) {}
    SpawnTimedMessage(record_, 5);
    EXPECT_FALSE(Message());
    EXPECT_FALSE(SpawnPictureElement(GuestPtr<render::TextureSetHolder>(0x20000100u), 1.0f, 0));
}

TEST_F(MatchBannersTest, APictureElementFillsItsSpriteList) {
    flow::GetModeControl()->currentMode = 9;
    GuestPtr<render::TextureSetHolder> holder(Alloc(64, 16));
    GuestPtr<PictureElement> e = SpawnPictureElement(holder, 0.5f, 1);
    ASSERT_TRUE(e);
    GuestPtr<framework::TaskNode> node(e.Address());
    EXPECT_EQ(node->flags, 2);
    EXPECT_EQ(node->priority, 0);
    EXPECT_EQ(node->wordB, GUEST_ADDRESS_OF(PictureElementGuardUpdate));
    EXPECT_EQ(node->wordC, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0));
    EXPECT_EQ(e->elementKind, 1);
    EXPECT_EQ(e->entries.Address(), e.Address() + 0x70);
    EXPECT_EQ(e->descriptor, 0x1234560u);
    EXPECT_EQ(e->picture.Address(), holder.Address());
    EXPECT_EQ(e->byte69, 1);
    EXPECT_EQ(e->byte6A, 1);
    EXPECT_EQ(e->byte6D, 1);
    EXPECT_EQ(e->entry.base[0], 640.0f);
    EXPECT_EQ(e->entry.base[1], 360.0f);
    EXPECT_EQ(e->entry.base[2], 0.25f);
    EXPECT_EQ(Load32(e.Address() + 0x70 + 0x20), 0x7F7F7FFFu);  // grey 127, opaque
    EXPECT_EQ(e->entry.widthA, 640.0f);
    EXPECT_EQ(e->entry.heightA, 360.0f);
    EXPECT_EQ(e->entry.sizeOrDivisor, 1.0f);
    EXPECT_EQ(e->entry.widthB, 1.0f);
    EXPECT_EQ(e->entry.heightB, 1.0f);
    EXPECT_EQ(e->entry.passByte, 1);
    EXPECT_EQ(e->entry.enabled, 1);
    EXPECT_EQ(e->entry.rotation, 0);
    EXPECT_EQ(e->modeBound, 1);
    EXPECT_EQ(e->boundMode, 9);
    // Through its console address.
    GuestAddress second = CallGuest<GuestAddress>(0x821E0AA0, holder, 1.0f, int32_t{0});
    ASSERT_NE(second, 0u);
    EXPECT_EQ(Load32(second + 0x70 + 0x20), 0xFFFFFFFFu);
    EXPECT_EQ(GuestPtr<PictureElement>(second)->modeBound, 0);
}

TEST_F(MatchBannersTest, TheGreyLevelSaturates) {
    struct Case {
        float level;
        uint8_t grey;
    };
    const Case cases[] = {{0.0f, 0}, {0.25f, 63}, {1.0f, 255}, {std::nanf(""), 0}, {-1e20f, 0}};
    for (const Case& c : cases) {
        GuestPtr<PictureElement> e = SpawnPictureElement(GuestPtr<render::TextureSetHolder>(nullptr), c.level, 0);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->entry.colour[0], c.grey) << c.level;
        EXPECT_EQ(e->entry.colour[3], 255);
        framework::FreeTaskTree(GuestPtr<framework::TaskNode>(e.Address()));
    }
}

TEST_F(MatchBannersTest, ThePictureGuardEndsOnAFadeOrAModeChange) {
    FakeRoutine fade(&framework::IsFadeActive);
    struct Case {
        int32_t modeBound;
        bool fading;
        int32_t modeNow;
        bool ends;
    };
    const Case cases[] = {
        {0, false, 9, false}, {0, false, 4, false},  // mode bound 0 survives mode changes
        {0, true, 9, true},                          // but not a fade
        {1, false, 9, false}, {1, false, 4, true},  {1, true, 9, true},
    };
    for (const Case& c : cases) {
        flow::GetModeControl()->currentMode = 9;
        GuestPtr<PictureElement> e =
            SpawnPictureElement(GuestPtr<render::TextureSetHolder>(nullptr), 1.0f, c.modeBound);
        ASSERT_TRUE(e);
        flow::GetModeControl()->currentMode = c.modeNow;
        fade.Returns(c.fading ? 1u : 0u);
        PictureElementGuardUpdate(e);
        GuestPtr<framework::TaskNode> node(e.Address());
        EXPECT_EQ(node->command == framework::kTaskCommandEnd, c.ends) << c.modeBound << c.fading << c.modeNow;
        framework::FreeTaskTree(node);
    }
}

}  // namespace
}  // namespace game::progress
