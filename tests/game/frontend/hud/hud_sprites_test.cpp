// The fight HUD's pieces: bar spans and falling pieces, the round timer, the
// overlays, the pop sprite, the panel pulse, health changes, and the set-up
// routines they start from.
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/records/image_constants.h"
#include "game/render/device/textures.h"
#include "hud_fixture.h"
#include "game/frontend/hud/hud_sprites.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::HudImage;
using game::frontend::testing::HudTest;
using guest::testing::FakeRoutine;

namespace {

using I = HudImage;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float Alpha(GuestPtr<SpriteTask> node) { return EntryColour(node->entries)->w; }
double FromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The centre SetBarSpan gives a span, worked out here from the image values.
float ExpectedCentre(uint32_t side, float origin, float start, float end) {
    const float lost = 1.0f - end;
    const float g = lost * I::kSlantStep - I::kSlantLayout * (I::kLayoutValue + I::kPopLarge) * lost;
    const float sign = side == 0 ? -1.0f : 1.0f;
    const float a = origin + sign * (start * I::kBarStepX + g);
    const float b = origin + sign * (end * I::kBarStepX + g);
    return 0.5f * (a + b);
}

// ---- SetBarSpan ----------------------------------------------------------------------

TEST_F(HudTest, SetBarSpanClampsTheEndAndPlacesTheSpanOnEitherSide) {
    struct Case {
        const char* name;
        float start, end;
        float storedEnd;
        bool visible;
    };
    const Case cases[] = {
        {"end below 0 reads as 0: hidden", 0.0f, -0.5f, 0.0f, false},
        {"end 0: hidden", 0.0f, 0.0f, 0.0f, false},
        {"end exactly the least visible one: shown", 0.0f, I::kMinEnd, I::kMinEnd, true},
        {"end above 1 reads as 1", 0.0f, 1.5f, 1.0f, true},
        {"a NaN end reads as 0", 0.0f, kNaN, 0.0f, false},
        {"a start above the end: negative width", 0.75f, 0.25f, 0.25f, true},
        {"a part of the bar", 0.125f, 0.625f, 0.625f, true},
    };
    for (uint32_t side : {0u, 1u}) {
        for (const Case& c : cases) {
            GuestPtr<SpriteTask> bar = Spawn(root_.Address());
            ASSERT_TRUE(bar);
            InitHealthBar(bar, side, 0);
            bar->bar.originX = 300.0f;
            bar->entry.widthA = 777.0f;
            bar->entry.base[0] = 555.0f;
            SetBarSpan(bar.Address(), c.start, c.end);
            const std::string name = std::string(c.name) + (side ? " (side 1)" : " (side 0)");
            EXPECT_EQ(bar->bar.start, c.start) << name;
            EXPECT_EQ(bar->bar.end, c.storedEnd) << name;
            EXPECT_EQ(bar->entry.enabled, c.visible ? 1 : 0) << name;
            if (c.visible) {
                EXPECT_FLOAT_EQ(bar->entry.widthA, I::kBarWidth * (c.storedEnd - c.start)) << name;
                EXPECT_FLOAT_EQ(bar->entry.base[0], ExpectedCentre(side, 300.0f, c.start, c.storedEnd)) << name;
            } else {
                EXPECT_EQ(bar->entry.widthA, 777.0f) << name;
                EXPECT_EQ(bar->entry.base[0], 555.0f) << name;
            }
            bar->header.command = framework::kTaskCommandEnd;
        }
        RunFrame();
    }
}

// ---- UpdateHealthBar -----------------------------------------------------------------

TEST_F(HudTest, HealthPieceStates) {
    struct Case {
        const char* name;
        int32_t state;
        float clock, width;
        int32_t stateOut;
        float clockOut, yOut, alphaOut;
        bool ended;
    };
    const float rest = 50.0f;
    const auto drop = [&](float t, float width) {
        const float h = I::kDropSpeed * (width < I::kWidthLimit ? width : I::kWidthLimit);
        return rest - (h * I::kGravity + h * t) * t;
    };
    const Case cases[] = {
        {"0 is idle", 0, 0.25f, 40.0f, 0, 0.25f, 50.0f, 0.5f, false},
        {"1 starts the drop", 1, 0.25f, 40.0f, 2, 0.0f, 50.0f, 0.5f, false},
        {"2 drops and fades", 2, 0.25f, 40.0f, 2, 0.25f + I::kClockStep, drop(0.25f, 40.0f), 0.9375f, false},
        {"2 with a wide piece falls at the width limit", 2, 0.25f, 200.0f, 2, 0.25f + I::kClockStep,
         drop(0.25f, 200.0f), 0.9375f, false},
        {"2 at exactly the lifetime is still drawn", 2, I::kHalf, 40.0f, 2, I::kHalf + I::kClockStep,
         drop(I::kHalf, 40.0f), 0.875f, false},
        {"2 past the lifetime ends", 2, I::kHalf + I::kClockStep, 40.0f, 2, I::kHalf + I::kClockStep, 50.0f, 0.5f,
         true},
        {"3 starts the fade", 3, 0.25f, 40.0f, 4, 0.0f, 50.0f, 0.5f, false},
        {"4 fades in place", 4, 0.25f, 40.0f, 4, 0.25f + I::kClockStep, 50.0f, 0.9375f, false},
        {"4 past the lifetime ends", 4, 0.75f, 40.0f, 4, 0.75f, 50.0f, 0.5f, true},
        {"5 is idle", 5, 0.25f, 40.0f, 5, 0.25f, 50.0f, 0.5f, false},
        {"-1 is idle", -1, 0.25f, 40.0f, -1, 0.25f, 50.0f, 0.5f, false},
    };
    for (const Case& c : cases) {
        GuestPtr<SpriteTask> piece = Spawn(root_.Address());
        ASSERT_TRUE(piece);
        InitHealthBar(piece, 0, 0);
        piece->bar.pieceState = c.state;
        piece->bar.clock = c.clock;
        piece->bar.restY = rest;
        piece->entry.base[1] = rest;
        piece->entry.widthA = c.width;
        EntryColour(piece->entries)->w = 0.5f;
        RunAs(piece.Address(), [] { UpdateHealthBar(); });
        EXPECT_EQ(piece->bar.pieceState, c.stateOut) << c.name;
        EXPECT_FLOAT_EQ(piece->bar.clock, c.clockOut) << c.name;
        EXPECT_FLOAT_EQ(piece->entry.base[1], c.yOut) << c.name;
        EXPECT_FLOAT_EQ(Alpha(piece), c.alphaOut) << c.name;
        EXPECT_EQ(piece->textureIndex, c.state == 1 || c.state == 3 ? 3 : 2) << c.name;
        EXPECT_EQ(piece->header.command, c.ended ? 1 : 0) << c.name;
        EXPECT_EQ(piece->entry.enabled, c.ended ? 0 : 1) << c.name;
        piece->header.command = framework::kTaskCommandEnd;
        RunFrame();
    }
}

TEST_F(HudTest, LayoutSidePanelPlacesWhatThePanelHas) {
    for (uint32_t side : {0u, 1u}) {
        GuestPtr<SidePanel> panel = MakePanel(side);
        SetBarSpan(panel->bar.Address(), 0.0f, 0.5f);
        LayoutSidePanel(panel, 400.0f, 100.0f, 2.0f);
        EXPECT_EQ(panel->frame->entry.base[0], 400.0f);
        EXPECT_EQ(panel->frame->entry.base[1], 100.0f);
        EXPECT_EQ(panel->frame->entry.widthB, 2.0f);
        EXPECT_EQ(panel->pulse->entry.base[1], 100.0f - I::kPulseLift);
        const float bx = side == 0 ? 400.0f + I::kBarWidth : 400.0f - I::kBarWidth;
        const float by = (100.0f - I::kBarLift) - (2.0f - I::kPieceScale) * I::kScaleLift;
        EXPECT_EQ(panel->bar->bar.originX, bx);
        EXPECT_EQ(panel->bar->bar.restY, by);
        EXPECT_EQ(panel->bar->entry.base[1], by);
        EXPECT_EQ(panel->bar->entry.heightB, 2.0f);
        EXPECT_FLOAT_EQ(panel->bar->entry.base[0], ExpectedCentre(side, bx, 0.0f, 0.5f));
    }
    // Without a pulse piece the bar is left alone; without a frame, everything.
    GuestPtr<SidePanel> panel = MakePanel(0);
    panel->pulse = nullptr;
    LayoutSidePanel(panel, 10.0f, 20.0f, 3.0f);
    EXPECT_EQ(panel->frame->entry.base[0], 10.0f);
    EXPECT_EQ(panel->bar->bar.originX, 0.0f);
    panel->frame = nullptr;
    LayoutSidePanel(panel, 70.0f, 80.0f, 4.0f);
    EXPECT_EQ(panel->bar->bar.originX, 0.0f);
}

// ---- the round timer -------------------------------------------------------------------

class TimerTest : public HudTest {
protected:
    TimerTest() {
        timer_ = Spawn(root_.Address());
        InitTimerDisplay(timer_, 0);
        timer_->entry.base[0] = 100.0f;
        timer_->entry.base[1] = 50.0f;
        timer_->entry.widthB = 2.0f;
        EntryColour(timer_->entries)->w = 0.5f;
    }
    void Show(float value) {
        timer_->timer.value = value;
        RunAs(timer_.Address(), [] { UpdateTimerDisplay(); });
    }

