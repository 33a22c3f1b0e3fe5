// The fight's scripted pads: a fixed plan of what each side does (walk in,
// strike, guard, step back, jump), whose step lengths are drawn from a seed so
// that runs of one seed press the same words on the same frames. Side 1's
// plan comes forward and strikes, side 2's waits on its guard and answers;
// each opens with one of its held acts (walk in, guard, step back) chosen by
// the seed, so that neighbouring seeds part from the first frame; the
// second plan ends with a long walk that takes both fighters to side 2's
// wall. The
// words are pad words as the network pads take them: the stick field in bits
// 18..21 and the buttons in the low bits, as the fixture fighters' motion
// scripts read them (tools/fixture_game/fighter_motions.h).
//
// The fighters' motion scripts call the game's routines through a native table
// the interpreter finds in one host-side place; SetUpFightScripts fills it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace matchrun {

class FightScript {
public:
    explicit FightScript(uint32_t seed);
    // The words of the next frame for both fighters.
    void Next(uint32_t words[2]);

    // What a side does for a stretch of frames.
    // At the end of the second time round its plan, side 2 backs away to the
    // stage's wall while side 1 chases it there (kRetreat, kChase: long held
    // walks of a fixed length).
    enum class Act : uint8_t { kWait, kWalkIn, kJab, kKick, kGuard, kStepBack, kJump, kChase, kRetreat };
    // The act a side is in (for the summary and the tests).
    Act Current(int side) const { return sides_[side].plan[sides_[side].at].act; }

private:
    struct Step {
        Act act;
        uint32_t frames;
    };
    struct Side {
        std::vector<Act> order;
        std::vector<Step> plan;
        size_t at = 0;
        uint32_t done = 0;
        Act wallWalk = Act::kWait;  // the side's walk to the wall
        uint32_t rounds = 0;        // times a plan was drawn for the side
    };
    void Plan(Side& side);
    static uint32_t Word(Act act, uint32_t frame);

    std::mt19937 rng_;
    Side sides_[2];
};

// Fills the script interpreter's host-side place: an operand stack and an
// argument array from the game's heap, and the native table the fixture
// fighters' scripts call (tools/fixture_game/fighter_motions.h). Run once the
// game's start-up has set up its heap and the fighters' motion banks are
// loaded ones, before the fighters' motions start: with the placeholder banks
// of a world without fighter files the scripts' offsets name whatever bytes
// lie there. False when the heap has no room.
bool SetUpFightScripts();

}  // namespace matchrun
