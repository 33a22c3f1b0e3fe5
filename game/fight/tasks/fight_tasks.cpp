// The fight's tasks: set-up, the fighter update task, its per-frame flags and
// factors, and the end of the fighters' draw tasks.
#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/records/fighter_status.h"
#include "game/fight/skeleton/pose_step.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/facing.h"
#include "game/fight/tasks/fight_tasks.h"

#include <algorithm>
#include <cmath>

#include "game/doors/effects.h"
#include "game/records/deferred_events.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/ground/ground_support.h"
#include "game/fight/tasks/fighter_events.h"
#include "game/fight/tasks/scene_data.h"
#include "game/fight/ground/stage_contacts.h"
#include "game/fight/motion/input_patterns.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/countdown.h"
#include "game/framework/accessors.h"
#include "game/render/frame/timing_markers.h"
#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/framework/task_spawning.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/model_instance.h"
#include "standins/crt/format.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/fight/tasks/pair_step.h"
#include "game/doors/frontend.h"
#include "game/records/layout_records.h"

namespace game::fight {

using framework::TaskNode;

namespace {

constexpr uint32_t kTaskNameSize = 32;

int32_t CurrentMode() { return flow::GetModeControl()->currentMode; }

GuestPtr<TaskNode> RunningTask() { return framework::Scheduler()->current; }

// The task name: the player number through the first format, then that text
// through the second. The task system does not keep it.
GuestAddress FormatTaskName(guest::GuestStackFrame& frame, int32_t player, GuestAddress format) {
    GuestAddress number = frame.Take(kTaskNameSize);
    GuestAddress name = frame.Take(kTaskNameSize);
    crt::sprintf(number, kTaskNameSize, image::kPlayerNameFormat, player);
    crt::sprintf(name, kTaskNameSize, format, number);
    return name;
}

void WriteWork(GuestPtr<TaskNode> node, int32_t index, GuestPtr<FighterRecord> f) {
    GuestPtr<FighterTaskWorkArea> work = FighterTaskWork(node.Address());
    work->fighterIndex = index;
    work->fighter = f;
}

}  // namespace

// ---- task set-up ----------------------------------------------------------------------

namespace {

// Entries of the shared fight data.
constexpr int32_t kReactionEntry = 3;
constexpr int32_t kPatternEntry = 6;
constexpr uint32_t kPatternHeaderBytes = 12;  // the count, the patterns' and the steps' offsets

// Entry 6 of the shared fight data: the input patterns' count, the offset of
// their table and the offset of their steps. When the block's size is known,
// 0 (logged) unless both tables, and every pattern's steps, lie within it.
GuestAddress PatternTablesEntry() {
    const GuestAddress p = SharedFightDataEntry(kPatternEntry, kPatternHeaderBytes);
    if (p == 0u || SharedFightDataBytes() == 0) return p;
    const uint64_t size = SharedFightDataEntrySize(kPatternEntry);
    const int32_t count = static_cast<int32_t>(Load32(p));
    const uint64_t patterns = Load32(p + 4);
    const uint64_t steps = Load32(p + 8);
    // Both tables are records of 16-bit fields: one off their boundary is refused.
    bool fits = count >= 0 && patterns + sizeof(InputPattern) * static_cast<uint64_t>(count) <= size && steps <= size &&
                (p + patterns) % alignof(InputPattern) == 0 && (p + steps) % alignof(InputPatternStep) == 0;
    const uint64_t stepRoom = fits ? (size - steps) / sizeof(InputPatternStep) : 0;
    for (int32_t i = 0; fits && i < count; ++i) {
        const GuestPtr<InputPattern> pattern(p + static_cast<uint32_t>(patterns) + sizeof(InputPattern) * i);
        // The first step is read even by a pattern of no steps.
        const uint64_t used = uint64_t{pattern->firstStep} + std::max<uint64_t>(pattern->stepCount, 1);
        fits = used <= stepRoom;
    }
    if (!fits) {
        ZUK_LOG_WARN("io", "Shared fight data: the input patterns ({} of them) run past their {} bytes; not used",
                     count, size);
        return 0;
    }
    return p;
}

}  // namespace

void StartFighterTasks(int32_t index, int32_t character, int32_t entry, int32_t basePriority, int32_t item) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const int16_t gameMode = game->gameMode;
    if ((gameMode == flow::kGameModeShowcase || gameMode == flow::kGameModeViewer) && index != game->soloFighter)
        return;

