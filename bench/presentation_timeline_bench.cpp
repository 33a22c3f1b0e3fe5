// One frame of the presentation timeline over a 300-record script (every
// record's time converted and compared, a few of them run: sprite sources
// and clip rectangles) against host-native code walking the same records in
// host order.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/text/presentations/timeline.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace presentation_timeline_bench {
using namespace guest;
using namespace game::text;
using game::framework::TaskNode;

constexpr GuestAddress kNode = 0x20000000;
constexpr GuestAddress kScript = 0x20010000;
constexpr GuestAddress kObjects = 0x20020000;
constexpr uint32_t kRecords = 300;
constexpr uint32_t kPlayedFrame = 40;

struct HostRecord {
    uint32_t kind;
    int32_t time, word1, word2, word3;
    float f[6];
};

// Kinds 5 and 8 (no object, no spawn), times spread over 150 time units.
HostRecord RecordAt(uint32_t i) {
    HostRecord r{};
    r.kind = i % 2 == 0 ? 5u : 8u;
    r.time = static_cast<int32_t>(i / 2);
    r.word2 = static_cast<int32_t>(i % 5);
    r.word3 = static_cast<int32_t>(i % 2);
    for (int k = 0; k < 6; ++k) r.f[k] = static_cast<float>(i + k);
    return r;
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        game::input::PadTime()->frameStepFactor = 1.0f;
        std::memset(HostPtr(kNode), 0, sizeof(TaskNode));
        for (uint32_t i = 0; i < kRecords; ++i) {
            const HostRecord h = RecordAt(i);
            GuestPtr<TimelineRecord> r(kScript + i * sizeof(TimelineRecord));
            r->kind = h.kind;
            r->time = h.time;
            r->word1 = h.word1;
            r->word2 = h.word2;
            r->word3 = h.word3;
            for (int k = 0; k < 6; ++k) r->f[k] = h.f[k];
        }
        GuestPtr<TimelineRecord>(kScript + kRecords * sizeof(TimelineRecord))->kind = kTimelineEndKind;
        PresentationTimeline& t = *TimelineOf(GuestPtr<TaskNode>(kNode));
        t.script = GuestPtr<TimelineRecord>(kScript);
        t.objectTable = GuestPtr<be<GuestAddress>>(kObjects);
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_TimelineFrame(benchmark::State& state) {
    GetWorld();
    GuestPtr<TaskNode> node(kNode);
    for (auto _ : state) {
        node->word44 = kPlayedFrame;
        RunPresentationTimeline(node);
        benchmark::DoNotOptimize(TimelineOf(node)->clipLeft);
    }
}
BENCHMARK(BM_TimelineFrame);

void BM_NativeTimelineFrame(benchmark::State& state) {
    std::vector<HostRecord> records;
    for (uint32_t i = 0; i < kRecords; ++i) records.push_back(RecordAt(i));
    records.push_back(HostRecord{kTimelineEndKind, 0, 0, 0, 0, {}});
    volatile float step = 1.0f;
    struct { float clip[4]; int32_t set, kind; } t{};
    for (auto _ : state) {
        uint32_t counter = kPlayedFrame;
        const float factor = 1.0f / step;
        for (const HostRecord* r = records.data(); r->kind != kTimelineEndKind; ++r) {
            if (r->kind > 11 || static_cast<int32_t>(std::trunc(factor * static_cast<float>(r->time))) !=
                                    static_cast<int32_t>(counter))
                continue;
            if (r->kind == 5) {
                t.set = r->word2;
                t.kind = r->word3;
            } else if (r->kind == 8) {
                std::memcpy(t.clip, r->f, sizeof t.clip);
            }
        }
        ++counter;
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_NativeTimelineFrame);

}  // namespace presentation_timeline_bench

ZUK_BENCH_RATIO(BM_TimelineFrame, BM_NativeTimelineFrame, 3.0);
