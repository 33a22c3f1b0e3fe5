// The title screen task: its construction, its state dispatch and states.
#include "game/frontend/scenes/title_screen.h"

#include <bit>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/system_state.h"
#include "game/input/pad_state.h"
#include "game/platform/empty_routines.h"
#include "game/platform/memory.h"
#include "game/progress/system_jobs.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "standins/xapi/content.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kArchiveSectorBytes = 2048;

int32_t ModeWord() { return CallRegistered<&framework::GetCurrentModeWord>(); }

// Takes a load back that has not finished and frees the buffer it reads into.
void DropDataBuffer(GuestPtr<TitleScreenTask> task) {
    const uint64_t handle = task->loadHandle;
    if (handle != 0) {
        CallRegistered<&framework::CancelFileLoadByHandle>(handle);
        CallRegistered<&framework::RequestFileLoadEnd>(handle);
        task->loadHandle = 0;
    }
    const GuestAddress buffer = task->dataBuffer;
    task->dataBuffer = 0;
    if (buffer != 0) CallRegistered<&platform::OperatorDelete>(buffer);
}

GuestAddress MenuTextOf(uint32_t id) {
    const GuestAddress text = CallRegistered<&text::LookupText>(id, flow::GetGameState()->textLanguage);
    return text != 0 ? text : text::kTextGlobalsAddress + offsetof(text::TextGlobals, emptyText);
}

void DrawMenuText(GuestAddress args, uint32_t id, double x, double y) {
    Store64(args, std::bit_cast<uint64_t>(x));
    Store64(args + 8, std::bit_cast<uint64_t>(y));
    Store64(args + 16, kWhite);
    Store64(args + 24, MenuTextOf(id));
    CallRegistered<&render::DebugPrintCounted>(g_titleScreenImageData.textFormat, args, 4u);
}

}  // namespace

void InitTitleScreenTask(GuestPtr<framework::TaskNode> node, uint32_t argument) {
    GuestPtr<framework::TaskDescriptor> descriptor(kTitleScreenDescriptorAddress);
    descriptor->start = GUEST_ADDRESS_OF(platform::DoNothing);
    descriptor->update = GUEST_ADDRESS_OF(RunTitleScreenState);
    descriptor->end = GUEST_ADDRESS_OF(EndTitleScreenTask);
    descriptor->hook = GUEST_ADDRESS_OF(platform::DoNothing);
    node->descriptor = descriptor;
    // The end routine runs at release too, so the buffer is freed however the task ends.
    node->wordC = 1;
    GuestPtr<TitleScreenTask> task(node.Address());
    task->state = 0;
    task->argument = argument;
    task->padStepResult = 0;
    task->byte59 = 0;
    task->dataBuffer = 0;
    task->loadDone = 0;
    task->waitFrames = 0;
    task->pad = 0;
    std::memset(task->cleared, 0, sizeof(task->cleared));
    task->loadHandle = 0;
    const GuestAddress routines[kTitleStateCount] = {
        GUEST_ADDRESS_OF(StartTitleDataLoad),     GUEST_ADDRESS_OF(WaitTitleDataLoad),
        GUEST_ADDRESS_OF(RunTitleStepBeforeMenu), GUEST_ADDRESS_OF(RunTitleMenu),
        GUEST_ADDRESS_OF(StartTitlePadStep),      GUEST_ADDRESS_OF(WaitTitlePadStep),
        GUEST_ADDRESS_OF(RunTitleBootStep),       GUEST_ADDRESS_OF(RunTitleBootStep),
        GUEST_ADDRESS_OF(RunTitleBootStep),       GUEST_ADDRESS_OF(EndTitleScreenState),
    };
    for (uint32_t i = 0; i < kTitleStateCount; ++i) task->routines[i] = routines[i];
}
GUEST_ROUTINE(InitTitleScreenTask);

void RunTitleScreenState(GuestPtr<TitleScreenTask> task) {
    const int32_t state = task->state;
    // The states only write 0..9; any other word would index past the table.
    if (state < 0 || state >= static_cast<int32_t>(kTitleStateCount)) return;
    CallGuest<void>(task->routines[static_cast<uint32_t>(state)], task);
}
GUEST_ROUTINE(RunTitleScreenState);

void EndTitleScreenTask(GuestPtr<TitleScreenTask> task) { DropDataBuffer(task); }
GUEST_ROUTINE(EndTitleScreenTask);

void StartTitleDataLoad(GuestPtr<TitleScreenTask> task) {
    if (ModeWord() != 0) return;
    const GuestAddress buffer = CallRegistered<&platform::OperatorNew>(kTitleDataBufferBytes);
    task->dataBuffer = buffer;
    if (buffer != 0) std::memset(HostPtr(buffer), 0, kTitleDataBufferBytes);
    task->loadDone = 0;
    task->waitFrames = 0;
    task->loadHandle = 0;
    // Departure: unlike the console, a member larger than the buffer (read in whole
    // sectors) is not read past it: the load counts as failed.
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(kTitleDataArchive, kTitleDataFile);
    const uint64_t sectors = (uint64_t{bytes} + kArchiveSectorBytes - 1) / kArchiveSectorBytes * kArchiveSectorBytes;
    if (buffer == 0 || sectors > kTitleDataBufferBytes) {
        ZUK_LOG_WARN("io", "title screen: data file {} ({} bytes) does not fit its buffer; not read", kTitleDataFile,
                     bytes);
        task->loadDone = -1;
    } else {
        const GuestAddress self = task.Address();
        CallRegistered<&framework::SpawnCountedFileLoadTask>(
            static_cast<int32_t>(g_titleScreenImageData.loadLabel), kTitleDataArchive, kTitleDataFile, buffer,
            self + static_cast<uint32_t>(offsetof(TitleScreenTask, loadDone)),
            self + static_cast<uint32_t>(offsetof(TitleScreenTask, loadHandle)), 2, 2u, 0, 0,
            g_titleScreenImageData.loadTag);
    }
    task->state = 1;
}
GUEST_ROUTINE(StartTitleDataLoad);

