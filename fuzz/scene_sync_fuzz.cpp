// libFuzzer options: -max_len=64
// A scene synchronisation message may say anything: whatever its type,
// length, value and winning side, and whatever the scene state, the scene
// flow answers only the messages the game sends, sets only the two flag
// bits (none outside the wrap-up state) and reads nothing past the message.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/flow/match/online_hooks.h"
#include "game/online/session/online_manager.h"
#include "game/records/game_state.h"

namespace {

using namespace guest;

constexpr GuestAddress kPageEnd = 0x21100000;  // the message ends at a page that faults
constexpr GuestAddress kListener = 0x21000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld guestWorld;
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::SilenceLogCategory("online");
        fuzz::SilenceLogCategory("guest");
        fuzz::SilenceLogCategory("cpu");
    }
    // Input: the scene state (bit 2: state 20, else the low two bits), the
    // local winning side, then the message.
    if (size < 2 || size > 64) return 0;
    Store32(game::online::kOnlineManagerWord, 0);  // answers go nowhere
    game::flow::GameState& g = *game::flow::GetGameState();
    g.sceneState = (data[0] & 4) ? 20 : (data[0] & 3);
    g.byte1A = data[1];
    Store32(kListener, 0);  // a listener without a class table: its slot calls reach nothing
    Store8(game::flow::kSceneSyncFlagsAddress, 0);
    const uint32_t length = static_cast<uint32_t>(size - 2);
    const GuestAddress message = kPageEnd - length;
    std::memcpy(HostPtr(message), data + 2, length);
    fuzz::ProtectGuestPage(kPageEnd, true);
    game::flow::HandleSceneSyncMessage(kListener, 0, message, length);
    fuzz::ProtectGuestPage(kPageEnd, false);
    fuzz::Expect((Load8(game::flow::kSceneSyncFlagsAddress) & ~3u) == 0);
    if (g.sceneState != 20) fuzz::Expect(Load8(game::flow::kSceneSyncFlagsAddress) == 0);
    return 0;
}
