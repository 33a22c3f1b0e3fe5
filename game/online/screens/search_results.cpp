// The search-result list screen.
#include "game/online/screens/search_results.h"

namespace game::online {

GUEST_PENDING_AT(0x82198A10, CreateSearchResultList,
                 (GuestAddress node, int32_t pad, GuestAddress textureData, GuestAddress results), node, pad,
                 textureData, results);

}  // namespace game::online
