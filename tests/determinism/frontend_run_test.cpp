// The front end from the start menu to a match start, driven by scripted
// pads through the pad pass. The mode manager runs a mode table of the
// test's own: the start menu's job mode (system job mode C's start and
// update: the start menu, its sign-in of the local profile and its rating
// check, confirmed on its start entry; the row's end routine then asks for
// the hub's mode), the hub's mode with its three task entries (its cursor
// moved onto the entry that starts game mode 14 in the front-end mode, then
// confirmed), the front-end mode (EnterMenuMemoryMode2, then RunFrontEndFlow
// every frame: the menus restart and load their files from the test
// archive; a confirm pressed every so often chooses the category, pages
// through its intro, chooses its fight entry and confirms its book) and mode
// 7, whose start routine records what it finds once the match start wrote
// the configuration and switched to it. The same script run twice gives the
// same state hash at the match start.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/flow/flow_fixture.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/job_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/flow/scene_records.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/framework/task_runner.h"
#include "game/frontend/menu_flow/menu_world.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/frame_counters.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/files/file_read.h"
#include "game/platform/timer.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/start_menu.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "programs/matchrun/state_hash.h"
#include "runtime/input/input.h"
#include "standins/xapi/content.h"
#include "support/child_run.h"

namespace game::frontend::testing {
namespace {

constexpr int32_t kFrontEndMode = 3;                    // the test table's front-end mode
constexpr int32_t kHubMode = 4;                         // and its hub mode
constexpr int32_t kStartMenuMode = 34;                  // the start menu's job mode (the hub's list 0 follows it)
constexpr GuestAddress kStartMenuModeEnd = 0x9FFF0710;  // the job mode's end: asks for the hub's mode
constexpr int16_t kFrontEndAction = 13;                 // the hub's action that starts game mode 14 there
constexpr int16_t kTitleAction = 14;                    // the other entries' action: back to the title
constexpr int kHubMoveFrame = 115;                      // the script's one cursor move, on the hub
constexpr GuestAddress kAvailable = 0x9FFF0704;         // the hub entry's availability
constexpr GuestAddress kListCursor = 0x9FFF0708, kSetListCursor = 0x9FFF070C;  // the list class's slots 4 and 2
constexpr int32_t kMatchMode = 7;
constexpr GuestAddress kMatchModeStart = 0x9FFF0700;  // a start routine of the test's own
constexpr int kCategory = 5;                          // the archive holds its three guide pages
constexpr int kFrameLimit = 3000;
constexpr int kConfirmPeriod = 20;

// What mode 7's start found.
struct MatchStart {
    int frame = -1;
    uint32_t menuState = 0, returnState = 0;
    int16_t gameMode = 0, character0 = 0, variant0 = 0, setup0 = 0, character1 = 0, variant1 = 0, setup1 = 0;
    int32_t members[2] = {0, 0};
    int32_t rosters[2][3] = {};
    int32_t entries[2][3] = {};
    int32_t fadeFrames = 0;  // the last music volume change's
    uint64_t modes = 0;      // a bit per mode id that ran (ids below 64)
    int32_t hubCursor = -1;  // the hub's first list's cursor
    uint64_t hash = 0;
};

class FrontEndRun : public MenuTablesWorld {
public:
    FrontEndRun() {
        // The scripted pads through the pad pass, the timer frozen.
        zuk::input::ClearSources();
        pads_ = std::make_shared<zuk::input::ScriptedSource>();
        zuk::input::AddSource(pads_);
        StoreDouble(platform::kTimerFrequencyReal, 1000.0);
        Store8(platform::kTimerFreeze, 1);
        Store64(platform::kTimerStamp, 0);
        input::InitPadTimeState(0);
        input::PadTime()->frameStepFactor = 1.0f;
        input::PadTime()->framesPerSecond = 60;
        pads_->SetGamepad(0, {});

        MountArchive();
        // The controlling player and the opponent are the image's fighter
        // records; the controlling player reads pad 0.
        for (int i = 0; i < 2; ++i) {
            players_[i] = fight::GetFighterRecord(i).Address();
            Store8(players_[i], uint8_t(i));
            Store8(players_[i] + flow::kFighterPadOffset, 0);
        }
        flow::GetGameState()->controllingPlayer = players_[0];
        flow::GetGameState()->opponentFighter = players_[1];
        player_ = players_[0];
        flow_testing::ReadyFighterRecordsForReset([this](uint32_t size) { return Alloc(size, 16); });
        // One player plays (outside the attract demo a press of A is not
        // also a press of start).
        flow::GetGameState()->playerCount = 1;
        flow::GetGameState()->attractFlag = 0;

        // One category, new (its intro first), whose entry is a fight:
        // character 7 against a line-up of two. The start menu's reset leaves
        // a new profile (no character, no chosen items).
        PlaceCategory(kCategory, 2, 40, 60, {}, {Entry(10, 20)});
        layout_test::LayoutPlan list = layout_test::LayoutPlan::List();
        list.cells.resize(1);
        list.cells[0].bytes[6] = 3;  // kind 3: a fight
        list.cellGrid[list.ListIndex(kCategory, 0)] = 0;
        layout_test::OptionPlan first = layout_test::MakeOption(9), second = layout_test::MakeOption(10, true);
        first.itemA = 7;
        first.itemB = 11;
        first.byte23 = 0x21;
        second.itemB = 12;
        second.byte23 = 0x22;
        list.options = {first, second, layout_test::MakeOption(11, true, true)};
        list.optionGrid[list.ListIndex(kCategory, 0)] = 0;
        BindList(0, list);
        state()->category = kCategory;

        // The mode table: the front-end mode and the match mode.
        const struct {
            int32_t id;
            GuestAddress start, update, end;
        } rows[] = {
            {kStartMenuMode, GUEST_ADDRESS_OF(flow::StartSystemJobModeC), GUEST_ADDRESS_OF(flow::UpdateSystemJobModeC),
             kStartMenuModeEnd},
            {kHubMode, GUEST_ADDRESS_OF(frontend::MenuHubStartEntry), GUEST_ADDRESS_OF(frontend::MenuHubUpdateEntry),
             GUEST_ADDRESS_OF(frontend::MenuHubEndEntry)},
            {kFrontEndMode, GUEST_ADDRESS_OF(EnterMenuMemoryMode2), GUEST_ADDRESS_OF(RunFrontEndFlow), 0},
            {kMatchMode, kMatchModeStart, GUEST_ADDRESS_OF(EmptyTaskRoutine), 0},
            {-1, 0, 0, 0},
        };
        GuestPtr<flow::ModeTableEntry> table(flow::kModeTableAddress);
        for (size_t r = 0; r < std::size(rows); ++r) {
            table[int32_t(r)].modeId = rows[r].id;
            table[int32_t(r)].start = rows[r].start;
            table[int32_t(r)].update = rows[r].update;
            table[int32_t(r)].end = rows[r].end;
        }
        Store32(flow::kModeMemoryBaseAddress, 0x60000000);
        PlaceHubTables();
        PlaceStartMenu();
        flow::GetModeControl()->requestedMode = kStartMenuMode;
        flow::GetModeControl()->currentMode = 5;  // the title before it
        modeManager_ = framework::SpawnTask(root_, 0, 0, 0, 0, GUEST_ADDRESS_OF(flow::UpdateModeManager), 0);
        modeManager_->descriptor = framework::kGenericTaskDescriptorAddress;

        matchStart_.Invokes([this] {
            if (seen_.frame >= 0) return;
            seen_.frame = frame_;
            seen_.menuState = state()->menuState;
            seen_.returnState = state()->returnState;
            const flow::MatchConfiguration& c = *flow::GetMatchConfiguration();
            seen_.gameMode = flow::GetGameState()->gameMode;
            seen_.character0 = c.character0;
            seen_.variant0 = c.variant0;
            seen_.setup0 = c.setup0;
            seen_.character1 = c.character1;
            seen_.variant1 = c.variant1;
            seen_.setup1 = c.setup1;
            for (int i = 0; i < 2; ++i) {
                GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
                seen_.members[i] = f->progressTotal;
                for (int m = 0; m < 3; ++m) {
                    seen_.rosters[i][m] = f->teamMembers[m].character;
                    seen_.entries[i][m] = f->teamMembers[m].entry;
                }
            }
            seen_.hubCursor = frontend::MenuHubListAt(0)->cursor;
            const std::vector<int32_t> fades = Fades();
            seen_.fadeFrames = fades.empty() ? -1 : fades.back();
            seen_.hash = matchrun::StateHash({});
        });
    }
    ~FrontEndRun() override { zuk::input::ClearSources(); }

