// One frame of the headless fight on the fixture game: both fighters loaded
// through their loaders on the loaded stage, the fight script at the pads, the
// match's flow, the frame step and the sound service, as matchrun runs it but
// without the state hash. The frames measured are those of a round (its
// start, its fight, its result and replay); the frames between a bout's last
// round and the next bout's first (the decision, the next bout's preparation,
// its fighters read and built again, its opening and entrances) are stepped
// untimed between them, their allocations reported apart (for reading: the
// loader's blocks and the models' GPU memory, the kind of frame the frame
// benchmarks count as loading). The frame's CPU time is held to its share of the
// 16.7 ms budget at 60 Hz (goal: at most 1 ms of one core, a share of 0.06);
// the median and the 99th percentile of the frames' own times are reported
// beside it (and the median's share of the frame), and a frame of a running
// fight allocates nothing: never the host's operator new, and no block of the
// guest heap, whoever asks for it (the game, the runtime or a stand-in), but
// in the frames a sound load is under way (the characters' sound sets arrive
// as the rounds go, and the game's own bank registration allocates them;
// those blocks are reported on their own). What
// the measured frames did is read from the game's records before and after
// them (outside the counting), so the numbers are known to be those of a
// fight: its effects and particles, its sound requests, its HUD, its camera.
// The guest memory's page tracker runs as it runs under matchrun (started by
// one pass of the state hash after the warm-up): its write faults are the
// frames' own, and the device's one-colour resolves ask it whether their
// rows were written since they were filled.
//
// Beside it, the state hash matchrun takes after each frame of the same
// fight: what a pass costs against the frame step (goal: at most the
// frame's). A pass costs its own CPU time and the faults the page tracker
// makes the frame after it take (the first write of each page it protected
// again, see written_pages.h): the frame's faults counted, each at what one
// such fault costs, measured in the same run on scratch memory registered as
// the guest memory is (zuk::bench::ProtectionFaultSeconds). Reported beside
// it: the pass's median and 99th percentile, the part of it spent in the
// kernel's page tracking (the scans and protections), the faults a frame
// takes and their cost, the frames' own time between the passes, and the
// host allocations a pass makes (goal: none).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/allocations.h"
#include "bench/frame_steps.h"
#include "bench/road_loader.h"
#include "bench/ratio.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/sound/sound_loads.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"
#include "programs/matchrun/written_pages.h"
#include "standins/crt/heap.h"
#include "tests/support/host_allocations.h"

namespace fight_frame_bench {

// The passes of the state hash (each after a frame) that start the page
// tracker, and that come before a pass is measured.
constexpr int kWarmUpPasses = 3;
// Frames the fight runs before it is measured: the fighters' loads are done
// and the round is under way.
constexpr uint32_t kWarmUpFrames = 300;
// The most frames whose own times are kept for the percentiles (kept in room
// taken before the count of allocations starts).
constexpr size_t kTimedFrames = 1u << 12;
// The frames of one round of the benchmark.
constexpr int kFramesPerRound = 600;
// The most frames stepped between two bouts before the benchmark gives up.
constexpr int kMostFramesBetween = 10'000;

using zuk::bench::Percentile;
using zuk::bench::ThreadSeconds;

struct Fight {
    std::unique_ptr<matchrun::MatchWorld> world;
    matchrun::FightScript script{1};
    std::vector<double> times;

