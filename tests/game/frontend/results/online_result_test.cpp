// The online result task: the settlement of ratings and the online record,
// the report, the message panel, the listener's callbacks and the task's
// life through the task runner.
#include "game/framework/task_end.h"
#include "game/framework/task_runner.h"
#include "game/frontend/results/online_result.h"

#include <climits>
#include <cstring>
#include <vector>

#include "game/flow/match/online_hooks.h"
#include "game/flow/match_records.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/elements/captions.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "support/online_world.h"

namespace game::frontend {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr float kBase = 32.0f, kSlope = 0.04f;
constexpr GuestAddress kResourceBlock = 0x20E00000;
constexpr GuestAddress kWindow = 0x20E10000;

struct Card {
    GuestAddress node, texture, position, info;
    uint32_t won, draw, side;
    int32_t change;
    uint32_t bytes;
    float x, y;
};

class OnlineResultTest : public guest::testing::GuestTest {
protected:
    static constexpr uint32_t kNodes = 96;

    OnlineResultTest() {
        manager_ = framework::InitTaskManager(Alloc(15 + sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode)), 0,
                                              kNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        root_ = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        framework::Scheduler()->current = root_;

        world_ = guest::testing::PlaceOnlineWorld(2, true);
        StoreFloat(kRatingBaseAddress, kBase);
        StoreFloat(kRatingSlopeAddress, kSlope);
        StoreFloat(kRatingHalfAddress, 0.5f);
        StoreFloat(kRatingCardLeftXAddress, 100.0f);
        StoreFloat(image::kRatingCardRightX, 900.0f);
        StoreFloat(kRatingCardYAddress, 300.0f);
        // A resource block of two entries: entry 1 is 0x40 bytes at +0x20.
        Store32(kResourceBlock, 2);
        Store32(kResourceBlock + 4, 0x10);
        Store32(kResourceBlock + 8, 0x20);
        Store32(kResourceBlock + 12, 0x60);
        Store32(flow::kOffsetTableBlockWordAddress, kResourceBlock);
        std::memset(HostPtr(online::kOnlineMatchStateAddress), 0, sizeof(online::OnlineMatchState));
        Store8(kOnlineResultFinishedAddress, 0xAA);
        Store8(flow::kOnlineSessionEndedAddress, 0);
        Store8(flow::kOnlineSessionEndPadAddress, 0x77);
        frontend::ClearRecentIds();
        flow::GetGameState()->byte1A = 0;
        flow::GetGameState()->controllingPlayer = fight::kFighterRecord0Address;
        Record(0)->padNumber = 3;
        host_.Returns(1);
        cards_.Invokes([this](GuestAddress node, GuestAddress texture, GuestAddress position, GuestAddress info,
                              uint32_t won, uint32_t draw, uint32_t side, int32_t change, uint32_t bytes) {
            Store32(node, framework::kGenericTaskDescriptorAddress);  // the card runs nothing here
            cardsSeen_.push_back(Card{node, texture, position, info, won, draw, side, change, bytes,
                                      LoadFloat(position), LoadFloat(position + 4)});
            EXPECT_EQ(LoadFloat(position + 8), 1.0f);
            EXPECT_EQ(LoadFloat(position + 12), 1.0f);
            return node;
        });
        award_.Invokes([this](GuestAddress condition, GuestAddress argument) {
            tried_.push_back({static_cast<int32_t>(Load32(condition + 4)), argument});
            return 0;
        });
        panel_.Invokes([](GuestAddress node, GuestAddress, int32_t, int32_t) {
            GuestPtr<frontend::MessageDialogTask> dialog(node);
            dialog->window = kWindow;
            dialog->windowState = 0;
            return node;
        });
    }

