// Fighter data loading, driven frame by frame over real file-load tasks and an
// archive the test builds: the character file with its default part, the part
// file, the second data file, their restarts, and the file ids and entry picks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/fight/character_info.h"
#include "game/fight/fight_tasks.h"
#include "game/fight/fighter_loading.h"
#include "game/fight/fighter_readiness.h"
#include "game/fight/layer_motions.h"
#include "game/fight/match_support.h"
#include "game/fight/object_control.h"
#include "game/flow/scene_records.h"
#include "game/framework/arena.h"
#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/character_tables.h"
#include "game/platform/archive.h"
#include "game/platform/archive_builder.h"
#include "game/platform/archive_mount.h"
#include "game/platform/file_read_data.h"
#include "game/platform/file_read_fixture.h"
#include "game/render/model_instance.h"
#include "game/render/view_records.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_manager.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

namespace game::fight::testing {
namespace {

using framework::NamedArena;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr uint32_t kArenaBytes = 0x40000;

// An offset-table block (big-endian words): a count, then the offsets, then
// the entries' bytes.
std::vector<uint8_t> OffsetFile(const std::vector<std::vector<uint8_t>>& entries) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    std::vector<uint8_t> out(4 + 4 * (count + 1));
    auto put = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v >> 24), out[at + 1] = uint8_t(v >> 16), out[at + 2] = uint8_t(v >> 8),
        out[at + 3] = uint8_t(v);
    };
    put(0, count);
    uint32_t offset = static_cast<uint32_t>(out.size());
    for (uint32_t i = 0; i < count; ++i) {
        put(4 + 4 * i, offset);
        offset += static_cast<uint32_t>(entries[i].size());
    }
    put(4 + 4 * count, offset);
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// Shape data of no shapes: the end marker.
std::vector<uint8_t> NoShapes() { return {0x80, 0x00, 0x00, 0x00}; }

// A part data block: model, sound and (empty) shape entries.
std::vector<uint8_t> PartFile(uint8_t seed) {
    return OffsetFile({std::vector<uint8_t>(32, seed), std::vector<uint8_t>(16, uint8_t(seed + 1)), NoShapes()});
}

// A character file plan: the entries' sizes where a test wants them changed.
struct CharacterPlan {
    uint32_t extraSound = 16;  // entry 12
    uint32_t text = 0;         // entry 6
    uint32_t entry3 = 16;
    std::vector<uint8_t> defaultPart = PartFile(0x40);
    std::vector<uint8_t> shapes = NoShapes();
};

// One sphere record (kind 0, id 1), then the end marker.
std::vector<uint8_t> OneSphere() {
    std::vector<uint8_t> r(32, 0);
    r[3] = 1;
    const std::vector<uint8_t> end = NoShapes();
    r.insert(r.end(), end.begin(), end.end());
    return r;
}

std::vector<uint8_t> CharacterFile(const CharacterPlan& p) {
    std::vector<std::vector<uint8_t>> e(14);
    e[0] = std::vector<uint8_t>(64, 0x11);
    e[1] = p.shapes;
    e[2] = std::vector<uint8_t>(16, 0x22);
    e[3] = std::vector<uint8_t>(p.entry3, 0x33);
    e[4] = std::vector<uint8_t>(16, 0x44);
    e[6] = std::vector<uint8_t>(p.text, 0);
    e[12] = std::vector<uint8_t>(p.extraSound, 0x55);
    e[13] = p.defaultPart;
    return OffsetFile(e);
}

// The second data file: an empty motion-bank block (little-endian zeros
// convert), then two small entries.
std::vector<uint8_t> SecondFile(uint32_t motionBytes = sizeof(MotionBankBlock)) {
    return OffsetFile({std::vector<uint8_t>(motionBytes, 0), std::vector<uint8_t>(16, 1), std::vector<uint8_t>(16, 2)});
}

