#include "programs/matchrun/match_world.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <xmmintrin.h>

#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/character_info.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/scenes/scene_state.h"
#include "game/framework/arena.h"
#include "game/main/game_main.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/online/net/net_pad.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/files/decompress.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/threads.h"
#include "game/platform/timer.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_manager.h"
#include "guest/machine.h"
#include "guest/routine.h"
#include "programs/matchrun/spawned_values.h"
#include "programs/matchrun/stage_setup.h"
#include "programs/matchrun/computer_start.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/world_gaps.h"
#include "support/ground_data.h"
#include "support/node_image_data.h"
#include "game/fight/skeleton/pose_fixture.h"
#include "programs/matchrun/written_pages.h"
#include "runtime/function_table.h"
#include "runtime/guest_thread.h"
#include "runtime/memory.h"
#include "runtime/vfs.h"
#include "standins/crt/heap.h"
#include "standins/crt/startup.h"
#include "standins/graphics/d3d.h"
#include "zuk/log.h"
#include "zuk/xex.h"
#include "game/sound/sound_frontend.h"

namespace matchrun {

using guest::GuestAddress;
using namespace game;

namespace {

constexpr uint32_t kMainStackSize = 1024 * 1024;
// The game's image range and the largest image file read.
constexpr uint32_t kImageBase = 0x82000000;
constexpr uint32_t kImageSize = 0x00670000;
constexpr uint64_t kMaxImageFileSize = 64ull << 20;
constexpr uint32_t kNetPadCount = 4;
// The game's start-up before the fight runs frames until the flow has started:
// the text language task waits for the archive mount (no data folder: it ends
// without an archive), then starts the top-level flow task, which starts the
// game flow (memory mode 0, the session reset); then the mode manager starts
// mode 0. A start-up that takes longer than this has failed.
constexpr uint32_t kStartUpFrameLimit = 600;
// The memory mode of a match (the stage's set-up lays it out when it loads
// the stage), and the frames the fighters' files take to load at the most (a
// load that takes longer has failed).
constexpr int32_t kMatchMemoryMode = 4;
constexpr uint32_t kLoadFrameLimit = 600;

// Zeroed guest memory from the game's heap.
GuestAddress Zeroed(uint32_t size) {
    const GuestAddress at = platform::OperatorNew(size);
    if (at != 0) std::memset(guest::HostPtr(at), 0, size);
    return at;
}

}  // namespace

std::string DefaultDataFolder() { return ZUK_FIXTURE_GAME_FOLDER; }

void PadScript::Next(uint32_t words[2]) {
    for (int i = 0; i < 2; ++i) {
        // A held word lasts a few frames, as a player's hands do; then a new
        // one: stick bits 18..21 and the buttons in the low bits.
        if (hold_[i] == 0) {
            const uint32_t r = static_cast<uint32_t>(rng_());
            held_[i] = (r & 0x003C0000u) | (r & 0x0000F3FFu);
            hold_[i] = 1 + (r >> 28);
        }
        --hold_[i];
        words[i] = held_[i];
    }
}

MatchWorld::MatchWorld(const WorldOptions& options)
    : memory_(std::make_unique<zuk::GuestMemory>()), context_(std::make_unique<guest::GuestContext>()) {
    if (!memory_->ok()) {
        std::fprintf(stderr, "matchrun: guest memory could not be reserved\n");
        return;
    }
    WrittenPages::PrepareMemory(memory_->base(), zuk::GuestMemory::kReservationSize);
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    // What this world cannot provide (no game image, no data folder) is said at debug level.
    QuietenKnownGaps();
    // Host time never reaches the simulation: the time base is a count that
    // moves one frame's worth per frame (starting at one second, since a
    // stamp of 0 means "never" to some readers).
    zuk::chrono::Clock::UseVirtualTicks(kTicksPerSecond);
    crt::SetHeapFillByte(options.fillByte);
    zuk::SetGuestStackFillByte(options.fillByte);
    const GuestAddress stack = zuk::AllocateGuestStack(kMainStackSize);
    if (stack == 0) {
        std::fprintf(stderr, "matchrun: no guest stack\n");
        return;
    }
    *context_ = guest::GuestContext{};
    context_->fpscr = guest::kDefaultFpControl;
    _mm_setcsr(guest::kDefaultFpControl);
    context_->r1 = stack + kMainStackSize - guest::kMinimumFrame;
    binding_ = std::make_unique<guest::ScopedContextBinding>(*context_);
    d3d::Reset();
    if (!LoadGameImage(options.dataFolder)) return;
    // The pose's constants, which the game keeps in the image where no
    // address of theirs is known: their named place is filled as the pose
    // tests fill it.
    pose_testing::FillPoseImageData();
    guest::testing::FillNodeImageData();
    ground_testing::FillGroundImageData();
    // The spawned effect objects' tables and constants, from the fixture's block in the image.
    if (std::string problem; !FillSpawnedObjectValues(&problem))
        ZUK_LOG_WARN("io", "The spawned effect objects have no tables ({}): the effects spawn none", problem);
    // The data folder is the game's device, where its archive mount finds the main archive.
    zuk::vfs::SetDeviceRoot("game", std::filesystem::absolute(options.dataFolder));
    // The console start-up's first part: the game's static initialisers, in
    // list order (they give the globals whose starting state needs code,
    // the fighter records' pose states among them, that state).
    for (const GuestAddress routine : crt::StaticInitialisers()) guest::CallGuest<void>(routine);
    if (framework::InitGameSystems() == 0) {
        std::fprintf(stderr, "matchrun: the game's start-up failed\n");
        return;
    }
    // The game starts its flow before any match: the first frames lay out
    // memory mode 0 and reset the session, which clears both fighter records'
    // control and load words. The fight starts after them, as a match of the
    // game starts after its start-up.
    uint32_t frames = 0;
    while (!flow::GetModeControl()->modeTask && frames < kStartUpFrameLimit) {
        StepFrame();
        ++frames;
    }
    if (!flow::GetModeControl()->modeTask) {
        std::fprintf(stderr, "matchrun: the game flow did not start in %u frames\n", kStartUpFrameLimit);
        return;
    }
    SetUpStage([this] { StepFrame(); });
    if (!StartFight(options) || !LoadFighters()) return;
    if (!StartComputerOpponentData(options.computerFighters, [this] { StepFrame(); })) return;
    StartFightOnStage([this] { StepFrame(); });
    ok_ = true;
}

MatchWorld::~MatchWorld() {
    // The game's own threads end before its memory goes.
    if (ok_ || binding_) {
        if (const GuestAddress pool = guest::Load32(platform::kWorkerPoolInstance))
            platform::ShutdownWorkerPool(GuestPtr<platform::WorkerPool>(pool));
        platform::StopDecompressWorker();
    }
    if (!zuk::GuestThread::WaitForRunningThreads(std::chrono::seconds(10)))
        std::fprintf(stderr, "matchrun: a guest thread was still running at the end\n");
    binding_.reset();
    crt::SetHeapFillByte(-1);
    zuk::SetGuestStackFillByte(-1);
    zuk::chrono::Clock::UseHostClock();
}

bool MatchWorld::LoadGameImage(const std::string& folder) {
    const std::filesystem::path path = std::filesystem::path(folder) / "default.xex";
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "matchrun: the game image '%s' cannot be loaded: %s\n", path.string().c_str(),
                     why.c_str());
        return false;
    };
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail(ec.message());
    if (size > kMaxImageFileSize) return fail("it is larger than an image can be");
    std::vector<uint8_t> data(static_cast<size_t>(size));
    {
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
            return fail("it cannot be read");
    }
    const zuk::xex::ParseResult parsed = zuk::xex::ParseHeader(data.data(), data.size());
    if (!parsed.header) return fail(parsed.error);
    const zuk::xex::ImageHeader& header = *parsed.header;
    const uint32_t base = header.image_base.value_or(kImageBase);
    if (base < kImageBase || uint64_t{base} + header.image_size > uint64_t{kImageBase} + kImageSize)
        return fail("its data does not fit the game's image range");
    // The image's values as the game finds them at start-up.
    if (header.image_size != 0) std::memcpy(guest::HostPtr(base), data.data() + header.data_offset, header.image_size);
    return true;
}

