// The sign-in job, the rating check job and the per-user title storage.
#include "game/records/image_constants.h"
#include "game/progress/system_jobs.h"

#include <cstring>

#include "game/progress/presence.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/task.h"
#include "game/progress/storage_job.h"
#include "standins/xapi/content.h"
#include "standins/xapi/notify.h"
#include "zuk/log.h"
#include "game/records/system_hub.h"

namespace game::progress {

namespace {

constexpr uint32_t kInviteSubState = 4;  // the flow's system sub-state of an accepted invitation

template <class Job>
void SetJobState(GuestPtr<Job> job, int32_t state) {
    job->state = state;
}

bool UserBitSet(GuestPtr<SigninJob> job) {
    uint32_t user = job->user;
    return user <= 3 && (job->signedInMask & (1u << user)) != 0;
}

}  // namespace

// ---- the sign-in job --------------------------------------------------------------------

void UpdateSigninJob(GuestPtr<SigninJob> job) {
    int32_t state = job->state;
    if (state < 0 || state > 2) return;
    CallGuest<void>(job->stateRoutines[state], job.Address());
}
GUEST_ROUTINE_AT(0x821AA560, UpdateSigninJob);

void RefreshSigninState(GuestPtr<SigninJob> job) {
    job->signedInCount = 0;
    job->signedInMask = 0;
    job->onlineMask = 0;
    for (uint32_t n = 0; n < 4; ++n) {
        uint32_t s = xapi::GetSigninState(n);
        Store32(kUserSigninStatesAddress + 4 * n, s);
        if (s == 0) continue;
        job->signedInMask = job->signedInMask | (1u << n);
        if (s == 2) job->onlineMask = job->onlineMask | (1u << n);
        job->signedInCount = job->signedInCount + 1;
        if (n == job->user) {
            Store32(kActiveUserIndexAddress, n);
            Store8(kOnlineFlagAddress, s == 2 ? 1 : 0);
        }
    }
    CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{1}, int32_t{0});
    job->needsSignin = UserBitSet(job) ? 0 : 1;
}
GUEST_ROUTINE_AT(0x821AA580, RefreshSigninState);

void SigninJobWatch(GuestPtr<SigninJob> job) {
    GuestStackFrame frame(16);
    GuestAddress id = frame.Take(4);
    GuestAddress parameter = frame.Take(4);
    while (xapi::XNotifyGetNext(job->listener, 0, id, parameter) != 0) {
        uint32_t value = Load32(parameter);
        switch (Load32(id)) {
            case 9:
                job->systemUiShowing = value != 0 ? 1 : 0;
                job->needsSignin = UserBitSet(job) ? 0 : 1;
                break;
            case 10:
                RefreshSigninState(job);
                break;
            case kInvitationAccepted: {
                // Departure: the console kept the parameter's low byte as the
                // user slot, which later indexes the pad records: only slots
                // 0..3 are taken here.
                uint32_t user = value & 0xFF;
                if (user > 3) {
                    ZUK_LOG_WARN("game", "invitation accepted by user slot {}: ignored", user);
                    break;
                }
                Store8(kInvitationAcceptedAddress, 1);
                Store8(kInvitationUserAddress, static_cast<uint8_t>(user));
                xapi::CallSystemMessage(value, kInvitationRecordAddress);
                break;
            }
            default:
                break;
        }
    }
    if (job->systemUiShowing == 0) {
        if (job->openedSigninUi && !UserBitSet(job)) {
            job->failed = 1;
            SetJobState(job, 2);
            return;
        }
        if (job->needsSignin) {
            uint32_t r = xapi::ShowSigninUI(1, 0);
            if (r == 0) {
                job->systemUiShowing = 1;
                job->openedSigninUi = 1;
                job->needsSignin = 0;
            } else if (r == xapi::kErrorBusy) {
                return;
            } else {
                job->needsSignin = 0;
            }
        }
    }
    if (UserBitSet(job) && job->needsSignin == 0 && job->systemUiShowing == 0) SetJobState(job, 2);
}
GUEST_ROUTINE_AT(0x821AA658, SigninJobWatch);

void TakeInvitation(uint32_t parameter) {
    if (Load8(kInvitationAcceptedAddress) != 0) return;
    // The user slot later indexes the pad records: only slots 0..3 are taken
    // (as the system hub does with the same notification).
    uint32_t user = parameter & 0xFF;
    if (user > 3) return;
    xapi::CallSystemMessage(parameter, kInvitationRecordAddress);
    Store8(kInvitationAcceptedAddress, 1);
    Store8(kInvitationUserAddress, static_cast<uint8_t>(user));
    if (user != Load32(kActiveUserIndexAddress) && Load8(frontend::kStartMenuFinishedAddress) != 0) {
        flow::SetSystemSubState(kInviteSubState);
        flow::RaiseModeFlowEvent3();
    }
}

void EndSigninJob(GuestPtr<SigninJob> job) {
    if (job->resultByte != 0u) Store8(job->resultByte, job->failed == 0 ? 1 : 255);
}
GUEST_ROUTINE_AT(0x821AA890, EndSigninJob);

void EndCurrentTaskState(GuestAddress) {
    GuestPtr<framework::TaskNode> current = framework::Scheduler()->current;
    if (current) current->command = 1;
}
GUEST_ROUTINE_AT(0x821AA9F8, EndCurrentTaskState);

void SigninJobStart(GuestPtr<SigninJob> job) {
    job->listener = xapi::CreateNotificationListener(3);
    RefreshSigninState(job);
    SetJobState(job, 1);
}
GUEST_ROUTINE_AT(0x821AAA28, SigninJobStart);