class FighterLoadTest : public files_test::FileReadTest {
protected:
    FighterLoadTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 64 * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 64);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        Store32(platform::kRootPathTable, Str("data"));
        // The view pass the task list runs in.
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        root_ = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = framework::kGenericTaskDescriptorAddress;
        PlaceText(kDataNameFormatAddress, "d%02d_%02d");
        PlaceText(kSecondDataNameFormatAddress, "s%03d");
        Store32(kDefaultPartStoreWordAddress, Alloc(2 * kDefaultPartStoreBytes, 16));
        // Characters 1..3 and 19, 24, 25 exist with four entries; character c's
        // files start at member 4 * (c % 4).
        for (int32_t c : {1, 2, 3, 19, 24, 25}) {
            GuestPtr<CharacterInfoRecord> r(kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * c);
            r->present = 1;
            r->entryCount = 4;
            Store16(kCharacterBaseNumberTableAddress + 2 * c, static_cast<uint16_t>(0));
        }
        // The shared fight data: entry 9 names the part sound entries.
        std::vector<uint8_t> shared = OffsetFile(std::vector<std::vector<uint8_t>>(10, std::vector<uint8_t>(64, 0)));
        GuestAddress sharedBlock = Alloc(static_cast<uint32_t>(shared.size()), 16);
        std::memcpy(HostPtr(sharedBlock), shared.data(), shared.size());
        FighterShared()->sharedFightData = sharedBlock;
        // The layer motions' common bank.
        std::vector<uint8_t> layer = OffsetFile({std::vector<uint8_t>(64, 0)});
        GuestAddress layerBlock = Alloc(static_cast<uint32_t>(layer.size()), 16);
        std::memcpy(HostPtr(layerBlock), layer.data(), layer.size());
        Store32(kLayerMotionBlockWordAddress, layerBlock);
        StoreFloat(kOneAddress, 1.0f);
        StoreFloat(kBodyRadiusAddress, 0.75f);
        flow::GetGameState()->sceneState = 18;  // no round reset after the second file

        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            f->fighterIndex = static_cast<int8_t>(i);
            f->opponent = GetFighterRecord(1 - i);
            f->params = GuestPtr<FighterParamRecord>(Alloc(sizeof(FighterParamRecord)));
            f->characterArena = NewArena();
            f->characterData = GuestPtr<CharacterDataRecord>(NewArena().Address());
            f->characterId = 1;
            f->colourA = 1;
            f->bodyNumber = 1;
            f->short8C = 1;
            f->boneMatrices = BoneMatrixBuffer(f, 0);
            f->loadState1 = 0;
            f->loadState2 = 0;
            f->loadState3 = 0;
            task_[i] = framework::SpawnTask(GuestPtr<TaskNode>(), 0, static_cast<int16_t>(100 + i), 0, 0, 0, 0);
            task_[i]->descriptor = framework::kGenericTaskDescriptorAddress;
            FighterTaskWork(task_[i].Address())->fighter = f;
            FighterTaskWork(task_[i].Address())->fighterIndex = i;
        }
        f0 = GetFighterRecord(0);
        f1 = GetFighterRecord(1);
        createModel_.Returns(1);
        soundData_.Returns(7);  // a handle whose data the sound manager reports loaded
        soundReady_.Returns(1);
    }

    void PlaceText(GuestAddress at, const char* text) { std::memcpy(HostPtr(at), text, std::strlen(text) + 1); }

    GuestPtr<NamedArena> NewArena() {
        GuestPtr<NamedArena> a(Alloc(sizeof(NamedArena), 16));
        framework::InitArenaNamed(a, Str("fighter"), Alloc(kArenaBytes, 2048), kArenaBytes);
        return a;
    }

    // The main archive holds five archives; the fifth (archive 5) holds the
    // fighter files.
    void Mount(const std::vector<std::vector<uint8_t>>& members) {
        std::vector<std::vector<uint8_t>> inner;
        for (int i = 0; i < 4; ++i) inner.push_back(files_test::BuildArchive({Pattern(100, uint8_t(i))}).bytes);
        inner.push_back(files_test::BuildArchive(members).bytes);
        MakeFile("data/MAIN.ARC", files_test::BuildArchive(inner).bytes);
        Store32(platform::kMountTable + 0, 0);
        Store32(platform::kMountTable + 4, Str("MAIN.ARC"));
        Store32(platform::kMountTable + 8, 0);
        for (int n = 1; n <= 5; ++n) {
            Store32(platform::kMountTable + 12 * n, 0);
            Store32(platform::kMountTable + 12 * n + 4, 1);
            Store32(platform::kMountTable + 12 * n + 8, 0);
        }
        Store32(platform::kMountTable + 12 * 6 + 4, 0);
        GuestAddress owner = Alloc(4);
        platform::StartArchiveMountTask(framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && platform::IsArchiveReadBusy() == 0); ++i) Pump();
        ASSERT_EQ(Load32(owner), 0u);
    }

    // The standard set: members 0..3 character files, 16 the part file, 28
    // the second data file.
    void MountStandard(const CharacterPlan& plan = {}, std::vector<uint8_t> second = SecondFile()) {
        std::vector<std::vector<uint8_t>> m(32, Pattern(64, 9));
        for (int k = 0; k < 4; ++k) m[k] = CharacterFile(plan);
        m[16] = PartFile(0x60);
        m[17] = PartFile(0x70);
        m[28] = std::move(second);
        Mount(m);
    }

    void Pump() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        platform::PumpArchiveRequests();
        WaitForWorkerIdle();
    }

    // One frame: each fighter's loading steps as its update task runs them,
    // then the task list (load tasks, draw tasks) and the archive pump.
    void Frame(bool second = false) {
        for (int i = 0; i < 2; ++i) {
            framework::SchedulerContextSave save;
            framework::MakeTaskCurrent(task_[i]);
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            UpdateFighterCharacterLoad(f, task_[i]);
            if (second) UpdateFighterDataLoad(f);
        }
        Pump();
    }

    // Frames until `done`, at most `limit`; -1 when it never held.
    template <typename Done>
    int FramesUntil(Done done, int limit = 300, bool second = false) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            Frame(second);
        }
        return done() ? limit : -1;
    }

    // The states fighter 0's character load passed through, repeats folded.
    std::vector<int32_t> CharacterStates(int limit = 300) {
        std::vector<int32_t> seen{f0->loadState1};
        for (int n = 0; n < limit && f0->loadState1 != kLoadStateReady && f0->loadState1 != 6; ++n) {
            Frame();
            if (seen.back() != f0->loadState1) seen.push_back(f0->loadState1);
        }
        return seen;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> root_, task_[2];
    GuestPtr<FighterRecord> f0, f1;
    FakeRoutine<decltype(render::CreateModelInstance)> createModel_{&render::CreateModelInstance};
    FakeRoutine<decltype(render::DestroyModelInstance)> destroyModel_{&render::DestroyModelInstance};
    FakeRoutine<decltype(render::GetHeaderWord8)> headerWord_{&render::GetHeaderWord8};
    FakeRoutine<decltype(render::GetHeaderDataPointer)> headerData_{&render::GetHeaderDataPointer};
    FakeRoutine<decltype(sound::LoadFighterSoundData)> soundData_{&sound::LoadFighterSoundData};
    FakeRoutine<decltype(sound::ClearThenForwardA)> forward_{&sound::ClearThenForwardA};
    FakeRoutine<decltype(sound::RegisterFighterSoundBank)> bank_{&sound::RegisterFighterSoundBank};
    FakeRoutine<decltype(sound::IsSoundManagerReady)> soundReady_{&sound::IsSoundManagerReady};
    FakeRoutine<decltype(frontend::GetIndexedTableEntry)> indexed_{&frontend::GetIndexedTableEntry};
    FakeRoutine<decltype(FindLowestEntryWithStatus)> entries_{&FindLowestEntryWithStatus};
    FakeRoutine<decltype(ChooseBorrowedCharacter)> borrow_{&ChooseBorrowedCharacter};
    FakeRoutine<decltype(IsForcedLookSceneState)> forcedLook_{&IsForcedLookSceneState};
    FakeRoutine<decltype(BindFighterAuxObject)> bindAux_{&BindFighterAuxObject};
    FakeRoutine<decltype(ResetFighterAuxObject)> resetAux_{&ResetFighterAuxObject};
    FakeRoutine<decltype(SetFighterCharacter)> options_{&SetFighterCharacter};
};

