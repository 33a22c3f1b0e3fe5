#include "programs/matchrun/fight_script.h"

#include <algorithm>
#include <cstring>

#include "game/effects/fighters/fighter_script.h"
#include "game/platform/memory.h"
#include "guest/kit.h"
#include "tools/fixture_game/fighter_motions.h"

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
    InitScriptStack();
    return true;
}

}  // namespace matchrun
