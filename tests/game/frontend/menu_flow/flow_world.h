// A front-end world for the flow's tests: a task manager with a root and the
// flow task (RunFrontEndFlow as its update), the work area as arena 0's
// block, a mounted front-end archive read by real file-load tasks (members
// numbered as the game's: the menu files, the text file, the category, intro
// and picture files), the resident block bound by BindFrontEndDataTables, the
// screen fade stepped as the mode manager does, and image constants by role
// (distinct values). Texture sets are made by a fake (a fresh holder each).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/pages/data_tables.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/archive_mounting.h"
#include "game/platform/files/file_read_fixture.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/view_records.h"
#include "game/text/text_table_builder.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/resident_block.h"

namespace game::frontend::testing {

inline constexpr GuestAddress kFlowWork = 0x40000000;
inline constexpr uint32_t kFlowNodes = 64;
inline constexpr int32_t kTextFileMember = 500;
inline constexpr uint32_t kArchiveMembers = 600;
inline constexpr int32_t kFadeFrames = 10;  // the standard fade length over the speed factor 1.0
inline constexpr int32_t kIntroFrames = 300;
inline constexpr int32_t kIntroSkipFrames = 30;

// The intro text of category k, the guide pages of category k.
inline std::string IntroText(int k) { return "intro " + std::to_string(k); }
inline constexpr const char* kEndMarker = "<END>!";

class FlowWorld : public files_test::FileReadTest {
protected:
    FlowWorld() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kFlowNodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kFlowNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        Store32(platform::kRootPathTable, Str("data"));
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        root_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = framework::kGenericTaskDescriptorAddress;
        // The work area is arena 0's block.
        GuestPtr<framework::NamedArena> arena0(flow::kNamedArenaTableAddress);
        arena0->base = kFlowWork;
        arena0->current = kFlowWork;
        for (uint32_t j = 0; j < kFileCacheSlots; ++j) {
            Store32(kFlowWork + kFileCacheFiles + 4 * j, 0xFFFFFFFFu);
            Store32(kFlowWork + kFileCacheCompletions + 16 * j + 8, 1);
        }
        Store32(0x82557B68, Str("frontend"));
        Store32(0x82557B6C, 0);
        Store32(framework::kScreenEffectPointerAddress, Alloc(256, 16));
        PlaceImage();
        std::memcpy(text::g_textImageData.listEndMarker, kEndMarker, text::kListEndMarkerSize);
        textures_.Invokes([this](GuestAddress data, uint32_t size) {
            loadedSets_.push_back({data, size});
            GuestPtr<render::TextureSetHolder> h(platform::OperatorNew(sizeof(render::TextureSetHolder)));
            h->textures = 0;
            h->count = 0;
            h->borrowed = 0;
            return h;
        });
        BindResidentBlock();
        // The entry-state record's category bytes.
        categoryStates_ = Alloc(16);
        ItemMarks()->flags = categoryStates_;
    }

    // Image constants by role, each a value of its own.
    void PlaceImage() {
        input::PadTime()->frameStepFactor = 1.0f;
        input::PadTime()->framesPerSecond = 60;
        StoreFloat(0x82004194, float(kFadeFrames));
        StoreFloat(0x8200DECC, float(kIntroFrames));
        StoreFloat(0x82006CF4, float(kIntroSkipFrames));
        StoreFloat(0x820007D8, 1.0f);
        StoreFloat(0x82003D10, 101.0f);
        StoreFloat(0x8200A11C, 102.0f);
        StoreFloat(0x8200723C, 103.0f);
        StoreFloat(0x8200A0F8, 104.0f);
        StoreFloat(0x820075A0, 105.0f);
        StoreFloat(0x8200A528, 106.0f);
        StoreFloat(0x820007C8, 1.0f);
        StoreFloat(0x820007D0, 0.5f);
        StoreFloat(0x820007EC, 255.0f);
        g_frontEndImageData.introPictureX = 111.0f;
        g_frontEndImageData.introPictureY = 112.0f;
        g_frontEndImageData.introPictureZ = 0.25f;
        // The file sets: no further members.
        for (uint32_t k = 0; k < 16; ++k)
            for (uint32_t i = 0; i < 4; ++i) Store8(kMenuItemTable + kFileSetRecordSize * k + 16 + i, 0xFF);
    }

