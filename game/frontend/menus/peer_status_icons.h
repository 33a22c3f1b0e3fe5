// The peer status icons of an online player entry: a two-state icon whose
// creator word is the remote peer's entry of the online manager, showing
// one picture or the other by the peer's state (or both while the peer is
// unknown), and neither while the icons are switched off.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

struct TwoStateIcon;  // game/frontend/lobby/icon_widgets.h

// The per-frame routine of the icons (`PeerStatusIcons` is the two-state
// icon: icon B its first element, +80; icon A its second, +84). Answers 0
// when the peer entry is gone (or the icons are off), else the visibility
// written to icon B. A peer the manager no longer lists is forgotten.
uint32_t UpdatePeerStatusIcons(GuestPtr<TwoStateIcon> icons);

}  // namespace game::frontend
