// libFuzzer options: -max_len=65536
// The fight HUD over a resident data block of any content and any loaded
// byte count, as the boot's load leaves it in named arena 5: the block ends
// right at a page the harness makes inaccessible, so a read past it faults.
// The HUD is built (its texture set is entry 1 of the block, read by the
// texture set reader), given both sides' portraits and rosters and a row of
// roster previews (each icon loads its own set of the same entry), shown and
// run for frames of the task list, then ended with its tree. Every set is
// asked for only over bytes inside what the arena took for the block, and
// every set the HUD and its icons took is given back.
//
// Input: bytes 0..1 the bytes the arena took (big-endian; 0: the whole
// block, more than the block: the whole block), byte 2 the flags (bit 0 the
// roster mode, bit 1 the previews' side), byte 3 the roster's length (any
// value, as a signed byte), bytes 4..11 the eight fighters' codes and
// variants (a nibble each), then the block.
#include <algorithm>
#include <cstring>

#include "fuzz/texture_world.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_rows.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/framework/task_spawning.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/named_arenas.h"
#include "game/render/device/textures.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/view_records.h"
#include "runtime/function_table.h"
#include "standins/graphics/xmem_alloc.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kRegion = 0x20100000;
constexpr uint32_t kRegionBytes = 0x10000;
constexpr GuestAddress kGuard = kRegion + kRegionBytes;
constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 96;
constexpr GuestAddress kView = 0x21100000;
constexpr GuestAddress kScreenEffect = 0x21110000;
constexpr GuestAddress kLists = 0x21120000;  // the position, the codes and the variants
constexpr int kFrames = 24;

GuestAddress g_block = 0;
uint32_t g_loaded = 0;
uint32_t g_sets = 0;

// A set is asked for only over bytes of the loaded block; it is read by the
// texture set reader.
void CheckedLoadTextureSet(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<GuestPtr<render::TextureSetHolder>, GuestAddress, uint32_t>(
        c, [](GuestAddress data, uint32_t bytes) {
            Expect(g_block != 0 && data >= g_block && uint64_t{data} + bytes <= uint64_t{g_block} + g_loaded);
            GuestPtr<render::TextureSetHolder> holder = render::LoadTextureSet(data, bytes);
            if (holder) ++g_sets;
            return holder;
        });
}

// Resources are not registered without the model lists: a set's objects give
// theirs back by hand before the set goes.
void ReleaseSetWithResources(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, GuestPtr<render::TextureSetHolder>>(c, [](GuestPtr<render::TextureSetHolder> h) {
        using namespace game::render;
        if (!h) return;
        if (h->textures != 0u) {
            const uint32_t objects = h->count < 2 ? 1u : uint32_t(h->count);
            for (uint32_t i = 0; i < objects; ++i) {
                GuestPtr<TextureObject> object(h->textures + i * kTextureObjectSize);
                GuestPtr<TextureResource> resource(object->resource);
                if (!resource) continue;
                ReleaseTextureResourceData(resource);
                platform::OperatorDelete(resource.Address());
                object->resource = 0;
            }
        }
        ReleaseTextureSet(h);
        --g_sets;
    });
}

