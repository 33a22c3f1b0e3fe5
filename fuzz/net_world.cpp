// The transport worlds' send slot, registered once for every harness that
// builds a NetWorld (fuzz/net_world.h).
#include "fuzz/net_world.h"

namespace fuzz {
GUEST_ROUTINE(KeepSentPacket);  // the world endpoint's send slot
}  // namespace fuzz
