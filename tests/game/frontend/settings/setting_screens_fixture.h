// A world for the setting screens: the menu world (task list run frame by
// frame through RunTaskList, the screen manager, texts), the screen list's
// queries scripted, screen elements recorded, and helpers for the list
// records and the screens' descriptors.
#pragma once

#include <initializer_list>
#include <string>

#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/task.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/settings/pad_config.h"
#include "game/frontend/settings/setting_screens.h"
#include "../menus/menu_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {

class SettingScreensTest : public MenuTest {
protected:
    SettingScreensTest() {
        screenState_.Invokes([this](int32_t) { return screenState; });
        field4_.Invokes([this](uint32_t) { return screenState; });
        elements_.Invokes([this](GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                                 GuestAddress, GuestAddress status, uint32_t) {
            GuestAddress e = Alloc(84, 16);
            Store32(e + 24, kElementOpening);
            elementStatus_.push_back(status);
            return e;
        });
        openForPad_.Returns(3);
        openWithSound_.Returns(3);
    }

    GuestAddress Words(std::initializer_list<uint32_t> words) {
        GuestAddress at = Alloc(static_cast<uint32_t>(words.size()) * 4, 4);
        uint32_t k = 0;
        for (uint32_t w : words) Store32(at + 4 * k++, w);
        return at;
    }
    // A task descriptor at `at` naming the update and end routines.
    void PlaceDescriptor(GuestAddress at, GuestAddress update, GuestAddress end) {
        Store32(at, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0));
        Store32(at + 4, update);
        Store32(at + 8, end);
        Store32(at + 12, 0);
    }
    // A node the hub would spawn for a sub-screen.
    GuestPtr<TaskNode> HubNode() { return framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0); }
    // Whether `node` is still a live task.
    static bool Live(GuestPtr<TaskNode> node, uint32_t serial) {
        return node->flags != 0xFFFF && node->serial == serial;
    }
    // The number of live tasks under the root.
    uint32_t TaskCount() const { return root_->childCount; }

    std::string Str(GuestAddress at) {
        std::string out;
        if (at == 0) return out;
        for (char c; (c = static_cast<char>(Load8(at))) != 0; ++at) out.push_back(c);
        return out;
    }

    uint32_t screenState = 0;
    std::vector<GuestAddress> elementStatus_;
    guest::testing::FakeRoutine<uint32_t(int32_t)> screenState_{&GetScreenStateById};
    guest::testing::FakeRoutine<uint32_t(uint32_t)> field4_{&GetScreenField4};
    guest::testing::FakeRoutine<decltype(SpawnScreenElementTask)> elements_{&SpawnScreenElementTask};
    guest::testing::FakeRoutine<void(GuestAddress)> close_{&RequestObjectClose};
    guest::testing::FakeRoutine<int32_t(GuestAddress)> openForPad_{&OpenScreenForPad};
    guest::testing::FakeRoutine<int32_t(GuestPtr<ScreenDescriptor>, GuestAddress)> openWithSound_{&OpenScreenWithSound};
    guest::testing::FakeRoutine<void(int32_t)> closeAll_{&CloseAllScreens};
    guest::testing::FakeRoutine<void()> kind6_{&flow::SetSceneKind6};
    guest::testing::FakeRoutine<void()> kind0_{&flow::SetSceneKind0};
};

}  // namespace game::frontend::testing