    static GuestPtr<fight::FighterRecord> Record(int side) {
        return GuestPtr<fight::FighterRecord>(side == 0 ? fight::kFighterRecord0Address
                                                        : fight::kFighterRecord1Address);
    }
    static online::OnlineMatchState& Stats() { return *online::MatchState(); }
    void SetRecord(int32_t wins, int32_t losses, int32_t points, uint32_t counts) {
        Stats().wins = static_cast<uint32_t>(wins);
        Stats().losses = static_cast<uint32_t>(losses);
        Stats().rating = static_cast<uint32_t>(points);
        Stats().countsForStats = counts;
    }
    void SetRatings(int32_t p0, int32_t p1) {
        Record(0)->card.figureA = static_cast<uint32_t>(p0);
        Record(1)->card.figureA = static_cast<uint32_t>(p1);
    }
    GuestPtr<OnlineResultTask> NewTask() {
        GuestPtr<TaskNode> node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        ConstructOnlineResultTask(node.Address());
        return GuestPtr<OnlineResultTask>(node.Address());
    }
    GuestPtr<OnlineResultTask> Started() {
        GuestPtr<OnlineResultTask> task = NewTask();
        StartOnlineResultTask(task);
        return task;
    }
    GuestAddress Listener(GuestPtr<OnlineResultTask> task) { return task.Address() + kOnlineResultListenerOffset; }
    std::vector<uint32_t> Listeners() {
        GuestPtr<online::OnlineManager> m(world_.manager);
        std::vector<uint32_t> out;
        for (GuestAddress a = m->listenersBegin; a != m->listenersEnd; a += 4) out.push_back(Load32(a));
        return out;
    }
    std::vector<int32_t> Queued() {
        std::vector<int32_t> out;
        while (frontend::IsRecentIdQueueEmpty() == 0) {
            out.push_back(frontend::PeekRecentId());
            frontend::PopRecentId();
        }
        return out;
    }
    void Frame() {
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = root_;
    }
    uint32_t LiveNodes() const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < kNodes; ++i)
            if (!framework::IsFreeTask(GuestPtr<TaskNode>(manager_->nodes.Address() + i * sizeof(TaskNode)))) ++n;
        return n;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> root_;
    guest::testing::OnlineWorld world_;
    std::vector<Card> cardsSeen_;
    std::vector<std::pair<int32_t, GuestAddress>> tried_;
    FakeRoutine<decltype(frontend::InitResultCard)> cards_{&frontend::InitResultCard};
    FakeRoutine<decltype(progress::TryAwardAchievement)> award_{&progress::TryAwardAchievement};
    FakeRoutine<decltype(online::IsLocalSessionHost)> host_{&online::IsLocalSessionHost};
    FakeRoutine<decltype(text::SpawnIntroCaptionUnbound)> caption_{&text::SpawnIntroCaptionUnbound};
    FakeRoutine<decltype(online::WriteManagerMatchStats)> report_{&online::WriteManagerMatchStats};
    FakeRoutine<decltype(frontend::InitMessageDialog)> panel_{&frontend::InitMessageDialog};
    FakeRoutine<decltype(RequestObjectClose)> close_{&RequestObjectClose};
    FakeRoutine<decltype(progress::IsStorageRequestPending)> storage_{&progress::IsStorageRequestPending};
};

// ---- the rating changes ---------------------------------------------------------------------

