// libFuzzer options: -max_len=65536
// replay inputs: 600
// The attract picture run over its arena's loaded file (any bytes, any
// offset table, any count of bytes delivered) and the small mode routines
// beside it (element screen E's update, the picture run's and job D's
// choices of the next mode), for frames: the run's two pictures are asked for
// only over bytes of the file (a texture set reader reads each), the records
// screen is handed only sets the run made, and every set is given back. The
// file ends right at a page the harness makes inaccessible.
//
// Input: byte 0 the run's last picture (signed), byte 1 whether the stage is
// ready and the records screen done (bits 0 and 1), whether the load has
// finished (bit 2), the game mode and confirm for screen E (bits 3..7),
// byte 2 job D's result (signed), byte 3 the frames to run (at most 31);
// bytes 4..5 the bytes the file's read delivered (and the arena has
// taken past its start; big-endian), the rest the file.
#include <algorithm>
#include <cstring>

#include "fuzz/texture_world.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/picture_modes.h"
#include "game/flow/scene_records.h"
#include "game/framework/fade.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/records/records_roll.h"
#include "game/frontend/records_tables.h"
#include "game/platform/memory.h"
#include "game/progress/stage_load.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/device/textures.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/view_records.h"
#include "game/text/presentations/character_presentation.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kFileRegion = 0x20100000;
constexpr uint32_t kRegionBytes = 0x10000;
constexpr GuestAddress kFileGuard = kFileRegion + kRegionBytes;
constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 32;
constexpr GuestAddress kView = 0x21100000;
constexpr GuestAddress kScreenEffect = 0x21110000;
constexpr int kArena = 9;  // the run's arena: any named arena
constexpr size_t kHeader = 6;

GuestAddress g_file = 0;
int32_t g_sets = 0;
GuestAddress g_made[2] = {};
uint8_t g_switches = 0;

// A set is asked for only over bytes of the file; the texture set reader reads it.
void CheckedLoadTextureSet(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<GuestPtr<render::TextureSetHolder>, GuestAddress, uint32_t>(
        c, [](GuestAddress data, uint32_t bytes) {
            Expect(g_file != 0 && data >= g_file && uint64_t{data} + bytes <= kFileGuard);
            GuestPtr<render::TextureSetHolder> holder = render::LoadTextureSet(data, bytes);
            if (holder) {
                ++g_sets;
                for (GuestAddress& made : g_made)
                    if (made == 0) {
                        made = holder.Address();
                        break;
                    }
            }
            return holder;
        });
}

// The records screen is handed only sets the run made (or none).
void CheckedRecordsScreen(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<GuestAddress, GuestAddress, GuestAddress, GuestAddress, GuestAddress, int32_t>(
        c, [](GuestAddress, GuestAddress first, GuestAddress second, GuestAddress, int32_t) {
            for (GuestAddress set : {first, second}) Expect(set == 0 || set == g_made[0] || set == g_made[1]);
            return GuestAddress{0};
        });
}

template <int kBit>
void Switch(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<int32_t>(c, [] { return int32_t((g_switches >> kBit) & 1); });
}
void NoDim(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<uint32_t>(c, [] { return 0u; });
}
void NoRecordFlags(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<int32_t, GuestAddress>(c, [](GuestAddress) { return int32_t{0}; });
}
void RecordsScreenDone(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<int32_t, GuestAddress>(c, [](GuestAddress) { return int32_t((g_switches >> 1) & 1); });
}
void PresentationAnswer(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<uint8_t>(c, [] { return uint8_t((g_switches >> 7) & 1); });
}

// Gives back a set a word holds with its objects' resources (there are no
// model lists to do it), and clears the word.
void ReleaseWord(GuestAddress word) {
    using namespace game::render;
    if (const GuestAddress set = guest::Load32(word)) {
        GuestPtr<TextureSetHolder> h(set);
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
        platform::OperatorDelete(set);
        guest::Store32(word, 0);
        --g_sets;
    }
}

