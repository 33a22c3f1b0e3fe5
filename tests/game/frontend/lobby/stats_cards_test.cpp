// Statistics cards and rating result cards: numbers as shown, the optional
// icon, closing, the result card's clamp and labels, and the ends that free
// what the cards own.
#include <bit>
#include <climits>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/records/image_constants.h"
#include "game/text/text_tables.h"
#include "player_cards_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::lobby_testing {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;

class StatsCardTest : public PlayerCardsTest {
protected:
    GuestPtr<PlayerStatsCard> Card(uint32_t iconFlag, uint32_t iconWord = 0x77) {
        const GuestAddress node = SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
        EXPECT_EQ(InitPlayerStatsCard(node, textureData_, position_, info_, iconFlag, iconWord, textureBytes_), node);
        return GuestPtr<PlayerStatsCard>(node);
    }
    void Figures(int32_t rating, int32_t first, int32_t second, int32_t code = 2) {
        Store32(info_ + 8, uint32_t(rating));
        Store32(info_ + 12, uint32_t(first));
        Store32(info_ + 16, uint32_t(second));
        Store32(info_ + 20, uint32_t(code));
    }
    uint32_t LiveNodes() const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < kNodes; ++i)
            if (!framework::IsFreeTask(manager_->nodes + i)) ++n;
        return n;
    }
};

TEST_F(StatsCardTest, NumbersAreCappedAsShown) {
    const struct {
        int32_t rating, first, second;
        const char* shown[3];
    } cases[] = {
        {1000000, 100000, -5, {"999999", "99999", "-5"}},
        {999999, 99999, 99998, {"999999", "99999", "99998"}},
        {999998, 0, INT_MAX, {"999998", "0", "99999"}},
        {-5, INT_MIN, 12, {"-5", "-2147483648", "12"}},
    };
    for (const auto& c : cases) {
        card_testing::g_texts.clear();
        Figures(c.rating, c.first, c.second);
        Card(0);
        ASSERT_EQ(card_testing::g_texts.size(), 4u);
        EXPECT_EQ(card_testing::g_texts[0], "Alice");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(card_testing::g_texts[1 + i], c.shown[i]) << c.rating << " " << i;
    }
}

TEST_F(StatsCardTest, ACardCopiesItsPlacementAndShowsItsPictureAndCodeIcon) {
    Figures(1, 2, 3, 1);
    const GuestPtr<PlayerStatsCard> c = Card(0);
    EXPECT_EQ(Load32(c.Address()), image::kPlayerStatsCardDescriptor);
    EXPECT_EQ(c->place.x, 300.0f);
    EXPECT_EQ(c->place.third, LayerDepth(12));
    EXPECT_EQ(c->place.fourth, 0xC0FFEE01u);
    EXPECT_EQ(c->info.figureA, 1u);
    EXPECT_EQ(Load8(c.Address() + 61), 1) << "construction complete";
    ASSERT_NE(c->picture, 0u);
    EXPECT_EQ(GuestPtr<SpriteElement>(c->picture)->sprite, kStatsCardPicture);
    EXPECT_EQ(GuestPtr<SpriteElement>(c->picture)->draw.depth, LayerDepth(12));
    ASSERT_NE(c->codeIcon, 0u);
    EXPECT_EQ(GuestPtr<SpriteElement>(c->codeIcon)->sprite, IconCodeSprite(1));
    EXPECT_EQ(GuestPtr<SpriteElement>(c->codeIcon)->draw.depth, LayerDepth(11));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_NE(c->texts[i], 0u) << i;
}

TEST_F(StatsCardTest, TheTwoStateIconOnlyOnRequest) {
    const uint32_t before = LiveNodes();
    const GuestPtr<PlayerStatsCard> plain = Card(0);
    EXPECT_EQ(plain->icon, 0u);
    EXPECT_EQ(LiveNodes() - before, 3u) << "the card and its two elements: no icon task";
    const GuestPtr<PlayerStatsCard> withIcon = Card(0x101, 0xBEEF);
    ASSERT_NE(withIcon->icon, 0u);
    EXPECT_EQ(GuestPtr<TwoStateIcon>(withIcon->icon)->creatorWord, 0xBEEFu);
    EXPECT_EQ(GuestPtr<SpriteElement>(GuestPtr<TwoStateIcon>(withIcon->icon)->elementA)->sprite,
              kTwoStateIconSprites[0][0]);
}

TEST_F(StatsCardTest, AnExhaustedPoolLeavesTheElementsAndIconAbsent) {
    const GuestAddress node = SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
    ExhaustPool();
    InitPlayerStatsCard(node, textureData_, position_, info_, 1, 0, textureBytes_);
    const GuestPtr<PlayerStatsCard> c(node);
    EXPECT_EQ(c->picture, 0u);
    EXPECT_EQ(c->codeIcon, 0u);
    EXPECT_EQ(c->icon, 0u);
    ClosePlayerStatsCard(node);  // skips what is absent
    EXPECT_EQ(GuestPtr<TaskNode>(node)->state, framework::kTaskStateFinish);
}

