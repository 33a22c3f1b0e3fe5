// The computer opponent's action candidates: the list of the current
// behaviour's actions, its filters, the weighted pick, the two state
// assessments and the two sequence searches built on them.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

// Byte offsets of the fields of a 48-byte action entry that the filters read.
inline constexpr uint32_t kCpuActionFlagsOffset = 36;
inline constexpr uint32_t kCpuActionReachOffset = 40;
inline constexpr uint32_t kCpuActionSituationOffset = 42;
inline constexpr uint32_t kCpuActionKindOffset = 44;
inline constexpr uint32_t kCpuActionFlagByteOffset = 46;
inline constexpr uint32_t kCpuActionSpeedOffset = 47;

void BuildCpuActionCandidates(GuestAddress record);
void FilterCandidatesBySituation(GuestAddress record, uint32_t ownFlags, int32_t ownClass);
void FilterCandidatesByKind(GuestAddress record, int32_t code);
void FilterCandidatesByOpponentState(GuestAddress record, int32_t code, int32_t unused);
void FilterCandidatesByOwnState(GuestAddress record, GuestAddress fighter, uint32_t ownFlags);
void FilterCandidatesByReach(GuestAddress record, float distance);
void FilterCandidatesByFlag(GuestAddress record);
void FilterCandidatesByBandLimit(GuestAddress record, int32_t limit);
// The drawn action number, or -1.
int32_t PickWeightedCandidate(GuestAddress record);
void FilterCandidatesByReachWidening(GuestAddress record, int32_t code, float distance);
int32_t IsReachRetryState(GuestAddress record);

void AssessOwnFighterState(GuestAddress record, GuestAddress outFlags, GuestAddress outClass);
void AssessOpponentState(GuestAddress record, GuestAddress outCode, GuestAddress outClass);
// A candidate sequence number, or -1 when none is left or the data are not ready.
int32_t FindCpuSequence(GuestAddress record, int32_t bandLimit);
int32_t FindCpuSequenceFallback(GuestAddress record);
// 1: a response is in place; 0: a sidestep was set without an opponent
// motion; -1: at the stage edge, nothing set.
int32_t TryCpuResponse(GuestAddress record);

}  // namespace game::opponent
