#include "zuk/ui/repaint_pacer.h"

namespace zuk::ui {

bool RepaintPacer::ShouldPaint(TimePoint now, bool changed) {
    if (changed) waiting_ = true;
    if (!waiting_) return false;
    if (painted_ && now - last_paint_ < period_) return false;
    painted_ = true;
    waiting_ = false;
    last_paint_ = now;
    ++paints_;
    return true;
}

RepaintPacer::Duration RepaintPacer::WaitBefore(TimePoint now) const {
    if (!waiting_ || !painted_) return waiting_ ? Duration::zero() : kIdlePeriods * period_;
    const Duration left = last_paint_ + period_ - now;
    return left > Duration::zero() ? left : Duration::zero();
}

}  // namespace zuk::ui
