// The fighter's pad input: sources, stick fields, turned directions and the
// button words by control mode.
#include <cstring>

#include "../records/fighter_fixture.h"
#include "game/fight/motion/pad_input.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "game/text/screens/button_assignments.h"
#include "support/fake_routine.h"
#include "support/view_side.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

class PadInputTest : public FighterTest {
protected:
    PadInputTest() {
        // Ten direction codes: stick field s gives code s mod 10, a step adds 1
        // (mod 10), a code's value is 100 + code.
        for (uint32_t s = 0; s < 16; ++s) Store16(kStickDirectionTableAddress + 2 * s, static_cast<uint16_t>(s % 10));
        for (uint32_t d = 0; d < 10; ++d) {
            Store16(kDirectionStepTableAddress + 2 * d, static_cast<uint16_t>((d + 1) % 10));
            Store16(kDirectionValueTableAddress + 2 * d, static_cast<uint16_t>(100 + d));
        }
        // The side is given, not measured from the view.
        FighterShared()->sideFixed[0] = 1;
        FighterShared()->sideFixed[1] = 1;
        f0->padNumber = 2;
    }

    GuestPtr<input::PadInputRecord> LivePad(uint32_t pad) {
        return GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress + sizeof(input::PadInputRecord) * pad);
    }

    FakeRoutine<decltype(frontend::RefreshPlayerPadEntry)> padEntry_{&frontend::RefreshPlayerPadEntry};
};

constexpr uint32_t Stick(uint32_t field) { return field << 18; }

TEST_F(PadInputTest, ControlModesReadAndConvertByTheirRules) {
    // The pad entry gets the context record the word holds, not the word's address.
    const GuestAddress context = Alloc(28);
    Store32(kPlayerPadObjectAddress, context);
    LivePad(2)->held = Stick(3) | 0x200;
    LivePad(2)->pressed = Stick(4) | 0x8040;
    LivePad(2)->repeat = 0x77;
    struct Case {
        int32_t mode, force;
        bool read;
        uint32_t buttonsA, buttonsB;
        uint32_t padEntryCalls;
    };
    const Case cases[] = {
        {0, 0, true, 0, 0, 0},          // read, no buttons
        {1, 0, true, 0xAA, 0xAA, 1},    // read, the player's pad entry
        {3, 0, false, 0x01, 0x18, 0},   // a computer's words: converted, not read
        {43, 1, true, 0, 0, 0},         // forced read, buttons cleared
        {3, 1, true, 0x01, 0x18, 0},    // forced read, converted
        {29, 0, false, 0xAA, 0xAA, 1},  // key-config range outside game mode 17
        {-5, 0, false, 0xAA, 0xAA, 1},
    };
    uint32_t calls = 0;
    for (const Case& c : cases) {
        f0->rawPadWords[0] = LivePad(2)->held;  // what a computer fighter's words hold
        f0->rawPadWords[1] = LivePad(2)->pressed;
        f0->rawPadWords[2] = 0;
        f0->buttonsA = 0xAA;
        f0->buttonsB = 0xAA;
        f0->controlMode = c.mode;
        ApplyPadAssignments(f0, c.force);
        EXPECT_EQ(f0->rawPadWords[2], c.read ? 0x77u : 0u) << c.mode;
        EXPECT_EQ(f0->buttonsA, c.buttonsA) << c.mode;
        EXPECT_EQ(f0->buttonsB, c.buttonsB) << c.mode;
        calls += c.padEntryCalls;
        EXPECT_EQ(padEntry_.callCount(), calls) << c.mode;
        EXPECT_EQ(f0->directionMaskB, 3u);
        EXPECT_EQ(f0->altDirectionMaskB, 4u);
        EXPECT_EQ(f0->directionB, 3u);
        EXPECT_EQ(f0->altDirectionB, 4u);
    }
    EXPECT_EQ(std::get<0>(padEntry_.calls()[0]), context);
    EXPECT_EQ(std::get<1>(padEntry_.calls()[0]), f0.Address());
}

