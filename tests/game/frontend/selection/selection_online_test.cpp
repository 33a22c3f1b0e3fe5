// The online selection exchange: state 7 and the listener's operations,
// against an online manager double that logs what is sent and a scripted
// peer console.
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/selection/selection_online.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/hud_popup.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

using game::frontend::testing::F;

constexpr GuestAddress kManager = 0x30000000, kPeer = 0x30000100, kStranger = 0x30000200;

class OnlineExchangeTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        parent_ = GuestPtr<MatchSessionTask>(Alloc(sizeof(MatchSessionTask)));
        task_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        task_->parent = parent_.Address();
        task_->state = 7;
        // This console plays side 0; side 1 is chosen on the peer.
        task_->sideJoined[0] = 1;
        task_->sideStep[0] = 7;
        F(0)->characterId = 3;
        F(0)->appearanceSelector = 1;
        listener_ = task_.Address() + offsetof(SelectionScreenTask, listener);
        flow::GetGameState()->gameMode = 17;
        manager_.Returns(kManager);
        peerEntry_.Invokes([](GuestAddress, GuestAddress entry) { return entry == kPeer ? 1u : 0u; });
        send_.Invokes([this](GuestAddress, GuestAddress data, uint32_t length) {
            sent_.emplace_back(HostPtr(data), HostPtr(data) + length);
        });
        stageValid_.Invokes([](int32_t stage, int32_t variant) { return stage < 17 && variant < 3 ? 1 : 0; });
        message_ = Alloc(64);
        // Character id n stands on row n - 1.
        for (int32_t id = 1; id <= kGridCells; ++id) table_->rowIndex[id] = uint8_t(id - 1);
    }
    void Deliver(std::vector<uint8_t> bytes, GuestAddress source = kPeer) {
        std::memcpy(HostPtr(message_), bytes.data(), bytes.size());
        HandleSelectionMessage(listener_, source, message_, uint32_t(bytes.size()));
    }
    static std::vector<uint8_t> Choice(uint8_t side, int16_t character, int16_t variant, int16_t stage,
                                       int16_t stageVariant) {
        auto hi = [](int16_t v) { return uint8_t(uint16_t(v) >> 8); };
        auto lo = [](int16_t v) { return uint8_t(uint16_t(v) & 0xFF); };
        return {kMessageChoice, side,      hi(character), lo(character),    hi(variant),
                lo(variant),    hi(stage), lo(stage),     hi(stageVariant), lo(stageVariant)};
    }

    GuestPtr<MatchSessionTask> parent_;
    GuestPtr<SelectionScreenTask> task_;
    GuestAddress listener_ = 0, message_ = 0;
    std::vector<std::vector<uint8_t>> sent_;
    FakeRoutine<GuestAddress()> manager_{&online::GetOnlineManager};
    FakeRoutine<uint32_t(GuestAddress, GuestAddress)> peerEntry_{&online::IsSessionPeerEntry};
    FakeRoutine<uint32_t(GuestAddress)> host_{&online::IsLocalSessionHost};
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> send_{&online::SendToOnlinePeer};
    FakeRoutine<int32_t(int32_t, int32_t)> stageValid_{&camera::IsStageVariantValid};
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestPtr<framework::TaskNode>)> load_{&progress::StartStageLoad};
    FakeRoutine<void(int32_t, int32_t)> status_{&progress::SetMenuItemStatus};
};

TEST_F(OnlineExchangeTest, TheStateSendsOurChoiceEveryFrameUntilBothBitsAreIn) {
    task_->onlineStage[0] = 12;
    task_->onlineStage[1] = 2;
    Selection()->exchangeFlags = 1;
    RunOnlineExchangeState(task_);
    RunOnlineExchangeState(task_);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0], Choice(0, 3, 1, 12, 2));
    EXPECT_EQ(task_->state, 7);
    Selection()->exchangeFlags = 3;
    RunOnlineExchangeState(task_);
    EXPECT_EQ(task_->state, 8);
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(load_.calls()[0], std::make_tuple(12, 550, 2, GuestPtr<framework::TaskNode>(parent_.Address())));
    // The stage's low byte: stage 12 marks menu item 12's slot.
    EXPECT_EQ(status_.calls().at(0), std::make_tuple(12, -1));
}

