// The two-list screen of game mode 5 and its team charts.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_two_list.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "result_text_recorder.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

struct Row {
    int32_t member, result, opponent;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) { *os << "(" << r.member << " " << r.result << " " << r.opponent << ")"; }

class TeamChartsTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        for (GuestAddress f : {fight::kFighterRecord0Address, fight::kFighterRecord1Address})
            std::memset(HostPtr(f), 0, sizeof(fight::FighterRecord));
    }
    static GuestPtr<fight::FighterRecord> Fighter(int i) {
        return GuestPtr<fight::FighterRecord>(i == 0 ? fight::kFighterRecord0Address : fight::kFighterRecord1Address);
    }
    // Members (end, same fight) of a side; ids 10 + k.
    static void Team(int side, std::vector<std::pair<int8_t, uint8_t>> members) {
        Fighter(side)->progressTotal = static_cast<int32_t>(members.size());
        for (size_t k = 0; k < members.size() && k < 8; ++k) {
            fight::TeamMember& m = Fighter(side)->teamMembers[k];
            m.character = static_cast<int16_t>(10 + k);
            m.entry = static_cast<int16_t>(20 + k);
            m.item = static_cast<int16_t>(30 + k);
            m.unplayed = static_cast<uint8_t>(members[k].first);
            m.byte7 = members[k].second;
        }
    }
    static std::vector<Row> Chart(int side) {
        const GuestAddress list = side == 0 ? kTwoListAAddress : kTwoListBAddress;
        const uint32_t n = Load32(side == 0 ? kTwoListCountAAddress : kTwoListCountBAddress);
        std::vector<Row> rows;
        for (uint32_t i = 0; i < n; ++i) {
            const TwoListEntry& e = GuestPtr<TwoListEntry>(list)[i];
            rows.push_back({e.memberSlot, e.linkKind, e.opponentSlot});
        }
        return rows;
    }
    static std::vector<uint32_t> Tallies() {
        return {Load32(kTwoListTallyAAddress), Load32(kTwoListSharedTallyAddress), Load32(kTwoListTallyBAddress)};
    }
};

TEST_F(TeamChartsTest, TheFiveRowExample) {
    Team(0, {{2, 0}, {-1, 0}, {-1, 0}});
    Team(1, {{-1, 0}, {-1, 0}, {-1, 0}});
    CallGuest<void>(GUEST_ADDRESS_OF(BuildTeamResultCharts));
    EXPECT_EQ(Chart(0), (std::vector<Row>{{0, 1, 0}, {0, 1, 1}, {0, -1, 2}, {1, 1, 2}, {2, 0, -1}}));
    EXPECT_EQ(Tallies(), (std::vector<uint32_t>{3, 0, 1}));  // wins, both fell, losses
    const TwoListEntry& first = GuestPtr<TwoListEntry>(kTwoListAAddress)[3];
    EXPECT_EQ(first.character, 11);
    EXPECT_EQ(first.variant, 21);
    EXPECT_EQ(first.costume, 31);
    // Side 1: every member's run went on until the other team ran out.
    EXPECT_EQ(Chart(1), (std::vector<Row>{{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {1, 0, -1}, {2, 0, -1}}));
}

TEST_F(TeamChartsTest, BothFellMovesTheNextMemberOnAndAnEmptyTeamHasNoRows) {
    Team(0, {{0, 1}, {-1, 0}});
    Team(1, {{-1, 0}, {-1, 0}});
    BuildTeamResultCharts();
    EXPECT_EQ(Chart(0), (std::vector<Row>{{0, 0, 0}, {1, 1, 1}}));
    EXPECT_EQ(Tallies(), (std::vector<uint32_t>{1, 1, 0}));
    Team(0, {});
    BuildTeamResultCharts();
    EXPECT_TRUE(Chart(0).empty());
    EXPECT_EQ(Tallies(), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(Chart(1), (std::vector<Row>{{0, 0, -1}, {1, 0, -1}}));
}

TEST_F(TeamChartsTest, TeamsAndEndsAreHeldToTheChartsBounds) {
    // A member count of 100, a negative one and an end far past the other
    // team: at most 8 members and 16 rows, every slot 0..7 or -1.
    for (int32_t count : {100, -5, 9}) {
        Team(0, {{100, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}});
        Fighter(0)->progressTotal = count;
        Team(1, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}});
        Fighter(1)->progressTotal = 1000;
        std::memset(HostPtr(kTwoListAAddress + 16 * 24), 0xEE, 64);  // past list A (list B lies before it)
        BuildTeamResultCharts();
        EXPECT_LE(Load32(kTwoListCountAAddress), 16u);
        EXPECT_LE(Load32(kTwoListCountBAddress), 16u);
        for (int side : {0, 1})
            for (const Row& r : Chart(side)) {
                EXPECT_GE(r.member, 0);
                EXPECT_LT(r.member, 8);
                EXPECT_GE(r.opponent, -1);
                EXPECT_LT(r.opponent, 8);
            }
        for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(Load8(kTwoListAAddress + 16 * 24 + i), 0xEE);
    }
    Fighter(0)->progressTotal = 8;
    BuildTeamResultCharts();
    ASSERT_EQ(Chart(0).size(), 15u);  // the first beats all eight, the other seven find nobody left
    EXPECT_EQ(Chart(0)[7], (Row{0, 1, 7}));
    EXPECT_EQ(Chart(0)[8], (Row{1, 0, -1}));
}

