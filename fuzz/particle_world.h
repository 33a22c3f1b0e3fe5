// The particle harnesses' shared world: a task pool with a guard band after
// its nodes, the effect block pool with one after its blocks, the particle
// tasks' descriptors naming this build's routines, and a float picker for
// input bytes.
#pragma once

#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/render/model_instance.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace particle_fuzz {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 96;
constexpr GuestAddress kPoolEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr GuestAddress kSet = 0x21400000;
constexpr GuestAddress kSetEnd = kSet + 0x3000;
constexpr GuestAddress kHost = 0x21500000;  // descriptors, tables, points, level
constexpr GuestAddress kPool = 0x21600000;
constexpr uint32_t kPoolBytes = 64 * 1024;
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;

inline void LookupSetEntry(guest::GuestContext& context, uint8_t*) {
    const GuestAddress set = static_cast<uint32_t>(context.r3);
    const int32_t index = static_cast<int32_t>(context.r(4));
    GuestAddress entry = 0;
    if (set != 0) {
        const GuestAddress header = guest::Load32(set);
        const GuestAddress table = guest::Load32(set + 8);
        if (header != 0 && table != 0 && index >= 0 && index < static_cast<int32_t>(guest::Load8(header + 2)))
            entry = table + 32u * static_cast<uint32_t>(index);
    }
    context.r3 = entry;
}
// The ripple's set-up is not built yet: its stand-in gives the node the
// empty descriptor (a reused node keeps the word of its last task).
constexpr GuestAddress kHostEmptyDescriptor = 0x21500010;
inline void IgnoreRipple(guest::GuestContext& context, uint8_t*) {
    guest::Store32(static_cast<uint32_t>(context.r3), kHostEmptyDescriptor);
}

inline void FillGuard(GuestAddress at) { std::memset(guest::HostPtr(at), kGuardByte, kGuard); }
inline void CheckGuard(GuestAddress at) {
    for (uint32_t i = 0; i < kGuard; ++i)
        if (guest::Load8(at + i) != kGuardByte) __builtin_trap();
}

struct ParticleWorld : fuzz::GuestWorld {
    ParticleWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::LookupSetEntry32), &LookupSetEntry);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(effects::SetUpImpactRipple), &IgnoreRipple);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
    }

    static void Place(GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress hook,
                      GuestAddress end = 0) {
        const GuestAddress noOp = GUEST_ADDRESS_OF(effects::NoOpTaskRoutine);
        guest::Store32(at, start ? start : noOp);
        guest::Store32(at + 4, update ? update : noOp);
        guest::Store32(at + 8, end ? end : noOp);
        guest::Store32(at + 12, hook ? hook : noOp);
    }

    void Reset() {
        using namespace game::effects;
        std::memset(guest::HostPtr(kTasks), 0, kPoolEnd - kTasks);
        auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::Scheduler()->current = nullptr;
        framework::InstallGenericTaskDescriptor();
        FillGuard(kPoolEnd);
        std::memset(guest::HostPtr(kHost), 0, 0x1000);
        ParticleImageData d;
        d.dropDescriptor = kHost, d.splashDescriptor = kHostEmptyDescriptor;
        d.dropListTable = kHost + 32, d.splashEntryTable = kHost + 64;
        g_particleImageData = d;
        Place(::game::image::kDripEmitterDescriptor, 0, GUEST_ADDRESS_OF(UpdateDripEmitter), 0);
        Place(::game::image::kPointPairEmitterDescriptor, GUEST_ADDRESS_OF(UpdatePointPairEmitter), 0, 0);
        Place(::game::image::kFlakeDescriptor, 0, GUEST_ADDRESS_OF(UpdateFanSparkTask), 0);
        Place(::game::image::kGlowDescriptor, 0, GUEST_ADDRESS_OF(UpdateTimedSpriteTask),
              GUEST_ADDRESS_OF(UpdateAlphaFromSource));
        Place(d.dropDescriptor, 0, GUEST_ADDRESS_OF(UpdateFallingDrop), 0);
        Place(d.splashDescriptor, 0, 0, 0);
        g_spawnedImageData.wordTaskDescriptor = ::game::image::kPointPairEmitterDescriptor;
        g_spawnedImageData.flipConstant = -1.0f;
        pool_ = fight::PoolCreate(kPool, kPoolBytes, 256, 0).Address();
        guest::Store32(effects::kEffectBlockPoolWordAddress, pool_);
        FillGuard(kPool + kPoolBytes);
        manager_ = manager;
    }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
    }

    guest::GuestPtr<framework::TaskManager> manager_;
    GuestAddress pool_ = 0;
};

// A float from one input byte: small values mostly, now and then a special one.
inline float PickFloat(const uint8_t*& p, const uint8_t* end) {
    if (p >= end) return 0.0f;
    const uint8_t b = *p++;
    switch (b) {
        case 0xF0:
            return __builtin_nanf("");
        case 0xF1:
            return 3.0e38f;
        case 0xF2:
            return -3.0e38f;
        case 0xF3:
            return 1.0e-38f;
        case 0xF4:
            return 0.0f;
        case 0xF5:
            return -0.0f;
        case 0xFF:
            if (end - p >= 4) {
                const uint32_t w = fuzz::InputWord(p);
                p += 4;
                float f;
                std::memcpy(&f, &w, 4);
                return f;
            }
            return 0.0f;
        default:
            return (static_cast<float>(b) - 100.0f) / 16.0f;
    }
}

// Fills the effect set at kSet from the input: a header or none (shape bit 0),
// its counts and floats, a point table or none (shape bit 1) and the raw
// points after it. Returns the point table's address.
inline GuestAddress FillSetFromInput(uint8_t shape, const uint8_t*& p, const uint8_t* end) {
    std::memset(guest::HostPtr(kSet), 0, kSetEnd - kSet);
    const GuestAddress header = kSet + 0x100, words = kSet + 0x200, table = kSet + 0x400;
    guest::Store32(kSet, (shape & 1) ? header : 0);
    guest::Store32(kSet + 4, words);
    guest::Store32(kSet + 8, (shape & 2) ? table : 0);
    if (p < end) guest::Store8(header + 1, *p++);
    if (p < end) guest::Store8(header + 2, *p++);
    for (uint32_t off = 4; off < 80; off += 4) guest::StoreFloat(header + off, PickFloat(p, end));
    for (uint32_t i = 0; i < 64 && p < end; ++i) guest::StoreFloat(table + 4 * i, PickFloat(p, end));
    const size_t rest = std::min<size_t>(static_cast<size_t>(end - p), 255 * 32 - 256);
    std::memcpy(guest::HostPtr(table + 256), p, rest);
    return table;
}

}  // namespace particle_fuzz