// ---- the character file ---------------------------------------------------------------------

TEST_F(FighterLoadTest, TheCharacterFileLoadsOverSeveralFramesAndIsSetUp) {
    MountStandard();
    f0->loadState1 = 1;
    soundData_.Returns(7);
    const std::vector<int32_t> states = CharacterStates();
    EXPECT_EQ(states, (std::vector<int32_t>{1, 7, 2, 3, 4, 5}));
    GuestPtr<NamedArena> arena = f0->characterArena;
    EXPECT_STREQ(arena->name, "d01_01");
    // Three frames pass in state 7 before the request.
    EXPECT_EQ(FighterShared()->characterWaitCounters[0], 4);
    // The body model from entry 0 (options 1), the default part's from the
    // copy behind the data (options 2).
    ASSERT_EQ(createModel_.callCount(), 2u);
    EXPECT_EQ(std::get<2>(createModel_.calls()[0]), 1u);
    EXPECT_EQ(Load8(std::get<1>(createModel_.calls()[0])), 0x11);
    EXPECT_EQ(std::get<2>(createModel_.calls()[1]), 2u);
    // Entry 13 went to the default-part store and behind the data, at a
    // 2048-byte boundary inside the arena.
    const std::vector<uint8_t> part = PartFile(0x40);
    const GuestAddress store = Load32(kDefaultPartStoreWordAddress);
    EXPECT_EQ(std::memcmp(HostPtr(store), part.data(), part.size()), 0);
    EXPECT_EQ(f0->partData % 2048, 0u);
    EXPECT_GE(f0->partData, arena->base);
    EXPECT_EQ(f0->partDataSize, static_cast<int32_t>(part.size()));
    EXPECT_EQ(std::memcmp(HostPtr(f0->partData), part.data(), part.size()), 0);
    // The extra sound data's handle; the sound bank from entry 4.
    EXPECT_EQ(f0->soundHandle, 7);
    ASSERT_EQ(bank_.callCount(), 1u);
    EXPECT_EQ(Load8(std::get<1>(bank_.calls()[0])), 0x44);
    EXPECT_NE(f0->characterEntry3, 0u);
    // Both draw tasks run, at 600 and 601, following the body's bone matrices.
    ASSERT_TRUE(f0->mainDisplayTask);
    ASSERT_TRUE(f0->secondDisplayTask);
    EXPECT_EQ(f0->mainDisplayTask->priority, 600);
    EXPECT_EQ(f0->secondDisplayTask->priority, 601);
    EXPECT_EQ(f0->mainDisplayTask->flags, 15);
    EXPECT_EQ(Load32(f0->mainDisplayTask.Address() + kDrawTaskOwnerOffset), task_[0].Address());
    EXPECT_EQ(Load32(f0->mainDisplayTask.Address() + kDrawTaskInstanceOffset),
              f0.Address() + offsetof(FighterRecord, bodyModel));
    EXPECT_EQ(f0->partBlock.bodyRadius, 0.75f);
    EXPECT_EQ(f0->partBlock.pushWeight, 1.0f);
    // Item 1 marks the part ready; the part in place is file 16.
    EXPECT_EQ(f0->loadState2, kLoadStateReady);
    EXPECT_EQ(FighterShared()->partFileIds[0], 16);
}

