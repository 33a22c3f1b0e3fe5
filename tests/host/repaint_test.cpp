// When the UI thread paints the window: on a change of what it shows, never faster than the
// display, and not at all while nothing changes.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "zuk/log.h"
#include "zuk/log_capture_sink.h"
#include "zuk/ui/dialogs.h"
#include "zuk/ui/imgui_drawer.h"
#include "zuk/ui/key_binds.h"
#include "zuk/ui/repaint_pacer.h"

namespace zuk::testing {
namespace {

using namespace std::chrono_literals;
using ui::RepaintPacer;

constexpr RepaintPacer::Duration kPeriod = 16ms;

// A pacer on a clock the test moves: `changes` lists the moments (ms from the start) at which
// what the window shows changed; the loop looks every millisecond.
struct PacedRun {
    std::vector<int> changes;
    int length_ms;
    std::vector<int> want_paints;  // the moments a paint is made
};

TEST(RepaintPacerTest, PaintsOnAChangeAndNeverTwiceInAPeriod) {
    const PacedRun runs[] = {
        // Nothing changes: nothing is painted.
        {{}, 200, {}},
        // The first change paints at once.
        {{5}, 50, {5}},
        // A change right after a paint waits for the period's end, then paints (it is kept).
        {{0, 3}, 50, {0, 16}},
        // Changes every millisecond: one paint a period.
        {{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
          18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34},
         50,
         {0, 16, 32, 48}},
        // Changes further apart than a period: each paints when it comes.
        {{0, 40, 90}, 120, {0, 40, 90}},
    };
    for (const PacedRun& run : runs) {
        RepaintPacer pacer(kPeriod);
        const RepaintPacer::TimePoint start{};
        std::vector<int> paints;
        for (int ms = 0; ms <= run.length_ms; ++ms) {
            const bool changed = std::find(run.changes.begin(), run.changes.end(), ms) != run.changes.end();
            if (pacer.ShouldPaint(start + std::chrono::milliseconds(ms), changed)) paints.push_back(ms);
        }
        EXPECT_EQ(paints, run.want_paints) << "run of " << run.length_ms << " ms";
        EXPECT_EQ(pacer.paints(), run.want_paints.size());
    }
}

TEST(RepaintPacerTest, TheLoopWaitsForThePeriodsEndOrLooksAgainAfterAFewPeriods) {
    RepaintPacer pacer(kPeriod);
    const RepaintPacer::TimePoint start{};
    // Idle: the loop sleeps a few periods between looks.
    EXPECT_EQ(pacer.WaitBefore(start), RepaintPacer::kIdlePeriods * kPeriod);
    // A change before any paint is painted without waiting.
    EXPECT_FALSE(pacer.ShouldPaint(start, false));
    EXPECT_TRUE(pacer.ShouldPaint(start, true));
    EXPECT_EQ(pacer.WaitBefore(start + 1ms), RepaintPacer::kIdlePeriods * kPeriod);
    // A change 4 ms after the paint waits the 12 ms left of the period.
    EXPECT_FALSE(pacer.ShouldPaint(start + 4ms, true));
    EXPECT_TRUE(pacer.change_waiting());
    EXPECT_EQ(pacer.WaitBefore(start + 4ms), 12ms);
    EXPECT_EQ(pacer.WaitBefore(start + 20ms), RepaintPacer::Duration::zero());
    EXPECT_TRUE(pacer.ShouldPaint(start + 20ms, false));
    EXPECT_FALSE(pacer.change_waiting());
    // A period of zero is refused: the one in force stays.
    pacer.SetPeriod(RepaintPacer::Duration::zero());
    EXPECT_EQ(pacer.period(), kPeriod);
    pacer.SetPeriod(8ms);
    EXPECT_EQ(pacer.period(), 8ms);
}

// The debug statistics read the game's frames again at most once a sample interval, and only
// when the game presented since.
TEST(DebugOverlayStampTest, TheGamesFramesAreSampledAtMostOnceAnInterval) {
    uint64_t frames = 0, swaps = 0;
    ui::DebugOverlayDialog overlay(nullptr, [&] {
        FrameStats stats;
        stats.frame_count = frames;
        stats.swap_count = swaps;
        return stats;
    });
    const auto start = std::chrono::steady_clock::time_point{} + 10s;
    const auto interval = ui::DebugOverlayDialog::kSampleInterval;
    const uint64_t idle = overlay.ContentStampAt(start);
    EXPECT_EQ(overlay.ContentStampAt(start + 5 * interval), idle) << "no frame presented: nothing moves";
    frames = swaps = 1;
    const uint64_t first = overlay.ContentStampAt(start + 5 * interval);
    EXPECT_NE(first, idle) << "the first frame after a pause shows at once";
    frames = swaps = 60;
    EXPECT_EQ(overlay.ContentStampAt(start + 5 * interval + interval / 2), first);
    const uint64_t later = overlay.ContentStampAt(start + 6 * interval);
    EXPECT_NE(later, first);
    // Swaps that presented nothing move it once: their count is not shown.
    swaps = 90;
    const uint64_t refused = overlay.ContentStampAt(start + 7 * interval);
    EXPECT_NE(refused, later);
    swaps = 150;
    EXPECT_EQ(overlay.ContentStampAt(start + 9 * interval), refused);
    // So does another provider.
    overlay.SetProvider([] { return FrameStats{}; });
    EXPECT_NE(overlay.ContentStampAt(start + 9 * interval), refused);
}

class RepaintTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetFlag("gpu_plugin", "sdl");
    }
    // Paints the window (as the loop does when the pacer allows) until it needs no paint; the
    // number of paints it took, or -1 when it still needs one after `limit`.
    int PaintUntilSettled(ui::Window& window, int limit = 8) {
        for (int paints = 0; paints <= limit; ++paints) {
            if (!window.NeedsPaint()) return paints;
            window.Paint();
        }
        return -1;
    }
};

