#include "programs/matchrun/match_world.h"

#include <cstdio>
#include <cstring>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <fstream>
#include <vector>

#include <xmmintrin.h>

#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/character_info.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scene_records.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/main/game_main.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/online/net/net_pad.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/files/decompress.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/threads.h"
#include "game/platform/timer.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/engine_thread.h"
#include "game/platform/sound/music_player_watcher.h"
#include "game/platform/sound/request_queue.h"
#include "game/platform/sound/sound_engine.h"
#include "game/platform/sound/voice_pool.h"
#include "game/platform/sound/voice_update.h"
#include "game/platform/thread_object.h"
#include "game/sound/sound_manager.h"
#include "standins/audio/control.h"
#include "guest/machine.h"
#include "guest/routine.h"
#include "programs/matchrun/stage_setup.h"
#include "programs/matchrun/computer_start.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/world_gaps.h"
#include "host/fixture_image_values.h"
#include "programs/matchrun/written_pages.h"
#include "tools/fixture_game/boot_files.h"
#include "runtime/function_table.h"
#include "runtime/guest_thread.h"
#include "runtime/memory.h"
#include "runtime/vfs.h"
#include "standins/crt/heap.h"
#include "standins/crt/startup.h"
#include "standins/graphics/d3d.h"
#include "standins/xapi/kernel.h"
#include "zuk/log.h"
#include "zuk/runtime.h"
#include "zuk/xex.h"
#include "game/sound/sound_frontend.h"

