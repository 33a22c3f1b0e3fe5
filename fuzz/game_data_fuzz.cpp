// libFuzzer options: -max_len=2100
// A datagram on the game-data port may say anything: whatever its length and
// bytes, the endpoint queues the payload of a tagged one that fits a queued
// message and drops the rest, writing nothing past its staging message.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/online/net/receive_queue.h"
#include "game/online/session/game_data.h"
#include "game/online/session/online_manager.h"
#include "game/platform/memory.h"
#include "runtime/function_table.h"

namespace {

using namespace game::online;
using namespace guest;

constexpr GuestAddress kDatagram = 0x21000000;  // the received bytes (the receiver reads up to 2048)
constexpr uint32_t kReceiveBytes = 2048;
constexpr GuestAddress kEndpoint = 0x21100000;  // the endpoint, then guard bytes
constexpr uint32_t kGuardBytes = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = false;
    if (!ready) {
        ready = true;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        Store32(kOnlineManagerWord, 0);
        ConstructGameDataEndpoint(GuestPtr<GameDataEndpoint>(kEndpoint));
    }
    // Input: a control byte (bit 0: the datagram starts with the tag), then the datagram.
    if (size < 1 || size > 1 + kReceiveBytes + 50) return 0;
    uint32_t length = static_cast<uint32_t>(size - 1);
    if (length > kReceiveBytes) length = kReceiveBytes;  // the socket cuts
    std::memset(HostPtr(kDatagram), 0xEE, kReceiveBytes);
    std::memcpy(HostPtr(kDatagram), data + 1, length);
    if ((data[0] & 1) && length >= 4) std::memcpy(HostPtr(kDatagram), kGameDataTag, 4);
    std::memset(HostPtr(kEndpoint + sizeof(GameDataEndpoint)), 0xA5, kGuardBytes);

    GuestPtr<ReceiveQueue> queue(kEndpoint);
    uint32_t before = CountReceived(queue);
    ReceiveGameData(kEndpoint + kGameDataListenerOffset, 0, kDatagram, length);
    uint32_t after = CountReceived(queue);
    bool tagged = length >= 4 && std::memcmp(HostPtr(kDatagram), kGameDataTag, 4) == 0;
    bool fits = tagged && length - 4 <= kGameDataMaxPayload;
    fuzz::Expect(after == before + (fits && before < kReceiveRingEntries - 1 ? 1u : 0u));
    for (uint32_t i = 0; i < kGuardBytes; ++i) fuzz::Expect(Load8(kEndpoint + sizeof(GameDataEndpoint) + i) == 0xA5);
    GuestPtr<ReceivedMessage> out(kEndpoint + 0x5000);
    while (TakeReceived(queue, out) != 0) fuzz::Expect(out->length >= 0 && out->length <= 512);
    return 0;
}
