// Statistics of the frames the game presents, for the debug overlay: the
// graphics device's present notes each frame on the game's thread, and the
// overlay reads them on the UI thread. Host timing only: nothing here is
// written to guest memory, and no frame reads it back.
#pragma once

#include <array>
#include <cstdint>

namespace zuk {

struct FrameStats {
    // Frame times kept: two seconds at 60 frames a second.
    static constexpr uint32_t kHistory = 120;
    double frames_per_second = 0.0;  // over the frame times kept (0 before the second frame)
    double frame_time_ms = 0.0;      // the newest frame time
    uint64_t frame_count = 0;        // frames presented
    // The game's swaps, the ones the graphics device refused (no front buffer: nothing was
    // presented) among them; 0 where the provider does not count them (ReadFrameStats).
    uint64_t swap_count = 0;
    // The time from each present to the next, oldest first; the first
    // `history_count` entries hold one.
    std::array<float, kHistory> frame_times_ms{};
    uint32_t history_count = 0;
    // The game's frames stepped (NoteFrameStepped: one a swap, whether it presented or not),
    // their rate and times as above; 0 where nothing notes them (the headless runs, the tests'
    // titles).
    uint64_t step_count = 0;
    double steps_per_second = 0.0;
    double step_time_ms = 0.0;
    std::array<float, kHistory> step_times_ms{};
    uint32_t step_history_count = 0;
};

// Notes a frame presented now (the host's steady clock); any thread, no allocation.
void NoteFramePresented();
// The same, at a time on the steady clock in nanoseconds (tests).
void NoteFramePresentedAt(int64_t nanoseconds);
// Notes a frame the game stepped now (its swap, presented or not); any thread, no allocation.
void NoteFrameStepped();
void NoteFrameSteppedAt(int64_t nanoseconds);
// What was noted so far; any thread.
FrameStats ReadFrameStats();
// Forgets every frame noted, presented and stepped (a new launch of the game).
void ResetFrameStats();

}  // namespace zuk
