// A task runner for the result screens with every draw, print, text, sound
// and icon-list routine they reach answered by a counting stand-in that
// records nothing (so frames can be checked for allocations and timed): the
// screens run as the scene flow spawns them, with their real name boxes and
// icon tasks.
#pragma once

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/math/math_screen.h"
#include "game/framework/task_runner.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/platform/empty_routines.h"
#include "game/progress/unlocks/achievements.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "support/guest_fixture.h"

namespace game::frontend::testing {

// What the stand-ins were asked, by kind.
enum ResultCallKind { kRects, kPolygons, kLines, kPrints, kMeasures, kTexts, kSounds, kOther, kResultCallKinds };
inline std::array<long, kResultCallKinds> g_resultCalls{};
inline GuestAddress g_resultEmptyText = 0;

template <ResultCallKind K>
void CountResultCall(guest::GuestContext& context, uint8_t*) {
    ++g_resultCalls[K];
    context.r3 = 0;
}
inline void AnswerResultText(guest::GuestContext& context, uint8_t*) {
    ++g_resultCalls[kTexts];
    context.r3 = g_resultEmptyText;
}
// A measure writes a width and a height.
inline void AnswerResultMeasure(guest::GuestContext& context, uint8_t*) {
    ++g_resultCalls[kMeasures];
    guest::StoreFloat(static_cast<GuestAddress>(context.r3), 40.0f);
    guest::StoreFloat(static_cast<GuestAddress>(context.r4_31[0]), 12.0f);
}

class ResultScreenWorld : public guest::testing::GuestTest {
protected:
    static constexpr uint32_t kNodes = 96;

    void SetUp() override {
        GuestTest::SetUp();
        const GuestAddress block =
            Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        const GuestAddress view = Alloc(sizeof(render::ViewRecord));
        Store32(view + render::kViewNumberOffset, 1);
        Store32(render::kCurrentViewAddress, view);
        Store32(framework::kTaskHookTableAddress + 4 * 2, 0);  // no drawing hook
        root_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        g_resultEmptyText = Alloc(16);
        g_resultCalls = {};
        const std::pair<GuestAddress, guest::GuestRoutine> standIns[] = {
            {GUEST_ADDRESS_OF(render::DrawScreenRectAt), &CountResultCall<kRects>},
            {GUEST_ADDRESS_OF(render::DrawScreenRectXY), &CountResultCall<kRects>},
            {GUEST_ADDRESS_OF(render::DrawPolygonPackedColours), &CountResultCall<kPolygons>},
            {GUEST_ADDRESS_OF(render::DrawLineTwoColours), &CountResultCall<kLines>},
            {GUEST_ADDRESS_OF(render::DebugPrintAtCounted), &CountResultCall<kPrints>},
            {GUEST_ADDRESS_OF(render::DebugPrintCounted), &CountResultCall<kPrints>},
            {GUEST_ADDRESS_OF(render::DebugPrintStyledText), &CountResultCall<kPrints>},
            {GUEST_ADDRESS_OF(render::DebugTextExtentCounted), &AnswerResultMeasure},
            {GUEST_ADDRESS_OF(render::ResetDebugText), &CountResultCall<kOther>},
            {GUEST_ADDRESS_OF(text::LookupText), &AnswerResultText},
            {GUEST_ADDRESS_OF(sound::PlaySoundEffect), &CountResultCall<kSounds>},
            {GUEST_ADDRESS_OF(GetIdListEntry), &CountResultCall<kOther>},
            {GUEST_ADDRESS_OF(GetIndexedTextPointer), &CountResultCall<kOther>},
            {GUEST_ADDRESS_OF(framework::ScaleScreenPositionXyz), &CountResultCall<kOther>},
            {GUEST_ADDRESS_OF(framework::IsPlayerRanked), &CountResultCall<kOther>},
            {GUEST_ADDRESS_OF(progress::TryAwardAchievement), &CountResultCall<kOther>},
        };
        for (const auto& [at, with] : standIns) swaps_.push_back({at, zuk::runtime::ReplaceRoutine(at, with)});
    }
    void TearDown() override {
        for (auto it = swaps_.rbegin(); it != swaps_.rend(); ++it) zuk::runtime::ReplaceRoutine(it->first, it->second);
        GuestTest::TearDown();
    }

    // The screen task as the scene flow spawns it: under the running task,
    // flags 0, priority 10, the common descriptor and the empty end routine.
    GuestPtr<framework::TaskNode> SpawnScreen(GuestAddress start, GuestAddress update) {
        framework::Scheduler()->current = root_;
        GuestPtr<framework::TaskNode> task =
            framework::SpawnTask(root_, 0, 10, 0, start, update, GUEST_ADDRESS_OF(platform::DoNothing));
        if (task) task->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return task;
    }
    void RunFrame() { framework::RunTaskList(manager_); }
    // Tasks in use besides the root.
    uint32_t LiveTasks() const {
        uint32_t live = 0;
        for (uint32_t i = 0; i < kNodes; ++i) {
            const GuestPtr<framework::TaskNode> node = manager_->nodes + i;
            if (node->flags != 0xFFFF && node != root_) ++live;
        }
        return live;
    }
    // Runs until the byte reads 1 (at most `limit` frames); the frames taken.
    int RunUntilFinished(GuestAddress flag, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            RunFrame();
            if (Load8(flag) == 1) return frame;
        }
        return -1;
    }
    // Ends the task as the scene flow does and lets the runner release it.
    void EndScreen(GuestPtr<framework::TaskNode> task) {
        task->command = 1;
        RunFrame();
        RunFrame();
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> root_;
    std::vector<std::pair<GuestAddress, guest::GuestRoutine>> swaps_;
};

}  // namespace game::frontend::testing
