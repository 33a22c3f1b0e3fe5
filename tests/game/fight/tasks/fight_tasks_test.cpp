// The fight's tasks: set-up, the fighter update task, its flags and factors.
#include <cmath>

#include "fight_task_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/effects/fighters/ground_effects.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_events.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/round_states.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menus/screens.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/read_completion.h"
#include "game/records/named_arenas.h"
#include "game/render/model_instance.h"
#include "support/character_tables.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "game/fight/tasks/pair_step.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using framework::TaskNode;
using game::fight::testing::FightTaskTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kTooCloseWords = game::fight::kTooCloseWordsAddress;

class FightSetupTest : public FightTaskTest {
protected:
    GuestPtr<flow::GameState> game = flow::GetGameState();
    FightSetupTest() {
        // Characters 3 and 7 are available with four entries; 7's data
        // character is 7 and its style character 12.
        for (int32_t id : {3, 7}) {
            fight::testing::SetCharacterAvailability(id, 1);
            fight::testing::PlaceCharacterInfo(id, 4);
        }
        GuestPtr<CharacterInfoRecord> seven = fight::testing::PlaceCharacterInfo(7, 4);
        seven->lookDefaultA = 7;
        seven->lookDefaultB = 12;
        static const char format[] = "s%03d";
        std::memcpy(HostPtr(::game::image::kSecondDataNameFormat), format, sizeof format);
        std::strcpy(flow::GetNamedArena(3)->name, "s000");
        std::strcpy(flow::GetNamedArena(4)->name, "s000");
    }
};

TEST_F(FightSetupTest, MatchTasksRunInPriorityOrder) {
    StartFighterTasks(1, 4, 2, 100, 1);
    StartFighterTasks(0, 3, 1, 100, 1);
    f0->active = 1;
    f1->active = 1;
    StartMatchTasks();
    const std::vector<std::pair<int16_t, uint32_t>> expected = {
        {100, GUEST_ADDRESS_OF(UpdateFighter)},       {101, GUEST_ADDRESS_OF(UpdateFighter)},
        {150, GUEST_ADDRESS_OF(UpdateFighterPair)},   {200, GUEST_ADDRESS_OF(UpdateFighterEvents)},
        {201, GUEST_ADDRESS_OF(UpdateFighterEvents)}, {350, GUEST_ADDRESS_OF(RunFighterPostStep)},
    };
    EXPECT_EQ(TaskOrder(), expected);
    for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next)
        EXPECT_EQ(n->descriptor.Address(), framework::kGenericTaskDescriptorAddress) << n->priority;
    GuestPtr<TaskNode> update0 = manager_->firstActive;
    EXPECT_EQ(FighterTaskWork(update0.Address())->fighterIndex, 0);
    EXPECT_EQ(FighterTaskWork(update0.Address())->fighter.Address(), f0.Address());
    EXPECT_EQ(update0->wordA, GUEST_ADDRESS_OF(BeginFighterTask));
    EXPECT_EQ(update0->wordC, GUEST_ADDRESS_OF(EndFighterTask));
    // The match's set-up reached the fighters: character, entry and item.
    EXPECT_EQ(f0->characterId, 3);
    EXPECT_EQ(f0->requestedCharacter, 3);
    EXPECT_EQ(f0->requestedEntry, 1);
    EXPECT_EQ(f0->requestedItem, 1);
    EXPECT_EQ(f1->characterId, 23) << "character 4 is not available";
    EXPECT_EQ(f1->playerNumber, 2);
    EXPECT_EQ(f1->fighterIndexCopy, 1);
    EXPECT_EQ(game->levelWindowTable, kFighterTuningTableAddress);
    EXPECT_EQ(game->matchRunning, 1);
}

TEST_F(FightSetupTest, OnePairAndPostTaskPerMatchAndTheSingleFighterForm) {
    StartFighterTasks(0, 3, 1, 100, 1);
    f0->active = 1;  // fighter 1 is not active: the single-fighter update for the whole match
    StartMatchTasks();
    StartMatchTasks();
    int pair = 0, post = 0;
    for (auto [priority, update] : TaskOrder()) {
        if (priority == kPairTaskPriority) {
            ++pair;
            EXPECT_EQ(update, GUEST_ADDRESS_OF(UpdateSingleFighter));
        }
        if (priority == kPostTaskPriority) ++post;
    }
    EXPECT_EQ(pair, 1);
    EXPECT_EQ(post, 1);
}

TEST_F(FightSetupTest, GameModesNineAndFifteenStartOnlyTheSoloFighter) {
    for (int16_t mode : {9, 15}) {
        SCOPED_TRACE(mode);
        game->gameMode = mode;
        game->soloFighter = 1;
        const size_t before = TaskOrder().size();
        StartFighterTasks(0, 3, 1, 100, 1);
        EXPECT_EQ(TaskOrder().size(), before);
        StartFighterTasks(1, 3, 1, 100, 1);
        EXPECT_EQ(TaskOrder().size(), before + 2);
        // Game mode 9 gives fighter 1 descriptor 4 for its second data file.
        EXPECT_EQ(f1->characterData.Address(), flow::GetNamedArena(4).Address());
    }
    game->gameMode = 1;
    StartFighterTasks(0, 3, 1, 100, 1);
    EXPECT_EQ(f0->characterData.Address(), flow::GetNamedArena(3).Address());
    EXPECT_EQ(f0->characterArena.Address(), flow::GetNamedArena(1).Address());
    EXPECT_EQ(f0->sharedArena.Address(), flow::GetNamedArena(6).Address());
    EXPECT_EQ(f0->fighterBlock, kFighterBlockTableAddress);
}