TEST_F(RepaintTest, TheWindowNeedsAPaintOnlyWhenWhatItShowsChanged) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    ui::Window& window = *app.window();
    ASSERT_NE(window.presenter(), nullptr);
    // The first picture is painted; then, without overlays, nothing changes.
    EXPECT_TRUE(window.NeedsPaint());
    EXPECT_GE(PaintUntilSettled(window), 1);
    ZUK_LOG_WARN("core", "a line nobody sees");
    EXPECT_FALSE(window.NeedsPaint()) << "the console is closed: a log line changes nothing shown";

    // The console opens: painted until ImGui has laid it out, then left alone.
    ui::KeyEvent key{SDLK_BACKQUOTE};
    window.DeliverKeyDown(key);
    ASSERT_NE(app.console_dialog(), nullptr);
    EXPECT_TRUE(window.NeedsPaint());
    const int settle = PaintUntilSettled(window);
    EXPECT_GE(settle, 1);
    EXPECT_LE(settle, 4);
    EXPECT_FALSE(window.NeedsPaint());
    // A new line changes what it shows.
    ZUK_LOG_WARN("core", "a line for the open console");
    EXPECT_TRUE(window.NeedsPaint());
    EXPECT_GE(PaintUntilSettled(window), 1);
    EXPECT_NE(app.console_dialog()->last_drawn_line().find("a line for the open console"), std::string::npos);

    // The debug statistics of a game that presents nothing stay as they are.
    ui::KeyEvent f3{SDLK_F3};
    window.DeliverKeyDown(f3);
    ASSERT_NE(app.debug_overlay(), nullptr);
    EXPECT_GE(PaintUntilSettled(window), 1);
    EXPECT_FALSE(window.NeedsPaint());

    // The window system lost the picture: painted again.
    window.presenter()->MarkDamaged();
    EXPECT_TRUE(window.NeedsPaint());
    window.Paint();

    // Closing an overlay changes the picture once more.
    ui::KeyEvent again{SDLK_BACKQUOTE};
    window.DeliverKeyDown(again);
    ASSERT_EQ(app.console_dialog(), nullptr);
    EXPECT_TRUE(window.NeedsPaint());
    EXPECT_GE(PaintUntilSettled(window), 1);
}

// A game whose swaps the graphics device refuses (no front buffer) presents nothing, and the
// statistics say how many of its swaps that was; swaps that all presented add no row.
TEST_F(RepaintTest, TheStatisticsCountTheSwapsThatPresentedNothing) {
    SetFlag("show_debug_overlay", "true");
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    ASSERT_NE(app.debug_overlay(), nullptr);
    struct Case {
        uint64_t frames, swaps;
        std::string row;
    };
    const Case cases[] = {
        {0, 300, "Swaps: the game's frames run, with no front buffer to present"},
        {12, 14, "Swaps: some found no front buffer and presented nothing"},
        {60, 60, ""},
        {60, 0, ""},  // a provider that does not count swaps
    };
    for (const Case& c : cases) {
        app.SetFrameStatsProvider([c] {
            FrameStats stats;
            stats.frame_count = c.frames;
            stats.swap_count = c.swaps;
            return stats;
        });
        EXPECT_TRUE(app.window()->NeedsPaint()) << "another provider changes what is shown";
        app.window()->Paint();
        EXPECT_EQ(app.debug_overlay()->last_swaps_row(), c.row) << c.frames << " frames, " << c.swaps << " swaps";
    }
}

// The loop itself, on the host's clock: a stream of log lines into the open console is painted
// no faster than the display's period, and an idle console is not painted at all.
TEST_F(RepaintTest, TheLoopPaintsAStreamOfChangesAtTheDisplaysRateAtMost) {
    auto& app = MakeApp();
    ASSERT_TRUE(app.SetupEnvironment());
    ASSERT_TRUE(app.SetupPresentation());
    ui::KeyEvent key{SDLK_BACKQUOTE};
    app.window()->DeliverKeyDown(key);
    ASSERT_NE(app.console_dialog(), nullptr);
    const auto period = context_.pacer().period();
    ASSERT_GT(period, RepaintPacer::Duration::zero());

    // Settled first (the console's opening frames).
    const auto settle_end = std::chrono::steady_clock::now() + 20 * period;
    while (std::chrono::steady_clock::now() < settle_end) context_.RunLoopRound(std::chrono::steady_clock::now());
    ASSERT_FALSE(app.window()->NeedsPaint());

    // Idle: no paint over a dozen periods.
    uint64_t paints = context_.pacer().paints();
    const auto idle_end = std::chrono::steady_clock::now() + 12 * period;
    while (std::chrono::steady_clock::now() < idle_end) context_.RunLoopRound(std::chrono::steady_clock::now());
    EXPECT_EQ(context_.pacer().paints(), paints);

    // A line before every round: painted, but at most once a period (and one more for the
    // frames ImGui settles in).
    paints = context_.pacer().paints();
    const auto start = std::chrono::steady_clock::now();
    int lines = 0;
    while (std::chrono::steady_clock::now() - start < 20 * period) {
        ZUK_LOG_WARN("core", "streamed line {}", lines++);
        context_.RunLoopRound(std::chrono::steady_clock::now());
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const uint64_t painted = context_.pacer().paints() - paints;
    EXPECT_GE(painted, 1u);
    EXPECT_LE(painted, uint64_t(elapsed / period) + 1) << lines << " lines over " << elapsed.count() << " ns";
}

}  // namespace
}  // namespace zuk::testing
