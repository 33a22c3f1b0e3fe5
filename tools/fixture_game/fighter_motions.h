// What a fixture fighter's files carry of motion: the motion-bank block and
// the clip bank of its second data file, the motion scripts those motions
// run, the hit data of its attacks, the reaction table of the shared fight
// data, and the body and attack shapes of its character and part files. All
// of it is made up for the fixture game: a handful of moves, a few bones, and
// numbers chosen so that two fighters walk in, strike, guard, are hit, fall
// and get up.
//
// fighter_files.cpp places the pieces where the loaders read them; the
// numbers the pieces share with the game's routines (motion numbers, the
// script natives, the pad bits the scripts test) are named here once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fixture_game/bytes.h"

namespace fixture {

// ---- the moves -------------------------------------------------------------------------------

// The motion numbers of bank 0 (a motion id is bank << 12 plus the entry). The
// round starts slot 0 on motion 0; a reaction puts slot 0 back on motion 0
// (or 1 when the fighter is low) and plays the reaction on slot 1.
enum Move : int16_t {
    kMoveStand = 0,        // standing, waiting for input
    kMoveGuard = 1,        // held guard: a guardable strike is blocked
    kMoveWalkForward = 2,  // a step toward the opponent
    kMoveWalkBack = 3,     // a step away
    kMoveJab = 4,          // a quick hand strike
    kMoveKick = 5,         // a slower, longer foot strike that knocks down
    kMoveHitReaction = 6,  // slot 1: the flinch of a jab that landed
    kMoveFall = 7,         // slot 1: knocked down by a kick
    kMoveGetUp = 8,        // slot 1: back on the feet after a fall
    kMoveJump = 9,         // a hop straight up
    kMoveBlock = 10,       // slot 1: the stagger of a strike the guard blocked
    kMoveCount = 11,
};

// The clips of the clip bank, one per move that has its own (the guard and the
// jump reuse the stand's clip at other rates).
enum Clip : int16_t {
    kClipStand = 0,
    kClipWalkForward = 1,
    kClipWalkBack = 2,
    kClipJab = 3,
    kClipKick = 4,
    kClipGuard = 5,
    kClipHitReaction = 6,
    kClipFall = 7,
    kClipGetUp = 8,
    kClipCount = 9,
};

// The pad bits the motion scripts test. The stick field of a pad word is bits
// 18..21; the scripts read it as the fighter's raw direction mask (condition
// 1), the buttons as the frame's presses (condition 4). The buttons are the
// pad records' own bits, as a pad gives them: the jab is the X button (0x0200)
// and the kick the Y button (0x0100).
inline constexpr uint32_t kStickForward = 0x1;  // stick field bit 0: toward the opponent
inline constexpr uint32_t kStickBack = 0x2;     // stick field bit 1: away from the opponent
inline constexpr uint32_t kStickDown = 0x4;     // stick field bit 2 (the pad records' down): guard
inline constexpr uint32_t kStickUp = 0x8;       // stick field bit 3 (the pad records' up): jump
inline constexpr uint32_t kStickShift = 18;
inline constexpr uint32_t kButtonJab = 0x0200;
inline constexpr uint32_t kButtonKick = 0x0100;

// A computer-played fighter (control kind 1) writes the game's own pad word
// bits: the keypad directions in bits 10..13, fighter-relative (0x0400 toward
// the opponent, 0x0800 away, 0x1000 down, 0x2000 up), and the buttons 0x0200
// and 0x0100; its guard is the button 0x0040, which the game's button word
// holds as bit 3. Its scripts read the directions and buttons as the frame's
// presses (condition 4) and the guard as held in the button word (condition
// 5); a player's pad words never carry bits 10 and 11 of the script's words,
// and a player's fighter never reads these rules.
inline constexpr uint32_t kComputerForward = 0x0400;
inline constexpr uint32_t kComputerBack = 0x0800;
inline constexpr uint32_t kComputerUp = 0x2000;
inline constexpr uint32_t kComputerJab = 0x0200;
inline constexpr uint32_t kComputerKick = 0x0100;
inline constexpr uint32_t kComputerGuardButton = 0x0008;  // in the game's button word

// ---- the script natives ------------------------------------------------------------------------

// The native table the motion scripts call by number: each native takes the
// fighter, the word count and the argument words (the first word of a command
// or a condition record is its number). The table holds the routines' guest
// addresses in this order.
enum ScriptNative : uint8_t {
    kNativeCommand = 0,        // runs a motion command record
    kNativeCondition = 1,      // answers a condition record
    kNativeSwitchMotion = 2,   // switches the current slot to a motion
    kNativeStopMotion = 3,     // ends the current slot's motion
    kNativeAddEvent = 4,       // adds a timed entry (a frame, then a command record) to the current slot
    kNativeClearVariable = 5,  // clears a byte variable by number
    // The slots' queues, follow-ups, switches and stops by slot
    // (body_moves.cpp uses them).
    kNativeClearQueued = 6,           // clears the current slot's queued motion
    kNativeSaveQueued = 7,            // keeps the current slot's queued motion aside
    kNativeRestoreQueued = 8,         // puts the kept queued motion back
    kNativeAltFollowUp = 9,           // an alternative follow-up (its number, the motion) of the current slot
    kNativeSlot0AltFollowUp = 10,     // ... of slot 0
    kNativeSlot1AltFollowUp = 11,     // ... of slot 1
    kNativeOtherAltFollowUp = 12,     // ... of the other slot
    kNativeSwitchSlotZero = 13,       // switches slot 0 to a motion
    kNativeSwitchSlotOne = 14,        // switches slot 1 to a motion
    kNativeSwitchOtherSlot = 15,      // switches the other slot to a motion
    kNativeRunScriptNow = 16,         // runs a motion's script at once
    kNativeQueueScriptSwitches = 17,  // runs a motion's script with its switches queued
    kNativeStopSlotZero = 18,         // ends slot 0's motion (at a frame, when one is given)
    kNativeStopSlotOne = 19,          // ends slot 1's motion
    kNativeStopOtherSlot = 20,        // ends the other slot's motion
    kNativeStartQueued = 21,          // starts the current slot's queued motion
    kNativeSetFloatPair = 22,         // eases one of the fighter's float pairs to a value
    kNativeSetShortVariable = 23,     // sets a short variable by number to a value
    kNativeSetByteVariable = 24,      // sets a byte variable by number
    kNativeCount = 25,
};
inline constexpr uint32_t kScriptNativeRoutines[kNativeCount] = {
    0x820E25E8,                                      // the motion command runner
    0x820E5158,                                      // the condition evaluator
    0x821BF7B0,                                      // the motion switch of the current slot
    0x821C1700,                                      // the motion stop of the current slot
    0x821BE1E0,                                      // the timed entry of the current slot
    0x821BFAC0,                                      // the byte variable clear
    0x821BE010, 0x821BE030, 0x821BE070,              // the queued motion: clear, keep, put back
    0x821BE0B0, 0x821BE0D8, 0x821BE0F8, 0x821BE118,  // the alternative follow-ups
    0x821BF7D8, 0x821BF800, 0x821BF828,              // the switches of slot 0, slot 1, the other
    0x821BF850, 0x821BF8A8,                          // a motion's script now, with queued switches
    0x821C1718, 0x821C1730, 0x821C1748,              // the stops of slot 0, slot 1, the other
    0x821C2040,                                      // the queued motion's start
    0x821BE420,                                      // a float pair eased
    0x821BE368, 0x821BFA90,                          // a short variable set, a byte variable set
};
// The table as the image holds it: big-endian routine addresses.
Bytes BuildScriptNativeTable();

// ---- the shapes --------------------------------------------------------------------------------

// Contact-list part ids: the body's hit parts lie below 19, the strikes'
// parts at 21 (hand) and 23 (foot), whose bits the attacks' part masks name.
inline constexpr int kPartTorso = 0;
inline constexpr int kPartHead = 2;
inline constexpr int kPartHand = 21;
inline constexpr int kPartFoot = 23;

// The class table of the fighters' sphere shapes (the only kind the fixture's
// shape lists hold), as the image carries it at its class address: the
// routines a sphere's slots name, in slot order (destroy, place in the world,
// test a contact, push depth, prepare for a pass). Without it the contact
// pass and the push spheres call nothing and no strike ever touches.
inline constexpr uint32_t kSphereShapeClassAddress = 0x8200BDCC;
inline constexpr uint32_t kSphereShapeClassSlots[5] = {
    0x8215C2C0,  // destroy
    0x8215C080,  // the world centre from the shape's bone
    0x8215C0C0,  // the contact test against another shape
    0x8215C138,  // the push depth against another sphere
    0x8215C1C0,  // the preparation for a contact pass
};

// ---- the hit data --------------------------------------------------------------------------

// Entries of the reaction table (shared fight data entry 3) the attacks name.
enum ReactionRow : int16_t {
    kReactionFlinch = 0,     // a landed jab: the flinch; blocked: the guard holds
    kReactionKnockDown = 1,  // a landed kick: the fall
    kReactionRowCount = 2,
};

// One attack's numbers, as its hit data record carries them.
struct AttackPlan {
    Move move;
    uint64_t partMask;      // the attacker's parts that strike
    uint16_t contactFlags;  // 0x01 strikes a standing fighter, 0x08 a guard blocks it
    int16_t windowStart;    // frames of the move's clock while the strike is live
    int16_t windowEnd;
    int16_t damage;  // damage units taken by the fighter struck
    int16_t reactionRow;
    int16_t attackLevel = -1;  // the level of the tuning table (9 and up: a strike of the strike class); -1 none
};
// The attacks of character `character` (the jab, then the kick).
std::vector<AttackPlan> FighterAttacks(int character);

// ---- what the files carry ---------------------------------------------------------------------

struct FighterMoves {
    // Second data file entry 0: the motion-bank block, little-endian as the
    // file carries it (the loader converts it in place), with its entries,
    // scripts, hit data and action entries behind the header.
    Bytes motionBank;
    // Second data file entry 1: the clip bank, a motion collection whose
    // first word is the clip count.
    Bytes clipBank;
    // Character data file entry 1: the body's push spheres.
    Bytes bodyShapes;
    // Part data entry 2: the contact list, hit parts and strike parts.
    Bytes contactShapes;
    // One line per piece for CONTENTS.txt.
    std::vector<std::string> notes;
};

// The motion data of fixture character `character` (the characters differ in
// their pace and reach, not in their moves).
FighterMoves BuildFighterMoves(int character);

// ---- the shared motions --------------------------------------------------------------------------

// The motions of the shared motion block, whose entry 0 is a motion-bank block
// (big-endian, as the image holds it) and entry 1 the clip bank its motions
// play from (a fighter's clip bank 2). A round's preparation puts entry 0 in
// place of each fighter's banks and starts motion 0 on both slots; a fighter
// loaded while a match is prepared starts motion 4096 from it; the round
// result's poses ask for 4096 (the winner, with its start pose) and 8192 (the
// other side). Each clip plays once (the stance loops) and each script ends
// in the stance.
inline constexpr int16_t kSharedStanceMotion = 0x0000;    // bank 0: the preparation's ready stance, looping
inline constexpr int16_t kSharedEntranceMotion = 0x1000;  // bank 1: the entrance and the winner's pose: a bow
inline constexpr int16_t kSharedBeatenMotion = 0x2000;    // bank 2: the pose without a start pose: a slump
// The clips of the shared clip bank.
enum SharedClip : int16_t {
    kSharedClipStance = 0,
    kSharedClipBow = 1,
    kSharedClipSlump = 2,
    kSharedClipCount = 3,
};
// The clip bank a motion entry's clip word names in its top bits: the shared
// clip bank is a fighter's clip bank 2.
inline constexpr int16_t kSharedClipBankBits = 0x2000;

struct SharedMotions {
    Bytes motionBank;  // entry 0: the motion-bank block, big-endian, offsets from its start
    Bytes clipBank;    // entry 1: the shared clip bank
    std::vector<std::string> notes;
};
SharedMotions BuildSharedMotions();

// A clip bank of one clip that holds still (the banks the fight's shared
// data gives every colour).
Bytes StillClipBank();

// Shared fight data entry 3: a word, then the reaction rows the hit data names
// (three groups of eight motion numbers by column: struck, struck upside
// down, blocked). Big-endian.
Bytes BuildReactionTable();

// A float of the game image the moves' command words are scaled by, by role.
struct ImageFloat {
    uint32_t address;
    float value;
    const char* role;
};
// The image floats the moves rely on: the two command constants the walk's
// and the jump's words are made for (the angle of a direction word, constant
// 8, and the length of a speed word, constant 14; both addresses are read
// under other roles too), the factor from radians to game angles the
// fighters' bearings are measured with, and the pair's distance limit. The
// values are the fixture's.
std::vector<ImageFloat> MotionImageFloats();

// The image tables a landed strike's damage is scaled by: the factor by the
// count of the fighter's state (eight entries) and the second factor by the
// fighter's contact table (six entries). The fixture's are all 1: a strike
// takes the damage its hit data gives.
inline constexpr uint32_t kStateCountFactorsAddress = 0x8252CF00;
inline constexpr int kStateCountFactors = 8;
inline constexpr uint32_t kContactTableFactorsAddress = 0x8252CF20;
inline constexpr int kContactTableFactors = 6;

}  // namespace fixture
