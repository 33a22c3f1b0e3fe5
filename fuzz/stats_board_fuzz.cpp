// libFuzzer options: -max_len=2048
// A statistics board file in the shared service folder may hold anything:
// the reader takes exactly what the writer writes (its magic, its view, its
// row count and length) and refuses the rest without storing anything; what
// it takes writes back to the same rows.
#include <cstdint>
#include <vector>

#include "fuzz/guest_world.h"
#include "standins/xapi/stats_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Input: the view asked for (a byte), then the file.
    if (size < 1) return 0;
    const uint32_t view = 0x5100u + data[0];
    std::vector<xapi::StatsBoardRow> rows(1);
    if (!xapi::DecodeStatsBoard(data + 1, size - 1, view, &rows)) {
        fuzz::Expect(rows.size() == 1);
        return 0;
    }
    fuzz::Expect(rows.size() <= xapi::kStatsBoardMostRows);
    for (const auto& r : rows) fuzz::Expect(r.name.size() <= 16);
    const std::vector<uint8_t> again = xapi::EncodeStatsBoard(view, rows);
    fuzz::Expect(again.size() == size - 1);
    std::vector<xapi::StatsBoardRow> back;
    fuzz::Expect(xapi::DecodeStatsBoard(again.data(), again.size(), view, &back));
    fuzz::Expect(back.size() == rows.size());
    for (size_t i = 0; i < back.size(); ++i)
        fuzz::Expect(back[i].xuid == rows[i].xuid && back[i].rating == rows[i].rating && back[i].name == rows[i].name);
    return 0;
}
