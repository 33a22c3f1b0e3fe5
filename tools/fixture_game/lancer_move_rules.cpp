// The lancer's rules. Every number is ours.
#include "tools/fixture_game/lancer_move_rules.h"

#include "tools/fixture_game/fighter_motions.h"

namespace fixture {

namespace {

using Words = std::vector<int16_t>;

const Words kStarting = {16};  // the slot's start script is running
// A stick mask of nothing: never holds, so a rule behind it, negated, runs
// every time the script does.
const Words kNever = {1, 0};

std::pair<uint8_t, Words> Command(Words w) { return {kNativeCommand, std::move(w)}; }
std::pair<uint8_t, Words> Set(int16_t variable) { return {kNativeSetByteVariable, {variable}}; }

// Byte variable 22: the ground tracking's contact of the fighter's points.
// (The scraping part's contact is the strike's own: byte variable 27, up
// while a strike's action runs.)
constexpr int16_t kTrackedContactVariable = 22;
// Short variable 12, the fighter's stance, and the stance its stand names
// (2: a strike of the standing kind, flag 0x08, that lands on it meets the
// stance: hit result 11).
constexpr int16_t kStanceShortVariable = 12;
constexpr int16_t kGuardingStance = 2;
// Motion command 54: the root raised onto the deepest support point; 20: the
// action class (2, the strike class: a landed strike's gust is kind A).
constexpr int16_t kRaiseToSupportCommand = 54;
constexpr int16_t kActionClassCommand = 20;
constexpr int16_t kStrikeActionClass = 2;

}  // namespace

std::vector<BodyMoveRule> LancerMoveRulesOf(int character, int move) {
    if (character != kLancerCharacter) return {};
    const BodyMoveRule contacts = {kNever, {Set(kTrackedContactVariable)}, false, true};
    switch (move) {
        case kMoveStand:
            return {contacts,
                    {kStarting, {Command({kRaiseToSupportCommand})}, false},
                    {kNever, {{kNativeSetShortVariable, {kStanceShortVariable, kGuardingStance}}}, false, true}};
        case kMoveWalkForward:
        case kMoveWalkBack:
        case kMoveGuard:
            return {contacts};
        case kMoveJab:
        case kMoveKick:
            // Every frame it plays: the strike's own action data gives its class
            // when its window opens.
            return {contacts, {kNever, {Command({kActionClassCommand, kStrikeActionClass})}, false, true}};
        default:
            return {};
    }
}

std::string LancerMoveRulesNote() {
    return "the lancer's rules (lancer_move_rules.cpp): every script opens a frame of " +
           std::to_string(kLancerScriptLocals) +
           " locals; its stand, walks, guard and strikes keep the ground tracking's contact (byte variable 22) up, "
           "its stand names stance 2 (short variable 12) and its start raises it onto its support points (command 54), "
           "its strikes are of the strike action "
           "class (2), its jab is of attack level " +
           std::to_string(kLancerJabLevel) + "";
}

}  // namespace fixture
