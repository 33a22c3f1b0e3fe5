#include "programs/matchrun/mode_screens.h"

#include <fmt/format.h>

#include "game/flow/match_rules/carry_over.h"
#include "game/framework/task.h"
#include "game/frontend/results/list_result_screen.h"
#include "game/frontend/results/mode_result_screens.h"
#include "game/frontend/results/result_count_screen.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_two_list.h"
#include "game/frontend/results/time_result_screen.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace matchrun {

namespace {

using game::GuestPtr;
using guest::GuestAddress;
namespace fe = game::frontend;

ShownTime TimeAt(GuestAddress entry) {
    ShownTime t;
    if (entry == 0) return t;
    t.minutes = static_cast<int8_t>(guest::Load8(entry + 1));
    t.seconds = static_cast<int8_t>(guest::Load8(entry + 2));
    t.hundredths = static_cast<int8_t>(guest::Load8(entry + 3));
    return t;
}

ShownTime Split(int32_t t) { return {t / 6000, (t % 6000) / 100, t % 100}; }

void ReadTimes(ModeScreenSeen& seen) {
    const game::flow::GameState& state = *game::flow::GetGameState();
    seen.full = state.outcomeCode == fe::kTimeResultFullOutcome;
    seen.step = state.boutNumber;
    seen.course = state.word24;
    seen.runTime = TimeAt(game::flow::GetRunTimeSlot(seen.step));
    seen.bestTime = TimeAt(game::flow::GetCourseRecordSlot(seen.step, seen.course));
}

void ReadCharts(ModeScreenSeen& seen) {
    const GuestAddress lists[2] = {fe::kTwoListAAddress, fe::kTwoListBAddress};
    const GuestAddress counts[2] = {fe::kTwoListCountAAddress, fe::kTwoListCountBAddress};
    for (int side = 0; side < 2; ++side) {
        seen.rows[side].clear();
        const int32_t n = static_cast<int32_t>(guest::Load32(counts[side]));
        for (int32_t r = 0; r < n && r < static_cast<int32_t>(fe::kTwoListRows); ++r) {
            const GuestPtr<fe::TwoListEntry> e(lists[side] + sizeof(fe::TwoListEntry) * static_cast<uint32_t>(r));
            seen.rows[side].push_back({e->character, e->linkKind, e->memberSlot, e->opponentSlot});
        }
    }
    seen.tallies[0] = static_cast<int32_t>(guest::Load32(fe::kTwoListTallyAAddress));
    seen.tallies[1] = static_cast<int32_t>(guest::Load32(fe::kTwoListSharedTallyAddress));
    seen.tallies[2] = static_cast<int32_t>(guest::Load32(fe::kTwoListTallyBAddress));
}

void ReadCounts(ModeScreenSeen& seen) {
    seen.counted.clear();
    const int32_t n = static_cast<int32_t>(guest::Load32(fe::kCountScreenCountAddress));
    for (int32_t i = 0; i < n && i < 25; ++i) {
        const int32_t id =
            static_cast<int32_t>(guest::Load32(fe::kCountScreenIdsAddress + 4 * static_cast<uint32_t>(i)));
        const int32_t count = id >= 0 && id < game::flow::kDefeatCountEntries
                                  ? guest::Load16(fe::kCharacterCountsAddress + 2 * static_cast<uint32_t>(id))
                                  : 0;
        seen.counted.push_back({id, count});
    }
}

void ReadItems(ModeScreenSeen& seen) {
    seen.counted.clear();
    const GuestPtr<game::fight::FighterRecord> player(game::flow::GetGameState()->controllingPlayer);
    if (!player) return;
    const int32_t n = player->progressTotal;
    for (int32_t i = 0; i < n && i < fe::kItemListMaxEntries && i < game::fight::kTeamMembers; ++i)
        seen.counted.push_back({player->teamMembers[i].character, player->teamMembers[i].entry});
}

GuestAddress FinishedFlagOf(ModeScreenKind kind) {
    switch (kind) {
        case ModeScreenKind::kTimeResult:
            return fe::kTimeResultFinishedAddress;
        case ModeScreenKind::kItemList:
            return fe::kItemListFinishedAddress;
        case ModeScreenKind::kTeamCharts:
            return fe::kTwoListFinishedAddress;
        case ModeScreenKind::kCharacterCount:
            return fe::kCountScreenFinishedAddress;
    }
    return 0;
}

const char* ResultWord(int32_t r) { return r > 0 ? "won" : r < 0 ? "lost" : "even"; }

}  // namespace