// The pad byte names a record of the pad block, the slots then the players
// (entry 8 the first player's); one outside the block (a computer's -1, or 13
// and up) names none, and the words stay.
TEST_F(PadInputTest, ThePadByteReadsItsRecordOfTheBlockAndNothingOutsideIt) {
    f0->controlMode = 0;
    struct Case {
        int8_t pad;
        bool read;
    };
    const Case cases[] = {{0, true}, {8, true}, {12, true}, {13, false}, {100, false}, {-1, false}};
    for (const Case& c : cases) {
        if (c.read) LivePad(static_cast<uint32_t>(c.pad))->repeat = 0x500u + static_cast<uint32_t>(c.pad);
        f0->padNumber = c.pad;
        f0->rawPadWords[2] = 0xABC;
        ApplyPadAssignments(f0, 0);
        EXPECT_EQ(f0->rawPadWords[2], c.read ? 0x500u + static_cast<uint32_t>(c.pad) : 0xABCu) << int(c.pad);
    }
}

TEST_F(PadInputTest, StickFieldFifteenUsesTheLastEntry) {
    f0->controlMode = 3;
    f0->rawPadWords[0] = Stick(15) | 0x03C00000u;  // bits above the field do not matter
    ApplyPadAssignments(f0, 0);
    EXPECT_EQ(f0->directionMaskB, 15u);
    EXPECT_EQ(f0->directionB, 5u);
}

TEST_F(PadInputTest, TurnCountsBySideAndReversal) {
    struct Case {
        int32_t mode;
        uint8_t side;  // the given side flag (modes 0 and 1) or the view's answer (others)
        uint8_t var10, var47, var48;
        uint32_t turns;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 6}, {0, 0, 1, 0, 0, 2},
        {0, 1, 1, 0, 0, 6}, {0, 1, 1, 0, 1, 2},  // byte variable 48 picks variable 47 as the reversal
        {0, 1, 0, 1, 1, 6}, {3, 0, 0, 0, 0, 2}, {3, 1, 1, 0, 0, 6},
    };
    for (const Case& c : cases) {
        f0->controlMode = c.mode;
        f0->sideFlag = c.side;
        guest::testing::PlaceViewForSide(f1.Address(), f0.Address(), c.side);
        f0->byteVariables[10] = c.var10;
        f0->byteVariables[47] = c.var47;
        f0->byteVariables[48] = c.var48;
        LivePad(2)->held = Stick(2);
        LivePad(2)->pressed = Stick(5);
        f0->rawPadWords[0] = Stick(2);
        f0->rawPadWords[1] = Stick(5);
        ApplyPadAssignments(f0, 0);
        EXPECT_EQ(f0->directionA, (2u + c.turns) % 10) << c.mode << " " << int(c.side);
        EXPECT_EQ(f0->altDirectionA, (5u + c.turns) % 10);
        EXPECT_EQ(f0->directionMaskA, 100u + (2u + c.turns) % 10);
        EXPECT_EQ(f0->altDirectionMaskA, 100u + (5u + c.turns) % 10);
        EXPECT_EQ(f0->byteVariables[26], c.turns == 6 ? 1 : 0);
        // A computer fighter's side comes from the view of (opponent, fighter).
        if (c.mode == 3) {
            EXPECT_EQ(f0->sideFlag, c.side);
        }
    }
}

TEST_F(PadInputTest, HumanSideFlagIsMeasuredUnlessFixed) {
    // A view whose camera has no children: the side comes from the line test.
    Store32(render::kCurrentViewAddress, Alloc(5040));
    FighterShared()->sideFixed[1] = 0;
    f1->controlMode = 0;
    f1->sideFlag = 0;
    // The view puts fighter 1 on the reference side.
    guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address, 1);
    ApplyPadAssignments(f1, 0);
    EXPECT_EQ(f1->sideFlag, 1);
    guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address, 0);
    ApplyPadAssignments(f1, 0);
    EXPECT_EQ(f1->sideFlag, 0);
}