bool MatchWorld::StartFight(const WorldOptions& options) {
    using namespace game::fight;
    // The four network pads behind their element count, offline (each delays
    // its own words).
    const GuestAddress block = Zeroed(8 + kNetPadCount * sizeof(input::NetPad));
    guest::Store32(block, kNetPadCount);
    pads_ = block + 8;
    for (uint32_t e = 0; e < kNetPadCount; ++e) online::InitNetPad(GuestPtr<input::NetPad>(NetPadAddress(e)));
    guest::Store32(input::kNetPadArray, pads_);

    // The match's memory layout, where the fighters' arenas are (1 and 2 for
    // the character data, 3 and 4 for the second data files).
    if (static_cast<int32_t>(guest::Load32(flow::kMemoryModeAddress)) != kMatchMemoryMode)
        flow::SetupModeMemoryLayout(kMatchMemoryMode);
    // The default-part store, two fighters' worth: its word is game data that
    // nothing built fills, so the world takes the store from the heap.
    const GuestAddress store = Zeroed(2 * kDefaultPartStoreBytes);
    if (store == 0) {
        std::fprintf(stderr, "matchrun: no room for the default-part store\n");
        return false;
    }
    guest::Store32(kDefaultPartStoreWordAddress, store);

    // The shared fight data and motion block are the game image's (the
    // fixture game's).
    if (!FighterShared()->sharedFightData || !FighterShared()->sharedMotionBlock) {
        std::fprintf(stderr, "matchrun: the game image gives no shared fight data\n");
        return false;
    }
    // The boot's screens are behind the game (their end marks it in the mode
    // record): the fighters' loads take their parameters from the variant
    // table, as in every match.
    flow::GetModeControl()->short60 = 1;
    FighterShared()->sideFixed[0] = 1;
    FighterShared()->sideFixed[1] = 1;

    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->fighterIndex = static_cast<int8_t>(i);
        f->opponent = GetFighterRecord(1 - i);
        f->timeScale = 1.0f;
    }
    // The fight's tasks sit at the top of the task tree: no task is running
    // between frames, and the mode tasks that end their own subtrees leave
    // them alone.
    framework::SchedulerContextSave scheduler;
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
    StartFighterTasks(0, options.characters[0], 1, 100, 1);
    StartFighterTasks(1, options.characters[1], 2, 100, 1);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->active = 1;
        f->padNumber = static_cast<int8_t>(i);
        f->controlMode = 0;
        f->boneMatrices = BoneMatrixBuffer(f, 0);
    }
    if (options.computerFighters) {
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            const GuestAddress record = game::opponent::CpuRecordOf(i).Address();
            game::opponent::PrepareCpuForFighter(f.Address());
            game::opponent::SetCpuLevel(record, 8);
            game::opponent::InitCpuController(record, 3);
            game::opponent::ResetCpuWorkAreas(record);
            // Both start with health left (a fixture value: the game image's
            // starting health is not placed here), so that each opponent's
            // think step goes on to its decision instead of pausing.
            f->health = 1.0f;
        }
        // The fight's scene state, in which the computer opponent thinks (the
        // session reset left the scene at 0).
        flow::SetSceneState(2, -1);
    }
    StartMatchTasks();
    return true;
}

