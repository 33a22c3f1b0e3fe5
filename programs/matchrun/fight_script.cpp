#include "programs/matchrun/fight_script.h"

#include <algorithm>
#include <cstring>

#include "game/effects/fighters/fighter_script.h"
#include "game/fight/skeleton/pose_data.h"
#include "game/platform/memory.h"
#include "game/records/game_modes.h"
#include "guest/kit.h"
#include "tools/fixture_game/fighter_motions.h"
#include "tools/fixture_game/lancer_move_rules.h"

namespace matchrun {

namespace {

// Frames of a press: a button held this long, then let go, is one press.
constexpr uint32_t kPressFrames = 2;

// The long walk to the wall: from the middle of the stage a fighter backing
// away at its walking speed reaches the wall in about this many frames.
constexpr uint32_t kWallWalkFrames = 360;

struct Range {
    uint32_t least, most;
};

// How long each act lasts, drawn anew each time round the plan. A strike's
// stretch covers its clip, so the next act starts once it has played.
Range RangeOf(FightScript::Act act) {
    switch (act) {
        case FightScript::Act::kWait:
            return {10, 30};
        case FightScript::Act::kWalkIn:
            return {30, 60};
        case FightScript::Act::kJab:
            return {18, 22};
        case FightScript::Act::kKick:
            return {26, 32};
        case FightScript::Act::kGuard:
            return {20, 45};
        case FightScript::Act::kStepBack:
            return {12, 24};
        case FightScript::Act::kJump:
            return {20, 26};
        case FightScript::Act::kChase:
        case FightScript::Act::kRetreat:
            return {kWallWalkFrames, kWallWalkFrames};
    }
    return {1, 1};
}

uint32_t Stick(uint32_t bits) { return bits << fixture::kStickShift; }

}  // namespace

FightScript::FightScript(uint32_t seed) : rng_(seed) {
    using A = Act;
    // Side 1 comes in and strikes; side 2 waits on its guard and answers.
    // The second time round, side 2 then backs away to its wall and side 1
    // follows it there; they fight on from there.
    sides_[0].order = {A::kWalkIn, A::kJab, A::kJab, A::kKick, A::kGuard, A::kStepBack, A::kJump, A::kWalkIn, A::kKick};
    sides_[1].order = {A::kGuard, A::kWait, A::kWalkIn, A::kKick, A::kJab, A::kStepBack, A::kGuard, A::kJump, A::kJab};
    sides_[0].wallWalk = A::kChase;
    sides_[1].wallWalk = A::kRetreat;
    // The opening is one of the side's held acts (walk in, guard, step back),
    // by the seed: runs of neighbouring seeds part from their first frame.
    for (Side& s : sides_) {
        std::vector<size_t> held;
        for (size_t k = 0; k < s.order.size(); ++k)
            if (s.order[k] == A::kWalkIn || s.order[k] == A::kGuard || s.order[k] == A::kStepBack) held.push_back(k);
        std::vector<size_t> kinds;
        for (size_t k : held)
            if (std::find_if(kinds.begin(), kinds.end(), [&](size_t j) { return s.order[j] == s.order[k]; }) ==
                kinds.end())
                kinds.push_back(k);
        const size_t first = kinds[seed % kinds.size()];
        std::rotate(s.order.begin(), s.order.begin() + static_cast<std::ptrdiff_t>(first), s.order.end());
        Plan(s);
    }
}

void FightScript::Plan(Side& side) {
    side.plan.clear();
    for (Act act : side.order) {
        const Range r = RangeOf(act);
        const uint32_t frames = r.least + static_cast<uint32_t>(rng_() % (r.most - r.least + 1));
        side.plan.push_back({act, frames});
    }
    // The walk to the wall has one length and draws nothing: the stretches'
    // lengths are the ones the seed draws without it.
    if (side.rounds == 1) side.plan.push_back({side.wallWalk, kWallWalkFrames});
    ++side.rounds;
    side.at = 0;
    side.done = 0;
}

uint32_t FightScript::Word(Act act, uint32_t frame) {
    switch (act) {
        case Act::kWalkIn:
        case Act::kChase:
            return Stick(fixture::kStickForward);
        case Act::kStepBack:
        case Act::kRetreat:
            return Stick(fixture::kStickBack);
        case Act::kGuard:
            return Stick(fixture::kStickDown);
        case Act::kJab:
            return frame < kPressFrames ? fixture::kButtonJab : 0;
        case Act::kKick:
            return frame < kPressFrames ? fixture::kButtonKick : 0;
        case Act::kJump:
            return frame < kPressFrames ? Stick(fixture::kStickUp) : 0;
        case Act::kWait:
            return 0;
    }
    return 0;
}

void FightScript::Next(uint32_t words[2]) {
    for (int i = 0; i < 2; ++i) {
        Side& s = sides_[i];
        const Step& step = s.plan[s.at];
        words[i] = Word(step.act, s.done);
        if (++s.done < step.frames) continue;
        s.done = 0;
        // Once round the plan, the lengths are drawn again.
        if (++s.at == s.plan.size()) Plan(s);
    }
}

namespace {

// The skip button of the scenes a player may skip, and the frame of the
// result screen a player of the plain fight presses it on.
constexpr uint32_t kResultSkipButton = 0x8000;
constexpr int32_t kResultSkipFrame = 120;

}  // namespace

uint32_t FightScript::SkipPress(int32_t sceneState, int32_t stateFrames, int32_t outcome) {
    return sceneState == game::flow::kSceneStateRoundDecision && outcome != 0 && stateFrames == kResultSkipFrame
               ? kResultSkipButton
               : 0;
}

namespace {

// The skip button of the scenes a player may skip, and the first frame of a
// scene a press counts from (the opening takes one from its 21st frame).
constexpr uint32_t kSkipButton = 0x8000;
constexpr int32_t kFirstSkipFrame = 22;
constexpr int32_t kSkipEvery = 8;
// How near a fighter walks before it strikes: well within a jab's reach (the
// hand reaches about 0.8 ahead of the root, and the opponent's body is 0.35
// wide about its own).
constexpr float kStrikeDistance = 1.1f;
// How near side 2 comes before its one jab of the knock-out round: within
// its reach, a little farther out than side 1 strikes from.
constexpr float kAnswerDistance = 1.25f;
// How long the fighters step apart in the clock round before they hold
// their guard.
constexpr int32_t kApartFrames = 30;
// A press cycle: the button held kPressFrames frames, then let go, the cycle
// lasting this many frames (a jab's clip plays in 16).
constexpr Range kPressCycle = {18, 22};

// A press of the skip button now and then, once the scene has run a moment.
uint32_t SkipPress(int32_t stateFrames) {
    const int32_t n = stateFrames - kFirstSkipFrame;
    return n >= 0 && n % kSkipEvery == 0 ? kSkipButton : 0;
}

}  // namespace

BoutScript::BoutScript(uint32_t seed) : rng_(seed) {}

uint32_t BoutScript::Press(Side& side, uint32_t button) {
    if (side.cycle == 0)
        side.cycle = kPressCycle.least + static_cast<uint32_t>(rng_() % (kPressCycle.most - kPressCycle.least + 1));
    const uint32_t at = side.pressFrames;
    if (++side.pressFrames >= side.cycle) {
        side.pressFrames = 0;
        side.cycle = 0;
    }
    return at < kPressFrames ? button : 0;
}

void BoutScript::Next(const View& view, uint32_t words[2]) {
    words[0] = words[1] = 0;
    if (view.sceneState != lastState_) {
        lastState_ = view.sceneState;
        for (Side& s : sides_) s = Side{};
    }
    if (view.sceneState == game::flow::kSceneStateBoutOpening ||
        view.sceneState == game::flow::kSceneStateFighterEntrance) {
        words[0] = SkipPress(view.stateFrames);
        return;
    }
    if (view.sceneState != game::flow::kSceneStateFight) return;
    const bool inReach = view.distance < kStrikeDistance;
    Side& attacker = sides_[0];
    Side& other = sides_[1];
    if (view.roundsDecided == 0) {
        // The clock round: one landed jab, then apart and on guard.
        const bool landed = view.life[1] < view.mostLife;
        if (!landed) {
            words[0] = inReach ? Press(attacker, fixture::kButtonJab) : Stick(fixture::kStickForward);
            words[1] = Stick(fixture::kStickForward);
            return;
        }
        for (int i = 0; i < 2; ++i) {
            Side& s = sides_[i];
            words[i] = s.apartFrames++ < kApartFrames ? Stick(fixture::kStickBack) : Stick(fixture::kStickDown);
        }
        return;
    }
    // A round a life runs out in: side 2 comes in first and lands a jab of
    // its own while side 1 waits; then side 1 presses on until the life is
    // gone, side 2 standing its ground.
    if (!other.answered) {
        words[1] = view.distance < kAnswerDistance ? Press(other, fixture::kButtonJab) : Stick(fixture::kStickForward);
        if (words[1] == 0 && other.cycle == 0) other.answered = true;
        return;
    }
    words[0] = inReach ? Press(attacker, fixture::kButtonJab) : Stick(fixture::kStickForward);
}

bool SetUpFightScripts() {
    using namespace game::effects;
    const uint32_t stackBytes = sizeof(ScriptRing) + 2 * kScriptStackSlots;
    const uint32_t argsBytes = 2 * kScriptArgCount + 2;
    const uint32_t bytes = stackBytes + argsBytes + 4 * fixture::kNativeCount;
    const guest::GuestAddress at = game::platform::OperatorNew(bytes);
    if (at == 0) return false;
    std::memset(guest::HostPtr(at), 0, bytes);
    const guest::GuestAddress args = at + stackBytes;
    const guest::GuestAddress natives = args + argsBytes;
    for (uint32_t k = 0; k < fixture::kNativeCount; ++k)
        guest::Store32(natives + 4 * k, fixture::kScriptNativeRoutines[k]);
    g_scriptImageData = {at, args, natives, fixture::kNativeCount};
    // The pose build's channel list, which the image loader leaves empty: the
    // fixture names one entry, the turn channel only the lancer's jab clip
    // marks (every other clip's walk ends at the list's first entry).
    game::fight::g_poseImageData.hierarchicalChannels[fixture::kLancerTurnChannel] = fixture::kLancerTurnChannelType;
    InitScriptStack();
    return true;
}

}  // namespace matchrun