class ChartRowTest : public TeamChartsTest {
protected:
    void SetUp() override {
        TeamChartsTest::SetUp();
        for (uint32_t e = 0; e < 25; ++e) {
            Store8(kCharacterNameTableAddress + 34 * e, static_cast<uint8_t>(e == 24 ? 40 : e));
            const std::string name = "N" + std::to_string(e);
            std::memcpy(HostPtr(kCharacterNameTableAddress + 34 * e + 1), name.c_str(), name.size() + 1);
        }
        g_teamChartImageData = {100.0f,
                                30.0f,
                                20.0f,
                                0.5f,
                                {10.0f, 700.0f},
                                1200.0f,
                                {40.0f, 730.0f},
                                4.0f,
                                PlaceString("<%s>"),
                                PlaceString("print"),
                                0.75};
        polygon_.Invokes([this](int32_t n, GuestPtr<framework::Float4> v, GuestPtr<be<uint32_t>> c, uint32_t, float) {
            ASSERT_EQ(n, 4);
            for (int i = 0; i < 4; ++i) corners_[i] = {static_cast<float>(v[i].x), static_cast<float>(v[i].y)};
            for (int i = 0; i < 4; ++i) colours_[i] = c[i];
        });
        print_.Invokes([this](float x, float y, GuestAddress format, GuestAddress args, uint32_t n) {
            ASSERT_EQ(format, g_teamChartImageData.printFormat);
            ASSERT_EQ(n, 4u);
            names_.push_back(reinterpret_cast<const char*>(HostPtr(static_cast<GuestAddress>(Load64(args)))));
            EXPECT_EQ(x, g_teamChartImageData.nameX[x > 100.0f ? 1 : 0]);
            lastY_ = y;
            EXPECT_EQ(Load64(args + 8), 0u);
            EXPECT_EQ(Load64(args + 16), std::bit_cast<uint64_t>(0.75));
        });
    }
    void TearDown() override { g_teamChartImageData = {}; }
    std::pair<float, float> corners_[4];
    uint32_t colours_[4] = {};
    std::vector<std::string> names_;
    float lastY_ = 0.0f;
    FakeRoutine<decltype(render::DrawPolygonPackedColours)> polygon_{&render::DrawPolygonPackedColours};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrintAtCounted)};
};

TEST_F(ChartRowTest, ARowDrawsItsBarOnTheSlotsLineAndItsName) {
    Team(0, {{1, 0}});  // character 10: a win, then a loss
    Team(1, {{-1, 0}, {-1, 0}});
    BuildTeamResultCharts();
    CallGuest<void>(GUEST_ADDRESS_OF(DrawTeamChartRow), 0, 2, 1, 99);
    EXPECT_EQ(corners_[0], std::make_pair(10.0f, 160.0f));
    EXPECT_EQ(corners_[1], std::make_pair(1200.0f, 160.0f));
    EXPECT_EQ(corners_[3], std::make_pair(1200.0f, 180.0f));
    EXPECT_EQ(colours_[0], 0x80000080u);
    EXPECT_EQ(colours_[3], 0x80000040u);
    EXPECT_EQ(names_, (std::vector<std::string>{"<N10>"}));
    EXPECT_EQ(lastY_, 164.0f);
    DrawTeamChartRow(1, 0, 0, 16);
    EXPECT_EQ(corners_[0], std::make_pair(700.0f, 100.0f));
    EXPECT_EQ(colours_[0], 0x80404000u);
    EXPECT_EQ(colours_[2], 0x80808000u);
    EXPECT_EQ(names_.back(), "<N10>");
}

