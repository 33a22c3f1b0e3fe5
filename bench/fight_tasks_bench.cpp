// Both fighters' update tasks for one frame (input, history and both motion
// slots real; the state steps not built yet answer from the function table's
// fallback) as a fraction of the 16.7 ms frame, and the pad input against a
// plain host version of its table walk.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/records/fighter_constants.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/records/character_info.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/framework/arena.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace fight_tasks_bench {
using namespace guest;
using namespace game::fight;
using game::camera::CameraBlendSet;
using game::camera::CameraController;
using game::camera::CameraControllerAt;
using game::camera::kActiveCameraControllerAddress;
using game::framework::TaskNode;

constexpr GuestAddress kArea = 0x20000000;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<TaskNode> tasks[2] = {GuestPtr<TaskNode>(kArea), GuestPtr<TaskNode>(kArea + sizeof(TaskNode))};

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        // Ten direction codes: a stick field gives its value mod 10, a step adds one.
        for (uint32_t s = 0; s < 16; ++s) Store16(kStickDirectionTableAddress + 2 * s, static_cast<uint16_t>(s % 10));
        for (uint32_t d = 0; d < 10; ++d) {
            Store16(kDirectionStepTableAddress + 2 * d, static_cast<uint16_t>((d + 1) % 10));
            Store16(kDirectionValueTableAddress + 2 * d, static_cast<uint16_t>(100 + d));
        }
        StoreFloat(kOneAddress, 1.0f);
        static const char kDataName[] = "m%03d";
        for (uint32_t k = 0; k < sizeof kDataName; ++k) Store8(::game::image::kSecondDataNameFormat + k, kDataName[k]);
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            f->fighterIndex = static_cast<int8_t>(i);
            f->padNumber = static_cast<int8_t>(i);
            f->opponent = GetFighterRecord(1 - i);
            f->params = GuestPtr<FighterParamRecord>(kArea + 0x1000 + 0x100 * static_cast<uint32_t>(i));
            f->active = 1;
            f->loadState1 = kLoadStateReady;
            f->loadState2 = kLoadStateReady;
            f->loadState3 = kLoadStateReady;
            f->boneMatrices = BoneMatrixBuffer(f, 0);
            InitFighterMotionSlots(f);
            FighterShared()->sideFixed[i] = 1;
            // The second data file is in place: its arena carries the file's name.
            GuestPtr<game::framework::NamedArena> second(kArea + 0x2000 + 0x40 * static_cast<uint32_t>(i));
            f->characterData = GuestPtr<CharacterDataRecord>(second.Address());
            const GuestAddress name = FormatFighterDataName(i, GetCharacterFileNumber(f->colourA));
            for (uint32_t k = 0; k < kSecondDataNameSize; ++k) second->name[k] = static_cast<char>(Load8(name + k));
            GuestPtr<FighterTaskWorkArea> work = FighterTaskWork(tasks[i].Address());
            work->fighterIndex = i;
            work->fighter = f;
        }
        game::framework::Scheduler()->currentLevel = 0xFF;
    }

    void Frame(int n) {
        for (int i = 0; i < 2; ++i) {
            GuestPtr<game::input::PadInputRecord> pad(game::input::kPadTimeStateAddress +
                                                      sizeof(game::input::PadInputRecord) * static_cast<uint32_t>(i));
            pad->held = (static_cast<uint32_t>(n & 15) << 18) | (n & 1 ? 0x200u : 0u);
            game::framework::Scheduler()->current = tasks[i];
            UpdateFighter(tasks[i]);
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_BothFighterUpdates(benchmark::State& state) {
    World& w = GetWorld();
    int n = 0;
    for (auto _ : state) w.Frame(n++);
}
BENCHMARK(BM_BothFighterUpdates);

// Under control mode 3 the walk keeps the reference side's two turns and
// stores the view-side test of the fighters' line (the real one, from the
// eye of the active camera controller's blend set) as the side flag.
constexpr float kEyeX = 0.5f, kEyeZ = 6.0f;
constexpr float kFighterX[2] = {-1.0f, 1.5f}, kFighterZ[2] = {0.5f, -0.25f};

// The guest bytes of [address, address + size), written back when it ends.
class KeptBytes {
public:
    KeptBytes(GuestAddress address, uint32_t size)
        : address_(address), bytes_(HostPtr(address), HostPtr(address) + size) {}
    ~KeptBytes() { std::memcpy(HostPtr(address_), bytes_.data(), bytes_.size()); }
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;

private:
    GuestAddress address_;
    std::vector<uint8_t> bytes_;
};

void BM_ApplyPadAssignments(benchmark::State& state) {
    World& w = GetWorld();
    // What this benchmark changes goes back as it was: the next round's fighter
    // updates run on the world as set up (control mode 0, no active camera).
    const KeptBytes kept[] = {
        {GetFighterRecord(0).Address(), sizeof(FighterRecord)},
        {GetFighterRecord(1).Address(), sizeof(FighterRecord)},
        {CameraControllerAt(0).Address(), sizeof(CameraController)},
        {kArea + 0x3000, sizeof(CameraBlendSet)},
        {kActiveCameraControllerAddress, 4},
    };
    GuestPtr<FighterRecord> f = GetFighterRecord(0);
    f->controlMode = 3;
    for (int i = 0; i < 2; ++i) {
        GetFighterRecord(i)->position[0] = kFighterX[i];
        GetFighterRecord(i)->position[2] = kFighterZ[i];
    }
    GuestPtr<CameraController> controller = CameraControllerAt(0);
    controller->blendSet = GuestPtr<CameraBlendSet>(kArea + 0x3000);
    controller->blendSet->eyePosition.x = kEyeX;
    controller->blendSet->eyePosition.z = kEyeZ;
    Store32(kActiveCameraControllerAddress, controller.Address());
    uint32_t n = 0;
    for (auto _ : state) {
        f->rawPadWords[0] = (n & 15) << 18 | 0x240;
        f->rawPadWords[1] = ((n >> 4) & 15) << 18 | 0x8000;
        ApplyPadAssignments(f, 0);
        ++n;
        benchmark::DoNotOptimize(w.memory);
    }
}
BENCHMARK(BM_ApplyPadAssignments);

// The same walk over host tables and host words, with the same side test on
// host floats.
struct PlainInput {
    uint32_t raw[2];
    uint32_t stick[2], code[2], relative[2], value[2], buttons[2];
    float fighterX[2], fighterZ[2], eyeX, eyeZ;
    uint8_t side;
};
uint16_t g_stick[16], g_step[10], g_value[10];

void BM_PlainPadTableWalk(benchmark::State& state) {
    for (uint32_t s = 0; s < 16; ++s) g_stick[s] = static_cast<uint16_t>(s % 10);
    for (uint32_t d = 0; d < 10; ++d) {
        g_step[d] = static_cast<uint16_t>((d + 1) % 10);
        g_value[d] = static_cast<uint16_t>(100 + d);
    }
    PlainInput in{};
    for (int i = 0; i < 2; ++i) in.fighterX[i] = kFighterX[i], in.fighterZ[i] = kFighterZ[i];
    in.eyeX = kEyeX, in.eyeZ = kEyeZ;
    uint32_t n = 0;
    for (auto _ : state) {
        in.raw[0] = (n & 15) << 18 | 0x240;
        in.raw[1] = ((n >> 4) & 15) << 18 | 0x8000;
        // Is the opponent (fighter 1) left of the line to fighter 0 as the eye sees it?
        const float bx = in.fighterX[0], bz = in.fighterZ[0];
        const float dx = in.fighterX[1] - bx, dz = in.fighterZ[1] - bz;
        in.side = std::fmaf(dx, in.eyeZ - bz, -(dz * (in.eyeX - bx))) > 0.0f ? 1 : 0;
        const int turns = 2;
        for (int k = 0; k < 2; ++k) {
            in.stick[k] = (in.raw[k] >> 18) & 15;
            in.code[k] = g_stick[in.stick[k]];
            uint32_t d = in.code[k];
            for (int t = 0; t < turns; ++t) d = g_step[d];
            in.relative[k] = d;
            in.value[k] = g_value[d];
            in.buttons[k] = TranslatePadButtons(in.raw[k]);
        }
        ++n;
        benchmark::DoNotOptimize(in);
    }
}
BENCHMARK(BM_PlainPadTableWalk);

ZUK_BENCH_FRAME_SHARE(BM_BothFighterUpdates, 0.01);
ZUK_BENCH_RATIO(BM_ApplyPadAssignments, BM_PlainPadTableWalk, 3.0);

}  // namespace fight_tasks_bench
