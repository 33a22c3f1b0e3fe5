#include "programs/matchrun/computer_start.h"

#include <cstdio>

#include "game/flow/match/match_flow.h"
#include "game/framework/task.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"

namespace matchrun {

using namespace game;

namespace {

// The frames the opponent data files take to load at the most (a load that
// takes longer has failed).
constexpr int kCpuLoadFrameLimit = 120;
// The level both opponents play at.
constexpr int32_t kComputerLevel = 8;

bool BothBound() {
    return fight::GetFighterRecord(0)->cpuDataLoaded != 0u && fight::GetFighterRecord(1)->cpuDataLoaded != 0u;
}

}  // namespace

bool StartComputerOpponentData(bool computer, const std::function<void()>& step) {
    if (!computer) {
        for (int i = 0; i < 2; ++i) fight::GetFighterRecord(i)->cpuDataNumber = -1;
        return true;
    }
    // Each fighter's opponent data file by number (the fixture gives one per
    // fighter), then the match flow's opponent start: each fighter's file is
    // read to the boundary after its second data file, in that file's arena.
    for (int i = 0; i < 2; ++i) {
        // Played by the computer: the control kind the game gives a computer
        // fighter (its moves read the computer's pad bits).
        fight::GetFighterRecord(i)->controlKind = 1;
        fight::GetFighterRecord(i)->cpuDataNumber = static_cast<int16_t>(i);
    }
    {
        framework::SchedulerContextSave scheduler;
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
        flow::StartComputerOpponents();
    }
    // The start reset the controllers' levels; the fight's level is set again,
    // and the per-mode choice of the round reset is held (the fight runs in
    // no game mode, whose choice is level 0), so the loader's round reset
    // keeps it.
    opponent::CpuData()->game.modeChoiceLock = 1;
    for (int i = 0; i < 2; ++i) opponent::SetCpuLevel(opponent::CpuRecordOf(i).Address(), kComputerLevel);
    int frames = 0;
    while (!BothBound() && frames < kCpuLoadFrameLimit) {
        step();
        ++frames;
    }
    if (!BothBound()) {
        std::fprintf(stderr, "matchrun: the opponent data was not bound in %d frames\n", kCpuLoadFrameLimit);
        return false;
    }
    return true;
}

}  // namespace matchrun