    GuestPtr<FighterRecord> f = GetFighterRecord(index);
    f->fighterIndex = static_cast<int8_t>(index);
    f->playerNumber = static_cast<uint8_t>(index + 1);
    f->fighterIndexCopy = index;
    GuestPtr<TaskNode> parent = RunningTask();

    ResetFighterFloatSlots(f.Address());

    {
        guest::GuestStackFrame frame(2 * 2 * kTaskNameSize);
        GuestAddress name = FormatTaskName(frame, index + 1, image::kUpdateTaskNameFormat);
        GuestPtr<TaskNode> update = framework::SpawnTaskWithBaseVtable(
            parent, 0, basePriority + index, name, GUEST_ADDRESS_OF(BeginFighterTask), GUEST_ADDRESS_OF(UpdateFighter),
            GUEST_ADDRESS_OF(EndFighterTask));
        if (update) WriteWork(update, index, f);
        name = FormatTaskName(frame, index + 1, image::kEventTaskNameFormat);
        GuestPtr<TaskNode> events =
            framework::SpawnTaskWithBaseVtable(parent, 0, basePriority + index + kEventTaskPriorityOffset, name, 0,
                                               GUEST_ADDRESS_OF(UpdateFighterEvents), 0);
        if (events) WriteWork(events, index, f);
    }

    f->characterId = static_cast<int16_t>(character);
    f->short8C = static_cast<int16_t>(item);  // the item number
    SetFighterCharacterEx(f.Address(), character, entry, item);

    f->characterArena = flow::GetNamedArena(1 + index);
    f->characterData = GuestPtr<CharacterDataRecord>(
        flow::GetNamedArena(gameMode == flow::kGameModeShowcase ? 4 : 3 + index).Address());
    f->sharedArena = flow::GetNamedArena(6);
    f->fighterBlock = kFighterBlockTableAddress + 56u * static_cast<uint32_t>(index);

    // The character data: still resident from an earlier match when the
    // arena's name is this fighter's (data character +98, entry +100).
    if (FormatAndScanSlotName(f->characterArena.Address(), index, f->bodyNumber, f->appearanceSelector) != 0) {
        f->loadState1 = kLoadStateReady;
    } else {
        f->loadState1 = 1;
        if (f->mainDisplayTask) f->mainDisplayTask->command = 1;
    }
    // The second data file, keyed by the style character (+90).
    f->loadState3 =
        IsFighterDataNameLoaded(GuestPtr<framework::NamedArena>(f->characterData.Address()), index, f->colourA) != 0
            ? kLoadStateReady
            : 1;

    // Departure: the shared fight data's entries are taken only when they lie
    // within the loaded block, and the clip bank and the pattern tables only
    // when their counts and offsets lie within their entries; one that does not
    // is left unset (0, logged). The console read them unchecked; a block whose
    // size is not known is still read as it stands.
    const GuestAddress motionBlock = FighterShared()->sharedMotionBlock;
    f->clipBanks[1] = SharedFightDataClipBank();
    f->clipBanks[2] = framework::GetOffsetTableEntry(motionBlock, 1);

    LoadModeDefaultsFromTable();
    InitFighterMotionSlots(f);

    // The reaction table: a count word, then the entries.
    // Its entries are records of 32-bit fields: one off their boundary is refused.
    const GuestAddress o = SharedFightDataEntry(kReactionEntry, 4, alignof(ReactionEntry));
    f->word171C = o != 0u ? o + 4 : 0u;
    f->word1878 = 0;
    f->word1718 = o != 0u ? Load32(o) : 0u;

    const GuestAddress p = PatternTablesEntry();
    f->patternCounterCount = p != 0u ? static_cast<int32_t>(Load32(p)) : 0;
    f->patternTable = p != 0u ? p + Load32(p + 4) : 0u;
    f->patternSteps = p != 0u ? p + Load32(p + 8) : 0u;
    f->patternWord1528 = SharedFightDataEntry(7);
    f->patternWord152C = SharedFightDataEntry(8);

    game->levelWindowTable = kFighterTuningTableAddress;
}
GUEST_ROUTINE_AT(0x821D0770, StartFighterTasks);