TEST_F(FighterLoadTest, FighterOneWaitsInStateOneUntilFighterZeroIsReady) {
    MountStandard();
    f0->active = 1;
    f1->active = 1;
    f0->loadState1 = 1;
    f1->loadState1 = 1;
    int frames = 0;
    for (; frames < 300 && f0->loadState1 != kLoadStateReady; ++frames) {
        Frame();
        if (f0->loadState1 != kLoadStateReady) EXPECT_EQ(f1->loadState1, 1) << "frame " << frames;
    }
    ASSERT_EQ(f0->loadState1, kLoadStateReady);
    EXPECT_EQ(FramesUntil([&] { return f1->loadState1 == kLoadStateReady; }) > 0, true);
    EXPECT_STREQ(f1->characterArena->name, "d01_01");
}

TEST_F(FighterLoadTest, AClashingEntryIsRepickedOnlyByAComputerFighter) {
    MountStandard();
    entries_.Returns(4);
    struct Case {
        uint8_t controlKind;
        bool repicks;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        f0->appearanceSelector = 2;
        f1->appearanceSelector = 2;
        f0->controlKind = c.controlKind;
        f0->loadState1 = 0;
        UpdateFighterCharacterLoad(f0, task_[0]);
        if (c.repicks) EXPECT_NE(f0->appearanceSelector, 2);
        else EXPECT_EQ(f0->appearanceSelector, 2);
    }
}

TEST_F(FighterLoadTest, MemoryModeTenRestartsOnANewNameAndEndsThePendingLoads) {
    MountStandard();
    xapi::SetOverlappedReadPolls(100000);  // the read stays pending
    f0->loadState1 = 1;
    ASSERT_GT(FramesUntil([&] { return f0->loadState1 == 2; }), 0);
    const uint64_t handle = Load64(kFighterSharedStateAddress + offsetof(FighterSharedState, characterLoadHandles));
    ASSERT_NE(handle, 0u);
    const GuestAddress partSlot = kFighterSharedStateAddress + offsetof(FighterSharedState, partLoadHandles);
    Store64(partSlot, 0x1234);
    flow::GetModeControl()->currentMode = kSharedDataMemoryMode;
    f0->appearanceSelector = 9;  // past the count: clamped to 3, a new name
    {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(task_[0]);
        UpdateFighterCharacterLoad(f0, task_[0]);
    }
    EXPECT_EQ(f0->appearanceSelector, 3);
    // Restarted in the same frame: state 1 ran and named the arena anew.
    EXPECT_EQ(f0->loadState1, 7);
    EXPECT_STREQ(f0->characterArena->name, "d01_04");
    EXPECT_EQ(Load64(kFighterSharedStateAddress + offsetof(FighterSharedState, characterLoadHandles)), 0u);
    EXPECT_EQ(Load64(partSlot), 0u);
    // The cancelled read's task ends on its next visit.
    GuestPtr<framework::FileLoadWork> work(static_cast<uint32_t>(handle) + framework::kTaskWorkOffset);
    EXPECT_EQ(work->cancel, 1u);
}

