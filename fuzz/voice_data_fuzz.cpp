// libFuzzer options: -max_len=1400
// Voice data from a peer may say anything: the chunk walk hands the engine
// only bytes inside what arrived, reads no header past it and writes nothing.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/online/session/voice_chat.h"

namespace fuzz_voice {

using namespace game::online;
using namespace guest;

constexpr GuestAddress kBuffer = 0x21000000;  // the received bytes, then guard bytes
constexpr uint32_t kGuardBytes = 256;
constexpr GuestAddress kWorld = 0x21100000;
constexpr GuestAddress kManager = kWorld;
constexpr GuestAddress kContext = kWorld + 0x100;
constexpr GuestAddress kVoice = kWorld + 0x400;
constexpr GuestAddress kEntry = kWorld + 0x800;
constexpr GuestAddress kEngine = kWorld + 0x900;
constexpr GuestAddress kEngineTable = kWorld + 0x980;
constexpr uint64_t kRemote = 0x0009000000000101ull;

uint32_t g_length = 0;
uint32_t g_handed = 0;

// The engine's submit slot: traps on any range outside the received bytes.
uint32_t CheckedSubmit(GuestAddress, uint64_t xuid, GuestAddress at, GuestAddress sizeWord) {
    uint32_t n = Load32(sizeWord);
    if (xuid != kRemote) __builtin_trap();
    if (at < kBuffer + 3 || at + n > kBuffer + g_length) __builtin_trap();
    g_handed += n + 3;
    return 0;
}
GUEST_ROUTINE(CheckedSubmit);

}  // namespace fuzz_voice

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_voice;
    static fuzz::GuestWorld guestWorld;
    // Input: a control byte (bit 0: muted; bit 1: voice not allowed), then the received bytes.
    if (size < 1 || size > 1 + kVoiceMessageMax) return 0;
    uint8_t control = data[0];
    g_length = static_cast<uint32_t>(size - 1);
    g_handed = 0;
    std::memset(HostPtr(kWorld), 0, 0x1000);
    GuestPtr<OnlineManager> m(kManager);
    m->overrideUser = kNoOverrideUser;
    m->context = kContext;
    GuestPtr<OnlineContext>(kContext)->manager = kManager;
    ConstructVoiceChat(kVoice, kContext);
    GuestPtr<VoiceChat> v(kVoice);
    v->state = kVoiceActive;
    v->engine = kEngine;
    v->muted = control & 1;
    v->allowed = (control & 2) ? 0 : 1;
    Store32(kEngine, kEngineTable);
    Store32(kEngineTable + 4 * 22, GUEST_ADDRESS_OF(CheckedSubmit));
    GuestPtr<PeerEntry>(kEntry)->xuid = kRemote;
    std::memcpy(HostPtr(kBuffer), data + 1, g_length);
    std::memset(HostPtr(kBuffer + g_length), 0xA5, kGuardBytes);
    SubmitVoiceData(kVoice, kBuffer, g_length, kEntry);
    if (g_handed > g_length) __builtin_trap();
    if ((control & 3) != 0 && g_handed != 0) __builtin_trap();  // muted or not allowed: nothing goes in
    for (uint32_t i = 0; i < kGuardBytes; ++i)
        if (Load8(kBuffer + g_length + i) != 0xA5) __builtin_trap();
    if (std::memcmp(HostPtr(kBuffer), data + 1, g_length) != 0) __builtin_trap();
    return 0;
}
