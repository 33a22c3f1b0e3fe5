// Both fighters' computer-opponent step at its worst case: the think
// dispatcher reaches the tactic decision, whose sequence search over 496
// weighted actions finds nothing in the opponent's window and whose fallback
// search widens the reach twice before it picks among all 495 weighted
// actions and starts that action's sequence. Set against a plain host-native
// build, filter and pick of the same actions (goal within 3x), and reported as
// a share of a 16.7 ms frame (goal below 1%).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/ratio.h"
#include "game/effects/stage/stage_edges.h"
#include "game/fight/collision/attack_prediction.h"
#include "game/framework/random.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace cpu_step_bench {
using namespace guest;
using game::fight::FighterRecord;
using game::opponent::CpuControlRecord;

constexpr GuestAddress kArea = 0x20000000;
constexpr uint32_t kActions = 496;
constexpr uint32_t kBehaviour = 2;
constexpr uint16_t kReach = 8;     // found on the second widening from the distance 5
constexpr float kDistance = 5.0f;  // the own fighter's distance to the opponent
constexpr int16_t kOwnAction = 8;  // a busy action that retries the reach
constexpr uint8_t kSpeed = 3;      // slower than the opponent's window (0 frames)
constexpr uint8_t Weight(uint32_t n) { return n == 0 ? 0 : static_cast<uint8_t>(1 + n % 10); }

