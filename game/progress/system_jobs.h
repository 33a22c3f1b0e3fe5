// The sign-in job, the rating check job and the per-user title storage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"

namespace game::framework {
struct TaskNode;
}

namespace game::progress {

// ---- records ---------------------------------------------------------------------------

// One invitation pair: a byte set when an invitation was accepted (also
// called SceneCancelByte), and the accepting user slot (also InviteState).
inline constexpr GuestAddress kInvitationAcceptedAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, invitationPending);
inline constexpr GuestAddress kInvitationUserAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, invitationPad);
inline constexpr GuestAddress kInvitationRecordAddress = 0x825A0E9C;
inline constexpr GuestAddress kRegionByteAddress = input::kPadTimeStateAddress + offsetof(input::PadTimeState, region);
inline constexpr uint32_t kInvitationAccepted = 0x02000002;

// The sign-in job's fields in its task node.
struct SigninJob {
    framework::TaskHeader header;   // +0x000  the task node's own words: wordC 1 ends at release
    be<int32_t> state;              // +0x050
    be<uint32_t> resultByte;        // +0x054
    uint8_t failed;                 // +0x058
    uint8_t pad_059[3];             // +0x059
    be<uint32_t> user;              // +0x05C
    be<uint32_t> signedInCount;     // +0x060
    be<uint32_t> signedInMask;      // +0x064
    be<uint32_t> onlineMask;        // +0x068
    uint8_t pad_06C[8];             // +0x06C
    be<uint32_t> listener;          // +0x074
    uint8_t pad_078[0x24];          // +0x078
    uint8_t needsSignin;            // +0x09C
    uint8_t systemUiShowing;        // +0x09D
    uint8_t openedSigninUi;         // +0x09E
    uint8_t pad_09F;                // +0x09F
    be<uint32_t> stateRoutines[3];  // +0x0A0
};
static_assert(offsetof(SigninJob, header) == 0);
static_assert(offsetof(SigninJob, state) == 80 && offsetof(SigninJob, user) == 92);
static_assert(offsetof(SigninJob, onlineMask) == 104 && offsetof(SigninJob, listener) == 116);
static_assert(offsetof(SigninJob, needsSignin) == 156 && offsetof(SigninJob, stateRoutines) == 160);

// The rating check job's fields in its task node.
struct RatingCheckJob {
    framework::TaskHeader header;   // +0x000  the task node's own words: wordC 1 ends at release
    be<int32_t> state;              // +0x050
    be<uint32_t> resultByte;        // +0x054
    be<uint32_t> userSystem;        // +0x058
    be<uint32_t> userLimit;         // +0x05C
    be<uint32_t> gameSystem;        // +0x060
    be<uint32_t> gameRating;        // +0x064
    uint8_t overlapped[28];         // +0x068
    be<uint32_t> access;            // +0x084
    be<uint32_t> stateRoutines[5];  // +0x088
};
static_assert(offsetof(RatingCheckJob, header) == 0);
static_assert(offsetof(RatingCheckJob, userSystem) == 88 && offsetof(RatingCheckJob, gameRating) == 100);
static_assert(offsetof(RatingCheckJob, overlapped) == 104 && offsetof(RatingCheckJob, access) == 132);
static_assert(offsetof(RatingCheckJob, stateRoutines) == 136);

// ---- the sign-in job --------------------------------------------------------------------

void InitSigninJob(GuestPtr<framework::TaskNode> node, GuestAddress resultByte, uint32_t user);  // 0x821AAAB8
void UpdateSigninJob(GuestPtr<SigninJob> job);                                                   // guest 0x821AA560
void EndSigninJob(GuestPtr<SigninJob> job);                                                      // guest 0x821AA890
void RefreshSigninState(GuestPtr<SigninJob> job);                                                // guest 0x821AA580
void SigninJobStart(GuestPtr<SigninJob> job);                                                    // guest 0x821AAA28
// Also called HandleSystemNotifications.
void SigninJobWatch(GuestPtr<SigninJob> job);  // guest 0x821AA658
// Ends the current task; shared by the sign-in and the rating check jobs.
void EndCurrentTaskState(GuestAddress job);  // guest 0x821AA9F8
// The online manager's notification of an accepted invitation (the same
// notification the sign-in job watches): the invite block is filled for the
// user of the parameter, unless one is already waiting; when that user is not
// the active one and the start menu has finished, the flow gets the invite
// sub-state and a reset request.
void TakeInvitation(uint32_t parameter);

// ---- system job C --------------------------------------------------------------------------

// System job C's fields in its task node: a generic task whose update
// routine finishes the job.
struct SystemJobC {
    // The task node's own words: the generic descriptor; wordA, the start routine: none; wordB, the update routine:
    // UpdateSystemJobC; wordC, the end routine: none.
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<uint32_t> doneByte;         // +0x050  0 for none
};
static_assert(offsetof(SystemJobC, header) == 0);
static_assert(offsetof(SystemJobC, doneByte) == 0x50);

// Makes `node` the job of system job mode E: the job has no work of its own
// to wait for, so in its first frame it stores 1 (success) in the done byte
// and ends.
void MakeSystemJobC(GuestPtr<framework::TaskNode> node, GuestAddress doneByte);  // guest 0x821A85E0
void UpdateSystemJobC(GuestPtr<SystemJobC> job);

// ---- the rating check job -----------------------------------------------------------------

// Also called MakeSystemJobA.
void InitRatingCheckJob(GuestPtr<framework::TaskNode> node, GuestAddress resultByte);  // guest 0x821AAB38
void UpdateRatingCheckJob(GuestPtr<RatingCheckJob> job);                               // guest 0x821AA8B8
void EndRatingCheckJob(GuestPtr<RatingCheckJob> job);                                  // guest 0x821AAA10
uint32_t IsContentRestricted(GuestPtr<RatingCheckJob> job);                            // guest 0x821AA8D8
void RatingCheckStart(GuestPtr<RatingCheckJob> job);                                   // guest 0x821AAA70
void RatingCheckAsk(GuestPtr<RatingCheckJob> job);                                     // guest 0x821AA970
void RatingCheckWait(GuestPtr<RatingCheckJob> job);                                    // guest 0x821AA9C0
void RatingCheckLeave(GuestPtr<RatingCheckJob> job);                                   // guest 0x821AA9E8

}  // namespace game::progress