struct World : fuzz::TextureWorld {
    GuestPtr<framework::TaskManager> manager;
    GuestPtr<framework::TaskNode> root;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("game");
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &CheckedLoadTextureSet);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ReleaseTextureSet), &ReleaseSetWithResources);
        guest::Store32(image::kTextureObjectClass + 4 * render::kTextureSlotDelete,
                       GUEST_ADDRESS_OF(render::DeleteTextureObject));
        render::TextureManagerRecord()->noSharing = 1;
        // The pop sprites' and the preview icons' routines.
        const GuestAddress pop[4] = {GUEST_ADDRESS_OF(frontend::HudEmptyRoutineA),
                                     GUEST_ADDRESS_OF(frontend::UpdatePopSprite),
                                     GUEST_ADDRESS_OF(frontend::HudEmptyRoutineB), 0};
        const GuestAddress preview[4] = {GUEST_ADDRESS_OF(frontend::HudEmptyRoutineA),
                                         GUEST_ADDRESS_OF(frontend::HudEmptyRoutineB),
                                         GUEST_ADDRESS_OF(frontend::EndRosterPreviewIcon), 0};
        for (uint32_t i = 0; i < 4; ++i) {
            guest::Store32(image::kPopSpriteDescriptor + 4 * i, pop[i]);
            guest::Store32(image::kPreviewIconDescriptor + 4 * i, preview[i]);
        }
        guest::Store32(kView + render::kViewNumberOffset, 1);
        guest::Store32(render::kCurrentViewAddress, kView);
        guest::Store32(framework::kScreenEffectPointerAddress, kScreenEffect);
        input::PadTime()->frameStep = 0.125f;
        input::PadTime()->frameStepFactor = 0.5f;
    }
    void Reset() {
        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, 15 + sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode));
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        guest::Store32(frontend::kCurrentHudTextureSetAddress, 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    constexpr size_t kHeader = 12;
    if (size < kHeader) return 0;
    world->Reset();
    const uint32_t claimed = uint32_t(data[0]) << 8 | data[1];
    const uint8_t flags = data[2];
    const int32_t count = static_cast<int8_t>(data[3]);
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(size - kHeader, kRegionBytes - 16));

    // The block ends at the guard page; the arena took `loaded` bytes of it.
    const GuestAddress block = (kGuard - length) & ~15u;
    std::memset(guest::HostPtr(kRegion), 0, kRegionBytes);
    std::memcpy(guest::HostPtr(block), data + kHeader, length);
    g_block = block;
    g_loaded = claimed == 0 ? length : std::min(claimed, kGuard - block);
    g_sets = 0;
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(frontend::kResidentArenaIndex);
    arena->base = block;
    arena->current = block + g_loaded;

    // The fighters' codes and variants, and the previews' place.
    const GuestAddress position = kLists, codes = kLists + 16, variants = kLists + 48;
    guest::StoreFloat(position, 320.0f);
    guest::StoreFloat(position + 4, 240.0f);
    guest::StoreFloat(position + 8, 0.5f);
    guest::StoreFloat(position + 12, 1.0f);
    for (uint32_t i = 0; i < 8; ++i) {
        guest::Store32(codes + 4 * i, data[4 + i] >> 4);
        guest::Store32(variants + 4 * i, data[4 + i] & 15);
    }

    fuzz::ProtectGuestPage(kGuard, true);
    const GuestAddress hud = framework::SpawnTaskWithBaseVtable(world->root, 0, 1, 0, 0, 0, 0).Address();
    if (hud != 0) {
        frontend::BuildHud(hud, flags & 1);
        for (int32_t side = 0; side < 2; ++side) {
            frontend::SetSideCharacter(hud, side, static_cast<int32_t>(data[4 + side] >> 4),
                                       static_cast<int32_t>(data[4 + side] & 15));
            frontend::SetHudRoster(hud, side, count, codes, variants);
        }
        frontend::SpawnRosterPreviewRow(hud, 7, position, (flags >> 1) & 1, count, codes, variants);
        GuestPtr<frontend::HudTask>(hud)->shown = 1;
        GuestPtr<framework::TaskNode>(hud)->flags = 0;
        for (int frame = 0; frame < kFrames; ++frame) framework::RunTaskList(world->manager);
        GuestPtr<framework::TaskNode>(hud)->command = framework::kTaskCommandEnd;
        for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);
    }
    fuzz::ProtectGuestPage(kGuard, false);

    // The HUD's own set stays for the next HUD to release; here it goes.
    if (const GuestAddress last = guest::Load32(frontend::kCurrentHudTextureSetAddress)) {
        guest::CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(last));
        platform::OperatorDelete(last);
        guest::Store32(frontend::kCurrentHudTextureSetAddress, 0);
    }
    // Every set taken was given back.
    Expect(g_sets == 0);
    g_block = 0;
    return 0;
}