TEST_F(FightSetupTest, ResidentNamesGiveStateFiveElseOne) {
    // The character's set-up settles the data keys: data character 7, entry 2
    // and style character 12, which keys the second data file.
    struct Case {
        const char* arenaName;
        const char* secondName;
        int32_t state1, state3;
        int16_t displayCommand;
    };
    const Case cases[] = {{"d07_03", "s012", 5, 5, 0}, {"d07_02", "s011", 1, 1, 1}, {"", "s012", 1, 5, 1}};
    GuestAddress display = Alloc(sizeof(TaskNode));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arenaName);
        f0->mainDisplayTask = GuestPtr<TaskNode>(display);
        f0->mainDisplayTask->command = 0;
        std::strcpy(flow::GetNamedArena(1)->name, c.arenaName);
        std::strcpy(flow::GetNamedArena(3)->name, c.secondName);
        StartFighterTasks(0, 7, 2, 100, 1);
        ASSERT_EQ(f0->bodyNumber, 7);
        ASSERT_EQ(f0->appearanceSelector, 2);
        ASSERT_EQ(f0->colourA, 12);
        EXPECT_EQ(f0->loadState1, c.state1);
        EXPECT_EQ(f0->loadState3, c.state3);
        EXPECT_EQ(f0->mainDisplayTask->command, c.displayCommand);
    }
}

TEST_F(FightSetupTest, SecondDataNamesAreFormattedIntoSixteenBytes) {
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(3);
    EXPECT_EQ(FormatFighterDataName(1, 42), kSecondDataNameSlotsAddress + 16);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostPtr(kSecondDataNameSlotsAddress + 16)), "s042");
    std::strcpy(arena->name, "s042");
    EXPECT_EQ(IsFighterDataNameLoaded(arena, 0, 42), 1);
    EXPECT_EQ(IsFighterDataNameLoaded(arena, 0, 43), 0);
    std::strcpy(arena->name, "s0420");  // a longer name differs at the terminator
    EXPECT_EQ(IsFighterDataNameLoaded(arena, 0, 42), 0);
    // A long name is cut to the slot: 15 characters and the terminator.
    static const char wide[] = "%020d";
    std::memcpy(HostPtr(::game::image::kSecondDataNameFormat), wide, sizeof wide);
    FormatFighterDataName(0, 7);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(HostPtr(kSecondDataNameSlotsAddress))), 15u);
    EXPECT_EQ(Load8(kSecondDataNameSlotsAddress + 16), 's');  // the next slot is untouched
}

TEST_F(FightSetupTest, FighterReadsTheFightDataBlocks) {
    StartFighterTasks(0, 3, 1, 100, 1);
    const GuestAddress o = framework::GetOffsetTableEntry(fightData_, 3);
    const GuestAddress p = framework::GetOffsetTableEntry(fightData_, 6);
    EXPECT_EQ(f0->word1718, 0x1234u);
    EXPECT_EQ(f0->word171C, o + 4);
    EXPECT_EQ(f0->patternCounterCount, 7);
    EXPECT_EQ(f0->patternTable, p + 12);
    EXPECT_EQ(f0->patternSteps, p + 20);
    EXPECT_EQ(f0->patternWord1528, framework::GetOffsetTableEntry(fightData_, 7));
    EXPECT_EQ(f0->patternWord152C, framework::GetOffsetTableEntry(fightData_, 8));
    EXPECT_EQ(f0->clipBanks[1], framework::GetOffsetTableEntry(fightData_, 1));
    EXPECT_EQ(f0->clipBanks[2], framework::GetOffsetTableEntry(motionBlock_, 1));
    // The mode defaults: both fighters' word +10064; the opponent's second
    // controller set is cleared after a scene of kind 2 or 3.
    EXPECT_EQ(f0->clipBanks[3], framework::GetOffsetTableEntry(fightData_, 1));
    EXPECT_EQ(f1->clipBanks[3], framework::GetOffsetTableEntry(fightData_, 1));
    game->opponentFighter = f1.Address();
    f1->poseBlock.slotListB = 0x500;
    Store32(kSceneDataKindAddress, 2);
    StartFighterTasks(0, 3, 1, 100, 1);
    EXPECT_EQ(f1->poseBlock.slotListB, 0u);
}

