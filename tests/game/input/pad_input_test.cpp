#include <cmath>

#include "game/input/frame_counters.h"
#include "input_fixture.h"

namespace game::input_testing {
namespace {

class PadInputTest : public FrameTest {
protected:
    // Plugs controllers in and lets their first read connect them.
    void Plug(std::initializer_list<uint32_t> users) {
        for (uint32_t u : users) pads().SetGamepad(u, {});
        Frame();
    }
    // Frames on which a held A repeats, counted from the press (frame 0).
    std::vector<int> RepeatFrames(PadInputRecord& rec, int frames) {
        std::vector<int> out;
        for (int f = 0; f < frames; ++f) {
            Frame();
            if (rec.repeat & 0x40) out.push_back(f);
        }
        return out;
    }
};

TEST_F(PadInputTest, ButtonsReachTheSlotAndThePlayerWithEdges) {
    struct Case {
        uint16_t button;
        uint32_t held;
    } cases[] = {
        {zuk::input::kButtonA, 0x40},
        {zuk::input::kButtonB, 0x20},
        {zuk::input::kButtonX, 0x200},
        {zuk::input::kButtonY, 0x100},
        {zuk::input::kLeftShoulder, 0x4 | 0x10000},    // bit 16 mirrors bit 2
        {zuk::input::kRightShoulder, 0x80 | 0x20000},  // bit 17 mirrors bit 7
        {zuk::input::kStart, 0x8000},
        {zuk::input::kBack, 0x4000},
        {zuk::input::kDpadUp, 0x2000 | (8u << 26)},
        {zuk::input::kDpadRight, 0x400 | (1u << 26)},
    };
    Plug({0});
    for (const Case& c : cases) {
        pads().SetGamepad(0, Buttons(c.button));
        Frame();
        EXPECT_EQ(slot(0).held, c.held) << std::hex << c.button;
        EXPECT_EQ(slot(0).pressed, c.held) << std::hex << c.button;
        EXPECT_EQ(player(0).held, c.held) << std::hex << c.button;
        EXPECT_EQ(player(0).pressed, c.held) << std::hex << c.button;
        EXPECT_EQ(player(0).repeat, c.held) << std::hex << c.button;
        pads().SetGamepad(0, {});
        Frame();
        EXPECT_EQ(slot(0).held, 0u);
        EXPECT_EQ(player(0).released, c.held) << std::hex << c.button;
    }
    EXPECT_EQ(slot(0).connected, 1);
    EXPECT_EQ(slot(0).padIndex, 0);
}

TEST_F(PadInputTest, TriggersGiveAnalogValuesAndBits) {
    Plug({0});
    Gamepad g;
    g.leftTrigger = 255;
    g.rightTrigger = 255;
    pads().SetGamepad(0, g);
    Frame();
    EXPECT_EQ(slot(0).held & 0x12u, 0x12u);
    EXPECT_FLOAT_EQ(slot(0).analog[8], 1.0f);
    EXPECT_FLOAT_EQ(slot(0).analog[10], 1.0f);
    EXPECT_FLOAT_EQ(slot(0).analog[6], 0.0f);
}

TEST_F(PadInputTest, HeldButtonRepeatsAfterTheDelayThenEveryInterval) {
    Plug({0});
    pads().SetGamepad(0, Buttons(zuk::input::kButtonA));
    // Defaults: 24 frames, then every 6.
    EXPECT_EQ(RepeatFrames(player(0), 43), (std::vector<int>{0, 24, 30, 36, 42}));
    pads().SetGamepad(0, {});
    Frame();
    SetInputRepeatTiming(10.0f, 3.0f);
    pads().SetGamepad(0, Buttons(zuk::input::kButtonA));
    EXPECT_EQ(RepeatFrames(player(0), 17), (std::vector<int>{0, 10, 13, 16}));
    EXPECT_EQ(RepeatFrames(slot(0), 3).size(), 1u);  // the slot repeats on its own timer
}

TEST_F(PadInputTest, StickGivesDirectionBitsOutsideTheDeadZone) {
    Plug({0});
    struct Case {
        int16_t lx, ly;
        uint16_t buttons;
        uint32_t direction;  // bits 10..13, 18..21 and 26..29 of held
    } cases[] = {
        {0, 0, 0, 0},
        {6000, 0, 0, 0},                                                 // dead zone of the device
        {14000, 0, 0, 0},                                                // dead zone of the stick
        {32767, 0, 0, 0x400 | 0x40000},                                  // right: the stick fills bits 10..13
        {-32767, 0, 0, 0x800 | 0x80000},                                 // left
        {0, 32767, 0, 0x2000 | 0x200000},                                // up (x = 0)
        {0, -32767, 0, 0x1000 | 0x100000},                               // down (x = 0)
        {32767, 32767, 0, 0x2400 | 0x240000},                            // up and right
        {32767, 0, zuk::input::kDpadUp, 0x2000 | 0x40000 | (8u << 26)},  // the button wins
    };
    for (const Case& c : cases) {
        Gamepad g = Buttons(c.buttons);
        g.thumbLX = c.lx;
        g.thumbLY = c.ly;
        pads().SetGamepad(0, g);
        Frame();
        EXPECT_EQ(slot(0).held & 0x3C3C3C00u, c.direction) << c.lx << "," << c.ly;
    }
}

TEST_F(PadInputTest, SlotAxesAreTheNegatedSticksReordered) {
    Plug({0});
    Gamepad g;
    g.thumbLX = 32767;
    g.thumbRY = -32767;
    pads().SetGamepad(0, g);
    Frame();
    EXPECT_FLOAT_EQ(slot(0).axes[0], 0.0f);
    EXPECT_FLOAT_EQ(slot(0).axes[1], 1.0f);
    EXPECT_FLOAT_EQ(slot(0).axes[2], -1.0f);
    EXPECT_FLOAT_EQ(slot(0).axes[3], 0.0f);
    EXPECT_FLOAT_EQ(slot(0).directionX, 1.0f);
    EXPECT_EQ(slot(0).directionXByte, 1);
    EXPECT_FLOAT_EQ(player(0).axes[2], -1.0f);
}

TEST_F(PadInputTest, PlayerTakesEachAxisFromTheLargestDeflection) {
    state().input.slotMasks[0] = 0x11;
    struct Case {
        float a, b, merged;
    } cases[] = {{-0.8f, 0.5f, -0.8f}, {0.3f, -0.6f, -0.6f}, {0.5f, -0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        slot(0).axes[1] = c.a;
        slot(1).axes[1] = c.b;
        UpdatePadInputRecords(-1, -1, 0);
        EXPECT_FLOAT_EQ(player(0).axes[1], c.merged) << c.a << " " << c.b;
    }
}

TEST_F(PadInputTest, TwoSlotsFeedingOnePlayerAreMerged) {
    Plug({0, 1});
    pads().SetGamepad(0, Buttons(zuk::input::kButtonA));
    pads().SetGamepad(1, Buttons(zuk::input::kButtonB));
    Frame();
    EXPECT_EQ(player(0).held, 0x60u);
    EXPECT_EQ(player(0).mergedHeld, 0x60u);
    // Player 1 is fed by slots 2, 4, 5, 6 and 7: nothing of slots 0 and 1.
    EXPECT_EQ(player(1).held, 0u);
    // A press on the second slot of a button the player already holds is a new press.
    pads().SetGamepad(1, Buttons(zuk::input::kButtonA));
    Frame();
    pads().SetGamepad(1, {});
    Frame();
    pads().SetGamepad(1, Buttons(zuk::input::kButtonA));
    Frame();
    EXPECT_EQ(player(0).pressed & 0x40u, 0x40u);
}

TEST_F(PadInputTest, TheSectorWidthsComeFromTheTableTheCallerPasses) {
    // A table whose first sector covers nearly the whole turn: every direction
    // but the last sliver lands in sector 0.
    GuestPtr<be<float>> wide(Alloc(4 * kStickSectorCount));
    wide[0] = 0.95f;
    for (uint32_t i = 1; i < kStickSectorCount; ++i) wide[i] = 0.05f / (kStickSectorCount - 1);
    GuestPtr<be<float>> standard(kStickSectorWidths);
    const uint16_t* bits = g_padInputImageData.stickSectorBits;
    struct Case {
        float x, y;
        uint32_t withStandard, withWide;
    } cases[] = {
        {0.0f, 0.1f, 0, 0},  // inside the dead zone
        {1.0f, 0.0f, bits[0], bits[0]},
        {0.0f, 1.0f, bits[2], bits[0]},
        {-1.0f, 0.0f, bits[4], bits[0]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StickToDirectionBits(c.x, c.y, 0.5f, standard), c.withStandard) << c.x << "," << c.y;
        EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(StickToDirectionBits), c.x, c.y, 0.5f, wide), c.withWide)
            << c.x << "," << c.y;
    }
}

TEST_F(PadInputTest, OppositeDirectionsKeepTheMostRecentPress) {
    Plug({0, 1});
    pads().SetGamepad(0, Buttons(zuk::input::kDpadLeft));
    Frame();
    EXPECT_EQ(player(0).held & 0x3C00u, 0x800u);
    pads().SetGamepad(1, Buttons(zuk::input::kDpadRight));
    Frame();
    EXPECT_EQ(player(0).held & 0x3C00u, 0x400u);
    EXPECT_EQ(player(0).lastHorizontal, 4);
    EXPECT_EQ(player(0).mergedHeld & 0x3C00u, 0xC00u);
    EXPECT_FLOAT_EQ(player(0).directionX, -1.0f);  // from the previous merge's held
    Frame();
    EXPECT_FLOAT_EQ(player(0).directionX, 1.0f);

    // Both pressed in one frame: horizontal keeps bit 11, vertical bit 12.
    pads().SetGamepad(0, {});
    pads().SetGamepad(1, {});
    Frame();
    pads().SetGamepad(0, Buttons(zuk::input::kDpadLeft | zuk::input::kDpadUp));
    pads().SetGamepad(1, Buttons(zuk::input::kDpadRight | zuk::input::kDpadDown));
    Frame();
    EXPECT_EQ(player(0).held & 0x3C00u, 0x800u | 0x1000u);
    EXPECT_EQ(player(0).lastHorizontal, 8);
    EXPECT_EQ(player(0).lastVertical, 0x10);
}

TEST_F(PadInputTest, UnassignedSlotFallsToZeroWithReleaseEdges) {
    Plug({0});
    pads().SetGamepad(0, Buttons(zuk::input::kButtonA));
    Frame();
    uint8_t absent = slot(0).absentFrames;
    g_padInputImageData.padSlotAssignment[0] = 0;
    Frame();
    EXPECT_EQ(slot(0).held, 0u);
    EXPECT_EQ(slot(0).released, 0x40u);
    EXPECT_EQ(slot(0).connected, 0);
    EXPECT_EQ(slot(0).absentFrames, absent);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(slot(0).analog[i], 0.0f);
}

TEST_F(PadInputTest, DisconnectedControllerCountsAbsentFrames) {
    Plug({0});
    pads().SetGamepad(0, Buttons(zuk::input::kButtonA));
    Frame();
    pads().Disconnect(0);
    for (uint8_t expected = 1; expected <= 3; ++expected) {
        Frame();
        EXPECT_EQ(slot(0).absentFrames, expected);
        EXPECT_EQ(slot(0).connected, 0);
        EXPECT_EQ(slot(0).held, 0u);
    }
    pads().SetGamepad(0, {});
    Frame();  // the device's first good read
    Frame();
    EXPECT_EQ(slot(0).absentFrames, 0);
    EXPECT_EQ(slot(0).connected, 1);
}

TEST_F(PadInputTest, ControllerNumbersBeyondTheDevicesReadAsAbsent) {
    g_padInputImageData.padSlotAssignment[4] = 200;
    Frame();
    EXPECT_EQ(slot(4).connected, 0);
    EXPECT_EQ(slot(4).padIndex, 199);
    EXPECT_EQ(slot(4).absentFrames, 1);
}

TEST_F(PadInputTest, RedirectMovesSlotThreeToTheSelectedSlot) {
    Plug({0, 3});
    state().padInputSelector = 0;
    Gamepad g = Buttons(zuk::input::kButtonA);
    g.thumbLX = 32767;
    pads().SetGamepad(3, g);
    Frame();
    EXPECT_EQ(slot(0).held & 0x40u, 0x40u);
    EXPECT_FLOAT_EQ(slot(0).axes[2], -1.0f);
    EXPECT_EQ(slot(3).held, 0u);
    EXPECT_FLOAT_EQ(slot(3).axes[2], 0.0f);
    EXPECT_EQ(slot(3).directionXByte, 0);

    // Holding both 0x10 and 0x80 with one of them firing keeps those two on slot 3.
    Gamepad combo = Buttons(zuk::input::kButtonA | zuk::input::kRightShoulder);
    combo.rightTrigger = 255;
    pads().SetGamepad(3, combo);
    Frame();
    EXPECT_EQ(slot(3).held, 0x90u);
    EXPECT_EQ(slot(0).held & 0x90u, 0u);
    EXPECT_EQ(slot(0).held & 0x40u, 0x40u);
}

TEST_F(PadInputTest, SameDestinationAndSourceMovesNothing) {
    Plug({3});
    pads().SetGamepad(3, Buttons(zuk::input::kButtonA));
    Frame();  // selector 3: no move
    EXPECT_EQ(slot(3).held, 0x40u);
    EXPECT_EQ(slot(0).held, 0u);
    state().padInputSelector = 9;  // not a slot: no move either
    Frame();
    EXPECT_EQ(slot(3).held, 0x40u);
}

TEST_F(PadInputTest, ReplaySamplesNothingAndRecomputesThePlayers) {
    Plug({0});
    pads().SetGamepad(0, Buttons(zuk::input::kButtonA));
    Frame();
    uint32_t slotHeld = slot(0).held;
    pads().SetGamepad(0, Buttons(zuk::input::kButtonB));
    GuestAddress words = Alloc(16);
    for (int i = 0; i < 4; ++i) Store32(words + 4 * i, 0xFFFFFFFFu);
    ClearAndPollPads(words);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Load32(words + 4 * i), 0u);
    EXPECT_EQ(slot(0).held, slotHeld);
    EXPECT_EQ(player(0).held, 0x40u);
    EXPECT_EQ(player(0).pressed, 0x40u);  // against the older history
    ClearAndPollPads(0);                  // nothing
}