    GuestPtr<SpriteTask> timer_;
    FakeRoutine<void(GuestAddress, int32_t)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(float, float, GuestAddress, uint64_t, uint64_t, uint64_t, uint64_t, int32_t, int32_t)> printAt_{
        GUEST_ADDRESS_OF(render::DebugPrintAt)};
};

TEST_F(TimerTest, ShowsTheNumberOrTheSign) {
    struct Case {
        const char* name;
        float value;
        bool sign;
        int32_t shown;
        bool threeDigits;
        bool shifted;  // the normal-time shift
        bool blinks;
    };
    const Case cases[] = {
        {"-1.5 shows the sign", -1.5f, true, 0, false, false, false},
        {"-0.5 shows 0, steady", -0.5f, false, 0, false, false, false},
        {"0 blinks", 0.0f, false, 0, false, false, true},
        {"the low mark itself is steady", I::kTimerLow, false, 10, false, true, false},
        {"99", 99.0f, false, 99, false, true, false},
        {"100 uses three digits", 100.0f, false, 100, true, true, false},
        {"999", 999.0f, false, 999, true, true, false},
        {"1000 shows 999", 1000.0f, false, 999, true, true, false},
        {"NaN shows the sign, steady", kNaN, true, 0, false, false, false},
    };
    for (const Case& c : cases) {
        timer_->timer.blinkPhase = 0.0f;
        const size_t prints = print_.callCount(), printsAt = printAt_.callCount();
        Show(c.value);
        ASSERT_EQ(print_.callCount(), prints + 1) << c.name;
        ASSERT_EQ(printAt_.callCount(), printsAt + 1) << c.name;
        const auto state = print_.calls().back();
        EXPECT_EQ(std::get<0>(state), c.blinks ? 0x82013EC8u : 0x82013EC0u) << c.name;
        EXPECT_EQ(std::get<1>(state), c.blinks ? 2 : 8) << c.name;
        const float size = (c.threeDigits ? I::kSize3 : I::kSize2) * 2.0f;
        const float x0 = 100.0f + I::kQuarter - (c.threeDigits ? I::kLeft3 : 0.0f);
        const float y = 50.0f + I::kTimerY;
        const auto at = printAt_.calls().back();
        EXPECT_EQ(FromBits(std::get<3>(at)), size) << c.name;
        EXPECT_EQ(FromBits(std::get<4>(at)), 2.0f * I::kPieceScale) << c.name;
        EXPECT_EQ(FromBits(std::get<5>(at)), 0.5) << c.name;
        if (c.sign) {
            EXPECT_FLOAT_EQ(std::get<0>(at), I::kSignX + (I::kLayoutValue + I::kPopLarge) * I::kFadeInOffset + x0)
                << c.name;
            EXPECT_EQ(std::get<1>(at), y - I::kFadeInSlope) << c.name;
            EXPECT_EQ(std::get<2>(at), 0x82013E98u) << c.name;
            EXPECT_EQ(FromBits(std::get<6>(at)), I::kSignDouble) << c.name;
            EXPECT_EQ(std::get<7>(at), 144) << c.name;
            EXPECT_EQ(std::get<8>(at), 145) << c.name;
        } else {
            const float shift = c.threeDigits ? I::kTimerShift3 : c.shifted ? I::kTimerShift : 0.0f;
            EXPECT_EQ(std::get<0>(at), x0 + shift) << c.name;
            EXPECT_EQ(std::get<1>(at), y) << c.name;
            EXPECT_EQ(std::get<2>(at), 0x82013EB0u) << c.name;
            EXPECT_EQ(FromBits(std::get<6>(at)), shift) << c.name;
            EXPECT_EQ(std::get<7>(at), c.shown) << c.name;
        }
        EXPECT_EQ(timer_->timer.blinkPhase, c.blinks ? (I::kTimerLow - c.value) * I::kClockStep : 0.0f) << c.name;
    }
}

TEST_F(TimerTest, TheBlinkQuickensAsTheTimeRunsOut) {
    // The phase steps by (low - v) times the blink speed; a negative sine
    // prints the steady state, a non-negative one the blinking state.
    timer_->timer.blinkPhase = 0.0f;
    Show(8.0f);
    EXPECT_EQ(std::get<0>(print_.calls().back()), 0x82013EC8u);
    EXPECT_FLOAT_EQ(timer_->timer.blinkPhase, 2.0f * I::kClockStep);
    timer_->timer.blinkPhase = 0.75f;  // sine -1
    Show(2.0f);
    EXPECT_EQ(std::get<0>(print_.calls().back()), 0x82013EC0u);
    EXPECT_EQ(std::get<1>(print_.calls().back()), 8);
    EXPECT_FLOAT_EQ(timer_->timer.blinkPhase, 0.75f + 8.0f * I::kClockStep);
    // Reaching the low mark exactly starts the phase over.
    timer_->timer.blinkPhase = 0.3f;
    Show(I::kTimerLow);
    EXPECT_EQ(timer_->timer.blinkPhase, 0.0f);
}

// ---- overlays and the panel pulse ---------------------------------------------------------

TEST_F(HudTest, ColourPulseOnlyInModeOne) {
    GuestPtr<SpriteTask> pulse = Spawn(root_.Address());
    InitPanelPulse(pulse, 0);
    EXPECT_EQ(pulse->header.wordB, GUEST_ADDRESS_OF(UpdateColourPulse));
    EntryColour(pulse->entries)->w = 0.5f;
    struct Case {
        int32_t mode;
        float phase, level, phaseOut;
    };
    const Case cases[] = {
        {1, 0.25f, I::kK1 + I::kK0, 0.625f},  // sine 1
        {1, 0.75f, I::kK1 - I::kK0, 0.125f},  // sine -1; the phase wraps into [0, 1)
        {2, 0.75f, 1.0f, 0.75f},              // any other mode: white, the phase kept
        {0, 0.25f, 1.0f, 0.25f},
    };
    for (const Case& c : cases) {
        pulse->pulse.mode = c.mode;
        pulse->pulse.phase = c.phase;
        RunAs(pulse.Address(), [] { UpdateColourPulse(); });
        GuestPtr<framework::Float4> colour = EntryColour(pulse->entries);
        EXPECT_FLOAT_EQ(colour->x, c.level) << c.mode << " " << c.phase;
        EXPECT_FLOAT_EQ(colour->y, c.level);
        EXPECT_FLOAT_EQ(colour->z, c.level);
        EXPECT_EQ(colour->w, 0.5f);
        EXPECT_FLOAT_EQ(pulse->pulse.phase, c.phaseOut);
    }
}

TEST_F(HudTest, FadeOverlayFadesInOutAndHides) {
    GuestPtr<SpriteTask> fade = Spawn(root_.Address());
    InitFadeOverlay(fade, 10.0f, 20.0f, 0);
    EXPECT_EQ(fade->header.wordB, GUEST_ADDRESS_OF(UpdateFadeInOut));
    EXPECT_EQ(fade->header54, 2u);
    EXPECT_EQ(fade->textureIndex, 7);
    struct Case {
        const char* name;
        float clock, alpha;
        bool visible;
    };
    const Case cases[] = {
        {"start", 0.0f, I::kFadeInOffset, true},
        {"at the fade-out start: the fade-in line", I::kFadeOutStart,
         I::kFadeOutStart * I::kFadeInSlope + I::kFadeInOffset, true},
        {"at the end time: still drawn", I::kK1, 1.0f - (I::kK1 - I::kFadeOutStart) * I::kQuarter, true},
        {"past the end time: hidden", I::kK1 + I::kFrameStep, 0.5f, false},
    };
    for (const Case& c : cases) {
        fade->clock = c.clock;
        fade->entry.enabled = 1;
        EntryColour(fade->entries)->w = 0.5f;
        RunAs(fade.Address(), [] { UpdateFadeInOut(); });
        EXPECT_FLOAT_EQ(Alpha(fade), c.alpha) << c.name;
        EXPECT_EQ(fade->entry.enabled, c.visible ? 1 : 0) << c.name;
        EXPECT_EQ(fade->clock, c.clock + I::kFrameStep) << c.name;
    }
}

TEST_F(HudTest, AlphaPulseFollowsTheSine) {
    GuestPtr<SpriteTask> overlay = Spawn(root_.Address());
    InitPulseOverlay(overlay, 10.0f, 20.0f, 0);
    EXPECT_EQ(overlay->header.wordB, GUEST_ADDRESS_OF(UpdateAlphaPulse));
    overlay->clock = 0.25f;
    RunAs(overlay.Address(), [] { UpdateAlphaPulse(); });
    EXPECT_FLOAT_EQ(Alpha(overlay), 1.0f + I::kK0);
    EXPECT_EQ(overlay->clock, 0.25f + I::kFrameStep);
    overlay->clock = 12.75f;  // unbounded
    RunAs(overlay.Address(), [] { UpdateAlphaPulse(); });
    EXPECT_NEAR(Alpha(overlay), 1.0f - I::kK0, 1e-5);
    EXPECT_EQ(overlay->clock, 12.75f + I::kFrameStep);
}

// ---- the pop sprite --------------------------------------------------------------------

struct Rgba {
    float r, g, b, a;
};

class PopTest : public HudTest {
protected:
    PopTest() {
        sizeWord_ = Alloc(4);
        pop_ = Spawn(root_.Address());
        InitPopSprite(pop_, sizeWord_, 30.0f, 40.0f, 0);
    }
    Rgba Colour() {
        GuestPtr<framework::Float4> c = EntryColour(pop_->entries);
        return {c->x, c->y, c->z, c->w};
    }
    void Frame(int32_t f) {
        pop_->word100 = static_cast<uint32_t>(f);
        UpdatePopSprite(pop_);
    }
    static Rgba Lerp(Rgba a, Rgba b, float w) {
        return {a.r * (1 - w) + b.r * w, a.g * (1 - w) + b.g * w, a.b * (1 - w) + b.b * w, a.a * (1 - w) + b.a * w};
    }
    void ExpectColour(Rgba want, const char* name) {
        Rgba got = Colour();
        EXPECT_NEAR(got.r, want.r, 1e-6) << name;
        EXPECT_NEAR(got.g, want.g, 1e-6) << name;
        EXPECT_NEAR(got.b, want.b, 1e-6) << name;
        EXPECT_NEAR(got.a, want.a, 1e-6) << name;
    }
    GuestAddress sizeWord_ = 0;
    GuestPtr<SpriteTask> pop_;
};

TEST_F(PopTest, SetUp) {
    EXPECT_EQ(pop_->header.descriptor.Address(), ::game::image::kPopSpriteDescriptor);
    EXPECT_EQ(pop_->word104, sizeWord_);
    EXPECT_EQ(pop_->textures.Address(), 0u);  // no holder: +100 and +104 stay 0
    EXPECT_EQ(pop_->textureIndex, 0);
    EXPECT_EQ(pop_->entry.widthA, 32.0f * I::kHalf);
    EXPECT_EQ(pop_->entry.heightA, 32.0f * I::kHalf);
    EXPECT_EQ(pop_->entry.modeBits, 0xC4);
    EXPECT_EQ(pop_->entry.enabled, 1);
    EXPECT_EQ(pop_->entry.base[0], 30.0f);
    EXPECT_EQ(pop_->entry.base[2], I::kDepth);
    EXPECT_EQ(pop_->entry.sizeOrDivisor, 7.5f);
    EXPECT_EQ(pop_->corners, pop_.Address() + kSpriteKindOffset);
    EXPECT_EQ(pop_->ownCorners[3].x, 1.0f);
    EXPECT_EQ(pop_->byte69, 0);
    GuestPtr<SpriteTask> held = Spawn(root_.Address());
    GuestAddress holder = Alloc(sizeof(render::TextureSetHolder));
    InitPopSprite(held, sizeWord_, 0.0f, 0.0f, holder);
    EXPECT_EQ(held->textures.Address(), holder);
    EXPECT_EQ(held->textureIndex, kPopSpriteTexture);
}

TEST_F(PopTest, FramesRampTheColourAndShrinkTheSize) {
    const int32_t n = static_cast<int32_t>(I::kPopRamp / I::kFrameTime);    // 20
    const int32_t m = static_cast<int32_t>(I::kPopPeriod / I::kFrameTime);  // 16
    const Rgba zero{0, 0, 0, 0}, white{1, 1, 1, 1}, red{1, 0, 0, 1},
        pulse{1, I::kPopPulseColour, I::kPopPulseColour, 1};
    const auto pulseAt = [&](int32_t f) {
        const float r = static_cast<float>((f - n) % m) / static_cast<float>(m);
        const float w =
            (static_cast<float>(std::sin(static_cast<double>((r - I::kEighth) * 6.2831855f))) + 1.0f) * 0.5f;
        return Lerp(red, pulse, w);
    };
    const float base = I::kPopSmall / (32.0f * I::kHalf);
    const auto grow = [&](int32_t f) {
        float u = I::kPopScaleRate * static_cast<float>(f);
        if (u > 1.0f) u = 1.0f;
        return 2.0f - u * u;
    };
    struct Case {
        const char* name;
        int32_t frame;
        Rgba colour;
    };
    const Case cases[] = {
        {"frame 0: no colour, twice the size", 0, zero},
        {"frame 4: fading in", 4, Lerp(zero, white, 4 * I::kEighth)},
        {"frame 5: white toward red", 5, Lerp(red, white, static_cast<float>(n - 5) / static_cast<float>(n))},
        {"frame n: the pulse starts", n, pulseAt(n)},
        {"frame n + 8: half a period on", n + 8, pulseAt(n + 8)},
        {"frame n + m: one period on", n + m, pulseAt(n)},
    };
    for (const Case& c : cases) {
        Frame(c.frame);
        ExpectColour(c.colour, c.name);
        EXPECT_FLOAT_EQ(pop_->entry.widthB, base * grow(c.frame)) << c.name;
        EXPECT_FLOAT_EQ(pop_->entry.heightB, base * grow(c.frame)) << c.name;
        EXPECT_EQ(pop_->word100, static_cast<uint32_t>(c.frame + 1)) << c.name;
    }
    EXPECT_EQ(grow(0), 2.0f);
    // The marker's size flag picks the large size.
    Store32(sizeWord_, 1);
    Frame(40);
    EXPECT_FLOAT_EQ(pop_->entry.widthB, I::kPopLarge / (32.0f * I::kHalf));
}

TEST_F(PopTest, APeriodUnderOneFrameCountsAsOne) {
    // With a frame time longer than the period the console took the phase
    // modulo 0; here the period is one frame, so every frame shows the
    // pulse's start.
    input::PadTime()->frameStepFactor = 32.0f;
    const Rgba red{1, 0, 0, 1}, pulse{1, I::kPopPulseColour, I::kPopPulseColour, 1};
    const float w = (static_cast<float>(std::sin(static_cast<double>(-I::kEighth * 6.2831855f))) + 1.0f) * 0.5f;
    for (int32_t f : {0, 1, 2, 7}) {
        Frame(f);
        ExpectColour(Lerp(red, pulse, w), "period of one frame");
    }
}

// ---- health changes ---------------------------------------------------------------------

class HealthChangeTest : public HudTest {
protected:
    // The node the next spawn takes.
    GuestAddress NextNode() { return manager_->freeHead.Address(); }
    GuestPtr<SidePanel> Panel(uint32_t side, float end) {
        GuestPtr<SidePanel> panel = MakePanel(side);
        GuestPtr<SpriteTask> bar = panel->bar;
        bar->bar.originX = 300.0f;
        bar->entry.base[1] = 40.0f;
        SetBarSpan(bar.Address(), 0.0f, end);
        return panel;
    }
};

TEST_F(HealthChangeTest, OnlyKindsTwoAndThreeChangeAnything) {
    for (int32_t kind : {0, 1, 4, -1}) {
        GuestPtr<SidePanel> panel = Panel(0, 0.8f);
        const GuestAddress next = NextNode();
        ShowHealthChange(panel.Address(), 0, kind, 0, 0, 62, 0.5f);
        EXPECT_EQ(panel->bar->bar.end, 0.8f) << kind;
        EXPECT_EQ(NextNode(), next) << kind;
    }
}

TEST_F(HealthChangeTest, LeavesTheLostSpanBehindAsAPiece) {
    struct Case {
        const char* name;
        uint32_t side;
        int32_t kind;
        float d;
        int32_t state;
    };
    const Case cases[] = {
        {"kind 2 fades the piece", 0, 2, 0.5f, 3},        {"kind 3 drops it", 0, 3, 0.5f, 1},
        {"side 1 mirrors the offset", 1, 3, 0.5f, 1},     {"a value above the end still leaves a piece", 0, 2, 0.9f, 3},
        {"kind 3 with 0 empties the bar", 1, 3, 0.0f, 1},
    };
    for (const Case& c : cases) {
        GuestPtr<SidePanel> panel = Panel(c.side, 0.8f);
        GuestPtr<SpriteTask> piece(NextNode());
        ShowHealthChange(panel.Address(), 0, c.kind, 0, 0, 62, c.d);
        GuestPtr<SpriteTask> bar = panel->bar;
        EXPECT_EQ(bar->bar.start, 0.0f) << c.name;
        EXPECT_EQ(bar->bar.end, c.d) << c.name;
        EXPECT_EQ(bar->entry.enabled, c.d >= I::kMinEnd ? 1 : 0) << c.name;
        ASSERT_EQ(GuestPtr<framework::TaskNode>(piece.Address())->parent.Address(), panel.Address()) << c.name;
        EXPECT_EQ(piece->header.wordB, GUEST_ADDRESS_OF(UpdateHealthBar)) << c.name;
        EXPECT_EQ(piece->bar.side, c.side) << c.name;
        EXPECT_EQ(piece->bar.pieceState, c.state) << c.name;
        EXPECT_EQ(piece->bar.start, c.d) << c.name;
        EXPECT_EQ(piece->bar.end, 0.8f) << c.name;
        const float s = I::kLayoutValue + I::kPopLarge;
        float e = I::kQuarter * c.d * (I::kOffsetBase - s);
        if (c.side != 0) e = e * I::kMirror;
        EXPECT_FLOAT_EQ(piece->bar.originX, 300.0f + e) << c.name;
        EXPECT_EQ(piece->bar.restY, 40.0f) << c.name;
        EXPECT_EQ(piece->entry.base[1], 40.0f) << c.name;
        EXPECT_FLOAT_EQ(piece->entry.widthB, s * I::kPieceScaleStep + I::kPieceScale) << c.name;
        EXPECT_FLOAT_EQ(piece->entry.widthA, I::kBarWidth * (0.8f - c.d)) << c.name;
        EXPECT_FLOAT_EQ(piece->entry.base[0], ExpectedCentre(c.side, 300.0f + e, c.d, 0.8f)) << c.name;
    }
}

TEST_F(HealthChangeTest, WithoutANodeTheBarStillShrinks) {
    GuestPtr<SidePanel> panel = Panel(0, 0.8f);
    while (Spawn(root_.Address())) {}
    ShowHealthChange(panel.Address(), 0, 3, 0, 0, 62, 0.25f);
    EXPECT_EQ(panel->bar->bar.end, 0.25f);
}

TEST_F(HealthChangeTest, APanelMissingAPieceIsLeftAlone) {
    const GuestAddress first = NextNode();
    ShowHealthChange(0, 0, 3, 0, 0, 62, 0.25f);  // no panel at all
    EXPECT_EQ(NextNode(), first);
    for (int missing = 0; missing < 3; ++missing) {
        GuestPtr<SidePanel> panel = Panel(0, 0.8f);
        GuestPtr<SpriteTask> bar = panel->bar;
        if (missing == 0) panel->frame = nullptr;
        if (missing == 1) panel->bar = nullptr;
        if (missing == 2) panel->pulse = nullptr;
        const GuestAddress next = NextNode();
        ShowHealthChange(panel.Address(), 0, 3, 0, 0, 62, 0.25f);
        EXPECT_EQ(bar->bar.end, 0.8f) << missing;
        EXPECT_EQ(NextNode(), next) << missing;
    }
}

// ---- through the task runner -------------------------------------------------------------

TEST_F(HealthChangeTest, AFallingPieceEndsItselfThroughTheRunner) {
    GuestPtr<SidePanel> panel = Panel(0, 0.8f);
    GuestPtr<framework::TaskNode> piece(NextNode());
    ShowHealthChange(panel.Address(), 0, 3, 0, 0, 62, 0.5f);
    const uint32_t serial = piece->serial;
    // Frame 1 starts the drop; the clock passes the lifetime after
    // ceil(Kt / Kd) + 1 dropping frames, which end the piece.
    int frames = 0;
    while (IsLive(piece.Address(), serial) && frames < 30) {
        RunFrame();
        ++frames;
    }
    const int dropping = static_cast<int>(std::floor(I::kHalf / I::kClockStep)) + 2;
    EXPECT_EQ(frames, 1 + dropping);
    EXPECT_EQ(panel->bar->bar.end, 0.5f);  // the bar itself stays
    EXPECT_GT(hook_.callCount(), 0u);
}

TEST_F(HudTest, TheShownByteHidesAndShowsThePieces) {
    GuestPtr<HudTask> hud(SpawnTaskWithBaseVtable(root_, 0, 1, 0, 0, 0, 0).Address());
    hud->header.wordB = GUEST_ADDRESS_OF(UpdateHudTask);
    GuestPtr<SpriteTask> bar = Spawn(hud.Address());
    InitHealthBar(bar, 0, 0);
    GuestPtr<SpriteTask> piece = Spawn(hud.Address());
    InitHealthBar(piece, 0, 0);
    piece->bar.pieceState = 3;
    const auto barDrawn = [&] {
        size_t n = 0;
        for (const auto& call : hook_.calls()) n += std::get<0>(call).Address() == bar.Address();
        return n;
    };
    for (int i = 0; i < 3; ++i) RunFrame();
    EXPECT_NE(hud->header.flags & kHudHiddenFlags, 0);
    EXPECT_EQ(barDrawn(), 0u);
    EXPECT_EQ(piece->bar.pieceState, 3);  // held: its routine does not run
    hud->shown = 1;
    for (int i = 0; i < 3; ++i) RunFrame();
    EXPECT_GT(barDrawn(), 0u);
    EXPECT_EQ(piece->bar.pieceState, 4);
}

// ---- set-up and the shared routines ------------------------------------------------------

TEST_F(HudTest, HealthBarSetUp) {
    GuestPtr<SpriteTask> bar = Spawn(root_.Address());
    InitHealthBar(bar, 1, 0);
    EXPECT_EQ(bar->header.flags, kHudSpriteFlags);
    EXPECT_EQ(bar->header.wordB, GUEST_ADDRESS_OF(UpdateHealthBar));
    EXPECT_EQ(bar->entries.Address(), bar.Address() + kSpriteEntryOffset);
    EXPECT_EQ(bar->entryCount, 1);
    EXPECT_EQ(bar->mode, 2);
    EXPECT_EQ(bar->corners, ::game::image::kBarCorners);
    EXPECT_EQ(bar->textureIndex, 2);
    EXPECT_EQ(bar->byte69, 1);
    EXPECT_EQ(bar->entry.widthA, I::kBarWidth);
    EXPECT_EQ(bar->entry.heightA, 35.0f);
    EXPECT_EQ(bar->entry.widthB, I::kPieceScale);
    EXPECT_EQ(bar->entry.modeBits, 0x04);
    EXPECT_EQ(bar->entry.base[2], I::kDepth);
    EXPECT_EQ(bar->entry.word0C, 1.0f);
    EXPECT_EQ(bar->bar.side, 1u);
    EXPECT_EQ(bar->bar.start, 0.0f);
    EXPECT_EQ(bar->bar.end, 1.0f);
    EXPECT_EQ(EntryColour(bar->entries)->x, 1.0f);
    EXPECT_EQ(Alpha(bar), 0.0f);  // left to SetHudAlpha
}

TEST_F(HudTest, OverlayAndIconSetUp) {
    struct Case {
        const char* name;
        void (*init)(GuestPtr<SpriteTask>, float, float, GuestAddress);
        uint8_t texture;
        uint32_t header54;
        GuestAddress routine;
        float value, scale;
        uint8_t visible;
        bool ownCorners;
    };
    const auto history = [](GuestPtr<SpriteTask> n, float x, float y, GuestAddress h) {
        InitHistoryIcon(n, 4, x, y, h);
    };
    Store32(kHistoryIconTableAddress + 16, 12);
    const Case cases[] = {
        {"static overlay", InitStaticOverlay, 5, 1, 0, 5.5f, I::kPieceScale, 1, false},
        {"fade overlay", InitFadeOverlay, 7, 2, GUEST_ADDRESS_OF(UpdateFadeInOut), 6.5f, I::kPieceScale, 1, false},
        {"pulse overlay", InitPulseOverlay, 6, 2, GUEST_ADDRESS_OF(UpdateAlphaPulse), 6.5f, 1.0f, 1, false},
        {"history icon", history, 12, 1, 0, 8.5f, 1.0f, 0, true},
    };
    for (const Case& c : cases) {
        GuestPtr<SpriteTask> node = Spawn(root_.Address());
        c.init(node, 11.0f, 22.0f, 0);
        EXPECT_EQ(node->header.flags, kHudSpriteFlags) << c.name;
        EXPECT_EQ(node->textureIndex, c.texture) << c.name;
        EXPECT_EQ(node->header54, c.header54) << c.name;
        EXPECT_EQ(node->header.wordB, c.routine) << c.name;
        EXPECT_EQ(node->corners, c.ownCorners ? node.Address() + kSpriteKindOffset : 0u) << c.name;
        EXPECT_EQ(node->entry.sizeOrDivisor, c.value) << c.name;
        EXPECT_EQ(node->entry.widthB, c.scale) << c.name;
        EXPECT_EQ(node->entry.heightB, c.scale) << c.name;
        EXPECT_EQ(node->entry.modeBits, 0xC4) << c.name;
        EXPECT_EQ(node->entry.enabled, c.visible) << c.name;
        EXPECT_EQ(node->entry.base[0], 11.0f) << c.name;
        EXPECT_EQ(node->entry.base[1], 22.0f) << c.name;
        EXPECT_EQ(node->entry.base[2], I::kDepth) << c.name;
        EXPECT_EQ(node->entry.widthA, 32.0f * I::kHalf) << c.name;
        EXPECT_EQ(Alpha(node), 1.0f) << c.name;
        EXPECT_EQ(node->entries.Address(), node.Address() + kSpriteEntryOffset) << c.name;
    }
}

TEST_F(HudTest, TimerSetUpFillsTheSharedCorners) {
    GuestPtr<SpriteTask> timer = Spawn(root_.Address());
    InitTimerDisplay(timer, 0);
    EXPECT_EQ(timer->header.wordB, GUEST_ADDRESS_OF(UpdateTimerDisplay));
    EXPECT_EQ(timer->corners, kTimerCornersAddress);
    EXPECT_EQ(timer->entry.base[0], 36.0f);
    EXPECT_EQ(timer->entry.widthA, 32.0f * I::kHalf);  // no holder: 32 x 32, scaled
    GuestPtr<framework::Float4> corners(kTimerCornersAddress);
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, uv[i][0]);
        EXPECT_EQ(corners[i].y, uv[i][1]);
        EXPECT_EQ(corners[i].z, 1.0f);
    }
}

