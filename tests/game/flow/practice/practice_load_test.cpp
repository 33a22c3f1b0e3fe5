// Six hundred frames of the practice mode's update with its panels and popups,
// and of the move list screen through its pages, the legend and a running
// demonstration, allocate nothing on the host. The printers, shapes and the
// services around answer 0 through plain, non-recording routines (a
// recording fake would allocate on every call).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/flow/move_list/move_list_draw.h"
#include "game/flow/move_list/move_list_screen.h"
#include "game/flow/practice/practice_mode.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/frontend/in_match/mode_choice_notices.h"
#include "game/framework/task_runner.h"
#include "game/opponent/cpu_step.h"
#include "game/progress/presence.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/restart_sequence.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_task.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/panels.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"

namespace game::flow {
namespace {

using framework::TaskNode;

void AnswerZero(GuestContext& context, uint8_t*) { context.r3 = 0; }

class PracticeLoadTest : public guest::testing::GuestTest {
protected:
    PracticeLoadTest() {
        using namespace framework;
        for (GuestAddress a : {GUEST_ADDRESS_OF(render::DebugPrint),
                               GUEST_ADDRESS_OF(render::DebugTextExtent),
                               GUEST_ADDRESS_OF(render::DebugTextExtentText),
                               GUEST_ADDRESS_OF(render::SetDebugItemDepth),
                               GUEST_ADDRESS_OF(render::SetScreenTextDepth),
                               GUEST_ADDRESS_OF(text::LookupText),
                               GUEST_ADDRESS_OF(render::DrawScreenRectColour),
                               GUEST_ADDRESS_OF(render::DrawGradientPanel),
                               GUEST_ADDRESS_OF(render::DrawFramedPanel),
                               GUEST_ADDRESS_OF(frontend::DrawPulsingScreenQuad),
                               GUEST_ADDRESS_OF(frontend::DrawModeChoiceStatus),
                               GUEST_ADDRESS_OF(frontend::SetOpponentControlMode),
                               GUEST_ADDRESS_OF(frontend::RelinkCameraToPlayer),
                               GUEST_ADDRESS_OF(flow::SetSceneKindForMode),
                               GUEST_ADDRESS_OF(flow::PositionFightersForStage),
                               GUEST_ADDRESS_OF(flow::RunModeSevenHook),
                               GUEST_ADDRESS_OF(camera::IsLeftOfLineFromView),
                               GUEST_ADDRESS_OF(opponent::SetCpuLevel),
                               GUEST_ADDRESS_OF(opponent::SelectCpuBehaviourSet),
                               GUEST_ADDRESS_OF(opponent::LoadCpuPresetsA),
                               GUEST_ADDRESS_OF(opponent::LoadCpuPresetsB),
                               GUEST_ADDRESS_OF(opponent::SelectCpuSetupSequence),
                               GUEST_ADDRESS_OF(opponent::RunCpuSetupSequence),
                               GUEST_ADDRESS_OF(progress::UpdateUserPresenceContexts),
                               GUEST_ADDRESS_OF(ClearGameStateFighterFlag),
                               GUEST_ADDRESS_OF(SetGameStateFighterFlag),
                               GUEST_ADDRESS_OF(sound::PlaySoundEffect),
                               GUEST_ADDRESS_OF(frontend::GetTopScreenControllerState),
                               GUEST_ADDRESS_OF(frontend::ResumeCoveredTopScreen)})
            replaced_.push_back({a, zuk::runtime::ReplaceRoutine(a, &AnswerZero)});
        manager_ = InitTaskManager(Alloc(15 + sizeof(TaskManager) + 128 * sizeof(TaskNode)), 0, 128);
        Scheduler()->manager = manager_;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root_ = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        Scheduler()->current = root_;
        p_->fighterIndex = 0, q_->fighterIndex = 1;
        p_->opponent = q_, q_->opponent = p_;
        p_->padNumber = 0, q_->padNumber = 1;
        Store32(0x825A028C, p_.Address());
        Store32(0x825A0288, q_.Address());
        flow::GetGameState()->gameMode = 7;
        flow::GetGameState()->sceneState = 2;
        InitPracticeModeState(kPracticeModeStateAddress);
        SetPracticeFighter(kPracticeModeStateAddress, p_.Address());
        GuestPtr<PracticeModeState> s = GetPracticeModeState();
        s->dummyAction = 26;  // the hit counter with its popups
        // Eight pages of six moves with strings in every table of language 1.
        GuestPtr<MoveListRecord> r = MoveListRecordOf(0);
        const GuestAddress pool = Alloc(64), table = Alloc(4 + 4 * 6), offsets = Alloc(12);
        std::memcpy(HostPtr(pool), "\0BDKP\0Name\0Hit;[1-2a]\0", 23);
        for (uint32_t b = 0; b < 6; ++b) Store16(offsets + 2 * b, 1);
        Store16(table, 6);
        for (uint32_t i = 0; i < 6; ++i) Store16(table + 4 + 4 * i, uint16_t(i % 2)), Store16(table + 6 + 4 * i, 0);
        auto ref = [&](int32_t k, GuestAddress at, uint32_t size) {
            r->dataRefs[k] = at;
            g_moveListRefSizes[0].refs[k] = size;
        };
        ref(kMoveListCommandPoolRef, pool, 64);
        ref(kMoveListNamePoolRef + 1, pool, 64);
        for (int32_t k : {kMoveListNameOffsetsRef + 1, kMoveListCommandOffsetsRef, kMoveListDescriptionRef + 1,
                          kMoveListMarkRef, kMoveListMarkRef + 1, kMoveListMarkRef + 2})
            ref(k, offsets, 12);
        for (int32_t page = 0; page < kMoveListPages; ++page) {
            r->pageTables[page] = table;
            g_moveListRefSizes[0].pages[page] = 28;
        }
        Store32(0x825A0308, 1);
    }
    ~PracticeLoadTest() override {
        for (auto [address, previous] : replaced_) zuk::runtime::ReplaceRoutine(address, previous);
        g_moveListRefSizes[0] = {};
    }