TEST_F(ChartRowTest, RowsPastTheChartOtherSidesAndUnknownIdsDrawNothingOrNoName) {
    Team(0, {{-1, 0}});
    Team(1, {});
    BuildTeamResultCharts();  // side 0: one row against nobody; side 1: none
    for (auto [side, row] : {std::pair{0, 1}, {0, -1}, {1, 0}, {2, 0}, {-1, 0}}) DrawTeamChartRow(side, 0, row, 0);
    EXPECT_EQ(polygon_.callCount(), 0u);
    GuestPtr<TwoListEntry>(kTwoListAAddress)[0].character = 24;  // only the 25th record has 40; 24 none
    DrawTeamChartRow(0, 0, 0, 0);
    GuestPtr<TwoListEntry>(kTwoListAAddress)[0].character = 40;  // past the 24 records the charts read
    DrawTeamChartRow(0, 0, 0, 0);
    EXPECT_EQ(polygon_.callCount(), 2u);
    EXPECT_EQ(names_, (std::vector<std::string>{"", ""}));
}

// ---- the screen ------------------------------------------------------------------------------

class TwoListScreenTest : public testing::ResultTextTest {
protected:
    void SetUp() override {
        task_ = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode), 16));
        std::memset(HostPtr(kTwoListLinkSoundsAddress), 0, 0x8257D850 - kTwoListLinkSoundsAddress);
        Store8(kWinningSideAddress, 0xFF);
        Store32(flow::kLanguageWordAddress, 2);
        const std::pair<GuestAddress, float> floats[] = {
            {image::kTwoListIconAX, 5.0f},
            {image::kTwoListIconBX, 6.0f},
            {image::kTwoListIconY, 7.0f},
            {kCountIconDepthAddress, 0.5f},
            {kCountIconHalfSizeAddress, 9.0f},
            {kResultLeftMarginAddress, 50.0f},
            {kTwoListNameBoxAXAddress, 0.0f},
            {kTwoListNameBoxBXAddress, 640.0f},
            {image::kTwoListNameBoxY, 300.0f},
            {kTwoListLinkLeftXAddress, 400.0f},
            {image::kTwoListLinkRightX, 880.0f},
            {image::kTwoListLinkTop, 100.0f},
            {kTwoListLinkPitchAddress, 40.0f},
            {kTwoListLinkDepthAddress, 0.25f},
            {image::kTwoListUpArrowY, 200.0f},
            {image::kTwoListDownArrowY, 600.0f},
            {kTwoListSummaryAXAddress, 100.0f},
            {kTwoListSummaryBXAddress, 900.0f},
            {image::kTwoListSharedHeadingY, 310.0f},
            {image::kTwoListSharedValueY, 320.0f},
        };
        for (const auto& [a, v] : floats) StoreFloat(a, v);
        namedTexts_[kTwoListSummaryHeadingText] = "[%s]";
        capturedFormat_ = image::kSummaryHeadingFormat;
        build_.Invokes([this] {
            for (int side : {0, 1}) {
                Store32(side == 0 ? kTwoListCountAAddress : kTwoListCountBAddress, counts_[side]);
                for (uint32_t i = 0; i < 16; ++i) {
                    TwoListEntry& e = GuestPtr<TwoListEntry>(side == 0 ? kTwoListAAddress : kTwoListBAddress)[i];
                    e.character = static_cast<int32_t>(side * 100 + i);
                    e.variant = 1;
                    e.costume = 2;
                    e.linkKind = 0;
                    e.memberSlot = static_cast<int32_t>(i % 8);
                    e.opponentSlot = static_cast<int32_t>((i + 1) % 8);
                }
            }
        });
    }
    void Lists(uint32_t a, uint32_t b) {
        counts_[0] = a;
        counts_[1] = b;
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) UpdateTwoListScreen(task_);
    }
    GuestPtr<framework::TaskNode> task_;
    uint32_t counts_[2] = {0, 0};
    FakeRoutine<decltype(BuildTeamResultCharts)> build_{&BuildTeamResultCharts};
    FakeRoutine<decltype(DrawScreenDimmer)> dimmer_{&DrawScreenDimmer};
    FakeRoutine<decltype(DrawResultTitle)> title_{&DrawResultTitle};
    FakeRoutine<decltype(GetFightersPadWord)> pad_{&GetFightersPadWord};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(render::DrawScreenRectAt)> band_{&render::DrawScreenRectAt};
    FakeRoutine<decltype(GetIdListEntry)> idList_{&GetIdListEntry};
    FakeRoutine<decltype(SpawnScreenIconTask)> spawnIcon_{&SpawnScreenIconTask};  // no node
};

