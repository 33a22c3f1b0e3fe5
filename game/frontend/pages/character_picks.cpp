// Character picks for menu lists. Every draw comes from generator A, in the
// order the rules make them.
#include "game/frontend/pages/character_picks.h"

#include "game/fight/tasks/character_setup.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/framework/random.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr int32_t kPlayerCharacterKind = 0x30;
constexpr int32_t kPreviousKind = 0x50;
constexpr int32_t kNamedEntryKind = 0x51;
constexpr int32_t kPlayerCharacterEntry = -48;
constexpr int32_t kResolveFilter = 3;

uint32_t Draw(uint32_t m) { return framework::RandomNextA() % m; }

bool IsPlaceholder(int32_t c) { return c == kPlaceholderA || c == kPlaceholderB; }

void StoreWord(GuestAddress array, int32_t index, int32_t value) {
    if (array != 0 && index >= 0) Store32(array + 4u * static_cast<uint32_t>(index), static_cast<uint32_t>(value));
}

// Named entry n: its character, or -1 when it has no name.
int32_t NamedEntryCharacter(int32_t n) {
    if (n < 1 || n > kNamedEntryCount) return -1;
    const GuestAddress name = Load32(kNamedEntryNames + 4u * static_cast<uint32_t>(n));
    if (name == 0 || Load8(name) == 0) return -1;
    return Load8(kNamedEntryRecords + 2u * static_cast<uint32_t>(n));
}

// Whether one of the first `count` earlier picks of `record` is `c` (at most
// the record's eight).
bool InEarlierPicks(GuestAddress record, int32_t count, int32_t c) {
    if (record == 0) return false;
    const int32_t n = count < kEarlierPickCount ? count : kEarlierPickCount;
    for (int32_t k = 0; k < n; ++k)
        if (static_cast<int16_t>(Load16(record + kEarlierPicksOffset + 8u * static_cast<uint32_t>(k))) == c)
            return true;
    return false;
}

struct Rules {
    GuestAddress player, other;
    int32_t previous, index;
    uint32_t flags;

    // The candidate a list entry becomes.
    int32_t Candidate(int32_t entry) const {
        if (flags & kPickIsPlaceholderB) return kPlaceholderB;
        if (flags & kPickIsPlaceholderA) return kPlaceholderA;
        return entry;
    }
    bool Rejects(int32_t c) const {
        if ((flags & kRejectHighIds) && c >= 30) return true;
        if ((flags & kRejectLocked) && CallRegistered<&progress::GetCharacterUnlockStatus>(c) == 0) return true;
        if ((flags & kRejectOwnPicks) && InEarlierPicks(player, index, c)) return true;
        if ((flags & kRejectPlaceholderA) && c == kPlaceholderA) return true;
        if ((flags & kRejectPlaceholderB) && c == kPlaceholderB) return true;
        if ((flags & kRejectOtherPicks) && InEarlierPicks(other, index, c)) return true;
        if ((flags & kRejectPrevious) && c == previous && c != kPlaceholderB) return true;
        return false;
    }
};

int32_t PickNamedEntry(uint32_t flags, int32_t previous, int32_t index, GuestAddress entries) {
    const int32_t fixed = static_cast<int32_t>(flags & 0xFF);
    if (fixed != 0) {
        const int32_t c = NamedEntryCharacter(fixed);
        if (c >= 0) {
            StoreWord(entries, index, fixed);
            return c;
        }
    }
    auto drawnOk = [](int32_t n) {
        const int32_t c = NamedEntryCharacter(n);
        return c >= 0 && !IsPlaceholder(c);
    };
    for (int32_t draws = 0; draws < kPickDrawLimit; ++draws) {
        const int32_t n = static_cast<int32_t>(Draw(kNamedEntryCount)) + 1;
        if (drawnOk(n)) {
            StoreWord(entries, index, n);
            return NamedEntryCharacter(n);
        }
    }
    for (int32_t n = 1; n <= kNamedEntryCount; ++n) {
        if (!drawnOk(n)) continue;
        ZUK_LOG_WARN("game", "Named-entry pick took entry {} after {} rejected draws", n, kPickDrawLimit);
        StoreWord(entries, index, n);
        return NamedEntryCharacter(n);
    }
    ZUK_LOG_WARN("game", "No named entry can be picked: the previous character {} stays", previous);
    return previous;
}

