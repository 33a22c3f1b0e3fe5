// The fight's stage, set up as a match sets it up: the stage's host-side
// values filled from the game image, then the stage file loaded by the game's
// own stage task into the stage arena, its ground, environment and lights
// handed to their owners, before the fight's first frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace matchrun {

// What the stage set-up did, for the run's report.
struct StageSetup {
    bool valuesFilled = false;  // the image held the stage's host-side values
    bool loaded = false;        // the stage task reached Ready
    bool groundActive = false;  // and the stage's ground is in use
    uint32_t frames = 0;        // frames the load took
    std::string problem;        // why the stage is not in place, or empty
};

// The most frames a stage load may take before the set-up gives up.
inline constexpr uint32_t kStageLoadFrameLimit = 600;

// The stage's values (zuk::FillStageValues), then the stage's lists of tracked points where the boot left
// none (the wall pass walks them; the sound front-end's start-up sets them up
// in a full boot): what a stage the game's own modes load needs in place.
// False, with the reason, when the image holds no stage values.
bool PrepareStageValues(std::string* problem);

// Requests stage `stage` through the stage task, as a match's start does,
// and runs frames with `stepFrame` (one frame of the main loop) until the
// stage is ready. The stage loads in the match's memory mode (laid out when
// another is in force) while the flow is in the match's mode and its
// transition state, as a match's load runs; both are put back afterwards.
StageSetup LoadStage(int32_t stage, const std::function<void()>& stepFrame);

// Both: the values, then the fixture's stage, before the fighters start (as
// a match's load screen requests the stage before the fighters' loads). A
// data folder without the stage's values loads no stage (said at debug
// level); a stage that does not load is warned of. Either way the fight then
// runs on the flat substitute ground.
StageSetup SetUpStage(const std::function<void()>& stepFrame);

// The fight begins on the stage as a match's fight does: both fighters on the
// stage's start line, on its ground, facing each other, the stage's force
// fields started, and the fight camera
// (the main camera's first child) shown, framing them. Called once the
// fighters' tasks and the match's tasks have started: their first frame runs
// (with `stepFrame`) before the fighters are placed.
void StartFightOnStage(const std::function<void()>& stepFrame);

}  // namespace matchrun
