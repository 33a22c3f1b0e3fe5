// libFuzzer options: -max_len=65536
// The main text file comes from the game's data and may say anything: what
// the install accepts must give only texts that end inside the loaded block.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kBlock = 0x20000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool silenced = (fuzz::SilenceLogCategory("io"), true);
    (void)silenced;
    using namespace game::text;
    if (size < 1 || size > 0x10000) return 0;
    // Input: the language (1 byte), then the file.
    int32_t language = data[0] % 8;
    uint32_t blockSize = static_cast<uint32_t>(size - 1);
    std::memcpy(guest::HostPtr(kBlock), data + 1, blockSize);
    game::flow::GetGameState()->textLanguage = language;
    InitTextTables();
    InstallMainTextTables(kBlock, blockSize);
    const guest::GuestAddress fallback = kTextGlobalsAddress + offsetof(TextGlobals, fallback);
    const guest::GuestAddress empty = kTextGlobalsAddress + offsetof(TextGlobals, emptyText);
    for (uint32_t kind : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 15u, 16u}) {
        for (uint32_t index : {0u, 1u, 2u, 3u, 7u, 100u, 0xFFFFu}) {
            for (int32_t lang : {language, 1, 2, 6}) {
                guest::GuestAddress text = LookupText(kind << 24 | index, lang);
                if (text == fallback || text == empty) continue;
                if (text < kBlock || text >= kBlock + blockSize) __builtin_trap();
                guest::GuestAddress at = text;
                while (guest::Load8(at) != 0) {
                    if (++at >= kBlock + blockSize) __builtin_trap();
                }
            }
        }
    }
    InitTextTables();
    std::memset(guest::HostPtr(kBlock), 0, blockSize);
    return 0;
}