// A shared fight data block as the common load leaves it: its load record
// finished with the block's size. Entry 1 a clip bank of one clip, entry 3
// a reaction table of one entry, entry 6 two input patterns over three
// steps, entries 7 and 8 sixteen bytes each.
class SharedFightDataTest : public FightSetupTest {
public:
    static constexpr uint32_t kEntries = 9;
    static constexpr uint32_t kSizes[kEntries] = {16, 16, 16, 56, 16, 16, 52, 16, 16};
    GuestAddress block_ = 0;
    uint32_t bytes_ = 0;

    SharedFightDataTest() {
        uint32_t offset = 4 + 4 * (kEntries + 1);
        block_ = Alloc(0x200, 16);
        Store32(block_, kEntries);
        for (uint32_t i = 0; i < kEntries; ++i) {
            Store32(block_ + 4 + 4 * i, offset);
            offset += kSizes[i];
        }
        Store32(block_ + 4 + 4 * kEntries, offset);
        bytes_ = offset;
        const GuestAddress bank = Entry(1);
        Store32(bank, 1);
        Store32(bank + 8, 12);
        Store16(bank + 12, 30);
        Store32(Entry(3), 1);
        const GuestAddress p = Entry(6);
        Store32(p, 2);
        Store32(p + 4, 12);
        Store32(p + 8, 28);
        Store16(p + 12, 0);  // pattern 0: step 0
        Store16(p + 14, 1);
        Store16(p + 20, 1);  // pattern 1: steps 1 and 2
        Store16(p + 22, 2);
        FighterShared()->sharedFightData = block_;
        SetLoaded(bytes_);
    }
    GuestAddress Entry(int32_t i) const { return block_ + Load32(block_ + 4 + 4 * static_cast<uint32_t>(i)); }
    static void SetLoaded(uint32_t bytes) {
        GuestPtr<platform::ReadCompletion> load(kCommonLoads[3].resultRecord);
        load->finished = bytes != 0 ? 1u : 0u;
        load->size = static_cast<int32_t>(bytes);
    }
};

