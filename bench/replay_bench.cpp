// The replay's playback frame (both fighters' motions, configuration words,
// pose blends, collision, stage, ground and event replay) against the two
// pose blends alone called from host code: the frame's cost beyond the
// blends, and its share of a 16.7 ms frame.
#include <cmath>
#include <cstring>

#include "bench/ratio.h"
#include "game/effects/fighters/event_stream.h"
#include "game/fight/skeleton/replay_pose.h"
#include "game/flow/match/replay.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace replay_bench {
using namespace guest;
using namespace game;

constexpr int kSlots = 8;
constexpr GuestAddress kArena10 = 0x40000000;
constexpr GuestAddress kBones = 0x20000000;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (auto [at, value] : {std::pair{0x82003F68u, 1.0f},
                                 {0x820007D0u, 0.5f},
                                 {0x82003FB4u, 0.25f},
                                 {0x820007D8u, 0.5f},
                                 {0x820007C8u, 1.0f},
                                 {0x820007E8u, -1.0f}})
            StoreFloat(at, value);
        flow::GetNamedArena(10)->base = kArena10;
        flow::GetNamedArena(14)->base = kArena10 + flow::kReplayReserve + 4896 * kSlots + 4096;
        flow::GetGameState()->gameMode = 3;
        flow::LayoutReplayBuffers();
        // Every slot holds both fighters' poses, turned a little more each slot.
        GuestPtr<framework::Matrix44> bones(kBones);
        for (int i = 0; i < 2; ++i) {
            GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
            f->fighterIndex = static_cast<int8_t>(i);
            f->boneMatrices = kBones + 0x10000 * (i + 1);
        }
        for (int s = 0; s < kSlots; ++s) {
            for (int n = 0; n < 88; ++n) {
                const float a = 0.05f * static_cast<float>(n + s);
                float m[16] = {std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0,
                               0,           0,           1, 0, 0.1f * n,     0.02f * s,   0, 1};
                for (int k = 0; k < 16; ++k) StoreFloat(kBones + 64 * n + 4 * k, m[k]);
            }
            GuestAddress slot = flow::GetGameState()->replaySlots + 4896 * s;
            for (int i = 0; i < 2; ++i) {
                fight::EncodeReplayPose(GuestPtr<fight::PackedBoneRecord>(slot + 24 + 2436 * i), bones);
                Store16(slot + 8 + 4 * i, 0xFFFF);
                Store16(slot + 10 + 4 * i, 0xFFFF);
            }
        }
        effects::InitEventStream(effects::GetDeferredEventStream(), flow::GetGameState()->replayEventArea,
                                 flow::GetGameState()->replayEventBytes);
        Restart();
    }
    void Restart() {
        flow::GameState& g = *flow::GetGameState();
        g.eventStreamMode = flow::kReplayPlaying;
        g.replayLastSlot = -1;
        g.replayPlayed = 0.0f;
        g.replaySpeed = 0.75f;
        g.replayLength = 1 << 30;
        g.replayPosition = 0.25f;
        g.byte1A = 0;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// The two blends a playback frame makes, called directly.
void BM_TwoPoseBlends(benchmark::State& state) {
    World& w = TheWorld();
    const GuestAddress a = flow::GetGameState()->replaySlots, b = a + 4896;
    float t = 0.25f;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i)
            fight::DecodeReplayPose(GuestPtr<framework::Matrix44>(fight::GetFighterRecord(i)->boneMatrices),
                                    GuestPtr<fight::PackedBoneRecord>(a + 24 + 2436 * i),
                                    GuestPtr<fight::PackedBoneRecord>(b + 24 + 2436 * i), t);
        t = t < 0.9f ? t + 0.1f : 0.05f;
        benchmark::DoNotOptimize(Load32(kBones + 0x10000 + 112));
    }
    (void)w;
}
BENCHMARK(BM_TwoPoseBlends);

void BM_PlaybackFrame(benchmark::State& state) {
    World& w = TheWorld();
    w.Restart();
    for (auto _ : state) {
        benchmark::DoNotOptimize(flow::StepReplayPlayback());
    }
}
BENCHMARK(BM_PlaybackFrame);

ZUK_BENCH_RATIO(BM_PlaybackFrame, BM_TwoPoseBlends, 1.5);
// For information: the issue asks for the playback frame's share of the frame and sets no goal.
ZUK_BENCH_FRAME_SHARE(BM_PlaybackFrame, 0.0);

}  // namespace replay_bench
