// The unlock rules of the category map: which links, entries and categories
// a cleared entry opens, the notices they queue, and the category open that
// a booked clear reports.
#include "game/frontend/grid/unlock_rules.h"

#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/settings/item_marks.h"

namespace game::frontend {

namespace {

constexpr uint32_t kClearedBit = 0x08000000u;
constexpr uint32_t kAnnouncedBit = 0x04000000u;
constexpr int32_t kNoticeSlots = 16;

enum class Test : uint8_t { A, B, AOrB, ABand72AtEntry2 };
// Unused places of a rule keep their category -1.
struct Place {
    int8_t category = -1, entry = -1;
};
struct Flag {
    int8_t category = -1, entry = -1, direction = -1;
};
struct Notice {
    int8_t category = -1, entry = -1, kind = -1, last = -1;
};
struct Rule {
    int8_t k;
    Test test;
    Place when;
    Flag flags[6];
    Notice notices[3];
    int8_t opens;  // -1 none
};

constexpr Flag F(int k, int j, int d) { return Flag{int8_t(k), int8_t(j), int8_t(d)}; }
constexpr Notice N(int k, int j, int kind, int last) {
    return Notice{int8_t(k), int8_t(j), int8_t(kind), int8_t(last)};
}
constexpr Flag kNoFlag{};
constexpr Notice kNoNotice{};

// The rules in their order, by category.
constexpr Rule kRules[] = {
    {0, Test::A, {0, 0}, {F(0, 0, 3), F(0, 1, 2), kNoFlag}, {N(0, 1, 2, 3), kNoNotice}, -1},
    {0, Test::A, {0, 1}, {F(0, 1, 3), F(0, 2, 2), kNoFlag}, {N(0, 2, 2, 3), kNoNotice}, -1},
    {0, Test::A, {0, 2}, {F(0, 2, 3), F(1, 0, 2), kNoFlag}, {N(1, 0, 0, 3), kNoNotice}, 1},
    {1, Test::A, {1, 0}, {F(1, 0, 3), F(1, 1, 2), kNoFlag}, {N(1, 1, 2, 3), kNoNotice}, -1},
    {1, Test::A, {1, 1}, {F(1, 1, 3), F(1, 2, 2), kNoFlag}, {N(1, 2, 2, 3), kNoNotice}, -1},
    {1, Test::A, {1, 2}, {F(1, 2, 3), F(2, 0, 2), kNoFlag}, {N(2, 0, 0, 3), kNoNotice}, 2},
    {2,
     Test::A,
     {2, 0},
     {F(2, 0, 3), F(2, 1, 2), F(2, 0, 1), F(2, 2, 0), kNoFlag},
     {N(2, 1, 2, 3), N(2, 2, 2, 3), kNoNotice},
     -1},
    {2, Test::A, {2, 1}, {F(2, 1, 3), F(2, 3, 2), kNoFlag}, {N(2, 3, 2, 3), kNoNotice}, -1},
    {2,
     Test::A,
     {2, 2},
     {F(2, 2, 3), F(2, 3, 1), F(2, 2, 1), F(10, 0, 0), kNoFlag},
     {N(10, 0, 0, 1), N(2, 3, 2, 3), kNoNotice},
     10},
    {2, Test::A, {2, 3}, {F(2, 3, 3), F(3, 0, 2), kNoFlag}, {N(3, 0, 0, 3), kNoNotice}, 3},
    {3, Test::A, {3, 0}, {F(3, 0, 3), F(3, 1, 2), kNoFlag}, {N(3, 1, 2, 3), kNoNotice}, -1},
    {3,
     Test::A,
     {3, 1},
     {F(3, 1, 3), F(3, 3, 2), F(3, 1, 0), F(3, 2, 1), kNoFlag},
     {N(3, 3, 2, 3), N(3, 2, 2, 3), kNoNotice},
     -1},
    {3, Test::ABand72AtEntry2, {3, 2}, {F(3, 2, 0), F(11, 0, 1), kNoFlag}, {N(11, 0, 0, 0), kNoNotice}, 11},
    {3, Test::A, {3, 3}, {F(3, 3, 3), F(3, 4, 2), kNoFlag}, {N(3, 4, 2, 3), kNoNotice}, -1},
    {3, Test::A, {3, 4}, {F(2, 1, 0), F(4, 0, 1), kNoFlag}, {N(4, 0, 1, 3), kNoNotice}, 4},
    {4, Test::A, {4, 0}, {F(4, 0, 2), F(4, 1, 3), kNoFlag}, {N(4, 1, 2, 3), kNoNotice}, -1},
    {4, Test::A, {4, 1}, {F(3, 4, 3), F(5, 0, 2), kNoFlag}, {N(5, 0, 1, 3), kNoNotice}, 5},
    {5, Test::A, {5, 0}, {F(5, 0, 3), F(5, 1, 2), kNoFlag}, {N(5, 1, 2, 3), kNoNotice}, -1},
    {5, Test::A, {5, 1}, {F(5, 1, 3), F(5, 2, 2), kNoFlag}, {N(5, 2, 2, 3), kNoNotice}, -1},
    {5,
     Test::A,
     {5, 2},
     {F(5, 2, 0), F(5, 3, 1), F(5, 2, 3), F(5, 4, 2), kNoFlag},
     {N(5, 3, 2, 3), N(5, 4, 2, 3), kNoNotice},
     -1},
    {5, Test::A, {5, 4}, {F(5, 4, 1), F(5, 5, 0), kNoFlag}, {N(5, 5, 2, 3), kNoNotice}, -1},
    {5, Test::A, {5, 5}, {F(5, 5, 1), F(6, 0, 0), kNoFlag}, {N(6, 0, 0, 1), kNoNotice}, 6},
    {6, Test::A, {6, 0}, {F(6, 0, 2), F(6, 1, 3), kNoFlag}, {N(6, 1, 2, 3), kNoNotice}, -1},
    {6, Test::A, {6, 1}, {F(6, 1, 2), F(6, 2, 3), kNoFlag}, {N(6, 2, 2, 3), kNoNotice}, -1},
    {6, Test::A, {6, 2}, {F(5, 4, 3), F(7, 0, 2), kNoFlag}, {N(7, 0, 1, 3), kNoNotice}, 7},
    {7,
     Test::A,
     {7, 0},
     {F(7, 0, 0), F(7, 1, 1), F(7, 0, 3), F(7, 2, 2), kNoFlag},
     {N(7, 1, 2, 3), N(7, 2, 2, 3), kNoNotice},
     -1},
    {7,
     Test::A,
     {7, 1},
     {F(7, 1, 0), F(12, 0, 1), F(7, 1, 3), F(7, 2, 0), kNoFlag},
     {N(12, 0, 0, 0), N(7, 2, 2, 3), kNoNotice},
     12},
    {7, Test::A, {7, 2}, {F(7, 2, 3), F(7, 3, 2), kNoFlag}, {N(7, 3, 2, 3), kNoNotice}, -1},
    {7, Test::A, {7, 3}, {F(7, 3, 3), F(7, 5, 2), kNoFlag}, {N(7, 5, 2, 3), kNoNotice}, -1},
    {7, Test::A, {7, 4}, {F(7, 4, 0), F(7, 3, 1), kNoFlag}, {kNoNotice}, -1},
    {7, Test::A, {7, 5}, {F(5, 3, 0), F(8, 0, 1), kNoFlag}, {N(8, 0, 1, 3), kNoNotice}, 8},
    {8, Test::A, {8, 0}, {F(8, 0, 0), F(8, 1, 1), kNoFlag}, {N(8, 1, 2, 3), kNoNotice}, -1},
    {8, Test::A, {8, 1}, {F(8, 1, 3), F(8, 2, 2), kNoFlag}, {N(8, 2, 2, 3), kNoNotice}, -1},
    {8, Test::B, {8, 1}, {F(8, 1, 0), F(8, 3, 1), kNoFlag}, {N(8, 3, 2, 3), kNoNotice}, -1},
    {8, Test::A, {8, 2}, {F(7, 5, 3), F(9, 0, 2), kNoFlag}, {N(9, 0, 1, 3), kNoNotice}, 9},
    {8, Test::B, {8, 3}, {F(8, 3, 0), F(14, 0, 1), kNoFlag}, {N(14, 0, 0, 0), kNoNotice}, 14},
    {9, Test::A, {9, 0}, {F(9, 0, 3), F(9, 1, 2), kNoFlag}, {N(9, 1, 2, 3), kNoNotice}, -1},
    {9, Test::A, {9, 1}, {F(9, 1, 3), F(9, 2, 2), kNoFlag}, {N(9, 2, 2, 3), kNoNotice}, -1},
    {11,
     Test::A,
     {11, 0},
     {F(11, 0, 0), F(11, 1, 1), F(11, 0, 3), F(11, 2, 2), kNoFlag},
     {N(11, 1, 2, 3), N(11, 2, 2, 3), kNoNotice},
     -1},
    {11, Test::A, {11, 1}, {F(11, 1, 3), F(11, 3, 2), kNoFlag}, {N(11, 3, 2, 3), kNoNotice}, -1},
    {11, Test::A, {11, 2}, {F(11, 2, 0), F(11, 3, 1), kNoFlag}, {N(11, 3, 2, 3), kNoNotice}, -1},
    {12, Test::A, {12, 0}, {F(12, 0, 0), F(12, 1, 1), kNoFlag}, {N(12, 1, 2, 3), kNoNotice}, -1},
    {12, Test::B, {12, 1}, {F(12, 1, 3), F(12, 2, 2), kNoFlag}, {N(12, 2, 2, 3), kNoNotice}, -1},
    {12, Test::AOrB, {12, 2}, {kNoFlag}, {kNoNotice}, 13},
    {13,
     Test::A,
     {13, 0},
     {F(13, 0, 0), F(13, 1, 2), F(13, 0, 3), F(13, 2, 2), F(13, 0, 1), F(13, 4, 0)},
     {N(13, 1, 2, 3), N(13, 2, 2, 3), N(13, 4, 2, 3)},
     -1},
    {13, Test::B, {13, 1}, {F(13, 1, 0), F(7, 4, 1), kNoFlag}, {N(7, 4, 2, 3), kNoNotice}, -1},
    {13,
     Test::A,
     {13, 2},
     {F(13, 2, 0), F(13, 1, 1), F(13, 2, 3), F(13, 3, 2), kNoFlag},
     {N(13, 1, 2, 3), N(13, 3, 2, 3), kNoNotice},
     -1},
    {13, Test::A, {13, 3}, {F(13, 3, 1), F(15, 0, 0), kNoFlag}, {N(15, 0, 0, 1), kNoNotice}, 15},
    {14, Test::A, {14, 0}, {F(14, 0, 0), F(14, 1, 1), kNoFlag}, {N(14, 1, 2, 3), kNoNotice}, -1},
    {14, Test::A, {14, 1}, {F(14, 1, 0), F(14, 2, 3), kNoFlag}, {N(14, 2, 2, 3), kNoNotice}, -1},
    {15, Test::A, {15, 0}, {F(15, 0, 2), F(15, 1, 3), kNoFlag}, {N(15, 1, 2, 3), kNoNotice}, -1},
    {15, Test::A, {15, 1}, {F(15, 1, 2), F(15, 2, 3), kNoFlag}, {N(15, 2, 2, 3), kNoNotice}, -1},
};

constexpr int32_t kBandRule = 72;

// Word A of entry (k, j), or 0 when it lies outside the 58 entry words.
GuestAddress WordA(GuestAddress words, int32_t category, int32_t entry) {
    if (words == 0 || category < 0 || category >= kCategoryCount) return 0;
    const int32_t index = static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(category))) + entry;
    if (index < 0 || index >= kItemMarkWordCount) return 0;
    return words + 4 * static_cast<uint32_t>(index);
}

