// The item list screen of game mode 4: its set-up (one icon per list entry),
// its frame (the list result) and the finished flag the scene flow polls; the
// start and update words the scene flow spawns it with. Also the highlight
// box and the statistics line the time result shares.
#include "game/frontend/results/list_result_screen.h"

#include <bit>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/results/mode_result_internal.h"
#include "game/frontend/results/mode_result_screens.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace mode_result_detail {

GuestAddress TextOf(uint32_t id) {
    const GuestAddress text = CallRegistered<&text::LookupText>(id, flow::GetGameState()->textLanguage);
    return text != 0 ? text : text::kTextGlobalsAddress + offsetof(text::TextGlobals, emptyText);
}

int32_t FrameOf(GuestPtr<framework::TaskNode> node) {
    return node ? static_cast<int32_t>(static_cast<uint32_t>(node->word44)) : 0;
}

void CountFrame(GuestPtr<framework::TaskNode> node) {
    if (node) node->word44 = node->word44 + 1u;
}

bool PlayOnce(GuestAddress flag, int32_t sound) {
    if (Load32(flag) != 0) return false;
    CallRegistered<&sound::PlaySoundEffect>(sound, 0.0f);
    Store32(flag, 1);
    return true;
}

void PrintStatisticsLine(float row, uint32_t colour, GuestAddress label, int32_t a, int32_t b, int32_t c) {
    const ModeResultImageData& k = g_modeResultImageData;
    if (k.statisticsFormat == 0) return;
    GuestStackFrame frame(64);
    const GuestAddress args = frame.Take(56, 8);
    const uint64_t size = std::bit_cast<uint64_t>(k.statisticsSize);
    const uint64_t slots[7] = {colour,
                               size,
                               size,
                               label,
                               static_cast<uint64_t>(static_cast<int64_t>(a)),
                               static_cast<uint64_t>(static_cast<int64_t>(b)),
                               static_cast<uint64_t>(static_cast<int64_t>(c))};
    for (uint32_t i = 0; i < 7; ++i) Store64(args + 8 * i, slots[i]);
    CallRegistered<&render::DebugPrintAtCounted>(LoadFloat(kResultLeftMarginAddress), row, k.statisticsFormat, args,
                                                 7u);
}

Extent MeasureFormatted(GuestAddress format, uint64_t a, int64_t b, int64_t c, int64_t d) {
    Extent e;
    if (format == 0) return e;
    GuestStackFrame frame(kMeasuredLineBytes + 32);
    const GuestAddress buffer = frame.Take(kMeasuredLineBytes, 8);
    crt::sprintf(buffer, kMeasuredLineBytes, format, a, b, c, d);
    const GuestAddress out = frame.Take(16, 8);
    CallRegistered<&render::DebugTextExtentCounted>(out, out + 4, buffer, out + 8, 0u);
    e.width = LoadFloat(out);
    e.height = LoadFloat(out + 4);
    return e;
}

void DrawHighlightBox(float row, Extent measured) {
    const ModeResultImageData& k = g_modeResultImageData;
    const float x0 = LoadFloat(kResultLeftMarginAddress) + k.boxOffsetX - k.boxHalfX;
    float x1 = x0 + measured.width * k.boxScale + 2.0f * k.boxHalfX;
    const float screen = LoadFloat(kResultScreenWidthAddress);
    if (x1 > screen) x1 = screen;
    const float y0 = row + k.boxOffsetY - k.boxHalfY;
    const float y1 = y0 + measured.height * k.boxScale + 2.0f * k.boxHalfY;
    GuestStackFrame frame(96);
    const GuestAddress quad = frame.Take(64, 16);
    const GuestAddress colours = frame.Take(16, 16);
    // Corners in strip order: top left, bottom left, top right, bottom right.
    const framework::Float4 corners[4] = {
        {x0, y0, k.boxDepth, 1.0f}, {x0, y1, k.boxDepth, 1.0f}, {x1, y0, k.boxDepth, 1.0f}, {x1, y1, k.boxDepth, 1.0f}};
    const uint32_t tint[4] = {0x80000000u, 0x80000000u, 0xFF0000C0u, 0xFF0000C0u};
    for (int i = 0; i < 4; ++i) {
        *GuestPtr<framework::Float4>(quad + 16 * static_cast<uint32_t>(i)) = corners[i];
        Store32(colours + 4 * static_cast<uint32_t>(i), tint[i]);
    }
    CallRegistered<&render::DrawPolygonPackedColours>(int32_t{4}, GuestPtr<framework::Float4>(quad),
                                                      GuestPtr<be<uint32_t>>(colours), uint32_t{1}, 1.0f);
}

}  // namespace mode_result_detail