void StartMatchTasks() {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    if (game->sceneState == flow::kSceneStateCharacterScene &&
        ClassifyCharacterId(f0->characterId, f1->characterId) != 7)
        return;
    if (game->matchRunning == 0) {
        game->matchRunning = 1;
        GuestPtr<TaskNode> parent = RunningTask();
        if (f0->active != 0 && f1->active != 0) {
            framework::SpawnTaskWithBaseVtable(parent, 0, kPairTaskPriority, image::kPairTaskName,
                                               GUEST_ADDRESS_OF(BeginPairTask), GUEST_ADDRESS_OF(UpdateFighterPair),
                                               GUEST_ADDRESS_OF(ClearGameStateShort10));
        } else {
            framework::SpawnTaskWithBaseVtable(
                parent, 0, kPairTaskPriority, image::kSingleFighterTaskName, GUEST_ADDRESS_OF(BeginSingleFighterTask),
                GUEST_ADDRESS_OF(UpdateSingleFighter), GUEST_ADDRESS_OF(ClearGameStateShort10));
        }
        GuestPtr<TaskNode> post = framework::SpawnTask(
            parent, 0, kPostTaskPriority, image::kPostTaskName, GUEST_ADDRESS_OF(platform::DoNothing),
            GUEST_ADDRESS_OF(RunFighterPostStep), GUEST_ADDRESS_OF(platform::DoNothing));
        if (post) post->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    }
    HookUpStageForMatch(f0, f1);
}
GUEST_ROUTINE_AT(0x821CCCE8, StartMatchTasks);

int32_t ClassifyCharacterId(int32_t, int32_t id) {
    // Class of ids 0..29; ids outside give 0.
    static constexpr int8_t kClasses[30] = {0, 6, 13, 6, 7, 5, 14, 0, 0, 0, 0,  2, 3, 3,  0,
                                            5, 0, 8,  7, 0, 2, 8,  4, 1, 1, 12, 4, 0, 11, 10};
    if (id < 1 || id > 29) return 0;
    return kClasses[id];
}
GUEST_ROUTINE_AT(0x821D7AB0, ClassifyCharacterId);

void EndFighterTask(GuestPtr<TaskNode>) {
    GuestPtr<FighterTaskWorkArea> work = FighterTaskWork(RunningTask().Address());
    const int32_t index = work->fighterIndex;
    GuestPtr<FighterRecord> f = GetFighterRecord(index);
    f->active = 0;
    flow::GetGameState()->sideWords[index & 1] = 0;
    f->thirdLoadWord = 0;
    f->loadState3 = 0;
    f->loadState1 = 0;
    // The empty slot name, copied into the character arena's name, so that
    // the next start finds no resident data.
    GuestAddress empty = FormatSlotName(index, -1, -1);
    crt::sprintf(f->characterArena.Address() + offsetof(framework::NamedArena, name), framework::kArenaNameSize, empty);
    f->requestedEntry = -1;
    f->requestedCharacter = -1;
}
GUEST_ROUTINE_AT(0x821C9368, EndFighterTask);

// ---- per-frame flags and factors ------------------------------------------------------------

void RefillLifeForGameMode7(GuestPtr<FighterRecord> f) {
    if (flow::GetGameState()->sceneState != flow::kSceneStateFight) {
        f->word4098 = 0;
        return;
    }
    for (int n = 16; n <= 20; ++n)
        if (f->byteVariables[n] != 0) return;
    if (f->opponent->shortVariables[1] == 1) f->health = LoadFloat(kRefillLifeAddress);
}
GUEST_ROUTINE_AT(0x821D9148, RefillLifeForGameMode7);

void UpdateBearingSideFlags(GuestPtr<FighterRecord> f) {
    SetFighterByteVariable(f, 11, f->angle1668 < 0.0f ? 1 : 0, 4);
    SetFighterByteVariable(f, 46, f->angle166C < 0.0f ? 1 : 0, 4);
}
GUEST_ROUTINE_AT(0x821C5B90, UpdateBearingSideFlags);

