// The computer opponents' start in the headless fight: their data files
// requested through the match flow's opponent start and bound by the
// opponent's own loader before the fight's frames run.
#pragma once

#include <functional>

namespace matchrun {

// With `computer`: names each fighter's opponent data file, starts both
// opponents through the match flow and runs frames (`step`) until both files
// are bound; false (and why printed) when they are not bound in time.
// Without: the fighters, played by the pad script, have no opponent data
// file (the match flow's opponent start, which the round loop runs, reads
// none for them).
bool StartComputerOpponentData(bool computer, const std::function<void()>& step);

}  // namespace matchrun
