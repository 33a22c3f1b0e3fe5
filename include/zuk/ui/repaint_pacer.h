// When the UI thread paints the window again: as soon as something the window shows has
// changed, but never twice within one period of the display; with nothing changed, not at all.
#pragma once

#include <chrono>
#include <cstdint>

namespace zuk::ui {

class RepaintPacer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::nanoseconds;

    // The display's period: 60 Hz unless told otherwise.
    static constexpr Duration kDefaultPeriod{16666667};

    explicit RepaintPacer(Duration period = kDefaultPeriod) : period_(period) {}

    // A period of zero or less keeps the one in force.
    void SetPeriod(Duration period) {
        if (period > Duration::zero()) period_ = period;
    }
    Duration period() const { return period_; }

    // Whether to paint at `now`, told whether what the window shows changed since the last look.
    // A change seen within a period of the last paint waits for the period's end (it is kept
    // until then); a paint is noted as made.
    bool ShouldPaint(TimePoint now, bool changed);

    // Periods the loop waits for events while no change waits: other threads change what the
    // overlays show (log lines, the game's frames) without waking the loop, and such a change
    // shows this late at the most.
    static constexpr int kIdlePeriods = 3;

    // How long the loop may wait for events at `now` before it looks again: until the period
    // of the last paint ends when a change waits for it, else kIdlePeriods periods.
    Duration WaitBefore(TimePoint now) const;

    bool change_waiting() const { return waiting_; }
    uint64_t paints() const { return paints_; }

private:
    Duration period_;
    bool painted_ = false;
    bool waiting_ = false;
    TimePoint last_paint_{};
    uint64_t paints_ = 0;
};

}  // namespace zuk::ui
