// libFuzzer options: -max_len=128
// Peer messages of any type, length and content handed to the selection
// screen's listener in every state, with either console hosting and any
// source: the message is read only within its length (it ends at a page the
// harness makes inaccessible), and nothing outside the screen's task, the two
// fighter records and the exchange flags is written (the guard bytes around
// the task, the selection globals but the flags, the id list table and the
// message stay as they were).
//
// Input: byte 0 the state (mod 9), byte 1 the sides joined here (bits 0 and
// 1), byte 2 bit 0 this console hosts, bit 1 the message comes from the
// session's peer; the rest is the message.
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/frontend/selection/selection_online.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/progress/stage_load.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

extern const guest::FunctionTableEntry kGuestFunctionTable[];

namespace {

using namespace game::frontend;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kManager = 0x20000100, kPeer = 0x20000200, kStranger = 0x20000300;
constexpr GuestAddress kTaskArea = 0x20010000;  // guard bytes, the task, guard bytes
constexpr uint32_t kGuardBytes = 256;
constexpr GuestAddress kTask = kTaskArea + kGuardBytes;
constexpr GuestAddress kTable = 0x20020000;
constexpr GuestAddress kMessagePage = 0x20100000;
constexpr GuestAddress kMessageGuard = kMessagePage + 0x1000;

bool g_host = false;

void Manager(guest::GuestContext& c, uint8_t*) { c.r3 = kManager; }
void PeerEntry(guest::GuestContext& c, uint8_t*) { c.r3 = uint32_t(c.r(4)) == kPeer ? 1u : 0u; }
void Host(guest::GuestContext& c, uint8_t*) { c.r3 = g_host ? 1u : 0u; }
void Send(guest::GuestContext& c, uint8_t*) {
    // A sent message lies in the guest stack frame of its sender: read it whole.
    const uint32_t length = uint32_t(c.r(5));
    Expect(length == 2u || length == 10u);
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = uint8_t(sum + guest::Load8(uint32_t(c.r(4)) + i));
    (void)sum;
}
void StageValid(guest::GuestContext& c, uint8_t*) { c.r3 = int32_t(c.r(4)) < 17 && int32_t(c.r(5)) < 3 ? 1u : 0u; }

std::vector<uint8_t> Bytes(GuestAddress from, uint32_t size) {
    const uint8_t* p = guest::HostPtr(from);
    return std::vector<uint8_t>(p, p + size);
}

struct World : fuzz::GuestWorld {
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::online::GetOnlineManager), &Manager);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::online::IsSessionPeerEntry), &PeerEntry);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::online::IsLocalSessionHost), &Host);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::online::SendToOnlinePeer), &Send);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::camera::IsStageVariantValid), &StageValid);
        fuzz::SilenceLogCategory("net");
        GuestPtr<IdListTable> table(kTable);
        for (int32_t i = 0; i < kGridCells; ++i) {
            table->rows[i].rowId = int16_t(i + 1);
            table->rows[i].variantCount = int16_t(1 + i % 5);
        }
        for (int32_t id = 0; id <= kMaxCharacterId; ++id)
            table->rowIndex[id] = uint8_t(id == 0 ? 0 : (id - 1) % kGridCells);
        Selection()->gridRowTablePointer = table;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 3) return 0;
    const uint32_t length = uint32_t(size - 3 < 0x1000 ? size - 3 : 0x1000);
    g_host = (data[2] & 1) != 0;
    const GuestAddress source = (data[2] & 2) != 0 ? kPeer : kStranger;

    std::memset(guest::HostPtr(kTaskArea), 0x5A, 2 * kGuardBytes + sizeof(SelectionScreenTask));
    GuestPtr<SelectionScreenTask> task(kTask);
    std::memset(guest::HostPtr(kTask), 0, sizeof(SelectionScreenTask));
    task->state = int32_t(data[0] % 9);
    task->sideJoined[0] = int16_t(data[1] & 1);
    task->sideJoined[1] = int16_t((data[1] >> 1) & 1);
    const GuestAddress message = kMessageGuard - length;
    std::memcpy(guest::HostPtr(message), data + 3, length);

    const std::vector<uint8_t> before = Bytes(kTaskArea, kGuardBytes);
    const std::vector<uint8_t> after = Bytes(kTask + sizeof(SelectionScreenTask), kGuardBytes);
    const std::vector<uint8_t> globals = Bytes(kSelectionGlobalsAddress, 0x1000);
    const std::vector<uint8_t> table = Bytes(kTable, sizeof(IdListTable));
    const std::vector<uint8_t> page = Bytes(kMessagePage, 0x1000);

    fuzz::ProtectGuestPage(kMessageGuard, true);
    HandleSelectionMessage(kTask + offsetof(SelectionScreenTask, listener), source, message, length);
    fuzz::ProtectGuestPage(kMessageGuard, false);

    Expect(Bytes(kTaskArea, kGuardBytes) == before);
    Expect(Bytes(kTask + sizeof(SelectionScreenTask), kGuardBytes) == after);
    std::vector<uint8_t> globalsAfter = Bytes(kSelectionGlobalsAddress, 0x1000);
    const size_t flags = offsetof(SelectionGlobals, exchangeFlags);
    Expect((globalsAfter[flags] & ~3u) == (globals[flags] & ~3u));
    globalsAfter[flags] = globals[flags];
    Expect(globalsAfter == globals);
    Expect(Bytes(kTable, sizeof(IdListTable)) == table);
    Expect(Bytes(kMessagePage, 0x1000) == page);
    // A look taken from the peer is one the grid offers.
    for (int s = 0; s < 2; ++s) {
        GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(s);
        if (task->sideJoined[s] != 0 || f->short8C != 1) continue;
        Expect(f->characterId >= 1 && f->characterId <= kMaxCharacterId);
        f->short8C = 0;
    }
    Selection()->exchangeFlags = 0;
    return 0;
}
