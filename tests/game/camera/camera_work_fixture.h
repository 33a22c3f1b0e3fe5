// Guest world for the camera works: the main controller with its child
// storage and real camera classes, a task manager whose list the tests run
// frame by frame, the camera-work table after its match-start reset, and the
// two fighters linked to each other.
#pragma once

#include <cmath>

#include "camera_fixture.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/camera/fight_camera.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/menus/screens.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"

namespace game::camera::testing {

class WorkTest : public CameraTest {
protected:
    WorkTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 64 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 64);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestAddress view = Alloc(sizeof(render::ViewRecord));
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        g_cameraWorkImageData = CameraWorkImageData{};
        controller_ = MainCameraController();
        controller_->vtable = CameraControllerClassTable();
        controller_->blendSet = NewBlendSet();
        GuestAddress children = Alloc(GetChildBlockSize(controller_.Address()), 16);
        for (uint32_t i = 0; i < kCameraChildCount; ++i)
            controller_->childNodes[i] = children + i * GetChildStride(controller_.Address());
        Store32(kActiveCameraControllerAddress, controller_.Address());
        InitCameraWorkTable(GetCameraWorkTable());
        f0_ = fight::GetFighterRecord(0);
        f1_ = fight::GetFighterRecord(1);
        f0_->fighterIndex = 0;
        f1_->fighterIndex = 1;
        f0_->opponent = f1_;
        f1_->opponent = f0_;
        // The parent task the camera's tasks are spawned under.
        parent_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        parent_->descriptor = framework::kGenericTaskDescriptorAddress;
    }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }
    // Runs `body` as if the parent task were running.
    template <class F>
    void AsParent(F&& body) {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(parent_);
        body();
    }
    uint32_t LiveTasks() {
        uint32_t n = 0;
        for (GuestPtr<framework::TaskNode> t = manager_->firstActive; t; t = t->next) ++n;
        return n;
    }

    NodePtr Slot(int32_t i) { return controller_->childNodes[i]; }
    void Build(int32_t slot, int32_t cls, float weight) {
        ASSERT_EQ(SetupCameraFromDefaults(controller_, slot, cls, 0, weight, 0.0f), 0);
    }
    float Weight(int32_t i) { return CameraGetChildWeight(controller_, i); }
    void SetWeights(std::initializer_list<float> weights) {
        int32_t i = 0;
        for (float w : weights) BlendSetSetChildWeight(controller_->blendSet, i++, w);
    }
    GuestPtr<PermanentCameraWork> Permanent() { return PermanentCameraWorkBody(); }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> parent_;
    ControllerPtr controller_;
    GuestPtr<fight::FighterRecord> f0_, f1_;
    // The front end's current object, kept in its state block (where GetFrontEndObject reads it).
    static void SetFrontEndObject(GuestAddress object) { frontend::FrontEndStateBlock()->gridSource = object; }
};

}  // namespace game::camera::testing
