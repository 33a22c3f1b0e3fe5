// Game-mode start: the stored mode and flag, the limits, the match rules,
// the parameters, the counter tables and the mode name texts.
#include <cstring>
#include <string>

#include "../../fight/records/fighter_fixture.h"
#include "game/flow/practice/practice_marker.h"
#include "game/progress/presence.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/scenes/character_scene.h"
#include "game/records/fighter_record.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::flow;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kStartMode = 0x825A01CE;
constexpr GuestAddress kCourse = 0x825A01D4;
constexpr GuestAddress kFlag = 0x825A0200;
constexpr GuestAddress kLimitA = 0x825A03B8;
constexpr GuestAddress kLimitB = 0x825A03C8;
constexpr GuestAddress kL1 = 0x825A038C;
constexpr GuestAddress kSum = 0x825A03BC;

class ModeStartTest : public FighterTest {
protected:
    ModeStartTest() {
        Store32(0x8200552C, 0x25730000);  // "%s"
        StoreFloat(0x820007D0, 0.5f);
        StoreFloat(0x82007034, 4.0f);
        StoreFloat(0x82011CA8, 3.0f);
        StoreFloat(0x8201377C, 7.0f);
        Store32(0x82577CB4, 2);
        Store16(0x8252E3E8, 0xFFFF);
        Store16(0x8252E460, 0xFFFF);
        character19_.Returns(0);
        lookup_.Invokes([this](uint32_t id, int32_t) { return PlaceString("text " + std::to_string(id & 0xFF)); });
    }
    static std::string Text(GuestAddress a) { return reinterpret_cast<const char*>(HostPtr(a)); }

    FakeRoutine<int32_t(int32_t, int32_t)> presence_{GUEST_ADDRESS_OF(progress::UpdateUserPresenceContexts)};
    FakeRoutine<void(GuestAddress)> matchRecord_{&flow::InitPracticeModeState};
    FakeRoutine<uint32_t()> character19_{&flow::IsCharacter19Active};
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
};

TEST_F(ModeStartTest, ModeZeroChangesNothing) {
    Store16(kStartMode, 5);
    Store32(kCourse, 3);
    BeginGameMode(0, 1);
    EXPECT_EQ(Load16(kStartMode), 5u);
    EXPECT_EQ(Load32(kCourse), 3u);
    EXPECT_EQ(presence_.callCount(), 0u);
    EXPECT_EQ(matchRecord_.callCount(), 0u);
}

TEST_F(ModeStartTest, CourseWordAndLimitsByMode) {
    Store8(0x8252E394 + 12 * 3, 7);  // course 3: limit 7
    Store8(0x825A0D4A, 1);
    struct Case {
        int16_t mode;
        uint32_t course, limitA, limitB;
    };
    const Case cases[] = {{1, 0, 3, 3},       {2, 3, 7, 7},       {4, 0, 5, 5},        {6, 3, 50, 11},
                          {3, 0, 9999, 9999}, {5, 0, 9999, 9999}, {12, 0, 9999, 9999}, {7, 0, 1234, 1234}};
    for (const Case& c : cases) {
        Store32(kCourse, 3);
        Store32(kLimitA, 1234);
        Store32(kLimitB, 1234);
        BeginGameMode(c.mode, 0);
        EXPECT_EQ(Load16(kStartMode), static_cast<uint16_t>(c.mode));
        EXPECT_EQ(Load32(kCourse), c.course) << c.mode;
        EXPECT_EQ(Load32(kLimitA), c.limitA) << c.mode;
        EXPECT_EQ(Load32(kLimitB), c.limitB) << c.mode;
    }
    EXPECT_EQ(presence_.callCount(), std::size(cases));
    EXPECT_EQ(std::get<0>(matchRecord_.calls()[0]), flow::kPracticeModeStateAddress);
    Store8(0x825A01C2, 1);
    BeginGameMode(4, 0);
    EXPECT_EQ(Load32(kLimitA), 9999u);
    EXPECT_EQ(Load32(kLimitB), 9999u);
}