TEST_F(SharedFightDataTest, MalformedEntriesAreNotUsed) {
    enum Refused : uint32_t { kNone = 0, kBank = 1, kReactions = 2, kPatterns = 4, kWord7 = 8, kWord8 = 16 };
    struct Case {
        const char* what;
        void (*spoil)(SharedFightDataTest&);
        uint32_t refused;
    };
    const Case cases[] = {
        {"well formed", [](SharedFightDataTest&) {}, kNone},
        {"the last entry past the loaded end", [](SharedFightDataTest& t) { SetLoaded(t.bytes_ - 1); }, kWord8},
        {"the offset table past the loaded end", [](SharedFightDataTest&) { SetLoaded(20); },
         kBank | kReactions | kPatterns | kWord7 | kWord8},
        {"an entry's offset far past the end",
         [](SharedFightDataTest& t) { Store32(t.block_ + 4 + 4 * 3, 0xFFFFFF00u); }, kReactions},
        {"an entry that ends before it starts",
         [](SharedFightDataTest& t) { Store32(t.block_ + 4 + 4 * 8, Load32(t.block_ + 4 + 4 * 7) - 4); }, kWord7},
        {"a reaction entry too short for its count",
         [](SharedFightDataTest& t) { Store32(t.block_ + 4 + 4 * 4, Load32(t.block_ + 4 + 4 * 3) + 2); }, kReactions},
        {"a bank whose count runs past its entry", [](SharedFightDataTest& t) { Store32(t.Entry(1), 3); }, kBank},
        {"a bank whose count is huge", [](SharedFightDataTest& t) { Store32(t.Entry(1), 0x7FFFFFFFu); }, kBank},
        {"a bank whose clip offset runs past its entry", [](SharedFightDataTest& t) { Store32(t.Entry(1) + 8, 15); },
         kBank},
        {"a bank whose clip offset is far past the block",
         [](SharedFightDataTest& t) { Store32(t.Entry(1) + 8, 0xFFFFFFF0u); }, kBank},
        {"patterns whose count runs past their entry", [](SharedFightDataTest& t) { Store32(t.Entry(6), 100); },
         kPatterns},
        {"patterns whose table lies past their entry",
         [](SharedFightDataTest& t) { Store32(t.Entry(6) + 4, 0x80000000u); }, kPatterns},
        {"steps that lie past their entry", [](SharedFightDataTest& t) { Store32(t.Entry(6) + 8, 60); }, kPatterns},
        {"patterns off their boundary", [](SharedFightDataTest& t) { Store32(t.Entry(6) + 4, 13); }, kPatterns},
        {"steps off their boundary", [](SharedFightDataTest& t) { Store32(t.Entry(6) + 8, 27); }, kPatterns},
        {"a reaction table off its boundary",
         [](SharedFightDataTest& t) { Store32(t.block_ + 4 + 4 * 3, Load32(t.block_ + 4 + 4 * 3) + 2); }, kReactions},
        {"a pattern whose steps run past the entry", [](SharedFightDataTest& t) { Store16(t.Entry(6) + 22, 3); },
         kPatterns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedFightDataTest& t = *this;
        const std::vector<uint8_t> saved(HostPtr(block_), HostPtr(block_) + 0x200);
        c.spoil(t);
        guest::testing::LogCapture log("io");
        StartFighterTasks(0, 3, 1, 100, 1);
        const bool bank = (c.refused & kBank) == 0, reactions = (c.refused & kReactions) == 0,
                   patterns = (c.refused & kPatterns) == 0;
        EXPECT_EQ(f0->clipBanks[1], bank ? Entry(1) : 0u);
        EXPECT_EQ(f0->clipBanks[3], bank ? Entry(1) : 0u);
        EXPECT_EQ(f1->clipBanks[3], bank ? Entry(1) : 0u);
        EXPECT_EQ(f0->word171C, reactions ? Entry(3) + 4 : 0u);
        EXPECT_EQ(f0->word1718, reactions ? 1u : 0u);
        EXPECT_EQ(f0->patternCounterCount, patterns ? 2 : 0);
        EXPECT_EQ(f0->patternTable, patterns ? Entry(6) + 12 : 0u);
        EXPECT_EQ(f0->patternSteps, patterns ? Entry(6) + 28 : 0u);
        EXPECT_EQ(f0->patternWord1528, (c.refused & kWord7) == 0 ? Entry(7) : 0u);
        EXPECT_EQ(f0->patternWord152C, (c.refused & kWord8) == 0 ? Entry(8) : 0u);
        EXPECT_EQ(log.Lines().empty(), c.refused == kNone);
        std::memcpy(HostPtr(block_), saved.data(), saved.size());
        SetLoaded(bytes_);
    }
}

TEST_F(SharedFightDataTest, ABlockOfUnknownSizeIsReadAsItStands) {
    // No load record (a block placed by hand): even a bank whose count runs
    // past its entry is taken, as before the bounds were kept.
    SetLoaded(0);
    Store32(Entry(1), 3);
    StartFighterTasks(0, 3, 1, 100, 1);
    EXPECT_EQ(f0->clipBanks[1], Entry(1));
    EXPECT_EQ(f1->clipBanks[3], Entry(1));
    EXPECT_EQ(f0->patternCounterCount, 2);
    EXPECT_EQ(SharedFightDataBytes(), 0u);
    SetLoaded(bytes_);
    EXPECT_EQ(SharedFightDataBytes(), bytes_);
}

TEST_F(FightSetupTest, SceneStateTenStartsTheMatchOnlyForClassSeven) {
    game->sceneState = 10;
    f0->active = 1;
    f1->active = 1;
    struct Case {
        int16_t character1;
        bool started;
    };
    for (const Case& c : {Case{5, false}, Case{4, true}}) {
        f1->characterId = c.character1;
        StartMatchTasks();
        EXPECT_EQ(game->matchRunning, c.started ? 1 : 0) << c.character1;
        EXPECT_EQ(TaskOrder().size(), c.started ? 2u : 0u) << c.character1;
    }
}

TEST_F(FightSetupTest, CharacterClasses) {
    const int8_t expected[31] = {0, 6, 13, 6, 7, 5, 14, 0, 0, 0,  0, 2, 3,  3,  0, 5,
                                 0, 8, 7,  0, 2, 8, 4,  1, 1, 12, 4, 0, 11, 10, 0};
    for (int32_t id = 0; id <= 30; ++id) EXPECT_EQ(ClassifyCharacterId(99, id), expected[id]) << id;
    EXPECT_EQ(ClassifyCharacterId(4, -1), 0);
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(ClassifyCharacterId), 0, 18), 7);
}

TEST_F(FightSetupTest, TheUpdateTaskEndsItsFighterAndForgetsTheResidentName) {
    StartFighterTasks(0, 3, 1, 100, 1);
    GuestPtr<TaskNode> update = manager_->firstActive;
    f0->active = 1;
    f0->loadState1 = 5;
    f0->loadState3 = 5;
    f0->thirdLoadWord = 9;
    f0->requestedCharacter = 4;
    std::strcpy(flow::GetNamedArena(1)->name, "d03_02");
    framework::SchedulerContextSave save;
    framework::MakeTaskCurrent(update);
    EndFighterTask(update);
    EXPECT_EQ(f0->active, 0u);
    EXPECT_EQ(f0->loadState1, 0);
    EXPECT_EQ(f0->loadState3, 0);
    EXPECT_EQ(f0->thirdLoadWord, 0);
    EXPECT_EQ(f0->requestedCharacter, -1);
    EXPECT_EQ(f0->requestedEntry, -1);
    EXPECT_STREQ(flow::GetNamedArena(1)->name, "d-1_00");
}

// ---- the fighter update task ----------------------------------------------------------------