TEST_F(StatsCardTest, ClosingHidesEverythingInTheSameFrame) {
    for (uint32_t flag : {0u, 1u}) {
        const GuestPtr<PlayerStatsCard> c = Card(flag);
        ClosePlayerStatsCard(c.Address());
        EXPECT_EQ(GuestPtr<SpriteElement>(c->picture)->draw.visible, 0);
        EXPECT_EQ(GuestPtr<SpriteElement>(c->codeIcon)->draw.visible, 0);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Sprite(c->texts[i]).flag, 0) << i;
            EXPECT_EQ(Sprite(c->texts[i]).shownFactor, 0.0f) << i;
        }
        if (flag != 0) {
            const GuestPtr<TwoStateIcon> icon(c->icon);
            EXPECT_EQ(icon->shown, 0);
            EXPECT_EQ(GuestPtr<SpriteElement>(icon->elementA)->draw.visible, 0);
        }
        EXPECT_EQ(GuestPtr<TaskNode>(c.Address())->state, framework::kTaskStateFinish);
    }
}

TEST_F(StatsCardTest, TheEndFreesTheSetAndTheFourTextsOnce) {
    StartCounting();
    const GuestPtr<PlayerStatsCard> c = Card(1);
    Frame();
    ClosePlayerStatsCard(c.Address());
    for (int n = 0; n < 4 && IsLive(c.Address()); ++n) Frame();
    EXPECT_FALSE(IsLive(c.Address()));
    EXPECT_FALSE(c->holder);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(c->texts[i], 0u) << i;
    EXPECT_EQ(card_testing::g_liveBlocks, 0);
    EndPlayerStatsCard(c);  // a second end frees nothing twice
    EXPECT_EQ(card_testing::g_liveBlocks, 0);
}

// ---- the rating result card ----------------------------------------------------------------

TEST(RatingChangeClamp, TheSumStaysWithinTheShownRange) {
    const struct {
        int32_t rating, change, shown;
    } cases[] = {
        {999990, 25, 9},
        {10, -30, -10},
        {0, 0, 0},
        {500, 100, 100},
        {999999, 1, 0},
        {INT_MAX, INT_MAX, 999999 - INT_MAX},  // the 32-bit sum wrapped below 0
        {INT_MIN + 1, INT_MIN, INT_MAX},       // -rating
        {-100, INT_MAX, 999999 + 100},         // the 32-bit sum would wrap
        {INT_MIN, -1, INT_MAX},                // -INT_MIN is beyond 32 bits: the largest
        {-2147000000, INT_MAX, INT_MAX},       // 999999 + 2147000000 is beyond 32 bits: the largest
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampRatingChange(c.rating, c.change), c.shown) << c.rating << " + " << c.change;
}

class ResultCardTest : public PlayerCardsTest {
protected:
    ResultCardTest() {
        std::memcpy(HostPtr(0x82010FF8), "+%d", 4);
        std::memcpy(HostPtr(0x82010FF0), "-%d", 4);
        std::memcpy(HostPtr(0x82003E5C), "+-0", 4);
        std::memcpy(HostPtr(0x8200552C), "%s", 3);
        std::memcpy(HostPtr(0x82011000), "WIN", 4);
        std::memcpy(HostPtr(0x82011004), "LOSE", 5);
    }
    GuestPtr<ResultCard> Card(int32_t rating, int32_t change, uint32_t label = 0, uint32_t hide = 0,
                              uint32_t side = 1) {
        Store32(info_ + 8, uint32_t(rating));
        const GuestAddress node = SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
        InitResultCard(node, textureData_, position_, info_, label, hide, side, change, textureBytes_);
        return GuestPtr<ResultCard>(node);
    }
};

TEST_F(ResultCardTest, TheChangeTextUsesTheFormatOfItsSign) {
    const struct {
        int32_t rating, change, stored;
        const char* text;
    } cases[] = {{999990, 25, 9, "+9"}, {10, -30, -10, "-10"}, {0, 0, 0, "+-0"}, {1200, -15, -15, "-15"}};
    for (const auto& c : cases) {
        card_testing::g_texts.clear();
        const GuestPtr<ResultCard> card = Card(c.rating, c.change);
        EXPECT_EQ(card->change, c.stored) << c.rating;
        EXPECT_EQ(GuestString(card.Address() + offsetof(ResultCard, changeText)), c.text) << c.rating;
        ASSERT_EQ(card_testing::g_texts.size(), 3u);
        EXPECT_EQ(card_testing::g_texts[2], c.text);
    }
}

