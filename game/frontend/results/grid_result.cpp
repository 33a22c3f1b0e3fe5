// The booking of a fight started from a menu entry or a grid cell: the
// clear or failure on the entry's words, the unlock rules, points and
// currency, status slots and the level achievements, and the result task
// that counts them up. Guest-address order.
#include "game/frontend/results/grid_result.h"

#include "game/frontend/grid/grid_pages.h"

#include <algorithm>

#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/grid/unlock_rules.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/results/grid_result_task.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::frontend {

namespace {

constexpr int64_t kValueCap = 99999900;
constexpr GuestAddress kElementX = image::kAt82006934, kElementY = image::kElementY, kElementZ = image::kAt8200729C,
                       kElementWidth = image::kElementWidth, kElementHeight = image::kElementHeight,
                       kElementFrames = image::kAt8200091C;
constexpr int32_t kResultDelay = 8;
constexpr int32_t kAllCategoriesSlot = 5;
// Player record words of the match items: +0 the bonus word, +28 the
// forced-bonus word (slot words 11 and 18 of each side).
constexpr int kBonusWord = 11, kForcedBonusWord = 18;

int32_t LastEntry(int32_t category) { return category == 8 ? 2 : CategoryInfo(category)->entryCount - 1; }

// The 12-bit count of a word chosen by the book.
int32_t Count(uint32_t word, int32_t book) { return static_cast<int32_t>((book == 0 ? word : word >> 12) & 0xFFF); }

GuestAddress EntryWordA(int32_t category, int32_t entry) {
    const GuestAddress words = ItemMarks()->words;
    if (words == 0 || category < 0 || category >= kCategoryCount) return 0;
    const int32_t index = static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(category))) + entry;
    if (index < 0 || index >= kItemMarkWordCount) return 0;
    return words + 4 * static_cast<uint32_t>(index);
}

// ((x + 99) / 100) * 100 with truncating division, in 64 bits.
int64_t Up100(int64_t x) { return ((x + 99) / 100) * 100; }
int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kValueCap, kValueCap)); }
int64_t Truncate(float v) { return ConvertToS32Saturating(v); }

}  // namespace

void UpdateCategoryUnlocks(GuestPtr<ItemMarkHolder> states, int32_t category, int32_t entry, int32_t book) {
    if (!states) return;
    const int32_t opened = ApplyCategoryUnlockRules(states->words, category, entry, book, states);
    if (opened < 0 || opened >= kCategoryCount || states->flags == 0) return;
    const GuestAddress stateByte = states->flags + static_cast<uint32_t>(opened);
    if (Load8(stateByte) == 0) Store8(stateByte, 1);
}
GUEST_ROUTINE_AT(0x82145410, UpdateCategoryUnlocks);

void VisitGridCell(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    if (GuestPtr<uint8_t> mark = GridCellMark(record, row, column)) *mark = static_cast<uint8_t>(*mark | 2);
    MarkGridNeighbours(record, row, column);
    if (GuestPtr<be<int16_t>> counter = GridVisitCounter(record, row, column))
        *counter = static_cast<int16_t>(*counter + 1);
}
GUEST_ROUTINE_AT(0x82145468, VisitGridCell);

