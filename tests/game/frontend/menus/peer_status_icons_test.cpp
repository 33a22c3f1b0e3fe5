// The peer status icons of an online player entry.
#include "game/frontend/menus/peer_status_icons.h"

#include "game/records/online_match_state.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

constexpr GuestAddress kManager = 0x20D00000;
constexpr GuestAddress kPeer = 0x20D00100;

class PeerStatusIconsTest : public guest::testing::GuestTest {
protected:
    PeerStatusIconsTest() {
        icons_ = GuestPtr<frontend::TwoStateIcon>(Alloc(sizeof(frontend::TwoStateIcon), 16));
        for (GuestAddress& e : elements_) {
            e = Alloc(sizeof(frontend::SpriteElement), 16);
            GuestPtr<frontend::SpriteElement>(e)->record =
                GuestPtr<frontend::SpriteDrawRecord>(e + offsetof(frontend::SpriteElement, draw));
        }
        icons_->elementA = elements_[0];  // icon B
        icons_->elementB = elements_[1];  // icon A
        icons_->creatorWord = kPeer;
        icons_->shown = 1;
        online::MatchState()->requestYesNo = 1;
        Store32(online::kOnlineManagerWord, kManager);
        listed_.Returns(1);
    }
    // {icon A, icon B}.
    std::pair<int, int> Visible() const {
        return {GuestPtr<frontend::SpriteElement>(elements_[1])->draw.visible,
                GuestPtr<frontend::SpriteElement>(elements_[0])->draw.visible};
    }
    void SetVisible(int a, int b) {
        GuestPtr<frontend::SpriteElement>(elements_[1])->draw.visible = static_cast<uint8_t>(a);
        GuestPtr<frontend::SpriteElement>(elements_[0])->draw.visible = static_cast<uint8_t>(b);
    }

    GuestPtr<frontend::TwoStateIcon> icons_;
    GuestAddress elements_[2] = {};
    FakeRoutine<decltype(online::IsSessionPeerEntry)> listed_{&online::IsSessionPeerEntry};
    FakeRoutine<decltype(online::IsEntryTalking)> talking_{&online::IsEntryTalking};
};

TEST_F(PeerStatusIconsTest, TheIconsByState) {
    const struct {
        const char* name;
        uint32_t enable;
        uint8_t shown;
        uint32_t listed, talking;
        uint32_t result;
        std::pair<int, int> visible;
        GuestAddress peerAfter;
    } cases[] = {
        {"talking", 1, 1, 1, 1, 0, {1, 0}, kPeer},      {"silent", 1, 1, 1, 0, 1, {0, 1}, kPeer},
        {"switched off", 0, 1, 1, 1, 0, {0, 0}, kPeer}, {"switched off, any state", 0, 1, 1, 0, 0, {0, 0}, kPeer},
        {"not active", 1, 0, 1, 0, 0, {0, 0}, kPeer},   {"peer gone", 1, 1, 0, 1, 0, {1, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        icons_->creatorWord = kPeer;
        icons_->shown = c.shown;
        online::MatchState()->requestYesNo = c.enable;
        listed_.Returns(c.listed);
        talking_.Returns(c.talking);
        SetVisible(7, 7);
        EXPECT_EQ(UpdatePeerStatusIcons(icons_), c.result);
        EXPECT_EQ(Visible(), c.visible);
        EXPECT_EQ(uint32_t(icons_->creatorWord), c.peerAfter);
    }
}

TEST_F(PeerStatusIconsTest, APeerThatLeftIsForgottenOnTheFirstCall) {
    listed_.Returns(0);
    talking_.Returns(1);
    EXPECT_EQ(UpdatePeerStatusIcons(icons_), 0u);
    EXPECT_EQ(uint32_t(icons_->creatorWord), 0u);
    ASSERT_EQ(listed_.callCount(), 1u);
    EXPECT_EQ(listed_.calls()[0], std::make_tuple(kManager, kPeer));
    listed_.Returns(1);
    for (int i = 0; i < 3; ++i) {
        SetVisible(0, 0);
        EXPECT_EQ(UpdatePeerStatusIcons(icons_), 0u);
        EXPECT_EQ(Visible(), (std::pair<int, int>{1, 1})) << "both stay shown";
    }
    EXPECT_EQ(talking_.callCount(), 0u) << "a forgotten peer is not asked";
    // Switched off: both hidden on the next call.
    online::MatchState()->requestYesNo = 0;
    EXPECT_EQ(UpdatePeerStatusIcons(icons_), 0u);
    EXPECT_EQ(Visible(), (std::pair<int, int>{0, 0}));
}

TEST_F(PeerStatusIconsTest, TheVisibilityGoesThroughTheElementsRecordAndAbsentOnesAreSkipped) {
    // An element whose record word points elsewhere: that record is written.
    const GuestAddress other = Alloc(sizeof(frontend::SpriteDrawRecord), 16);
    GuestPtr<frontend::SpriteElement>(elements_[1])->record = GuestPtr<frontend::SpriteDrawRecord>(other);
    talking_.Returns(1);
    UpdatePeerStatusIcons(icons_);
    EXPECT_EQ(GuestPtr<frontend::SpriteDrawRecord>(other)->visible, 1u);
    EXPECT_EQ(GuestPtr<frontend::SpriteElement>(elements_[1])->draw.visible, 0u);
    // No element, or an element without a record: nothing is written.
    icons_->elementA = 0;
    GuestPtr<frontend::SpriteElement>(elements_[1])->record = GuestPtr<frontend::SpriteDrawRecord>(GuestAddress{0});
    talking_.Returns(0);
    EXPECT_EQ(UpdatePeerStatusIcons(icons_), 1u);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(UpdatePeerStatusIcons), icons_), 1u) << "reached by address";
}

}  // namespace
}  // namespace game::frontend
