// The play record.
#include "game/flow/play_record.h"

namespace game::flow {

GUEST_PENDING_AT(0x8216E020, TickPlayRecordTime, (GuestAddress record), record);

}  // namespace game::flow