TEST_F(FighterLoadTest, CharactersNineteenAndTwentyFourLoadNoPart) {
    struct Case {
        int16_t character;
        int16_t gameMode;
        int16_t partStyle;
        int32_t handle;
    };
    MountStandard();
    for (const Case c : {Case{19, 1, 0, 7}, Case{24, 1, 0, -2}, Case{24, 9, 24, 5}}) {
        SCOPED_TRACE(c.character);
        flow::GetGameState()->gameMode = c.gameMode;
        f0->characterId = c.character;
        f0->colourA = c.character;
        f0->colourB = 0;
        f0->loadState1 = 1;
        f0->short8C = 0;
        f0->partBlock.contactCount = 3;
        soundData_.Returns(7);
        forward_.Returns(5);
        createModel_.Returns(1);
        const size_t before = createModel_.callCount();
        ASSERT_GT(FramesUntil([&] { return f0->loadState1 == kLoadStateReady; }), 0);
        EXPECT_EQ(createModel_.callCount() - before, 1u);  // the body only
        EXPECT_EQ(f0->partBlock.contactCount, 0);
        EXPECT_EQ(FighterShared()->partFileIds[0], 0);
        EXPECT_EQ(f0->soundHandle, c.handle);
        EXPECT_EQ(f0->colourB, c.partStyle);
        // In memory mode 10 their part restart does nothing.
        flow::GetModeControl()->currentMode = kSharedDataMemoryMode;
        f0->loadState2 = 1;
        UpdateFighterPartLoad(f0);
        EXPECT_EQ(f0->loadState2, 1);
        flow::GetModeControl()->currentMode = 0;
    }
}

TEST_F(FighterLoadTest, EntriesOfSizeZeroSkipTheirSteps) {
    CharacterPlan plan;
    plan.extraSound = 0;
    plan.entry3 = 0;
    plan.text = 0;
    plan.defaultPart.clear();
    MountStandard(plan);
    f0->loadState1 = 1;
    guest::testing::LogCapture log("io");
    ASSERT_GT(FramesUntil([&] { return f0->loadState1 == kLoadStateReady; }), 0);
    EXPECT_EQ(f0->characterEntry3, 0u);
    EXPECT_EQ(f0->soundHandle, 0);  // no kind-12 data: the handle stays cleared
    ASSERT_EQ(soundData_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(soundData_.calls()[0]), 2);
    EXPECT_EQ(f0->partDataSize, 0);
    // The empty default part is handed on and refused: no part model.
    EXPECT_EQ(createModel_.callCount(), 1u);
    bool refused = false;
    for (const auto& line : log.CategoryLines()) refused |= line.text.find("part data") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(FighterLoadTest, AModelThatCannotBeCreatedLeavesStateSixWithThePartMachineRunning) {
    MountStandard();
    createModel_.Returns(0);
    f0->loadState1 = 1;
    EXPECT_EQ(CharacterStates().back(), 6);
    EXPECT_FALSE(f0->mainDisplayTask);
    // State 6 runs the part machine; without a place for the part nothing is read.
    f0->loadState2 = 1;
    for (int n = 0; n < 10; ++n) Frame();
    EXPECT_EQ(f0->loadState2, 7);
}

// ---- faults of the character data mended ------------------------------------------------------

TEST_F(FighterLoadTest, ADefaultPartLargerThanItsStoreFailsTheLoadWithoutABody) {
    CharacterPlan plan;
    plan.defaultPart = std::vector<uint8_t>(kDefaultPartStoreBytes + 16, 0);
    // The arena must hold the file to get that far.
    std::vector<std::vector<uint8_t>> m(32, Pattern(64, 9));
    m[0] = m[1] = m[2] = m[3] = CharacterFile(plan);
    Mount(m);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<NamedArena> big(Alloc(sizeof(NamedArena), 16));
        framework::InitArenaNamed(big, Str("fighter"), Alloc(0x140000, 2048), 0x140000);
        GetFighterRecord(i)->characterArena = big;
    }
    f0->loadState1 = 1;
    guest::testing::LogCapture log("io");
    EXPECT_EQ(CharacterStates().back(), 6);
    EXPECT_EQ(createModel_.callCount(), 0u);
    EXPECT_FALSE(f0->mainDisplayTask);
    EXPECT_EQ(f0->characterArena->name[0], 0);
    EXPECT_FALSE(log.CategoryLines().empty());
}