TEST_F(TwoListScreenTest, TheStartBuildsTheChartsSpawnsHiddenIconsAndRestsOnTheSummary) {
    Lists(3, 5);
    Store32(kTwoListIconsAAddress + 4 * 28, 77);
    Store32(kTwoListLinkSoundsAddress + 4 * 31, 1);
    Store8(kTwoListFinishedAddress, 1);
    Store32(kIconTextureSetWordAddress, 0x30004000);
    FakeRoutine<decltype(GetIdListEntry)> ids{&GetIdListEntry};
    ids.Invokes([](int32_t id, int32_t variant) { return id == 102 ? -1 : id + variant; });
    std::vector<std::pair<float, uint32_t>> spawned;
    FakeRoutine<decltype(SpawnScreenIconTask)> spawn{&SpawnScreenIconTask};
    spawn.Invokes([&](GuestPtr<framework::Float4> at, uint32_t, uint32_t, GuestAddress set, uint32_t element,
                      uint32_t kind, uint32_t display, int32_t blend, float w, float h, float e) {
        spawned.push_back({static_cast<float>(at->x), element});
        EXPECT_EQ(static_cast<float>(at->y), 7.0f);
        EXPECT_EQ(static_cast<float>(at->z), 0.5f);
        EXPECT_EQ(set, 0x30004000u);
        EXPECT_EQ(std::make_tuple(kind, display, blend, w, h, e), std::make_tuple(2u, 0u, 7, 9.0f, 9.0f, 1.0f));
        return spawned.size() == 2 ? 0u : 0x40000000u + static_cast<uint32_t>(spawned.size());
    });
    CallGuest<void>(0x821AC860, task_);
    EXPECT_EQ(build_.callCount(), 1u);
    EXPECT_EQ(Load32(kTwoListCursorAddress), 5u);
    ASSERT_EQ(spawned.size(), 8u);
    EXPECT_EQ(spawned[0], std::make_pair(5.0f, 1u));
    EXPECT_EQ(spawned[3], std::make_pair(6.0f, 101u));
    EXPECT_EQ(spawned[5], std::make_pair(6.0f, 0u));   // id 102 has no icon: character 0's
    EXPECT_EQ(Load32(kTwoListIconsAAddress + 4), 0u);  // the pool had none
    EXPECT_EQ(Load32(kTwoListIconsAAddress + 8), 0x40000003u);
    EXPECT_EQ(Load32(kTwoListIconsBAddress), 0x40000004u);
    EXPECT_EQ(Load32(kTwoListIconsAAddress + 4 * 28), 0u);  // both arrays cleared
    EXPECT_EQ(Load32(kTwoListSummarySoundAddress), 0u);
    EXPECT_EQ(Load8(kTwoListFinishedAddress), 0);
}

TEST_F(TwoListScreenTest, TwoEmptyListsShowTheSummaryFromFrame91) {
    StartTwoListScreen();
    FakeRoutine<decltype(DrawTwoListLinks)> links{&DrawTwoListLinks};
    Frames(91);
    EXPECT_EQ(pad_.callCount(), 0u);
    EXPECT_EQ(band_.callCount(), 0u);
    EXPECT_NE(FirstPrinted(image::kTwoListRevealFormat), nullptr);
    printed_.clear();
    Frames(1);  // frame 91
    EXPECT_EQ(pad_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(pad_.calls()[0]), 2);
    ASSERT_EQ(band_.callCount(), 1u);
    EXPECT_EQ(std::get<5>(band_.calls()[0]), 0x00008040u);
    EXPECT_EQ(FirstPrinted(image::kTwoListRevealFormat), nullptr);
    EXPECT_EQ(FirstPrinted(image::kTwoListUpArrowFormat), nullptr);  // R = m = 0: no arrows
    EXPECT_EQ(FirstPrinted(image::kTwoListDownArrowFormat), nullptr);
    const Printed* shared = FirstPrinted(image::kTwoListSharedFormat);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->slots.back(), 0u);
    EXPECT_EQ(Load8(kTwoListFinishedAddress), 1);
    ASSERT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 26);
    Frames(10);
    EXPECT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(links.callCount(), 0u);
    EXPECT_EQ(texts_[std::get<0>(title_.calls()[0])], 0x700008Cu);
}

