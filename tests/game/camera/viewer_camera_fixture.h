// The camera world of the viewer and tracking camera tests: the match
// layout, both fighters placed, fighter 0 in control on pad 1, and look-ups
// of the tasks, the class-one children and the task state words.
#pragma once

#include "direction_fixture.h"
#include "game/camera/camera_work.h"
#include "game/camera/viewer_cameras.h"
#include "game/records/game_state.h"

namespace game::camera::testing {

class ViewerCameraWorld : public DirectionTest {
protected:
    ViewerCameraWorld() {
        g_viewerCameraImageData = ViewerCameraImageData{};
        MatchLayout();
        f0_->padNumber = 1;
        f0_->position[0] = 4.0f, f0_->position[1] = 1.0f, f0_->position[2] = 2.0f;
        f1_->position[0] = -4.0f, f1_->position[1] = 1.0f, f1_->position[2] = 6.0f;
        flow::GetGameState()->controllingPlayer = f0_.Address();
    }
    GuestPtr<framework::TaskNode> Task(GuestAddress update) {
        for (GuestPtr<framework::TaskNode> t = manager_->firstActive; t; t = t->next)
            if (t->wordB == update) return t;
        return {};
    }
    NodePtr Node(int32_t slot) { return NodePtr(GetClassOneNode(controller_.Address(), slot)); }
    CameraTaskStateWords& Viewer() { return GetCameraStateWords()->viewer; }
    CameraTaskStateWords& Tracking() { return GetCameraStateWords()->tracking; }
};

}  // namespace game::camera::testing
