// One frame of the presentation timeline over a 300-record script (every
// record's time converted and compared, a few of them run: sprite sources
// and clip rectangles) against host-native code walking the same records in
// host order; and one draw of a 200-entry scrolling text list (every entry
// visited, two prints per line, the prints themselves empty) against a host
// walk of the same bytes calling an empty host print.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/render/debugtext/debug_text.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/presentations/text_list.h"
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
    struct {
        float clip[4];
        int32_t set, kind;
    } t{};
    for (auto _ : state) {
        uint32_t counter = kPlayedFrame;
        const float factor = 1.0f / step;
        for (const HostRecord* r = records.data(); r->kind != kTimelineEndKind; ++r) {
            if (r->kind > 11 ||
                static_cast<int32_t>(std::trunc(factor * static_cast<float>(r->time))) != static_cast<int32_t>(counter))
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

// ---- the text list -------------------------------------------------------------

constexpr GuestAddress kListNode = 0x20030000;
constexpr GuestAddress kListScript = 0x20040000;
constexpr uint32_t kListEntries = 200;

// Kinds 0, 1, 3, 2 and 13 in turn, texts of 8 to 15 letters.
std::vector<uint8_t> ListBytes() {
    std::vector<uint8_t> b;
    for (uint32_t i = 0; i < kListEntries; ++i) {
        const uint32_t kinds[] = {0, 1, 3, 2, 13};
        const uint32_t kind = kinds[i % 5];
        std::vector<uint8_t> payload;
        if (kind == 3) {
            payload = {0, 0, 0, static_cast<uint8_t>(i)};
        } else if (kind != 13) {
            payload.assign(8 + i % 8, static_cast<uint8_t>('A' + i % 26));
            payload.push_back(0);
        }
        b.insert(b.end(), {0, static_cast<uint8_t>(kind + 1), 0, static_cast<uint8_t>(payload.size())});
        b.insert(b.end(), payload.begin(), payload.end());
    }
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

void EmptyPrint(GuestContext&, uint8_t*) {}

void SetUpList() {
    GetWorld();
    static bool done = false;
    if (done) return;
    done = true;
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::DebugPrintAt), &EmptyPrint);
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::DebugPrint), &EmptyPrint);
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::DebugTextExtent), &EmptyPrint);
    TextListImageData& k = g_textListImageData;
    k.lineHeight = 20.0f;
    k.height13 = 6.0f;
    k.bottomLimit = 1.0e9f;  // every entry visited
    for (int pass = 0; pass < 2; ++pass) {
        k.styleFormats[0][pass] = k.styleFormats[1][pass] = k.style2Formats[pass] = kListScript;
        k.style2ValueFormats[pass] = kListScript;
    }
    const std::vector<uint8_t> b = ListBytes();
    std::memcpy(HostPtr(kListScript), b.data(), b.size());
    std::memset(HostPtr(kListNode), 0, sizeof(TaskNode));
    SetUpTextList(GuestPtr<TaskNode>(kListNode), kListScript, static_cast<uint32_t>(b.size()));
}

void BM_TextListDraw(benchmark::State& state) {
    SetUpList();
    GuestPtr<TaskNode> node(kListNode);
    for (auto _ : state) {
        DrawTextList(node);
        benchmark::DoNotOptimize(TextListOf(node)->currentValue);
    }
}
BENCHMARK(BM_TextListDraw);

__attribute__((noinline)) void NativePrint(float x, float y, uint32_t colour, const char* text) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(colour);
    benchmark::DoNotOptimize(text);
}

void BM_NativeTextListDraw(benchmark::State& state) {
    const std::vector<uint8_t> b = ListBytes();
    for (auto _ : state) {
        float y = 0.0f;
        int32_t value = 0;
        size_t at = 0;
        while (at + 4 <= b.size()) {
            const uint32_t field = uint32_t(b[at]) << 8 | b[at + 1];
            const uint32_t n = uint32_t(b[at + 2]) << 8 | b[at + 3];
            if (field == 0 || at + 4 + n > b.size()) break;
            const uint8_t* p = b.data() + at + 4;
            const char* text = reinterpret_cast<const char*>(p);
            switch (field - 1) {
                case 0:
                case 1:
                case 2:
                    NativePrint(320.0f, y, 0xFFFFFFFFu, text);
                    NativePrint(322.0f, y + 2.0f, 0xFFFFFF60u, text);
                    if (field - 1 == 2) value = -1;
                    y += 20.0f;
                    break;
                case 3:
                    value =
                        static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
                    break;
                case 13:
                    y += 6.0f;
                    break;
                default:
                    break;
            }
            at += 4 + n;
        }
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(BM_NativeTextListDraw);

}  // namespace presentation_timeline_bench

ZUK_BENCH_RATIO(BM_TimelineFrame, BM_NativeTimelineFrame, 3.0);
ZUK_BENCH_RATIO(BM_TextListDraw, BM_NativeTextListDraw, 3.0);