void WaitTitleDataLoad(GuestPtr<TitleScreenTask> task) {
    const int32_t done = task->loadDone;
    if (done > 0) {
        task->loadHandle = 0;  // the load has ended
        task->state = 2;
        return;
    }
    // Departure: unlike the console, which waited for ever (its 2 MiB kept), a failed
    // load or one not in after 600 frames is taken back and freed, and the
    // menu comes without the file.
    const int32_t waited = task->waitFrames + 1;
    task->waitFrames = waited;
    if (done == 0 && waited < kTitleLoadWaitFrames) return;
    if (done < 0)
        ZUK_LOG_WARN("io", "title screen: data file {} failed to load ({}); the menu comes without it", kTitleDataFile,
                     done);
    else
        ZUK_LOG_WARN("io", "title screen: data file {} not loaded after {} frames; the menu comes without it",
                     kTitleDataFile, kTitleLoadWaitFrames);
    DropDataBuffer(task);
    task->state = 3;
}
GUEST_ROUTINE(WaitTitleDataLoad);

void RunTitleStepBeforeMenu(GuestPtr<TitleScreenTask> task) { task->state = 3; }
GUEST_ROUTINE(RunTitleStepBeforeMenu);

void RunTitleMenu(GuestPtr<TitleScreenTask> task) {
    CallRegistered<&render::ResetDebugText>(0);
    const TitleScreenImageData& image = g_titleScreenImageData;
    if (image.textFormat != 0) {
        GuestStackFrame frame(32);
        const GuestAddress args = frame.Take(32, 8);
        const double* p = image.positions;
        DrawMenuText(args, kTitleMenuTexts[0], p[0], p[1]);
        DrawMenuText(args, kTitleMenuTexts[1], p[2], p[3]);
        DrawMenuText(args, kTitleMenuTexts[2], p[2], p[4]);
        DrawMenuText(args, kTitleMenuTexts[3], p[5], p[4]);
    }
    if (ModeWord() != 0) return;
    input::PadInputBlock& pads = input::PadTime()->input;
    const uint32_t pressed = pads.players[0].pressed;
    if ((pressed & kTitleContinueBit) != 0) {
        for (uint32_t p = 0; p < 4; ++p)
            if ((pads.slots[p].pressed & kTitleContinueBit) != 0) {
                task->pad = static_cast<int32_t>(p);
                break;
            }
        task->state = 4;
        return;
    }
    if ((pressed & kTitleLaunchBit) != 0) {
        if (image.launchPath != 0) xapi::LaunchTitle(image.launchPath, 0);
        else ZUK_LOG_WARN("game", "title screen: no launch path is named; nothing is launched");
    }
    // A launch that returns (refused) goes on to the back test on the same word.
    if ((pressed & kTitleBackBits) != 0) {
        CallRegistered<&framework::FadeStart>(1, 30, 0.0f, 0.0f, 0.0f);
        task->state = 9;
    }
}
GUEST_ROUTINE(RunTitleMenu);

void StartTitlePadStep(GuestPtr<TitleScreenTask> task) {
    task->padStepResult = 0;
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
    if (!node) {
        // Departure: a step that cannot start would leave state 5 waiting for ever.
        ZUK_LOG_WARN("game", "title screen: no task node for the sign-in job; back to the menu");
        task->state = 3;
        return;
    }
    CallRegistered<&progress::InitSigninJob>(
        node, task.Address() + static_cast<uint32_t>(offsetof(TitleScreenTask, padStepResult)),
        static_cast<uint32_t>(task->pad) & 3u);
    task->state = 5;
}
GUEST_ROUTINE(StartTitlePadStep);

void WaitTitlePadStep(GuestPtr<TitleScreenTask> task) {
    const int8_t result = task->padStepResult;
    if (result < 0) task->state = 3;
    else if (result > 0) task->state = 6;
}
GUEST_ROUTINE(WaitTitlePadStep);

void RunTitleBootStep(GuestPtr<TitleScreenTask> task) {
    const int32_t state = task->state;
    task->state = state >= 6 && state < 9 ? state + 1 : 9;
}
GUEST_ROUTINE(RunTitleBootStep);

void EndTitleScreenState(GuestPtr<TitleScreenTask>) {
    if (ModeWord() != 0) return;
    if (GuestPtr<framework::TaskNode> current = framework::Scheduler()->current)
        current->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(EndTitleScreenState);

}  // namespace game::frontend