namespace {

using namespace mode_result_detail;

GuestPtr<fight::FighterRecord> Controlling() {
    return GuestPtr<fight::FighterRecord>(flow::GetGameState()->controllingPlayer);
}

// The list's entry count, at most 15 (none without a controlling record).
int32_t EntryCount(GuestPtr<fight::FighterRecord> fighter) {
    if (!fighter) return 0;
    const int32_t n = fighter->progressTotal;
    return n < 0 ? 0 : (n > kItemListMaxEntries ? kItemListMaxEntries : n);
}

// Departure: entry i of the list; the list runs on past the record's eight team members
// (the console read 8-byte entries from +0x4058 on), inside the record.
GuestPtr<fight::TeamMember> EntryOf(GuestPtr<fight::FighterRecord> fighter, int32_t i) {
    return GuestPtr<fight::TeamMember>(fighter.Address() + offsetof(fight::FighterRecord, teamMembers) +
                                       sizeof(fight::TeamMember) * static_cast<uint32_t>(i));
}

int32_t IconOf(int32_t id, int32_t index) {
    const int32_t icon = CallRegistered<&GetIdListEntry>(id, index);
    return icon == -1 ? CallRegistered<&GetIdListEntry>(int32_t{0}, int32_t{0}) : icon;
}

// The statistics line's percentage: 99 when capped, else the ratio in signed
// 32-bit arithmetic truncated toward zero, 0 for a zero denominator.
int32_t Percentage(GuestPtr<fight::FighterRecord> fighter) {
    if (fighter->timerOverflow != 0) return 99;
    const int32_t denominator = fighter->timerFramesPerSecond;
    if (denominator == 0) return 0;
    const int32_t scaled = static_cast<int32_t>(static_cast<uint32_t>(int32_t{fighter->timerFrames}) * 100u);
    return static_cast<int32_t>(int64_t{scaled} / int64_t{denominator});
}

}  // namespace

void StartItemListScreen() {
    std::memset(HostPtr(kItemListIconsAddress), 0, 64);
    std::memset(HostPtr(kItemListFlagsAddress), 0, 64);
    const GuestPtr<fight::FighterRecord> fighter = Controlling();
    GuestStackFrame frame(64);
    const GuestPtr<framework::Float4> at(frame.Take(16, 16));
    const float x0 = LoadFloat(image::kItemIconFirstX), y0 = LoadFloat(image::kItemIconFirstY);
    const float dx = LoadFloat(image::kItemIconStepX), dy = LoadFloat(image::kItemIconStepY);
    const float z = LoadFloat(kItemIconDepthAddress), s = LoadFloat(kItemIconHalfSizeAddress);
    // The count is read again after every entry; at most 15 icons (the blocks' room).
    for (int32_t i = 0; i < EntryCount(fighter); ++i) {
        const GuestPtr<fight::TeamMember> entry = EntryOf(fighter, i);
        const int32_t icon = IconOf(entry->character, entry->entry);
        const float fi = static_cast<float>(i);
        *at = framework::Float4{x0 + fi * dx, y0 + fi * dy, z, 1.0f};
        const GuestAddress node =
            CallRegistered<&SpawnScreenIconTask>(at, 0u, 0u, Load32(kIconTextureSetWordAddress),
                                                 static_cast<uint32_t>(icon), 2u, 0u, kItemListBlend, s, s, 1.0f);
        Store32(kItemListIconsAddress + 4 * static_cast<uint32_t>(i), node);
    }
    const GuestAddress condition = frame.Alloc<progress::AchievementCondition>().Address();
    CallRegistered<&progress::ConstructAchievementCondition10>(condition);
    CallRegistered<&progress::TryAwardAchievement>(condition, GuestAddress{0});
    Store32(condition, progress::ConditionTableOf(10));
    CallRegistered<&progress::DeleteAchievementCondition>(condition, 0u);
    Store8(kItemListFinishedAddress, 0);
}
GUEST_ROUTINE_AT(0x821AC880, StartItemListScreen);