    Fight() {
        world = std::make_unique<matchrun::MatchWorld>(matchrun::WorldOptions{});
        if (!world->ok()) return;
        for (uint32_t n = 0; n < kWarmUpFrames; ++n) Frame();
        // The page tracker started as matchrun starts it, with passes of the
        // state hash (the first registers the guest memory): the device's
        // resolves ask it whether their rows were written
        // (d3d::SetWriteWatch), as they do in matchrun's frames.
        for (int pass = 0; pass < kWarmUpPasses; ++pass) {
            Frame();
            matchrun::StateHash({});
        }
        times.reserve(kTimedFrames);
    }
    void Frame() {
        uint32_t words[2];
        script.Next(words);
        world->Frame(words);
    }
};

Fight& GetFight() {
    static Fight fight;
    return fight;
}

// Whether the frame about to run is one of a round: its start, its fight, its
// result or its replay, with the game's loader idle (not the decision after
// it, nor the next bout's preparation, opening and entrances).
bool InRound() {
    switch (int32_t(game::flow::GetGameState()->sceneState)) {
        case game::flow::kSceneStateRoundStart:
        case game::flow::kSceneStateFight:
        case game::flow::kSceneStateRoundResult:
        case game::flow::kSceneStateReplay:
            return !zuk::bench::GameLoaderBusy();
        default:
            return false;
    }
}

// What the frames stepped between two bouts allocated.
struct BetweenBouts {
    long frames = 0, host = 0, blocks = 0;
};

// Steps the fight, untimed, until a round's frame comes (false if none comes
// in kMostFramesBetween frames), counting what the frames allocate apart.
bool StepToRound(Fight& fight, BetweenBouts& between) {
    for (int n = 0; n < kMostFramesBetween; ++n) {
        if (InRound()) return true;
        const uint64_t blocks = crt::HeapAllocationCount();
        guest::testing::StartCountingHostAllocations();
        fight.Frame();
        between.host += guest::testing::StopCountingHostAllocations();
        between.blocks += static_cast<long>(crt::HeapAllocationCount() - blocks);
        ++between.frames;
    }
    return InRound();
}

void BM_FixtureFightFrame(benchmark::State& state) {
    Fight& fight = GetFight();
    if (!fight.world->ok()) {
        state.SkipWithError("the headless fight did not start");
        return;
    }
    fight.times.clear();
    matchrun::FightSummary seen;
    seen.Observe();
    const auto manager = [] {
        return guest::GuestPtr<game::framework::TaskManager>(guest::Load32(game::framework::kMainTaskManagerWord));
    };
    const uint32_t firstSerial = manager()->nextSerial;
    long loadBlocks = 0, host = 0, heapBlocks = 0, worldBlocks = 0;
    BetweenBouts between;
    const long faultsBefore = zuk::bench::ThreadPageFaults();
    for (auto _ : state) {
        if (!InRound()) {
            state.PauseTiming();
            const bool reached = StepToRound(fight, between);
            state.ResumeTiming();
            if (!reached) {
                state.SkipWithError("the fight did not come back to a round");
                break;
            }
        }
        const bool loading = game::sound::SoundLoads()->inFlight > 0;
        const uint64_t blocks = crt::HeapAllocationCount(), worldBefore = matchrun::LinkPadBlocksGiven();
        guest::testing::StartCountingHostAllocations();
        const double start = ThreadSeconds();
        fight.Frame();
        if (fight.times.size() < fight.times.capacity()) fight.times.push_back(ThreadSeconds() - start);
        host += guest::testing::StopCountingHostAllocations();
        const long frameBlocks = static_cast<long>(crt::HeapAllocationCount() - blocks);
        heapBlocks += frameBlocks;
        if (loading) loadBlocks += frameBlocks;
        // The link objects the world gives back after a round's transition
        // are its own block, not the game's.
        worldBlocks += static_cast<long>(matchrun::LinkPadBlocksGiven() - worldBefore);
    }
    const long faults = zuk::bench::ThreadPageFaults() - faultsBefore;
    const uint32_t tasksSpawned = manager()->nextSerial - firstSerial;
    seen.Observe();
    using Counter = zuk::bench::AllocationCounter;
    state.counters["host allocations per frame"] = Counter::PerIteration(host, state);
    state.counters["frames between bouts"] = static_cast<double>(between.frames);
    state.counters["host allocations between bouts"] = static_cast<double>(between.host);
    state.counters["guest blocks between bouts"] = static_cast<double>(between.blocks);
    const long guestBlocks = heapBlocks - loadBlocks - worldBlocks;
    state.counters["world link-object blocks"] = static_cast<double>(worldBlocks);
    state.counters["guest allocations per frame"] = Counter::PerIteration(guestBlocks, state);
    state.counters["guest blocks of sound loads"] = static_cast<double>(loadBlocks);
    state.counters["allocations per frame"] = Counter::PerIteration(host + guestBlocks, state);
    const double median = Percentile(fight.times, 0.5);
    state.counters["page faults per frame"] = Counter::PerIteration(faults, state);
    state.counters["median frame us"] = median * 1e6;
    state.counters["p99 frame us"] = Percentile(fight.times, 0.99) * 1e6;
    state.counters["median frame share"] = median / zuk::bench::kFrameSeconds;
    state.counters["p99 frame share"] = Percentile(fight.times, 0.99) / zuk::bench::kFrameSeconds;
    // What the frames did: the tasks they spawned (the effects' objects and
    // bursts, most of them), and at their end the effect tasks live and the
    // particles they emitted, the sound manager's requests, the HUD's pieces,
    // the camera's travel.
    state.counters["tasks spawned per frame"] = Counter::PerIteration(static_cast<long>(tasksSpawned), state);
    state.counters["effect tasks"] = seen.effectsSpawned();
    state.counters["particles"] = seen.particlesSpawned();
    state.counters["sound requests"] = seen.soundRequests();
    state.counters["HUD pieces"] = seen.hudPieces();
    state.counters["camera moved"] = seen.cameraTravel();
}
// The game goes on from round to round: the rounds of the benchmark take in
// the fight's own rounds and their ends, and go past the stretch between two
// bouts untimed.
BENCHMARK(BM_FixtureFightFrame)->Iterations(kFramesPerRound);

// A frame of the fight, then the state hash of it: the pass is timed, with
// the faults the frame before it took (the frame's own time is kept apart),
// and the time the page tracker spent in the kernel.
void BM_FixtureFightStateHash(benchmark::State& state) {
    Fight& fight = GetFight();
    if (!fight.world->ok()) {
        state.SkipWithError("the headless fight did not start");
        return;
    }
    fight.times.clear();
    const matchrun::MarkBytes marks;
    // The first pass after a gap hashes everything anew, and the first
    // passes of a process register the guest memory with the kernel: they
    // come before.
    for (int pass = 0; pass < kWarmUpPasses; ++pass) {
        fight.Frame();
        matchrun::StateHash(marks);
    }
    const matchrun::WrittenPages& tracker = matchrun::WrittenPages::Instance();
    const double kernelBefore = tracker.KernelSeconds();
    const double fault = zuk::bench::ProtectionFaultSeconds();
    double frames = 0;
    long host = 0, faults = 0;
    uint64_t hash = 0;
    for (auto _ : state) {
        const long faultsBefore = zuk::bench::ThreadPageFaults();
        const double beforeFrame = ThreadSeconds();
        fight.Frame();
        frames += ThreadSeconds() - beforeFrame;
        const long frameFaults = zuk::bench::ThreadPageFaults() - faultsBefore;
        faults += frameFaults;
        const double start = ThreadSeconds();
        guest::testing::StartCountingHostAllocations();
        hash ^= matchrun::StateHash(marks);
        host += guest::testing::StopCountingHostAllocations();
        const double pass = ThreadSeconds() - start;
        if (fight.times.size() < fight.times.capacity()) fight.times.push_back(pass);
        state.SetIterationTime(pass + static_cast<double>(frameFaults) * fault);
    }
    benchmark::DoNotOptimize(hash);
    using Counter = zuk::bench::AllocationCounter;
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    double passes = 0;
    for (double t : fight.times) passes += t;
    const double kernel = tracker.KernelSeconds() - kernelBefore;
    state.counters["host allocations per pass"] = Counter::PerIteration(host, state);
    state.counters["median pass us"] = Percentile(fight.times, 0.5) * 1e6;
    state.counters["p99 pass us"] = Percentile(fight.times, 0.99) * 1e6;
    state.counters["pass kernel share"] = passes > 0 ? kernel / passes : 0;
    state.counters["pass kernel us"] = kernel / iterations * 1e6;
    state.counters["page faults per frame"] = Counter::PerIteration(faults, state);
    state.counters["fault us"] = fault * 1e6;
    state.counters["frame faults us"] = static_cast<double>(faults) * fault / iterations * 1e6;
    state.counters["tracked frame us"] = frames / iterations * 1e6;
    // The step of the frames hashed, a frame's worth in seconds, for the
    // pass to be read against: the faults charged to the pass are taken out
    // of the frames' time.
    const double charged = static_cast<double>(faults) * fault;
    state.counters["step of the same frames"] = frames > charged ? (frames - charged) / iterations : 0;
}
BENCHMARK(BM_FixtureFightStateHash)->Iterations(kFramesPerRound)->UseManualTime();

}  // namespace fight_frame_bench

