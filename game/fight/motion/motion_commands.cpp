#include "game/fight/motion/motion_track.h"
#include "game/fight/objects/object_commands.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/motion_commands.h"

#include <bit>
#include <cmath>

#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/doors/effects.h"
#include "game/records/deferred_events.h"
#include "game/fight/collision/throw_setup.h"
#include "game/fight/ground/ground_support.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/hit_launch.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/motion/motion_rates.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_damage.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/side_nodes.h"
#include "game/fight/tasks/facing.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/input/pad_state.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/doors/progress.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/sound/stage_ambience.h"
#include "game/sound/voice_slots.h"

namespace game::fight {

float HalfToFloat(int32_t word) {
    const uint16_t w = static_cast<uint16_t>(word);
    if (w == 0) return 0.0f;
    uint32_t sign = 0;
    uint32_t m = w;
    if (w & 0x8000) {
        sign = 0x80000000u;
        m = static_cast<uint16_t>(-static_cast<int32_t>(w));
    }
    return std::bit_cast<float>(sign | (((m & 0x7FFF) << 13) + 0x38000000u));
}
GUEST_ROUTINE_AT(0x820E2538, HalfToFloat);

bool IsRecordableCommand(int32_t n) {
    if (n == 0 || n == 15 || n == 16 || n == 17 || n == 49 || n == 53 || n == 59) return true;
    if (n >= 1000 && n <= 1029) return true;
    if (n == 2000 || n == 2001 || n == 2004 || n == 2005) return true;
    return (n >= 2007 && n <= 2013) || (n >= 2018 && n <= 2025);
}

namespace {

constexpr uint16_t kStreamRecording = 1;
constexpr uint16_t kStreamReplaying = 3;
// The one object command that passes a held slot.
constexpr int32_t kHoldExemptCommand = 1019;
constexpr int16_t kNoTrackClip = -1;
constexpr int32_t kThrowCharacter = 19;
constexpr int32_t kFacingTargetNone = 4;
constexpr int32_t kAchievementShortVariable = 26;
constexpr int32_t kLinkedShortVariable = 28;
constexpr int32_t kPairFloatSlot = 12;
constexpr int32_t kOpponentFlagVariable = 28;
constexpr int32_t kEffectVariable = 51;
constexpr int32_t kEffectShortVariable = 9;
constexpr int32_t kVoiceAny = -1;
constexpr int32_t kEndOfKinds = -1;

// One command record as the handlers see it: the fighter (also its record in
// host memory), its current slot and the words.
struct Command {
    GuestPtr<FighterRecord> f;
    const FighterRecord* rec;
    GuestPtr<MotionSlot> slot;
    GuestPtr<CommandRecord> record;
    int32_t wc;
    // The record's words where they lie in host memory, found once per
    // command rather than at every read.
    const be<int16_t>* words;