namespace matchrun {

using guest::GuestAddress;
using namespace game;

namespace {

constexpr uint32_t kMainStackSize = 1024 * 1024;
// The game's image range.
constexpr uint32_t kImageBase = 0x82000000;
constexpr uint32_t kImageSize = 0x00670000;
constexpr uint32_t kNetPadCount = 4;
// The game's start-up before the fight runs frames until its boot is done:
// the text language task waits for the archive mount, then starts the
// top-level flow task, which starts the game flow (memory mode 0, the session
// reset); then the mode manager runs mode 0 and mode 1 (at least 120 frames)
// and starts the mode after them. A start-up that takes longer than this has
// failed.
constexpr uint32_t kStartUpFrameLimit = 600;
// The memory mode of a match (the stage's set-up lays it out when it loads
// the stage), and the frames the fighters' files take to load at the most (a
// load that takes longer has failed).
constexpr int32_t kMatchMemoryMode = 4;
constexpr uint32_t kLoadFrameLimit = 600;

// The sound engine's mix of one frame: 1/60 s of the output rate.
constexpr uint32_t kMixFramesPerFrame = 48000 / 60;
constexpr uint32_t kMixChannels = 2;

// The start-up screen's step that starts the online manager and the text renderer.
constexpr int32_t kOnlineStartStep = 10;

// The live blocks of the game heap.
std::set<GuestAddress> LiveHeapBlocks() {
    std::set<GuestAddress> blocks;
    crt::ForEachLiveBlock([&](GuestAddress block, uint32_t) { blocks.insert(block); });
    return blocks;
}

// Empties the mode table's entry of the mode after the start-up screen (the
// table's walk stops at its end entry, or after as many entries as any table
// holds).
constexpr uint32_t kMostModeEntries = 256;
void HoldFlowAfterBoot() {
    GuestPtr<flow::ModeTableEntry> e(flow::kModeTableAddress);
    for (uint32_t n = 0; n < kMostModeEntries && e->modeId != -1; ++n, e = e + 1) {
        if (e->modeId != flow::kFlowModeAfterStartup) continue;
        e->start = 0;
        e->update = 0;
        e->end = 0;
    }
}

// Zeroed guest memory from the game's heap.
GuestAddress Zeroed(uint32_t size) {
    const GuestAddress at = platform::OperatorNew(size);
    if (at != 0) std::memset(guest::HostPtr(at), 0, size);
    return at;
}

}  // namespace

namespace {
uint64_t g_soundStarts = 0;
}  // namespace

uint64_t SoundStartRequestsServed() { return g_soundStarts; }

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
    // The sound engines mix on demand, one frame's worth a frame (StepFrame),
    // never through an output device whose thread runs on host time.
    xaudio::SetLiveOutput(false);
    // Its voices take nothing of the game's heap: two peers whose online
    // layers took different blocks of it voice their sounds alike.
    xaudio::SetPooledSourceVoices(true);
    crt::SetHeapFillByte(options.fillByte);
    zuk::SetGuestStackFillByte(options.fillByte);
    // The local date and time the game reads: the runs' own, not the host's.
    zuk::input::SetLocalTimeOverride(kRoadLocalTime);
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
    d3d::KeepRecords(false);  // nobody reads them
    if (!LoadGameImage(options.dataFolder)) return;
    // The fight's matches start right after the boot, not from the menus the
    // game's modes lead to: the mode after the start-up screen holds the
    // flow, its task running no routines of its own (its entry in the
    // image's mode table is emptied, as for a mode the table does not list).
    HoldFlowAfterBoot();
    // The boot's host-side values (the text file numbers, the sound's pools
    // and levels), set where the game image gives them, as the stage's are.
    fixture::ApplyBootValues();
    // The screens' and the fight's host-side values, which the game keeps in
    // its image where no address of theirs is known, as the window program
    // fills them (the stage's come after the boot, with the stage).
    zuk::FillFixtureScreenAndFightValues();
    // The console start-up's first part: the game's static initialisers, in
    // list order (they give the globals whose starting state needs code,
    // the fighter records' pose states among them, that state).
    for (const GuestAddress routine : crt::StaticInitialisers()) guest::CallGuest<void>(routine);
    if (main::InitGameSystems() == 0) {
        std::fprintf(stderr, "matchrun: the game's start-up failed\n");
        return;
    }
    // The game starts its flow before any match, and its boot runs to its
    // end: the flow's first frames lay out memory mode 0 and reset the
    // session (which clears both fighter records' control and load words);
    // then the mode manager runs the image's boot modes, the boot load (the
    // start-up resource file, the resident file) and the start-up screen
    // (the sound's start, the common fighter files, the language text, the
    // online layer, the text renderer), and asks for the mode after them.
    // The fight starts once that mode's task runs, as a match of the game
    // starts after its boot.
    uint32_t frames = 0;
    std::set<GuestAddress> madeByOnlineStart;
    // A thread the game starts in a frame (the sound engine's, at the start-up
    // screen) starts once that frame is done, so that none of its guest code
    // runs beside the frame's.
    xapi::SetHoldThreadStarts(true);
    while (!BootDone() && frames < kStartUpFrameLimit) {
        // The start-up screen's step that brings the online layer up (and the
        // text renderer): what it makes is looked at below.
        const bool onlineStep = StartupScreenStep() == kOnlineStartStep;
        std::set<GuestAddress> before;
        if (onlineStep) before = LiveHeapBlocks();
        StepFrame();
        ++frames;
        if (onlineStep)
            for (const GuestAddress block : LiveHeapBlocks())
                if (!before.count(block)) madeByOnlineStart.insert(block);
    }
    NoteOnlineStartBlocks(madeByOnlineStart);
    // The dim the start-up screen's end asked for runs out before the match
    // starts, as the mode after the boot lets it (its own routines step it).
    for (uint32_t dim = 0; framework::IsDimActive() != 0 && dim < kStartUpFrameLimit; ++dim) {
        framework::DimUpdate();
        StepFrame();
    }
    if (!BootDone()) {
        std::fprintf(stderr, "matchrun: the game's boot did not end in %u frames (mode %d)\n", kStartUpFrameLimit,
                     static_cast<int>(flow::GetModeControl()->currentMode));
        return;
    }
    if (options.bootOnly) {
        // The stage's host-side values, with no stage loaded: the game's own
        // modes load the stage they choose.
        if (std::string problem; !PrepareStageValues(&problem))
            ZUK_LOG_WARN("io", "No stage can be loaded: {}", problem);
        // The default-part store, two fighters' worth, whose word is game
        // data that nothing built fills (as for the runner's fight).
        if (const GuestAddress store = Zeroed(2 * game::fight::kDefaultPartStoreBytes))
            guest::Store32(game::fight::kDefaultPartStoreWordAddress, store);
        ok_ = true;
        return;
    }
    KeepRunnerSelection();
    SetUpStage([this] { StepFrame(); });
    if (!StartFight(options) || !LoadFighters()) return;
    if (!StartComputerOpponentData(options.computerFighters, [this] { StepFrame(); })) return;
    StartFightOnStage([this] { StepFrame(); });
    ok_ = true;
}