TEST_F(TwoListScreenTest, ThreeAndFiveEntriesRevealFiveRowsAndTakeInputFrom211) {
    Lists(3, 5);
    StartTwoListScreen();
    FakeRoutine<decltype(DrawTwoListLinks)> links{&DrawTwoListLinks};
    FakeRoutine<decltype(DrawTeamChartRow)> rows{&DrawTeamChartRow};
    FakeRoutine<decltype(DrawTwoListNameBoxes)> boxes{&DrawTwoListNameBoxes};
    Store32(kResultTitleWordAddress, 1);
    Frames(61);
    EXPECT_EQ(links.callCount(), 0u);
    Frames(1);  // frame 61: row 0 and its name boxes
    ASSERT_EQ(links.callCount(), 1u);
    EXPECT_EQ(links.calls()[0], std::make_tuple(0, 0, 1));
    EXPECT_EQ(rows.calls()[1], std::make_tuple(1, 0, 0, 16));
    EXPECT_EQ(boxes.calls()[0], std::make_tuple(0, 0, 1));
    EXPECT_EQ(boxes.calls()[1], std::make_tuple(1, 0, 1));
    Frames(211 - 62);  // frames 62..210
    EXPECT_EQ(pad_.callCount(), 0u);
    EXPECT_EQ(std::get<0>(links.calls().back()), 4);
    EXPECT_EQ(std::get<0>(boxes.calls().back()), 1);
    EXPECT_EQ(std::get<1>(boxes.calls().back()), 4);  // row 4's boxes at frames 157..179
    EXPECT_EQ(texts_[std::get<0>(title_.calls()[0])], 0x700008Du);

    // Up from the summary: row 4 with the links of every row and its boxes.
    pad_.ReturnsInOrder({kStepUpBit});
    const size_t before = links.callCount();
    Frames(1);  // frame 211
    EXPECT_EQ(Load32(kTwoListCursorAddress), 4u);
    EXPECT_EQ(links.callCount(), before + 10);  // the summary's rows, then row view's rows 0..4
    EXPECT_EQ(boxes.calls().back(), std::make_tuple(1, 4, 1));
    ASSERT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 25);
    EXPECT_EQ(band_.callCount(), 0u);
    // Down returns to the summary; down again stays there without a sound.
    pad_.ReturnsInOrder({kStepDownBit, kStepDownBit});
    Frames(2);
    EXPECT_EQ(Load32(kTwoListCursorAddress), 5u);
    EXPECT_EQ(sound_.callCount(), 3u);  // 25, then 26 of the summary
    EXPECT_EQ(std::get<0>(sound_.calls()[2]), 26);
    // Up six times: rows 4..0, then it stays at 0.
    pad_.ReturnsInOrder({kStepUpBit, kStepUpBit, kStepUpBit, kStepUpBit, kStepUpBit, kStepUpBit});
    printed_.clear();
    Frames(6);
    EXPECT_EQ(Load32(kTwoListCursorAddress), 0u);
    EXPECT_EQ(sound_.callCount(), 8u);
    EXPECT_EQ(FirstPrinted(image::kTwoListUpArrowFormat)->x, 50.0f);  // while R was above 0
}

