// Both fighter records linked to each other with their slots and tracks set
// up, the image data the fighter commands read, and the event stream on a
// buffer with a guard area after it: what the command and stream harnesses
// share.
#pragma once

#include <cstring>

#include "fuzz/guest_world.h"
#include "game/effects/fighters/event_stream.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/fighter_reset.h"
#include "game/framework/task_runner.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/view_setup.h"
#include "game/render/view_records.h"
#include "guest/kit.h"

namespace fuzz {

struct FightWorld : GuestWorld {
    static constexpr guest::GuestAddress kBuffer = 0x21000000;
    static constexpr guest::GuestAddress kClipBank = 0x21300000;  // clear of the task pool
    static constexpr uint32_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    static constexpr guest::GuestAddress kTasks = 0x21200000;
    static constexpr uint32_t kTaskNodes = 128;

    FightWorld() {
        SilenceLogCategory("game");
        SilenceLogCategory("cpu");
        // What the object commands and spawn groups run on: a task manager
        // with the object pool roots, the draw-layer owner and a view.
        using namespace game;
        auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        render::PlaceLightEnvironment();
        guest::GuestPtr<render::LightEnvironment> owner(guest::Load32(render::kLightEnvironmentPointerAddress));
        render::InitLightEnvironment(owner);
        render::AttachLightLinkPool(owner, guest::GuestPtr<render::LightLink>(0x21400000), 80);
        // The view's matrices, as the start-up's view set-up gives every
        // record: its base word names the record, whose first bytes hold the
        // matrices its camera step fills and its matrix words name.
        guest::GuestPtr<render::ViewRecord> view(0x21500000);
        view->base = view.Address();
        view->secondAreaAddress = view.Address() + offsetof(render::ViewRecord, secondArea);
        render::UpdateViewCamera(view);
        guest::Store32(render::kCurrentViewAddress, view.Address());
        fight::ResetObjectControlState();
        fight::StartObjectPoolRoots(guest::GuestPtr<framework::TaskNode>(), 500);
        framework::RunTaskList(manager);
    }

    // Ends every object the last input spawned, so each input starts with free pools.
    static void EndObjects() {
        using namespace game;
        fight::ClearSpawnedObjects(0);
        fight::ClearSpawnedObjects(fight::GetFighterRecord(0).Address());
        fight::ClearSpawnedObjects(fight::GetFighterRecord(1).Address());
        for (int i = 0; i < 12; ++i)
            if (i != 11) fight::EndObjectPoolTasks(i);
    }

    // Fresh fighters, the stream on `size` bytes of `data` and the mode.
    void Reset(const uint8_t* data, uint32_t size, uint16_t mode) {
        using namespace game::fight;
        EndObjects();
        for (int i = 0; i < 2; ++i) {
            guest::GuestPtr<FighterRecord> f = GetFighterRecord(i);
            std::memset(guest::HostPtr(f.Address()), 0, sizeof(FighterRecord));
            f->fighterIndex = static_cast<int8_t>(i);
            f->opponent = GetFighterRecord(1 - i);
            InitFighterMotionSlots(f);
            f->currentSlot = FighterSlot(f, 0);
            // The aux (face) controller's owner, as the character load sets it.
            InitFighterAux(FighterAux(f), f);
        }
        // Clip bank 0 with two clips of 30 and 60 frames (bank words 1..15
        // stay 0: records naming those banks must be refused).
        guest::Store32(kClipBank, 2);
        guest::Store32(kClipBank + 8, 16);
        guest::Store32(kClipBank + 12, 48);
        guest::Store16(kClipBank + 16, 30);
        guest::Store16(kClipBank + 48, 60);
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->clipBanks[0] = kClipBank;
        guest::Store32(kHeightKindListAddress, 0xFFFFFFFFu);
        std::memcpy(guest::HostPtr(kBuffer), data, size);
        std::memset(guest::HostPtr(kBuffer + size), kGuardByte, kGuard);
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), kBuffer, static_cast<int32_t>(size));
        game::flow::GetGameState()->eventStreamMode = mode;
    }

    // Traps when the stream record left its buffer or the guard was written.
    static void CheckStream(uint32_t size) {
        auto stream = game::effects::GetDeferredEventStream();
        if (stream->bufferStart != kBuffer || stream->bufferEnd != kBuffer + size) __builtin_trap();
        if (stream->writePos < kBuffer || stream->writePos > kBuffer + size) __builtin_trap();
        for (uint32_t i = 0; i < kGuard; ++i)
            if (guest::Load8(kBuffer + size + i) != kGuardByte) __builtin_trap();
    }
};

}  // namespace fuzz
