// libFuzzer options: -max_len=2048
// A recorded fight's event stream is replayed window by window: a random
// buffer and window must end, run only the records that fit, and write
// nothing past the buffer.
#include "fuzz/fight_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FightWorld world;
    if (size < 5 || size > 2048) return 0;
    const uint32_t bufferSize = static_cast<uint32_t>(size - 4);
    // The window's two offsets: within the buffer or (rarely) outside it.
    const int32_t from = static_cast<int32_t>((uint32_t(data[0]) << 8 | data[1]) % (bufferSize + 8));
    const int32_t to = static_cast<int32_t>((uint32_t(data[2]) << 8 | data[3]) % (bufferSize + 8));
    world.Reset(data + 4, bufferSize, 3);
    game::effects::ReplayEventStreamFrom(game::effects::GetDeferredEventStream(), from, to);
    fuzz::FightWorld::CheckStream(bufferSize);
    return 0;
}
