// A guest world for the scene flow: a task manager whose list the tests run
// frame by frame through RunTaskList, the generic task descriptor, a view
// record for the runner, and a mode table placed where the game image keeps
// it.
#pragma once

#include <initializer_list>

#include "game/fight/motion/layer_motions.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/character_info.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/scene_records.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"
#include "support/guest_fixture.h"

namespace flow_testing {

using namespace game;

// Fighter record 0 or 1.
inline GuestAddress FighterAt(int i) { return i == 0 ? fight::kFighterRecord0Address : fight::kFighterRecord1Address; }

// What the fighter reset between matches reads, as the fighters' loads
// leave it: the layer motion block (an offset table with one entry), each
// fighter's character info record, bone matrices and aux controller; and the
// two records know each other, as the game's start-up leaves them. `alloc`
// gives zeroed guest space.
template <class Alloc>
void ReadyFighterRecordsForReset(Alloc alloc) {
    fight::GetFighterRecord(0)->opponent = fight::GetFighterRecord(1);
    fight::GetFighterRecord(1)->opponent = fight::GetFighterRecord(0);
    GuestAddress block = alloc(12 + 64 + 16);
    Store32(block, 1);
    Store32(block + 4, 12);
    Store32(block + 8, 12 + 64);
    Store32(fight::kLayerMotionBlockWordAddress, block);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        f->link7C = GuestPtr<fight::FighterLinkRecord>(alloc(sizeof(fight::CharacterInfoRecord)));
        f->boneMatrices = fight::BoneMatrixBuffer(f, 0);
        fight::InitFighterAux(fight::FighterAux(f), f);
    }
}

class FlowTest : public guest::testing::GuestTest {
protected:
    explicit FlowTest(uint32_t nodes = 64) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, nodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        // The two fighter records know each other, as the game's start-up leaves them.
        fight::GetFighterRecord(0)->opponent = fight::GetFighterRecord(1);
        fight::GetFighterRecord(1)->opponent = fight::GetFighterRecord(0);
    }

    // What the fighter reset between matches reads (ReadyFighterRecordsForReset).
    void ReadyFightersForReset() {
        ReadyFighterRecordsForReset([this](uint32_t size) { return Alloc(size, 16); });
    }

    // One frame of the task list.
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }

    struct ModeRow {
        int32_t id;
        GuestAddress start, update, end;
    };
    // Writes the mode table at its game-image address; the -1 row ends it.
    void PlaceModeTable(std::initializer_list<ModeRow> rows) {
        GuestAddress at = flow::kModeTableAddress;
        for (const ModeRow& row : rows) {
            Store32(at, static_cast<uint32_t>(row.id));
            Store32(at + 4, row.start);
            Store32(at + 8, row.update);
            Store32(at + 12, row.end);
            at += 16;
        }
    }

    // Runs `body` as if `task` were the running task.
    template <class F>
    void AsRunning(GuestPtr<framework::TaskNode> task, F&& body) {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(task);
        body();
    }

    GuestPtr<framework::TaskManager> manager_;
};

}  // namespace flow_testing
