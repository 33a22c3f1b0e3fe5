// libFuzzer options: -max_len=8192
// replay inputs: 500
// The scrolling text list on random scripts: any kinds, lengths running past
// the end, payloads without their NUL, pairs at the end. The script ends
// right before a protected page, so a read past it faults; the prints read
// each text they are given. Measured at start, then drawn frame by frame
// while it rises. Nothing may write outside the task pool nor into the script.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/render/view_records.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/text_list.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 16;
constexpr GuestAddress kPoolEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;
constexpr GuestAddress kScriptArea = 0x21300000;
constexpr GuestAddress kScriptEnd = 0x21310000;  // a page boundary: the page after it is protected
constexpr GuestAddress kStrings = 0x21200000;

// A text argument that points into the script is read to its NUL, as the
// printer would: a text not cut at its payload would run into the guard.
void ReadText(uint64_t value) {
    const GuestAddress a = static_cast<GuestAddress>(value);
    if (a < kScriptArea || a >= kScriptEnd) return;
    for (GuestAddress p = a; guest::Load8(p) != 0; ++p) {}
}
uint64_t Slot(guest::GuestContext& c, int slot) { return slot == 0 ? c.r3 : c.r4_31[slot - 1]; }
// The formats' addresses, so the fakes know which slots hold texts.
GuestAddress g_textFormat, g_valueFormat, g_pairExtentFormat;

// x, y, format, colour, then the text (or value and text, or progress and letter).
void FakePrintAt(guest::GuestContext& c, uint8_t*) {
    const GuestAddress format = static_cast<GuestAddress>(Slot(c, 2));
    if (format == g_textFormat) ReadText(Slot(c, 4));
    if (format == g_valueFormat) ReadText(Slot(c, 5));
}
// format, y, colour, text, text.
void FakePrint(guest::GuestContext& c, uint8_t*) {
    ReadText(Slot(c, 3));
    ReadText(Slot(c, 4));
}
// width, height, format, then the format's values.
void FakeExtent(guest::GuestContext& c, uint8_t*) {
    guest::StoreFloat(static_cast<GuestAddress>(c.r3), 12.0f);
    guest::StoreFloat(static_cast<GuestAddress>(Slot(c, 1)), 9.0f);
    if (static_cast<GuestAddress>(Slot(c, 2)) == g_pairExtentFormat) {
        ReadText(Slot(c, 3));
        ReadText(Slot(c, 4));
    }
}
void FakeLabel(guest::GuestContext&, uint8_t*) {}

struct TextListWorld : fuzz::GuestWorld {
    TextListWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugPrintAt), &FakePrintAt);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugPrint), &FakePrint);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugTextExtent), &FakeExtent);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::DrawDebugLabel), &FakeLabel);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
        text::TextListImageData& k = text::g_textListImageData;
        k.lineHeight = 20.0f;
        k.labelHeight = 30.0f;
        k.height13 = 5.0f;
        k.height15 = 9.0f;
        k.height16 = 13.0f;
        k.pageHeight = 480.0f;
        k.topOffset = 40.0f;
        k.titleOffset = 30.0f;
        k.titleLimit = -100.0f;
        k.centreX = 320.0f;
        k.bottomLimit = 480.0f;
        k.letterRate = 0.1f;
        const char* strings[] = {"TITLE OF THE LIST", "%x%s", "%x%d %s", "%f %x%s %s", "%x%f%c", "%s%s", "%c"};
        GuestAddress at = kStrings;
        GuestAddress placed[7];
        for (int i = 0; i < 7; ++i) {
            const size_t n = std::strlen(strings[i]) + 1;
            std::memcpy(guest::HostPtr(at), strings[i], n);
            placed[i] = at;
            at += 32;
        }
        k.titleText = placed[0];
        k.titleFormat = placed[1];
        k.letterFormat = placed[4];
        k.oneLetterFormat = placed[6];
        for (int pass = 0; pass < 2; ++pass) {
            k.styleFormats[0][pass] = k.styleFormats[1][pass] = k.style2Formats[pass] = placed[1];
            k.style10Formats[pass] = k.columnFormats[pass] = placed[1];
            k.style2ValueFormats[pass] = placed[2];
            k.pairFormats[pass] = placed[3];
        }
        k.pairExtentFormat = placed[5];
        g_textFormat = placed[1];
        g_valueFormat = placed[2];
        g_pairExtentFormat = placed[5];
        text::g_risingElementImageData = text::RisingElementImageData{0.0f, 1000.0f, 40.0f};
        input::PadTime()->frameStepFactor = 1.0f;
        guest::Store32(render::kCurrentViewAddress, 0);
        fuzz::ProtectGuestPage(kScriptEnd, true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextListWorld world;
    if (size < 4) return 0;
    std::memset(guest::HostPtr(kTasks), 0, kPoolEnd - kTasks);
    auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
    framework::Scheduler()->manager = manager;
    framework::Scheduler()->currentLevel = 0xFF;
    framework::Scheduler()->current = nullptr;
    framework::InstallGenericTaskDescriptor();
    std::memset(guest::HostPtr(kPoolEnd), kGuardByte, kGuard);
    const uint32_t frames = data[0] % 64;
    const int32_t startFrame = data[1] * 2;  // reaches the title's typing and flash
    input::PadTime()->framesPerSecond = static_cast<uint8_t>(2 + data[2] % 120);
    text::g_risingElementImageData.rate = static_cast<float>(data[3]);
    data += 4;
    size -= 4;

    const uint32_t bytes = static_cast<uint32_t>(std::min<size_t>(size, kScriptEnd - kScriptArea));
    const GuestAddress script = kScriptEnd - bytes;
    if (bytes > 0) std::memcpy(guest::HostPtr(script), data, bytes);
    std::vector<uint8_t> copy(data, data + bytes);

    (void)text::MeasureTextList(script, bytes);
    guest::GuestPtr<framework::TaskNode> node = text::SpawnTextList(nullptr, script, bytes);
    fuzz::Expect(static_cast<bool>(node));
    node->word44 = static_cast<uint32_t>(startFrame);
    for (uint32_t f = 0; f < frames; ++f) {
        manager->laterPass = 0;
        framework::RunTaskList(manager);
        text::DrawTextList(node);  // the view is not current: draw it here
    }
    node->state = framework::kTaskStateFinish;
    manager->laterPass = 0;
    framework::RunTaskList(manager);

    for (uint32_t i = 0; i < kGuard; ++i) fuzz::Expect(guest::Load8(kPoolEnd + i) == kGuardByte);
    fuzz::Expect(bytes == 0 || std::memcmp(copy.data(), guest::HostPtr(script), bytes) == 0);
    return 0;
}