    int32_t s(int i) const { return words[i]; }
    uint32_t u(int i) const { return static_cast<uint16_t>(words[i].get()); }
    float cnt(int i) const { return static_cast<float>(s(i)); }
    float half(int i) const { return HalfToFloat(s(i)); }
    float scaledHalf(int i) const { return CommandHalf(s(i)); }
    // The current slot's mask: 1 << its number, 0 from 32 on.
    uint32_t slotMask() const {
        const uint32_t k = static_cast<uint32_t>(slot->index.get()) & 63u;
        return k >= 32 ? 0u : 1u << k;
    }
};

// The tracks of the current slot that a mask selects (bit 0 the first, bit 1
// the second), present and playing a clip.
template <typename Fn>
void ForSlotTracks(const Command& c, uint32_t mask, Fn fn) {
    for (int i = 0; i < 2; ++i) {
        if (!(mask & (1u << i))) continue;
        GuestPtr<MotionTrack> t = c.slot->tracks[i];
        if (t && t->clipId != kNoTrackClip) fn(t);
    }
}

// The fighter's two slots that a mask selects and that play a motion: their
// guest addresses and the slots themselves, read through the fighter's record
// already found.
template <typename Fn>
void ForMaskSlots(const Command& c, uint32_t mask, Fn fn) {
    for (int i = 0; i < 2; ++i) {
        if (!(mask & (1u << i))) continue;
        const MotionSlot& slot = c.rec->slots[i];
        if (slot.motionId != kNoMotion) fn(FighterSlot(c.f, i), slot);
    }
}

// The clip source parameter a slot's commands take for a parameter of -1.
float SlotClipParameter(Command c) { return FighterClipSource(c.f, 2 * c.slot->index.get())->phaseA; }

void CameraShake(Command c, void (*start)(camera::ControllerPtr, float, float), float defaultValue) {
    const float amplitude = c.cnt(1) * CommandConstant(14);
    float factor = 0.0f;
    if (c.wc == 2) factor = defaultValue;
    else if (c.wc == 3) factor = c.scaledHalf(2);
    GuestPtr<flow::GameState> state = flow::GetGameState();
    const bool blocked = state->short0A != 0 && FighterShared()->cameraHoldShort != 0;
    // Departure: without an active camera there is nothing to shake (the console would
    // hand the starter a null camera).
    camera::ControllerPtr camera = camera::ActiveCameraController();
    if (!blocked && camera) start(camera, amplitude, factor);
    RumbleForDamage(c.f, 3, amplitude);
}

void ClearPatternCounter(GuestPtr<FighterRecord> f, int32_t a) {
    // Departure: the count comes from the fighter's state; an entry past the counters'
    // array is refused as well (the console writes into the input history).
    if (a >= 0 && a < f->patternCounterCount && a < kPatternCounterCount) f->patternCounters[a] = 0;
}

void SpawnEffectCommand(Command c, int32_t flags) {
    if (c.wc >= 4 && c.wc <= 6) {
        const int32_t extra = c.wc >= 5 ? c.s(4) : -1;
        const int32_t extra2 = c.wc >= 6 ? c.s(5) : 0;
        CallRegistered<&effects::SpawnScriptEffect>(c.f, c.s(1), c.s(2) | flags, c.s(3), extra, extra2, int32_t{0});
    }
    if (flow::GetGameState()->eventStreamMode == kStreamRecording) RecordVariableStateEvent(c.f);
}

// ---- fighter-state commands 2..59 ----------------------------------------------------------
//
// One small routine per command number, reached through a table: the
// dispatcher does not go through one big switch whose frame and register
// saves every command pays for. Each routine answers 0. The only one whose
// record may be left out of the stream (command 59) is handled apart.

void RampTrackBlends(const Command& c) {  // 2
    if (c.wc != 3 && c.wc != 4) return;
    const float target = c.scaledHalf(1);
    const uint32_t mask = c.wc == 3 ? 3u : c.u(3);
    ForSlotTracks(c, mask, [&](GuestPtr<MotionTrack> t) {
        const float d = ResolveMotionFrameValue(c.f, c.slot, c.s(2));
        t->rampFrames = static_cast<int16_t>(FrameToInt(d));
        t->blendStep = (target - t->blend) / d;
    });
}

void SetVelocityDirCommand(const Command& c) {
    SetMotionVelocityDir(c.f, c.cnt(1) * CommandConstant(8), c.cnt(2) * CommandConstant(14));
}  // 4
void SetFloat10584Command(const Command& c) { SetFighterFloat10584(c.f, c.cnt(1) * CommandConstant(14)); }  // 5
void ClearVelocityCommand(const Command& c) { ClearMotionVelocity(c.f); }                                   // 6
void ClearVelocityXZCommand(const Command& c) { ClearMotionVelocityXZ(c.f); }                               // 7
void ClearVelocityYCommand(const Command& c) { ClearMotionVelocityY(c.f); }                                 // 8
void AddVelocityDirCommand(const Command& c) {
    AddMotionVelocityDir(c.f, c.cnt(1) * CommandConstant(8), c.cnt(2) * CommandConstant(14));
}  // 9
void AddVelocityYCommand(const Command& c) { AddMotionVelocityY(c.f, c.cnt(1) * CommandConstant(14)); }  // 10

void TurnSpeedCommand(const Command& c) {  // 11
    if (c.wc == 1) return;
    SetTurnSpeedFactor(c.f, c.wc == 2 ? 0 : c.s(2), c.scaledHalf(1));
}

void StartTrackCommand(const Command& c) {  // 12
    // Departure: the track comes from the word at slot +132 + 4 p1; only p1 1 and 2
    // name the slot's tracks, and an empty track starts nothing (the console
    // takes whatever word lies there).
    const int32_t which = c.s(1);
    if (which != 1 && which != 2) return;
    GuestPtr<MotionTrack> track = c.slot->tracks[which - 1];
    if (!track) return;
    float blend = 1.0f, rate = 1.0f, startFrame = CommandConstant(10), endFrame = CommandConstant(10);
    if (c.wc >= 5) blend = c.scaledHalf(4);
    if (c.wc >= 6) rate = c.scaledHalf(5);
    if (c.wc >= 7) startFrame = c.cnt(6);
    if (c.wc == 8) endFrame = c.cnt(7);
    // The fourth word is the track's bone weight row; the slot the command
    // passes after the flags is not read by the set-up.
    const int32_t row = c.wc >= 4 ? c.s(3) : 0;
    SetUpMotionTrack(c.f, track, c.s(2), row, 0, 0, blend, rate, startFrame, endFrame, 0.0f);
}

void TurnCommand(const Command& c) {  // 13
    if (IsThrowPending()) return;
    const float turn = c.s(1) == -1 ? SlotClipParameter(c) : c.cnt(1) * CommandConstant(8);
    SetFighterParamFloats(c.f.Address(), turn);
    RefreshFacingYaw(c.f);
    ResetFighterQuadFloats(c.f);
}

void SubFloatsCommand(const Command& c) { SetFighterSubFloats(c.f, c.s(1)); }  // 14

void YawShakeCommand(const Command& c) {  // 15
    CameraShake(c, &camera::StartYawShake, flow::GetGameState()->shakeDefaults[0]);
}
void ShakeCommand(const Command& c) {  // 16
    CameraShake(c, &camera::StartShake, flow::GetGameState()->shakeDefaults[1]);
}
void CrossShakeCommand(const Command& c) {  // 17
    CameraShake(c, &camera::StartCrossShake, flow::GetGameState()->shakeDefaults[2]);
}

void LowerFloat1594Command(const Command& c) {  // 18
    GuestPtr<FighterRecord> f = c.f;
    const float g = f->float1594;
    f->float1598 = g;
    const float step = input::PadTime()->frameStepFactor;
    const float lowered = c.wc == 1 ? g - step : std::fmaf(-static_cast<float>(c.s(1)), step, g);
    f->float1594 = (lowered < 0.0f || std::isnan(lowered)) ? 0.0f : lowered;
}

void IndexedFloatCommand(const Command& c) {  // 19
    if (c.wc == 2) {
        SetFighterIndexedFloat(c.f, c.slot->index, c.scaledHalf(1));
    } else if (c.wc == 3) {
        for (int i = 0; i < 2; ++i)
            if (c.u(2) & (1u << i)) SetFighterIndexedFloat(c.f, i, c.scaledHalf(1));
    }
}

void ActionClassCommand(const Command& c) { c.f->actionClass = std::min(std::max(c.s(1), 0), 3); }  // 20

// Commands 21 and 22: the masked tracks' rates, ramped or approached.
uint32_t RateTrackMask(const Command& c) { return c.wc == 4 ? (c.u(3) & 0xFFu) : 3u; }

void TrackRateRampCommand(const Command& c) {  // 21
    if (c.wc < 2 || c.wc > 4) return;
    const float target = c.scaledHalf(1);
    const int32_t code = c.wc == 2 ? 0 : c.s(2);
    ForSlotTracks(c, RateTrackMask(c), [&](GuestPtr<MotionTrack> t) {
        const int32_t frames = FrameToInt(ResolveMotionFrameValue(c.f, c.slot, code));
        SetTrackRateRamp(c.f, t->index, 0, frames, target);
    });
}

void TrackRateApproachCommand(const Command& c) {  // 22
    if (c.wc < 2 || c.wc > 4) return;
    const float target = c.scaledHalf(1);
    const float fraction = c.wc == 2 ? LoadFloat(kImageConstantAAddress) : c.scaledHalf(2);
    ForSlotTracks(c, RateTrackMask(c),
                  [&](GuestPtr<MotionTrack> t) { SetTrackRateApproach(c.f, t->index, target, fraction); });
}

void ScaleVectorBCommand(const Command& c) {  // 23
    GuestPtr<FighterRecord> f = c.f;
    f->vectorB[2] = f->vectorB[2] * CommandConstant(6);
    f->vectorB[0] = f->vectorB[0] * CommandConstant(6);
    f->vectorB[1] = std::fabs(f->vectorB[1].get()) * CommandConstant(5);
}

// Commands 24 and 25: the masked slots' rates, ramped or approached.
uint32_t RateSlotMask(const Command& c) { return (c.wc == 2 || c.wc == 3) ? c.slotMask() : (c.u(3) & 0xFFu); }

void SlotRateRampCommand(const Command& c) {  // 24
    const float target = c.scaledHalf(1);
    const int32_t code = c.wc == 2 ? 0 : c.s(2);
    ForMaskSlots(c, RateSlotMask(c), [&](GuestPtr<MotionSlot> s, const MotionSlot& slot) {
        const int32_t frames = FrameToInt(ResolveMotionFrameValue(c.f, s, code));
        SetSlotRateRamp(c.f, slot.index, 0, frames, target);
    });
}

void SlotRateApproachCommand(const Command& c) {  // 25
    const float target = c.scaledHalf(1);
    const float fraction = c.wc == 2 ? LoadFloat(kImageConstantAAddress) : c.scaledHalf(2);
    ForMaskSlots(c, RateSlotMask(c), [&](GuestPtr<MotionSlot>, const MotionSlot& slot) {
        SetSlotRateApproach(c.f, slot.index, target, fraction);
    });
}

void ThrowSetUpCommand(const Command& c) { SetUpThrow(c.f, c.s(1), c.s(2)); }  // 26

void ClearHistoryCommand(const Command& c) {  // 27
    if (c.wc == 1) {
        ClearFighterHistory(c.f);
    } else if (c.wc == 2) {
        ClearPatternCounter(c.f, c.s(1));
    } else if (c.wc == 3) {
        const int32_t lo = std::min(c.s(1), c.s(2)), hi = std::max(c.s(1), c.s(2));
        for (int32_t a = lo; a <= hi; ++a) ClearPatternCounter(c.f, a);
    }
}

void FaceBoneCommand(const Command& c) {  // 28
    if (IsThrowPending()) return;
    if (c.wc == 1 || c.s(1) == kFacingTargetNone) return;
    const float angle = GetBoneAxisAngle(c.f, c.s(1));
    SetFighterParamFloats(c.f.Address(), angle - c.f->yaw);
}

void ClipSourceCommand(const Command& c) {  // 29
    const float value = c.s(1) == -1 ? SlotClipParameter(c) : c.cnt(1) * CommandConstant(8);
    const int32_t mask = c.wc == 4 ? c.s(3) : 3;
    for (int pair = 0; pair < 2; ++pair)
        if (c.u(2) & (1u << pair)) SetClipSourceValue(c.f, pair, 0, mask, value);
}

void Short15A4Command(const Command& c) { c.f->short15A4 = static_cast<int16_t>(c.u(1) | 0x1000u); }   // 30
void ClearLaunchCommand(const Command& c) { ClearLaunchVelocity(c.f); }                                // 31
void ClearLaunchXZCommand(const Command& c) { ClearLaunchVelocityXZ(c.f); }                            // 32
void ClearLaunchYCommand(const Command& c) { ClearLaunchVelocityY(c.f); }                              // 33
void SetLaunchYCommand(const Command& c) { SetLaunchVelocityY(c.f, c.cnt(1) * CommandConstant(14)); }  // 34
void AddLaunchYCommand(const Command& c) { AddLaunchVelocityY(c.f, c.cnt(1) * CommandConstant(14)); }  // 35
void DamageCommand(const Command& c) { ApplyPendingDamage(c.f, c.wc == 1 ? 100 : c.s(1), 1); }         // 36

void OpponentDamageCommand(const Command& c) {  // 37
    const GuestPtr<FighterRecord> opponent = c.f->opponent;
    if (opponent) ApplyPendingDamage(opponent, c.wc == 1 ? 100 : c.s(1), 1);
}

void ReactionCommand(const Command& c) {  // 38
    if (c.f->characterId == kThrowCharacter && c.s(1) > 0) return;
    AddFighterHealth(c.f, c.s(1));
}

void PartFlagsCommand(const Command& c) {  // 39
    SetPartFlagsFromMask(c.f, c.wc == 1 ? 0 : static_cast<int32_t>(c.u(1)));
}
void LayerMotionCommand(const Command& c) {  // 40
    SetFighterLayerMotion(c.f, c.s(1), c.s(2), c.s(3), c.wc == 5 ? c.scaledHalf(4) : 1.0f);
}

void TrackChannelCommand(const Command& c) {  // 41
    const float value = c.cnt(1) * CommandConstant(8);
    int32_t mode = 1, frameCode = 0;
    float fraction = 0.0f;
    uint32_t mask = c.slotMask();
    if (c.wc == 3) {
        mode = c.s(2);
    } else if (c.wc == 4 || c.wc == 5) {
        mode = c.s(2);
        if (mode == 2) frameCode = c.s(3);
        else if (mode == 3) fraction = c.scaledHalf(3);
        if (c.wc == 5) mask = c.u(4) & 0xFFu;
    }
    for (int j = 0; j < 2; ++j)
        if (mask & (1u << j)) SetTrackChannel(c.f, j, 0, mode, frameCode, value, fraction);
}

void LatchClockCommand(const Command& c) { c.f->latchedSlot1Clock = c.cnt(1); }  // 42

void SlotMarkCommand(const Command& c) {  // 43
    GuestPtr<FighterRecord> f = c.f;
    const GuestPtr<FighterRecord> opponent = f->opponent;
    if (opponent && opponent->byteVariables[kOpponentFlagVariable] != 0) {
        AddMatchStat6(f);
        GuestStackFrame frame(16);
        const GuestAddress condition = frame.Alloc<be<uint32_t>>().Address();
        progress::ConstructMotionAchievementCondition(condition);
        progress::TryAwardAchievement(condition, f.Address());
        Store32(condition, image::kMotionAchievementConditionClass);
        progress::SetBaseObjectVtable(condition);
    }
    if (opponent) SetSlotMark(opponent, c.s(1));
}

void CameraCommand10(const Command& c) { camera::RunCameraCommand(c.f.Address(), 10, 0, c.s(1), 0); }    // 44
void AttackLevelCommand(const Command& c) { c.f->effectiveAttackLevel = static_cast<int16_t>(c.s(1)); }  // 45
void HitChainCommand(const Command& c) { AdvanceHitChainState(c.f); }                                    // 46

void CameraCommand5(const Command& c) {  // 47
    int32_t v = 0;
    if (c.wc == 2) v = c.s(1);
    else if (c.wc == 3) v = static_cast<int32_t>((c.u(1) << 16) | c.u(2));
    camera::RunCameraCommand(c.f.Address(), 5, 0, v, 0);
}

void BodyRadiusCommand(const Command& c) {  // 48
    c.f->partBlock.bodyRadius = (c.wc == 2 || c.wc == 3) ? c.cnt(1) * CommandConstant(14) : CommandConstant(5);
    c.f->partBlock.pushWeight = c.wc == 3 ? c.scaledHalf(2) : 1.0f;
}

void Word16ACCommand(const Command& c) { c.f->word16AC = c.s(1); }  // 50

void ClearFollowUpsCommand(const Command& c) {  // 51
    ForMaskSlots(c, c.wc == 1 ? c.slotMask() : c.u(1),
                 [&](GuestPtr<MotionSlot> s, const MotionSlot&) { ClearFollowUpMotions(c.f, s); });
}

void PositionFightersCommand(const Command&) { flow::PositionFightersForStage(-1, -1, -1); }  // 52

void CameraTaskCommand(const Command& c) {  // 53
    camera::CameraForwardByteToChild(c.f.Address());
    camera::SetCameraWorkValue(c.cnt(1) * CommandConstant(13));
    camera::StartCameraTask(c.cnt(2) * CommandConstant(11), c.cnt(2), c.cnt(2) * CommandConstant(12));
}

void RaiseToSupportCommand(const Command& c) {  // 54
    GuestPtr<FighterRecord> f = c.f;
    GuestPtr<GroundSupportRecord> support(f.Address() + offsetof(FighterRecord, poseState) +
                                          offsetof(FighterPoseState, support));
    float best = 0.0f;
    bool found = false;
    for (GuestAddress at = kHeightKindListAddress;; at += 4) {
        const int32_t kind = static_cast<int32_t>(Load32(at));
        if (kind == kEndOfKinds) break;
        if (GetSupportPointDepth(support, kind) > 0.0f) {
            const float v = GetSupportPointDepth(support, kind);
            if (v > best) {
                best = v;
                found = true;
            }
        }
    }
    if (!found) return;
    f->rootHeight = f->rootHeight + best;
    f->float2800 = 0.0f;
    f->vectorB[1] = f->vectorB[1] * CommandConstant(9);
}

void LowerByTrackOffsetCommand(const Command& c) {  // 55
    // Departure: the channel number comes from the slot's first track; without one the
    // command does nothing (the console reads through 0).
    GuestPtr<MotionTrack> track = c.slot->tracks[0];
    if (!track) return;
    GuestPtr<FighterRecord> f = c.f;
    GuestStackFrame frame(sizeof(framework::Float4));
    GuestPtr<framework::Float4> scratch = frame.Alloc<framework::Float4>();
    GuestPtr<FighterPoseState> pose(f.Address() + offsetof(FighterRecord, poseState));
    TransformOffsetByAngles(pose, scratch, track->index);
    f->rootHeight = f->rootHeight - scratch->y;
}

void RootRotationCommand(const Command& c) { FreezeFighterRootMatrix(c.f); }  // 56

void DirectionVelocityCommand(const Command& c) {  // 57
    GuestPtr<FighterRecord> f = c.f;
    const float v = c.wc == 1 ? 1.0f : c.scaledHalf(1);
    const float length =
        framework::Vec3LengthXZ(GuestPtr<framework::Float4>(f.Address() + offsetof(FighterRecord, directionX)));
    const float s = length != 0.0f ? CommandConstant(7) / length : 0.0f;
    f->vectorB[0] = f->directionX * (v * s);
    f->vectorB[2] = v * (f->directionZ * s);
}

// Command 59; false when the value is already set, which ends the dispatch
// before the recording step.
bool AchievementVariableCommand(const Command& c) {
    GuestPtr<FighterRecord> f = c.f;
    const int32_t value = c.s(1);
    if (value >= 0 && value == f->shortVariables[kAchievementShortVariable]) return false;
    const float pair = c.wc == 2 ? 1.0f : c.half(2);
    SetFighterShortVariable(f, kAchievementShortVariable, value, kSourceCommand);
    SetFighterShortVariable(f, kLinkedShortVariable, 1, kSourceCommand);
    SetFighterFloatPair(f, kPairFloatSlot, pair, kSourceCommand, LoadFloat(kNoValueFloatAddress));
    effects::DetachAllTrails(f);
    return true;
}

// A table entry: the fighter's guest address and its record in host memory
// (found once by the dispatcher), the word count and the command's words in
// host memory. Every entry answers 0.
using StateCommandHandler = int32_t (*)(GuestAddress fighter, const FighterRecord& record, int32_t wordCount,
                                        const be<int16_t>* words);
constexpr int32_t kStateCommandCount = 60;

// Appends a command record to the event stream while the stream records.
void RecordWhileRecording(GuestPtr<FighterRecord> fighter, int32_t wordCount, GuestAddress command) {
    if (flow::GetGameState()->eventStreamMode == kStreamRecording)
        effects::RecordCommandEvent(effects::GetDeferredEventStream(), fighter, wordCount, command);
}

// Wraps one command routine as a table entry.
// Departure: a command that works on the current slot has nothing to act on
// before a slot ran (a replayed record can come first); the console would read
// through a null slot. The state commands never read the record's address, only
// its words.
template <void (*Run)(const Command&), bool NeedsSlot = false>
int32_t StateCommand(GuestAddress fighter, const FighterRecord& record, int32_t wordCount, const be<int16_t>* words) {
    const Command c{GuestPtr<FighterRecord>(fighter), &record,   record.currentSlot,
                    GuestPtr<CommandRecord>(),        wordCount, words};
    if (NeedsSlot && !c.slot) return 0;
    Run(c);
    return 0;
}

// The same for the state commands whose records go into the event stream:
// the stream mode is read after the command, which may have changed it.
template <void (*Run)(const Command&)>
int32_t RecordedStateCommand(GuestAddress fighter, const FighterRecord& record, int32_t wordCount,
                             const be<int16_t>* words) {
    const Command c{GuestPtr<FighterRecord>(fighter), &record,   record.currentSlot,
                    GuestPtr<CommandRecord>(),        wordCount, words};
    Run(c);
    RecordWhileRecording(c.f, wordCount, GuestAddressOf(words));
    return 0;
}

int32_t NoStateCommand(GuestAddress, const FighterRecord&, int32_t, const be<int16_t>*) { return 0; }
void NoAction(const Command&) {}

// Command 59 is recorded only when it set a new value.
int32_t AchievementVariableEntry(GuestAddress fighter, const FighterRecord& record, int32_t wordCount,
                                 const be<int16_t>* words) {
    const Command c{GuestPtr<FighterRecord>(fighter), &record,   record.currentSlot,
                    GuestPtr<CommandRecord>(),        wordCount, words};
    if (AchievementVariableCommand(c)) RecordWhileRecording(c.f, wordCount, GuestAddressOf(words));
    return 0;
}

// Numbers 0..59; 0, 1, 3, 49 and 58 have no action (0 and 49 are recorded).
constexpr StateCommandHandler kStateCommands[kStateCommandCount] = {
    RecordedStateCommand<NoAction>,                 // 0
    NoStateCommand,                                 // 1
    StateCommand<RampTrackBlends, true>,            // 2
    NoStateCommand,                                 // 3
    StateCommand<SetVelocityDirCommand>,            // 4
    StateCommand<SetFloat10584Command>,             // 5
    StateCommand<ClearVelocityCommand>,             // 6
    StateCommand<ClearVelocityXZCommand>,           // 7
    StateCommand<ClearVelocityYCommand>,            // 8
    StateCommand<AddVelocityDirCommand>,            // 9
    StateCommand<AddVelocityYCommand>,              // 10
    StateCommand<TurnSpeedCommand>,                 // 11
    StateCommand<StartTrackCommand, true>,          // 12
    StateCommand<TurnCommand, true>,                // 13
    StateCommand<SubFloatsCommand>,                 // 14
    RecordedStateCommand<YawShakeCommand>,          // 15
    RecordedStateCommand<ShakeCommand>,             // 16
    RecordedStateCommand<CrossShakeCommand>,        // 17
    StateCommand<LowerFloat1594Command>,            // 18
    StateCommand<IndexedFloatCommand, true>,        // 19
    StateCommand<ActionClassCommand>,               // 20
    StateCommand<TrackRateRampCommand, true>,       // 21
    StateCommand<TrackRateApproachCommand, true>,   // 22
    StateCommand<ScaleVectorBCommand>,              // 23
    StateCommand<SlotRateRampCommand, true>,        // 24
    StateCommand<SlotRateApproachCommand, true>,    // 25
    StateCommand<ThrowSetUpCommand>,                // 26
    StateCommand<ClearHistoryCommand>,              // 27
    StateCommand<FaceBoneCommand>,                  // 28
    StateCommand<ClipSourceCommand, true>,          // 29
    StateCommand<Short15A4Command>,                 // 30
    StateCommand<ClearLaunchCommand>,               // 31
    StateCommand<ClearLaunchXZCommand>,             // 32
    StateCommand<ClearLaunchYCommand>,              // 33
    StateCommand<SetLaunchYCommand>,                // 34
    StateCommand<AddLaunchYCommand>,                // 35
    StateCommand<DamageCommand>,                    // 36
    StateCommand<OpponentDamageCommand>,            // 37
    StateCommand<ReactionCommand>,                  // 38
    StateCommand<PartFlagsCommand>,                 // 39
    StateCommand<LayerMotionCommand>,               // 40
    StateCommand<TrackChannelCommand, true>,        // 41
    StateCommand<LatchClockCommand>,                // 42
    StateCommand<SlotMarkCommand>,                  // 43
    StateCommand<CameraCommand10>,                  // 44
    StateCommand<AttackLevelCommand>,               // 45
    StateCommand<HitChainCommand>,                  // 46
    StateCommand<CameraCommand5>,                   // 47
    StateCommand<BodyRadiusCommand>,                // 48
    RecordedStateCommand<NoAction>,                 // 49
    StateCommand<Word16ACCommand>,                  // 50
    StateCommand<ClearFollowUpsCommand, true>,      // 51
    StateCommand<PositionFightersCommand>,          // 52
    RecordedStateCommand<CameraTaskCommand>,        // 53
    StateCommand<RaiseToSupportCommand>,            // 54
    StateCommand<LowerByTrackOffsetCommand, true>,  // 55
    StateCommand<RootRotationCommand>,              // 56
    StateCommand<DirectionVelocityCommand>,         // 57
    NoStateCommand,                                 // 58
    AchievementVariableEntry,                       // 59
};

// Sound and effect commands 2000..2025 (2006 has none).
void RunSoundCommand(int32_t n, Command c) {
    const GuestAddress f = c.f.Address();
    switch (n) {
        case 2000:
            if (c.wc == 2 || c.wc == 3) sound::PlayPositionalSound(f, c.s(1), 0, 0, 1.0f);
            if (flow::GetGameState()->eventStreamMode == kStreamRecording) RecordFighterStateEvent(c.f);
            break;
        case 2001:
            if (c.wc == 2) sound::PlayFighterSound(f, c.s(1), 0, 0);
            else if (c.wc == 3) sound::PlayFighterSound(f, c.s(1), c.s(2), 0);
            break;
        case 2002:
            sound::PlaySoundEffect(c.s(1), 0.0f);
            break;
        case 2003:
            sound::PlayCategory3Sound(c.s(1), 0);
            break;
        case 2004:
            if (c.wc == 2 || c.wc == 3) CallRegistered<&effects::EmitDustAtPoint>(c.f, c.s(1), c.wc == 3 ? c.s(2) : 0);
            break;
        case 2005:
            if (c.wc == 2 || c.wc == 3)
                CallRegistered<&effects::EmitDustAtPointGround>(c.f, c.s(1), c.wc == 3 ? c.s(2) : 0);
            break;
        case 2007:
        case 2010:
            if (c.wc == 1)
                CallRegistered<&effects::EmitDustAtBodyBones>(c.f, int32_t{-1}, LoadFloat(image::kOne), int32_t{0});
            else if (c.wc == 3)
                CallRegistered<&effects::EmitDustAtBodyBones>(c.f, c.s(1), LoadFloat(image::kOne), c.s(2));
            break;
        case 2008:
            SpawnEffectCommand(c, 0);
            break;
        case 2009:
            if (c.wc == 1)
                CallRegistered<&effects::EmitBodyDustAndShake>(c.f, int32_t{-1}, int32_t{50}, LoadFloat(image::kOne),
                                                               int32_t{0});
            else if (c.wc == 2)
                CallRegistered<&effects::EmitBodyDustAndShake>(c.f, int32_t{-1}, c.s(1), LoadFloat(image::kOne),
                                                               int32_t{0});
            else if (c.wc == 4)
                CallRegistered<&effects::EmitBodyDustAndShake>(c.f, c.s(1), c.s(2), LoadFloat(image::kOne), c.s(3));
            break;
        case 2011:
        case 2012:
            CallRegistered<&effects::ProbeFighterPoint>(c.f, int32_t{0});
            break;
        case 2013:
            effects::PlayPositionalSound23(GuestPtr<fight::FighterRecord>(f), 0);
            break;
        case 2014:
            if (c.s(1) >= 0 && c.s(1) <= 2) platform::DoNothing();
            break;
        case 2015:
            if (c.wc == 2) sound::QueueFighterVoice(f, c.s(1), kVoiceAny, 0);
            else if (c.wc == 3) sound::QueueFighterVoice(f, c.s(1), c.s(2) - 1, 0);
            break;
        case 2016:
            sound::CancelFighterVoice(f, 0);
            break;
        case 2017:
            sound::ResetVoiceSlot(f, 0);
            break;
        case 2018:
            SpawnEffectCommand(c, 0x1000);
            break;
        case 2019:
            SpawnEffectCommand(c, 0x8000);
            break;
        case 2020:
            SpawnEffectCommand(c, 0x5000);
            break;
        case 2021:
            SpawnEffectCommand(c, 0x7000);
            break;
        case 2022:
            sound::PlayPositionalSound(f, c.s(1), 0, 1, 1.0f);
            break;
        case 2023:
            ClearFighterSoundRequest(c.f);
            break;
        case 2024:
            sound::StopPlayerSounds(c.f->fighterIndex, 0, 0);
            break;
        case 2025:
            if (c.wc == 3) CallRegistered<&effects::ShowCaptionCommand>(c.f, c.s(1), c.s(2), int32_t{-1}, int32_t{-1});
            else if (c.wc == 4) CallRegistered<&effects::ShowCaptionCommand>(c.f, c.s(1), c.s(2), int32_t{-1}, c.s(3));
            break;
        default:  // 2006
            break;
    }
}

// The object, effect and sound commands (a held slot stops them) and their
// recording step; other numbers outside 0..59 have no command and are never
// recorded.
[[gnu::noinline]] int32_t RunEventCommand(GuestPtr<FighterRecord> fighter, int32_t wordCount,
                                          GuestPtr<CommandRecord> command, int32_t n) {
    if (n < 1000) return 0;
    const be<int16_t>* words = command->words;
    const GuestPtr<MotionSlot> slot = fighter->currentSlot;
    if (n != kHoldExemptCommand && flow::GetGameState()->eventStreamMode != kStreamReplaying && slot &&
        slot->holdFlag != 0)
        return 0;
    // Ranges: 2000..2025 sound and effect commands, 1000..1029 object
    // commands (their handlers are the object control's); every other number
    // has none.
    if (n >= 2000 && n <= 2025) RunSoundCommand(n, Command{fighter, fighter.Get(), slot, command, wordCount, words});
    else if (n <= 1029) RunObjectCommand(fighter, wordCount, command);
    // The stream mode is read after the command, which may have changed it.
    if (IsRecordableCommand(n)) RecordWhileRecording(fighter, wordCount, command.Address());
    return 0;
}

}  // namespace

int32_t RunFighterCommand(GuestPtr<FighterRecord> fighter, int32_t wordCount, GuestPtr<CommandRecord> command) {
    const be<int16_t>* words = command->words;
    const int32_t n = static_cast<int16_t>(words[0]);
    FighterRecord& record = *fighter;
    record.commandNumber = static_cast<int16_t>(n);
    // Departure: a count outside 1..8 comes only from a corrupt record: the console runs
    // it and records it for a replay that copies it into a 16-byte buffer.
    // It is neither run nor recorded here.
    if (static_cast<uint32_t>(wordCount) - 1u > 7u) return 0;
    // The common case, a fighter-state command, goes straight to its routine
    // (which answers 0 and records itself where it is recorded).
    const uint32_t k = static_cast<uint32_t>(n);
    if (k < kStateCommandCount) return kStateCommands[k](fighter.Address(), record, wordCount, words);
    return RunEventCommand(fighter, wordCount, command, n);
}
GUEST_ROUTINE_AT(0x820E25E8, RunFighterCommand);

GuestAddress DeleteMotionAchievementCondition(GuestAddress object, int32_t flags) {
    Store32(object, image::kMotionAchievementConditionClass);
    progress::SetBaseObjectVtable(object);
    if (flags & 1) platform::OperatorDelete(object);
    return object;
}
GUEST_ROUTINE(DeleteMotionAchievementCondition);

// ---- fighter-state records of the event stream ------------------------------------------

namespace {

// Departure: the fighter record of an index read from a payload, 0 for one above 1
// (the console would write past the two records).
GuestPtr<FighterRecord> PayloadFighter(uint32_t index) {
    return index <= 1 ? GetFighterRecord(static_cast<int32_t>(index)) : GuestPtr<FighterRecord>();
}

void AppendFighterRecord(uint8_t type, const uint8_t* bytes, int32_t length) {
    GuestStackFrame frame(8);
    const GuestAddress buffer = frame.Alloc<be<uint64_t>>().Address();
    for (int32_t i = 0; i < length; ++i) Store8(buffer + static_cast<uint32_t>(i), bytes[i]);
    effects::AppendEventRecord(effects::GetDeferredEventStream(), type, buffer, length);
}

}  // namespace

void RecordFighterStateEvent(GuestPtr<FighterRecord> f) {
    GuestPtr<FighterRecord> o = f->opponent;
    uint8_t bytes[2];
    bytes[0] = static_cast<uint8_t>((static_cast<uint32_t>(f->fighterIndex) << 4) | (f->count15B8 > 3 ? 4u : 0u) |
                                    (o ? (o->byteVariables[kOpponentFlagVariable] & 1u) : 0u));
    bytes[1] = o ? static_cast<uint8_t>(((o->actionKind & 15) << 4) | (o->actionClass & 15)) : 0;
    AppendFighterRecord(effects::kEventFighterState, bytes, 2);
}
GUEST_ROUTINE(RecordFighterStateEvent);

GuestAddress ReplayFighterStateEvent(GuestAddress p) {
    const uint8_t b0 = Load8(p), b1 = Load8(p + 1);
    GuestPtr<FighterRecord> f = PayloadFighter(b0 >> 4);
    if (!f) return p + 2;
    f->count15B8 = (b0 & 12) != 0 ? 4 : 0;
    GuestPtr<FighterRecord> o = f->opponent;
    if (!o) return p + 2;
    SetFighterByteVariable(o, kOpponentFlagVariable, b0 & 3, 0);
    o->actionKind = b1 >> 4;
    o->actionClass = b1 & 15;
    return p + 2;
}
GUEST_ROUTINE(ReplayFighterStateEvent);

void RecordSoundStateEvent(GuestPtr<FighterRecord> f) {
    const int32_t i = f->fighterIndex;
    if (i < 0 || i > 1) return;
    GuestPtr<sound::RecordedSoundChoices> choices = sound::RecordedSounds();
    const int32_t level = ConvertToS32Saturating(choices->level[i] * sound::g_fighterSoundImageData.levelEncodeScale);
    uint8_t bytes[4];
    bytes[0] = static_cast<uint8_t>((i << 4) | (choices->selector[i] & 15));
    bytes[1] = static_cast<uint8_t>(choices->variant[i]);
    bytes[2] = static_cast<uint8_t>(level >> 8);
    bytes[3] = static_cast<uint8_t>(level);
    AppendFighterRecord(effects::kEventFighterSound, bytes, 4);
}
GUEST_ROUTINE(RecordSoundStateEvent);

GuestAddress ReplaySoundStateEvent(GuestAddress p) {
    const uint32_t i = Load8(p) >> 4;
    if (i > 1) return p + 4;
    GuestPtr<sound::RecordedSoundChoices> choices = sound::RecordedSounds();
    choices->selector[i] = Load8(p) & 15;
    choices->variant[i] = Load8(p + 1);
    choices->level[i] =
        sound::g_fighterSoundImageData.levelDecodeScale * static_cast<float>(static_cast<int16_t>(Load16(p + 2)));
    return p + 4;
}
GUEST_ROUTINE(ReplaySoundStateEvent);

void RecordVariableStateEvent(GuestPtr<FighterRecord> f) {
    const uint8_t byte = static_cast<uint8_t>((static_cast<uint32_t>(f->fighterIndex) << 7) |
                                              ((f->byteVariables[kEffectVariable] & 1u) << 6) |
                                              (static_cast<uint32_t>(f->shortVariables[kEffectShortVariable]) & 63u));
    AppendFighterRecord(effects::kEventFighterVariables, &byte, 1);
}
GUEST_ROUTINE(RecordVariableStateEvent);

GuestAddress ReplayVariableStateEvent(GuestAddress p) {
    const uint8_t b = Load8(p);
    GuestPtr<FighterRecord> f = GetFighterRecord(b >> 7);
    SetFighterByteVariable(f, kEffectVariable, (b >> 6) & 1, 0);
    SetFighterShortVariable(f, kEffectShortVariable, b & 63, kSourceReset);
    return p + 1;
}
GUEST_ROUTINE(ReplayVariableStateEvent);

}  // namespace game::fight
