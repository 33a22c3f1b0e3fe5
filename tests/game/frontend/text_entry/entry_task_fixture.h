// A task world for the text-entry screens' tasks: a task manager with the
// generic descriptor and a root task, and one frame of the task list.
#pragma once

#include <string>

#include "game/framework/task_runner.h"
#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/framework/task.h"
#include "support/guest_fixture.h"

namespace game::frontend::testing {

class EntryTaskTest : public guest::testing::GuestTest {
protected:
    explicit EntryTaskTest(uint32_t nodes = 16) {
        using namespace framework;
        GuestAddress block = Alloc(sizeof(TaskManager) + nodes * sizeof(TaskNode) + 16, 16);
        manager_ = InitTaskManager(block, 0, nodes);
        Scheduler()->manager = manager_;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root_ = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
    }
    ~EntryTaskTest() override { g_keyboardPanelImageData = {}; }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }

    // A screen owner that holds the loaded texture resource (under the third
    // child of its slot group) in its work word +36, as the panels find it;
    // the group's first child parents a text entry.
    struct EntryScreen {
        GuestPtr<TaskSlotGroup> group;
        GuestPtr<TextureResource> resource;
    };
    EntryScreen MakeEntryScreen() {
        using namespace framework;
        GuestPtr<TaskNode> owner = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        owner->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        EntryScreen s;
        s.group = CreateTaskSlotGroup(owner, 0, 0, 0);
        s.resource = CreateTextureResource(GetTaskSlotGroupChild(s.group, 2), 0, 0);
        s.resource->data = Alloc(64);
        Store32(owner.Address() + uint32_t(kTaskWorkOffset) + 36, s.resource.Address());
        return s;
    }

    // Fills the keyboard's image data with distinct values.
    void FillKeyboardImageData() {
        KeyboardPanelImageData& d = g_keyboardPanelImageData;
        d = {};
        d.fadeMax = 0.8f, d.fadeStep = 0.3f;
        d.backgroundX = -5, d.backgroundY = -6, d.backgroundWidth = 500, d.backgroundHeight = 200;
        d.gridX = 10, d.gridY = 20, d.keyStep = 30, d.keyDepth = 0.125f;
        d.specialColumnX = 7, d.endKeyY = 3, d.endMarkerX = 4, d.endMarkerY = 9;
        d.keySize = 28, d.wideKeyWidth = 60, d.endKeyHeight = 56;
        d.highlightScale = 1.25f, d.wideHighlightScale = 1.125f, d.tallHighlightScale = 1.0625f, d.highlightTint = 0.5f;
        d.cursorWidthCharacter = 2, d.cursorWidthSpecial = 3, d.cursorHeightEnd = 4, d.cursorHeightOther = 5;
        d.cursorSizeScale = 10, d.cursorDepth = 0.25f;
        d.labelX = 11, d.captionX = 13, d.captionOffset1 = 2, d.captionOffset2 = 6;
        d.styleValue1 = 1.5, d.styleValue2 = 2.5, d.styleValue3 = 3.5;
        d.listTable = Alloc(16);
        for (int i = 0; i < 6; ++i) d.formats[i] = PlaceString("<format " + std::to_string(i + 1) + ">");
        d.characterFormat = PlaceString("%c");
        d.backspaceFormat = PlaceString("<bs>"), d.spaceFormat = PlaceString("<sp>"),
        d.endFormat = PlaceString("<end>");
        d.stringFormat = PlaceString("%s");
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> root_;
};

}  // namespace game::frontend::testing