void UpdateDistanceFactor(GuestPtr<FighterRecord> f) {
    const float one = LoadFloat(kOneAddress);
    const int32_t scene = flow::GetGameState()->sceneState;
    if (CurrentMode() == kSharedDataFlowMode ||
        (scene != flow::kSceneStateFight && scene != flow::kSceneStateRoundResult &&
         scene != flow::kSceneStateOpponentWait)) {
        f->rootScale = one;
        return;
    }
    float target = one;
    if (f->byteVariables[6] != 0 && f->byteVariables[5] == 0) {
        float d = f->fighterDistance;
        const float largest = LoadFloat(image::kLargestDistance);
        if (d < one) d = one;
        if (d > largest) d = largest;
        target = one - (LoadFloat(kDistanceCurveOffsetAddress) - (d - one)) * LoadFloat(image::kDistanceCurveScale);
    }
    if (f->byteVariables[14] != 0) {
        f->rootScale = one;
        return;
    }
    float factor = f->rootScale;
    factor = factor + (target - factor) * LoadFloat(kHalfAddress);
    if (factor >= LoadFloat(kDistanceFactorSnapAddress)) factor = one;
    f->rootScale = factor;
}
GUEST_ROUTINE_AT(0x821C66F8, UpdateDistanceFactor);

void SelectFighterShapeSet(GuestPtr<FighterRecord> f) {
    const int16_t stance = f->shortVariables[11];
    if (stance >= 5 && stance <= 8) {
        f->partBlock.heightMode = stance - 5;
    } else if (f->byteVariables[32] != 0 || f->byteVariables[4] != 0) {
        SetFighterShortVariable(f, 11, 2, 4);
        f->partBlock.heightMode = 1;
    } else {
        SetFighterShortVariable(f, 11, 1, 4);
        f->partBlock.heightMode = 0;
    }
}
GUEST_ROUTINE_AT(0x821C75F0, SelectFighterShapeSet);

// ---- the fighter update task ---------------------------------------------------------------

namespace {

void ClearInputWords(GuestPtr<FighterRecord> f) {
    f->word2C = f->directionB;
    f->word40 = f->directionA;
    f->rawPadWords[0] = 0;
    f->rawPadWords[1] = 0;
    f->directionMaskA = 0;
    f->directionA = 0;
    f->directionMaskB = 0;
    f->directionB = 0;
    f->altDirectionMaskA = 0;
    f->altDirectionA = 0;
    f->altDirectionMaskB = 0;
    f->altDirectionB = 0;
    f->buttonsB = 0;
    f->buttonsA = 0;
}

// Byte variable 30: whether the fighter reads its input this frame.
int32_t InputPermission(GuestPtr<FighterRecord> f) {
    if (CurrentMode() != flow::kFlowModeMatch) return 1;
    GuestPtr<flow::GameState> game = flow::GetGameState();
    if (game->restartWord != 0) return 0;
    switch (game->matchPhase.get()) {
        case 1: {
            const int32_t s = game->sceneState;
            if (s == flow::kSceneStateFight || s == flow::kSceneStateRoundResult ||
                s == flow::kSceneStateOpponentWait) {
                int32_t t = (f->knockOutState == 0 && f->byteVariables[50] == 0 && f->health > 0.0f) ? 1 : 0;
                const int16_t round = game->roundResult;
                if (round == flow::kRoundResultDrawTimeUp || round == flow::kRoundResultTimeUp) t = 0;
                if (game->sceneKind == 4 && frontend::Screens()->openCount != 0 && f->controlKind == 0) t = 0;
                return t;
            }
            if (s == flow::kSceneStateRoundDecision) return f->fighterIndex == game->byte1A ? 1 : 0;
            if (s == flow::kSceneStateFighterEntrance) return flow::IsFighterChangeIndex(f.Address());
            return 0;
        }
        case 2:
            if (game->gameMode == flow::kGameModeOnline) return 0;
            return EvaluateFighterRule(GetFighterRecord(0), 1) != 0 && EvaluateFighterRule(GetFighterRecord(1), 1) != 0;
        default:
            return 0;
    }
}

void ReducedUpdate(GuestPtr<FighterRecord> f) {
    BlendNodePoses(GuestPtr<FighterPoseBlock>(f.Address() + offsetof(FighterRecord, poseBlock)),
                   GuestPtr<Matrix44>(f->boneMatrices.get()), static_cast<int8_t>(f->holdFlag), 1);
    if (f->mainDisplayTask) {
        Store32(f->mainDisplayTask.Address() + kDrawTaskBoneMatrixOffset, f->boneMatrices + 128);
        if (f->secondDisplayTask)
            Store32(f->secondDisplayTask.Address() + kDrawTaskBoneMatrixOffset,
                    f->boneMatrices + 64u * static_cast<uint32_t>(f->partBone.get()));
    }
    MeasureFighterGroundHeights(GroundContacts(), f);
    TrackFighterPointsOnGround(GroundContacts(), f);
    CallRegistered<&effects::EmitFighterGroundEffect>(f.Address());
    int32_t counter = f->boneSetIndex + 1;
    f->previousBoneMatrices = f->boneMatrices;
    if (counter > 2) counter = 0;
    f->boneSetIndex = counter;
    f->boneMatrices = BoneMatrixBuffer(f, counter);
    UpdateStyleSwapScale(f.Address());
}

void Land(GuestPtr<FighterRecord> f) {
    GuestPtr<GroundSupportRecord> support(f.Address() + offsetof(FighterRecord, poseState) +
                                          offsetof(FighterPoseState, support));
    for (GuestAddress at = kLandingKindListAddress;; at += 4) {
        const int32_t kind = static_cast<int32_t>(Load32(at));
        if (kind == -1) return;
        if ((IsSupportPointInContact(support, kind) & 0xFF) == 0) continue;
        if (std::fabs(f->groundProbeHeight - f->rootHeight) < LoadFloat(kLandingSnapAddress))
            f->rootHeight = f->groundProbeHeight;
        SetFighterByteVariable(f, 18, 0, 4);
        SetFighterByteVariable(f, 21, 0, 4);
        f->poseState.bone1Rotation = nullptr;
        for (int k = 0; k < 4; ++k) {
            GuestPtr<MotionTrack> t = FighterTrack(f, k);
            t->rootOffset[0] = 0.0f;
            t->rootOffset[1] = 0.0f;
            t->rootOffset[2] = 0.0f;
        }
        return;
    }
}

}  // namespace