GuestAddress ApplyGridMatchResult(GuestPtr<framework::TaskNode> parent, GuestAddress resultWord, float multiplier,
                                  int32_t amount) {
    GuestPtr<framework::TaskNode> node = SpawnTaskWithBaseVtable(
        parent, 0x80, 1, 0, 0, GUEST_ADDRESS_OF(UpdateGridResultTask), GUEST_ADDRESS_OF(SetTaskChildMode4));
    if (!node) return 0;
    GuestPtr<GridResultTask> task(node.Address());
    const float frames = LoadFloat(kElementFrames);
    task->element =
        SpawnScreenElementTask(node, LoadFloat(kElementX), LoadFloat(kElementY), LoadFloat(kElementZ),
                               LoadFloat(kElementWidth), LoadFloat(kElementHeight), frames, frames, 0, 0, 0, 1);
    FrontEndState& s = *FrontEndStateBlock();
    const int32_t k = s.category, j = s.entry, book = s.bookIndex;
    task->category = k;
    task->entry = j;
    task->delay = kResultDelay;

    GuestPtr<ItemMarkHolder> holder = ItemMarks();
    const GuestAddress words = holder->words;
    const int32_t outcome = static_cast<int32_t>(Load32(resultWord));
    const GuestAddress controlling = flow::GetGameState()->controllingPlayer;
    int32_t result = outcome, q = 0;
    auto clear = [&] {
        MarkGridCellState(holder, k, j, book, 1);
        const GuestAddress a = EntryWordA(k, j);
        q = a != 0 ? Count(Load32(a), book) : 0;
        UpdateCategoryUnlocks(holder, k, j, book);
        result = q == 1 && k >= 0 && k < kCategoryCount && j == LastEntry(k) ? 2 : 0;
    };
    auto fail = [&] {
        q = Count(static_cast<uint32_t>(AddItemCountB(words, k, j, book)), book);
        result = 1;
    };
    if (s.gridSource != 0) {
        GuestPtr<MapPageRecord> page =
            GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + (book >= 0 && book < kLayoutPageCount ? book : 0);
        GuestPtr<MapLayoutCell> cell = MapCellAt(page, page->group, s.gridRow, s.gridColumn);
        const bool bookable = cell && (cell->flags & 0x40) != 0;
        if (outcome == 0) {
            VisitGridCell(page, s.gridRow, s.gridColumn);
            if (GuestPtr<be<int16_t>> counter = GridVisitCounter(page, s.gridRow, s.gridColumn))
                *counter = static_cast<int16_t>(*counter + 1);
            if (!bookable) {
                result = 4;
                q = 1;
            } else {
                clear();
            }
            // Kept for the restore after a later failure.
            if (controlling != 0) s.visitedValue = GuestPtr<fight::FighterRecord>(controlling)->health;
            s.optionValue = flow::GetGameState()->timerSeconds;
        } else if (outcome == 1) {
            q = 1;
            if (bookable) fail();
            result = 1;
            flow::GameState& game = *flow::GetGameState();
            if (k == 5) {
                game.timerSeconds = s.optionValue;
                game.clockWords[3] = s.optionValue;
                game.timerWordA0 = 0;
                game.timerWordA4 = 0;
                game.timerWordAC = 0;
                game.clockWords[0] = 0;
                game.clockWords[1] = 0;
                game.clockWords[2] = 0;
                game.clockWords[4] = 0;
                game.clockWords[5] = 0;
            } else if ((k == 10 || k == 13) && controlling != 0) {
                GuestPtr<fight::FighterRecord>(controlling)->health = s.visitedValue;
            }
        }
    } else if (outcome == 0) {
        clear();
        GuestPtr<FrontEndSettingsBlock> profile(s.settings);
        const GuestAddress closing = EntryWordA(9, 2);
        if (k == 9 && j == 2 && closing != 0 && Count(Load32(closing), 0) == 1 && profile)
            profile->secondBook = profile->secondBook + 1;
    } else if (outcome == 1) {
        fail();
    }

    Store32(resultWord, static_cast<uint32_t>(result));
    task->result = result;
    task->cleared = result != 1 ? 1 : 0;
    if (result == 1) multiplier = 1.0f;

    const float m = GetMenuLayoutConstant(task->cleared, std::min(q - 1, 4));
    const int32_t points = Clamp(Up100(Truncate(static_cast<float>(GetCurrentCellShortA()) * m)));
    task->points = points;
    int64_t gain = Up100(Truncate(multiplier * static_cast<float>(GetPageGridValue()) * m));

    const uint32_t mask = Load32(fight::kPlayerSetupTableAddress);
    if ((*fight::PlayerItemWord(0, kForcedBonusWord) & mask) != 0 ||
        (*fight::PlayerItemWord(1, kForcedBonusWord) & (mask >> 16)) != 0) {
        gain = Up100(amount);
    } else if (result != 1 && controlling != 0) {
        const int32_t side = static_cast<int8_t>(Load8(controlling));
        const uint32_t sideMask = side == 0 ? mask : side == 1 ? mask >> 16 : 0u;
        const int32_t n = GuestPtr<fight::FighterRecord>(controlling)->progressIndex;
        // Departure: the doubling is counted in 64 bits and stops at the cap (the
        // console doubled n - 1 times in 32 bits, n unchecked).
        if ((side == 0 || side == 1) && (*fight::PlayerItemWord(side, kBonusWord) & sideMask) != 0 && n >= 2)
            for (int32_t i = 1; i < n && gain < kValueCap; ++i) gain *= 2;
    }
    const int32_t currency = Clamp(gain);
    task->currency = currency;

    task->unlockedSlot = -1;
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    if (task->cleared == 1) {
        const int32_t u = GetCurrentCellShortB();
        if (u >= 0 && progress::GetSlotStatus(u, 0) == 0) {
            progress::SetSlotStatus(u, -1);
            task->unlockedSlot = u;
        }
        bool all = true;
        for (int32_t i = 0; i < kCategoryCount && all; ++i) {
            const int32_t count = words != 0 ? CountFlaggedOptions(words, i) : 0;
            const int32_t required = CategoryInfo(i)->entryCount * (profile && profile->secondBook > 0 ? 2 : 1);
            all = count >= required;
        }
        if (all && progress::GetSlotStatus(kAllCategoriesSlot, 0) == 0) {
            progress::SetSlotStatus(kAllCategoriesSlot, -1);
            task->unlockedSlot = kAllCategoriesSlot;
        }
    }

    task->bandChanged = 0;
    task->pointsBefore = profile ? static_cast<int32_t>(profile->settingsWord.get()) : 0;
    task->currencyBefore = profile ? profile->funds.get() : 0;
    if (AddToTieredCounter(FrontEndStateBlock(), points) != 0) {
        GuestStackFrame frame(32);
        const GuestAddress band = frame.Take(4, 4);
        const GuestAddress condition = frame.Take(16, 8);
        Store32(band, static_cast<uint32_t>(PointsBandOf(static_cast<int32_t>(profile->settingsWord.get()))));
        for (auto construct : {&progress::ConstructAchievementCondition19, &progress::ConstructAchievementCondition20,
                               &progress::ConstructAchievementCondition21}) {
            construct(condition);
            CallRegistered<&progress::TryAwardAchievement>(condition, band);
            progress::SetBaseObjectVtable(condition);
        }
        task->bandChanged = 1;
    }
    if (profile) profile->funds = Clamp(std::clamp<int64_t>(int64_t(profile->funds.get()) + currency, 0, kValueCap));
    s.panelMode = 0;
    s.result = static_cast<uint32_t>(result);
    return node.Address();
}
GUEST_ROUTINE_AT(0x821489E8, ApplyGridMatchResult);

}  // namespace game::frontend
