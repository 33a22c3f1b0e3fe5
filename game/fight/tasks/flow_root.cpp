// The top-level flow task and the text language task that starts it.
#include "game/fight/tasks/flow_root.h"

#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive_mount.h"
#include "game/doors/progress.h"
#include "game/text/text_tables.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

GuestPtr<TextLanguageTaskWork> LanguageWork(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TextLanguageTaskWork>(node.Address() + framework::kTaskWorkOffset);
}

}  // namespace

GuestPtr<framework::TaskNode> StartTopLevelFlowTask() {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(flow::StartGameFlow), 0, 0);
    if (node) node->descriptor = framework::kGenericTaskDescriptorAddress;
    return node;
}
GUEST_ROUTINE_AT(0x8218F500, StartTopLevelFlowTask);

void StartTextLanguageTask(GuestPtr<framework::TaskNode> node, GuestAddress handleOut) {
    GuestPtr<framework::TaskDescriptor> descriptor(kTextLanguageTaskDescriptorAddress);
    descriptor->start = 0;
    descriptor->update = GUEST_ADDRESS_OF(UpdateTextLanguageTask);
    descriptor->end = 0;
    descriptor->hook = 0;
    node->descriptor = descriptor;
    int32_t language = input::PadTime()->language;
    if (language == 0 || language == 1 || language == 7) language = 2;
    text::SetTextTable(0, text::g_textImageData.systemTextTable, static_cast<uint32_t>(language), 0);
    input::PadTime()->frameFlags[1] = 1;  // the text language has been chosen
    Store32(flow::kLanguageWordAddress, static_cast<uint32_t>(language));
    if (handleOut != 0) Store32(handleOut, node.Address());
    GuestPtr<TextLanguageTaskWork> w = LanguageWork(node);
    w->handleOut = handleOut;
    w->state = -1;
    SetTextLanguageTaskState(node, 0);
    node->wordC = 1;
}
GUEST_ROUTINE_AT(0x8218F668, StartTextLanguageTask);

void SetTextLanguageTaskState(GuestPtr<framework::TaskNode> node, int32_t state) {
    GuestPtr<TextLanguageTaskWork> w = LanguageWork(node);
    if (state == 0) {
        GuestPtr<framework::TaskNode> wait = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
        // A full task pool leaves no wait task: the handle word stays 0 and
        // the task goes on as when the wait has finished.
        w->waitHandle = 0;
        if (wait)
            CallRegistered<&platform::StartArchiveMountTask>(
                wait, node.Address() + framework::kTaskWorkOffset + offsetof(TextLanguageTaskWork, waitHandle));
    } else if (state == 3) {
        node->state = framework::kTaskStateFinish;
        CallRegistered<&StartTopLevelFlowTask>();
    }
    w->state = state;
}
GUEST_ROUTINE(SetTextLanguageTaskState);

void UpdateTextLanguageTask(GuestPtr<framework::TaskNode> node) {
    GuestPtr<TextLanguageTaskWork> w = LanguageWork(node);
    if (w->state == 0) {
        if (w->waitHandle == 0u) w->state = 1;
    } else if (w->state == 1) {
        if (w->waitHandle == 0u) SetTextLanguageTaskState(node, 3);
    }
}
GUEST_ROUTINE(UpdateTextLanguageTask);

}  // namespace game::fight
