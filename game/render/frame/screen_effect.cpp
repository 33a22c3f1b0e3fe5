// The screen-capture fade task.
#include "game/render/frame/screen_effect.h"

#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/render_tasks.h"
#include "zuk/log.h"

namespace game::render {

using framework::TaskNode;

namespace {

GuestPtr<ScreenEffectWork> Work(GuestPtr<TaskNode> task) {
    return GuestPtr<ScreenEffectWork>(task.Address() + framework::kTaskWorkOffset);
}

}  // namespace

void StartScreenEffectTask(GuestAddress value, float duration) {
    GuestPtr<ScreenEffectState> effect = ScreenEffect();
    if (!effect) return;
    // Departure: a task that runs refuses
    // another (the console let a second one race it for the capture), and a
    // value of 0, which never captures and would freeze drawing, spawns
    // nothing.
    if (Load32(kScreenEffectRunningAddress) != 0) return;
    const uint8_t state = effect->captureState;
    if (state != kCaptureIdle && state != kCaptureDone) return;
    const uint32_t rounded = (value + 127u) & ~127u;
    if (rounded == 0) {
        ZUK_LOG_WARN("gpu", "Screen capture asked for without a capture target; no fade runs");
        return;
    }
    effect->captureTarget = rounded;
    GuestPtr<TaskNode> node = framework::SpawnTask(
        GuestPtr<TaskNode>(), kScreenEffectSpawnFlags, kScreenEffectPriority, 0, GUEST_ADDRESS_OF(ScreenEffectStart),
        GUEST_ADDRESS_OF(ScreenEffectRequestCapture), GUEST_ADDRESS_OF(EndScreenEffectTask));
    if (!node) return;
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    GuestPtr<ScreenEffectWork> work = Work(node);
    work->duration = duration;
    work->captureTarget = rounded;
}
GUEST_ROUTINE_AT(0x821EB660, StartScreenEffectTask);

void ScreenEffectStart(GuestPtr<TaskNode> task) {
    Store32(kScreenEffectRunningAddress, 1);
    GuestPtr<ScreenEffectWork> work = Work(task);
    static const float kCorners[4][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) work->corners[i][c] = kCorners[i][c];
    work->savedOverlay = Load8(kOverlaySourceByteAddress);
    work->waitFrames = 0u;
}
GUEST_ROUTINE(ScreenEffectStart);

void ScreenEffectRequestCapture(GuestPtr<TaskNode> task) {
    GuestPtr<ScreenEffectState> effect = ScreenEffect();
    effect->captureState = kCaptureRequested;
    effect->captureFlag = 1;
    task->wordB = GUEST_ADDRESS_OF(ScreenEffectWaitCapture);
    input::PadTime()->frameHoldRequest = 1;
    input::PadTime()->hookDisable = 0;
}
GUEST_ROUTINE(ScreenEffectRequestCapture);

void ScreenEffectWaitCapture(GuestPtr<TaskNode> task) {
    GuestPtr<ScreenEffectState> effect = ScreenEffect();
    GuestPtr<ScreenEffectWork> work = Work(task);
    input::PadTimeState& state = *input::PadTime();
    if (effect->captureState != kCaptureDone) {
        // Departure: unlike the console, which waited for ever with
        // drawing frozen: a capture not done within kCaptureWaitFrames ends
        // the task and lets the frames be drawn again.
        work->waitFrames = work->waitFrames + 1u;
        if (work->waitFrames >= kCaptureWaitFrames) {
            ZUK_LOG_WARN("gpu", "Screen capture not done after {} frames; the fade is dropped", kCaptureWaitFrames);
            state.frameHoldRequest = 0;
            effect->captureState = kCaptureIdle;
            task->command = 1;
        }
        return;
    }
    state.frameHoldRequest = 0;
    state.hookDisable = static_cast<uint8_t>(static_cast<uint32_t>(work->savedOverlay));
    InitStripDrawNode(task, 1, 1, 0, work.Address() + offsetof(ScreenEffectWork, corners),
                      RenderGlobalsBlock()->captureTexture, 0, 1, 1, 2, 3, 0);
    task->flags = 2;
    work->strip.stripFlags = 64;
    const ScreenEffectQuadImageData& image = g_screenEffectQuadImageData;
    CaptureQuadRecord& q = work->quad;
    q.position[0] = image.quadA;
    q.position[1] = image.quadB;
    q.position[2] = image.quadC;
    q.one0C = 1.0f;
    q.colour[0] = 1.0f;
    q.colour[1] = 1.0f;
    q.colour[2] = 1.0f;
    q.colour[3] = 1.0f;
    q.quadA = image.quadA;
    q.quadB = image.quadB;
    q.one38 = 1.0f;
    q.scale[0] = 1.0f;
    q.scale[1] = 1.0f;
    q.four = 4;
    q.ones[0] = 1;
    q.ones[1] = 1;
    work->elapsed = 1.0f;
    task->wordB = GUEST_ADDRESS_OF(ScreenEffectFade);
}
GUEST_ROUTINE(ScreenEffectWaitCapture);

void ScreenEffectFade(GuestPtr<TaskNode> task) {
    GuestPtr<ScreenEffectWork> work = Work(task);
    float alpha;
    if (work->alphaSource == 0u) {
        const float elapsed = static_cast<float>(work->elapsed) + static_cast<float>(input::PadTime()->frameStep);
        work->elapsed = elapsed;
        alpha = 1.0f - elapsed / static_cast<float>(work->duration);
    } else {
        alpha = LoadFloat(work->alphaSource);
    }
    if (static_cast<float>(work->duration) < static_cast<float>(work->elapsed)) {
        task->command = 1;
        return;
    }
    work->quad.colour[3] = alpha;
}
GUEST_ROUTINE(ScreenEffectFade);

}  // namespace game::render