TEST_F(OnlineResultTest, RatingChangesByWinner) {
    const float term100 = -__builtin_fmaf(100.0f, kSlope, -kBase);  // G - 100 K, fused
    const float termFar = -__builtin_fmaf(-4294967295.0f, kSlope, -kBase);
    const struct {
        int32_t p0, p1, winner;
        RatingChanges expected;
    } cases[] = {
        {1500, 1500, 0, {32, -32}},
        {1500, 1500, 1, {-32, 32}},
        {1500, 1500, -1, {16, 16}},
        {1600, 1500, 0, {int32_t(term100), -int32_t(term100)}},
        {1500, 1600, 1, {-int32_t(term100), int32_t(term100)}},
        {1600, 1500, -1, {int32_t(0.5f * term100), int32_t(0.5f * (-__builtin_fmaf(-100.0f, kSlope, -kBase)))}},
        // Ratings far apart: the difference does not wrap (in 32 bits it
        // would be 1 and give 31).
        {INT32_MAX, INT32_MIN, 1, {-int32_t(termFar), int32_t(termFar)}},
        {INT32_MIN, INT32_MAX, 0, {int32_t(termFar), -int32_t(termFar)}},
    };
    for (const auto& c : cases) {
        const RatingChanges r = ComputeRatingChanges(c.p0, c.p1, c.winner);
        EXPECT_EQ(r.first, c.expected.first) << c.p0 << " " << c.p1 << " " << c.winner;
        EXPECT_EQ(r.second, c.expected.second) << c.p0 << " " << c.p1 << " " << c.winner;
    }
    // With a slope of 1 the far ratings' terms pass the words' range: the
    // truncation and the negation saturate.
    StoreFloat(kRatingSlopeAddress, 1.0f);
    const struct {
        int32_t p0, p1, winner;
        RatingChanges expected;
    } saturated[] = {
        {INT32_MIN, INT32_MAX, 0, {INT32_MAX, -INT32_MAX}},
        {INT32_MIN, INT32_MAX, 1, {INT32_MAX, INT32_MIN}},
        {INT32_MIN, INT32_MAX, -1, {INT32_MAX, INT32_MIN}},
    };
    for (const auto& c : saturated) {
        const RatingChanges r = ComputeRatingChanges(c.p0, c.p1, c.winner);
        EXPECT_EQ(r.first, c.expected.first) << c.winner;
        EXPECT_EQ(r.second, c.expected.second) << c.winner;
    }
    // A slope that is not a number truncates to the smallest word.
    StoreFloat(kRatingSlopeAddress, __builtin_nanf(""));
    EXPECT_EQ(ComputeRatingChanges(1, 2, 0).first, INT32_MIN);
    EXPECT_EQ(ComputeRatingChanges(1, 2, 0).second, INT32_MAX) << "the negation saturates";
}

// ---- the settlement -------------------------------------------------------------------------