TEST_F(HudTest, PanelFrameSetsTheFirstTexturesAddressModes) {
    GuestAddress texture = Alloc(sizeof(render::TextureObject));
    GuestPtr<render::TextureSetHolder> holder(Alloc(sizeof(render::TextureSetHolder)));
    holder->textures = texture;
    holder->count = 3;
    GuestPtr<SpriteTask> frame = Spawn(root_.Address());
    InitPanelFrame(frame, 1, holder.Address());
    GuestPtr<render::TextureObject> t(texture);
    EXPECT_EQ(t->addressMode[0], 6u);
    EXPECT_EQ(t->addressMode[1], 6u);
    EXPECT_EQ(t->addressMode[2], 0u);
    EXPECT_EQ(frame->entry.rotation, 1);  // side 1 is mirrored
    EXPECT_EQ(frame->header.wordB, 0u);
}

TEST_F(HudTest, SideCornerSpriteUsesRegionOne) {
    const float region[3] = {0.25f, 0.5f, 3.0f};
    for (int i = 0; i < 3; ++i) StoreFloat(kPortraitRegionsAddress + 12 + 4 * i, region[i]);
    GuestPtr<SpriteTask> corner = Spawn(root_.Address());
    InitSideCornerSprite(corner, 1, 0);
    EXPECT_EQ(corner->textureIndex, 11);
    EXPECT_EQ(corner->entry.modeBits, 0x24);
    EXPECT_EQ(corner->word100, 1u);
    EXPECT_EQ(corner->word104, 1u);
    EXPECT_EQ(corner->entry.widthA, 3.0f);
    EXPECT_EQ(corner->entry.heightA, 9.5f);
    EXPECT_EQ(corner->ownCorners[1].x, 0.25f + 1.5f * 3.0f);
    EXPECT_EQ(corner->ownCorners[2].y, 0.5f + 0.1875f);
}