TEST_F(TwoListScreenTest, TheWinnersTallyBlinksAndWithoutAWinnerTheSharedOne) {
    Lists(0, 0);
    StartTwoListScreen();
    Store32(kTwoListTallyAAddress, 5);
    Store32(kTwoListTallyBAddress, 1234);
    Store32(kTwoListSharedTallyAddress, 2);
    const struct {
        int8_t winner;
        uint64_t a, b, shared;
    } cases[] = {{0, 8, 14, 14}, {1, 14, 8, 14}, {-1, 14, 14, 8}, {5, 14, 14, 14}};
    for (const auto& c : cases) {
        Store8(kWinningSideAddress, static_cast<uint8_t>(c.winner));
        for (uint32_t n : {92u, 93u, 94u}) {  // bit 1 set, set, clear
            task_->word44 = n;
            printed_.clear();
            UpdateTwoListScreen(task_);
            std::vector<uint64_t> colours, values;
            for (const Printed& p : printed_)
                if (p.format == image::kTwoListTallyFormat) colours.push_back(p.slots[1]), values.push_back(p.slots[2]);
            ASSERT_EQ(colours.size(), 2u);
            const Printed* shared = FirstPrinted(image::kTwoListSharedFormat);
            ASSERT_NE(shared, nullptr);
            const bool blink = (n & 2) != 0;
            EXPECT_EQ(colours[0], blink ? c.a : 14u) << int{c.winner} << " " << n;
            EXPECT_EQ(colours[1], blink ? c.b : 14u) << int{c.winner} << " " << n;
            EXPECT_EQ(shared->slots[1], blink ? c.shared : 14u) << int{c.winner} << " " << n;
            EXPECT_EQ(values, (std::vector<uint64_t>{5, 999}));
            EXPECT_EQ(shared->slots.back(), 2u);
        }
    }
    // The side headings are the heading text used as a format with the side's text.
    const std::vector<std::string> headings(captured_.end() - 3, captured_.end());
    EXPECT_EQ(headings, (std::vector<std::string>{"[t50331658]", "[t50331659]", "t50331668"}));
}

class TwoListDrawTest : public TwoListScreenTest {
protected:
    void SetUp() override {
        TwoListScreenTest::SetUp();
        line_.Invokes(
            [this](GuestPtr<framework::Float4> a, GuestPtr<framework::Float4> b, uint32_t c1, uint32_t c2, uint32_t) {
                lines_.push_back({static_cast<float>(a->y), static_cast<float>(b->y), c1});
                EXPECT_EQ(c1, c2);
                EXPECT_EQ(static_cast<float>(a->x), 400.0f);
                EXPECT_EQ(static_cast<float>(b->x), 880.0f);
                EXPECT_EQ(static_cast<float>(b->w), 1.0f);
            });
        for (uint32_t i = 0; i < 32; ++i) icons_[i] = Alloc(256, 16);
        nameBox_.Invokes([this](int32_t, int32_t, int32_t, GuestAddress at, uint32_t, int32_t) {
            boxAt_.push_back({LoadFloat(at), LoadFloat(at + 4)});
        });
    }
    void Icons() {
        for (uint32_t i = 0; i < 32; ++i) {
            Store32(kTwoListIconsAAddress + 4 * i, icons_[i]);
            Store8(icons_[i] + 188, 7);
        }
    }
    struct Line {
        float y0, y1;
        uint32_t colour;
        bool operator==(const Line&) const = default;
    };
    GuestAddress icons_[32] = {};
    std::vector<Line> lines_;
    std::vector<std::pair<float, float>> boxAt_;
    FakeRoutine<decltype(render::DrawLineTwoColours)> line_{&render::DrawLineTwoColours};
    FakeRoutine<decltype(DrawCharacterNameBox)> nameBox_{&DrawCharacterNameBox};
};

TEST_F(TwoListDrawTest, LinksTakeTheirKindsColourAndPlayTheRowsSoundOnce) {
    Lists(5, 3);
    StartTwoListScreen();
    const int32_t kinds[] = {-1, 0, 1, 7, 0};
    for (int i = 0; i < 5; ++i) GuestPtr<TwoListEntry>(kTwoListAAddress)[i].linkKind = kinds[i];
    for (int32_t row = 0; row < 5; ++row) CallGuest<void>(GUEST_ADDRESS_OF(DrawTwoListLinks), row, row, row + 2);
    EXPECT_EQ(lines_, (std::vector<Line>{{100, 180, 0x00808080},
                                         {140, 220, 0x80800080},
                                         {180, 260, 0x80000080},
                                         {220, 300, 0x80800080},
                                         {260, 340, 0x80800080}}));
    DrawTwoListLinks(1, 1, 3);
    EXPECT_EQ(lines_.size(), 6u);
    ASSERT_EQ(sound_.callCount(), 5u);  // once a row
    for (const auto& call : sound_.calls()) EXPECT_EQ(std::get<0>(call), 25);
    // End -1: no link, the row's sound still once; slots outside 0..7 and rows past m: nothing drawn.
    std::memset(HostPtr(kTwoListLinkSoundsAddress), 0, 64);
    DrawTwoListLinks(0, 0, -1);
    DrawTwoListLinks(1, 8, 0);
    DrawTwoListLinks(2, 0, -2);
    DrawTwoListLinks(5, 0, 1);
    DrawTwoListLinks(-1, 0, 1);
    EXPECT_EQ(lines_.size(), 6u);
    EXPECT_EQ(sound_.callCount(), 8u);
}