class UpdateFighterTest : public FightTaskTest {
protected:
    UpdateFighterTest() {
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kLandingSnapAddress, 1.0f);
        // The arena box of the motion step: wide open.
        StoreFloat(0x82008A80, -1000.0f);
        StoreFloat(0x82000928, 1000.0f);
        StoreFloat(0x8200864C, -1000.0f);
        StoreFloat(0x82000924, 1000.0f);
        Store32(kLandingKindListAddress, 3);
        Store32(kLandingKindListAddress + 4, 0xFFFFFFFFu);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->active = 1;
            f->boneMatrices = BoneMatrixBuffer(f, 0);
            // No clip on any track, as a fighter reset leaves them: the pose
            // step's channels have nothing to bind.
            for (int k = 0; k < kTrackCount; ++k) f->tracks[k].clipId = -1;
        }
        // The fighters' sides are given, not measured from the view.
        FighterShared()->sideFixed[0] = 1;
        FighterShared()->sideFixed[1] = 1;
        task_ = framework::SpawnTask(nullptr, 0, 100, 0, 0, GUEST_ADDRESS_OF(UpdateFighter), 0);
        FighterTaskWork(task_.Address())->fighterIndex = 0;
        FighterTaskWork(task_.Address())->fighter = f0;
    }

    void Frame() {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(task_);
        UpdateFighter(task_);
    }

    // Ready data: the rule of kind 1 holds.
    void Ready(GuestPtr<FighterRecord> f) { ReadyData(f); }

    // Loads whose reads have just ended: a frame that runs the loading steps
    // moves both to state 3.
    void ReadsJustEnded(GuestPtr<FighterRecord> f) {
        f->bodyNumber = 1;
        f->loadState1 = 2;
        f->characterLoad.finished = 1;
        f->loadState3 = 2;
        f->secondLoad.finished = 1;
    }

    GuestPtr<flow::GameState> game = flow::GetGameState();
    GuestPtr<TaskNode> task_;
    FakeRoutine<decltype(effects::EmitFighterGroundEffect)> groundEffect_{&effects::EmitFighterGroundEffect};
    FakeRoutine<decltype(frontend::RefreshPlayerPadEntry)> padEntry_{&frontend::RefreshPlayerPadEntry};
};

TEST_F(UpdateFighterTest, ReducedUpdateCyclesTheBoneBuffersAndStopsThere) {
    game->stateAtRun = 4;
    ReadsJustEnded(f0);
    // Character 25's swap step re-targets its scale in every reduced update.
    f0->characterId = 25;
    f0->floatRate[11] = 7.0f;
    const int32_t expected[] = {1, 2, 0, 1};
    for (int32_t counter : expected) {
        const uint32_t before = f0->boneMatrices;
        Frame();
        EXPECT_EQ(f0->boneSetIndex, counter);
        EXPECT_EQ(f0->boneMatrices, BoneMatrixBuffer(f0, counter));
        EXPECT_EQ(f0->previousBoneMatrices, before);
    }
    EXPECT_EQ(f0->floatRate[11], LoadFloat(kNoValueFloatAddress));
    EXPECT_EQ(groundEffect_.callCount(), 4u);
    // No loading step ran.
    EXPECT_EQ(f0->loadState1, 2);
    EXPECT_EQ(f0->loadState3, 2);
}

TEST_F(UpdateFighterTest, ReducedUpdatePointsTheDrawTasksAtTheirBones) {
    game->stateAtRun = 4;
    GuestAddress body = Alloc(sizeof(TaskNode)), part = Alloc(sizeof(TaskNode));
    f0->mainDisplayTask = GuestPtr<TaskNode>(body);
    f0->secondDisplayTask = GuestPtr<TaskNode>(part);
    f0->partBone = 5;
    const uint32_t current = f0->boneMatrices;
    Frame();
    EXPECT_EQ(Load32(body + kDrawTaskBoneMatrixOffset), current + 128);
    EXPECT_EQ(Load32(part + kDrawTaskBoneMatrixOffset), current + 64 * 5);
}

TEST_F(UpdateFighterTest, InactiveFighterDoesNothing) {
    f0->active = 0;
    f0->byteVariables[30] = 7;
    f0->byteVariables[10] = 7;  // the facing flags are not derived
    f0->byteVariables[47] = 7;
    Frame();
    EXPECT_EQ(f0->byteVariables[30], 7);
    EXPECT_EQ(f0->byteVariables[10], 7);
    EXPECT_EQ(f0->byteVariables[47], 7);
}

TEST_F(UpdateFighterTest, InputPermission) {
    struct Case {
        int32_t mode, restart;
        int16_t phase;
        int32_t scene;
        float health;
        int16_t round;
        uint8_t expect;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0.0f, 0, 1},   // any mode but 7
        {7, 1, 1, 2, 5.0f, 0, 0},   // input disabled for every fighter
        {7, 0, 1, 2, 5.0f, 0, 1},   // fighting with life left
        {7, 0, 1, 16, 0.0f, 0, 0},  // no life left
        {7, 0, 1, 3, 5.0f, 10, 0},  // round result 10
        {7, 0, 1, 3, 5.0f, 4, 0},   // round result 4
        {7, 0, 1, 1, 5.0f, 0, 0},   // scene state below 2
        {7, 0, 1, 5, 5.0f, 0, 1},   // scene state 5: the acting fighter is 0
        {7, 0, 1, 9, 5.0f, 0, 0},   // other scene states
        {7, 0, 2, 9, 5.0f, 0, 0},   // phase 2: fighter 1's data is not ready
        {7, 0, 3, 2, 5.0f, 0, 0},   // other phases
    };
    f0->holdFlag = 1;  // the update stops right after the permission
    for (const Case& c : cases) {
        flow::GetModeControl()->currentMode = c.mode;
        game->restartWord = c.restart;
        game->matchPhase = c.phase;
        game->sceneState = c.scene;
        game->roundResult = c.round;
        f0->health = c.health;
        Frame();
        EXPECT_EQ(f0->byteVariables[30], c.expect) << c.mode << " " << c.phase << " " << c.scene;
    }
    // Phase 2 with both fighters ready, and game mode 17.
    Ready(f0);
    Ready(f1);
    game->matchPhase = 2;
    Frame();
    EXPECT_EQ(f0->byteVariables[30], 1);
    game->gameMode = 17;
    Frame();
    EXPECT_EQ(f0->byteVariables[30], 0);
}