    // The hub's image data by role: its lists' class (the cursor's getter
    // and setter), its first list's table with one entry and the action
    // that entry starts: game mode 14 in the front-end mode.
    void PlaceHubTables() {
        available_.Returns(1);
        cursor_.Invokes([](GuestAddress l) { return int32_t(GuestPtr<frontend::MenuHubList>(l)->cursor); });
        setCursor_.Invokes([](GuestAddress l, int32_t c) { GuestPtr<frontend::MenuHubList>(l)->cursor = int16_t(c); });
        for (uint32_t k = 0; k < 5; ++k) Store32(image::kMenuHubListClass + 4 * k, 0);
        Store32(image::kMenuHubListClass + 8, kSetListCursor);
        Store32(image::kMenuHubListClass + 16, kListCursor);
        for (uint32_t i = 0; i < frontend::kMenuHubListCount; ++i)
            frontend::MenuHubListAt(i)->classWord = image::kMenuHubListClass;
        // Six entries (the list's count), the second the front end's.
        GuestPtr<frontend::MenuHubEntry> entries(image::kMenuHubTopTable);
        for (int32_t i = 0; i <= 6; ++i) {
            entries[i].text = i < 6 ? 0x0A000001u + uint32_t(i) : 0u;
            entries[i].action = i == 1 ? kFrontEndAction : kTitleAction;
            entries[i].available = kAvailable;
            entries[i].needsTwoPads = 0;
        }
        const GuestAddress actions = Alloc(sizeof(frontend::MenuHubAction) * (kTitleAction + 1));
        GuestPtr<frontend::MenuHubAction> a = GuestPtr<frontend::MenuHubAction>(actions) + kFrontEndAction;
        a->kind = 14;
        a->mode = kFrontEndMode;
        a->unlockSlot = -1;
        a[1].kind = 0;
        a[1].mode = 5;
        a[1].unlockSlot = -1;
        Store32(frontend::kMenuHubActionTableWord, actions);
        Store32(progress::kActiveUserIndexAddress, 0);
    }

