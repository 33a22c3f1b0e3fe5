// The peer status icons.
#include "game/frontend/menus/peer_status_icons.h"

#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/records/online_match_state.h"

namespace game::frontend {

namespace {

// The element's draw record (its word +92) carries the visibility byte. An
// absent element or record is skipped.
void SetIconVisible(GuestAddress element, uint8_t visible) {
    if (element == 0) return;
    const GuestPtr<frontend::SpriteDrawRecord> record = GuestPtr<frontend::SpriteElement>(element)->record;
    if (!record) return;
    record->visible = visible;
}

}  // namespace

uint32_t UpdatePeerStatusIcons(GuestPtr<frontend::TwoStateIcon> icons) {
    const GuestAddress iconB = icons->elementA, iconA = icons->elementB;
    if (online::MatchState()->requestYesNo == 0 || icons->shown == 0) {
        SetIconVisible(iconA, 0);
        SetIconVisible(iconB, 0);
        return 0;
    }
    SetIconVisible(iconA, 1);
    SetIconVisible(iconB, 1);
    if (CallRegistered<&online::IsSessionPeerEntry>(online::GetOnlineManager(), uint32_t(icons->creatorWord)) == 0)
        icons->creatorWord = 0;
    const GuestAddress peer = icons->creatorWord;
    if (peer == 0) return 0;
    const uint8_t talking = CallRegistered<&online::IsEntryTalking>(peer) != 0 ? 1 : 0;
    SetIconVisible(iconA, talking);
    SetIconVisible(iconB, talking ^ 1);
    return talking ^ 1u;
}
GUEST_ROUTINE(UpdatePeerStatusIcons);

}  // namespace game::frontend