TEST_F(PadInputTest, ButtonEdgesFollowTheRecordHistory) {
    GuestAddress at = Alloc(sizeof(PadInputRecord));
    GuestPtr<PadInputRecord> r(at);
    state().input.repeatDelay = 3.0f;
    state().input.repeatInterval = 2.0f;
    struct Step {
        uint32_t held, restore;
        uint32_t pressed, released, repeat;
        float timer;
    } steps[] = {
        {0x1, 0, 0x1, 0, 0x1, 3.0f},         {0x1, 0, 0, 0, 0, 2.0f},   {0x1, 0, 0, 0, 0, 1.0f},
        {0x1, 0, 0, 0, 0x1, 2.0f},           {0x0, 0, 0, 0x1, 0, 1.0f}, {0x0, 0, 0, 0, 0x0, 2.0f},
        {0x4, 0, 0x10004, 0, 0x10004, 3.0f},
    };
    for (const Step& s : steps) {
        UpdatePadButtonEdges(r, s.held, s.restore);
        EXPECT_EQ(r->pressed, s.pressed);
        EXPECT_EQ(r->released, s.released);
        EXPECT_EQ(r->repeat, s.repeat);
        EXPECT_FLOAT_EQ(r->repeatTimer, s.timer);
    }

    // The replay form compares against the older history and keeps the timer:
    // it repeats the held bits unless more than one frame of the interval has run.
    struct Replay {
        uint32_t older;
        float timer;
        uint32_t pressed, repeat;
    } replays[] = {
        {0x10004, 2.0f, 0, 0x10004},
        {0x10004, 1.0f, 0, 0x10004},
        {0x10004, 0.5f, 0, 0},
        {0x0, 0.5f, 0x10004, 0x10004},  // pressed against the older history, not the previous
    };
    for (const Replay& c : replays) {
        r->olderHeld = c.older;
        r->previousHeld = 0x10004;
        r->repeatTimer = c.timer;
        UpdatePadButtonEdges(r, 0x4, 1);
        EXPECT_EQ(r->pressed, c.pressed) << c.older << " " << c.timer;
        EXPECT_EQ(r->repeat, c.repeat) << c.older << " " << c.timer;
        EXPECT_EQ(r->olderHeld, c.older);
        EXPECT_EQ(r->previousHeld, 0x10004u);
        EXPECT_FLOAT_EQ(r->repeatTimer, c.pressed ? 3.0f : c.timer);
    }
}

}  // namespace
}  // namespace game::input_testing
