// A kind-1 text table in language 0 for the benchmarks that print menu
// labels: the header (row 0, the count), one offset per text, the texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"

namespace zuk::bench {

// The table's bytes, for `take` to place (it returns the table's address);
// the table of text kind `kind`.
template <class Take>
void InstallTexts(uint32_t kind, const std::vector<std::string>& texts, Take take) {
    std::vector<uint8_t> table(8 + 4 * texts.size());
    std::string strings;
    auto le = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) table[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    le(0, 0);
    le(4, static_cast<uint32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        le(8 + 4 * i, static_cast<uint32_t>(strings.size()));
        strings += texts[i];
        strings.push_back('\0');
    }
    table.insert(table.end(), strings.begin(), strings.end());
    const guest::GuestAddress at = take(static_cast<uint32_t>(table.size()));
    std::memcpy(guest::HostPtr(at), table.data(), table.size());
    game::text::InitTextTables();
    game::text::SetTextTable(kind, at, 0, static_cast<uint32_t>(table.size()));
    game::flow::GetGameState()->textLanguage = 0;
}

template <class Take>
void InstallKindOneTexts(const std::vector<std::string>& texts, Take take) {
    InstallTexts(1, texts, take);
}

}  // namespace zuk::bench