TEST_F(OnlineResultTest, TheSettlementTable) {
    const struct {
        const char* name;
        int8_t winner;
        uint32_t localSide;
        uint32_t host;
        uint32_t counts;
        int32_t p0, p1;
        int32_t wins, losses, points;
        int32_t outWins, outLosses, outPoints;
        uint8_t won;
        size_t cards, captions;
        bool winConditions;
    } cases[] = {
        {"local win", 0, 0, 1, 1, 1500, 1500, 10, 4, 500, 11, 4, 532, 1, 2, 0, true},
        {"local loss", 1, 0, 1, 1, 1500, 1500, 10, 4, 500, 10, 5, 468, 0, 2, 0, false},
        {"guest's change", 1, 1, 0, 1, 1500, 1500, 10, 4, 500, 11, 4, 532, 1, 2, 0, true},
        {"draw", -1, 0, 1, 1, 1500, 1500, 10, 4, 500, 10, 4, 516, 0, 2, 1, false},
        {"not counted, won", 0, 0, 1, 0, 1500, 1500, 10, 4, 500, 10, 4, 500, 1, 0, 1, true},
        {"not counted, lost", 1, 0, 1, 0, 1500, 1500, 10, 4, 500, 10, 4, 500, 0, 0, 1, false},
        {"points below 0", 1, 0, 1, 1, 1500, 1500, 0, 0, 5, 0, 1, 0, 0, 2, 0, false},
        {"points above the limit", 0, 0, 1, 1, 1500, 1500, 0, 0, 999990, 1, 0, 999999, 1, 2, 0, true},
        {"points beyond any word", 0, 0, 1, 1, INT32_MIN, INT32_MAX, 0, 0, INT32_MAX, 1, 0, 999999, 1, 2, 0, true},
        {"wins at the limit", 0, 0, 1, 1, 1500, 1500, 99999, 0, 10, 99999, 0, 42, 1, 2, 0, true},
        {"losses at the largest word", 1, 0, 1, 1, 1500, 1500, 0, INT32_MAX, 100, 0, INT32_MAX, 68, 0, 2, 0, false},
        {"a winner byte naming no side", 5, 0, 1, 1, 1500, 1500, 1, 1, 100, 1, 1, 116, 0, 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cardsSeen_.clear();
        tried_.clear();
        const size_t captions = caption_.callCount();
        flow::GetGameState()->byte1A = static_cast<uint8_t>(c.winner);
        flow::GetGameState()->controllingPlayer = Record(int(c.localSide)).Address();
        host_.Returns(c.host);
        SetRatings(c.p0, c.p1);
        SetRecord(c.wins, c.losses, c.points, c.counts);
        GuestPtr<OnlineResultTask> task = Started();
        EXPECT_EQ(task->localWon, c.won);
        EXPECT_EQ(int32_t(task->winsBefore), c.wins);
        EXPECT_EQ(int32_t(task->lossesBefore), c.losses);
        EXPECT_EQ(int32_t(task->pointsBefore), c.points);
        EXPECT_EQ(int32_t(task->wins), c.outWins);
        EXPECT_EQ(int32_t(task->losses), c.outLosses);
        EXPECT_EQ(int32_t(task->points), c.outPoints);
        EXPECT_EQ(int32_t(uint32_t(Stats().wins)), c.outWins);
        EXPECT_EQ(int32_t(uint32_t(Stats().losses)), c.outLosses);
        EXPECT_EQ(int32_t(uint32_t(Stats().rating)), c.outPoints);
        EXPECT_EQ(cardsSeen_.size(), c.cards);
        EXPECT_EQ(caption_.callCount() - captions, c.captions);
        if (c.captions != 0) {
            EXPECT_EQ(std::get<0>(caption_.calls().back()), 1);
        }
        std::vector<std::pair<int32_t, GuestAddress>> expected;
        if (c.winConditions) {
            const GuestAddress winner = Record(c.winner).Address();
            expected = {{27, winner}, {28, winner}};
        }
        expected.push_back({29, fight::kFighterRecord0Address});
        expected.push_back({29, fight::kFighterRecord1Address});
        EXPECT_EQ(tried_, expected);
        EXPECT_EQ(int32_t(task->state), kOnlineResultReport);
        EXPECT_EQ(int32_t(task->messageCode), 0);
        EXPECT_EQ(IsOnlineResultFinished(), 0u);
        EXPECT_EQ(GuestPtr<TaskNode>(task.Address())->wordC, 1u) << "the end routine runs at release";
        DetachOnlineSessionObject(task);
    }
}

TEST_F(OnlineResultTest, TheCardsCarryBothSidesChanges) {
    SetRatings(1600, 1500);
    SetRecord(0, 0, 100, 1);
    flow::GetGameState()->byte1A = 0;
    Started();
    ASSERT_EQ(cardsSeen_.size(), 2u);
    const RatingChanges c = ComputeRatingChanges(1600, 1500, 0);
    const Card& left = cardsSeen_[0];
    const Card& right = cardsSeen_[1];
    EXPECT_EQ(left.texture, kResourceBlock + 0x20);
    EXPECT_EQ(left.bytes, 0x40u);
    EXPECT_EQ(left.info, fight::kFighterRecord0Address + offsetof(fight::FighterRecord, card));
    EXPECT_EQ(right.info, fight::kFighterRecord1Address + offsetof(fight::FighterRecord, card));
    EXPECT_EQ((std::vector<uint32_t>{left.won, left.draw, left.side}), (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ((std::vector<uint32_t>{right.won, right.draw, right.side}), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(left.change, c.first);
    EXPECT_EQ(right.change, c.second);
    EXPECT_EQ(left.x, 100.0f);
    EXPECT_EQ(right.x, 900.0f);
    EXPECT_EQ(left.y, 300.0f);
    EXPECT_EQ(GuestPtr<TaskNode>(left.node)->parent.Address(), root_.Address()) << "under the running task";

    // A draw marks both cards; side 1's won flag is "not side 0".
    cardsSeen_.clear();
    flow::GetGameState()->byte1A = 0xFF;
    Started();
    ASSERT_EQ(cardsSeen_.size(), 2u);
    EXPECT_EQ((std::vector<uint32_t>{cardsSeen_[0].won, cardsSeen_[0].draw}), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ((std::vector<uint32_t>{cardsSeen_[1].won, cardsSeen_[1].draw}), (std::vector<uint32_t>{1, 1}));
}

TEST_F(OnlineResultTest, CardsAreSkippedWithoutANodeOrAResourceBlock) {
    SetRecord(0, 0, 100, 1);
    GuestPtr<OnlineResultTask> task = NewTask();
    while (framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0)) {}
    StartOnlineResultTask(task);
    EXPECT_TRUE(cardsSeen_.empty());
    EXPECT_EQ(int32_t(task->wins), 1) << "the record is settled all the same";

    Store32(flow::kOffsetTableBlockWordAddress, 0);
    SetRecord(0, 0, 100, 1);
    StartOnlineResultTask(task);
    EXPECT_TRUE(cardsSeen_.empty());
    EXPECT_EQ(int32_t(task->wins), 1);
}

TEST_F(OnlineResultTest, TheStartRegistersTheListenerOnceAndToleratesNoManager) {
    GuestPtr<OnlineResultTask> task = Started();
    EXPECT_EQ(Load32(task.Address()), image::kOnlineResultDescriptor);
    EXPECT_EQ(uint32_t(task->listener), image::kOnlineResultListenerVtable);
    EXPECT_EQ(Listeners(), std::vector<uint32_t>{Listener(task)});
    DetachOnlineSessionObject(task);
    EXPECT_TRUE(Listeners().empty());
    DetachOnlineSessionObject(task);  // not listed: nothing happens
    EXPECT_TRUE(Listeners().empty());

    Store32(online::kOnlineManagerWord, 0);
    GuestPtr<OnlineResultTask> lone = Started();
    EXPECT_EQ(int32_t(lone->state), kOnlineResultReport);
    DetachOnlineSessionObject(lone);
}

// ---- the frame routine ----------------------------------------------------------------------

TEST_F(OnlineResultTest, TheReportAndTheStates) {
    SetRecord(3, 2, 700, 1);
    GuestPtr<OnlineResultTask> task = Started();
    Stats().waiting = 1;
    UpdateOnlineResultTask(task);
    EXPECT_EQ(Stats().waiting, 0u);
    EXPECT_EQ(int32_t(task->state), kOnlineResultReported);
    ASSERT_EQ(report_.callCount(), 1u);
    EXPECT_EQ(report_.calls()[0], std::make_tuple(world_.manager, uint64_t{1}, uint64_t{1}, uint64_t{732}));
    UpdateOnlineResultTask(task);
    EXPECT_EQ(int32_t(task->state), kOnlineResultSettling);
    EXPECT_EQ(IsOnlineResultFinished(), 0u);
    UpdateOnlineResultTask(task);
    EXPECT_EQ(int32_t(task->state), kOnlineResultDone);
    EXPECT_EQ(IsOnlineResultFinished(), 0u);
    for (int i = 0; i < 3; ++i) {
        Store8(kOnlineResultFinishedAddress, 0);
        UpdateOnlineResultTask(task);
        EXPECT_EQ(IsOnlineResultFinished(), 1u) << "every frame";
        EXPECT_EQ(int32_t(task->state), kOnlineResultDone);
    }
    EXPECT_EQ(report_.callCount(), 1u);

    // A match that does not count: no report, straight to state 3.
    SetRecord(3, 2, 700, 0);
    GuestPtr<OnlineResultTask> other = Started();
    Stats().waiting = 1;
    UpdateOnlineResultTask(other);
    EXPECT_EQ(int32_t(other->state), kOnlineResultDone);
    EXPECT_EQ(Stats().waiting, 1u);
    EXPECT_EQ(report_.callCount(), 1u);

    // States past 6 do nothing.
    other->state = 7;
    Store8(kOnlineResultFinishedAddress, 0);
    UpdateOnlineResultTask(other);
    EXPECT_EQ(int32_t(other->state), 7);
    EXPECT_EQ(IsOnlineResultFinished(), 0u);
}

TEST_F(OnlineResultTest, TheMessagePanelIsShownAnsweredAndClosed) {
    GuestPtr<OnlineResultTask> task = Started();
    Store32(progress::kActiveUserIndexAddress, 2);
    task->messageCode = 20;
    task->state = kOnlineResultPanel;
    UpdateOnlineResultTask(task);
    ASSERT_EQ(panel_.callCount(), 1u);
    const GuestAddress panel = task->panel;
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(GuestPtr<TaskNode>(panel)->parent.Address(), root_.Address());
    EXPECT_EQ(panel_.calls()[0],
              std::make_tuple(panel, input::kPadTimeStateAddress + 2 * 136, int32_t{20}, int32_t{0}));
    EXPECT_EQ(int32_t(task->state), kOnlineResultPanelShown);

    GuestPtr<input::PadInputRecord> pad(input::kPadTimeStateAddress + 2 * 136);
    UpdateOnlineResultTask(task);
    EXPECT_EQ(int32_t(task->state), kOnlineResultPanelShown) << "no answer yet";
    pad->pressed = 0x40;
    storage_.Returns(1);
    UpdateOnlineResultTask(task);
    EXPECT_EQ(int32_t(task->state), kOnlineResultPanelShown) << "a storage request is pending";
    storage_.Returns(0);
    UpdateOnlineResultTask(task);
    EXPECT_EQ(int32_t(task->state), kOnlineResultPanelClosing);
    ASSERT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(close_.calls()[0]), kWindow);
    UpdateOnlineResultTask(task);
    EXPECT_EQ(int32_t(task->state), kOnlineResultPanelClosing) << "still closing";
    GuestPtr<frontend::MessageDialogTask>(panel)->windowState = 5;
    UpdateOnlineResultTask(task);
    EXPECT_EQ(int32_t(task->state), kOnlineResultDone);
    EXPECT_EQ(task->panel, 0u);
    DetachOnlineSessionObject(task);
    EXPECT_EQ(close_.callCount(), 1u) << "no panel left to close";
}

TEST_F(OnlineResultTest, WithoutAPanelStateFiveGoesBackToStateThree) {
    GuestPtr<OnlineResultTask> task = Started();
    task->messageCode = 20;
    for (bool exhausted : {true, false}) {
        SCOPED_TRACE(exhausted ? "no free node" : "a side word past the pad records");
        std::vector<GuestPtr<TaskNode>> taken;
        if (exhausted) {
            Store32(progress::kActiveUserIndexAddress, 1);
            while (GuestPtr<TaskNode> n = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0)) taken.push_back(n);
        } else {
            Store32(progress::kActiveUserIndexAddress, 13);
        }
        task->state = kOnlineResultPanel;
        UpdateOnlineResultTask(task);
        EXPECT_EQ(task->panel, 0u);
        EXPECT_EQ(int32_t(task->state), kOnlineResultPanelShown);
        UpdateOnlineResultTask(task);
        EXPECT_EQ(int32_t(task->state), kOnlineResultDone);
        EXPECT_EQ(close_.callCount(), 0u);
        for (GuestPtr<TaskNode> n : taken) framework::ReleaseTaskNode(n);
    }
    EXPECT_EQ(panel_.callCount(), 0u);
}

// ---- the listener's callbacks ----------------------------------------------------------------

TEST_F(OnlineResultTest, EventsTable) {
    const struct {
        int32_t event;
        bool notice;
        bool panel;
        std::vector<int32_t> queued;
    } cases[] = {
        {8, true, false, {8, 20}}, {9, true, false, {9, 20}}, {13, true, false, {13, 20}}, {14, true, false, {14, 20}},
        {20, false, true, {20}},   {11, false, false, {}},    {7, false, false, {}},       {10, false, false, {}},
        {12, false, false, {}},    {15, false, false, {}},    {19, false, false, {}},      {21, false, false, {}},
        {-1, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        SetRecord(10, 20, 30, 1);
        GuestPtr<OnlineResultTask> task = Started();
        UpdateOnlineResultTask(task);  // state 1
        Store8(flow::kOnlineSessionEndedAddress, 0);
        Store8(flow::kOnlineSessionEndPadAddress, 0x77);
        SetRecord(111, 222, 333, 1);
        OnOnlineSessionEvent(Listener(task), c.event);
        EXPECT_EQ(Load8(flow::kOnlineSessionEndedAddress), c.notice ? 1u : 0u);
        EXPECT_EQ(Load8(flow::kOnlineSessionEndPadAddress), c.notice ? 3u : 0x77u);
        EXPECT_EQ(Queued(), c.queued);
        const bool restored = c.notice || c.panel;
        EXPECT_EQ(uint32_t(Stats().wins), restored ? 10u : 111u);
        EXPECT_EQ(uint32_t(Stats().losses), restored ? 20u : 222u);
        EXPECT_EQ(uint32_t(Stats().rating), restored ? 30u : 333u);
        EXPECT_EQ(int32_t(task->state), c.panel ? kOnlineResultPanel : kOnlineResultReported);
        EXPECT_EQ(int32_t(task->messageCode), c.panel ? 20 : 0);
        DetachOnlineSessionObject(task);
    }
}

TEST_F(OnlineResultTest, EventTwentyTwiceTakesEffectOnce) {
    SetRecord(10, 20, 30, 1);
    GuestPtr<OnlineResultTask> task = Started();
    OnOnlineSessionEvent(Listener(task), 20);
    EXPECT_EQ(Queued(), std::vector<int32_t>{20});
    task->state = kOnlineResultDone;
    SetRecord(1, 2, 3, 1);
    OnOnlineSessionEvent(Listener(task), 20);
    EXPECT_EQ(int32_t(task->state), kOnlineResultDone) << "the latch holds";
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(uint32_t(Stats().wins), 1u) << "the record is not put back again";
}

TEST_F(OnlineResultTest, EventThirteenWithTwentyQueued) {
    SetRecord(10, 20, 30, 1);
    GuestPtr<OnlineResultTask> task = Started();
    OnOnlineSessionEvent(Listener(task), 20);
    task->pointsBefore = 31;
    task->winsBefore = 11;
    task->lossesBefore = 21;
    OnOnlineSessionEvent(Listener(task), 13);
    EXPECT_EQ(Queued(), (std::vector<int32_t>{20, 13})) << "13 queued, 20 not again";
    EXPECT_EQ(uint32_t(Stats().wins), 11u) << "the online record is overwritten";
    EXPECT_EQ(uint32_t(Stats().losses), 21u);
    EXPECT_EQ(uint32_t(Stats().rating), 31u);
}

TEST_F(OnlineResultTest, WithoutAControllingPlayerTheNoticePadKeepsItsValue) {
    GuestPtr<OnlineResultTask> task = Started();
    flow::GetGameState()->controllingPlayer = 0;
    OnOnlineSessionEvent(Listener(task), 9);
    EXPECT_EQ(Load8(flow::kOnlineSessionEndedAddress), 1u);
    EXPECT_EQ(Load8(flow::kOnlineSessionEndPadAddress), 0x77u);
}

TEST_F(OnlineResultTest, TheReadyCallbackMovesToStateTwo) {
    GuestPtr<OnlineResultTask> task = Started();
    MarkOnlineSessionReady(Listener(task));
    EXPECT_EQ(int32_t(task->state), kOnlineResultSettling);
    UpdateOnlineResultTask(task);
    EXPECT_EQ(int32_t(task->state), kOnlineResultDone);
}

// ---- through the task runner -----------------------------------------------------------------

class OnlineResultLifeTest : public OnlineResultTest {
protected:
    OnlineResultLifeTest() {
        Store32(image::kOnlineResultDescriptor, GUEST_ADDRESS_OF(StartOnlineResultTask));
        Store32(image::kOnlineResultDescriptor + 4, GUEST_ADDRESS_OF(UpdateOnlineResultTask));
        Store32(image::kOnlineResultDescriptor + 8, GUEST_ADDRESS_OF(DetachOnlineSessionObject));
        Store32(image::kOnlineResultDescriptor + 12, 0);
        // The listener's table: slot 1 the event callback, slot 2 the ready
        // callback (the manager calls slot 1 with each event).
        std::memset(HostPtr(image::kOnlineResultListenerVtable), 0, 40);
        Store32(image::kOnlineResultListenerVtable + 4, GUEST_ADDRESS_OF(OnOnlineSessionEvent));
        Store32(image::kOnlineResultListenerVtable + 8, GUEST_ADDRESS_OF(MarkOnlineSessionReady));
        // The panel runs nothing of its own.
        panel_.Invokes([](GuestAddress node, GuestAddress, int32_t, int32_t) {
            GuestPtr<frontend::MessageDialogTask> dialog(node);
            Store32(node, framework::kGenericTaskDescriptorAddress);
            dialog->window = kWindow;
            dialog->windowState = 0;
            return node;
        });
        SetRecord(5, 5, 1000, 1);
    }
    // Spawned and constructed as the online wrap-up state does.
    GuestPtr<OnlineResultTask> Spawn() {
        GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
        ConstructOnlineResultTask(node.Address());
        return GuestPtr<OnlineResultTask>(node.Address());
    }
};

TEST_F(OnlineResultLifeTest, StartAnEventStateThreeAndTheEnd) {
    const uint32_t before = LiveNodes();
    GuestPtr<OnlineResultTask> task = Spawn();
    Frame();
    EXPECT_EQ(Listeners(), std::vector<uint32_t>{Listener(task)});
    EXPECT_EQ(cardsSeen_.size(), 2u);
    EXPECT_EQ(IsOnlineResultFinished(), 0u);
    int frames = 0;
    while (IsOnlineResultFinished() == 0 && frames < 10) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(IsOnlineResultFinished(), 1u);
    EXPECT_EQ(int32_t(task->state), kOnlineResultDone);
    EXPECT_EQ(report_.callCount(), 1u);

    // The online layer asks for a message: the panel is shown to the pad.
    Store32(progress::kActiveUserIndexAddress, 1);
    online::PostOnlineEvent(world_.manager, 20);
    EXPECT_EQ(int32_t(task->state), kOnlineResultPanel);
    Frame();
    ASSERT_NE(task->panel, 0u);
    const GuestAddress panel = task->panel;
    EXPECT_EQ(int32_t(task->state), kOnlineResultPanelShown);

    // The scene flow ends the task while the panel is open.
    GuestPtr<TaskNode>(task.Address())->command = uint16_t{framework::kTaskCommandEnd};
    Frame();
    Frame();
    EXPECT_TRUE(Listeners().empty()) << "the listener was removed";
    ASSERT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(close_.calls()[0]), kWindow) << "the panel was asked to close";
    EXPECT_TRUE(framework::IsFreeTask(GuestPtr<TaskNode>(task.Address())));
    EXPECT_TRUE(framework::IsFreeTask(GuestPtr<TaskNode>(panel)));
    EXPECT_EQ(LiveNodes(), before) << "no task is left behind";
}

TEST_F(OnlineResultLifeTest, SixHundredFramesAllocateNothing) {
    GuestPtr<OnlineResultTask> task = Spawn();
    // The start (the listener joins the manager's list) and the report.
    for (int frame = 0; frame < 4; ++frame) Frame();
    constexpr GuestAddress kHook = 0x82FF0300;
    FakeRoutine<GuestAddress(uint32_t, uint32_t)> guestAllocations(kHook);
    Store32(platform::kAllocationHook, kHook);
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 600; ++frame) Frame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(guestAllocations.callCount(), 0u);
    EXPECT_EQ(IsOnlineResultFinished(), 1u);
    EXPECT_EQ(int32_t(task->state), kOnlineResultDone);
}

}  // namespace
}  // namespace game::frontend