class NetPadInputTest : public PadInputTest {
protected:
    // Four network pads behind their element count.
    NetPadInputTest() {
        GuestAddress block = Alloc(8 + 4 * sizeof(input::NetPad), 16);
        Store32(block, 4);
        pads_ = block + 8;
        Store32(input::kNetPadArray, pads_);
        for (uint32_t e = 0; e < 4; ++e) {
            GuestPtr<input::NetPad> pad(pads_ + sizeof(input::NetPad) * e);
            pad->base.currentMask = 0x100 + e;
            pad->base.pressedMask = 0x200 + e;
            pad->base.repeatMask = 0x300 + e;
        }
    }
    GuestAddress pads_ = 0;
};

TEST_F(NetPadInputTest, RecordByPadIndexOrByFighterIndexInGameMode17) {
    f1->controlMode = 0;
    f1->padNumber = 3;
    ApplyPadAssignments(f1, 0);
    EXPECT_EQ(f1->rawPadWords[0], 0x103u);
    EXPECT_EQ(f1->rawPadWords[1], 0x203u);
    EXPECT_EQ(f1->rawPadWords[2], 0x303u);
    flow::GetGameState()->gameMode = 17;
    ApplyPadAssignments(f1, 0);
    EXPECT_EQ(f1->rawPadWords[0], 0x101u);
}

TEST_F(NetPadInputTest, RecordNumberOutsideThePadsReadsNothing) {
    f0->controlMode = 0;
    for (int8_t pad : {4, 100, -1}) {
        f0->padNumber = pad;
        f0->rawPadWords[0] = 0xABC;
        ApplyPadAssignments(f0, 0);
        EXPECT_EQ(f0->rawPadWords[0], 0xABCu) << int(pad);
    }
}

// The online fighter's buttons come from its own key configuration through the button mapping: raw words 0x101
// and 0x201, inputs 0 (bit 8), 1 (bit 9) and 2 (bit 0), button n standing for bit 16 + n.
TEST_F(NetPadInputTest, KeyConfigurationInAnOnlineFight) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    game->gameMode = 17;
    game->soloFighter = 1;
    Store32(input::kNetMatchInstance, 0x20F00000);
    const GuestAddress masks = Alloc(4 * 8), outputs = Alloc(4 * 8);
    const uint32_t inputBits[8] = {0x100, 0x200, 0x1, 0x40000000, 0x40000000, 0x40000000, 0x40000000, 0x40000000};
    for (uint32_t k = 0; k < 8; ++k) {
        Store32(masks + 4 * k, inputBits[k]);
        Store32(outputs + 4 * k, 0x10000u << k);
    }
    text::g_buttonImageData = text::ButtonImageData{masks, outputs, 8, 0};
    struct Restore {
        ~Restore() { text::g_buttonImageData = text::ButtonImageData{}; }
    } restore;
    const uint8_t keys[8] = {5, 6, 2, 0, 0, 0, 0, 0};
    std::memcpy(f1->keyConfig, keys, sizeof keys);
    f1->controlMode = 1;
    ApplyPadAssignments(f1, 0);
    EXPECT_EQ(f1->buttonsA, 0x200000u | 0x40000u) << "0x101: inputs 0 and 2";
    EXPECT_EQ(f1->buttonsB, 0x400000u | 0x40000u) << "0x201: inputs 1 and 2";
    EXPECT_EQ(padEntry_.callCount(), 0u);
    // The other fighter refreshes from its pad entry.
    f0->controlMode = 1;
    ApplyPadAssignments(f0, 0);
    EXPECT_EQ(padEntry_.callCount(), 1u);
}

}  // namespace
