// The players' information panels: which lines each mode draws, the side
// rule, the opponent's panel without a slot text and the result panel's
// mode gate.
#include "menu_world.h"

#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menu_flow/player_info_panels.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/variant_table.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

double AsDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

class PlayerPanelTest : public MenuWorld {
protected:
    PlayerPanelTest() {
        StoreFloat(0x820068D0, 30.0f);   // the left margin
        StoreFloat(0x820068A8, 600.0f);  // the right edge
        extent_.Invokes([](GuestAddress width, GuestAddress, GuestAddress) { StoreFloat(width, 50.0f); });
        names_.Invokes([this](int32_t character, int32_t, int32_t, GuestPtr<be<uint32_t>> out) {
            named_.push_back(character);
            *out = Str("name");
            return 0;
        });
        Player(0)->colourA = 5;
        Player(1)->colourA = 11;
        Player(0)->gridSlot = 2;
        GuestPtr<ListLayoutRecord> list(kListLayoutRecordsAddress);
        list->progressSlots[2] = 3;
        state()->gridSource = 0;
        state()->bookIndex = 0;
    }
    void SetSlotTexts(const char* first, const char* second) {
        Store32(0x82513DE0 + 12, first ? Str(first) : 0);
        Store32(0x82513F80 + 12, second ? Str(second) : 0);
    }
    std::vector<GuestAddress> Formats() const {
        std::vector<GuestAddress> out;
        for (const auto& c : print_.calls()) out.push_back(std::get<0>(c));
        return out;
    }
    bool Printed(GuestAddress format) const {
        for (GuestAddress f : Formats())
            if (f == format) return true;
        return false;
    }
    std::vector<int32_t> named_;
    FakeRoutine<void(GuestAddress, uint32_t, uint64_t, uint64_t, GuestAddress)> print_{
        GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent_{GUEST_ADDRESS_OF(render::DebugTextExtent)};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t, GuestPtr<be<uint32_t>>)> names_{&GetIndexedTextPointer};
};

TEST_F(PlayerPanelTest, TheOwnPanelWithoutAProfileDrawsOnlyTheCharacter) {
    state()->settings = 0;
    DrawOwnInfoPanel();
    EXPECT_FALSE(Printed(0x82009FC0));
    EXPECT_FALSE(Printed(0x8200A450));
    EXPECT_TRUE(Printed(0x8200A434));
    EXPECT_EQ(named_, std::vector<int32_t>{5});
}

TEST_F(PlayerPanelTest, TheOpponentsPanelWithoutASecondSlotTextNamesTheControllingPlayersCharacter) {
    SetSlotTexts("first", nullptr);
    DrawOpponentInfoPanel();
    EXPECT_TRUE(Printed(0x8200A474));
    EXPECT_FALSE(Printed(0x8200A450));
    EXPECT_EQ(named_, std::vector<int32_t>{5});
    SetSlotTexts("first", "second");
    DrawOpponentInfoPanel();
    EXPECT_TRUE(Printed(0x8200A450));
    EXPECT_EQ(named_.back(), 11);
}

TEST_F(PlayerPanelTest, TheOpponentsPanelIsNotDrawnWithoutOrWithAnEmptySlotText) {
    for (const char* first : {static_cast<const char*>(nullptr), ""}) {
        SetSlotTexts(first, "second");
        DrawOpponentInfoPanel();
    }
    EXPECT_EQ(print_.callCount(), 0u);
}

TEST_F(PlayerPanelTest, ARightSideRecordRightAlignsItsTexts) {
    for (uint8_t side : {0, 1}) {
        Store8(players_[0], side);
        const size_t before = print_.callCount();
        DrawOwnInfoPanel();
        const auto calls = print_.calls();
        ASSERT_GT(calls.size(), before);
        EXPECT_DOUBLE_EQ(AsDouble(std::get<2>(calls[before + 1])), side == 0 ? 30.0 : 550.0);
    }
}

TEST_F(PlayerPanelTest, TheResultPanelDrawsOnlyInPanelModeFour) {
    SetSlotTexts("first", "second");
    state()->panelMode = 3;
    DrawResultInfoPanel();
    EXPECT_EQ(print_.callCount(), 0u);
    state()->panelMode = 4;
    DrawResultInfoPanel();
    EXPECT_TRUE(Printed(0x8200A4CC));
    EXPECT_TRUE(Printed(0x8200A4AC));
}

}  // namespace
}  // namespace game::frontend::testing