bool Cleared(GuestAddress words, Place p, bool bookTwo) {
    const GuestAddress a = WordA(words, p.category, p.entry);
    return a != 0 && (Load32(a + (bookTwo ? kItemMarkSecondArray : 0)) & kClearedBit) != 0;
}

void QueueNotice(GuestAddress words, const Notice& n) {
    const GuestAddress a = WordA(words, n.category, n.entry);
    if (a == 0 || (Load32(a) & kAnnouncedBit) != 0) return;
    int32_t index = static_cast<int32_t>(Load32(kNoticeWriteIndexAddress));
    // Departure: an index outside the ring writes at its start (the console wrote
    // wherever the index pointed).
    if (index < 0 || index >= kNoticeSlots) index = 0;
    const GuestAddress at = kNoticeRingAddress + 4 * static_cast<uint32_t>(index);
    Store8(at, static_cast<uint8_t>(n.category));
    Store8(at + 1, static_cast<uint8_t>(n.entry));
    Store8(at + 2, static_cast<uint8_t>(n.kind));
    Store8(at + 3, static_cast<uint8_t>(n.last));
    Store32(kNoticeWriteIndexAddress, static_cast<uint32_t>(index < kNoticeSlots - 1 ? index + 1 : 0));
    Store32(a, Load32(a) | kAnnouncedBit);
}

