// A guest world for the menu engine: the debug text layer with its test font
// and the draw-command list, a task manager run frame by frame through
// RunTaskList, the screen manager started under a root task, the game-image
// constants at their addresses (distinct values, so a test can tell which
// one was read), a text table, and builders of pages and item records.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/records/image_constants.h"
#include "game/render/view_records.h"
#include "game/text/text_tables.h"
#include "game/render/debugtext/debug_text_fixture.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/text/text_table_builder.h"
#include "support/sound_request_probe.h"

namespace game::frontend::testing {

using namespace game::frontend::menu;
using framework::TaskNode;

// Texts of the kind-1 tables installed for every language: TextId 0x01000000 + n.
inline constexpr uint32_t TextOf(uint32_t n) { return 0x01000000u + n; }
inline const std::vector<std::string> kTexts = {
    "Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot",    "Golf",
    "Hotel", "India", "Juliet",  "Kilo",  "Lima", "Two\nlines", "Three\nmore\nlines"};

class MenuTest : public render::testing::DebugTextTest {
protected:
    static constexpr uint32_t kNodes = 96;

    MenuTest() : probe_([this](uint32_t size) { return Alloc(size, 16); }) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        Store32(view_.Address() + render::kViewNumberOffset, 1);
        PlaceImage();
        text::InitTextTables();
        // A table's code names the language it serves: one per language.
        for (uint32_t language = 0; language < 8; ++language) InstallTexts(1, language, kTexts);
        frontend::HudLayout()->textEnable = 1u;
        pad_ = Alloc(136);
        root_ = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        StartScreenManager(root_.Address(), pad_);
        Screens()->openCount = 0;
        Screens()->screenSetId = 0;
    }

    void InstallTexts(uint32_t kind, uint32_t language, const std::vector<std::string>& texts) {
        std::vector<uint8_t> table = text::testing::TextTableBytes(language, texts);
        GuestAddress at = PlaceBytes(table.data(), static_cast<uint32_t>(table.size()));
        text::SetTextTable(kind, at, language, static_cast<uint32_t>(table.size()));
    }

    // Distinct values for the constants the menus read.
    void PlaceImage() {
        const std::pair<GuestAddress, float> floats[] = {
            {kZero, 0.0f},
            {kOne, 1.0f},
            {kHalf, 0.5f},
            {kSpacerScale, 2.0f},
            {kAutoSizeThreshold, 1.0f},
            {kShortRowHeight, 12.0f},
            {kRowHeight, 20.0f},
            {image::kRowMargin, 4.0f},
            {kColumnGap, 10.0f},
            {kScreenOffsetY, 6.0f},
            {kArrowWidth, 8.0f},
            {image::kSwitchWidth, 30.0f},
            {kCompactValueWidth, 40.0f},
            {kCompactLabelWidth, 50.0f},
            {kHeightAllowance, 16.0f},
            {kDepthBase, 100.0f},
            {image::kDepthStep, 2.0f},
            {kDepthLift, 0.5f},
            {image::kCursorBarDepthOffset, 0.25f},
            {kPanelGreen, 0.3f},
            {kPanelBlue, 0.6f},
            {kGreyLevel, 0.75f},
            {kLargeFloatStep, 10.0f},
            {0x820069F4, 0.5f},
            {0x82000948, 2.0f},
            {0x82000928, 8.0f},
            {0x82006910, 0.0f},
            {0x82003F90, 0.25f},
            {0x8200092C, 3.0f},
        };
        for (const auto& [address, value] : floats) StoreFloat(address, value);
        const std::pair<GuestAddress, const char*> strings[] = {
            {kTextFormat, "%s"},
            {image::kPrefixNormal, ""},
            {kPrefixShort, ""},
            {kPrefixSecond, ""},
            {kLabelMeasureFormat, "%s%s"},
            {image::kNumberMeasureFormat, "%s%d"},
            {0x82006820, "%s"},
            {image::kEmptyLabelText, ""},
            {0x82006998, "OFF"},
            {0x8200699C, "ON"},
            {0x82003C1B, ""},
        };
        for (const auto& [address, value] : strings) PlaceStringAt(address, value);
    }
    void PlaceStringAt(GuestAddress at, const std::string& text) {
        for (size_t i = 0; i <= text.size(); ++i) Store8(at + static_cast<uint32_t>(i), i < text.size() ? text[i] : 0);
    }

    // ---- pages -----------------------------------------------------------------------

    struct Row {
        uint32_t kind;
        GuestAddress item = 0;
        uint32_t text = 0;
        uint32_t availability = 1;
    };
    // A page at (100, 50) of 200 x 100 that opens and closes at once, reads
    // input while it is the top screen, with its rows and an end row.
    GuestPtr<ScreenDescriptor> Page(std::initializer_list<Row> rows, uint32_t flags = 0) {
        GuestPtr<ScreenDescriptor> d(Alloc(sizeof(ScreenDescriptor), 16));
        GuestAddress entries = Alloc(static_cast<uint32_t>(sizeof(MenuEntry) * (rows.size() + 1)), 16);
        uint32_t i = 0;
        for (const Row& row : rows) {
            GuestPtr<MenuEntry> e(entries + 32 * i++);
            e->kind = row.kind;
            e->item = row.item;
            e->text = row.text;
            e->availability = row.availability;
        }
        GuestPtr<MenuEntry>(entries + 32 * i)->kind = kRowEnd;
        d->entries = entries;
        d->flags = flags;
        d->anchorX = 100.0f;
        d->anchorY = 50.0f;
        d->width = 200.0f;
        d->height = 100.0f;
        d->openKind = 4;
        d->closeKind = 4;
        d->openFrames = 1;
        d->closeFrames = 1;
        d->inputEnableValue = 1;
        return d;
    }
    GuestAddress Variable(uint32_t value = 0) {
        GuestAddress v = Alloc(8, 8);
        Store32(v, value);
        return v;
    }
    template <class T>
    GuestPtr<T> Item() {
        return GuestPtr<T>(Alloc(sizeof(T), 16));
    }