    // One frame: the pads, the practice update, the move list screen and the
    // popups' tasks.
    void Frame(int32_t n) {
        GuestPtr<PracticeModeState> s = GetPracticeModeState();
        GuestPtr<MoveListRecord> r = MoveListRecordOf(0);
        GuestPtr<input::PadInputRecord> pad = input::BlockPadRecord(0);
        pad->repeat = n % 37 == 0 ? 0x0400u : n % 11 == 0 ? 0x1000u : n % 13 == 0 ? 0x2000u : 0u;
        pad->pressed = n % 150 == 40 ? 0x0040u : n % 150 == 140 ? 0x4000u : n % 7 == 0 ? 0x0200u : 0u;
        pad->held = 0;
        q_->byteVariables[45] = uint8_t(n / 3 % 5);
        q_->byteVariables[17] = n % 50 < 10 ? 1 : 0;
        p_->shortVariables[1] = n % 50 < 10 ? 0 : 1;
        s->controlMode = n % 200 < 100 ? 0 : 1;
        UpdatePracticeMode(kPracticeModeStateAddress);
        RecordPracticeDamage(kPracticeModeStateAddress, float(n % 30), 1.0f + float(n % 5) * 0.1f);
        UpdateMoveListScreen(r);
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = root_;
    }

    std::vector<std::pair<GuestAddress, GuestRoutine>> replaced_;
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> root_;
    GuestPtr<FighterRecord> p_ = fight::GetFighterRecord(0), q_ = fight::GetFighterRecord(1);
};

TEST_F(PracticeLoadTest, SixHundredFramesAllocateNothing) {
    Frame(0);
    std::vector<int32_t> states(7, 0);
    bool extraPage = false;
    guest::testing::StartCountingHostAllocations();
    for (int32_t n = 1; n <= 600; ++n) {
        Frame(n);
        ++states[std::clamp<int32_t>(MoveListRecordOf(0)->state, 0, 6)];
        extraPage = extraPage || MoveListRecordOf(0)->extraPage != 0;
    }
    const long allocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(allocations, 0);
    // The run went through the menu, the pages with the legend and a demonstration.
    EXPECT_GT(states[0], 0);
    EXPECT_GT(states[2] + states[4] + states[5], 0);
    EXPECT_TRUE(extraPage);
    EXPECT_GT(GetPracticeModeState()->lastHit, -1.0f);
}

}  // namespace
}  // namespace game::flow