TEST_F(OnlineExchangeTest, APeersChoiceIsTakenAndAnswered) {
    Deliver(Choice(1, 7, 2, 5, 1));
    EXPECT_EQ(F(1)->characterId, 7);
    EXPECT_EQ(F(1)->appearanceSelector, 2);
    EXPECT_EQ(F(1)->short8C, 1);
    EXPECT_EQ(task_->onlineStage[0], 5);
    EXPECT_EQ(task_->onlineStage[1], 1);
    EXPECT_EQ(Selection()->exchangeFlags, 1);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (std::vector<uint8_t>{kMessageChoiceAnswer, 1}));
    Deliver({kMessageChoiceAnswer, 0});
    EXPECT_EQ(Selection()->exchangeFlags, 3);
    EXPECT_EQ(task_->droppedMessages, 0);
}

TEST_F(OnlineExchangeTest, TheHostKeepsItsStage) {
    host_.Returns(1);
    task_->onlineStage[0] = 9;
    Deliver(Choice(1, 7, 2, 40, 9));  // the stage words are not the host's to take
    EXPECT_EQ(F(1)->characterId, 7);
    EXPECT_EQ(task_->onlineStage[0], 9);
    EXPECT_EQ(Selection()->exchangeFlags, 1);
}

TEST_F(OnlineExchangeTest, ASideHelloIsAnswered) {
    std::vector<uint8_t> hello(56, 0);
    hello[0] = kMessageSideHello;
    hello[1] = 1;
    Deliver(hello, kStranger);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (std::vector<uint8_t>{kMessageSideHelloAnswer, 1}));
    hello.resize(55);
    Deliver(hello);
    EXPECT_EQ(sent_.size(), 1u);
}

// Every message the exchange must refuse: nothing changes but the count.
TEST_F(OnlineExchangeTest, ForgedWrongAndOutOfRangeMessagesAreDroppedAndCounted) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        GuestAddress source;
        int32_t state;
    };
    const Case cases[] = {
        {"from a stranger", Choice(1, 7, 2, 5, 1), kStranger, 7},
        {"for our own side", Choice(0, 7, 2, 5, 1), kPeer, 7},
        {"a side of 2", Choice(2, 7, 2, 5, 1), kPeer, 7},
        {"too short", {kMessageChoice, 1, 0, 7, 0, 2, 0, 5, 0}, kPeer, 7},
        {"out of state 7", Choice(1, 7, 2, 5, 1), kPeer, 5},
        {"character 0", Choice(1, 0, 0, 5, 1), kPeer, 7},
        {"character 33", Choice(1, 33, 0, 5, 1), kPeer, 7},
        {"a variant at its row's count", Choice(1, 7, 4, 5, 1), kPeer, 7},
        {"a negative variant", Choice(1, 7, -1, 5, 1), kPeer, 7},
        {"stage 17", Choice(1, 7, 2, 17, 0), kPeer, 7},
        {"a stage variant the loader refuses", Choice(1, 7, 2, 5, 3), kPeer, 7},
        {"an answer too long", {kMessageChoiceAnswer, 0, 0}, kPeer, 7},
        {"an answer for the peer's side", {kMessageChoiceAnswer, 1}, kPeer, 7},
        {"an answer from a stranger", {kMessageChoiceAnswer, 0}, kStranger, 7},
        {"an answer out of state 7", {kMessageChoiceAnswer, 0}, kPeer, 8},
        {"a hello of side 3", {kMessageSideHello, 3}, kPeer, 7},
    };
    table_->rows[table_->rowIndex[7]].variantCount = 4;
    uint16_t dropped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        task_->state = c.state;
        Selection()->exchangeFlags = 0;
        F(1)->characterId = 99;
        task_->onlineStage[0] = 42;
        Deliver(c.bytes, c.source);
        EXPECT_EQ(task_->droppedMessages, ++dropped);
        EXPECT_EQ(F(1)->characterId, 99);
        EXPECT_EQ(task_->onlineStage[0], 42);
        EXPECT_EQ(Selection()->exchangeFlags, 0);
        EXPECT_TRUE(sent_.empty());
    }
    Deliver({7, 1, 2});  // an unknown type is no concern of the exchange
    EXPECT_EQ(task_->droppedMessages, dropped);
}

