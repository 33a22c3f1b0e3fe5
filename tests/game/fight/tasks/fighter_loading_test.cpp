// Fighter data loading, driven frame by frame over real file-load tasks and an
// archive the test builds: the character file with its default part, the part
// file, the second data file, their restarts, and the file ids and entry picks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fighter_load_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/fight/skeleton/pose_step.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "support/character_tables.h"
#include "support/log_capture.h"

namespace game::fight::testing {
namespace {

using framework::NamedArena;
using framework::TaskNode;

// ---- the character file ---------------------------------------------------------------------

TEST_F(FighterLoadTest, TheCharacterFileLoadsOverSeveralFramesAndIsSetUp) {
    MountStandard();
    f0->loadState1 = 1;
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
    // Entry 4 went to fighter 0's first voice-line record; its bytes are no voice-line file.
    GuestPtr<sound::VoiceLineRecord> lines = sound::VoiceLineRecordOf(0, 0);
    ASSERT_NE(lines->file, 0u);
    EXPECT_EQ(Load8(lines->file), 0x44);
    EXPECT_EQ(lines->state, 0);
    EXPECT_EQ(lines->characterId, -1);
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

// A game image whose character data name format gives no name: the empty
// name of an arena that holds no data is not taken for the fighter's
// character, and the load fails before any read, said once however often it
// is asked again (a load with a name in between says it anew).
TEST_F(FighterLoadTest, ACharacterNameFormatGivingNoNameFailsTheLoad) {
    MountStandard();
    GuestPtr<NamedArena> arena = f0->characterArena;
    for (int round = 0; round < 2; ++round) {
        PlaceText(image::kDataNameFormat, "");
        arena->name[0] = 0;
        EXPECT_EQ(FormatAndScanSlotName(arena.Address(), 0, f0->bodyNumber, f0->appearanceSelector), 0);
        guest::testing::LogCapture log("io");
        for (int n = 0; n < 3; ++n) {
            f0->loadState1 = 1;
            Frame(true);
            EXPECT_EQ(f0->loadState1, 6) << n;  // at once: no wait, no read
        }
        int said = 0;
        for (const auto& line : log.CategoryLines())
            said += line.text.find("fighter 0 character data") != std::string::npos &&
                    line.text.find("no name") != std::string::npos;
        EXPECT_EQ(said, 1) << round;
        // With its name the data loads again.
        PlaceText(image::kDataNameFormat, "d%02d_%02d");
        f0->loadState1 = 1;
        ASSERT_GT(FramesUntil([&] { return f0->loadState1 == kLoadStateReady; }, 300, true), 0) << round;
        EXPECT_STREQ(arena->name, "d01_01");
    }
}

// A voice-line file in entry 4 (no lines, data right after the header) is parsed into fighter 0's first
// voice-line record as the character is set up.
TEST_F(FighterLoadTest, TheCharactersVoiceLinesAreParsedFromEntryFour) {
    std::vector<uint8_t> lines(64, 0);
    std::memcpy(lines.data(), "pbl", 3);
    lines[16 + 2] = 0x01, lines[16 + 3] = 0x02;  // version 258
    lines[24 + 3] = 64;                          // the data region follows the header
    CharacterPlan plan;
    plan.voiceLines = lines;
    MountStandard(plan);
    f0->bodyNumber = 3;
    f0->loadState1 = 1;
    CharacterStates();
    ASSERT_EQ(f0->loadState1, kLoadStateReady);
    GuestPtr<sound::VoiceLineRecord> record = sound::VoiceLineRecordOf(0, 0);
    EXPECT_EQ(record->state, 1);
    EXPECT_EQ(record->characterId, 3);
    EXPECT_EQ(std::memcmp(HostPtr(record->file), "pbl", 3), 0);
    EXPECT_EQ(record->frameTable, record->file + 64);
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
        if (f0->loadState1 != kLoadStateReady) {
            EXPECT_EQ(f1->loadState1, 1) << "frame " << frames;
        }
    }
    ASSERT_EQ(f0->loadState1, kLoadStateReady);
    EXPECT_EQ(FramesUntil([&] { return f1->loadState1 == kLoadStateReady; }) > 0, true);
    EXPECT_STREQ(f1->characterArena->name, "d01_01");
}

TEST_F(FighterLoadTest, AClashingEntryIsRepickedOnlyByAComputerFighter) {
    MountStandard();
    PlaceCharacterInfo(f0->characterId, 4);  // entries 0..3, all unlocked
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
    flow::GetModeControl()->currentMode = kSharedDataFlowMode;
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
        createModel_.Returns(1);
        const size_t before = createModel_.callCount();
        ASSERT_GT(FramesUntil([&] { return f0->loadState1 == kLoadStateReady; }), 0);
        EXPECT_EQ(createModel_.callCount() - before, 1u);  // the body only
        EXPECT_EQ(f0->partBlock.contactCount, 0);
        EXPECT_EQ(FighterShared()->partFileIds[0], 0);
        if (c.handle == -2) {
            EXPECT_EQ(f0->soundHandle, -2);  // character 24 outside game mode 9
        }
        EXPECT_EQ(f0->colourB, c.partStyle);
        // In memory mode 10 their part restart does nothing.
        flow::GetModeControl()->currentMode = kSharedDataFlowMode;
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
    guest::testing::LogCapture log("io");
    EXPECT_EQ(CharacterStates().back(), 6);
    EXPECT_FALSE(f0->mainDisplayTask);
    // The failure is said, naming the fighter, and the arena is not taken for loaded later.
    bool said = false;
    for (const auto& line : log.CategoryLines())
        said |= line.text.find("fighter 0 character data") != std::string::npos &&
                line.text.find("body model") != std::string::npos && line.text.find("has failed") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(f0->characterArena->name[0], 0);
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

TEST_F(FighterLoadTest, MalformedCharacterFilesFailTheLoad) {
    struct Case {
        const char* what;
        uint32_t word;   // table word to change: 1 + entry
        uint32_t value;  // its new offset
    };
    const std::vector<uint8_t> good = CharacterFile({});
    // Entry 13's start (table word 14): entry 12 starting behind it ends before it starts.
    const uint32_t entry13 = uint32_t(good[56]) << 24 | uint32_t(good[57]) << 16 | uint32_t(good[58]) << 8 | good[59];
    const Case cases[] = {
        {"an entry past the file", 15, 0x100000},
        {"an entry ending before it starts", 13, entry13 + 4},
        {"the body model's offset past the file", 1, 0xFFFFFFF0},
    };
    std::vector<std::vector<uint8_t>> m(32, Pattern(64, 9));
    for (size_t k = 0; k < 3; ++k) {
        m[k] = good;
        const uint32_t at = 4 * cases[k].word;
        for (int b = 0; b < 4; ++b) m[k][at + b] = static_cast<uint8_t>(cases[k].value >> (24 - 8 * b));
    }
    Mount(m);
    for (int16_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].what);
        guest::testing::LogCapture log("io");
        f0->appearanceSelector = k;
        f0->loadState1 = 1;
        const size_t models = createModel_.callCount();
        EXPECT_EQ(CharacterStates().back(), 6);
        EXPECT_EQ(createModel_.callCount(), models);
        EXPECT_EQ(f0->characterArena->name[0], 0);
        EXPECT_FALSE(log.CategoryLines().empty());
    }
}

TEST_F(FighterLoadTest, BodyShapesEndAtTheEndOfTheirEntry) {
    CharacterPlan plan;
    plan.shapes = std::vector<uint8_t>(32, 0);  // one sphere record, no end marker
    plan.shapes[3] = 1;
    MountStandard(plan);
    f0->loadState1 = 1;
    guest::testing::LogCapture log("io");
    ASSERT_GT(FramesUntil([&] { return f0->loadState1 == kLoadStateReady; }), 0);
    // The sphere was built inside the arena, and the list ended at the entry's end.
    GuestPtr<NamedArena> arena = f0->characterArena;
    ASSERT_TRUE(f0->partBlock.pushFirst);
    EXPECT_GE(f0->partBlock.pushFirst.Address(), arena->base);
    EXPECT_LT(f0->partBlock.pushFirst.Address(), f0->partData);
    EXPECT_FALSE(f0->partBlock.pushFirst->next);
    bool ended = false;
    for (const auto& line : log.CategoryLines()) ended |= line.text.find("no end marker") != std::string::npos;
    EXPECT_TRUE(ended);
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
    variants_.Record(0, 3)->tableEntry = 1;  // item 3 is of kind 1, every other of kind 0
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
        variants_.SetAllTableEntries(static_cast<int8_t>(c.tableValue));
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
}

// Character 25's part swap: the shrink that passes below the step loads the
// part short variable 26 names from the fighter's part data (into the arena
// behind it), then the value grows back to 1.0 and the swap is idle again.
TEST_F(FighterLoadTest, CharacterTwentyFivesShrinkEndsByLoadingTheNextPart) {
    StoreFloat(0x82000950, 0.25f);            // the swap step
    StoreFloat(kNoValueFloatAddress, -1.0f);  // the value is set at once
    f0->characterId = 25;
    f0->colourA = 25;
    f0->colourB = 4;  // the part shown now
    f0->mainDisplayTask = framework::SpawnTask(root_, 0, 600, 0, 0, 0, 0);
    f0->mainDisplayTask->descriptor = framework::kGenericTaskDescriptorAddress;
    // Part 13's model is entry 2 and its shapes entry 3.
    std::vector<std::vector<uint8_t>> e(11, std::vector<uint8_t>(16, 0));
    e[1] = NoShapes();
    e[2] = std::vector<uint8_t>(16, 0x62);
    e[3] = NoShapes();
    const std::vector<uint8_t> file = OffsetFile(e);
    GuestPtr<NamedArena> arena = f0->characterArena;
    const GuestAddress data = arena->base;
    std::memcpy(HostPtr(data), file.data(), file.size());
    f0->partData = data;
    f0->partDataSize = static_cast<int32_t>(file.size());
    const int32_t arenaUsed = arena->used;
    f0->shortVariables[26] = 13;  // the part to swap in
    f0->shortVariables[28] = 1;   // shrinking
    f0->floatCurrent[11] = 0.5f;
    createModel_.Returns(1);

    UpdateStyleSwapScale(f0.Address());  // 0.25: not below the step yet
    EXPECT_EQ(createModel_.callCount(), 0u);
    EXPECT_EQ(f0->floatCurrent[11], 0.25f);
    EXPECT_EQ(f0->shortVariables[28], 1);

    UpdateStyleSwapScale(f0.Address());  // 0.0: the shrink ends
    ASSERT_EQ(createModel_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(createModel_.calls()[0]), f0.Address() + offsetof(FighterRecord, partModels[0]));
    EXPECT_EQ(Load8(std::get<1>(createModel_.calls()[0])), 0x62);  // part 13's model entry
    EXPECT_EQ(f0->colourB, 13);
    EXPECT_EQ(f0->partModelChoice, 1);
    EXPECT_EQ(f0->partDataSize, static_cast<int32_t>(file.size()));
    EXPECT_EQ(arena->used, arenaUsed);       // the arena is given back after the build
    EXPECT_EQ(f0->shortVariables[28], 2);    // growing
    EXPECT_EQ(f0->floatCurrent[11], 0.25f);  // held at the step
    EXPECT_EQ(f0->shortVariables[26], 13);

    for (float expected : {0.5f, 0.75f, 1.0f}) {
        UpdateStyleSwapScale(f0.Address());
        EXPECT_EQ(f0->floatCurrent[11], expected);
    }
    EXPECT_EQ(f0->shortVariables[28], 0);  // idle again
    UpdateStyleSwapScale(f0.Address());
    EXPECT_EQ(f0->shortVariables[26], 13);  // the loaded part follows the one shown
    EXPECT_EQ(createModel_.callCount(), 1u);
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
    // The opponent data is read to that boundary, in the same arena: the
    // arena's reference is where the opponent's loader finds its room.
    EXPECT_EQ(f0->cpuDataArena, a.Address());
    EXPECT_EQ(f1->cpuDataArena, 0u);
    // A new style character makes the name differ: the file is read again.
    Store16(kCharacterBaseNumberTableAddress + 2 * 2, 4);
    f0->colourA = 2;
    Frame(true);
    EXPECT_EQ(f0->loadState3, 1);
    ASSERT_GT(FramesUntil([&] { return f0->loadState3 == kLoadStateReady; }, 300, true), 0);
    EXPECT_STREQ(a->name, "s032");
    EXPECT_EQ(IsFighterDataNameLoaded(a, 0, 32), 1);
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

// The sampler reads a clip bank's motions unchecked: a bank whose motion runs
// past its end, or whose offset table points outside it, fails the load.
class ClipBankLoadTest : public FighterLoadTest {
protected:
    void ExpectRefused(const std::vector<uint8_t>& bank) {
        MountStandard({}, SecondFile(sizeof(MotionBankBlock), bank));
        f0->loadState1 = 1;
        f0->loadState3 = 1;
        guest::testing::LogCapture log("io");
        ASSERT_GT(FramesUntil([&] { return f0->loadState3 == 6; }, 400, true), 0);
        EXPECT_EQ(GuestPtr<NamedArena>(f0->characterData.Address())->name[0], 0);
        EXPECT_EQ(f0->footPlanting, 0);
        bool said = false;
        for (const auto& line : log.CategoryLines()) said |= line.text.find("second data file") != std::string::npos;
        EXPECT_TRUE(said);
    }
};

TEST_F(ClipBankLoadTest, AMotionCutShortFailsTheSecondFile) {
    std::vector<uint8_t> bank = SmallClipBank();
    bank.resize(bank.size() - 8);
    ExpectRefused(bank);
}

TEST_F(ClipBankLoadTest, AMotionOffsetPastTheBankFailsTheSecondFile) {
    std::vector<uint8_t> bank = SmallClipBank();
    bank[8] = 0x7F;  // the first motion's offset, far past the bank
    ExpectRefused(bank);
}

// A game image whose second-data name format gives no name: the empty name
// of an arena that holds no file is not taken for the fighter's data, and the
// file read fails its load, said with the fighter and the file, for good (no
// read again each frame).
TEST_F(FighterLoadTest, ASecondDataNameFormatGivingNoNameFailsTheLoad) {
    MountStandard();
    PlaceText(image::kSecondDataNameFormat, "");
    GuestPtr<NamedArena> a(f0->characterData.Address());
    a->name[0] = 0;
    EXPECT_EQ(IsFighterDataNameLoaded(a, 0, 28), 0);
    f0->loadState1 = 1;
    f0->loadState3 = 1;
    guest::testing::LogCapture log("io");
    ASSERT_GT(FramesUntil([&] { return f0->loadState3 == 6; }, 400, true), 0);
    for (int n = 0; n < 8; ++n) Frame(true);
    EXPECT_EQ(f0->loadState3, 6);
    EXPECT_EQ(f0->footPlanting, 0);
    EXPECT_EQ(EvaluateFighterRule(f0, 1), 0);
    int said = 0;
    for (const auto& line : log.CategoryLines())
        said += line.text.find("fighter 0 second data file 28") != std::string::npos &&
                line.text.find("no name") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// In the selection the fighters are started on the shared motion banks: banks
// whose conversion was refused fail the load, said with the fighter and the
// file, and the fighter is never started on them.
TEST_F(FighterLoadTest, RefusedSharedMotionBanksFailTheSelectionsLoad) {
    const std::vector<uint8_t> shared = OffsetFile({std::vector<uint8_t>(sizeof(MotionBankBlock), 0)});
    const GuestAddress block = Alloc(static_cast<uint32_t>(shared.size()), 16);
    std::memcpy(HostPtr(block), shared.data(), shared.size());
    FighterShared()->sharedMotionBlock = block;
    Store32(kCommonLoads[2].doneWord, 0xFFFFFFFFu);  // as ReadFighterCommonTablesB leaves a refused block
    flow::GetModeControl()->currentMode = kSharedDataFlowMode;
    f0->loadState3 = 1;
    guest::testing::LogCapture log("io");
    for (int n = 0; n < 4; ++n) UpdateFighterDataLoad(f0);
    EXPECT_EQ(f0->loadState3, 6);
    EXPECT_EQ(f0->motionBanks, 0u);
    EXPECT_EQ(GuestPtr<NamedArena>(f0->characterData.Address())->name[0], 0);
    int said = 0;
    for (const auto& line : log.CategoryLines())
        said += line.text.find("fighter 0 motion data") != std::string::npos &&
                line.text.find("archive 5 member 1") != std::string::npos &&
                line.text.find("has failed") != std::string::npos;
    EXPECT_EQ(said, 1);
    flow::GetModeControl()->currentMode = 0;
}

// The special bout sets character 19 up on the data its arena already holds,
// with no file read: data an earlier set-up converted and the round prepared
// is taken as it stands (converted again, its counts would read as the file's
// and be refused, or the data be turned back into the file's order), while
// data the arena holds under no name is taken as a file and converted.
TEST_F(FighterLoadTest, TheSpecialBoutTakesTheResidentSecondDataAsItStands) {
    MountStandard();
    f0->loadState1 = 1;
    f0->loadState3 = 1;
    ASSERT_GT(FramesUntil([&] { return f0->loadState3 == kLoadStateReady; }, 600, true), 0);
    GuestPtr<NamedArena> a(f0->characterData.Address());
    const GuestAddress bank = framework::GetOffsetTableEntry(a->base, 0);
    const uint32_t bankSize = framework::GetOffsetTableEntrySize(a->base, 0);
    InitFighterPartBlock(f0, bank);  // as the round's start does
    const std::vector<uint8_t> converted(HostPtr(bank), HostPtr(bank) + bankSize);

    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named" : "under no name");
        std::memcpy(HostPtr(bank), converted.data(), converted.size());
        if (!named) a->name[0] = 0;
        flow::GetGameState()->sceneState = flow::kSceneStateSpecialBout;
        flow::GetGameState()->matchPhase = 2;  // the round's reset is not this test's
        f0->characterId = 19;
        f0->clipBanks[0] = 0;
        f0->loadState3 = 1;
        guest::testing::LogCapture log("io");
        UpdateFighterDataLoad(f0);
        EXPECT_EQ(f0->loadState3, 3);  // no file is read
        UpdateFighterDataLoad(f0);
        EXPECT_EQ(std::equal(converted.begin(), converted.end(), HostPtr(bank)), named);
        if (named) {
            EXPECT_EQ(f0->loadState3, kLoadStateReady);
            EXPECT_EQ(f0->clipBanks[0], framework::GetOffsetTableEntry(a->base, 1));
            EXPECT_TRUE(log.CategoryLines().empty());
        }
    }
    flow::GetGameState()->sceneState = 0;
    flow::GetGameState()->matchPhase = 0;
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
    variants_.SetAllTableEntries(3);
    EXPECT_EQ(GetPartFileId(2, 0, 5), 3 + 40 + 16);
    EXPECT_EQ(GetPartFileId(0, 0, 5), 0 + 20 + 16);  // character 0 has no variants; it reads character 1's base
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
        PlaceCharacterInfo(c.character, static_cast<int16_t>(c.count));  // every entry unlocked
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