TEST_F(HudTest, MarkerIcon) {
    // Row 5 holds 7 in variant 2, -1 in variant 3; code 0 variant 0 holds 3.
    Store8(kMarkerIconTableAddress, 3);
    Store8(kMarkerIconTableAddress + 5 * 6 + 2, 7);
    Store8(kMarkerIconTableAddress + 5 * 6 + 3, 0xFF);
    Store8(kMarkerIconTableAddress + 32 * 6 + 5, 0x80);  // -128
    struct Case {
        const char* name;
        uint32_t code;
        int32_t variant;
        uint32_t side;
        uint8_t texture, mirror;
    };
    const Case cases[] = {
        {"a table cell", 5, 2, 0, 7 + 88, 0},
        {"side 1 is mirrored", 5, 2, 1, 7 + 88, 1},
        {"-1: no icon, never mirrored", 5, 3, 1, 114, 0},
        {"code 33 reads code 0", 33, 2, 0, 3 + 37, 0},
        {"code -1 reads code 0", 0xFFFFFFFFu, 2, 0, 3 + 37, 0},
        {"variant 6 reads code 0", 5, 6, 0, 3 + 37, 0},
        {"variant -1 reads code 0", 5, -1, 0, 3 + 37, 0},
        {"the sum wraps at 256", 32, 5, 0, static_cast<uint8_t>(-128 + 111), 0},
    };
    for (const Case& c : cases) {
        GuestPtr<SpriteTask> marker = Spawn(root_.Address());
        marker->marker.side = c.side;
        SetMarkerIcon(marker, c.code, c.variant);
        EXPECT_EQ(marker->textureIndex, c.texture) << c.name;
        EXPECT_EQ(marker->entry.rotation, c.mirror) << c.name;
        marker->header.command = framework::kTaskCommandEnd;
    }
}