MatchWorld::~MatchWorld() {
    // The game's own threads end before its memory goes (a thread still held
    // starts, to be ended with the others).
    xapi::SetHoldThreadStarts(false);
    xapi::ReleaseHeldThreads();
    if (ok_ || binding_) {
        if (const GuestAddress pool = guest::Load32(platform::kWorkerPoolInstance))
            platform::ShutdownWorkerPool(GuestPtr<platform::WorkerPool>(pool));
        platform::StopDecompressWorker();
    }
    if (!zuk::GuestThread::WaitForRunningThreads(std::chrono::seconds(10)))
        std::fprintf(stderr, "matchrun: a guest thread was still running at the end\n");
    binding_.reset();
    xaudio::SetLiveOutput(true);
    xaudio::SetPooledSourceVoices(false);
    crt::SetHeapFillByte(-1);
    zuk::SetGuestStackFillByte(-1);
    zuk::input::SetLocalTimeOverride(std::nullopt);
    zuk::chrono::Clock::UseHostClock();
}

bool MatchWorld::LoadGameImage(const std::string& folder) {
    // The data folder is the game's device: the image is looked up there as
    // every program looks it up (in any letter case), and the archive mount
    // finds the main archive there.
    zuk::vfs::SetDeviceRoot("game", std::filesystem::absolute(folder));
    const std::filesystem::path path = std::filesystem::path(folder) / "default.xex";
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "matchrun: the game image '%s' cannot be loaded: %s\n", path.string().c_str(),
                     why.c_str());
        return false;
    };
    std::vector<uint8_t> data;
    std::string why;
    if (zuk::system::StatusFailed(zuk::ReadImageFile("game:\\default.xex", &data, &why))) return fail(why);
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

int32_t MatchWorld::StartupScreenStep() const {
    const flow::ModeControl& mode = *flow::GetModeControl();
    if (mode.currentMode != flow::kFlowModeStartupScreen || !mode.modeTask) return -1;
    return flow::FrontWork(mode.modeTask)->step;
}

void MatchWorld::NoteOnlineStartBlocks(const std::set<GuestAddress>& made) {
    // Of the blocks the online layer's start made, the manager and what its
    // words name, and theirs in turn (the context, the statistics and what
    // each of them made); the text renderer's, made in the same step, stay.
    const GuestAddress manager = guest::Load32(online::kOnlineManagerWord);
    std::map<GuestAddress, uint32_t> live;
    crt::ForEachLiveBlock([&](GuestAddress block, uint32_t size) {
        if (made.count(block)) live[block] = size;
    });
    auto blockOf = [&](GuestAddress at) -> std::optional<std::pair<GuestAddress, uint32_t>> {
        auto it = live.upper_bound(at);
        if (it == live.begin()) return std::nullopt;
        --it;
        if (at >= it->first + it->second) return std::nullopt;
        return *it;
    };
    std::set<GuestAddress> blocks;
    std::vector<GuestAddress> named = {manager};
    while (!named.empty()) {
        const auto owner = blockOf(named.back());
        named.pop_back();
        if (!owner || !blocks.insert(owner->first).second) continue;
        for (uint32_t at = 0; at + 4 <= owner->second; at += 4) named.push_back(guest::Load32(owner->first + at));
    }
    onlineStartBlocks_.assign(blocks.begin(), blocks.end());
}