TEST_F(UpdateFighterTest, SceneStateSevenAsksWhetherTheFighterIsSelected) {
    flow::GetModeControl()->currentMode = 7;
    game->matchPhase = 1;
    game->sceneState = 7;
    f0->holdFlag = 1;
    // The fighter-change index names fighter 0, then fighter 1.
    Store32(flow::kFighterChangeIndexAddress, 0);
    Frame();
    EXPECT_EQ(f0->byteVariables[30], 1);
    Store32(flow::kFighterChangeIndexAddress, 1);
    Frame();
    EXPECT_EQ(f0->byteVariables[30], 0);
}

TEST_F(UpdateFighterTest, InputGateClearsTheWordsAndKeepsThePreviousDirections) {
    struct Case {
        int32_t controlMode, restart;
        bool cleared;
    };
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, true}, Case{3, 0, false}, Case{3, 1, true}}) {
        flow::GetModeControl()->currentMode = 7;
        game->matchPhase = 1;
        game->sceneState = 2;
        game->restartWord = c.restart;
        f0->health = 1.0f;
        f0->controlMode = c.controlMode;
        f0->directionB = 6;
        f0->directionA = 8;
        f0->buttonsA = 0x11;
        f0->rawPadWords[0] = 0x22;
        Frame();
        EXPECT_EQ(f0->word2C, c.cleared ? 6u : 0u) << c.controlMode;
        EXPECT_EQ(f0->word40, c.cleared ? 8u : 0u) << c.controlMode;
        if (c.cleared) {
            EXPECT_EQ(f0->buttonsA, 0u) << c.controlMode;
        }
        f0->word2C = 0;
        f0->word40 = 0;
    }
}

TEST_F(UpdateFighterTest, HoldByteAndSceneStateFourStopTheInput) {
    f0->controlMode = 0;
    f0->buttonsA = 5;
    f0->holdFlag = 2;
    Frame();
    EXPECT_EQ(f0->buttonsA, 5u);
    f0->holdFlag = 0;
    game->sceneState = 4;
    ReadsJustEnded(f0);
    Frame();
    EXPECT_EQ(f0->buttonsA, 5u);
    EXPECT_EQ(f0->loadState1, 2);  // no loading step ran
}

TEST_F(UpdateFighterTest, FrameCountersCountUpAndStayAt32767) {
    f0->patternCounters[0] = 3;
    f0->patternCounters[50] = 32766;
    f0->patternCounters[99] = 32767;
    f0->patternResults[0] = 4;
    f0->patternResults[150] = 9;
    Frame();
    Frame();
    EXPECT_EQ(f0->patternCounters[0], 5);
    EXPECT_EQ(f0->patternCounters[50], 32767);
    EXPECT_EQ(f0->patternCounters[99], 32767);
    EXPECT_EQ(f0->patternResults[0], 0xFF);
    EXPECT_EQ(f0->patternResults[150], 0xFF);
}

TEST_F(UpdateFighterTest, TheLoadingStepsRunBeforeTheReadinessGate) {
    ReadsJustEnded(f0);
    f0->floatRate[6] = 5.0f;  // the progress step would set its rate
    Frame();
    // Both loads took their ended reads; the data is not ready, so nothing
    // after the loading steps ran.
    EXPECT_EQ(f0->loadState1, 3);
    EXPECT_EQ(f0->loadState3, 3);
    EXPECT_EQ(f0->floatRate[6], 5.0f);
}

TEST_F(UpdateFighterTest, ChangeMarksOfTheByteVariables) {
    Ready(f0);
    Ready(f1);
    // A run of a kind that never stops counts its frames while byte variable
    // 14 is set: the run step's mark of each frame.
    f0->runKind = 4;
    f0->byteVariables[14] = 1;
    struct Case {
        uint8_t before, now;
        uint8_t mark;
    };
    const Case cases[] = {{3, 4, 1}, {4, 0, 0xFF}, {4, 4, 0}, {0, 0, 0}};
    Store32(kTooCloseWords, 7);
    Store32(kTooCloseWords + 4, 7);
    for (const Case& c : cases) {
        f0->variableBytesB[5] = c.before;
        f0->byteVariables[5] = c.now;
        Frame();
        EXPECT_EQ(f0->variableBytesC[5], c.mark) << int(c.before) << " -> " << int(c.now);
        EXPECT_EQ(f0->variableBytesB[5], c.now);
    }
    // The frame's steps ran in their order, fighter 0 turning both fighters.
    EXPECT_EQ(f0->rootMotionEnable, 4);  // the pose step's frame counter
    EXPECT_EQ(f0->runFrames, 4);
    // Both facing steps ran: the fighters stand on one point, so each marks
    // its bearing as too close to refresh.
    EXPECT_EQ(Load32(kTooCloseWords), 1u);
    EXPECT_EQ(Load32(kTooCloseWords + 4), 1u);
}

