// Name plates: construction, placement by side, showing, dismissal and the
// end that frees what the plate owns.
#include "game/frontend/lobby/player_cards.h"

#include <cmath>

#include "game/frontend/lobby/screen_elements.h"
#include "game/records/image_constants.h"
#include "player_cards_fixture.h"

namespace game::frontend::lobby_testing {

GuestAddress CardCountingAlloc(uint32_t size, uint32_t alignment) {
    ++card_testing::g_liveBlocks;
    ++card_testing::g_takes;
    return crt::AlignedMalloc(size, alignment);
}
GUEST_ROUTINE(CardCountingAlloc);
void CardCountingFree(GuestAddress block) {
    if (block != 0) --card_testing::g_liveBlocks;
    crt::AlignedFree(block);
}
GUEST_ROUTINE(CardCountingFree);

namespace {

using framework::TaskNode;

class NamePlateTest : public PlayerCardsTest {
protected:
    GuestPtr<NamePlate> Plate(uint32_t side, uint32_t iconWord = 0x1CE) {
        const GuestAddress node = SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
        EXPECT_EQ(InitNamePlate(node, textureData_, position_, info_, side, iconWord, textureBytes_), node);
        return GuestPtr<NamePlate>(node);
    }
    // Runs the task list until `node` is free again (at most a few frames).
    void RunToEnd(GuestAddress node) {
        for (int n = 0; n < 4 && IsLive(node); ++n) Frame();
        EXPECT_FALSE(IsLive(node));
    }
};

TEST_F(NamePlateTest, APlateCopiesItsPlacementAndCardAndOwnsItsTextureSet) {
    Store32(info_ + 8, 0x12345678);
    const GuestPtr<NamePlate> p = Plate(1);
    EXPECT_EQ(Load32(p.Address()), image::kNamePlateDescriptor);
    EXPECT_EQ(p->place.x, 300.0f);
    EXPECT_EQ(p->place.y, 200.0f);
    EXPECT_EQ(p->place.third, LayerDepth(50)) << "the depth replaces the third placement value";
    EXPECT_EQ(p->place.fourth, 0xC0FFEE01u);
    EXPECT_EQ(p->info.name, name_);
    EXPECT_EQ(p->info.figureA, 0x12345678u);
    EXPECT_EQ(p->side, 1);
    ASSERT_TRUE(p->holder);
    EXPECT_NE(p->holder->textures, 0u);
    EXPECT_EQ(GuestPtr<TaskNode>(p.Address())->wordC, 1u) << "the end routine runs at release";
    ASSERT_TRUE(p->name);
    EXPECT_EQ(Sprite(p->name.Address()).parentTask, p.Address());
    EXPECT_EQ(Sprite(p->name.Address()).flag, 1) << "made visible";
    EXPECT_EQ(Sprite(p->name.Address()).size[0], 40.0f) << "five characters";
}

TEST_F(NamePlateTest, SideZeroMovesTheNameLeftByItsWidthSideOneDoesNot) {
    // Origin 300, 200: side 0 at 300 - 24 - w - 3, side 1 at 300 + 40, both at 200 + 12 - 2.5 truncated.
    const struct {
        const char* name;
        uint32_t side;
        float x;
    } cases[] = {{"Al", 0, 300.0f - 24.0f - 16.0f - 3.0f},
                 {"Alexandra", 0, 300.0f - 24.0f - 72.0f - 3.0f},
                 {"Al", 1, 340.0f},
                 {"Alexandra", 1, 340.0f},
                 {"Al", 7, 340.0f}};
    for (const auto& c : cases) {
        std::memcpy(HostPtr(name_), c.name, std::strlen(c.name) + 1);
        const GuestPtr<NamePlate> p = Plate(c.side);
        const text::TextSprite& s = Sprite(p->name.Address());
        EXPECT_EQ(float(s.vector[0]), c.x) << c.name << " side " << c.side;
        EXPECT_EQ(float(s.vector[1]), std::trunc(200.0f + 12.0f - 2.5f)) << c.name;
    }
}

TEST_F(NamePlateTest, TheIconSitsBesideTheOriginOnThePlatesSide) {
    for (uint32_t side : {0u, 1u}) {
        const GuestPtr<NamePlate> p = Plate(side, 0xABCD);
        ASSERT_NE(p->icon, 0u);
        const GuestPtr<TwoStateIcon> icon(p->icon);
        EXPECT_EQ(icon->creatorWord, 0xABCDu);
        EXPECT_EQ(icon->holder.Address(), p->holder.Address());
        EXPECT_EQ(GuestPtr<TaskNode>(p->icon)->parent.Address(), root_.Address());
        const SpriteDrawRecord& a = GuestPtr<SpriteElement>(icon->elementA)->draw;
        EXPECT_EQ(GuestPtr<SpriteElement>(icon->elementA)->sprite, kTwoStateIconSprites[1][0]) << "variant 1";
        EXPECT_EQ(a.x, side == 0 ? 288.0f : 312.0f);
        EXPECT_EQ(a.y, 212.0f);
        EXPECT_EQ(a.depth, float(double(LayerDepth(50)) - 0.125));
    }
}

TEST_F(NamePlateTest, ShownFlagSetsTheIconAndTheNamesAlpha) {
    const GuestPtr<NamePlate> p = Plate(0);
    const text::TextSprite& s = Sprite(p->name.Address());
    const float x = s.vector[0];
    for (uint32_t shown : {0u, 1u, 0x100u, 0x101u}) {
        SetNamePlateShown(p, shown);
        const bool on = (shown & 0xFF) != 0;
        EXPECT_EQ(s.flag, on ? 1 : 0) << shown;
        EXPECT_EQ(s.shownFactor, on ? 1.0f : 0.0f) << shown;
        EXPECT_EQ(GuestPtr<TwoStateIcon>(p->icon)->shown, on ? 1 : 0) << shown;
        EXPECT_EQ(float(s.vector[0]), x) << "the name stays in place";
    }
}

TEST_F(NamePlateTest, WithoutAnIconNodeThePlateActsOnItsNameAlone) {
    const GuestAddress node = SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
    ExhaustPool();
    InitNamePlate(node, textureData_, position_, info_, 0, 1, textureBytes_);
    const GuestPtr<NamePlate> p(node);
    EXPECT_EQ(p->icon, 0u);
    SetNamePlateShown(p, 1);
    EXPECT_EQ(Sprite(p->name.Address()).flag, 1);
    DismissNamePlate(p);
    EXPECT_EQ(Sprite(p->name.Address()).flag, 0);
    EXPECT_EQ(GuestPtr<TaskNode>(node)->state, framework::kTaskStateFinish);
}

TEST_F(NamePlateTest, DismissalHidesAtOnceAndTheEndFreesEverythingThePlateOwns) {
    StartCounting();
    const GuestPtr<NamePlate> p = Plate(1);
    EXPECT_GT(card_testing::g_liveBlocks, 0);
    const GuestAddress icon = p->icon;
    Frame();  // the icon's start
    DismissNamePlate(p);
    EXPECT_EQ(Sprite(p->name.Address()).flag, 0);
    EXPECT_EQ(Sprite(p->name.Address()).shownFactor, 0.0f);
    EXPECT_EQ(GuestPtr<TwoStateIcon>(icon)->shown, 0);
    EXPECT_EQ(GuestPtr<SpriteElement>(GuestPtr<TwoStateIcon>(icon)->elementA)->draw.visible, 0);
    EXPECT_EQ(GuestPtr<SpriteElement>(GuestPtr<TwoStateIcon>(icon)->elementB)->draw.visible, 0);
    EXPECT_EQ(GuestPtr<TaskNode>(p.Address())->state, framework::kTaskStateFinish);
    RunToEnd(p.Address());
    EXPECT_FALSE(p->holder);
    EXPECT_FALSE(p->name) << "the name's record is freed with it";
    EXPECT_EQ(card_testing::g_liveBlocks, 0) << "texture set, its texture and the name's record all freed";
    EXPECT_TRUE(IsLive(icon)) << "the icon is a task of its own";
    EndNamePlate(p);  // a second end frees nothing twice
    EXPECT_EQ(card_testing::g_liveBlocks, 0);
}

// The marker routine the card's screen tasks run when they start: word +28 of
// the node becomes 1 and nothing else changes.
TEST_F(NamePlateTest, TheStartMarkerSetsWordTwentyEightOnly) {
    const GuestAddress node = Alloc(64, 16);
    for (uint32_t i = 0; i < 64; ++i) Store8(node + i, static_cast<uint8_t>(0xC0 + i));
    std::vector<uint8_t> want(HostPtr(node), HostPtr(node) + 64);
    std::memset(want.data() + 28, 0, 4);
    want[31] = 1;
    CallGuest<void>(GUEST_ADDRESS_OF(MarkCardStarted), node);
    EXPECT_EQ(std::vector<uint8_t>(HostPtr(node), HostPtr(node) + 64), want);
}

}  // namespace
}  // namespace game::frontend::lobby_testing
