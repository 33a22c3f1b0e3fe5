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
// the interpreter finds in one host-side place; SetUpFightScripts fills it,
// and names the one entry of the pose build's channel list the fixture uses.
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
    // Side 1's skip press, newly pressed this frame: once a match has its
    // outcome, the player skips the wait on the result screen after a moment.
    static uint32_t SkipPress(int32_t sceneState, int32_t stateFrames, int32_t outcome);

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

// The bout's pads: what two players do through a bout, by what the screen
// shows them (the scene state, the rounds decided, how far apart the fighters
// stand and how much life each has left). In the opening and the entrance
// side 1 presses the skip button now and then (the game lets a player skip
// them once they have run a moment); in the fight:
// - the first round is the one the clock ends: both walk in, side 1 striking
//   once in reach until it has landed a jab; then both step apart and hold
//   their guard until the time is up, side 1 ahead on life;
// - every later round ends by a life run out: side 2 walks in and lands one
//   jab of its own while side 1 waits, then side 1 walks in and jabs at its
//   opponent in reach until the opponent's life is gone.
// The words are pad words as the plain fight's script makes them; the press
// rhythm (how long between presses) is drawn from the seed, so runs of one
// seed press the same words on the same frames.
class BoutScript {
public:
    explicit BoutScript(uint32_t seed);
    struct View {
        int32_t sceneState = 0;
        int32_t stateFrames = 0;
        uint32_t roundsDecided = 0;
        float distance = 0.0f;   // between the fighters
        float life[2] = {0, 0};  // each fighter's
        float mostLife = 0.0f;   // the life each starts a round with
    };
    // The words of the next frame for both fighters.
    void Next(const View& view, uint32_t words[2]);

private:
    struct Side {
        uint32_t pressFrames = 0;  // frames into the current press cycle
        uint32_t cycle = 0;        // frames a press cycle lasts
        bool answered = false;     // side 2 has answered in this round
        int32_t apartFrames = 0;   // frames stepped apart in the clock round
    };
    uint32_t Press(Side& side, uint32_t button);

    std::mt19937 rng_;
    Side sides_[2];
    int32_t lastState_ = -1;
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
