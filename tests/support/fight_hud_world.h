// A real fight HUD for the tests of its callers: built by BuildHud under a
// task of the caller's task manager (without a loaded offset-table block, so
// with no texture set; the screen scale off) and made the HUD pointer word's,
// with a history icon table whose code c names texture kHistoryTextureBase + c.
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/framework/task_spawning.h"
#include "guest/kit.h"

namespace guest::testing {

inline constexpr uint8_t kHistoryTextureBase = 40;

// A task manager of `nodes` nodes at `block` (room for InitTaskManager's
// record and the nodes), made the scheduler's, with the generic descriptor,
// and a root task; for fixtures that have none.
inline GuestPtr<game::framework::TaskNode> StartHudTaskWorld(GuestAddress block, uint32_t nodes) {
    using namespace game::framework;
    Scheduler()->manager = InitTaskManager(block, 0, nodes);
    Scheduler()->currentLevel = 0xFF;
    InstallGenericTaskDescriptor();
    GuestPtr<TaskNode> root = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    root->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
    return root;
}

// The bytes of the screen-effect record BuildTestHud is given.
inline constexpr uint32_t kHudScreenEffectSize = game::framework::kScreenScaleFlagOffset + 16;

// Spawns, builds and publishes the HUD; its history icons name textures
// from the table above. `screenEffect` (kHudScreenEffectSize bytes, zeroed:
// the screen scale is off) becomes the screen-effect record.
inline GuestPtr<game::frontend::HudTask> BuildTestHud(GuestPtr<game::framework::TaskNode> parent,
                                                      GuestAddress screenEffect, int32_t rosterFlag = 0) {
    using namespace game::frontend;
    Store32(game::framework::kScreenEffectPointerAddress, screenEffect);
    for (uint32_t c = 0; c < kCharacterCodeCount; ++c)
        Store32(kHistoryIconTableAddress + 4 * c, kHistoryTextureBase + c);
    GuestPtr<HudTask> hud(SpawnTaskWithBaseVtable(parent, 0, 1, 0, 0, 0, 0).Address());
    if (!hud) return hud;
    BuildHud(hud.Address(), rosterFlag);
    Store32(kHudTaskPointerAddress, hud.Address());
    return hud;
}

}  // namespace guest::testing