    // The front-end archive: member m a pattern of its own, the text file's
    // two tables (kind 11 the intro texts in language 0, kind 12 one text).
    void MountArchive(std::vector<std::vector<uint8_t>> tables = {}) {
        if (tables.empty()) {
            // Kind 11: the intro texts (entries 0..15), then category k's
            // guide from entry 16 + 2k: category 5's three pages, the end
            // marker after the last.
            std::vector<std::string> texts;
            for (int k = 0; k < 16; ++k) texts.push_back(IntroText(k));
            for (int e = 16; e < 48; ++e) texts.push_back("guide " + std::to_string(e));
            texts[26] = "page A";
            texts[27] = "page B";
            texts[28] = std::string("page C") + kEndMarker;  // the marker ends the last page
            tables = {text::testing::TextTableBytes(0, texts), text::testing::TextTableBytes(0, {"twelve"})};
        }
        std::vector<std::vector<uint8_t>> members;
        for (uint32_t m = 0; m < kArchiveMembers; ++m) members.push_back(Member(m));
        members[kTextFileMember] = text::testing::TextFileBytes(tables);
        std::vector<std::vector<uint8_t>> inner;
        for (int i = 0; i < 5; ++i) inner.push_back(files_test::BuildArchive({Pattern(100, uint8_t(i))}).bytes);
        inner[2] = files_test::BuildArchive(members).bytes;
        files_test::WriteMainArchive(top_, inner);
        files_test::FillMountTable(Str("MAIN.ARC"));
        using namespace platform;
        GuestAddress owner = Alloc(4);
        StartArchiveMountTask(framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && IsArchiveReadBusy() == 0); ++i) Frame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    static std::vector<uint8_t> Member(uint32_t m) { return Pattern(0x400 + 0x40 * (m % 8), uint8_t(m * 3)); }

    // The resident block, bound as the start-up binds it.
    void BindResidentBlock() {
        const std::vector<uint8_t> block = guest::testing::ResidentBlockPlan::FrontEnd().Build();
        const GuestAddress at = Alloc(static_cast<uint32_t>(block.size()), 16);
        std::memcpy(HostPtr(at), block.data(), block.size());
        GuestPtr<framework::NamedArena> arena =
            GuestPtr<framework::NamedArena>(flow::kNamedArenaTableAddress) + kResidentArenaIndex;
        arena->base = at;
        arena->current = at + static_cast<uint32_t>(block.size());
        BindFrontEndDataTables();
    }

    // Loads the three menu files and the text file as the menus' restart
    // does, and waits for them.
    void LoadMenuFiles() {
        RunAsFlow([&] {
            LoadFrontEndFile(kTextFileMember, kFlowWork + kWorkTextFile, Node() + offsetof(FrontEndFlowTask, request),
                             0);
            LoadFrontEndFile(205, kFlowWork + 0x4A2000, kFlowWork + kWorkMenuFileRecords[0], 0);
            LoadFrontEndFile(207, kFlowWork + kWorkMenuTextureFile, kFlowWork + kWorkMenuFileRecords[1], 0);
            LoadFrontEndFile(203, kFlowWork, kFlowWork + kWorkMenuFileRecords[2], 0);
        });
        ASSERT_GE(FramesUntil([&] { return MenuFilesIn() && flow_->enable != 0; }), 0);
    }

    // The flow task, enabled as its start leaves it, in `state`.
    void StartFlow(uint32_t menuState) {
        flow_ = GuestPtr<FrontEndFlowTask>(
            SpawnTaskWithBaseVtable(root_, 0, 5, 0, 0, GUEST_ADDRESS_OF(RunFrontEndFlow), 0).Address());
        flow_->enable = 1;
        state()->menuState = menuState;
        state()->subState = kSubEnter;
    }
    GuestAddress Node() const { return flow_.Address(); }

    template <typename F>
    void RunAsFlow(F&& body) {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(GuestPtr<framework::TaskNode>(flow_.Address()));
        body();
    }
    // One frame: the task list, the screen fade's step, the archive pump.
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        framework::FadeUpdate();
        platform::PumpArchiveRequests();
        WaitForWorkerIdle();
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    template <typename Done>
    int FramesUntil(Done done, int limit = 400) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            Frame();
        }
        return done() ? limit : -1;
    }
    // The controlling player presses `bits` for the next frame.
    void Press(uint32_t bits) {
        if (player_ == 0) {
            player_ = Alloc(16);
            Store8(player_ + flow::kFighterPadOffset, 0);
            flow::GetGameState()->controllingPlayer = player_;
        }
        GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->pressed = bits;
    }
    bool MenuFilesIn() const {
        for (uint32_t r : kWorkMenuFileRecords)
            if (Load32(kFlowWork + r + 8) == 0) return false;
        return true;
    }
    static GuestPtr<FrontEndState> state() { return FrontEndStateBlock(); }
    uint8_t CategoryState(int k) const { return Load8(categoryStates_ + uint32_t(k)); }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> root_;
    GuestPtr<FrontEndFlowTask> flow_;
    GuestAddress player_ = 0;
    GuestAddress categoryStates_ = 0;
    struct Loaded {
        GuestAddress data;
        uint32_t size;
    };
    std::vector<Loaded> loadedSets_;
    guest::testing::FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{
        &render::LoadTextureSet};
    guest::testing::FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> releases_{&render::ReleaseTextureSet};
};

}  // namespace game::frontend::testing
