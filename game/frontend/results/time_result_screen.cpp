// The time result screen of game mode 2: its set-up, its frame (the two times
// of the slot and their difference), the destructor of achievement condition
// 9, and the start and update words the scene flow spawns it with.
#include "game/frontend/results/time_result_screen.h"

#include <bit>
#include <cstring>

#include "game/flow/match_rules/carry_over.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/results/list_result_screen.h"
#include "game/frontend/results/mode_result_internal.h"
#include "game/frontend/results/mode_result_screens.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"

namespace game::frontend {

namespace {

using namespace mode_result_detail;

constexpr uint32_t kLineAColour = 0xFFFFFFFFu, kLineBColour = 0xFFFF00FFu, kDifferenceColour = 0x00FF00FFu;
constexpr uint32_t kSubtitleColour = 0xFF0000FFu, kBarColour = 0x00008040u;

struct Time {
    int32_t minutes, seconds, hundredths;
};

// A time entry in hundredths; an entry the tables do not give reads 0.
int32_t Hundredths(GuestAddress entry) {
    if (entry == 0) return 0;
    const int32_t m = static_cast<int8_t>(Load8(entry + 1));
    const int32_t s = static_cast<int8_t>(Load8(entry + 2));
    const int32_t h = static_cast<int8_t>(Load8(entry + 3));
    return (m * 60 + s) * 100 + h;
}

Time Split(int32_t t) { return {t / 6000, (t % 6000) / 100, t % 100}; }

void PrintPlacedDifference(float x, float y, uint32_t sign, Time d) {
    const ModeResultImageData& k = g_modeResultImageData;
    if (k.placedDifferenceFormat == 0) return;
    GuestStackFrame frame(80);
    const GuestAddress args = frame.Take(72, 8);
    const uint64_t size = std::bit_cast<uint64_t>(k.statisticsSize);
    const uint64_t slots[9] = {std::bit_cast<uint64_t>(static_cast<double>(x)),
                               std::bit_cast<uint64_t>(static_cast<double>(y)),
                               kDifferenceColour,
                               size,
                               size,
                               sign,
                               static_cast<uint64_t>(static_cast<int64_t>(d.minutes)),
                               static_cast<uint64_t>(static_cast<int64_t>(d.seconds)),
                               static_cast<uint64_t>(static_cast<int64_t>(d.hundredths))};
    for (uint32_t i = 0; i < 9; ++i) Store64(args + 8 * i, slots[i]);
    CallRegistered<&render::DebugPrintCounted>(k.placedDifferenceFormat, args, 9u);
}

// The three time lines at `rows`: A with its box and bar, B, and the difference
// placed at the end of B.
void DrawTimeLines(const float (&rows)[3], uint32_t lineAText, Time a, Time b, uint32_t sign, Time d) {
    const ModeResultImageData& k = g_modeResultImageData;
    const float margin = LoadFloat(kResultLeftMarginAddress);
    const GuestAddress labelA = TextOf(lineAText);
    PrintStatisticsLine(rows[0], kLineAColour, labelA, a.minutes, a.seconds, a.hundredths);
    if (k.boxFormat != 0)
        DrawHighlightBox(rows[0], MeasureFormatted(k.boxFormat, labelA, a.minutes, a.seconds, a.hundredths));
    {
        GuestStackFrame frame(32);
        const GuestPtr<framework::Float4> corner(frame.Take(16, 16));
        *corner = framework::Float4{margin + k.barOffsetX, rows[0] + k.barOffsetY, k.barDepth, 1.0f};
        CallRegistered<&render::DrawScreenRectXY>(corner, k.barWidth, k.barHeight, kBarColour, 1u);
    }
    const GuestAddress labelB = TextOf(kTimeLineBText);
    PrintStatisticsLine(rows[1], kLineBColour, labelB, b.minutes, b.seconds, b.hundredths);
    const Extent lineB = MeasureFormatted(k.boxFormat, labelB, b.minutes, b.seconds, b.hundredths);
    const Extent difference = MeasureFormatted(k.differenceFormat, sign, d.minutes, d.seconds, d.hundredths);
    PrintPlacedDifference(margin + lineB.width - difference.width + k.differenceOffsetX, rows[2] + k.differenceOffsetY,
                          sign, d);
}

GuestAddress SubtitleOf(int32_t group) {
    switch (group) {
        case 1:
        case 4:
            return TextOf(kTimeSubtitleTexts[0]);
        case 2:
        case 5:
            return TextOf(kTimeSubtitleTexts[1]);
        case 3:
        case 6:
            return TextOf(kTimeSubtitleTexts[2]);
        default:
            return 0;
    }
}

void PrintSubtitle(GuestAddress text) {
    GuestStackFrame frame(48);
    const GuestAddress args = frame.Take(32, 8);
    const uint64_t size = std::bit_cast<uint64_t>(g_modeResultImageData.subtitleSize);
    Store64(args, kSubtitleColour);
    Store64(args + 8, size);
    Store64(args + 16, size);
    Store64(args + 24, text);
    CallRegistered<&render::DebugPrintAtCounted>(LoadFloat(kResultLeftMarginAddress), g_modeResultImageData.subtitleRow,
                                                 kResultTitleFormatAddress, args, 4u);
}

}  // namespace

void SetUpTimeResult() {
    std::memset(HostPtr(kTimeResultObjectsAddress), 0, 64);
    std::memset(HostPtr(kTimeResultFlagsAddress), 0, 64);
    flow::GameState& game = *flow::GetGameState();
    const ModeResultImageData& k = g_modeResultImageData;
    GuestStackFrame frame(64);
    if (const GuestPtr<fight::FighterRecord> fighter{game.controllingPlayer}) {
        int32_t image =
            CallRegistered<&GetIdListEntry>(int32_t{fighter->characterId}, int32_t{fighter->appearanceSelector});
        if (image == -1) image = CallRegistered<&GetIdListEntry>(int32_t{0}, int32_t{0});
        const GuestPtr<framework::Float4> at(frame.Take(16, 16));
        *at = framework::Float4{k.displayX, k.displayY, k.displayZ, 1.0f};
        Store32(kTimeResultObjectsAddress,
                CallRegistered<&SpawnScreenIconTask>(at, 0u, 0u, GuestAddress{game.frontEndSpriteSet},
                                                     static_cast<uint32_t>(image), 2u, 0u, int32_t{1},
                                                     k.displayHalfWidth, k.displayHalfHeight, k.displayExtent));
    }
    if (game.outcomeCode == kTimeResultFullOutcome) {
        const GuestAddress condition = frame.Alloc<progress::AchievementCondition>().Address();
        CallRegistered<&progress::ConstructAchievementCondition9>(condition);
        CallRegistered<&progress::TryAwardAchievement>(
            condition, flow::kGameStateAddress + static_cast<uint32_t>(offsetof(flow::GameState, word24)));
        Store32(condition, progress::AchievementClassTable(9));
        CallRegistered<&progress::SetBaseObjectVtable>(condition);
    }
    Store8(kTimeResultFinishedAddress, 0);
}
GUEST_ROUTINE(SetUpTimeResult);

void SingleIconScreenStartEntry(GuestPtr<framework::TaskNode>) { SetUpTimeResult(); }
GUEST_ROUTINE_AT(0x821AE2A0, SingleIconScreenStartEntry);

void SingleIconScreenUpdateEntry(GuestPtr<framework::TaskNode>) { RunTimeResultFrame(); }
GUEST_ROUTINE_AT(0x821AE2A8, SingleIconScreenUpdateEntry);

void RunTimeResultFrame() {
    const GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    const int32_t f = FrameOf(node);
    flow::GameState& game = *flow::GetGameState();
    const uint8_t outcome = game.outcomeCode;
    const int32_t slot = game.boutNumber, group = game.word24;
    const int32_t a = Hundredths(CallRegistered<&flow::GetRunTimeSlot>(slot));
    const int32_t b = Hundredths(CallRegistered<&flow::GetCourseRecordSlot>(slot, group));
    // In 64 bits: entries of -128 bytes cannot overflow the difference.
    const int64_t gap = int64_t{a} - int64_t{b};
    const int32_t d = static_cast<int32_t>(gap < 0 ? -gap : gap);
    const uint32_t sign = a < b ? 0x2Du : (a > b ? 0x2Bu : 0x20u);
    const Time ta = Split(a), tb = Split(b), td = Split(d);
    const ModeResultImageData& k = g_modeResultImageData;
    if (outcome == kTimeResultFullOutcome) {
        CallRegistered<&DrawScreenDimmer>();
        const int32_t variant = group >= 1 && group <= 3 ? 0 : 1;
        CallRegistered<&DrawResultTitle>(TextOf(variant == 0 ? kTimeTitleText : kTimeTitleTextB));
        if (const GuestAddress subtitle = SubtitleOf(group)) PrintSubtitle(subtitle);
        if (const GuestPtr<fight::FighterRecord> fighter{game.controllingPlayer}) {
            GuestStackFrame frame(32);
            const GuestPtr<framework::Float4> at(frame.Take(16, 16));
            *at = framework::Float4{k.characterRowX, k.characterRowY, 1.0f, 1.0f};
            CallRegistered<&DrawCharacterNameBox>(int32_t{fighter->characterId}, int32_t{fighter->appearanceSelector},
                                                  int32_t{fighter->short8C}, at.Address(), 1u, variant);
        }
        // A display the pool refused (word 0) has nothing to show.
        if (const GuestAddress display = Load32(kTimeResultObjectsAddress); display != 0)
            Store8(display + offsetof(ScreenIconTask, sprite) + offsetof(ScreenIconSprite, display), 1);
        if (a < b) CallRegistered<&DrawBlinkingCaption>(f);
        if (f >= kTimeLinesFrame) {
            DrawTimeLines(k.fullLineRows, kTimeLineAText, ta, tb, sign, td);
            PlayOnce(kTimeResultFlagsAddress + 4 * 15, kStatisticsSound);
            Store8(kTimeResultFinishedAddress, 1);
        }
    } else {
        DrawTimeLines(k.compactLineRows, kTimeLineACompactText, ta, tb, sign, td);
    }
    CountFrame(node);
}
GUEST_ROUTINE(RunTimeResultFrame);

GuestAddress DestroyTimeCondition9(GuestAddress condition, uint32_t flags) {
    Store32(condition, progress::ConditionTableOf(9));
    return CallRegistered<&progress::DeleteAchievementCondition>(condition, flags);
}
GUEST_ROUTINE(DestroyTimeCondition9);

}  // namespace game::frontend
