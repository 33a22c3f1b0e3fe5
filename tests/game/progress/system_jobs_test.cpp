// The sign-in job, the rating check job and the title storage requests.
#include <gtest/gtest.h>

#include "game/framework/task_runner.h"
#include "game/progress/presence.h"
#include "game/framework/task.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "standins/xapi/content.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::progress {
namespace {

using guest::testing::FakeRoutine;

class SystemJobTest : public guest::testing::GuestTest {
protected:
    SystemJobTest() {
        xapi::ResetSystemServices();
        // No user-context call an earlier test made is left recorded.
        xapi::ResetOnlineServices();
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 4 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(block, 0, 4);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        node_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = node_;
        result_ = Alloc(4);
    }
    ~SystemJobTest() override { xapi::ResetSystemServices(); }

    // Runs the sign-in job until it asks to end (at most `frames`); the frames it took.
    int RunSignin(uint32_t user, int frames = 10) {
        InitSigninJob(node_, result_, user);
        GuestPtr<SigninJob> job(node_.Address());
        int f = 0;
        while (f < frames && node_->command == 0) {
            UpdateSigninJob(job);
            ++f;
        }
        EndSigninJob(job);
        return f;
    }
    std::vector<int32_t> RunRating(int frames = 6) {
        InitRatingCheckJob(node_, result_);
        GuestPtr<RatingCheckJob> job(node_.Address());
        std::vector<int32_t> states;
        for (int f = 0; f < frames && node_->command == 0; ++f) {
            if (states.empty() || states.back() != job->state) states.push_back(job->state);
            UpdateRatingCheckJob(job);
        }
        if (node_->command != 0) EndRatingCheckJob(job);
        return states;
    }

    GuestPtr<framework::TaskNode> node_;
    GuestAddress result_ = 0;
};

TEST_F(SystemJobTest, ASignedInUserIsReportedInTheSecondFrame) {
    Store32(progress::kPresenceValuesAddress, 0xFFFFFFFFu);
    InitSigninJob(node_, result_, 0);
    GuestPtr<SigninJob> job(node_.Address());
    UpdateSigninJob(job);
    UpdateSigninJob(job);
    EXPECT_EQ(job->state, 2);
    UpdateSigninJob(job);
    EXPECT_EQ(node_->command, 1);
    EndSigninJob(job);
    EXPECT_EQ(Load8(result_), 1u);
    EXPECT_EQ(Load32(kActiveUserIndexAddress), 0u);
    EXPECT_EQ(Load32(kUserSigninStatesAddress), 1u);
    EXPECT_EQ(Load32(kUserSigninStatesAddress + 4), 0u);
    EXPECT_EQ(Load8(kOnlineFlagAddress), 0u);
    // The job asked for the active user's presence; a user whose sign-in
    // state is 1 takes no part in it, so the user-context service was not
    // asked and the slot's last value stands.
    EXPECT_TRUE(xapi::GetUserContextCalls().empty());
    EXPECT_EQ(Load32(progress::kPresenceValuesAddress), 0xFFFFFFFFu);
}

TEST_F(SystemJobTest, AnOnlineUserSignedInHasItsPresenceSet) {
    xapi::ResetOnlineServices();
    xapi::SetOnlineProfiles({0});
    for (int i = 0; i < 4; ++i) Store32(progress::kPresenceValuesAddress + 4 * i, 0xFFFFFFFFu);
    RunSignin(0);
    EXPECT_EQ(Load8(result_), 1u);
    EXPECT_EQ(Load32(kUserSigninStatesAddress), 2u);
    const std::vector<xapi::UserContextCall> calls = xapi::GetUserContextCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].user, 0u);
    EXPECT_EQ(calls[0].id, progress::kPresenceContextId);
    EXPECT_EQ(Load32(progress::kPresenceValuesAddress), calls[0].value);
    for (const auto& c : calls) EXPECT_EQ(c.user, 0u) << "only the signed-in slot";
    xapi::ResetOnlineServices();
}

TEST_F(SystemJobTest, AUserWhoDoesNotSignInIsReportedAsFailed) {
    for (uint32_t user : {255u, 2u}) {
        Store8(result_, 0);
        node_->command = 0;
        RunSignin(user);
        EXPECT_EQ(Load8(result_), 255u) << user;
        GuestPtr<SigninJob> job(node_.Address());
        EXPECT_EQ(job->openedSigninUi, 1) << user;
    }
}

TEST_F(SystemJobTest, NotificationsOfOneFrameAndAnAcceptedInvitation) {
    InitSigninJob(node_, result_, 0);
    GuestPtr<SigninJob> job(node_.Address());
    UpdateSigninJob(job);  // start: the listener is open
    xapi::PostNotification(9, 1);
    xapi::PostNotification(9, 0);
    xapi::PostNotification(kInvitationAccepted, 7);  // not a user slot: ignored
    xapi::PostNotification(kInvitationAccepted, 0x102);
    UpdateSigninJob(job);
    EXPECT_EQ(job->systemUiShowing, 0);  // the last of the two
    EXPECT_EQ(Load8(kInvitationAcceptedAddress), 1u);
    EXPECT_EQ(Load8(kInvitationUserAddress), 2u);
    EXPECT_EQ(job->state, 2);
}

