// Rules one fixture character's moves carry in every mode: the lancer's
// (character 11, the grid's fifth cell), whom no road but the lancer bouts
// road plays (the computer, the demos and the showcase never draw it). Its
// character kind and part style are both 11: its long part scrapes the
// ground while it strikes. Its moves keep the ground tracking's contact up,
// raise it onto its support points, name a stance and strike in the strike
// action class (its jab at the highest strike level); its scripts open a
// frame of locals. It arms no hand trail: a trail of slot 0 or 1 samples
// bones 29 and 31 for its part style, which the fixture's skeleton never
// poses. fighter_motions.cpp runs them before the moves' other rules.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/fixture_game/body_moves.h"

namespace fixture {

// The character whose moves carry them.
inline constexpr int kLancerCharacter = 11;

// The attack level of the lancer's jab: the tuning table's highest strike
// level (a strike of the strike class, its attack values at their most).
inline constexpr int16_t kLancerJabLevel = 17;

// The locals every one of the lancer's scripts opens a frame for.
inline constexpr int16_t kLancerScriptLocals = 2;

// The attachment point of the lancer's selector (the attachment table's
// column 11 of row 0): the part's tip, in the space of the attachment matrix
// (the bone set's matrix 23, which the fixture's skeleton leaves at the
// stage's centre at a scale of 0.4): 3 units along x, past stage 0's close
// wall, so the long part cuts the wall while a strike runs.
inline constexpr float kLancerTipOffset[4] = {7.5f, 0.0f, 0.0f, 1.0f};

// The one channel of the lancer's jab clip: entry 43 of the pose build's
// channel list (`kLancerTurnChannel`), a rotation about the axis its azimuth
// and elevation give (channel type 22). matchrun names the entry in the list,
// which the image loader leaves empty; every other fixture motion marks entry 0,
// which reads as the list's end, or no entry, so only this clip's walk writes.
inline constexpr int kLancerTurnChannel = 43;
inline constexpr uint32_t kLancerTurnChannelType = 22;

// The rules of move `move` (a fixture Move) for `character` (none for a
// character other than the lancer).
std::vector<BodyMoveRule> LancerMoveRulesOf(int character, int move);

// What they are, for CONTENTS.txt.
std::string LancerMoveRulesNote();

}  // namespace fixture