int32_t PickFromList(int32_t kind, const Rules& rules) {
    const GuestAddress list = Load32(kCharacterLists + ((static_cast<uint32_t>(kind) * 4u) & 0xFFu));
    uint32_t length = 0;
    while (list != 0 && length < kCharacterListLimit && Load8(list + length) != 0xFF) ++length;
    if (length == 0) {
        ZUK_LOG_WARN("game", "Character list of kind {:#x} is empty: the previous character {} stays", kind,
                     rules.previous);
        return rules.previous;
    }
    auto entry = [&](uint32_t k) { return rules.Candidate(static_cast<int8_t>(Load8(list + k))); };
    for (int32_t draws = 0; draws < kPickDrawLimit; ++draws) {
        const int32_t c = entry(Draw(length));
        if (!rules.Rejects(c)) return c;
    }
    for (uint32_t k = 0; k < length; ++k) {
        const int32_t c = entry(k);
        if (rules.Rejects(c)) continue;
        ZUK_LOG_WARN("game", "Character list of kind {:#x} took {} after {} rejected draws", kind, c, kPickDrawLimit);
        return c;
    }
    ZUK_LOG_WARN("game", "Every member of character list {:#x} is rejected: the previous character {} stays", kind,
                 rules.previous);
    return rules.previous;
}

bool VariantAvailable(int32_t c, int32_t v) { return CallRegistered<&progress::GetEntryStatusByIndex>(c, v) != 0; }

}  // namespace

int32_t ResolveSpecialCharacter(int32_t previous, int32_t preset, int32_t kind, uint32_t flags) {
    (void)preset;
    if (kind == kNamedEntryKind) {
        if (flags == 73) return 3;
        if (flags == 101) return 17;
        return CallRegistered<&flow::PickRandomCharacter>((flags & kRejectPrevious) ? previous : -1, kResolveFilter);
    }
    int32_t code = static_cast<int32_t>(flags & 0xFF);
    if (code > 26) code = 0;
    if (CallRegistered<&fight::IsVariantAvailable>(code, 0, 0) != 0 &&
        CallRegistered<&fight::IsVariantAvailable>(code, 4, 0) != 0)
        return code;
    return CallRegistered<&flow::PickRandomCharacter>(-1, kResolveFilter);
}
GUEST_ROUTINE_AT(0x821327D0, ResolveSpecialCharacter);

int32_t PickRandomCharacterEntry(GuestAddress player, int32_t previous, int32_t preset, int32_t kind, uint32_t flags,
                                 int32_t index, GuestAddress results, GuestAddress entries) {
    const flow::GameState& game = *flow::GetGameState();
    int32_t c;
    if (kind == kPreviousKind) {
        c = previous;
    } else if ((kind & 0x40) == 0) {
        if (kind == kPlayerCharacterKind) {
            StoreWord(entries, index, kPlayerCharacterEntry);
            const GuestAddress settings = FrontEndStateBlock()->settings;
            c = settings != 0 ? GuestPtr<FrontEndSettingsBlock>(settings)->characterId.get() : previous;
        } else {
            c = (flags & kPickIsPlaceholderB) ? kPlaceholderB : (flags & kPickIsPlaceholderA) ? kPlaceholderA : kind;
        }
        if (IsPlaceholder(c)) StoreWord(results, index, ResolveSpecialCharacter(previous, preset, kind, flags));
    } else if (kind == kNamedEntryKind) {
        c = PickNamedEntry(flags, previous, index, entries);
    } else {
        c = PickFromList(kind, Rules{player, game.opponentFighter, previous, index, flags});
    }

    int32_t v;
    if (player == game.controllingPlayer && kind == kPreviousKind) {
        v = preset;
    } else if ((flags & kPickVariantField) == 0) {
        v = static_cast<int32_t>(Draw(kPickVariants));
    } else {
        v = static_cast<int32_t>((flags & kPickVariantField) >> 8) - 1;
        if (v < 0) v = 0;
        if (!VariantAvailable(c, v)) v &= 1;
    }
    int32_t draws = 0;
    while (!VariantAvailable(c, v)) {
        if (draws++ == kPickDrawLimit) {
            v = 0;
            for (int32_t w = 0; w < kPickVariants; ++w) {
                if (VariantAvailable(c, w)) {
                    v = w;
                    break;
                }
            }
            ZUK_LOG_WARN("game", "Variant draws of character {} ended after {}: variant {}", c, kPickDrawLimit, v);
            break;
        }
        v = static_cast<int32_t>(Draw(kPickVariants));
    }
    if (IsPlaceholder(c)) StoreWord(results, index, ResolveSpecialCharacter(previous, preset, kind, flags));
    return static_cast<int32_t>((static_cast<uint32_t>(v) << 8) | (static_cast<uint32_t>(c) & 0xFFu));
}
GUEST_ROUTINE_AT(0x82132890, PickRandomCharacterEntry);

}  // namespace game::frontend
