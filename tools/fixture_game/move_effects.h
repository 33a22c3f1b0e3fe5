// The fixture game's moves' dust and point commands: the motion commands of
// the fighters' effect entries (dust at a point, on its ground, at the body's
// bones with a shake, the point probe, the positional sound), as the moves'
// timed entries run them. The trails and the spawned objects the moves make
// are in trail_data.h and spawned_data.h.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace fixture::moves {

// The fighter points the commands name: the feet (bones 16 and 20) and the
// first attachment point (the body's bank matrix 23).
inline constexpr int16_t kRightFootPoint = 16, kLeftFootPoint = 20, kAttachmentPoint = 259;

// The commands, as timed entries (a frame of the move's clock and the
// command then run), by the move's number (fighter_motions.h): the stand
// shows the fighter's first caption (for 90 of the command's time units; the
// captions show only outside the fight itself, as the fighters enter and
// after a round's decision); a forward
// step kicks up dust at the right foot as it sets down and at the left one
// on the ground under it; a step back probes the fighter's point; the jump
// plays the positional sound as it leaves the ground; the kick scuffs the
// surface under the attachment point as it swings through; the fall throws up
// dust at the body's bones with a shake as the body lands; the get-up dust
// at the body's bones of the ground it stands on.
inline std::vector<std::pair<int16_t, std::vector<int16_t>>> MoveEffectCommands(int move) {
    constexpr int16_t kDustAtPoint = 2004, kDustOnGround = 2005, kBodyDust = 2007, kBodyDustAndShake = 2009;
    constexpr int16_t kProbePoint = 2011, kPositionalSound = 2013, kScriptEffect = 2008;
    constexpr int16_t kSurfaceAtFullIntensity = 100;  // mode 0 (surface particles), 100 percent
    constexpr int16_t kCaption = 2025;
    switch (move) {
        case 0:  // the stand
            return {{0, {kCaption, 0, 90}}};
        case 2:  // the step forward
            return {{0, {kDustAtPoint, kRightFootPoint}}, {12, {kDustOnGround, kLeftFootPoint, 0}}};
        case 3:  // the step back
            return {{6, {kProbePoint}}};
        case 5:  // the kick
            return {{8, {kScriptEffect, kAttachmentPoint, kSurfaceAtFullIntensity, 100}}};
        case 9:  // the jump
            return {{0, {kPositionalSound}}};
        case 7:  // the fall
            return {{20, {kBodyDustAndShake, 30}}};
        case 8:  // the get-up
            return {{4, {kBodyDust}}};
        default:
            return {};
    }
}

// Conditions a move's script tests as it runs, with nothing hanging on
// their answer (the fighter's point tests of the effects), by the move's
// number: the get-up asks whether the attachment point is off the sinking
// ground (surface kind 12).
inline std::vector<std::vector<int16_t>> MoveProbedConditions(int move) {
    constexpr int16_t kPointOffSinkingGround = 2002;
    if (move == 8) return {{kPointOffSinkingGround, kAttachmentPoint}};
    return {};
}

}  // namespace fixture::moves