SteppedSoundEngine::SteppedSoundEngine() : mix_(size_t{kMixFramesPerFrame} * kMixChannels, 0.0f) {}

bool SteppedSoundEngine::Hold(GuestPtr<platform::SoundEngine> engine) {
    using namespace game::platform;
    GuestPtr<SoundEngineThread> thread = engine->thread;
    if (!thread) return false;
    // The engine's thread ends once asked (no voice plays yet: the boot
    // starts the engine before any bank is registered); from then on the
    // world serves the engine in step with the frames, with the wiring the
    // thread's end took put back.
    RequestEngineThreadStop(thread);
    xapi::ReleaseHeldThreads();
    auto& handle =
        *reinterpret_cast<uint32_t*>(guest::HostPtr(thread.Address() + offsetof(platform::ThreadObject, handle)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::atomic_ref<uint32_t>(handle).load(std::memory_order_acquire) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "matchrun: the sound engine's thread did not end\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    AttachAudioEngine(thread, GetAudioEngine());
    AttachMasteringVoice(thread, GetMasteringVoice());
    AttachBankTable(thread, engine->bankTable.Address());
    AttachVoicePool(thread, engine->voicePool.Address());
    AttachReverbSettings(thread, engine->reverb.Address());
    AttachSpatialAudio(thread, engine->spatial.Address());
    AttachMusicPlayerWatcher(thread, GetMusicPlayerWatcher());
    AttachRequestQueue(thread, engine->requests.Address());
    return true;
}

void SteppedSoundEngine::Step() {
    using namespace game::platform;
    const GuestPtr<sound::SoundManager> manager = sound::TheSoundManager();
    if (manager->magic != sound::kSoundManagerMagic || !manager->device) return;
    const GuestPtr<SoundEngine> engine = manager->device;
    if (held_ != engine.Address()) {
        if (!Hold(engine)) return;
        held_ = engine.Address();
    }
    // What the engine's loop does in a step: every queued request to its
    // handler, then the voices a frame on and a look at the music player's
    // notifications, then a frame of the mix (which plays the voices'
    // buffers out).
    GuestPtr<SoundEngineThread> thread = engine->thread;
    guest::GuestStackFrame frame(sizeof(SoundRequest));
    GuestPtr<SoundRequest> local(frame.Take(sizeof(SoundRequest)));
    while (!IsSoundRequestQueueEmpty(engine->requests)) {
        *local = *GuestPtr<SoundRequest>(PopSoundRequest(engine->requests));
        if (local->kind == kRequestPlayCue || local->kind == kRequestPlayCue3D || local->kind == kRequestPlayBankSound)
            ++g_soundStarts;
        if (local->kind >= 1 && local->kind < kSoundRequestKindCount)
            guest::CallGuest<void>(thread->handlers[local->kind], thread.Address(), local.Address());
    }
    SetVoiceTimeStep(engine->voicePool, 1.0f / 60.0f);
    UpdateSourceVoices(engine->voicePool, 0, engine->spatial);
    if (thread->musicWatcher) PollMusicPlayerWatcher(thread->musicWatcher);
    xaudio::RenderEngine(GetAudioEngine(), mix_.data(), kMixFramesPerFrame);
}

bool MatchWorld::BootDone() const {
    const flow::ModeControl& mode = *flow::GetModeControl();
    return mode.modeTask && mode.currentMode == flow::kFlowModeAfterStartup;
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
    main::RunFrameStep();
    sound::RunSoundFrameService();
    sound_.Step();
    xapi::ReleaseHeldThreads();
    // A read of compressed data hands it to the decompression worker; the
    // world's frames take no host time, so the job is done before the next
    // frame polls it, and the read ends in the same frame in every run.
    { const game::platform::DecompressWorkerHold still; }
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