TEST_F(StatsCardTest, TheLabelsArePrintedBesideTheValuesEachTimeTheyRun) {
    // The offsets the labels are placed by, each its own value.
    PlaceFloats({{0x82000924, 6.0f},
                 {0x820068F0, 8.0f},
                 {0x82009E9C, 100.0f},
                 {0x8200DED4, 5.0f},
                 {0x82004194, 7.0f},
                 {0x82006E98, 50.0f},
                 {0x82003F48, 3.0f},
                 {0x82010FA8, 160.0f},
                 {0x82006D0C, 40.0f}});
    Store64(0x82010F98, std::bit_cast<uint64_t>(1.5));
    Store64(0x82010FA0, std::bit_cast<uint64_t>(2.5));
    FakeRoutine<decltype(text::LookupText)> lookup(&text::LookupText);
    lookup.Invokes([](uint32_t id, int32_t) { return GuestAddress(0x83000000 + (id & 0xFFFF)); });
    FakeRoutine<decltype(render::ResetDebugText)> reset(&render::ResetDebugText);
    FakeRoutine<decltype(render::DebugPrintCounted)> depth(&render::DebugPrintCounted);
    struct Print {
        float x, y;
        GuestAddress format;
        std::vector<uint64_t> slots;
    };
    std::vector<Print> prints;
    FakeRoutine<decltype(render::DebugPrintAtCounted)> at(&render::DebugPrintAtCounted);
    at.Invokes([&](float x, float y, GuestAddress format, GuestAddress args, uint32_t n) {
        Print p{x, y, format, {}};
        for (uint32_t i = 0; i < n; ++i) p.slots.push_back(Load64(args + 8 * i));
        prints.push_back(p);
    });
    const GuestPtr<PlayerStatsCard> card = Card(0);  // origin (300, 200)
    const size_t shown = prints.size();
    DrawPlayerStatsCardLabels(card.Address());
    ASSERT_EQ(prints.size() - shown, 3u);
    const Print* p = prints.data() + shown;
    const uint64_t a = std::bit_cast<uint64_t>(1.5), b = std::bit_cast<uint64_t>(2.5);
    EXPECT_EQ(p[0].format, 0x82010F84u);
    EXPECT_EQ(p[0].slots, (std::vector<uint64_t>{0xFFE38CFF, a, b, 0x8300001B}));
    EXPECT_EQ(p[0].x, 306.0f);
    EXPECT_EQ(p[0].y, 208.0f);
    EXPECT_EQ(p[1].format, 0x82010F78u);
    EXPECT_EQ(p[1].slots, (std::vector<uint64_t>{a, b, 0x83000047}));
    EXPECT_EQ(p[2].slots, (std::vector<uint64_t>{a, b, 0x83000048}));
    EXPECT_EQ(p[1].y, p[2].y) << "the labels share the counters' row";
    EXPECT_LT(p[1].x, p[2].x);
    EXPECT_GE(reset.callCount(), 1u);
    ASSERT_GE(depth.callCount(), 1u);
    EXPECT_EQ(std::get<0>(depth.calls().back()), 0x8200A314u);
    DrawPlayerStatsCardLabels(card.Address());
    EXPECT_EQ(prints.size() - shown, 6u) << "printed again on every run";
}

TEST_F(ResultCardTest, TheLabelIsAWhenEitherFlagIsSetAndTheHideFlagKeepsItUndrawn) {
    FakeRoutine prints(&render::DebugPrintAtCounted);
    FakeRoutine extents(&render::DebugTextExtentCounted);
    FakeRoutine lookup(&text::LookupText);
    const struct {
        uint32_t label, hide;
        const char* text;
        uint32_t style;
        size_t prints;
    } cases[] = {{0, 0, "LOSE", kLabelStyleB, 2},
                 {1, 0, "WIN", kLabelStyleA, 2},
                 {0, 1, "WIN", kLabelStyleA, 1},
                 {1, 1, "WIN", kLabelStyleA, 1},
                 {0x100, 0, "LOSE", kLabelStyleB, 2}};
    for (const auto& c : cases) {
        const GuestPtr<ResultCard> card = Card(100, 5, c.label, c.hide);
        EXPECT_EQ(GuestString(card.Address() + offsetof(ResultCard, labelText)), c.text) << c.label << c.hide;
        EXPECT_EQ(card->labelStyle, c.style);
        const size_t before = prints.callCount();
        DrawResultCard(card);
        EXPECT_EQ(prints.callCount() - before, c.prints) << c.label << " " << c.hide;
    }
}

TEST_F(ResultCardTest, TheEndFreesTheSetAndTheThreeTexts) {
    StartCounting();
    FakeRoutine prints(&render::DebugPrintAtCounted);
    FakeRoutine extents(&render::DebugTextExtentCounted);
    FakeRoutine lookup(&text::LookupText);
    const GuestPtr<ResultCard> c = Card(1500, 20);
    Frame();
    Frame();
    EXPECT_GE(prints.callCount(), 2u) << "drawn every frame";
    GuestPtr<TaskNode>(c.Address())->state = framework::kTaskStateFinish;
    for (int n = 0; n < 4 && IsLive(c.Address()); ++n) Frame();
    EXPECT_FALSE(IsLive(c.Address()));
    EXPECT_FALSE(c->holder);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(c->texts[i], 0u) << i;
    EXPECT_EQ(card_testing::g_liveBlocks, 0);
}

}  // namespace
}  // namespace game::frontend::lobby_testing