// The peer resends its choice every frame while this side still chooses: each
// one is refused and counted, but only the first of the selection is a
// warning; a message of the wrong length stays a warning every time.
TEST_F(OnlineExchangeTest, ResentChoicesOutOfTurnWarnOncePerSelection) {
    guest::testing::LogCapture log("net");
    const auto warnings = [&] {
        size_t n = 0;
        for (const auto& line : log.CategoryLines()) n += line.level == spdlog::level::warn ? 1 : 0;
        return n;
    };
    task_->state = 5;
    for (int frame = 0; frame < 30; ++frame) {
        Deliver(Choice(1, 7, 2, 5, 1));
        Deliver({kMessageChoiceAnswer, 0});
    }
    EXPECT_EQ(task_->droppedMessages, 60);
    EXPECT_EQ(task_->outOfTurnMessages, 60);
    EXPECT_EQ(warnings(), 1u);
    EXPECT_EQ(log.CategoryLines().size(), 60u) << "the others at debug level";
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(Selection()->exchangeFlags, 0);
    EXPECT_NE(F(1)->characterId, 7);

    Deliver({kMessageChoice, 1, 0});
    Deliver({kMessageChoice, 1, 0});
    EXPECT_EQ(warnings(), 3u) << "a wrong length is no resend";

    // The next selection's screen starts with its own count.
    task_->outOfTurnMessages = 0;
    task_->state = 8;
    Deliver(Choice(1, 7, 2, 5, 1));
    EXPECT_EQ(warnings(), 4u);
}

TEST_F(OnlineExchangeTest, TimeUpCallsTheListenersTimeUpOperation) {
    const GuestAddress vtable = Alloc(64);
    task_->listener.vtable = vtable;
    g_selectionImageData.listenerSlotTimeUp = 6;
    FakeRoutine<void(GuestAddress, int32_t)> timeUp(0x90F00400);
    Store32(vtable + 24, 0x90F00400);
    task_->timeUp = 1;
    RunOnlineExchangeState(task_);
    ASSERT_EQ(timeUp.callCount(), 1u);
    EXPECT_EQ(timeUp.calls()[0], std::make_tuple(listener_, 0));
}

TEST_F(OnlineExchangeTest, AbortLeavesTheSelectionWithMinusOne) {
    FakeRoutine<void(GuestAddress)> close(&frontend::ClosePlayerStatsCard);
    FakeRoutine<void(int32_t)> recent(&frontend::AddRecentId);
    FakeRoutine<int32_t()> popup(&text::GetCurrentHudObjectState);
    FakeRoutine<void()> kill(&text::KillHudObject);
    popup.Returns(1);
    Selection()->onlineNamePlateA = 0x30500000;
    g_selectionImageData.onlineExitFlag = Alloc(4);
    g_selectionImageData.onlineExitPad = Alloc(4);
    flow::GetGameState()->controllingPlayer = F(0).Address();
    F(0)->padNumber = 2;
    flow::GetGameState()->gameMode = 3;
    AbortOnlineSelection(listener_, 77);  // outside the online mode: nothing
    EXPECT_EQ(parent_->matchOutcome, 0);
    EXPECT_EQ(recent.callCount(), 0u);
    flow::GetGameState()->gameMode = 17;
    AbortOnlineSelection(listener_, 77);
    EXPECT_EQ(parent_->matchOutcome, -1);
    EXPECT_EQ(task_->inputBlocked, 1);
    ASSERT_EQ(close.callCount(), 1u);
    EXPECT_EQ(Selection()->onlineNamePlateA, 0u);
    EXPECT_EQ(Load8(g_selectionImageData.onlineExitFlag), 1);
    EXPECT_EQ(Load8(g_selectionImageData.onlineExitPad), 2);
    EXPECT_EQ(std::get<0>(recent.calls().at(0)), 77);
    EXPECT_EQ(kill.callCount(), 1u);
}