void UpdateFighter(GuestPtr<TaskNode>) {
    GuestPtr<TaskNode> task = RunningTask();
    GuestPtr<FighterTaskWorkArea> work = FighterTaskWork(task.Address());
    GuestPtr<FighterRecord> f = work->fighter;
    const int32_t i = work->fighterIndex;
    if (f->active == 0) return;
    GuestPtr<flow::GameState> game = flow::GetGameState();

    if (game->stateAtRun == flow::kSceneStateReplay) {
        ReducedUpdate(f);
        return;
    }

    if (game->gameMode == flow::kGameModePractice) RefillLifeForGameMode7(f);
    FighterShared()->trackBound[i & 1] = 0;  // the pose step sets it again
    UpdateFacingFlags(f.Address());
    UpdateBearingSideFlags(f);

    if (f->byteVariables[14] == 0 || f->byteVariables[15] != 0) {
        f->contactRow = 0;
        f->comboWord15A8 = 0;
        f->word15BC = 1;
        f->count15B8 = 1;
        f->throwCount = 0;
    } else if (f->byteVariables[20] == 0) {
        f->throwCount = 0;
    }

    const int32_t permission = InputPermission(f);
    SetFighterByteVariable(f, 30, permission, 4);

    if (f->holdFlag != 0) return;
    if (game->sceneState == flow::kSceneStateReplay) return;

    const int32_t controlMode = f->controlMode;
    if (controlMode == 0 || controlMode == 1 || permission == 0) ClearInputWords(f);

    for (int k = 0; k < 200; ++k) f->patternResults[k] = 0xFF;
    for (int k = 0; k < kPatternCounterCount; ++k)
        if (f->patternCounters[k] != 32767) f->patternCounters[k] = static_cast<int16_t>(f->patternCounters[k] + 1);

    if (f->byteVariables[30] != 0) {
        ApplyPadAssignments(f, 0);
        AppendFighterHistory(f);
    } else if (game->sceneKind == 4) {
        AppendFighterHistory(f);
    }

    if (game->matchPhase == 2 && game->short0A != 0) {
        if (frontend::GetFrontEndObject() != 0 && frontend::IsCursorEntryFlagged() == 0) {
            f->buttonsA = 0;
            f->buttonsB = 0;
        } else if (flow::GetInputGateState() == 2) {
            f->buttonsA = 0;
            f->buttonsB = 0;
        }
        if (frontend::GetPlayerProgressSlot() != 0 && f->controlKind == 1 && game->word04 == 90) {
            const int32_t r = framework::CrtRand();
            const uint32_t word = Load32(kRandomButtonWordsAddress + 4u * static_cast<uint32_t>(r % 3));
            f->buttonsA = word;
            f->buttonsB = word;
        }
    }

    InvalidateBoneGroundCache(f);
    if (CurrentMode() == kSharedDataFlowMode)
        SetFighterCharacterEx(f.Address(), f->characterId, f->appearanceSelector, f->short8C);

    UpdateFighterCharacterLoad(f, task);
    UpdateFighterDataLoad(f);
    if (EvaluateFighterRule(f, 1) == 0) return;

    if (f->byteVariables[21] != 0 && f->vectorA[1] + f->vectorB[1] <= LoadFloat(kZeroAddress)) Land(f);

    UpdateMatchProgressVariable(f.Address());
    if (f->fighterIndex == 0 && f->opponent->active != 0) {
        UpdateFighterFacing(f.Address());
        if (EvaluateFighterRule(f->opponent, 1) != 0) UpdateFighterFacing(f->opponent.Address());
    }

    render::ProfileMarker(0x00FF00FF, 1);
    FighterSlot(f, 1)->scriptRan = 1;
    FighterSlot(f, 0)->scriptRan = 1;

    f->byteVariables[53] = 0;
    f->byteVariables[60] = 0;
    f->variableBytesA[1] = f->byteVariables[54] | f->byteVariables[1];
    f->variableBytesA[28] = f->byteVariables[28];
    f->byteVariables[1] = 0;
    f->byteVariables[54] = 0;

    for (int n = 0; n < kByteVariableCount; ++n) {
        const uint8_t now = f->byteVariables[n], before = f->variableBytesB[n];
        f->variableBytesC[n] = now == before ? 0 : (now == 0 ? 0xFF : 1);
        f->variableBytesB[n] = now;
    }

    FighterSlot(f, 0)->passCount = 0;
    UpdateMotionSlot(f, 0);
    FighterSlot(f, 1)->passCount = 0;
    UpdateMotionSlot(f, 1);

    StepFighterFloatPairs(f);
    render::ProfileMarker(0xFF0000FF, 4);

    UpdateDistanceFactor(f);
    SelectFighterShapeSet(f);
    UpdateRunMovement(f.Address());
    IntegrateFighterMotion(f.Address());
    UpdateTimedStatusEffect(f.Address());
    f->stateCode = ComputeFighterStateCode(f);
    UpdatePartLevelChannel(f.Address());

    render::ProfileMarker(0x00FF00FF, 1);
    UpdateFighterPose(f.Address());
    render::ProfileMarker(0xFFFF00FF, 3);
}
GUEST_ROUTINE_AT(0x821D0018, UpdateFighter);

