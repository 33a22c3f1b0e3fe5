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
// The stand's frames: the fighter shot is asked for at the first; the
// throw hold (byte variable 28, which a fighter shot needs its subject to
// hold when it starts, at 15 frames, and which keeps it) is held from the
// stand's start and let go at the second, while the shot plays its fade-out,
// so the camera-work flags fall and the shot hands the view back by weight
// ramps; the orbit shot is asked for at the third, after that, and ends at its
// first update (its end time, the subject's slot-1 end frame, is gone).
constexpr int16_t kFighterShotFrame = 1;
constexpr int16_t kHoldReleaseFrame = 24;
constexpr int16_t kOrbitShotFrame = 28;
// Condition 8: the slot's clock lies in a window of frames (0x7FFF: open).
constexpr int16_t kCondFrameWindow = 8;
constexpr int16_t kOpenEnd = 0x7FFF;
constexpr int16_t kThrowHoldVariable = 28;

// The fighter's own camera shot: one shot in group 0, which fits the subject
// on either side of child 0's link (a same-link flag of 0 and an other-link
// flag of 1: side 0 when linked, side 1 when not), faded in over 6 frames and
// out over 4, its keys 22 frames long (past the shot's start at 15: it fades
// out from frame 18).
constexpr uint16_t kShotFadeIn = 6;
constexpr uint16_t kShotFadeOut = 4;
constexpr uint16_t kShotFrames = 22;
constexpr size_t kShotRecordBytes = 60;
constexpr size_t kShotGroupBytes = 40;
constexpr size_t kTrackHeaderBytes = 32;

std::pair<uint8_t, Words> Event(int16_t frame, Words w) {
    w.insert(w.begin(), frame);
    return {kNativeAddEvent, std::move(w)};
}

}  // namespace

std::vector<ModeMoveRules> CameraShotRulesOf(int move) {
    if (move != kMoveStand) return {};
    // In a challenger's match, a fighter standing in the decision after a
    // round holds the throw hold and asks for a fighter shot, lets the hold go,
    // then asks for an orbit shot; after a drawn round the decision has set up
    // the orbit-shot work that plays them (its pose lasts two of the stand's
    // loops: AddCameraShotValues, so one whole loop lies inside it). The hold
    // is let go from the release frame of every stand of the match (nothing
    // else in its fights holds it).
    return {
        {kGameModeChallenger,
         {{kInTheDecision,
           {{kNativeSetByteVariable, {kThrowHoldVariable}},
            Event(kFighterShotFrame, {kCmdCameraShot, 0, kFighterShotRequest}),
            Event(kOrbitShotFrame, {kCmdCameraShot, kOrbitShotRequestHigh, kOrbitShotRequestLow})},
           false},
          {{kCondFrameWindow, kHoldReleaseFrame, kOpenEnd}, {{kNativeClearVariable, {kThrowHoldVariable}}}, false}}}};
}

Bytes FighterShotData() {
    Bytes shots(kShotRecordBytes, 0);
    SetBe16(shots, 52, 0);  // the same-link flag
    SetBe16(shots, 54, 1);  // the other-link flag
    SetBe16(shots, 56, kShotFadeIn);
    SetBe16(shots, 58, kShotFadeOut);
    Bytes groups(kShotGroupBytes, 0);
    SetBe16(groups, 2, 0);   // the highest group
    SetBe16(groups, 24, 1);  // group 0: one choice,
    SetBe16(groups, 32, 0);  // shot 0
    // The shot's keys (28 bytes each, in hundredths of a world unit): the
    // target a little above the subject's opponent, the eye behind and above
    // it, drawing in a little each frame, at a lens angle of 50.
    Writer keys;
    keys.U32(0).U16(kShotFrames).Zeros(kTrackHeaderBytes - 6);
    for (uint16_t k = 0; k < kShotFrames; ++k) {
        const float pull = 2.0f * static_cast<float>(k);
        keys.F32(0.0f).F32(110.0f).F32(0.0f);
        keys.F32(60.0f).F32(160.0f).F32(-320.0f + pull);
        keys.F32(50.0f);
    }
    return OffsetTableBlock({shots, groups, keys.Take()});
}

std::string CameraShotRulesNote() {
    return "moves' camera shots (camera_shot_rules.cpp): in a challenger's match the stand holds the throw hold "
           "and asks for a fighter camera shot, lets the hold go at its frame 24, then asks for an orbit shot at "
           "frame 28, in the decision after a round (a drawn round's decision poses for 64 frames, the image word "
           "0x82008A28); the fighters' camera data (their second data file's entry 2): one shot of 22 frames in "
           "group 0, fitting either side of the fight camera's link";
}

}  // namespace fixture