    // The classes of the start menu's task and of its sign-in and rating
    // check jobs (the image's descriptors by role), the stand-ins' local
    // profile on user slot 0, the start menu's one entry (start the game),
    // and the job mode's end: as the mode's own (nothing), then a request for
    // the hub's mode.
    void PlaceStartMenu() {
        const struct {
            GuestAddress at, update, end;
        } classes[] = {
            {image::kStartMenuDescriptor, GUEST_ADDRESS_OF(frontend::UpdateStartMenuTask),
             GUEST_ADDRESS_OF(frontend::EndStartMenuTask)},
            {image::kSigninJobDescriptor, GUEST_ADDRESS_OF(progress::UpdateSigninJob),
             GUEST_ADDRESS_OF(progress::EndSigninJob)},
            {image::kRatingCheckDescriptor, GUEST_ADDRESS_OF(progress::UpdateRatingCheckJob),
             GUEST_ADDRESS_OF(progress::EndRatingCheckJob)},
        };
        for (const auto& c : classes) {
            GuestPtr<framework::TaskDescriptor> d(c.at);
            d->start = GUEST_ADDRESS_OF(EmptyTaskRoutine);
            d->update = c.update;
            d->end = c.end;
            d->hook = 0;
        }
        xapi::SetProfiles({"Player"});
        GuestPtr<frontend::StartMenuEntry> entry(image::kStartMenuEntryTable);
        entry[0].text = 0x0A000100;
        entry[0].action = 0;
        entry[1].text = 0;
        startMenuEnd_.Invokes([] {
            flow::EndSystemJobModeC();
            flow::SetRequestedMode(kHubMode);
        });
    }
    void TestBody() override {}
    // The fade length of each music volume change.
    std::vector<int32_t> Fades() const {
        std::vector<int32_t> out;
        for (const auto& c : volume_.calls()) out.push_back(std::get<2>(c));
        return out;
    }