// The effects' stage-edge query is not built yet: a registered stand-in
// answers 0.0 (no edge anywhere), so that the step measures the probe ring and
// not the unregistered-call path.
void AnswerNoEdge(GuestContext& context, uint8_t*) { context.f[1] = 0.0; }

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<FighterRecord> fighters[2] = {game::fight::GetFighterRecord(0), game::fight::GetFighterRecord(1)};
    GuestPtr<CpuControlRecord> records[2] = {game::opponent::CpuRecordOf(0), game::opponent::CpuRecordOf(1)};
    bool ready = false;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        using namespace game::opponent;
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::effects::GetOpponentStageEdgeProximity), &AnswerNoEdge);
        StoreFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
        game::framework::ResetRandomState();
        game::framework::SeedRandomGenerators(2024);
        game::flow::GetGameState()->sceneState = 2;
        game::flow::GetGameState()->gameMode = 1;

        CpuImageData& image = g_cpuImageData;
        image = CpuImageData{};
        image.drawScale = 1.0f;
        image.reachScale = 1.0f;
        image.reachSkipThreshold = -1.0f;  // the fallback always widens
        image.reachRangeStep = 1.0f;
        image.reachNearLimit = 1000.0f;
        // P3 of level row 8 of base character 0: the answer to state 5 always runs.
        CpuData()->characterLevels[(0 * kCpuLevelRows + 8) * kCpuLevelRowFloats + 3] = 1.0f;

        // The actions: one table for both fighters.
        const GuestAddress table = kArea;
        const GuestAddress weights = kArea + 0x8000;
        for (uint32_t n = 0; n < kActions; ++n) {
            const GuestAddress e = table + 48 * n;
            Store16(e + 2, 0);  // every sequence starts at word 0
            Store32(e + kCpuActionFlagsOffset, 0xFF);
            Store16(e + kCpuActionReachOffset, kReach);
            Store16(e + kCpuActionSituationOffset, 0);
            Store16(e + kCpuActionKindOffset, static_cast<uint16_t>(kOwnAction));
            Store8(e + kCpuActionFlagByteOffset, 1);
            Store8(e + kCpuActionSpeedOffset, kSpeed);
            Store8(weights + 2 * (kBehaviour * kActions + n), Weight(n));
        }
        const GuestAddress words = kArea + 0x10000;
        Store32(words, 0x00010100);  // one input: direction 8
        Store32(words + 4, 3);

        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = fighters[i];
            GuestPtr<FighterRecord> o = fighters[1 - i];
            f->fighterIndex = static_cast<int8_t>(i);
            f->opponent = o;
            f->controlMode = 3;
            f->health = 1.0f;
            f->cpuDataLoaded = 1;
            f->fighterDistance = kDistance;
            f->shortVariables[3] = kOwnAction;
            f->shortVariables[22] = 5;  // the opponent's state 5 ...
            f->shortVariables[19] = 4;  // ... with short variable 19 at 4
            f->boneMatrices = f.Address() + game::fight::kFighterBoneSetRingOffset;
            Store32(f.Address() + game::fight::kFighterPreviousBoneSetOffset,
                    f.Address() + game::fight::kFighterBoneSetRingOffset + 16384);
            // Its attack is predicted to reach the other fighter.
            const GuestAddress action = kArea + 0x11000 + 0x100 * static_cast<uint32_t>(i);
            Store32(action + 4, 1u);
            Store16(action + 50, 0x01);
            Store16(action + 54, 20);
            Store16(action + 56, 30);
            f->action = GuestPtr<game::fight::ActionRecord>(action);
            f->slots[1].latchedClock = 25.0f;
            GuestPtr<game::fight::IncomingAttackState> attack = game::fight::IncomingAttack(static_cast<uint32_t>(i));
            attack->predicted = 1;
            attack->clock = 20;
            attack->smallestDistance = 100.0f;

            GuestPtr<CpuControlRecord> r = records[i];
            r->ownFighter = f.Address();
            r->opponentFighter = o.Address();
            r->level = 8;
            r->actionTable = table;
            r->actionCount = kActions;
            r->actionWeights = weights;
            r->behaviourSelector = static_cast<int32_t>(kBehaviour);
            for (auto& flag : r->dataReadyFlags) flag = 1;
            r->sequenceWords = words;
            r->sequenceLength = 2;
        }
        // Every frame must reach the fallback's pick among all weighted
        // actions and start a sequence.
        ready = true;
        for (int k = 0; k < 3; ++k) {
            for (GuestPtr<CpuControlRecord> r : records) {
                r->selectedAction = 0;
                r->candidateCount = 0;
            }
            Frame();
            for (GuestPtr<CpuControlRecord> r : records)
                if (r->selectedAction < 1 || r->candidateCount != static_cast<int16_t>(kActions - 1)) ready = false;
        }
    }

    void Frame() {
        for (int i = 0; i < 2; ++i) {
            // The started sequence would take the next steps, and the response
            // it prepared would answer the next decision: here every frame
            // decides afresh.
            records[i]->sequencePhase = 0;
            records[i]->responseMark = 0;
            records[i]->tactic = 0;
            game::opponent::RunCpuStep(game::opponent::CpuPresetBlockOf(i).Address(), fighters[i].Address());
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

// ---- the plain host-native build, filter and pick ----------------------------------------

struct NativeAction {
    uint32_t flags;
    uint16_t reach, situation;
    int16_t kind;
    uint8_t flagByte, speed;
};

struct NativeSearch {
    std::vector<NativeAction> actions;
    std::vector<uint8_t> weights;
    std::vector<uint16_t> candidates, saved;
    uint32_t seed = 2024;

    NativeSearch() : actions(kActions), weights(kActions), candidates(kActions), saved(kActions) {
        for (uint32_t n = 0; n < kActions; ++n) {
            actions[n] = {0xFF, kReach, 0, kOwnAction, 1, kSpeed};
            weights[n] = Weight(n);
        }
    }
    template <class Keep>
    void Filter(int& count, Keep keep) {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (keep(actions[candidates[i]])) candidates[kept++] = candidates[i];
        count = kept;
    }
    // The candidates after the build and the three narrowing filters.
    int Narrow() {
        int count = 0;
        for (uint32_t n = 0; n < kActions; ++n)
            if (weights[n] != 0) candidates[count++] = static_cast<uint16_t>(n);
        Filter(count, [](const NativeAction& a) { return a.situation == 0; });
        Filter(count, [](const NativeAction& a) { return a.kind == kOwnAction || a.kind == 49; });
        Filter(count, [](const NativeAction& a) { return (a.flags & 1u) != 0; });
        return count;
    }
    int Pick(int count) {
        if (count <= 0) return -1;
        int total = 0;
        for (int i = 0; i < count; ++i) total += weights[candidates[i]];
        seed = seed * 1664525u + 1013904223u;
        const int drawn = static_cast<int>((seed >> 8) % static_cast<uint32_t>(total));
        int sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += weights[candidates[i]];
            if (sum > drawn) return candidates[i];
        }
        return -1;
    }
    // The window search (nothing fits a window of 0 frames), then the
    // widening fallback.
    int Run(float distance) {
        int count = Narrow();
        Filter(count, [](const NativeAction& a) { return a.flagByte != 0; });
        Filter(count, [&](const NativeAction& a) { return static_cast<float>(a.reach) > distance; });
        Filter(count, [](const NativeAction& a) { return a.speed != 0 && a.speed <= 0; });
        if (const int n = Pick(count); n >= 1) return n;
        count = Narrow();
        const int count0 = count;
        for (int i = 0; i < count0; ++i) saved[i] = candidates[i];
        float t = 0.0f;
        for (int pass = 0;; ++pass) {
            Filter(count, [&](const NativeAction& a) {
                const float u = static_cast<float>(a.reach);
                if (pass == 0) return std::fabs(u - distance) <= 0.5f;
                return std::fabs(u - distance) <= t + 1.0f;
            });
            if (count != 0 || pass >= 4) break;
            count = count0;
            for (int i = 0; i < count0; ++i) candidates[i] = saved[i];
            t = t + 1.0f;
        }
        return Pick(count);
    }
};

void BM_PlainSearches(benchmark::State& state) {
    NativeSearch search;
    for (auto _ : state) {
        int a = search.Run(kDistance);
        int b = search.Run(kDistance);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_PlainSearches);

void BM_CpuStepWorstCase(benchmark::State& state) {
    World& w = GetWorld();
    if (!w.ready) {
        state.SkipWithError("the step did not reach the widening fallback search");
        return;
    }
    for (auto _ : state) {
        w.Frame();
        benchmark::DoNotOptimize(w.memory);
    }
}
BENCHMARK(BM_CpuStepWorstCase);

ZUK_BENCH_RATIO(BM_CpuStepWorstCase, BM_PlainSearches, 3.0);
ZUK_BENCH_FRAME_SHARE(BM_CpuStepWorstCase, 0.01);

}  // namespace cpu_step_bench