TEST_F(ModeStartTest, NameTextsByModeAndCourse) {
    std::memset(HostPtr(kModeNameTextAddress), 0, 128);
    BeginGameMode(2, 1);  // course 0 has no sub-name
    EXPECT_EQ(Text(kModeNameTextAddress), "text 15");
    EXPECT_EQ(Text(kModeSubNameTextAddress), "");
    Store32(kCourse, 9);
    BeginGameMode(6, 0);
    EXPECT_EQ(Text(kModeNameTextAddress), "text 8");
    EXPECT_EQ(Text(kModeSubNameTextAddress), "text 21");
    for (int16_t mode : {3, 5}) {
        BeginGameMode(mode, 1);
        EXPECT_EQ(Text(kModeNameTextAddress), "text 8") << "mode " << mode << " keeps the previous name";
    }
}

TEST_F(ModeStartTest, LongNameTextStaysInItsBuffer) {
    const GuestAddress longText = PlaceString(std::string(300, 'n'));
    lookup_.Invokes([longText](uint32_t, int32_t) { return longText; });
    Store8(kModeSubNameTextAddress, 'k');
    BeginGameMode(14, 0);
    EXPECT_EQ(Text(kModeNameTextAddress).size(), 63u);
    EXPECT_EQ(Load8(kModeSubNameTextAddress), 'k');
    EXPECT_EQ(Load16(0x825A01BA), 1u);
}

TEST_F(ModeStartTest, ParametersByModeAndFlag) {
    StoreFloat(0x8200094C, 2.0f);
    StoreFloat(0x82006D34, 3.0f);
    StoreFloat(0x820136EC, 0.25f);
    struct Case {
        int16_t mode;
        int32_t flag;
        float a, b;
        int16_t s;
    };
    const Case cases[] = {{1, 0, 1.0f, 0.5f, 2}, {1, 1, 2.0f, 0.5f, 2}, {4, 0, 3.0f, 0.25f, 0},
                          {6, 0, 1.0f, 0.5f, 2}, {6, 1, 1.0f, 1.0f, 0}, {9, 1, 1.0f, 0.5f, 2}};
    for (const Case& c : cases) {
        BeginGameMode(c.mode, c.flag);
        EXPECT_EQ(LoadFloat(0x825A02A8), c.a) << c.mode << "/" << c.flag;
        EXPECT_EQ(LoadFloat(0x825A02AC), c.b) << c.mode << "/" << c.flag;
        EXPECT_EQ(static_cast<int16_t>(Load16(0x825A02B0)), c.s);
        EXPECT_EQ(static_cast<int16_t>(Load16(0x825A02B4)), c.s + 1);
    }
}

TEST_F(ModeStartTest, Mode14AlternativeNeedsTheEnablingOptionOnly) {
    StoreFloat(0x82003FD0, 1.5f);
    Store16(kStartMode, 14);
    Store32(0x82575AC8, 0x00010001);
    Store32(0x82575BA8, 1);
    EXPECT_EQ(GetModeFloatParamA(), 1.5f);
    EXPECT_EQ(GetModeShortParam(), 0);
    Store32(0x82575CC8, 1);  // the second player's blocking option
    EXPECT_EQ(GetModeFloatParamA(), 1.0f);
    EXPECT_EQ(GetModeShortParam(), 2);
}

