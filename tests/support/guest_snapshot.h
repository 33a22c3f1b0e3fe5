// A copy of the guest memory a routine that does nothing must leave alone:
// the game image (its data and tables), the areas' data pages and the test
// heap up to a given end (the records the test placed). `Changes()` names the
// first changed byte of each range, so a test of empty routines reads
//
//     guest::testing::GuestSnapshot before(Alloc(4));
//     for (GuestAddress routine : routines) {
//         CallGuest<void>(routine, node);
//         EXPECT_EQ(before.Changes(), "");
//     }
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "guest/kit.h"
#include "support/guest_fixture.h"

namespace guest::testing {

class GuestSnapshot {
public:
    static constexpr GuestAddress kImageBase = 0x82000000;
    static constexpr GuestAddress kImageEnd = 0x82670000;
    static constexpr GuestAddress kDataPagesBase = 0x1BF30000;
    static constexpr GuestAddress kDataPagesEnd = 0x1C000000;

    // `heapEnd`: the end of the test heap used so far (an address Alloc just gave).
    explicit GuestSnapshot(GuestAddress heapEnd) {
        Take(kImageBase, kImageEnd);
        Take(kDataPagesBase, kDataPagesEnd);
        Take(GuestTest::kHeapBase, heapEnd);
    }

    std::string Changes() const {
        std::string changes;
        for (const Range& r : ranges_) {
            const uint8_t* now = HostPtr(r.begin);
            if (std::memcmp(now, r.bytes.data(), r.bytes.size()) == 0) continue;
            for (size_t i = 0; i < r.bytes.size(); ++i) {
                if (now[i] == r.bytes[i]) continue;
                changes += fmt::format("{:08X}: {:02X} -> {:02X}; ", r.begin + i, r.bytes[i], now[i]);
                break;
            }
        }
        return changes;
    }

private:
    struct Range {
        GuestAddress begin;
        std::vector<uint8_t> bytes;
    };
    void Take(GuestAddress begin, GuestAddress end) {
        if (end <= begin) return;
        const uint8_t* from = HostPtr(begin);
        ranges_.push_back({begin, std::vector<uint8_t>(from, from + (end - begin))});
    }
    std::vector<Range> ranges_;
};

}  // namespace guest::testing
