// The frame timing markers: a log of time-stamped, coloured markers that the
// frame step and the profiling calls append to, the time stamps the task
// runner takes, and the task-run timing display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/render.h"
#include "guest/kit.h"

namespace game::render {

// The word that holds the address of the timing-marker log.
inline constexpr GuestAddress kTimingMarkerLogPointerAddress = 0x825A82D4;
inline constexpr uint32_t kTimingMarkerCount = 64;

struct TimingMarker {
    be<uint64_t> stamp;   // +0x00  time-base ticks
    be<uint32_t> colour;  // +0x08  three high bytes of the colour; the low byte is the kind
    be<uint32_t> word0C;  // +0x0C
};
static_assert(offsetof(TimingMarker, colour) == 8);
static_assert(sizeof(TimingMarker) == 16);

// Where no description places a field, the log chooses: the stamp list is
// the cursor word, and stamps A and B follow the list base.
struct TimingMarkerLog {
    TimingMarker markers[kTimingMarkerCount];     // +0x000  this frame's, in append order
    TimingMarker history[2][kTimingMarkerCount];  // +0x400  blocks A and B
    be<GuestAddress> currentBlock;                // +0xC00
    be<GuestAddress> otherBlock;                  // +0xC04
    be<GuestAddress> stampList;                   // +0xC08  16-byte entries {stamp, tag}; tag 0 ends
    uint8_t pad_C0C[0xC20 - 0xC0C];               // +0xC0C
    be<uint64_t> listBaseStamp;                   // +0xC20  copy of latestStamp at the reset
    be<uint64_t> stampA;                          // +0xC28
    be<uint64_t> stampB;                          // +0xC30
    be<uint64_t> latestStamp;                     // +0xC38
    be<uint64_t> baseStamp;                       // +0xC40  the time base read at the reset
    be<uint32_t> count;                           // +0xC48  markers appended, at most 64
    be<uint32_t> finishedCount;                   // +0xC4C  the count at the end of the frame
    be<uint32_t> wordC50;                         // +0xC50
    be<uint32_t> wordC54;                         // +0xC54  cleared at the reset
    be<uint32_t> selector;                        // +0xC58  current history block 0 or 1
    uint8_t pad_C5C[4];                           // +0xC5C
};
static_assert(offsetof(TimingMarkerLog, history) == 1024);
static_assert(offsetof(TimingMarkerLog, currentBlock) == 3072);
static_assert(offsetof(TimingMarkerLog, otherBlock) == 3076);
static_assert(offsetof(TimingMarkerLog, stampList) == 3080);
static_assert(offsetof(TimingMarkerLog, listBaseStamp) == 3104);
static_assert(offsetof(TimingMarkerLog, latestStamp) == 3128);
static_assert(offsetof(TimingMarkerLog, baseStamp) == 3136);
static_assert(offsetof(TimingMarkerLog, count) == 3144);
static_assert(offsetof(TimingMarkerLog, finishedCount) == 3148);
static_assert(offsetof(TimingMarkerLog, wordC54) == 3156);
static_assert(offsetof(TimingMarkerLog, selector) == 3160);
static_assert(sizeof(TimingMarkerLog) == 3168);

// Allocates the log (16-byte aligned) and stores it in the log word; both
// counts 0. Also called InitRenderTargets.
void InitTimingMarkerLog();
// Appends {stamp, colour, kind} to the 64 entries of the marker log at `log`,
// reusing the last entry when the log is full.
void AppendTimingMarker(GuestAddress log, uint64_t stamp, uint32_t colour, uint8_t kind);  // guest 0x821F0998
// Appends a marker stamped with the performance counter now to the log.
void AppendTimingMarkerNow(GuestAddress log, uint32_t colour, uint32_t kind);  // guest 0x821197D0
// Flips the history block, clears its markers' colours, takes the time base.
// Also called InitTimingLog.
void ResetTimingFrame(GuestAddress log);
// The performance counter's low 32 bits (the frame step's marker stamps).
uint32_t ReadPerformanceCounterLow();
// GetTimerTicks: in the render door (game/doors/render.h), which lower rooms call it through.
void ProfileMarker(uint32_t colour, int32_t group);

}  // namespace game::render
