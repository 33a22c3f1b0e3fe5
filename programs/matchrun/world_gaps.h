// What the headless world cannot provide, said once at debug level instead of
// as the errors and warnings a real program would rightly log: the world loads
// no game image (its virtual tables, shaders and strings are empty) and has no
// data folder (no archives, no fighter, stage or sound files). The start-up's
// own step line goes to debug level too, so that a run that went as designed
// ends with only its one summary line.
#pragma once

namespace matchrun {

// Makes the known gaps quiet for this process: their lines go out at debug
// level with the reason (nothing else of the log changes), and the calls the
// world cannot answer (through the image's empty virtual tables, to the
// stage ground's update nothing is registered at yet) answer 0 as an
// unregistered call does, said once at debug level. Called by each world once
// its function table is installed.
void QuietenKnownGaps();

}  // namespace matchrun