TEST_F(HudTest, HistoryIconOutsideTheTableKeepsItsTexture) {
    Store32(kHistoryIconTableAddress + 4 * 3, 0x12345678);
    GuestPtr<SpriteTask> icon = Spawn(root_.Address());
    InitHistoryIcon(icon, 3, 1.0f, 2.0f, 0);
    EXPECT_EQ(icon->textureIndex, 0x78);
    EXPECT_EQ(icon->word100, 3u);
    EXPECT_EQ(icon->entry.enabled, 0);
    for (int32_t code : {33, -1, 200}) {
        GuestPtr<SpriteTask> other = Spawn(root_.Address());
        other->textureIndex = 77;
        InitHistoryIcon(other, code, 1.0f, 2.0f, 0);
        EXPECT_EQ(other->textureIndex, 77) << code;
        EXPECT_EQ(other->word100, static_cast<uint32_t>(code)) << code;
    }
}

TEST_F(HudTest, FitScales) {
    GuestPtr<SpriteTask> linked = Spawn(root_.Address());
    linked->entries = GuestPtr<render::SpriteEntry>(linked.Address() + kSpriteEntryOffset);
    linked->entry.widthA = 4.0f;
    linked->entry.heightA = 2.0f;
    GuestPtr<SpriteTask> marker = Spawn(root_.Address());
    marker->entry.widthA = 16.0f;
    marker->entry.heightA = 8.0f;
    marker->marker.shade = linked.Address();
    FitMarkerScale(marker, 1);
    EXPECT_EQ(marker->marker.sizeFlag, 1u);
    EXPECT_EQ(marker->entry.widthB, I::kPopPeriod / 16.0f);
    EXPECT_EQ(marker->entry.heightB, I::kPopPeriod / 8.0f);
    EXPECT_EQ(linked->entry.widthB, I::kPopPeriod / 4.0f);
    EXPECT_EQ(linked->entry.sizeOrDivisor, I::kMirror);
    FitMarkerScale(marker, 0);
    EXPECT_EQ(marker->entry.widthB, 40.0f / 16.0f);
    EXPECT_EQ(linked->entry.heightB, 40.0f / 2.0f);
    EXPECT_EQ(linked->entry.sizeOrDivisor, 41.0f);
}

