// The camera shots the fixture's moves ask for in the decision after a round.
// Every number is ours.
#include "tools/fixture_game/camera_shot_rules.h"

#include "tools/fixture_game/fighter_motions.h"

namespace fixture {

namespace {

using Words = std::vector<int16_t>;

// A match against a player who joined.
constexpr int16_t kGameModeChallenger = 12;
// Scene state 5: the decision after a round.
const Words kInTheDecision = {21, 5};
// The fighter command that asks the camera for a targeted shot.
constexpr int16_t kCmdCameraShot = 47;
// The shot request: a fighter shot of group 0 from the fighter's camera data.
constexpr int16_t kFighterShotRequest = static_cast<int16_t>(0x8001);
// An orbit shot's request (its two halves, high then low), one choice named
// in each of its groups, so that the shot's set-up draws nothing: pitch
// still, yaw still, a step of yaw toward the subject's side (and each frame
// on), the pitch dropped, the distance kept and held, faded in and out.
constexpr int16_t kOrbitShotRequestHigh = 0x5121;
constexpr int16_t kOrbitShotRequestLow = 0x0222;
// The frame of the stand at which the orbit shot is asked for, after the
// fighter shot's, which then has played for a few frames.
constexpr int16_t kOrbitShotFrame = 8;

std::pair<uint8_t, Words> Event(int16_t frame, Words w) {
    w.insert(w.begin(), frame);
    return {kNativeAddEvent, std::move(w)};
}

}  // namespace

std::vector<ModeMoveRules> CameraShotRulesOf(int move) {
    if (move != kMoveStand) return {};
    // In a challenger's match, a fighter standing in the decision after a
    // round asks for a fighter shot, then for an orbit shot; after a drawn
    // round the decision has set up the orbit-shot work that plays them (its
    // pose lasts two of the stand's loops: AddCameraShotValues).
    return {{kGameModeChallenger,
             {{kInTheDecision,
               {Event(1, {kCmdCameraShot, 0, kFighterShotRequest}),
                Event(kOrbitShotFrame, {kCmdCameraShot, kOrbitShotRequestHigh, kOrbitShotRequestLow})},
               false}}}};
}

std::string CameraShotRulesNote() {
    return "moves' camera shots (camera_shot_rules.cpp): in a challenger's match the stand asks for a fighter "
           "camera shot, then for an orbit shot, in the decision after a round (a drawn round's decision poses "
           "for 64 frames, the image word 0x82008A28)";
}

}  // namespace fixture
