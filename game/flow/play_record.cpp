// The play record.
#include "game/flow/play_record.h"

namespace game::flow {

GUEST_PENDING_AT(0x8216E020, TickPlayRecordTime, (GuestAddress record), record);
GUEST_PENDING_AT(0x8216E178, CountCharacterSelection, (GuestAddress record, int32_t side, int32_t character), record,
                 side, character);

}  // namespace game::flow