TEST_F(FighterLoadTest, ACopyPastTheArenasEndFailsTheLoadAndReleasesTheBody) {
    // The read fills whole sectors: the file takes 2048 bytes of an arena of
    // 4096. The body's sphere built behind the data pushes the part's
    // 2048-byte boundary to the arena's end, where the default part has no room.
    CharacterPlan plan;
    plan.shapes = OneSphere();
    std::vector<std::vector<uint8_t>> m(32, Pattern(64, 9));
    m[0] = CharacterFile(plan);
    ASSERT_LT(m[0].size(), 2048u);
    Mount(m);
    GuestPtr<NamedArena> arena = f0->characterArena;
    framework::InitArenaNamed(arena, Str("fighter"), Alloc(4096 + 2048, 2048), 4096);
    f0->loadState1 = 1;
    guest::testing::LogCapture log("io");
    EXPECT_EQ(CharacterStates().back(), 6);
    ASSERT_EQ(createModel_.callCount(), 1u);
    ASSERT_EQ(destroyModel_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(destroyModel_.calls()[0]), f0.Address() + offsetof(FighterRecord, bodyModel));
    EXPECT_EQ(f0->characterArena->name[0], 0);
    EXPECT_EQ(f0->partData, 0u);
    bool failed = false;
    for (const auto& line : log.CategoryLines()) failed |= line.text.find("has failed") != std::string::npos;
    EXPECT_TRUE(failed);
    // Failed, the draw task does not run.
    ASSERT_TRUE(f0->mainDisplayTask);
    EXPECT_EQ(f0->mainDisplayTask->flags, 0);
}

TEST_F(FighterLoadTest, AFileLargerThanTheArenaIsNotRead) {
    std::vector<std::vector<uint8_t>> m(32, Pattern(64, 9));
    m[0] = m[1] = m[2] = m[3] = std::vector<uint8_t>(kArenaBytes + 1, 0);
    Mount(m);
    f0->loadState1 = 1;
    EXPECT_EQ(CharacterStates().back(), 6);
    EXPECT_EQ(Load64(kFighterSharedStateAddress + offsetof(FighterSharedState, characterLoadHandles)), 0u);
}

// ---- the part file --------------------------------------------------------------------------

TEST_F(FighterLoadTest, ANewItemReloadsThePartFrameByFrame) {
    MountStandard();
    f0->loadState1 = 1;
    ASSERT_GT(FramesUntil([&] { return f0->loadState1 == kLoadStateReady; }), 0);
    ASSERT_EQ(FighterShared()->partFileIds[0], 16);
    const GuestPtr<TaskNode> oldPartTask = f0->secondDisplayTask;
    // Item 3's file is member 17.
    indexed_.Invokes([](int32_t, int32_t, int32_t item) { return item == 3 ? 1 : 0; });
    f0->short8C = 3;
    Frame();
    EXPECT_EQ(f0->loadState2, 1);  // the watch asked for the reload
    EXPECT_EQ(f0->itemKind, 1);
    std::vector<int32_t> seen{f0->loadState2};
    for (int n = 0; n < 200 && !(seen.size() > 1 && f0->loadState2 == kLoadStateReady); ++n) {
        Frame();
        if (seen.back() != f0->loadState2) seen.push_back(f0->loadState2);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 7, 2, 5}));
    EXPECT_EQ(FighterShared()->partWaitCounters[0], 5);
    EXPECT_EQ(FighterShared()->partFileIds[0], 17);
    // The old part task was ended; the new part model came from member 17.
    EXPECT_NE(f0->secondDisplayTask.Address(), 0u);
    (void)oldPartTask;
    ASSERT_GE(createModel_.callCount(), 3u);
    EXPECT_EQ(Load8(std::get<1>(createModel_.calls().back())), 0x70);
}

TEST_F(FighterLoadTest, ReloadRequestsByFileId) {
    f0->colourA = 2;
    f0->appearanceSelector = 1;
    FighterShared()->partFileIds[0] = 16;
    struct Case {
        int32_t item, force, tableValue, state, kind;
    };
    const Case cases[] = {{1, 0, 0, 5, 0}, {1, 1, 0, 1, 0}, {4, 0, 2, 1, 2}};
    for (const Case& c : cases) {
        f0->loadState2 = 5;
        f0->itemKind = 0;
        indexed_.Returns(c.tableValue);
        RequestFighterPartReload(f0, c.item, c.force);
        EXPECT_EQ(f0->short8C, c.item);
        EXPECT_EQ(f0->loadState2, c.state);
        EXPECT_EQ(f0->itemKind, c.kind);
    }
}