void InitSigninJob(GuestPtr<framework::TaskNode> node, GuestAddress resultByte, uint32_t user) {
    GuestPtr<SigninJob> job(node.Address());
    job->header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kSigninJobDescriptor);
    job->resultByte = resultByte;
    job->user = user;
    job->state = 0;
    job->failed = 0;
    job->signedInCount = 0;
    job->signedInMask = 0;
    job->onlineMask = 0;
    job->listener = 0;
    job->needsSignin = job->systemUiShowing = job->openedSigninUi = job->pad_09F = 0;
    job->stateRoutines[0] = GUEST_ADDRESS_OF(SigninJobStart);
    job->stateRoutines[1] = GUEST_ADDRESS_OF(SigninJobWatch);
    job->stateRoutines[2] = GUEST_ADDRESS_OF(EndCurrentTaskState);
    job->header.wordC = 1;
}
GUEST_ROUTINE_AT(0x821AAAB8, InitSigninJob);

// ---- system job C -----------------------------------------------------------------------------

void MakeSystemJobC(GuestPtr<framework::TaskNode> node, GuestAddress doneByte) {
    GuestPtr<SystemJobC> job(node.Address());
    job->header.descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    job->header.wordA = 0;
    job->header.wordB = GUEST_ADDRESS_OF(UpdateSystemJobC);
    job->header.wordC = 0;
    job->doneByte = doneByte;
}
GUEST_ROUTINE_AT(0x821A85E0, MakeSystemJobC);

void UpdateSystemJobC(GuestPtr<SystemJobC> job) {
    if (job->doneByte != 0u) Store8(job->doneByte, 1);
    job->header.command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(UpdateSystemJobC);

// ---- the rating check job -----------------------------------------------------------------

void UpdateRatingCheckJob(GuestPtr<RatingCheckJob> job) {
    int32_t state = job->state;
    if (state < 0 || state > 4) return;
    CallGuest<void>(job->stateRoutines[state], job.Address());
}
GUEST_ROUTINE_AT(0x821AA8B8, UpdateRatingCheckJob);

uint32_t IsContentRestricted(GuestPtr<RatingCheckJob> job) {
    GuestStackFrame frame(8);
    GuestAddress flags = frame.Take(4);
    if (xapi::GetContentRestrictionFlags(255, flags) != 0) return 0;
    if ((Load32(flags) & 0x80) == 0) return 0;
    if (xapi::GetContentRestrictionRating(255, job.Address() + offsetof(RatingCheckJob, userSystem),
                                          job.Address() + offsetof(RatingCheckJob, userLimit)) ==
        xapi::kErrorNoSuchUser)
        return 0;
    return job->userLimit < job->gameRating ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821AA8D8, IsContentRestricted);

void RatingCheckAsk(GuestPtr<RatingCheckJob> job) {
    xapi::CheckContentRestrictionAccess(255, 2, 0, job->gameSystem, job->gameRating,
                                        job.Address() + offsetof(RatingCheckJob, access),
                                        job.Address() + offsetof(RatingCheckJob, overlapped));
    SetJobState(job, 2);
}
GUEST_ROUTINE_AT(0x821AA970, RatingCheckAsk);

void RatingCheckWait(GuestPtr<RatingCheckJob> job) {
    if (Load32(job.Address() + offsetof(RatingCheckJob, overlapped)) == xapi::kErrorIoPending) return;
    SetJobState(job, job->access == 0u ? 3 : 4);
}
GUEST_ROUTINE_AT(0x821AA9C0, RatingCheckWait);

void RatingCheckLeave(GuestPtr<RatingCheckJob>) { xapi::LaunchTitle(image::kLeaveTitlePath, 0); }
GUEST_ROUTINE_AT(0x821AA9E8, RatingCheckLeave);

void EndRatingCheckJob(GuestPtr<RatingCheckJob> job) {
    if (job->resultByte != 0u) Store8(job->resultByte, 1);
}
GUEST_ROUTINE_AT(0x821AAA10, EndRatingCheckJob);

void RatingCheckStart(GuestPtr<RatingCheckJob> job) { SetJobState(job, IsContentRestricted(job) ? 1 : 4); }
GUEST_ROUTINE_AT(0x821AAA70, RatingCheckStart);

void InitRatingCheckJob(GuestPtr<framework::TaskNode> node, GuestAddress resultByte) {
    GuestPtr<RatingCheckJob> job(node.Address());
    job->header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kRatingCheckDescriptor);
    job->resultByte = resultByte;
    job->state = 0;
    job->userSystem = 0;
    job->userLimit = 0;
    switch (Load8(kRegionByteAddress)) {
        case 1:
            job->gameSystem = 5;
            job->gameRating = 2;
            break;
        case 2:
            job->gameSystem = 0;
            job->gameRating = 6;
            break;
        case 3:
            job->gameSystem = 1;
            job->gameRating = 9;
            break;
        default:
            job->gameSystem = 6;
            job->gameRating = 6;
            break;
    }
    job->access = 1;
    job->stateRoutines[0] = GUEST_ADDRESS_OF(RatingCheckStart);
    job->stateRoutines[1] = GUEST_ADDRESS_OF(RatingCheckAsk);
    job->stateRoutines[2] = GUEST_ADDRESS_OF(RatingCheckWait);
    job->stateRoutines[3] = GUEST_ADDRESS_OF(RatingCheckLeave);
    job->stateRoutines[4] = GUEST_ADDRESS_OF(EndCurrentTaskState);
    std::memset(HostPtr(job.Address() + offsetof(RatingCheckJob, overlapped)), 0, 28);
    job->header.wordC = 1;
}
GUEST_ROUTINE_AT(0x821AAB38, InitRatingCheckJob);

}  // namespace game::progress