bool MatchWorld::LoadFighters() {
    using namespace game::fight;
    // The fighters' motion scripts call the game through the fixture's native
    // table (their motions start as the second data file comes in), and their
    // effects spawn into the effect work memory a match's flow sets up once
    // its memory is laid out.
    if (!SetUpFightScripts()) {
        std::fprintf(stderr, "matchrun: no room for the motion scripts' stack\n");
        return false;
    }
    flow::FinishEventStream(0);
    // The fighters' update tasks load their files frame by frame (the
    // character data, then the part and the second data file); the fight
    // runs once all are in.
    uint32_t frames = 0;
    while (!FightersLoaded() && frames < kLoadFrameLimit) {
        StepFrame();
        ++frames;
    }
    if (!FightersLoaded()) {
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            std::fprintf(stderr,
                         "matchrun: fighter %d (character %d) did not load in %u frames: load states %d, %d, %d\n", i,
                         static_cast<int>(f->characterId), kLoadFrameLimit, static_cast<int>(f->loadState1),
                         static_cast<int>(f->loadState2), static_cast<int>(f->loadState3));
        }
        return false;
    }
    return true;
}

bool MatchWorld::FightersLoaded() const {
    for (int i = 0; i < 2; ++i) {
        GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(i);
        if (f->loadState1 != game::fight::kLoadStateReady || f->loadState2 != game::fight::kLoadStateReady ||
            f->loadState3 != game::fight::kLoadStateReady)
            return false;
    }
    return true;
}

GuestAddress MatchWorld::NetPadAddress(int i) const { return pads_ + sizeof(input::NetPad) * static_cast<uint32_t>(i); }

void MatchWorld::Frame(const uint32_t words[2]) {
    StepFightFlow(words);
    StepFrame();
    ++frames_;
}

void MatchWorld::StepFrame() {
    // The main loop's step: the frame, then the sound service.
    framework::RunFrameStep();
    sound::RunSoundFrameService();
    // Between frames no task runs: the frame's last task, which the task
    // runner leaves as the running one and which may have ended since (a
    // file-load task, a fighter's draw task), is no parent for what a runner
    // starts between frames.
    GuestPtr<framework::SchedulerContext> context = framework::Scheduler();
    context->current = nullptr;
    context->currentPrev = nullptr;
    context->currentNext = nullptr;
    context->currentWork = 0;
    context->currentLevel = 0xFF;
    // The recording device keeps what it was asked; a long run keeps none of it.
    d3d::ClearRecords();
    zuk::chrono::Clock::AdvanceVirtualTicks(kTicksPerFrame);
}

}  // namespace matchrun