TEST_F(UpdateFighterTest, FighterOneDoesNotTurn) {
    Ready(f0);
    Ready(f1);
    FighterTaskWork(task_.Address())->fighterIndex = 1;
    FighterTaskWork(task_.Address())->fighter = f1;
    Store32(kTooCloseWords, 7);
    Store32(kTooCloseWords + 4, 7);
    Frame();
    EXPECT_EQ(Load32(kTooCloseWords), 7u);  // no facing step ran
    EXPECT_EQ(Load32(kTooCloseWords + 4), 7u);
    EXPECT_EQ(f1->rootMotionEnable, 1);  // one pose step
}

TEST_F(UpdateFighterTest, LandingSnapsTheRootOnlyWithinTheSnapDistance) {
    Ready(f0);
    Ready(f1);
    Store32(kLandingKindListAddress, 17);  // the support point of bone 17
    struct Case {
        float root, expected;
    };
    for (const Case& c : {Case{2.5f, 2.0f}, Case{4.0f, 4.0f}}) {
        f0->poseState.support.points[1].contact = 1;
        f0->groundProbeHeight = 2.0f;
        f0->rootHeight = c.root;
        f0->byteVariables[21] = 1;
        f0->byteVariables[18] = 1;
        FighterTrack(f0, 2)->rootOffset[1] = 3.0f;
        Frame();
        EXPECT_FLOAT_EQ(f0->rootHeight, c.expected);
        EXPECT_EQ(f0->byteVariables[21], 0);
        EXPECT_EQ(f0->byteVariables[18], 0);
        EXPECT_FLOAT_EQ(FighterTrack(f0, 2)->rootOffset[1], 0.0f);
    }
    // Rising: no landing.
    f0->byteVariables[21] = 1;
    f0->vectorA[1] = 1.0f;
    Frame();
    EXPECT_EQ(f0->byteVariables[21], 1);
}

// ---- flags and factors ------------------------------------------------------------------------

class FlagsAndFactorsTest : public FightTaskTest {
protected:
    FlagsAndFactorsTest() {
        StoreFloat(kRefillLifeAddress, 80.0f);
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(::game::image::kLargestDistance, 5.0f);
        StoreFloat(kDistanceCurveOffsetAddress, 4.0f);
        StoreFloat(::game::image::kDistanceCurveScale, 0.125f);
        StoreFloat(kDistanceFactorSnapAddress, 0.99f);
    }
    GuestPtr<flow::GameState> game = flow::GetGameState();
};

TEST_F(FlagsAndFactorsTest, GameModeSevenRefill) {
    f0->health = 10.0f;
    f1->shortVariables[1] = 1;
    game->sceneState = 2;
    RefillLifeForGameMode7(f0);
    EXPECT_FLOAT_EQ(f0->health, 80.0f);
    f0->health = 10.0f;
    f0->byteVariables[18] = 1;
    RefillLifeForGameMode7(f0);
    EXPECT_FLOAT_EQ(f0->health, 10.0f);
    game->sceneState = 3;
    f0->byteVariables[18] = 0;
    f0->word4098 = 5;
    RefillLifeForGameMode7(f0);
    EXPECT_EQ(f0->word4098, 0);
    EXPECT_FLOAT_EQ(f0->health, 10.0f);
}

TEST_F(FlagsAndFactorsTest, BearingSideFlags) {
    struct Case {
        float bearing, corrected;
        uint8_t flag11, flag46;
    };
    const Case cases[] = {{-0.1f, 0.2f, 1, 0}, {0.0f, -0.0f, 0, 0}, {0.3f, -0.3f, 0, 1}, {NAN, NAN, 0, 0}};
    for (const Case& c : cases) {
        f0->angle1668 = c.bearing;
        f0->angle166C = c.corrected;
        UpdateBearingSideFlags(f0);
        EXPECT_EQ(f0->byteVariables[11], c.flag11) << c.bearing;
        EXPECT_EQ(f0->byteVariables[46], c.flag46) << c.corrected;
    }
}

