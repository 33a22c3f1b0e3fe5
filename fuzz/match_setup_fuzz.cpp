// libFuzzer options: -max_len=600
// A match-card datagram may say anything: whatever its type, side, length and
// contents, the card exchange's receiver takes only whole cards and
// acknowledgements, writes nothing of a fighter record but its card area,
// and what it writes there stays within the local game's own values.
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/records/fighter_record.h"

namespace {

using namespace game::online;
using namespace game::frontend;
using namespace guest;

constexpr GuestAddress kTask = 0x21000000;
constexpr GuestAddress kData = 0x21001000;
constexpr GuestAddress kRecord = 0x21002000;
constexpr GuestAddress kPeer = 0x21002100;
constexpr uint32_t kCardFirst = 69180, kCardEnd = 69228;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld guestWorld;
    static std::vector<uint8_t> before[2];
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::SilenceLogCategory("online");
        fuzz::SilenceLogCategory("guest");
        for (int s = 0; s < 2; ++s)
            std::memset(HostPtr(game::fight::GetFighterRecord(s).Address()), 0x5A, sizeof(game::fight::FighterRecord));
    }
    // Input: a control byte (bit 0: the local player holds side 1; bit 1: the
    // sender is the session's host), then the datagram.
    if (size < 1 || size > 600) return 0;
    Store32(kOnlineManagerWord, 0);
    std::memset(HostPtr(kTask), 0, sizeof(OnlineOperationTask));
    GuestPtr<OnlineOperationTask> t(kTask);
    t->phase = kPhaseCards;
    if (data[0] & 1) t->side1 = 1;
    else t->side0 = 1;
    std::memset(HostPtr(kRecord), 0, 0x200);
    Store32(kPeer, kRecord);
    GuestPtr<SessionRecord>(kRecord)->host = (data[0] & 2) ? kPeer : 0;
    const uint32_t length = static_cast<uint32_t>(size - 1);
    std::memcpy(HostPtr(kData), data + 1, length);
    for (int s = 0; s < 2; ++s) {
        const uint8_t* f = HostPtr(game::fight::GetFighterRecord(s).Address());
        before[s].assign(f, f + sizeof(game::fight::FighterRecord));
    }
    OnMatchSetupMessage(kTask + 80, kPeer, kData, length);
    for (int s = 0; s < 2; ++s) {
        const uint8_t* f = HostPtr(game::fight::GetFighterRecord(s).Address());
        // Outside the card nothing changed (compared whole: a byte loop here is
        // instrumented and would cost more than the message).
        fuzz::Expect(std::memcmp(f, before[s].data(), kCardFirst) == 0);
        fuzz::Expect(
            std::memcmp(f + kCardEnd, before[s].data() + kCardEnd, sizeof(game::fight::FighterRecord) - kCardEnd) == 0);
        GuestPtr<game::fight::FighterRecord> r = game::fight::GetFighterRecord(s);
        if (std::memcmp(f + kCardFirst, before[s].data() + kCardFirst, kCardEnd - kCardFirst) != 0) {
            fuzz::Expect(r->card.figureA <= kPeerRatingMost);
            fuzz::Expect(r->card.figureB <= kPeerCounterMost && r->card.figureC <= kPeerCounterMost);
            fuzz::Expect(r->card.specialUnlockMask <= 0xFFu);
            for (uint8_t b : r->keyConfig) fuzz::Expect(b < 8);
        }
    }
    fuzz::Expect(t->exchange <= 3);
    return 0;
}
