// The search-result list screen: the sessions an operation's search found,
// one row each, for the player to pick one.
#pragma once

#include "guest/kit.h"

namespace game::online {

// Makes `node` the result list of pad `pad` over the result vector at
// `results` (begin, end, capacity); the node.
GuestAddress CreateSearchResultList(GuestAddress node, int32_t pad, GuestAddress textureData,
                                    GuestAddress results);  // guest 0x82198A10

}  // namespace game::online