TEST_F(FlagsAndFactorsTest, DistanceFactorHalvesTowardItsTargetAndSnaps) {
    game->sceneState = 2;
    f0->byteVariables[6] = 1;
    f0->fighterDistance = 3.0f;  // target 1 - (4 - 2) x 0.125 = 0.75
    f0->rootScale = 1.0f;
    UpdateDistanceFactor(f0);
    EXPECT_FLOAT_EQ(f0->rootScale, 0.875f);
    UpdateDistanceFactor(f0);
    EXPECT_FLOAT_EQ(f0->rootScale, 0.8125f);
    // Far away the target is 1 - (4 - 4) x 0.125 = 1.0: the factor climbs and snaps.
    f0->fighterDistance = 50.0f;
    for (int k = 0; k < 8 && f0->rootScale < 1.0f; ++k) UpdateDistanceFactor(f0);
    EXPECT_FLOAT_EQ(f0->rootScale, 1.0f);
    // Byte variable 14, another scene state, or memory mode 10: 1.0 at once.
    f0->rootScale = 0.5f;
    f0->byteVariables[14] = 1;
    UpdateDistanceFactor(f0);
    EXPECT_FLOAT_EQ(f0->rootScale, 1.0f);
    f0->byteVariables[14] = 0;
    f0->rootScale = 0.5f;
    game->sceneState = 5;
    UpdateDistanceFactor(f0);
    EXPECT_FLOAT_EQ(f0->rootScale, 1.0f);
}

TEST_F(FlagsAndFactorsTest, ShapeSets) {
    struct Case {
        int16_t stance;
        uint8_t var32, var4;
        int16_t stanceAfter;
        int32_t set;
    };
    const Case cases[] = {{5, 1, 1, 5, 0}, {8, 0, 0, 8, 3}, {3, 0, 0, 1, 0}, {3, 1, 0, 2, 1}, {0, 0, 1, 2, 1}};
    for (const Case& c : cases) {
        f0->shortVariables[11] = c.stance;
        f0->byteVariables[32] = c.var32;
        f0->byteVariables[4] = c.var4;
        SelectFighterShapeSet(f0);
        EXPECT_EQ(f0->shortVariables[11], c.stanceAfter) << c.stance;
        EXPECT_EQ(f0->partBlock.heightMode, c.set) << c.stance;
    }
}

}  // namespace

namespace {

// ---- the draw tasks' end ----------------------------------------------------------------------

class DrawTaskEndTest : public FightTaskTest {
protected:
    DrawTaskEndTest() {
        owner_ = framework::SpawnTask(nullptr, 0, 100, 0, 0, 0, 0);
        FighterTaskWork(owner_.Address())->fighter = f0;
        body_ = framework::SpawnTask(nullptr, 0, 600, 0, 0, 0, 0);
        part_ = framework::SpawnTask(nullptr, 0, 601, 0, 0, 0, 0);
        for (GuestPtr<TaskNode> n : {body_, part_}) Store32(n.Address() + kDrawTaskOwnerOffset, owner_.Address());
        f0->mainDisplayTask = body_;
        f0->secondDisplayTask = part_;
        f0->poseBlock.mainCountA = 3;
        f0->poseBlock.chainList2 = 4;
        f0->poseBlock.attachmentBlend = 0.5f;
        f0->partModelChoice = 1;
    }
    void End(GuestPtr<TaskNode> task) {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(task);
        EndFighterDrawTask(task);
    }
    GuestPtr<TaskNode> owner_, body_, part_;
    FakeRoutine<decltype(render::DestroyModelInstance)> destroy_{&render::DestroyModelInstance};
};

TEST_F(DrawTaskEndTest, BodyTaskEndsThePartTaskAndClearsThePoseBlend) {
    f0->displayEnableMain = 5;
    f0->displayEnableSecond = 5;
    f0->sharedViewFlag = 5;
    End(body_);
    ASSERT_EQ(destroy_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(destroy_.calls()[0]), f0.Address() + 19496);
    EXPECT_EQ(part_->command, 1);
    EXPECT_FALSE(f0->mainDisplayTask);
    EXPECT_EQ(f0->secondDisplayTask.Address(), part_.Address());
    EXPECT_EQ(f0->poseBlock.mainCountA, 0);
    EXPECT_EQ(f0->poseBlock.chainList2, 0u);
    EXPECT_FLOAT_EQ(f0->poseBlock.attachmentBlend, 0.0f);
    // The three option words are cleared.
    EXPECT_EQ(f0->displayEnableMain, 0u);
    EXPECT_EQ(f0->displayEnableSecond, 0u);
    EXPECT_EQ(f0->sharedViewFlag, 0u);
    // Then the part task ends on its own turn.
    End(part_);
    ASSERT_EQ(destroy_.callCount(), 3u);
    EXPECT_EQ(std::get<0>(destroy_.calls()[1]), f0.Address() + 19552);
    EXPECT_EQ(std::get<0>(destroy_.calls()[2]), f0.Address() + 19608);
    EXPECT_FALSE(f0->secondDisplayTask);
    EXPECT_EQ(f0->partModelChoice, 0);
}

TEST_F(DrawTaskEndTest, PartTaskLeavesTheBody) {
    f0->displayEnableMain = 5;
    End(part_);
    EXPECT_EQ(f0->mainDisplayTask.Address(), body_.Address());
    EXPECT_EQ(destroy_.callCount(), 2u);
    EXPECT_EQ(f0->displayEnableMain, 5u);
    EXPECT_EQ(f0->poseBlock.mainCountA, 3);
}

}  // namespace