bool ModeScreenKindOf(GuestAddress start, ModeScreenKind* kind) {
    ModeScreenKind k;
    if (start == GUEST_ADDRESS_OF(fe::SingleIconScreenStartEntry)) k = ModeScreenKind::kTimeResult;
    else if (start == GUEST_ADDRESS_OF(fe::ItemListScreenStartEntry)) k = ModeScreenKind::kItemList;
    else if (start == GUEST_ADDRESS_OF(fe::TwoListScreenStartEntry)) k = ModeScreenKind::kTeamCharts;
    else if (start == GUEST_ADDRESS_OF(fe::CharacterCountScreenStartEntry)) k = ModeScreenKind::kCharacterCount;
    else return false;
    if (kind) *kind = k;
    return true;
}

void WatchModeScreen(ModeScreenSeen& seen, uint32_t frame) {
    if (seen.firstFrame == 0) {
        seen.firstFrame = frame;
        seen.gameMode = game::flow::GetGameState()->gameMode;
        seen.sceneState = game::flow::GetGameState()->sceneState;
    }
    seen.framesShown = GuestPtr<game::framework::TaskNode>(seen.task)->word44;
    switch (seen.kind) {
        case ModeScreenKind::kTimeResult:
            ReadTimes(seen);
            break;
        case ModeScreenKind::kItemList:
            ReadItems(seen);
            break;
        case ModeScreenKind::kTeamCharts:
            ReadCharts(seen);
            break;
        case ModeScreenKind::kCharacterCount:
            ReadCounts(seen);
            break;
    }
}

void EndModeScreen(ModeScreenSeen& seen) {
    if (seen.ended) return;
    seen.ended = true;
    seen.finished = guest::Load8(FinishedFlagOf(seen.kind)) != 0;
}

std::string TimeText(const ShownTime& t) { return fmt::format("{}:{:02}.{:02}", t.minutes, t.seconds, t.hundredths); }

std::string DescribeModeScreen(const ModeScreenSeen& seen) {
    std::string text;
    switch (seen.kind) {
        case ModeScreenKind::kTimeResult: {
            const int32_t a = seen.runTime.Hundredths(), b = seen.bestTime.Hundredths();
            const char sign = a < b ? '-' : a > b ? '+' : ' ';
            text = fmt::format("the time result ({}) of step {} of course {}: {} against the best {}, {}{}",
                               seen.full ? "the full screen" : "the time lines", seen.step, seen.course,
                               TimeText(seen.runTime), TimeText(seen.bestTime), sign,
                               TimeText(Split(a < b ? b - a : a - b)));
            break;
        }
        case ModeScreenKind::kItemList: {
            text = "the item list:";
            for (const CountedCharacter& c : seen.counted)
                text += fmt::format(" character {} (entry {})", c.character, c.count);
            if (seen.counted.empty()) text += " no entry";
            break;
        }
        case ModeScreenKind::kTeamCharts: {
            text = "the team result charts:";
            for (int side = 0; side < 2; ++side) {
                text += fmt::format(" side {}", side + 1);
                for (const ChartRow& r : seen.rows[side])
                    text += r.opponent < 0 ? fmt::format(" [member {} (character {}) standing]", r.member, r.character)
                                           : fmt::format(" [member {} (character {}) {} against {}]", r.member,
                                                         r.character, ResultWord(r.result), r.opponent);
                if (seen.rows[side].empty()) text += " no row";
                text += side == 0 ? ";" : "";
            }
            text += fmt::format("; side 1's tallies: won {}, both fell {}, lost {}", seen.tallies[0], seen.tallies[1],
                                seen.tallies[2]);
            break;
        }
        case ModeScreenKind::kCharacterCount: {
            text = "the character count screen:";
            int32_t total = 0;
            for (const CountedCharacter& c : seen.counted) {
                text += fmt::format(" character {} x{}", c.character, c.count);
                total += c.count;
            }
            if (seen.counted.empty()) text += " no character";
            text += fmt::format(", {} in all", total);
            break;
        }
    }
    text += fmt::format(" (from frame {}, {} frames, {})", seen.firstFrame, seen.framesShown,
                        seen.ended ? (seen.finished ? "ended finished" : "ended unfinished") : "still shown");
    return text;
}

}  // namespace matchrun