TEST_F(OnlineExchangeTest, LinkLossAndSessionEndRaiseTheirNotices) {
    const GuestAddress vtable = Alloc(64);
    task_->listener.vtable = vtable;
    g_selectionImageData.listenerSlotSelectionEvent = 5;
    FakeRoutine<void(GuestAddress, int32_t)> event(0x90F00500);
    Store32(vtable + 20, 0x90F00500);
    FakeRoutine<uint32_t()> cable(&online::IsNetworkCableConnected);
    cable.Returns(1);
    g_selectionImageData.onlineNoticeByte = Alloc(4);
    Store8(g_selectionImageData.onlineNoticeByte, 1);
    NotifyLinkLost(listener_);
    EXPECT_EQ(Load8(g_selectionImageData.onlineNoticeByte), 0);
    NotifySessionEnded(listener_);
    host_.Returns(1);
    NotifySessionEnded(listener_);
    ASSERT_EQ(event.callCount(), 3u);
    EXPECT_EQ(std::get<1>(event.calls()[0]), 19);
    EXPECT_EQ(std::get<1>(event.calls()[1]), 19);
    EXPECT_EQ(std::get<1>(event.calls()[2]), 1);
}

// A scripted peer console: it sends its own choice for side 1 every frame
// and answers each of our choices it receives, its messages arriving after a
// seeded delay or lost; the screen reaches state 8 and loads the peer's
// stage whatever the order of arrival.
TEST_F(OnlineExchangeTest, AgainstAScriptedPeer) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        sent_.clear();
        task_->state = 7;
        task_->droppedMessages = 0;
        Selection()->exchangeFlags = 0;
        F(1)->characterId = 0;
        FakeRoutine<void(int32_t, int32_t, int32_t, GuestPtr<framework::TaskNode>)> load(&progress::StartStageLoad);
        struct Pending {
            int frame;
            std::vector<uint8_t> bytes;
        };
        std::deque<Pending> toUs;
        const int loss = int(random() % 3);  // 0 to 2 in 10 lost
        int frame = 0;
        for (; frame < 300 && task_->state == 7; ++frame) {
            // The peer: its own choice, delayed and sometimes lost.
            if (int(random() % 10) >= loss) toUs.push_back({frame + int(random() % 6), Choice(1, 7, 2, 6, 1)});
            RunOnlineExchangeState(task_);
            for (const std::vector<uint8_t>& m : sent_) {
                if (m.size() == kChoiceBytes && m[0] == kMessageChoice && int(random() % 10) >= loss)
                    toUs.push_back({frame + int(random() % 6), {kMessageChoiceAnswer, m[1]}});
            }
            sent_.clear();
            std::stable_sort(toUs.begin(), toUs.end(),
                             [](const Pending& a, const Pending& b) { return a.frame < b.frame; });
            while (!toUs.empty() && toUs.front().frame <= frame) {
                Deliver(toUs.front().bytes);
                toUs.pop_front();
            }
        }
        ASSERT_EQ(task_->state, 8);
        ASSERT_EQ(load.callCount(), 1u);
        EXPECT_EQ(std::get<0>(load.calls()[0]), 6);
        EXPECT_EQ(std::get<2>(load.calls()[0]), 1);
        EXPECT_EQ(F(1)->characterId, 7);
        // Late answers after the exchange are dropped.
        Deliver({kMessageChoiceAnswer, 0});
        EXPECT_GE(task_->droppedMessages, 1);
    }
}

}  // namespace