ZUK_BENCH_FRAME_SHARE(BM_FixtureFightFrame / iterations : 600, 0.06);
// A frame of a running fight allocates nothing, and its slow frames stay
// within a millisecond.
ZUK_BENCH_COUNT(BM_FixtureFightFrame / iterations : 600, "allocations per frame", 0);
ZUK_BENCH_COUNT(BM_FixtureFightFrame / iterations : 600, "host allocations per frame", 0);
ZUK_BENCH_COUNT(BM_FixtureFightFrame / iterations : 600, "guest allocations per frame", 0);
ZUK_BENCH_COUNT(BM_FixtureFightFrame / iterations : 600, "p99 frame us", 1000);
// The median frame within 1 ms and the slow frames within 2 ms of one core.
ZUK_BENCH_COUNT(BM_FixtureFightFrame / iterations : 600, "median frame share", 0.06);
ZUK_BENCH_COUNT(BM_FixtureFightFrame / iterations : 600, "p99 frame share", 0.12);
// The state hash of a frame (its pass and the faults it makes the next frame
// take) costs at most the step of the frames it hashes, in every round, and
// allocates nothing; the share of the pass the page tracking spends in the
// kernel is reported. The pair of the two benchmarks is for reading: their
// rounds run one after the other, so each side of it covers another stretch
// of the fight (one a round's end or a bout's start, the other play), and its
// rounds' ratios spread for that reason alone.
ZUK_BENCH_RATIO(BM_FixtureFightStateHash / iterations : 600 / manual_time, BM_FixtureFightFrame / iterations : 600,
                0.0);
ZUK_BENCH_RATIO_TO_COUNTER(BM_FixtureFightStateHash / iterations : 600 / manual_time, "step of the same frames", 1.0);
ZUK_BENCH_COUNT(BM_FixtureFightStateHash / iterations : 600 / manual_time, "host allocations per pass", 0);
ZUK_BENCH_COUNT(BM_FixtureFightStateHash / iterations : 600 / manual_time, "pass kernel share", 1);