bool Holds(const Rule& r, GuestAddress words, int32_t entry) {
    switch (r.test) {
        case Test::A:
            return Cleared(words, r.when, false);
        case Test::B:
            return Cleared(words, r.when, true);
        case Test::AOrB:
            return Cleared(words, r.when, false) || Cleared(words, r.when, true);
        case Test::ABand72AtEntry2: {
            if (!Cleared(words, r.when, false) || entry != 2) return false;
            GuestPtr<FrontEndSettingsBlock> profile(FrontEndStateBlock()->settings);
            const int32_t points = profile ? static_cast<int32_t>(profile->settingsWord.get()) : 0;
            return PointsBandOf(points) >= kBandRule;
        }
    }
    return false;
}

}  // namespace

int32_t ApplyCategoryUnlockRules(GuestAddress words, int32_t category, int32_t entry, int32_t,
                                 GuestPtr<ItemMarkHolder> states) {
    int32_t opened = -1;
    if (category < 0 || category >= kCategoryCount) return opened;
    for (const Rule& r : kRules) {
        if (r.k != category || !Holds(r, words, entry)) continue;
        for (const Flag& f : r.flags)
            if (f.category >= 0) UpdateItemFlags(words, f.category, f.entry, f.direction, 2);
        for (const Notice& n : r.notices)
            if (n.category >= 0) QueueNotice(words, n);
        if (r.opens >= 0) {
            if (states && states->flags != 0 && Load8(states->flags + static_cast<uint32_t>(r.opens)) == 0)
                Store8(states->flags + static_cast<uint32_t>(r.opens), 1);
            opened = r.opens;
        }
    }
    return opened;
}
GUEST_ROUTINE_AT(0x821425D8, ApplyCategoryUnlockRules);

}  // namespace game::frontend