TEST_F(ModeStartTest, MatchRulesCountsAndScales) {
    Store16(kStartMode, 3);
    Store32(0x82577CB8, 4);
    StoreFloat(0x82577CBC, 2.0f);
    StoreFloat(kFighterRecord0Address + 5592, -1.0f);
    StoreFloat(kFighterRecord1Address + 5592, 0.0f);
    BuildModeTable();
    EXPECT_EQ(LoadFloat(kFighterRecord0Address + 5472), 0.0f) << "a handicap below 0 gives a scale of 0";
    EXPECT_EQ(LoadFloat(kFighterRecord0Address + 5480), 4.0f);
    EXPECT_EQ(LoadFloat(kFighterRecord1Address + 5480), 3.0f);
    EXPECT_EQ(LoadFloat(kFighterRecord1Address + 5472), 1.0f);
    EXPECT_EQ(Load32(kSum), 8u);

    Store16(kStartMode, 7);
    BuildModeTable();
    EXPECT_EQ(static_cast<int32_t>(Load32(kL1)), -1);
    EXPECT_EQ(Load32(kSum), 2u);

    Store16(kStartMode, 4);
    Store32(kFighterRecord1Address + 16468, 3);
    Store32(kFighterRecord0Address + 16468, 5);
    BuildModeTable();
    EXPECT_EQ(Load32(kFighterRecord0Address + 5456), 3u) << "the opponent's team count";
    EXPECT_EQ(LoadFloat(kFighterRecord0Address + 5472), 0.5f);

    Store16(kStartMode, 9);
    StoreFloat(0x82003F4C, 1e30f);
    character19_.Returns(1);
    BuildModeTable();
    EXPECT_EQ(static_cast<int32_t>(Load32(kL1)), INT32_MAX) << "saturating";
    EXPECT_EQ(Load32(kSum), 2u);
}

// The online mode's round count and round time are the online match block's
// words +28 and +32, which the online selection fills from the session (2
// rounds of 50 by default): with them at 0 the round would be over, drawn, on
// its first fight frame.
TEST_F(ModeStartTest, TheOnlineModeTakesItsRoundsFromTheOnlineMatchBlock) {
    Store16(kStartMode, 17);
    Store32(0x82577C98, 2);
    Store32(0x82577C9C, 50);
    Store32(0x82577CB4, 7);
    Store32(0x82577CC4, 99);
    BuildModeTable();
    EXPECT_EQ(Load32(kL1), 50u) << "the session's round time, not the versus timer";
    EXPECT_EQ(Load32(kFighterRecord0Address + 5456), 2u);
    EXPECT_EQ(Load32(kFighterRecord1Address + 5456), 2u);
    EXPECT_EQ(Load32(kSum), 4u);
}

TEST_F(ModeStartTest, CounterTableClearsUpToItsEnd) {
    const GuestAddress t = 0x8252E3E8;
    for (int i = 0; i < 3; ++i) {
        Store16(t + 8 * i, static_cast<uint16_t>(i + 1));
        Store16(t + 8 * i + 6, 9);
    }
    Store16(t + 24, 0xFFFF);
    Store16(t + 30, 9);
    ResetCounterTable(t);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Load16(t + 8 * i + 6), 0u);
    EXPECT_EQ(Load16(t + 30), 9u);
    EXPECT_EQ(Load16(0x825A0F2A), 0xFFFFu);
}

TEST_F(ModeStartTest, UnendedCounterTableStopsAtItsBound) {
    const GuestAddress t = 0x82530000;  // ids of 0 all the way: no end marker
    Store16(t, 0);
    Store16(t + 8 * 999 + 6, 9);
    Store16(t + 8 * 1000 + 6, 9);
    ResetCounterTable(t);
    EXPECT_EQ(Load16(t + 8 * 999 + 6), 0u);
    EXPECT_EQ(Load16(t + 8 * 1000 + 6), 9u) << "nothing written past the bound";
}

TEST_F(ModeStartTest, CourseWordOutsideTheCourseTableReadsNothing) {
    Store16(kStartMode, 2);
    Store32(kCourse, 0x7FFFFFFF);
    Store32(kLimitA, 4);
    Store32(0x82577CB4, 6);
    SetModeLimitWords();
    BuildModeTable();
    EXPECT_EQ(Load32(kLimitA), 4u) << "the limit stays";
    EXPECT_EQ(Load32(kLimitB), 4u);
    EXPECT_EQ(Load32(kSum), 12u) << "the default count";
}

}  // namespace
