// The title's attract loop in the fixture game: the roster the demo cursors
// walk, the fixture characters a demo may show, the demo match's timeline
// and time limit, and the attract showcase's entry in the mode table.
#include "tools/fixture_game/attract_files.h"

#include <string>

#include "game/flow/match/character_tables.h"
#include "game/records/fighter_record.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

// The availability columns the demos read: the title's demo picks its second
// fighter from column 2, the showcase's cursor walks column 3.
constexpr int kTitleDemoColumn = 2;
constexpr int kShowcaseColumn = 3;

void AddRoster(FixtureGame& game) {
    using ::game::flow::kCharacterCodeTableAddress;
    const std::vector<int16_t>& roster = AttractRoster();
    for (size_t i = 0; i < roster.size(); ++i)
        game.Put16(kCharacterCodeTableAddress + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(roster[i]));
    std::string codes;
    for (int16_t c : roster) codes += (codes.empty() ? "" : " ") + std::to_string(c);
    game.Note("image: the roster (the character code of each of its 25 places): " + codes +
              "; the fixture's characters first, then the ids that have no files");
}

void AddDemoAvailability(FixtureGame& game) {
    using namespace ::game::fight;
    std::string ids;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        if (!c.drawn) continue;
        for (uint32_t table : {kAvailabilityTableAddress, kAlternateAvailabilityTableAddress})
            for (int column : {kTitleDemoColumn, kShowcaseColumn})
                game.Put8(table + static_cast<uint32_t>(kAvailabilityColumns * c.id + column), 1);
        ids += (ids.empty() ? "" : ", ") + std::to_string(c.id);
    }
    game.Note("image: the availability of characters " + ids + " in the title demo's column " +
              std::to_string(kTitleDemoColumn) + " and the showcase's column " + std::to_string(kShowcaseColumn));
}

void AddDemoTimeline(FixtureGame& game) {
    using namespace ::game::image;
    const DemoTimes& t = kAttractDemoTimes;
    game.PutFloat(kAttractTimeLimit, t.limit);
    game.PutFloat(kAttractTimeStage5, t.lastLevels);
    game.PutFloat(kAttractTimeJump, t.decisionJump);
    game.Note("image: the attract demo's time limit in any scene state (" + std::to_string(int(t.limit)) +
              " frames), its last change of the computer's levels in the fight (frame " +
              std::to_string(int(t.lastLevels)) + ") and the decision's jump to the limit (frame " +
              std::to_string(int(t.decisionJump)) + ")");
}

}  // namespace

const std::vector<int16_t>& AttractRoster() {
    static const std::vector<int16_t> roster = [] {
        std::vector<int16_t> r;
        for (const FixtureCharacter& c : FixtureCharacters())
            if (c.drawn) r.push_back(static_cast<int16_t>(c.id));
        for (int16_t id = 0; static_cast<int>(r.size()) < ::game::flow::kRosterSize; ++id) {
            bool taken = false;
            for (int16_t c : r) taken = taken || c == id;
            if (!taken) r.push_back(id);
        }
        return r;
    }();
    return roster;
}

void AddAttractFiles(FixtureGame& game) {
    AddRoster(game);
    AddDemoAvailability(game);
    AddDemoTimeline(game);
}

}  // namespace fixture
