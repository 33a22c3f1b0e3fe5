// The fixture fighters' motion data. Every number here is ours: the clips are
// a few sine curves on four channels, the scripts a few rules each, the hit
// data two strikes.
#include "tools/fixture_game/fighter_motions.h"

#include <cmath>
#include <cstring>

#include "game/fight/motion/motion.h"
#include "tests/support/motion_encoder.h"
#include "tools/fixture_game/body_moves.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/camera_shot_rules.h"
#include "tools/fixture_game/bout_move_rules.h"
#include "tools/fixture_game/lancer_move_rules.h"
#include "tools/fixture_game/mode_move_rules.h"
#include "tools/fixture_game/push_shapes.h"
#include "tools/fixture_game/move_effects.h"
#include "tools/fixture_game/spawned_data.h"
#include "tools/fixture_game/trail_data.h"

namespace fixture {

namespace {

// ---- byte writers ------------------------------------------------------------------------------

// The motion-bank block is carried little-endian; the shapes, the clips, the
// scripts' operands and the reaction table big-endian.
void PutLe(Bytes& out, size_t at, uint64_t v, int bytes) {
    if (out.size() < at + bytes) out.resize(at + bytes, 0);
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(Bytes& out, size_t at, int32_t v) { PutLe(out, at, static_cast<uint16_t>(v), 2); }
void PutLe32(Bytes& out, size_t at, uint32_t v) { PutLe(out, at, v, 4); }
void PutLeFloat(Bytes& out, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLe32(out, at, bits);
}

void AppendBe16(Bytes& out, int32_t v) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void AppendBe32(Bytes& out, uint32_t v) {
    AppendBe16(out, static_cast<int32_t>(v >> 16));
    AppendBe16(out, static_cast<int32_t>(v & 0xFFFF));
}
void AppendBeFloat(Bytes& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    AppendBe32(out, bits);
}

// ---- the motion scripts ------------------------------------------------------------------------

// Operations of the script interpreter the fixture's scripts use.
constexpr uint8_t kOpEnterFrame = 1;
constexpr uint8_t kOpEnd = 2;
constexpr uint8_t kOpConstant = 9;
constexpr uint8_t kOpNative = 37;
constexpr uint8_t kOpJumpIfZero = 40;
constexpr uint8_t kOpJumpIfNotZero = 41;
constexpr uint8_t kPushFlag = 0x80;

// Condition numbers the scripts ask.
constexpr int16_t kCondDirectionMask = 1;  // the raw stick field AND a mask
constexpr int16_t kCondPressed = 4;        // the frame's presses AND a mask
constexpr int16_t kCondSlotEnded = 9;      // the slot's clock reached its end
constexpr int16_t kCondStarting = 16;      // the slot's start script is running
constexpr int16_t kCondOtherSlot = 18;     // the other slot plays a motion
constexpr int16_t kCondLeaving = 84;       // the slot's exit script is running
constexpr int16_t kCondButtonsHeld = 5;    // the game's button word AND a mask (two words: held now)
constexpr int16_t kCondComputer = 62;      // the fighter's control kind is 1: played by the computer
constexpr int16_t kCondGameMode = 92;      // the game mode is the word's

// A cause of the combined reaction flag (byte variable 14, the OR of 15..20,
// 45 and 65): clearing it makes the flag their OR again.
constexpr int16_t kReactionCauseVariable = 16;

// The image's sixteen command constants (a fixture value each where the moves
// rely on one).
constexpr uint32_t kCommandConstantBase = 0x8200091C;

// The image's factor from radians to game angles, and the distance past which
// the pair step pulls the fighters together.
constexpr uint32_t kRadiansToAngleAddress = 0x820007C4;
constexpr uint32_t kPairDistanceLimitAddress = 0x8252CF4C;
// The lower bound of a wrapped turn angle: below it a wrap adds a turn.
constexpr uint32_t kWrapLowerBoundAddress = 0x82003E48;

// Command numbers the scripts run.
constexpr int16_t kCmdSetVelocity = 4;   // direction, speed (scaled by the image's command constants 8 and 14)
constexpr int16_t kCmdSetRise = 5;       // vertical speed (scaled by constant 14)
constexpr int16_t kCmdClearPlanar = 7;   // the planar motion velocity to zero
constexpr int16_t kCmdTakeDamage = 36;   // the damage a landed strike left pending: all of it, or a percent
constexpr int16_t kCmdTurnFactor = 11;   // how much of the bearing to the opponent a frame turns (a half float)
constexpr int16_t kCmdPlaySound = 2002;  // an effect sound by its number

using Words = std::vector<int16_t>;

// The turn toward the opponent of the moves on their feet: half the bearing a
// frame. The word is a half float scaled by the image's command constant 15
// (a hundredth, as effect_files gives it): 50.0 there is a factor of 0.5.
constexpr int16_t kTurnHalfWord = 0x3800;
const Words kFaceOpponent = {kCmdTurnFactor, kTurnHalfWord};

// A small assembler: rules of "when this condition answers (or does not
// answer) non-zero, do these natives, then maybe end".
class Script {
public:
    // Runs the natives whatever the conditions.
    Script& Always(uint8_t native, const Words& words) {
        Call(native, words, false);
        return *this;
    }
    // When the condition holds (or, with `negate`, does not), runs the
    // natives; with `end` the script ends there.
    Script& When(const Words& condition, std::vector<std::pair<uint8_t, Words>> natives, bool end = true,
                 bool negate = false) {
        Call(kNativeCondition, condition, true);
        const size_t jump = bytes_.size();
        Op3(negate ? kOpJumpIfNotZero : kOpJumpIfZero, 0);
        for (const auto& [native, words] : natives) Call(native, words, false);
        if (end) bytes_.push_back(kOpEnd);
        const size_t target = bytes_.size();
        bytes_[jump + 1] = static_cast<uint8_t>(target >> 8);
        bytes_[jump + 2] = static_cast<uint8_t>(target);
        return *this;
    }
    Script& Switch(const Words& condition, Move move, bool negate = false) {
        return When(condition, {{kNativeSwitchMotion, {move}}}, true, negate);
    }
    // When the condition holds, the rules `body` adds; then on with the rest.
    template <class Body>
    Script& If(const Words& condition, Body body) {
        Call(kNativeCondition, condition, true);
        const size_t jump = bytes_.size();
        Op3(kOpJumpIfZero, 0);
        body(*this);
        const size_t target = bytes_.size();
        bytes_[jump + 1] = static_cast<uint8_t>(target >> 8);
        bytes_[jump + 2] = static_cast<uint8_t>(target);
        return *this;
    }
    // Opens a frame of `locals` locals for the rest of the script (the
    // interpreter leaves it when the script ends).
    Script& Frame(int16_t locals) {
        Op3(kOpEnterFrame, static_cast<uint16_t>(locals));
        return *this;
    }
    // Ends the script here.
    Script& End() {
        bytes_.push_back(kOpEnd);
        return *this;
    }
    Bytes Finish() {
        bytes_.push_back(kOpEnd);
        return bytes_;
    }

private:
    void Op3(uint8_t op, uint32_t k) {
        bytes_.push_back(op);
        bytes_.push_back(static_cast<uint8_t>(k >> 8));
        bytes_.push_back(static_cast<uint8_t>(k));
    }
    // Pushes the words (the first becomes argument 0) and calls the native;
    // `keep` pushes its answer for the jump that follows.
    void Call(uint8_t native, const Words& words, bool keep) {
        for (int16_t w : words) Op3(kOpConstant | kPushFlag, static_cast<uint16_t>(w));
        Op3(keep ? (kOpNative | kPushFlag) : kOpNative, (uint32_t{native} << 8) | static_cast<uint32_t>(words.size()));
    }

    Bytes bytes_;
};

// The command of the fixture's effect `name` (effect_files: the effects the
// motion events name).
Words EffectCommand(const char* name) {
    for (const FixtureEffect& e : FixtureEffects())
        if (std::strcmp(e.name, name) == 0) {
            Words w = {e.command};
            for (uint16_t a : e.args) w.push_back(static_cast<int16_t>(a));
            return w;
        }
    return {0};  // no effect of that name: command 0 does nothing
}

// The command that plays the fight's effect sound `role` (fight_sounds: the
// effect sounds by number).
Words SoundCommand(const char* role) {
    const std::vector<FightSound> sounds = FightEffectSounds();
    for (size_t n = 0; n < sounds.size(); ++n)
        if (std::strcmp(sounds[n].role, role) == 0) return {kCmdPlaySound, static_cast<int16_t>(n)};
    return {0};
}

// The move's timed entries, added to its slot while its start script runs:
// each a frame of the move's clock and the command then run.
using Timed = std::vector<std::pair<int16_t, Words>>;
Script& Events(Script& s, const Timed& timed) {
    std::vector<std::pair<uint8_t, Words>> natives;
    for (const auto& [frame, command] : timed) {
        Words w = {frame};
        w.insert(w.end(), command.begin(), command.end());
        natives.push_back({kNativeAddEvent, w});
    }
    return s.When({kCondStarting}, natives, false);
}

Words Stick(uint32_t mask) { return {kCondDirectionMask, static_cast<int16_t>(mask)}; }
Words Pressed(uint32_t mask) { return {kCondPressed, static_cast<int16_t>(mask)}; }
const Words kEnded = {kCondSlotEnded};

// The rules every standing move shares: strikes on a press.
Script& Strikes(Script& s) { return s.Switch(Pressed(kButtonJab), kMoveJab).Switch(Pressed(kButtonKick), kMoveKick); }

// The fighter is played by the computer (control kind 1).
const Words kComputerPlayed = {kCondComputer};
// What a computer-played fighter does from its stand (and from a walk): its
// strikes, guard and jump on the game's own pad bits, and a walk cycle toward
// or away from the opponent on each press of a direction.
Script& ComputerRules(Script& s) {
    return s.Switch(Pressed(kComputerJab), kMoveJab)
        .Switch(Pressed(kComputerKick), kMoveKick)
        .Switch({kCondButtonsHeld, static_cast<int16_t>(kComputerGuardButton)}, kMoveGuard)
        .Switch(Pressed(kComputerUp), kMoveJump)
        .Switch(Pressed(kComputerForward), kMoveWalkForward)
        .Switch(Pressed(kComputerBack), kMoveWalkBack);
}

struct Pace {
    int16_t walkSpeed;  // command words of the walk's speed
    float reach;        // how far ahead of the root the strikes reach
};

Pace PaceOf(int character) {
    const int c = character < 0 ? -character : character;
    return {static_cast<int16_t>(3 + c % 2), 0.75f + 0.05f * static_cast<float>(c % 3)};
}

Bytes MoveScript(Move move, const Pace& pace, int character) {
    Script s;
    if (character == kLancerCharacter) s.Frame(kLancerScriptLocals);
    // A motion's script runs again when the motion ends (its exit): the
    // fixture's moves do nothing then.
    s.When({kCondLeaving}, {});
    // The move's trails (trail_data.h), spawned objects (spawned_data.h) and
    // dust and point commands (move_effects.h).
    for (const Timed& extra : {trails::MoveTrails(move), spawned::MoveObjects(move), moves::MoveEffectCommands(move)})
        if (!extra.empty()) Events(s, extra);
    for (const Words& condition : moves::MoveProbedConditions(move)) s.When(condition, {}, false);
    for (const BodyMoveRule& r : LancerMoveRulesOf(character, move)) s.When(r.condition, r.natives, r.end, r.negate);
    for (const std::vector<ModeMoveRules>& set : {ModeMoveRulesOf(move), CameraShotRulesOf(move)})
        for (const ModeMoveRules& m : set)
            s.If({kCondGameMode, m.gameMode}, [&m](Script& c) {
                for (const BodyMoveRule& r : m.rules) c.When(r.condition, r.natives, r.end);
            });
    for (const BoutMoveRules& b : BoutMoveRulesOf(character, move))
        s.If({kCondGameMode, b.gameMode}, [&b](Script& c) {
            for (const BodyMoveRule& r : b.rules) c.When(r.condition, r.natives, r.end, r.negate);
            if (b.press.empty()) return;
            c.If(b.press, [&b](Script& p) {
                for (const BodyMoveRule& r : b.onPress) p.When(r.condition, r.natives, r.end, r.negate);
            });
        });
    for (const BodyMoveRule& r : BodyMoveRules(move)) s.When(r.condition, r.natives, r.end);
    switch (move) {
        case kMoveStand:
            // Stands still, turned toward the opponent; while a reaction plays
            // on the other slot it waits.
            s.Always(kNativeCommand, {kCmdClearPlanar});
            s.Always(kNativeCommand, kFaceOpponent);
            s.When({kCondOtherSlot}, {});
            s.If(kComputerPlayed, [](Script& c) { ComputerRules(c).Switch(kEnded, kMoveStand).End(); });
            Strikes(s)
                .Switch(Stick(kStickDown), kMoveGuard)
                .Switch(Stick(kStickUp), kMoveJump)
                .Switch(Stick(kStickForward), kMoveWalkForward)
                .Switch(Stick(kStickBack), kMoveWalkBack)
                .Switch(kEnded, kMoveStand);
            break;
        case kMoveGuard:
            // Holds while the stick is held down. The guard's byte variable
            // is set by the move's start and the fighter's update clears it
            // every frame, so the guard starts again every frame it is held.
            s.Always(kNativeCommand, {kCmdClearPlanar});
            s.Always(kNativeCommand, kFaceOpponent);
            s.When({kCondOtherSlot}, {});
            s.When({kCondStarting}, {});
            // A computer-played fighter guards while its guard button is held.
            s.If(kComputerPlayed, [](Script& c) {
                c.Switch({kCondButtonsHeld, static_cast<int16_t>(kComputerGuardButton)}, kMoveStand, true)
                    .Always(kNativeSwitchMotion, {kMoveGuard})
                    .End();
            });
            s.Switch(Stick(kStickDown), kMoveStand, true);
            s.Always(kNativeSwitchMotion, {kMoveGuard});
            break;
        case kMoveWalkForward:
        case kMoveWalkBack: {
            const bool forward = move == kMoveWalkForward;
            Events(s, {{0, SoundCommand("step")}, {12, SoundCommand("step")}});
            s.Always(kNativeCommand, kFaceOpponent);
            s.When({kCondOtherSlot}, {{kNativeCommand, {kCmdClearPlanar}}});
            const Words velocity = {kCmdSetVelocity, 0,
                                    static_cast<int16_t>(forward ? pace.walkSpeed : -pace.walkSpeed)};
            // A computer-played fighter walks one cycle a press (its
            // directions reach the fighter as presses), then stands.
            s.If(kComputerPlayed, [&velocity](Script& c) {
                ComputerRules(c).Always(kNativeCommand, velocity).Switch(kEnded, kMoveStand).End();
            });
            Strikes(s).Switch(Stick(forward ? kStickForward : kStickBack), kMoveStand, true);
            s.Always(kNativeCommand, velocity);
            s.Switch(kEnded, move);
            break;
        }
        case kMoveJab:
        case kMoveKick: {
            // The strike itself is the hit data's window; the script plants
            // the feet, swings with a sound, sparks at the window's opening
            // and stands again at the end.
            const AttackPlan a = FighterAttacks(0)[move == kMoveJab ? 0 : 1];
            Events(s, {{1, SoundCommand(move == kMoveJab ? "light swing" : "heavy swing")},
                       {a.windowStart,
                        EffectCommand(move == kMoveJab ? "hit sparks at the hands" : "kick sparks at the feet")}});
            s.Always(kNativeCommand, {kCmdClearPlanar});
            s.Switch(kEnded, kMoveStand);
            break;
        }
        case kMoveJump:
            // Rises at once, falls from frame 8, lands at frame 16: timed
            // entries of the slot, added while the start script runs.
            s.When({kCondStarting},
                   {{kNativeCommand, {kCmdSetRise, 4}},
                    {kNativeAddEvent, {8, kCmdSetRise, -4}},
                    {kNativeAddEvent, {16, kCmdSetRise, 0}}},
                   false);
            Events(s, {{16, SoundCommand("landing")}, {16, EffectCommand("dust at the feet")}});
            s.Switch(kEnded, kMoveStand);
            break;
        case kMoveHitReaction:
        case kMoveBlock:
        case kMoveGetUp:
            // Slot 1: the reaction ends its slot, and slot 0's stand takes over.
            // A flinch takes the landed strike's damage as it starts.
            if (move == kMoveHitReaction) Events(s, {{0, SoundCommand("light hit")}, {0, {kCmdTakeDamage}}});
            if (move == kMoveBlock)
                Events(s, {{0, SoundCommand("guard")}, {0, EffectCommand("guard flash at the hands")}});
            if (move == kMoveGetUp) Events(s, {{0, SoundCommand("get-up")}, {6, EffectCommand("dust at the feet")}});
            // At its end the reaction is over: writing one of the combined
            // reaction flag's causes (none of which the fixture's moves set)
            // brings the flag, which the landed hit raised, back to 0.
            s.When(kEnded, {{kNativeClearVariable, {kReactionCauseVariable}}, {kNativeStopMotion, {}}});
            break;
        case kMoveFall:
            // Takes the kick's damage as it starts; down with a thud and a
            // shake at frame 20.
            Events(s, {{0, SoundCommand("heavy hit")},
                       {0, {kCmdTakeDamage}},
                       {20, SoundCommand("fall")},
                       {20, EffectCommand("heavy impact at the root with a shake")}});
            s.Switch(kEnded, kMoveGetUp);
            break;
        default:
            break;
    }
    return s.Finish();
}

// ---- the clips ---------------------------------------------------------------------------------

// Four channel entries: the root (x, y, z, heading), then three rotations
// (three angles each) for the spine, the striking arm and the striking leg.
constexpr int kClipValues = 13;
constexpr uint64_t kClipPresence = 0xF;
constexpr double kPi = 3.14159265358979323846;

struct ClipPlan {
    Clip clip;
    int frames;
    // Peak angles of the spine, the arm and the leg, and a root drop (values
    // as the clip stores them).
    int16_t spine, arm, leg, drop;
    bool once;  // a single swing out and back, rather than a loop
};

constexpr ClipPlan kClipPlans[kClipCount] = {
    {kClipStand, 32, 120, 0, 0, 0, false},           {kClipWalkForward, 24, 200, 300, 900, 20, false},
    {kClipWalkBack, 24, 200, -300, -700, 20, false}, {kClipJab, 16, 300, 2400, 0, 0, true},
    {kClipKick, 24, -400, 0, 3000, 0, true},         {kClipGuard, 16, 600, 1200, 0, 40, false},
    {kClipHitReaction, 16, -900, -600, 0, 30, true}, {kClipFall, 32, -3000, -900, 600, 900, true},
    {kClipGetUp, 24, 2400, 600, -600, -700, true},
};

Bytes EncodeClip(const ClipPlan& p) {
    guest::testing::MotionPlan plan;
    plan.presence = kClipPresence;
    // The guard is kept in the 18-symbol coding, the other clips in the 8-symbol one.
    if (p.clip == kClipGuard) plan.flags = game::fight::kMotionCoding18;
    for (int f = 0; f < p.frames; ++f) {
        const double phase = static_cast<double>(f) / (p.frames - 1);
        const double curve = p.once ? std::sin(kPi * phase) : std::sin(2.0 * kPi * phase);
        auto at = [&](int16_t peak) { return static_cast<int16_t>(std::lround(peak * curve)); };
        std::vector<int16_t> row(kClipValues, 0);
        row[1] = static_cast<int16_t>(-std::abs(at(p.drop)));  // the root: height
        row[4] = at(p.spine);                                  // spine about x
        row[7] = at(p.arm);                                    // arm about x
        row[10] = at(p.leg);                                   // leg about x
        plan.rows.push_back(row);
    }
    return guest::testing::EncodeMotion(plan);
}

// The lancer's jab clip: the jab's frames on the one turn channel of
// `kLancerTurnChannel` (angle, azimuth, elevation), the arm's swing as the angle.
Bytes EncodeLancerJabClip(const ClipPlan& p) {
    guest::testing::MotionPlan plan;
    plan.presence = uint64_t{1} << kLancerTurnChannel;
    for (int f = 0; f < p.frames; ++f) {
        const double curve = std::sin(kPi * static_cast<double>(f) / (p.frames - 1));
        const auto angle = static_cast<int16_t>(std::lround(p.arm * curve));
        plan.rows.push_back({angle, 4096, 2048});
    }
    return guest::testing::EncodeMotion(plan);
}

Bytes BuildClipBank(int character) {
    std::vector<Bytes> clips;
    for (const ClipPlan& p : kClipPlans)
        clips.push_back(character == kLancerCharacter && p.clip == kClipJab ? EncodeLancerJabClip(p) : EncodeClip(p));
    Bytes bank = guest::testing::BuildMotionBank(clips);
    // The collection's first word is its clip count (a clip past it plays clip 0).
    bank[0] = 0, bank[1] = 0, bank[2] = 0, bank[3] = static_cast<uint8_t>(clips.size());
    return bank;
}

int ClipFrames(Clip clip) {
    for (const ClipPlan& p : kClipPlans)
        if (p.clip == clip) return p.frames;
    return 1;
}

// ---- the motion entries ------------------------------------------------------------------------

struct MovePlan {
    Move move;
    Clip clip;
    float rate;        // the slot's clock per frame
    uint64_t setMask;  // byte variables set while the move plays
    int16_t action;    // the hit data record, -1 none
};

// Byte variable 1: the fighter holds its guard.
constexpr uint64_t kGuardVariable = uint64_t{1} << 1;

constexpr MovePlan kMovePlans[kMoveCount] = {
    {kMoveStand, kClipStand, 1.0f, 0, -1},
    {kMoveGuard, kClipGuard, 1.0f, kGuardVariable, -1},
    {kMoveWalkForward, kClipWalkForward, 1.0f, 0, -1},
    {kMoveWalkBack, kClipWalkBack, 1.0f, 0, -1},
    {kMoveJab, kClipJab, 1.0f, 0, 0},
    {kMoveKick, kClipKick, 1.0f, 0, 1},
    {kMoveHitReaction, kClipHitReaction, 1.0f, 0, -1},
    {kMoveFall, kClipFall, 1.0f, 0, -1},
    {kMoveGetUp, kClipGetUp, 1.0f, 0, -1},
    {kMoveJump, kClipStand, 2.0f, 0, -1},
    {kMoveBlock, kClipGuard, 1.0f, 0, -1},
};

// The block's layout: the header (four banks and the counts), then bank 0's
// entries, its hit data, its (empty) action entries and its scripts. Banks 1..3
// name bank 0's tables, so that every start pose of a bank plays the stand.
constexpr size_t kHeaderBytes = 720;  // 716 rounded up to 16
constexpr size_t kEntryBytes = 96;
constexpr size_t kActionBytes = 96;
constexpr size_t kBankBytes = 164;
constexpr int kBankCount = 4;

void PutEntry(Bytes& block, size_t at, const MovePlan& m, uint32_t scriptOffset) {
    // Track 0 plays the move's clip from its start to its end; track 1 none.
    PutLe16(block, at + 0x00, m.clip);
    PutLe16(block, at + 0x02, 0);
    PutLe16(block, at + 0x04, 0);  // 0: the clip's length
    block[at + 0x06] = 0;          // bone weight row
    block[at + 0x07] = 0;          // track mode
    PutLeFloat(block, at + 0x08, 1.0f);
    PutLeFloat(block, at + 0x0C, 1.0f);
    PutLe16(block, at + 0x10, -1);
    PutLe(block, at + 0x20, m.setMask, 8);
    PutLe(block, at + 0x28, 0, 8);
    PutLeFloat(block, at + 0x30, m.rate);
    PutLe32(block, at + 0x34, static_cast<uint32_t>(ClipFrames(m.clip) - 1));
    PutLe32(block, at + 0x50, scriptOffset);
    PutLe16(block, at + 0x58, m.action);
}

void PutAction(Bytes& block, size_t at, const AttackPlan& a) {
    PutLe(block, at + 0x00, a.partMask, 8);
    // The launch vectors: row 0 a small push straight back, the others row 0's.
    PutLe16(block, at + 0x08, 6);
    PutLe16(block, at + 0x0A, 0);
    PutLe16(block, at + 0x0C, 0);
    for (int v = 1; v < 7; ++v)
        for (int k = 0; k < 3; ++k) PutLe16(block, at + 0x08 + 6 * v + 2 * k, -32768);
    PutLe16(block, at + 0x32, a.contactFlags);
    PutLe16(block, at + 0x34, 1);  // the strike's level
    PutLe16(block, at + 0x36, a.windowStart);
    PutLe16(block, at + 0x38, a.windowEnd);
    PutLe16(block, at + 0x3A, a.damage);
    for (int k = 0; k < 5; ++k) PutLe16(block, at + 0x3C + 2 * k, 12);  // recovery frames by reaction
    PutLe16(block, at + 0x48, a.reactionRow);
    PutLe16(block, at + 0x4A, a.reactionRow);
    PutLe16(block, at + 0x4C, 12);
    PutLe16(block, at + 0x4E, a.attackLevel);  // the attack level of the tuning table (-1: none)
}

Bytes BuildMotionBankBlock(int character, std::vector<std::string>& notes) {
    const Pace pace = PaceOf(character);
    const std::vector<AttackPlan> attacks = FighterAttacks(character);
    const size_t entries = kHeaderBytes;
    const size_t actions = entries + kEntryBytes * kMoveCount;
    const size_t actionEntries = actions + kActionBytes * attacks.size();
    const size_t scripts = actionEntries;
    Bytes block(scripts, 0);

    Bytes code;
    for (const MovePlan& m : kMovePlans) {
        PutEntry(block, entries + kEntryBytes * static_cast<size_t>(m.move), m, static_cast<uint32_t>(code.size()));
        const Bytes script = MoveScript(m.move, pace, character);
        code.insert(code.end(), script.begin(), script.end());
        while (code.size() % 4 != 0) code.push_back(0);
    }
    for (size_t k = 0; k < attacks.size(); ++k) PutAction(block, actions + kActionBytes * k, attacks[k]);
    block.insert(block.end(), code.begin(), code.end());
    while (block.size() % 16 != 0) block.push_back(0);

    PutLe16(block, 0x00, 0);           // not prepared yet
    PutLe16(block, 0x02, kMoveCount);  // bank 0's entries
    for (int b = 0; b < kBankCount; ++b) {
        const size_t bank = kBankBytes * static_cast<size_t>(b);
        PutLe32(block, bank + 0x30, static_cast<uint32_t>(entries));
        PutLe32(block, bank + 0x34, static_cast<uint32_t>(scripts));
        PutLe32(block, bank + 0x38, static_cast<uint32_t>(actions));
        PutLe32(block, bank + 0x3C, static_cast<uint32_t>(actionEntries));
    }
    PutLe32(block, 0x2BC, static_cast<uint32_t>(attacks.size()));
    PutLe32(block, 0x2C0, 0);

    notes.push_back("motion banks: " + std::to_string(kMoveCount) +
                    " moves (stand, guard, walk forward and back, jab, kick, hit reaction, fall, get-up, jump, block), "
                    "their scripts (" +
                    std::to_string(code.size()) + " bytes) and " + std::to_string(attacks.size()) +
                    " hit data records");
    return block;
}

// ---- the shared motions ------------------------------------------------------------------------

void PutBe(Bytes& out, size_t at, uint64_t v, int bytes) {
    if (out.size() < at + bytes) out.resize(at + bytes, 0);
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}
void PutBeFloat(Bytes& out, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutBe(out, at, bits, 4);
}

// The shared clips: a still stance with a slight sway, a bow forward and
// back, and a slump that drops the root and bends the spine.
constexpr ClipPlan kSharedClipPlans[kSharedClipCount] = {
    {static_cast<Clip>(kSharedClipStance), 32, 80, 0, 0, 0, false},
    {static_cast<Clip>(kSharedClipBow), 40, 1800, -400, 0, 60, true},
    {static_cast<Clip>(kSharedClipSlump), 36, -2400, -800, 300, 500, true},
};

struct SharedPlan {
    int16_t motion;
    SharedClip clip;
    const char* what;
};
// One motion a bank: banks 0 and 3 the stance, bank 1 the bow, bank 2 the slump.
constexpr SharedPlan kSharedPlans[kBankCount] = {
    {kSharedStanceMotion, kSharedClipStance, "the ready stance"},
    {kSharedEntranceMotion, kSharedClipBow, "the bow"},
    {kSharedBeatenMotion, kSharedClipSlump, "the slump"},
    {0x3000, kSharedClipStance, "the ready stance"},
};

// A shared motion's script: feet planted; once its clip has played, the
// stance (which starts itself again).
Bytes SharedScript() {
    Script s;
    s.When({kCondLeaving}, {});
    s.Always(kNativeCommand, {kCmdClearPlanar});
    s.When(kEnded, {{kNativeSwitchMotion, {kSharedStanceMotion}}});
    return s.Finish();
}

// The entry of a shared motion, big-endian: track 0 plays its clip of the
// shared clip bank once at the normal rate, track 1 none; no hit data.
void PutSharedEntry(Bytes& block, size_t at, SharedClip clip, uint32_t scriptOffset) {
    const int frames = kSharedClipPlans[clip].frames;
    PutBe(block, at + 0x00, static_cast<uint16_t>(kSharedClipBankBits | clip), 2);
    PutBe(block, at + 0x02, 0, 2);
    PutBe(block, at + 0x04, 0, 2);  // 0: the clip's length
    PutBeFloat(block, at + 0x08, 1.0f);
    PutBeFloat(block, at + 0x0C, 1.0f);
    PutBe(block, at + 0x10, 0xFFFF, 2);
    PutBeFloat(block, at + 0x30, 1.0f);
    PutBe(block, at + 0x34, static_cast<uint32_t>(frames - 1), 4);
    PutBe(block, at + 0x50, scriptOffset, 4);
    PutBe(block, at + 0x58, 0xFFFF, 2);
}

// ---- the shapes --------------------------------------------------------------------------------

// Every shape sits on bone 1, the body's root that the fighter's position
// follows, so that it follows the
// fighter whatever its skeleton: the strikes reach ahead of it (+z, the way a
// fighter at yaw 0 faces).
constexpr uint32_t kRootBone = 1;

void AppendSphere(Bytes& out, int id, float x, float y, float z, float radius) {
    AppendBe16(out, 0);  // sphere
    AppendBe16(out, id);
    AppendBe32(out, 0);  // attribute
    AppendBeFloat(out, x);
    AppendBeFloat(out, y);
    AppendBeFloat(out, z);
    AppendBeFloat(out, radius);
    AppendBeFloat(out, 1.0f);  // push scale
    AppendBe32(out, kRootBone);
}

// The end marker; its id word counts toward the list's id count.
void AppendEnd(Bytes& out) {
    AppendBe16(out, 0x8000);
    AppendBe16(out, 0);
}

Bytes BuildBodyShapes() {
    Bytes out;
    AppendSphere(out, 0, 0.0f, 0.9f, 0.0f, 0.35f);
    AppendSphere(out, 1, 0.0f, 1.5f, 0.0f, 0.25f);
    AppendFlatPushShapes(out);
    AppendEnd(out);
    return out;
}

Bytes BuildContactShapes(const Pace& pace) {
    Bytes out;
    AppendSphere(out, kPartTorso, 0.0f, 1.0f, 0.0f, 0.35f);
    AppendSphere(out, kPartHead, 0.0f, 1.6f, 0.0f, 0.2f);
    AppendSphere(out, kPartHand, 0.0f, 1.3f, pace.reach, 0.2f);
    AppendSphere(out, kPartFoot, 0.0f, 0.7f, pace.reach + 0.15f, 0.22f);
    AppendFlatContactShapes(out);
    AppendEnd(out);
    return out;
}

}  // namespace

Bytes BuildScriptNativeTable() {
    Bytes out;
    for (uint32_t routine : kScriptNativeRoutines) AppendBe32(out, routine);
    return out;
}

std::vector<AttackPlan> FighterAttacks(int character) {
    const int16_t extra = static_cast<int16_t>((character < 0 ? -character : character) % 3);
    std::vector<AttackPlan> attacks = {
        {kMoveJab, uint64_t{1} << kPartHand, 0x0009, 4, 7, static_cast<int16_t>(8 + extra), kReactionFlinch},
        {kMoveKick, uint64_t{1} << kPartFoot, 0x0009, 9, 13, static_cast<int16_t>(14 + extra), kReactionKnockDown},
    };
    if (character == kLancerCharacter) attacks[0].attackLevel = kLancerJabLevel;
    return attacks;
}

FighterMoves BuildFighterMoves(int character) {
    FighterMoves m;
    m.motionBank = BuildMotionBankBlock(character, m.notes);
    m.clipBank = BuildClipBank(character);
    m.bodyShapes = BuildBodyShapes();
    m.contactShapes = BuildContactShapes(PaceOf(character));
    m.notes.push_back("clip bank: " + std::to_string(kClipCount) + " clips of " + std::to_string(kClipValues / 3) +
                      " channels (root, spine, arm, leg), " + std::to_string(m.clipBank.size()) +
                      " bytes; the guard in the 18-symbol coding, the others in the 8-symbol one");
    if (character == kLancerCharacter)
        m.notes.push_back("clip bank: the jab's clip holds one turn channel (list entry " +
                          std::to_string(kLancerTurnChannel) + ", type " + std::to_string(kLancerTurnChannelType) +
                          ") in place of the four");
    m.notes.push_back("body shapes: two push spheres; contact shapes: torso, head, hand and foot spheres");
    return m;
}

std::vector<ImageFloat> MotionImageFloats() {
    return {
        {kCommandConstantBase + 4 * 8, 1.0f / 65536.0f, "command constant 8: a direction word in 65536ths of a turn"},
        {kCommandConstantBase + 4 * 14, 0.01f, "command constant 14: a speed word in hundredths of a unit a frame"},
        // The bearings between the fighters: without the factor every bearing
        // reads 0, and the pair's distance limit pulls a fighter along -z
        // however the two stand.
        {kRadiansToAngleAddress, 0.15915494f, "game angles from radians: turns (1 / 2 pi)"},
        {kPairDistanceLimitAddress, 8.0f, "the pair's distance limit: 8 units"},
        // Without it a wrapped angle a little to the right reads as most of a
        // turn to the left, and the turn toward the opponent goes the long way.
        {kWrapLowerBoundAddress, -0.5f, "the lower bound of a wrapped turn: half a turn back"},
    };
}

SharedMotions BuildSharedMotions() {
    SharedMotions m;
    const Bytes script = SharedScript();
    const size_t entries = kHeaderBytes;
    const size_t scripts = entries + kEntryBytes * kBankCount;
    Bytes block(scripts, 0);
    // Every entry runs the one script (it names the stance by id, within
    // whichever bank the fighter has).
    for (int b = 0; b < kBankCount; ++b) {
        const size_t entry = entries + kEntryBytes * static_cast<size_t>(b);
        PutSharedEntry(block, entry, kSharedPlans[b].clip, 0);
        const size_t bank = kBankBytes * static_cast<size_t>(b);
        PutBe(block, bank + 0x30, entry, 4);
        PutBe(block, bank + 0x34, scripts, 4);
        // No hit data: the action tables are empty and lie at the end.
        PutBe(block, bank + 0x38, scripts, 4);
        PutBe(block, bank + 0x3C, scripts, 4);
    }
    block.insert(block.end(), script.begin(), script.end());
    while (block.size() % 16 != 0) block.push_back(0);
    PutBe(block, 0x00, 0, 2);  // not prepared yet
    PutBe(block, 0x02, 1, 2);  // bank 0's entries
    m.motionBank = block;

    std::vector<Bytes> clips;
    for (const ClipPlan& p : kSharedClipPlans) clips.push_back(EncodeClip(p));
    m.clipBank = guest::testing::BuildMotionBank(clips);
    m.clipBank[0] = 0, m.clipBank[1] = 0, m.clipBank[2] = 0, m.clipBank[3] = static_cast<uint8_t>(clips.size());

    std::string motions;
    for (const SharedPlan& p : kSharedPlans)
        motions += (motions.empty() ? "" : ", ") + std::to_string(p.motion) + " " + p.what;
    m.notes.push_back("shared motions: one a bank (" + motions + "), each clip played once and then the stance, " +
                      std::to_string(script.size()) + " bytes of script");
    m.notes.push_back(
        "shared clip bank: " + std::to_string(clips.size()) + " clips (stance " +
        std::to_string(kSharedClipPlans[0].frames) + " frames, bow " + std::to_string(kSharedClipPlans[1].frames) +
        ", slump " + std::to_string(kSharedClipPlans[2].frames) + "), " + std::to_string(m.clipBank.size()) + " bytes");
    return m;
}

Bytes StillClipBank() {
    guest::testing::MotionPlan plan;
    plan.rows = {{}, {}};  // two frames, no channels
    Bytes bank = guest::testing::BuildMotionBank({guest::testing::EncodeMotion(plan)});
    bank[3] = 1;  // the clip count
    return bank;
}

Bytes BuildReactionTable() {
    Bytes out;
    AppendBe32(out, kReactionRowCount);
    auto row = [&](Move struck, Move blocked) {
        AppendBe32(out, 0);
        for (int k = 0; k < 8; ++k) AppendBe16(out, struck);
        for (int k = 0; k < 8; ++k) AppendBe16(out, struck);
        for (int k = 0; k < 8; ++k) AppendBe16(out, blocked);
    };
    row(kMoveHitReaction, kMoveBlock);  // kReactionFlinch
    row(kMoveFall, kMoveBlock);         // kReactionKnockDown
    return out;
}

}  // namespace fixture