struct World : fuzz::TextureWorld {
    GuestPtr<framework::TaskManager> manager;
    GuestPtr<framework::TaskNode> root;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"game", "frontend", "sound"}) fuzz::SilenceLogCategory(category);
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &CheckedLoadTextureSet);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::SpawnRecordsScreen), &CheckedRecordsScreen);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::IsRecordsScreenDone), &RecordsScreenDone);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::DimUpdate), &NoDim);
        ReplaceRoutine(GUEST_ADDRESS_OF(progress::IsStageReady), &Switch<0>);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::TestRecordFlags120), &NoRecordFlags);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::IsCharacterPresentationSkippable), &PresentationAnswer);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::IsCharacterPresentationFinished), &PresentationAnswer);
        guest::Store32(image::kTextureObjectClass + 4 * render::kTextureSlotDelete,
                       GUEST_ADDRESS_OF(render::DeleteTextureObject));
        render::TextureManagerRecord()->noSharing = 1;
        guest::Store32(kView + render::kViewNumberOffset, 1);
        guest::Store32(render::kCurrentViewAddress, kView);
        guest::Store32(framework::kScreenEffectPointerAddress, kScreenEffect);
        // The two fighter records know each other, as the game's start-up leaves them.
        fight::GetFighterRecord(0)->opponent = fight::GetFighterRecord(1);
        fight::GetFighterRecord(1)->opponent = fight::GetFighterRecord(0);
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
        MakeTaskCurrent(root);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < kHeader) return 0;
    world->Reset();
    g_switches = data[1];
    g_sets = 0;
    g_made[0] = g_made[1] = 0;

    // The file, ending at its guard; the arena has taken the input's count of bytes from its start, at most to the guard.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size - kHeader, kRegionBytes - 64));
    std::memset(guest::HostPtr(kFileRegion), 0, kRegionBytes);
    g_file = (kFileGuard - n) & ~15u;
    std::memcpy(guest::HostPtr(g_file), data + kHeader, n);
    const uint32_t taken = std::min<uint32_t>(uint32_t(data[4]) << 8 | data[5], kFileGuard - g_file);
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(kArena);
    arena->base = n != 0 ? g_file : 0;
    arena->current = n != 0 ? g_file + taken : 0;

    flow::GameState& game = *flow::GetGameState();
    game.attractScreen[0] = 0;
    game.attractScreen[1] = static_cast<int8_t>(data[0]);
    game.gameMode = (data[1] >> 3) & 15;
    game.controllingPlayer = 0;
    flow::GetModeWorkBlock()->pictureHolders[0] = 0;
    flow::GetModeWorkBlock()->pictureHolders[1] = 0;
    flow::GetModeWorkBlock()->jobDoneD = static_cast<int8_t>(data[2]);

    GuestPtr<framework::TaskNode> node = framework::SpawnTask(world->root, 0, 0, 0, 0, 0, 0);
    Expect(static_cast<bool>(node));
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<flow::FrontModeWork> w = flow::FrontWork(node);
    w->load.finished = (data[1] >> 2) & 1;
    w->load.size = static_cast<int32_t>(taken);  // the bytes the file's read delivered
    w->arena = arena;

    fuzz::ProtectGuestPage(kFileGuard, true);
    const int frames = data[3] & 31;
    for (int frame = 0; frame < frames; ++frame) {
        flow::UpdatePictureSequence(node);
        flow::UpdateElementScreenE(node);
    }
    flow::RequestModeThirtyFour(node);
    flow::ChooseModeAfterJobD(node);
    flow::EmptyModeRoutineB(node);
    flow::EmptyModeRoutineC(node);
    world->root->command = framework::kTaskCommandEnd;
    for (int frame = 0; frame < 2; ++frame) framework::RunTaskList(world->manager);
    fuzz::ProtectGuestPage(kFileGuard, false);

    for (uint32_t k = 0; k < 2; ++k)
        ReleaseWord(flow::kModeWorkBlockAddress + offsetof(flow::ModeWorkBlock, pictureHolders) + 4 * k);
    Expect(g_sets == 0);
    g_file = 0;
    return 0;
}