    // A page of 20 rows with every row kind, each bound to its own item and
    // variables, no routines: the page of the frame tests and the benchmark.
    GuestPtr<ScreenDescriptor> FullPage() {
        GuestAddress table = Alloc(16);
        for (uint32_t i = 0; i < 4; ++i) Store32(table + 4 * i, 10 * (i + 1));
        GuestPtr<MenuSpinnerItem> spinner = Item<MenuSpinnerItem>();
        spinner->variable = Variable(3);
        spinner->highest = 9;
        spinner->step = 1;
        spinner->helpFlag = 1;
        spinner->helpText = TextOf(2);
        GuestPtr<MenuValueItem> toggle = Item<MenuValueItem>();
        toggle->variable = Variable();
        toggle->type = 4;
        GuestPtr<MenuOptionItem> option = Item<MenuOptionItem>();
        option->variable = Variable(20);
        option->type = 4;
        option->count = 4;
        option->optionText = TextOf(1);
        option->optionTable = table;
        option->flags = 0x8;
        option->helpFlag = 1;
        option->helpText = TextOf(3);
        option->helpBase = TextOf(4);
        GuestPtr<MenuOptionItem> real = Item<MenuOptionItem>();
        real->variable = Variable();
        real->type = 8;
        real->highestFloat = 10.0f;
        real->stepFloat = 0.5f;
        real->repeat = 1;
        real->flags = 0x10;
        GuestPtr<MenuOptionItem> compact = Item<MenuOptionItem>();
        compact->variable = Variable();
        compact->type = 1;
        compact->flags = 0x80;
        compact->count = 20;
        GuestPtr<ListRecord> list = Item<ListRecord>();
        list->lastIndex = 3;
        list->textIdBase = TextOf(5);
        list->menu.helpText = TextOf(6);
        GuestAddress spacer = Alloc(4);
        StoreFloat(spacer, 0.5f);
        GuestPtr<ScreenDescriptor> sub = Page({{kRowBack, Item<MenuBackItem>().Address(), TextOf(9)}});
        sub->titleText = TextOf(10);
        GuestPtr<ScreenDescriptor> page = Page({
            {kRowHeading, 0, TextOf(1)},
            {kRowSpinner, spinner.Address(), TextOf(2)},
            {kRowSwitch, toggle.Address(), TextOf(3)},
            {kRowOption, option.Address(), TextOf(4)},
            {kRowOption, real.Address(), TextOf(5)},
            {kRowBlank},
            {kRowCommand, Item<MenuCommandItem>().Address(), TextOf(6)},
            {kRowCall, Item<MenuCallItem>().Address(), TextOf(7)},
            {kRowTask, Item<MenuTaskItem>().Address(), TextOf(8)},
            {kRowSubPage, sub.Address()},
            {kRowBack, Item<MenuBackItem>().Address(), TextOf(9)},
            {kRowScreenText, 0, TextOf(10)},
            {kRowBlank2, 0, TextOf(11)},
            {kRowList, list.Address(), TextOf(12)},
            {kRowHeading2, 0, TextOf(1)},
            {kRowSpacer, spacer},
            {kRowOption, compact.Address(), TextOf(2)},
            {kRowSpinner, Item<MenuSpinnerItem>().Address(), TextOf(3)},
            {kRowSwitch, Item<MenuValueItem>().Address(), TextOf(4), 3},
            {kRowBack, Item<MenuBackItem>().Address(), TextOf(5), 4},
        });
        page->width = 0.5f;
        return page;
    }

    // ---- running ---------------------------------------------------------------------------

    // One frame of the task list with `pressed` as the pad's edge word (and
    // `held` as its held word); the menu sounds it played are appended.
    void Frame(uint32_t pressed = 0, uint32_t held = 0, uint32_t repeat = 0) {
        Store32(pad_, held);
        Store32(pad_ + 4, pressed);
        Store32(pad_ + 12, repeat);
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        Store32(pad_ + 4, 0);
        TakeSounds();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void TakeSounds() {
        for (const auto& named : probe_.Take()) sounds_.push_back(named.sound);
    }
    std::vector<int32_t> Sounds() {
        TakeSounds();
        std::vector<int32_t> out;
        out.swap(sounds_);
        return out;
    }
    // Opens `page` for the test's pad (it becomes the stack's controlling record).
    int32_t Open(GuestPtr<ScreenDescriptor> page) {
        int32_t id = OpenScreenWithSound(page, pad_);
        TakeSounds();
        return id;
    }

    static GuestAddress NodeOf(int32_t id) { return Screens()->workAreas[id] - kScreenWorkOffset; }
    static GuestPtr<ScreenWork> WorkOfId(int32_t id) { return GuestPtr<ScreenWork>(Screens()->workAreas[id]); }
    static uint32_t StateOf(GuestPtr<ScreenDescriptor> d) { return d->state; }

    // Runs `body` as if the screen task of `id` were running.
    template <class F>
    void AsScreen(int32_t id, F&& body) {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(GuestPtr<TaskNode>(NodeOf(id)));
        body();
    }

    guest::testing::SoundRequestProbe probe_;
    std::vector<int32_t> sounds_;
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> root_;
    GuestAddress pad_ = 0;
};

}  // namespace game::frontend::testing