TEST_F(HudTest, HudAlphaReachesTheShownPieces) {
    GuestPtr<HudTask> hud(Alloc(sizeof(HudTask)));
    GuestPtr<SidePanel> panels[2] = {MakePanel(0), MakePanel(1)};
    hud->sidePanels[0] = panels[0];
    hud->sidePanels[1] = panels[1];
    hud->timer = Spawn(root_.Address());
    hud->cornerSprites[0] = Spawn(root_.Address());  // side 1 has no portrait
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3; ++i) hud->markers[side][i] = Spawn(root_.Address());
    hud->markerSlots[0] = 0;
    hud->markerSlots[1] = 2;
    for (GuestPtr<SpriteTask> node :
         {GuestPtr<SpriteTask>(hud->timer), GuestPtr<SpriteTask>(hud->cornerSprites[0]),
          GuestPtr<SpriteTask>(hud->markers[0][0]), GuestPtr<SpriteTask>(hud->markers[1][0]),
          GuestPtr<SpriteTask>(hud->markers[1][1]), GuestPtr<SpriteTask>(hud->markers[1][2])})
        node->entries = GuestPtr<render::SpriteEntry>(node.Address() + kSpriteEntryOffset);
    SetHudAlpha(hud, 0.375f);
    EXPECT_EQ(hud->alpha, 0.375f);
    EXPECT_EQ(Alpha(hud->timer), 0.375f);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(Alpha(panels[side]->frame), 0.375f);
        EXPECT_EQ(Alpha(panels[side]->bar), 0.375f);
        EXPECT_EQ(Alpha(panels[side]->pulse), 1.0f);  // the pulse piece is not touched
    }
    EXPECT_EQ(Alpha(hud->cornerSprites[0]), 0.375f);
    EXPECT_EQ(Alpha(hud->markers[0][0]), 0.0f);  // side 0 has no slots
    EXPECT_EQ(Alpha(hud->markers[1][0]), 0.375f);
    EXPECT_EQ(Alpha(hud->markers[1][1]), 0.375f);
    EXPECT_EQ(Alpha(hud->markers[1][2]), 0.0f);
}

TEST_F(HudTest, ScaledTextureSizeOfAMissingHolder) {
    GuestAddress out = Alloc(8);
    GetScaledTextureSize(GuestPtr<be<float>>(out), GuestPtr<be<float>>(out + 4), 0, 9);
    EXPECT_EQ(LoadFloat(out), 32.0f * I::kHalf);
    EXPECT_EQ(LoadFloat(out + 4), 32.0f * I::kHalf);
}

TEST_F(HudTest, TheHudTaskSetsTheHiddenBitsOnlyWhileNotShown) {
    GuestPtr<HudTask> hud(Spawn(root_.Address()).Address());
    hud->header.flags = 0x0001;
    RunAs(hud.Address(), [] { UpdateHudTask(); });
    EXPECT_EQ(hud->header.flags, 0x0C01);
    hud->header.flags = 0x0001;
    hud->shown = 1;
    RunAs(hud.Address(), [] { UpdateHudTask(); });
    EXPECT_EQ(hud->header.flags, 0x0001);
}

}  // namespace