// ---- the draw tasks -----------------------------------------------------------------------

void EndFighterDrawTask(GuestPtr<TaskNode>) {
    GuestPtr<TaskNode> task = RunningTask();
    GuestPtr<TaskNode> owner(Load32(task.Address() + kDrawTaskOwnerOffset));
    GuestPtr<FighterRecord> f = FighterTaskWork(owner.Address())->fighter;
    if (f->mainDisplayTask.Address() == task.Address()) {
        CallRegistered<&render::DestroyModelInstance>(f.Address() + offsetof(FighterRecord, bodyModel));
        if (f->secondDisplayTask) f->secondDisplayTask->command = 1;
        FighterPoseBlock& block = f->poseBlock;
        block.mainCountA = 0;
        block.chainCountA = 0;
        block.mainCountB = 0;
        block.chainCountB = 0;
        block.attachmentBlend = 0.0f;
        block.slotListA = 0;
        block.chainList1 = 0;
        block.slotListB = 0;
        block.chainList2 = 0;
        block.workBoneBase = 0;
        block.attachmentSwitch = 0;
        block.attachmentCount = 0;
        f->mainDisplayTask = nullptr;
        SetFighterOptionWords(f.Address(), 0, 0, 0);
    } else {
        CallRegistered<&render::DestroyModelInstance>(f.Address() + offsetof(FighterRecord, partModels[0]));
        CallRegistered<&render::DestroyModelInstance>(f.Address() + offsetof(FighterRecord, partModels[1]));
        f->partModelChoice = 0;
        f->secondDisplayTask = nullptr;
    }
}
GUEST_ROUTINE_AT(0x821CCE30, EndFighterDrawTask);

}  // namespace game::fight