    // The script: A pressed for one frame every kConfirmPeriod frames.
    MatchStart Run() {
        for (frame_ = 0; frame_ < kFrameLimit && seen_.frame < 0; ++frame_) {
            zuk::input::Gamepad g;
            if (frame_ % kConfirmPeriod == 0) g.buttons = zuk::input::kButtonA;
            // The pad's down is the game's 0x1000, the hub's next entry.
            if (frame_ == kHubMoveFrame) g.buttons = zuk::input::kDpadDown;
            pads_->SetGamepad(0, g);
            const int32_t mode = flow::GetModeControl()->currentMode;
            if (mode >= 0 && mode < 64) seen_.modes |= uint64_t(1) << mode;
            input::AdvanceFrameCounters();
            manager_->laterPass = 0;
            framework::RunTaskList(manager_);
            platform::PumpArchiveRequests();
            WaitForWorkerIdle();
            framework::Scheduler()->current = nullptr;
        }
        return seen_;
    }

    std::shared_ptr<zuk::input::ScriptedSource> pads_;
    GuestPtr<framework::TaskNode> modeManager_;
    guest::testing::FakeRoutine<void()> matchStart_{kMatchModeStart};
    guest::testing::FakeRoutine<int32_t()> available_{kAvailable};
    guest::testing::FakeRoutine<void()> startMenuEnd_{kStartMenuModeEnd};
    guest::testing::FakeRoutine<int32_t(GuestAddress)> cursor_{kListCursor};
    guest::testing::FakeRoutine<void(GuestAddress, int32_t)> setCursor_{kSetListCursor};
    MatchStart seen_;
    int frame_ = 0;
};

// Each run in a process of its own, so that each builds its guest memory
// afresh.
MatchStart RunOnce() {
    return guest::testing::RunInChildProcess<MatchStart>([] {
        FrontEndRun run;
        return run.Run();
    });
}

TEST(FrontEndRunTest, ScriptedPadsReachTheMatchStartAndTwoRunsHashAlike) {
    const MatchStart a = RunOnce();
    ASSERT_GE(a.frame, 0) << "no match start within " << kFrameLimit << " frames";
    // The start menu's job mode, the hub (its cursor moved onto the front
    // end's entry), the front-end mode, then mode 7.
    EXPECT_EQ(a.modes, (uint64_t(1) << 5) | (uint64_t(1) << kStartMenuMode) | (uint64_t(1) << kHubMode) |
                           (uint64_t(1) << kFrontEndMode) | (uint64_t(1) << kMatchMode));
    EXPECT_EQ(a.hubCursor, 1);
    EXPECT_EQ(a.menuState, kFlowMatchStarting);
    EXPECT_EQ(a.returnState, kFlowEntryMenu);
    EXPECT_EQ(a.gameMode, 14);
    // Side 0 character 7 with the new profile's item (none: 1), side 1 the
    // line-up of two with the first member's item; the variants are the
    // rosters' first members'.
    EXPECT_EQ(a.members[0], 1);
    EXPECT_EQ(a.rosters[0][0], 7);
    EXPECT_EQ(a.members[1], 2);
    EXPECT_EQ(a.rosters[1][0], 11);
    EXPECT_EQ(a.rosters[1][1], 12);
    EXPECT_EQ(a.rosters[1][2], -1);
    EXPECT_EQ(a.character0, 7);
    EXPECT_EQ(a.variant0, a.entries[0][0]);
    EXPECT_EQ(a.setup0, 1);
    EXPECT_EQ(a.character1, 11);
    EXPECT_EQ(a.variant1, a.entries[1][0]);
    EXPECT_EQ(a.setup1, 0x21);
    // The menu music fades out over the standard fade as the match starts.
    EXPECT_EQ(a.fadeFrames, kFadeFrames);
    const MatchStart b = RunOnce();
    EXPECT_EQ(b.frame, a.frame);
    EXPECT_EQ(b.hash, a.hash);
    EXPECT_NE(a.hash, 0u);
}

}  // namespace
}  // namespace game::frontend::testing
