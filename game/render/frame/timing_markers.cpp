// The frame timing markers.
#include "game/render/frame/timing_markers.h"

#include "game/framework/framework_data.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/game_state.h"
#include "game/platform/timer.h"
#include "standins/xapi/kernel.h"

namespace game::render {

void InitTimingMarkerLog() {
    GuestAddress log = framework::AlignedAlloc16(sizeof(TimingMarkerLog));
    Store32(kTimingMarkerLogPointerAddress, log);
    // AlignedAlloc16 raises its own failure; nothing is written through 0.
    if (log == 0) return;
    GuestPtr<TimingMarkerLog> l(log);
    l->count = 0u;
    l->finishedCount = 0u;
}
GUEST_ROUTINE(InitTimingMarkerLog);

void AppendTimingMarkerNow(GuestAddress log, uint32_t colour, uint32_t kind) {
    int64_t counter = 0;
    xapi::QueryPerformanceCounter(&counter);
    AppendTimingMarker(log, static_cast<uint32_t>(counter), colour, static_cast<uint8_t>(kind));
}
GUEST_ROUTINE_AT(0x821197D0, AppendTimingMarkerNow);

void AppendTimingMarker(GuestAddress log, uint64_t stamp, uint32_t colour, uint8_t kind) {
    // Departure: markers set before the start-up has made the log have nowhere to go
    // (the console would write through address 0).
    if (log == 0) return;
    // Word by word: a caller's log need not be aligned beyond its words.
    const GuestAddress countWord = log + offsetof(TimingMarkerLog, count);
    uint32_t n = Load32(countWord);
    if (n >= kTimingMarkerCount) n = kTimingMarkerCount - 1;
    Store32(countWord, n + 1);
    const GuestAddress marker = log + n * sizeof(TimingMarker);
    Store64(marker, stamp);
    Store32(marker + offsetof(TimingMarker, colour), colour);
    Store8(marker + 11, kind);
}
GUEST_ROUTINE_AT(0x821F0998, AppendTimingMarker);

void ResetTimingFrame(GuestAddress log) {
    GuestPtr<TimingMarkerLog> l(log);
    const uint32_t k = 1u - (l->selector & 1u);
    l->selector = k;
    l->wordC54 = 0u;
    const GuestAddress current = log + 1024 + 1024 * k;
    const GuestAddress other = log + 2048 - 1024 * k;
    l->currentBlock = current;
    l->stampList = current;
    l->otherBlock = other;
    for (uint32_t i = 0; i < kTimingMarkerCount; ++i) Store32(current + 16 * i + 8, 0);
    l->listBaseStamp = static_cast<uint64_t>(l->latestStamp);
    int64_t counter = 0;
    xapi::QueryPerformanceCounter(&counter);
    l->baseStamp = static_cast<uint64_t>(counter);
}
GUEST_ROUTINE(ResetTimingFrame);

uint32_t ReadPerformanceCounterLow() {
    int64_t counter = 0;
    xapi::QueryPerformanceCounter(&counter);
    return static_cast<uint32_t>(counter);
}

int32_t GetTimerTicks() {
    const int64_t stamp = static_cast<int64_t>(platform::ReadTimerTicks());
    const double frequency = platform::LoadTimerFrequencyReal();
    const float seconds = static_cast<float>(static_cast<double>(stamp) / frequency);
    return ConvertToS32Saturating(static_cast<double>(seconds) * frequency);
}
GUEST_ROUTINE(GetTimerTicks);

void ProfileMarker(uint32_t colour, int32_t group) {
    uint32_t kind = 0;
    if (group == static_cast<int32_t>(flow::GetGameState()->profileGroupSelect)) {
        kind = 2;
        if (Load32(framework::kDebugFlagsWord) & 0x02000000u) colour = 0xFFFFFFFFu;
    }
    int64_t counter = 0;
    xapi::QueryPerformanceCounter(&counter);
    uint32_t stamp = static_cast<uint32_t>(counter);
    render::AppendTimingMarker(Load32(render::kTimingMarkerLogPointerAddress), stamp, colour,
                               static_cast<uint8_t>(kind));
}
GUEST_ROUTINE_AT(0x821AFE08, ProfileMarker);

}  // namespace game::render
