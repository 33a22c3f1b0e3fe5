// libFuzzer options: -max_len=512
// The team chart builder over random team lists: both fighters' member counts
// (any 32-bit value), their members' end bytes, same-fight bytes and ids. The
// charts must keep within their 16 rows, every member slot within 0..7, every
// opponent slot within -1..7, the kinds -1, 0 or 1 and side 0's tallies equal
// to its rows; nothing but the charts, their counts and the tallies is
// written, and the fighter records are only read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_two_list.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace {

using guest::GuestAddress;
using namespace game::frontend;

// The screen's globals around the charts: the written part is from the
// tallies to list A's end.
constexpr GuestAddress kAround = 0x8257D400;
constexpr GuestAddress kAroundEnd = 0x8257DA00;
constexpr GuestAddress kWrittenFrom = kTwoListSharedTallyAddress;
constexpr GuestAddress kWrittenEnd = kTwoListAAddress + sizeof(TwoListEntry) * kTwoListRows;
constexpr uint32_t kRecordSize = sizeof(game::fight::FighterRecord);

void Snapshot(std::vector<uint8_t>& out, GuestAddress at, uint32_t size) {
    const uint8_t* p = guest::HostPtr(at);
    out.insert(out.end(), p, p + size);
}

void SnapshotOutside(std::vector<uint8_t>& out) {
    out.clear();
    Snapshot(out, kAround, kWrittenFrom - kAround);
    Snapshot(out, kWrittenEnd, kAroundEnd - kWrittenEnd);
    Snapshot(out, game::fight::kFighterRecord0Address, kRecordSize);
    Snapshot(out, game::fight::kFighterRecord1Address, kRecordSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    // Input: per side a count word, then up to eight 8-byte members.
    std::vector<uint8_t> input(data, data + size);
    input.resize(2 * (4 + 8 * 8), 0);
    std::memset(guest::HostPtr(kAround), 0xA5, kAroundEnd - kAround);
    for (int side = 0; side < 2; ++side) {
        const uint8_t* p = input.data() + side * (4 + 8 * 8);
        const GuestAddress f = side == 0 ? game::fight::kFighterRecord0Address : game::fight::kFighterRecord1Address;
        std::memset(guest::HostPtr(f), 0x5A, kRecordSize);
        guest::Store32(f + offsetof(game::fight::FighterRecord, progressTotal), fuzz::InputWord(p));
        std::memcpy(guest::HostPtr(f + offsetof(game::fight::FighterRecord, teamMembers)), p + 4, 8 * 8);
    }
    // The counts of the two teams as the builder takes them.
    int32_t teams[2];
    for (int side = 0; side < 2; ++side)
        teams[side] = std::clamp(static_cast<int32_t>(fuzz::InputWord(input.data() + side * (4 + 8 * 8))), 0, 8);

    std::vector<uint8_t> before, after;
    SnapshotOutside(before);
    BuildTeamResultCharts();
    SnapshotOutside(after);
    fuzz::Expect(before == after);

    uint32_t opposed = 0;
    for (int side = 0; side < 2; ++side) {
        const uint32_t rows = guest::Load32(side == 0 ? kTwoListCountAAddress : kTwoListCountBAddress);
        fuzz::Expect(rows <= kTwoListRows);
        // Each member has a row; each opponent beaten adds one.
        fuzz::Expect(rows <= static_cast<uint32_t>(teams[side] + teams[1 - side]));
        fuzz::Expect(rows >= static_cast<uint32_t>(teams[side]));
        const GuestAddress list = side == 0 ? kTwoListAAddress : kTwoListBAddress;
        int32_t lastMember = 0;
        for (uint32_t i = 0; i < kTwoListRows; ++i) {
            const TwoListEntry& e = guest::GuestPtr<TwoListEntry>(list)[i];
            if (i >= rows) {
                fuzz::Expect(fuzz::AllZero(list + sizeof(TwoListEntry) * i, sizeof(TwoListEntry)));
                continue;
            }
            const int32_t member = e.memberSlot, opponent = e.opponentSlot, kind = e.linkKind;
            fuzz::Expect(member >= lastMember && member < teams[side]);
            fuzz::Expect(opponent >= -1 && opponent < teams[1 - side]);
            fuzz::Expect(kind >= -1 && kind <= 1);
            lastMember = member;
            if (side == 0 && opponent != -1) ++opposed;
        }
    }
    const uint32_t wins = guest::Load32(kTwoListTallyAAddress), both = guest::Load32(kTwoListSharedTallyAddress),
                   losses = guest::Load32(kTwoListTallyBAddress);
    fuzz::Expect(wins + both + losses == opposed);
    fuzz::Expect(wins + both <= static_cast<uint32_t>(teams[1]));
    return 0;
}