TEST_F(TwoListDrawTest, RowsPastListAHaveNoLinkAndHideTheLastIcons) {
    Lists(2, 4);
    StartTwoListScreen();
    Icons();
    DrawTwoListLinks(3, 0, 0);  // list A's cleared-looking rows past its count
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(Load8(icons_[1] + 188), 0);   // list A's last icon (slot 1)
    EXPECT_EQ(Load8(icons_[19] + 188), 7);  // list B still has row 3
    DrawTwoListLinks(4, 0, 0);              // past both: row 4 >= m, only the hiding
    EXPECT_EQ(Load8(icons_[19] + 188), 0);
    EXPECT_EQ(sound_.callCount(), 1u);
}

TEST_F(TwoListDrawTest, AnEmptyListHidesNoIconAndSlotsOfZeroAreSkipped) {
    Lists(0, 2);
    StartTwoListScreen();
    // The word before each icon array: the summary sound flag and list A's slot 15.
    Store32(kTwoListSummarySoundAddress, 0x00000001);
    Store32(kTwoListIconsAAddress + 4 * 15, 0x00000003);
    DrawTwoListLinks(1, 0, 0);
    EXPECT_EQ(Load32(kTwoListSummarySoundAddress), 1u);
    Lists(2, 0);
    StartTwoListScreen();
    Store32(kTwoListIconsAAddress + 4 * 15, 0x00000003);
    DrawTwoListLinks(1, 0, 0);
    DrawTwoListLinks(2, 0, 0);  // past list A: its slot 1 holds 0
    Store32(kTwoListIconsAAddress, 0);
    Store32(kTwoListIconsAAddress + 4, 0);
    DrawTwoListNameBoxes(0, 1, 0);
    EXPECT_EQ(nameBox_.callCount(), 1u);
}

TEST_F(TwoListDrawTest, NameBoxesShowTheirRowsIconAndHideThePreviousOne) {
    Lists(3, 2);
    StartTwoListScreen();
    Icons();
    CallGuest<void>(GUEST_ADDRESS_OF(DrawTwoListNameBoxes), 0, 1, 1);
    ASSERT_EQ(nameBox_.callCount(), 1u);
    auto box = nameBox_.calls()[0];
    EXPECT_EQ(std::make_tuple(std::get<0>(box), std::get<1>(box), std::get<2>(box)), std::make_tuple(1, 1, 2));
    EXPECT_EQ(boxAt_[0], std::make_pair(0.0f, 300.0f));
    EXPECT_EQ(std::get<4>(box), 0u);
    EXPECT_EQ(std::get<5>(box), 1);
    EXPECT_EQ(Load8(icons_[0] + 188), 0);
    EXPECT_EQ(Load8(icons_[1] + 188), 1);
    EXPECT_EQ(Load8(icons_[2] + 188), 7);
    DrawTwoListNameBoxes(1, 0, 0);
    box = nameBox_.calls()[1];
    EXPECT_EQ(std::get<0>(box), 100);
    EXPECT_EQ(boxAt_[1], std::make_pair(640.0f, 300.0f));
    EXPECT_EQ(std::get<4>(box), 1u);
    EXPECT_EQ(Load8(icons_[16] + 188), 1);
    for (auto [side, row] : {std::pair{1, 2}, {0, 3}, {0, -1}, {2, 0}, {-1, 0}}) DrawTwoListNameBoxes(side, row, 0);
    EXPECT_EQ(nameBox_.callCount(), 2u);
    EXPECT_EQ(Load8(icons_[17] + 188), 7);
}

}  // namespace
}  // namespace game::frontend
