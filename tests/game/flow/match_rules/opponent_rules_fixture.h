// The opponent selection tests' world: the draw ranges and chances at test
// values, the controlling and opponent fighters set, no character available
// until a test offers some, the generator seeded.
#pragma once

#include <initializer_list>
#include <set>

#include "../../fight/records/fighter_fixture.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/framework/random.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/character_tables.h"
#include "support/fake_routine.h"

namespace game::flow::testing {

inline constexpr uint16_t kUntouched = 0x5A5A;

class OpponentRulesTest : public fight::testing::FighterTest {
protected:
    OpponentRulesTest() {
        StoreFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
        StoreFloat(kCharacterDrawRangeAddress, 33.0f);
        StoreFloat(kCooldownDrawRangeAddress, 10.0f);
        StoreFloat(kForcedEntryChanceAddress, 0.25f);
        StoreFloat(kKeepAvoidedEntryChanceAddress, 0.5f);
        game().controllingPlayer = f0.Address();
        game().opponentFighter = f1.Address();
        f1->requestedCharacter = -1;
        for (int32_t id = 0; id < kSelectableCharacters; ++id) fight::testing::SetCharacterAvailability(id, 0);
        framework::MersenneTwisterSeed(1234);
    }
    ~OpponentRulesTest() override { progress::g_unlockImageData = {}; }

    static flow::GameState& game() { return *flow::GetGameState(); }
    static SelectionTables& tables() { return *GetSelectionTables(); }

    // Characters that pass availability, each with `entries` entries.
    void Offer(std::initializer_list<int32_t> ids, int16_t entries = 2) {
        for (int32_t id : ids) {
            fight::testing::SetCharacterAvailability(id, 1);
            progress::SetCharacterUnlockStatus(id, 3);
            fight::testing::PlaceCharacterInfo(id, entries);
        }
    }

    std::set<int32_t> Picks(int32_t avoid, int n = 200) {
        std::set<int32_t> seen;
        for (int i = 0; i < n; ++i) seen.insert(PickRandomCharacter(avoid, 0));
        return seen;
    }
};

}  // namespace game::flow::testing
