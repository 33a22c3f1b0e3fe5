// libFuzzer options: -max_len=4096
// A character's collision part data, through the loaders' bounded builder:
// whatever the records say, the builder ends, writes nothing outside the room
// it was given and links only shapes inside what it built; a contact pass, a
// body separation and the part centroids over those lists stay inside them.
//
// Input: byte 0 picks the room (16 x the byte), byte 1 the ground flags and
// the bones' placement; the rest is the part data, used for both fighters
// (the second fighter's lists from the data shifted by byte 1).
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/fight/collision/collision_parts.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/fight/collision/contact_pass.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::fight;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kRecords = 0x20000000;
constexpr GuestAddress kBuffers = 0x20100000;  // four buffers, 64 KiB apart
constexpr uint32_t kBufferStride = 0x10000;
constexpr GuestAddress kBlocks = 0x20200000;  // two part blocks with guards
constexpr GuestAddress kBones = 0x20300000;   // two sets of 256 matrices
constexpr GuestAddress kOut = 0x20400000;
constexpr uint32_t kGuard = 256;
constexpr uint8_t kFill = 0xA5;

void Fill(GuestAddress at, uint32_t bytes) { std::memset(guest::HostPtr(at), kFill, bytes); }

void Expect(bool condition) {
    if (!condition) __builtin_trap();
}

bool Untouched(GuestAddress at, uint32_t bytes) {
    const uint8_t* p = guest::HostPtr(at);
    for (uint32_t i = 0; i < bytes; ++i)
        if (p[i] != kFill) return false;
    return true;
}

// Builds one list into its buffer; checks the room and the links.
void BuildList(GuestPtr<PartListOwner> block, bool contact, GuestAddress records, uint32_t size, GuestAddress buffer,
               uint32_t room) {
    Fill(buffer - kGuard, room + 2 * kGuard);
    const GuestAddress b = block.Address();
    const GuestAddress end = BuildCollisionShapesBounded(b, records, size, buffer, room,
                                                         GuestPtr<guest::be<uint32_t>>(b + (contact ? 528 : 512)),
                                                         GuestPtr<guest::be<int32_t>>(b + (contact ? 524 : 520)),
                                                         GuestPtr<guest::be<uint32_t>>(b + (contact ? 532 : 516)));
    Expect(end >= buffer && end - buffer <= room);
    Expect(Untouched(buffer - kGuard, kGuard));
    Expect(Untouched(buffer + room, kGuard));
    uint32_t count = 0;
    for (GuestPtr<CollisionShape> s = contact ? block->contactFirst : block->pushFirst; s; s = s->next) {
        Expect(s.Address() >= buffer && s.Address() + sizeof(CollisionShape) <= end);
        Expect(++count <= room / sizeof(SphereShape) + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = [] {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("io");
        fuzz::SilenceLogCategory("cpu");
        PlaceFighterShapeClassTables();
        const struct {
            GuestAddress address;
            float value;
        } constants[] = {{0x820007C8, 1.0f},  {0x820007CC, 0.0f},  {0x820007D0, 0.5f}, {0x820007D4, 1e-6f},
                         {0x820007E4, 1e-7f}, {0x820007E8, -1.0f}, {0x82003FF4, 0.1f}, {0x82003FEC, 0.5f},
                         {0x82007DAC, 0.5f},  {0x82004124, 0.1f},  {0x82004140, 0.2f}};
        for (const auto& c : constants) guest::StoreFloat(c.address, c.value);
        return true;
    }();
    (void)ready;
    if (size < 2 || size > 4096) return 0;
    const uint32_t room = 16u * data[0];
    const uint8_t flags = data[1];
    const uint32_t recordBytes = static_cast<uint32_t>(size - 2);
    std::memcpy(guest::HostPtr(kRecords), data + 2, recordBytes);
    Fill(kRecords + recordBytes, kGuard);

    // Two part blocks, each with guards before and after.
    const uint32_t blockStride = sizeof(PartListOwner) + 2 * kGuard;
    GuestPtr<PartListOwner> blocks[2] = {GuestPtr<PartListOwner>(kBlocks + kGuard),
                                         GuestPtr<PartListOwner>(kBlocks + blockStride + kGuard)};
    Fill(kBlocks, 2 * blockStride);
    for (auto& block : blocks) std::memset(guest::HostPtr(block.Address()), 0, sizeof(PartListOwner));
    const uint32_t shift = recordBytes > 0 ? flags % recordBytes : 0;
    for (int f = 0; f < 2; ++f) {
        const GuestAddress records = kRecords + (f == 0 ? 0 : shift);
        const uint32_t bytes = recordBytes - (f == 0 ? 0 : shift);
        BuildList(blocks[f], true, records, bytes, kBuffers + kGuard + kBufferStride * (2 * f), room);
        BuildList(blocks[f], false, records, bytes, kBuffers + kGuard + kBufferStride * (2 * f + 1), room);
        blocks[f]->heightMode = flags & 3;
        blocks[f]->bodyRadius = 1.0f;
        blocks[f]->pushWeight = 1.0f;
        blocks[f]->pushShare = static_cast<float>(f + (flags >> 7));
    }
    // Identity bones, the second fighter's moved by a little.
    for (int f = 0; f < 2; ++f) {
        GuestPtr<Matrix44> bones(kBones + 16384 * f);
        std::memset(guest::HostPtr(bones.Address()), 0, 16384);
        for (int b = 0; b < 256; ++b) {
            for (int i = 0; i < 4; ++i) bones[b].m[i][i] = 1.0f;
            bones[b].m[3][0] = f * 0.25f * (flags & 7);
            bones[b].m[3][1] = 0.05f * b;
        }
    }
    const GuestPtr<Matrix44> bonesA(kBones), bonesB(kBones + 16384);
    for (int frame = 0; frame < 2; ++frame) {
        TestFighterPartPair(blocks[0], bonesA, blocks[1], bonesB, 0.125f * flags);
        CollidePartLists(blocks[0], bonesA, blocks[1], bonesB, flags & 8, flags & 16, flags & 32, flags & 64);
    }
    for (int f = 0; f < 2; ++f) {
        for (int32_t id = 0; id < 64; ++id) {
            ComputePartCentroid(blocks[f].Address(), id, GuestPtr<Float4>(kOut), GuestPtr<Float4>(kOut + 16));
            SetPartFlagById(blocks[f].Address(), id, id & 1);
        }
        SetPartFlagsByMask(blocks[f].Address(), 0x5555555555555555ull);
    }
    CollidePartLists(blocks[0], bonesA, blocks[1], bonesB, 1, 1, 1, 1);
    // Nothing outside the blocks, the buffers or the records was written.
    for (int f = 0; f < 2; ++f) {
        const GuestAddress b = blocks[f].Address();
        Expect(Untouched(b - kGuard, kGuard) && Untouched(b + sizeof(PartListOwner), kGuard));
        for (int list = 0; list < 2; ++list) {
            const GuestAddress buffer = kBuffers + kGuard + kBufferStride * (2 * f + list);
            Expect(Untouched(buffer - kGuard, kGuard) && Untouched(buffer + room, kGuard));
        }
    }
    Expect(Untouched(kRecords + recordBytes, kGuard));
    return 0;
}
