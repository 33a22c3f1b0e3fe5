// libFuzzer options: -max_len=8192
// replay inputs: 500
// The presentation timeline on random record lists: random kinds, times,
// words (slots, lines, counters and holder indexes inside and outside their
// tables) and floats, played for a few dozen frames with its sprites and
// captions. Nothing may write outside the task pool and the owner's tables,
// nor into the script.
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/render/view_records.h"
#include "game/text/presentations/presentation_sprite.h"
#include "game/text/presentations/timeline.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 256;
constexpr GuestAddress kPoolEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;
// The owner's tables, each followed by a guard.
constexpr GuestAddress kLines = 0x21200000;
constexpr GuestAddress kCounters = 0x21201000;
constexpr GuestAddress kObjects = 0x21202000;
constexpr GuestAddress kHolders = 0x21204000;
constexpr GuestAddress kText = 0x21205000;
constexpr GuestAddress kScript = 0x21300000;
constexpr uint32_t kMaxRecords = 180;

void FillGuard(GuestAddress at) { std::memset(guest::HostPtr(at), kGuardByte, kGuard); }
void CheckGuard(GuestAddress at) {
    for (uint32_t i = 0; i < kGuard; ++i) fuzz::Expect(guest::Load8(at + i) == kGuardByte);
}

// The screen fade is not what this harness reads: its start answers nothing.
void IgnoreFadeStart(guest::GuestContext&, uint8_t*) {}

struct TimelineWorld : fuzz::GuestWorld {
    TimelineWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(framework::FadeStart), &IgnoreFadeStart);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
        text::g_presentationSpriteImageData = text::PresentationSpriteImageData{640.0f, 480.0f, 16.0f, 1.5f, 0.5f};
        guest::Store32(render::kCurrentViewAddress, 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TimelineWorld world;
    if (size < 4) return 0;
    std::memset(guest::HostPtr(kTasks), 0, kPoolEnd - kTasks);
    auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
    framework::Scheduler()->manager = manager;
    framework::Scheduler()->currentLevel = 0xFF;
    framework::Scheduler()->current = nullptr;
    framework::InstallGenericTaskDescriptor();
    FillGuard(kPoolEnd);
    const uint8_t frames = data[0] % 48;
    input::PadTime()->frameStepFactor = 0.25f * static_cast<float>(1 + data[1] % 8);
    const uint8_t counterBits = data[2];
    data += 4;
    size -= 4;

    // The owner: 100 lines (some null), three counters, 512 slots, five holders (none).
    std::memset(guest::HostPtr(kLines), 0, 0x6000);
    guest::Store32(kText, 0x41424300);
    for (int i = 0; i < text::kTimelineLineSlots; ++i) guest::Store32(kLines + 4 * i, i % 3 == 0 ? kText : 0);
    for (int i = 0; i < text::kTimelineLoadCounters; ++i) guest::Store32(kCounters + 4 * i, counterBits >> i & 1);
    FillGuard(kLines + 4 * text::kTimelineLineSlots);
    FillGuard(kCounters + 4 * text::kTimelineLoadCounters);
    FillGuard(kObjects + 4 * text::kTimelineObjectSlots);
    FillGuard(kHolders + 4 * text::kTimelineTextureHolders);

    // The script: records from the input, small kinds and times mostly.
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(size / 24, kMaxRecords));
    std::memset(guest::HostPtr(kScript), 0, (kMaxRecords + 1) * sizeof(text::TimelineRecord));
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + 24 * i;
        guest::GuestPtr<text::TimelineRecord> r(kScript + i * sizeof(text::TimelineRecord));
        r->kind = p[0] == 0xFF ? fuzz::InputWord(p + 20) : p[0] % 14;
        r->time = static_cast<int8_t>(p[1]) / 4;
        r->word1 = p[2] & 0x80 ? static_cast<int32_t>(fuzz::InputWord(p + 4)) : static_cast<int8_t>(p[2]);
        r->word2 = static_cast<int32_t>(fuzz::InputWord(p + 8));
        r->word3 = static_cast<int8_t>(p[3]);
        for (int k = 0; k < 6; ++k) r->f[k] = (static_cast<float>(p[12 + k]) - 64.0f) * 4.0f;
    }
    guest::GuestPtr<text::TimelineRecord> end(kScript + count * sizeof(text::TimelineRecord));
    end->kind = text::kTimelineEndKind;
    const uint32_t scriptBytes = (count + 1) * sizeof(text::TimelineRecord);
    std::vector<uint8_t> script(guest::HostPtr(kScript), guest::HostPtr(kScript) + scriptBytes);

    guest::GuestPtr<framework::TaskNode> node = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    text::InstallTimelineDescriptor(node);
    text::PresentationTimeline& t = *text::TimelineOf(node);
    t.lineTable = guest::GuestPtr<guest::be<GuestAddress>>(kLines);
    t.loadCounters = guest::GuestPtr<guest::be<int32_t>>(kCounters);
    t.script = guest::GuestPtr<text::TimelineRecord>(kScript);
    t.objectTable = guest::GuestPtr<guest::be<GuestAddress>>(kObjects);
    t.clipRight = 640.0f;
    t.clipBottom = 480.0f;
    t.textureHolders = guest::GuestPtr<guest::be<GuestAddress>>(kHolders);
    for (int f = 0; f < frames; ++f) {
        manager->laterPass = 0;
        framework::RunTaskList(manager);
    }
    node->state = framework::kTaskStateFinish;
    manager->laterPass = 0;
    framework::RunTaskList(manager);

    CheckGuard(kPoolEnd);
    CheckGuard(kLines + 4 * text::kTimelineLineSlots);
    CheckGuard(kCounters + 4 * text::kTimelineLoadCounters);
    CheckGuard(kObjects + 4 * text::kTimelineObjectSlots);
    CheckGuard(kHolders + 4 * text::kTimelineTextureHolders);
    fuzz::Expect(std::memcmp(script.data(), guest::HostPtr(kScript), scriptBytes) == 0);
    return 0;
}