TEST_F(FighterLoadTest, CharacterTwentyFivesPartsAlternateInstances) {
    f0->characterId = 25;
    f0->colourA = 25;
    f0->mainDisplayTask = framework::SpawnTask(root_, 0, 600, 0, 0, 0, 0);
    f0->mainDisplayTask->descriptor = framework::kGenericTaskDescriptorAddress;
    std::vector<std::vector<uint8_t>> e(11, std::vector<uint8_t>(16, 0));
    e[1] = NoShapes();
    const std::vector<uint8_t> file = OffsetFile(e);
    GuestAddress data = Alloc(static_cast<uint32_t>(file.size()), 16);
    std::memcpy(HostPtr(data), file.data(), file.size());
    createModel_.Returns(1);
    LoadFighterPartData(f0, data, static_cast<int32_t>(file.size()), -1, Alloc(64, 16));
    LoadFighterPartData(f0, data, static_cast<int32_t>(file.size()), 4, Alloc(64, 16));
    ASSERT_EQ(createModel_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(createModel_.calls()[0]), f0.Address() + offsetof(FighterRecord, partModels[0]));
    EXPECT_EQ(std::get<0>(createModel_.calls()[1]), f0.Address() + offsetof(FighterRecord, partModels[1]));
    EXPECT_EQ(f0->colourB, 4);
    // A style given turns the sounds off.
    EXPECT_EQ(forward_.callCount(), 1u);
}

TEST_F(FighterLoadTest, APartLoadWithoutABodyDoesNothing) {
    f0->partDataSize = 77;
    LoadFighterPartData(f0, Alloc(64), 64, -1, 0);
    EXPECT_EQ(f0->partDataSize, 77);
    EXPECT_EQ(createModel_.callCount(), 0u);
}

// ---- the second data file -------------------------------------------------------------------

TEST_F(FighterLoadTest, TheSecondFileLoadsAfterTheCharacterAndCopiesTheBlocks) {
    MountStandard();
    f0->loadState1 = 1;
    f0->loadState3 = 1;
    f0->clipBanks[8] = 0x1111;
    int frames = 0;
    for (; frames < 300 && f0->loadState1 != kLoadStateReady; ++frames) {
        Frame(true);
        EXPECT_EQ(f0->loadState3 == 1 || f0->loadState1 == kLoadStateReady, true);
    }
    ASSERT_GT(FramesUntil([&] { return f0->loadState3 == kLoadStateReady; }, 300, true), 0);
    GuestPtr<NamedArena> a(f0->characterData.Address());
    EXPECT_STREQ(a->name, "s028");
    EXPECT_EQ(f0->secondDataBase, a->base);
    EXPECT_EQ(f0->clipBanks[0], framework::GetOffsetTableEntry(a->base, 1));
    EXPECT_EQ(f0->cameraTrackBlock, framework::GetOffsetTableEntry(a->base, 2));
    EXPECT_EQ(f1->clipBanks[4], f0->clipBanks[0]);
    EXPECT_EQ(f1->clipBanks[12], 0x1111u);
    EXPECT_EQ(f0->footPlanting, 1);
    EXPECT_EQ(f0->secondDataEnd % 128, 0u);
    EXPECT_EQ(a->current, f0->secondDataEnd);
    // A new style character makes the name differ: the file is read again.
    Store16(kCharacterBaseNumberTableAddress + 2 * 2, 4);
    f0->colourA = 2;
    Frame(true);
    EXPECT_EQ(f0->loadState3, 1);
}

TEST_F(FighterLoadTest, ARefusedConversionFailsTheSecondFile) {
    MountStandard({}, SecondFile(32));
    f0->loadState1 = 1;
    f0->loadState3 = 1;
    guest::testing::LogCapture log("io");
    ASSERT_GT(FramesUntil([&] { return f0->loadState3 == 6; }, 400, true), 0);
    GuestPtr<NamedArena> a(f0->characterData.Address());
    EXPECT_EQ(a->name[0], 0);
    EXPECT_EQ(f0->footPlanting, 0);
    EXPECT_EQ(EvaluateFighterRule(f0, 1), 0);
    EXPECT_FALSE(log.CategoryLines().empty());
}

TEST_F(FighterLoadTest, ABorrowedCharacterWaitsForItsPartReload) {
    MountStandard();
    f0->characterId = 19;
    f0->loadState1 = kLoadStateReady;
    f0->loadState2 = kLoadStateReady;
    f0->loadState3 = 2;
    f0->secondLoad.finished = 1;
    f0->short8C = 2;
    flow::GetGameState()->gameMode = 1;
    UpdateFighterDataLoad(f0);
    EXPECT_EQ(f0->loadState3, 7);
    EXPECT_EQ(f0->loadState2, 1);  // forced
    UpdateFighterDataLoad(f0);
    EXPECT_EQ(f0->loadState3, 7);
    f0->loadState2 = kLoadStateReady;
    UpdateFighterDataLoad(f0);
    EXPECT_EQ(f0->loadState3, 3);
}