void ItemListScreenStartEntry(GuestPtr<framework::TaskNode>) { StartItemListScreen(); }
GUEST_ROUTINE_AT(0x821AC870, ItemListScreenStartEntry);

void ItemListScreenUpdateEntry(GuestPtr<framework::TaskNode>) { RunListResultFrame(); }
GUEST_ROUTINE_AT(0x821AC878, ItemListScreenUpdateEntry);

void DrawListResultEntry(int32_t index, int32_t variant) {
    const GuestPtr<fight::FighterRecord> fighter = Controlling();
    if (index < 0 || index > EntryCount(fighter) - 1) return;
    const ModeResultImageData& k = g_modeResultImageData;
    const float fi = static_cast<float>(index);
    GuestStackFrame frame(32);
    const GuestPtr<framework::Float4> at(frame.Take(16, 16));
    *at = framework::Float4{k.entryX0 + fi * k.entryDX, k.entryY0 + fi * k.entryDY, 1.0f, 1.0f};
    const GuestPtr<fight::TeamMember> entry = EntryOf(fighter, index);
    CallRegistered<&DrawCharacterNameBox>(int32_t{entry->character}, int32_t{entry->entry}, int32_t{entry->item},
                                          at.Address(), 1u, variant);
    const uint32_t slot = static_cast<uint32_t>(index);
    // An icon the pool refused (slot 0) has nothing to show.
    if (const GuestAddress icon = Load32(kItemListIconsAddress + 4 * slot); icon != 0)
        Store8(icon + offsetof(ScreenIconTask, sprite) + offsetof(ScreenIconSprite, display), 1);
    PlayOnce(kItemListFlagsAddress + 4 * slot, kEntrySound);
}
GUEST_ROUTINE(DrawListResultEntry);

void RunListResultFrame() {
    const GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    const GuestPtr<fight::FighterRecord> fighter = Controlling();
    const int32_t f = FrameOf(node);
    CallRegistered<&DrawScreenDimmer>();
    const int32_t variant = flow::GetGameState()->modeSetB == 1 ? 1 : 0;
    CallRegistered<&DrawResultTitle>(TextOf(variant ? kListResultTitleTextB : kListResultTitleText));
    for (int32_t i = 0; i < EntryCount(fighter); ++i)
        if (f > 60 + 7 * i) DrawListResultEntry(i, variant);
    if (CallRegistered<&framework::IsPlayerRanked>() == 1) CallRegistered<&DrawBlinkingCaption>(FrameOf(node));
    const int32_t now = FrameOf(node);
    if (fighter && now > 7 * EntryCount(fighter) + 70) {
        const int32_t p = Percentage(fighter);
        const int32_t first = fighter->timerMinutes, second = fighter->timerSeconds;
        const GuestAddress label = TextOf(kListResultLabelText);
        const float row = g_modeResultImageData.statisticsRow;
        PrintStatisticsLine(row, 0xFFFFFFFFu, label, first, second, p);
        if (g_modeResultImageData.boxFormat != 0)
            DrawHighlightBox(row, MeasureFormatted(g_modeResultImageData.boxFormat, label, first, second, p));
        PlayOnce(kItemListFlagsAddress + 4 * kItemListStatisticsFlag, kStatisticsSound);
        Store8(kItemListFinishedAddress, 1);
    }
    CountFrame(node);
}
GUEST_ROUTINE(RunListResultFrame);

uint32_t IsListResultDone() { return Load8(kItemListFinishedAddress); }
GUEST_ROUTINE_AT(0x821AC9E8, IsListResultDone);

}  // namespace game::frontend
