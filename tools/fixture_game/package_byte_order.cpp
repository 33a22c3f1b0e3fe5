// The fixture fighters' body texture packages stored in the other byte order:
// the flag byte after the letters PAR is 0, and the header's version and
// count, the offset table, the attribute words and the extra words are
// little-endian. The model loader's package reader turns them around in place
// as it binds the package; the elements and the data stay as they are. The
// packages lie inside the characters' data files, each found by its header
// and its first element's name.
#include <cstring>
#include <string>

#include "game/fight/tasks/fighter_loading.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

constexpr char kPackageTexture[] = "skin.tex";
constexpr uint32_t kHeaderBytes = 16;

uint32_t Round16(uint32_t n) { return (n + 15) & ~15u; }

uint32_t Be32(const Bytes& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

void Reverse32(Bytes& b, size_t at) {
    std::swap(b[at], b[at + 3]);
    std::swap(b[at + 1], b[at + 2]);
}

// Turns the big-endian package (version 2, with extra words) at `at` of `b`
// into the other order; false when no such package starts there.
bool TurnPackageAt(Bytes& b, size_t at) {
    if (at + kHeaderBytes > b.size() || std::memcmp(&b[at], "PAR\x01", 4) != 0) return false;
    const uint32_t version = Be32(b, at + 4), count = Be32(b, at + 8);
    if (version != 2 || count == 0 || count > 64 || (b[at + 12] & 1) == 0) return false;
    const uint32_t offsets = kHeaderBytes, elements = offsets + Round16(4 * count);
    const uint32_t attributes = elements + 32 * count, extra = attributes + Round16(4 * count);
    if (at + extra + 4 * count > b.size()) return false;
    if (std::memcmp(&b[at + elements], kPackageTexture, sizeof(kPackageTexture)) != 0) return false;
    b[at + 3] = 0;
    Reverse32(b, at + 4);
    Reverse32(b, at + 8);
    for (uint32_t i = 0; i < count; ++i) {
        Reverse32(b, at + offsets + 4 * i);
        Reverse32(b, at + attributes + 4 * i);
        Reverse32(b, at + extra + 4 * i);
    }
    return true;
}

}  // namespace

void AddOtherOrderPackages(FixtureGame& game) {
    int turned = 0;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        for (int entry = 0; entry <= kFixtureEntries; ++entry) {
            Bytes* bytes = game.MemberBytes(game::fight::kFighterFileArchive, c.base + entry);
            if (bytes == nullptr) continue;
            // Packages start on 16 bytes, as every file of a data block does.
            for (size_t at = 0; at + kHeaderBytes <= bytes->size(); at += 16)
                if (TurnPackageAt(*bytes, at)) ++turned;
        }
    }
    game.Note("archive 5, the characters' data files: their body texture packages (" + std::to_string(turned) +
              ") stored little-endian (flag byte 0 after the letters PAR)");
}

}  // namespace fixture