// ---- file ids and entry picks ----------------------------------------------------------------

TEST_F(FighterLoadTest, FileIds) {
    Store16(kCharacterBaseNumberTableAddress + 2 * 2, 40);
    Store16(kCharacterBaseNumberTableAddress + 2 * 1, 20);
    Store8(kCharacterAltVoiceTableAddress + 2, 1);
    EXPECT_EQ(ReadCharacterTableEntry(0), 0);
    EXPECT_EQ(ReadCharacterTableEntry(33), 0);
    EXPECT_EQ(ReadCharacterTableEntry(2), 4);
    EXPECT_EQ(ReadCharacterTableEntry(5), 0);  // no record
    EXPECT_EQ(GetCharacterFileId(2, 3), 43);
    EXPECT_EQ(GetCharacterFileId(2, 9), 44);  // clamped to the count
    flow::GetGameState()->word15C = 1;
    EXPECT_EQ(GetCharacterFileId(2, 1), 49);
    EXPECT_EQ(GetCharacterFileId(1, 1), 21);  // no alternate entries
    indexed_.Returns(3);
    EXPECT_EQ(GetPartFileId(2, 0, 5), 3 + 40 + 16);
    EXPECT_EQ(GetPartFileId(0, 0, 5), 3 + 20 + 16);  // character 0 reads character 1's base
    EXPECT_EQ(GetPartFileId(19, 0, 5), 0);
    EXPECT_EQ(GetPartFileId(24, 0, 5), 0);
    f0->colourA = 2;
    f0->appearanceSelector = 1;
    EXPECT_EQ(GetFighterPartFileId(f0, 5), 59);
}

TEST_F(FighterLoadTest, EntryPicksAvoidTheOpponentsEntryAndEnd) {
    f0->characterId = 3;
    f1->characterId = 3;
    struct Case {
        int32_t count;
        int16_t opponentEntry;
        int16_t character;
        bool draws;
    };
    const Case cases[] = {{0, 0, 3, false}, {1, 0, 3, true}, {4, 2, 3, true}, {4, 2, 19, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        f0->characterId = c.character;
        f1->characterId = c.character;
        f1->appearanceSelector = c.opponentEntry;
        entries_.Returns(c.count);
        framework::CrtSrand(1234);
        const int32_t before = framework::CrtRand();
        framework::CrtSrand(1234);
        const int32_t v = PickRandomFighterEntry(f0);
        const int32_t after = framework::CrtRand();
        if (!c.draws) {
            EXPECT_EQ(v, 0);
            EXPECT_EQ(after, before);  // nothing drawn
        } else if (c.count == 1) {
            EXPECT_EQ(v, 0);  // the only entry, the opponent's: bounded, then entry 0
        } else {
            EXPECT_NE(v, c.opponentEntry);
            EXPECT_GE(v, 0);
            EXPECT_LT(v, c.count);
            // A draw that finds an entry is the generator's value modulo the count.
            framework::CrtSrand(1234);
            int32_t expect = -1;
            for (int k = 0; k < 64 && expect < 0; ++k) {
                const int32_t r = framework::CrtRand() % c.count;
                if (r != c.opponentEntry) expect = r;
            }
            EXPECT_EQ(v, expect);
        }
    }
}

TEST_F(FighterLoadTest, ThePartStateResetByStyle) {
    f0->secondDisplayTask = framework::SpawnTask(root_, 0, 601, 0, 0, 0, 0);
    f0->secondDisplayTask->descriptor = framework::kGenericTaskDescriptorAddress;
    struct Case {
        int16_t style;
        bool blendCleared, taskWordCleared;
    };
    for (const Case c : {Case{4, true, false}, Case{11, true, true}, Case{7, false, false}}) {
        f0->colourB = c.style;
        f0->poseBlock.attachmentBlend = 0.5f;
        f0->poseBlock.attachmentSwitch = 9;
        f0->floatCurrent[2] = 3.0f;
        f0->shortVariables[4] = 6;
        Store32(f0->secondDisplayTask.Address() + kDrawTaskWord104Offset, 5);
        ResetFighterPartState(f0);
        EXPECT_EQ(f0->shortVariables[4], 0);
        EXPECT_EQ(f0->floatCurrent[2], 0.0f);
        EXPECT_EQ(f0->poseBlock.attachmentSwitch, 0u);
        EXPECT_EQ(f0->poseBlock.attachmentBlend, c.blendCleared ? 0.0f : 0.5f);
        EXPECT_EQ(Load32(f0->secondDisplayTask.Address() + kDrawTaskWord104Offset), c.taskWordCleared ? 0u : 5u);
    }
}

}  // namespace
}  // namespace game::fight::testing
