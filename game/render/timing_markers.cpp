// The frame timing markers.
#include "game/render/timing_markers.h"

namespace game::render {

GUEST_PENDING_AT(0x821F0998, AppendTimingMarker, (GuestAddress log, uint64_t stamp, uint32_t colour, uint8_t kind), log,
                 stamp, colour, kind);
GUEST_PENDING(ReadTimeStamp, ());
GUEST_PENDING(DrawTimingBar, (float value), value);

}  // namespace game::render
