// The fighter pair's set-up.
#include "game/flow/fighter_pair.h"

#include "game/fight/character_info.h"
#include "game/fight/fighter_records.h"
#include "game/fight/match_support.h"
#include "game/online/online_manager.h"
#include "game/platform/memory.h"

namespace game::flow {

namespace {

// The word InitFighterPairRecords marks before the match tables are set up.
constexpr GuestAddress kMatchTablesMarkAddress = 0x825B3A30;
// Game-image floats.
constexpr GuestAddress kStartFloat0Address = 0x820075BC;
constexpr GuestAddress kStartFloat1Address = 0x820126C4;
constexpr GuestAddress kSecondFloatAddress = 0x8200DED8;
constexpr uint32_t kLinkObjectSize = 544;

}  // namespace

GuestAddress DeleteMatchLinkObject(GuestAddress object, uint32_t flags) {
    GuestAddress block = object;
    if ((flags & 2) != 0) {
        block = object - 8;
        uint32_t count = Load32(block);
        for (uint32_t i = count; i-- > 0;) online::DestroyLinkObject(object + kLinkObjectSize * i);
    } else {
        online::DestroyLinkObject(object);
    }
    if ((flags & 1) != 0) platform::OperatorDelete(block);
    return block;
}
GUEST_ROUTINE_AT(0x821B3E20, DeleteMatchLinkObject);

void InitFighterPairRecords() {
    Store32(kMatchTablesMarkAddress, 0x1111);
    fight::InitMatchTables();
    const GuestAddress fighters[2] = {fight::kFighterRecord0Address, fight::kFighterRecord1Address};
    for (uint32_t i = 0; i < 2; ++i) {
        GuestAddress f = fighters[i];
        Store8(f + 0x00, static_cast<uint8_t>(i));
        Store8(f + 0x01, static_cast<uint8_t>(i + 1));
        Store8(f + 0x02, static_cast<uint8_t>(i));
        StoreFloat(f + 0x80, LoadFloat(i == 0 ? kStartFloat0Address : kStartFloat1Address));
        StoreFloat(f + 0x84, LoadFloat(kSecondFloatAddress));
        Store8(f + 0x88, static_cast<uint8_t>(1 - i));
        Store32(f + 0x08, fighters[1 - i]);
        Store32(f + 0x368, fight::UpdateFighterStateFlags(f, 1, 0));
        Store32(f + 0x27A8, f + 0x4E3C);
        Store32(f + 0x27A4, f + 0x4E3C);
        Store32(f + 0x279C, 0);
        fight::ClearFighterBlock19272(f);
        fight::ClearFighterBlock19312(f);
        fight::SetFighterControlKind(f, 2);
    }
}
GUEST_ROUTINE_AT(0x821B6B38, InitFighterPairRecords);

}  // namespace game::flow