TEST_F(SystemJobTest, TheGamesRatingByRegion) {
    struct Case {
        uint8_t region;
        uint32_t system, rating;
    };
    for (Case c : {Case{0, 6, 6}, Case{1, 5, 2}, Case{2, 0, 6}, Case{3, 1, 9}, Case{9, 6, 6}}) {
        Store8(kRegionByteAddress, c.region);
        InitRatingCheckJob(node_, result_);
        GuestPtr<RatingCheckJob> job(node_.Address());
        EXPECT_EQ(job->gameSystem, c.system);
        EXPECT_EQ(job->gameRating, c.rating);
        EXPECT_EQ(job->access, 1u);
    }
}

TEST_F(SystemJobTest, RatingPaths) {
    Store8(kRegionByteAddress, 0);  // rating 6
    struct Case {
        bool on;
        uint32_t limit;
        bool allowed;
        std::vector<int32_t> states;
        uint8_t result;
        bool left;
    };
    for (const Case& c : {Case{false, 0, true, {0, 4}, 1, false}, Case{true, 6, true, {0, 4}, 1, false},
                          Case{true, 5, true, {0, 1, 2, 4}, 1, false}, Case{true, 5, false, {0, 1, 2, 3}, 0, true}}) {
        xapi::ResetSystemServices();
        int ended = 0;
        xapi::SetTitleEndHook([&] { ++ended; });
        xapi::SetContentRestrictions(c.on, 6, c.limit, c.allowed);
        node_->command = 0;
        Store8(result_, 0);
        EXPECT_EQ(RunRating(), c.states) << c.limit << c.allowed;
        EXPECT_EQ(Load8(result_), c.result);
        EXPECT_EQ(!xapi::LaunchedTitles().empty(), c.left);
        EXPECT_EQ(ended, c.left ? 1 : 0);  // once, however many frames it asks
        xapi::SetTitleEndHook(nullptr);
    }
}

TEST_F(SystemJobTest, TitleStorageIsOffAndAnUploadWhileOfflineTouchesNothing) {
    Store32(kTitleStorageOverlappedAddress, xapi::kErrorIoPending);
    Store8(kOnlineFlagAddress, 0);
    EXPECT_EQ(UploadOnlineRecord(), 0u);
    EXPECT_EQ(IsStorageRequestPending(), 1u);
    Store8(kOnlineFlagAddress, 1);
    EXPECT_NE(UploadOnlineRecord(), 0u);  // no path: nothing started
    EXPECT_EQ(IsStorageRequestPending(), 1u);
    EXPECT_NE(DownloadTitleStorageBlock(), 0u);
    Store32(kTitleStorageOverlappedAddress, 0);
    EXPECT_EQ(IsStorageRequestPending(), 0u);
}

}  // namespace
}  // namespace game::progress

namespace game::progress {
namespace {

class SystemJobCTest : public guest::testing::GuestTest {
protected:
    SystemJobCTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 4 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 4);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        parent_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        done_ = Alloc(4);
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> parent_;
    GuestAddress done_ = 0;
};

TEST_F(SystemJobCTest, TheJobIsAGenericTaskThatKeepsItsDoneByte) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(parent_, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(node);
    Store32(done_, 0x00A5A5A5u);
    MakeSystemJobC(node, done_ + 1);
    GuestPtr<SystemJobC> job(node.Address());
    EXPECT_EQ(node->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(job->header.wordA, 0u);
    EXPECT_EQ(job->header.wordB, GUEST_ADDRESS_OF(UpdateSystemJobC));
    EXPECT_EQ(job->header.wordC, 0u);
    EXPECT_EQ(job->doneByte, done_ + 1);
    // Nothing is reported before the job has run.
    EXPECT_EQ(Load32(done_), 0x00A5A5A5u);
}

TEST_F(SystemJobCTest, RunByTheTaskListTheJobReportsSuccessOnceAndEnds) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(parent_, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(node);
    Store32(done_, 0);
    CallGuest<void>(GUEST_ADDRESS_OF(MakeSystemJobC), node, done_ + 2);
    Frame();
    // A positive value in the done byte alone, and the job is gone.
    EXPECT_EQ(Load8(done_ + 2), 1u);
    EXPECT_EQ(Load8(done_ + 1), 0u);
    EXPECT_EQ(Load8(done_ + 3), 0u);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node));
    EXPECT_FALSE(framework::IsFreeTask(parent_));
    // The byte is not written again once it was cleared.
    Store8(done_ + 2, 0);
    Frame();
    EXPECT_EQ(Load8(done_ + 2), 0u);
}

TEST_F(SystemJobCTest, AJobWithoutADoneByteStillEnds) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(parent_, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(node);
    MakeSystemJobC(node, 0);
    Frame();
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node));
}

}  // namespace
}  // namespace game::progress
