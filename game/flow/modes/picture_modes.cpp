// The attract and ending picture run (mode 9), element screen E's update and
// the small mode routines beside them.
#include "game/flow/modes/picture_modes.h"

#include "game/render/materials/texture_sets.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/element_screens.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/framework/fade.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/records/records_roll.h"
#include "game/frontend/records/records_screens.h"
#include "game/frontend/records_tables.h"
#include "game/input/pad_state.h"
#include "game/progress/stage_load.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/text/presentations/character_presentation.h"
#include "zuk/log.h"

namespace game::flow {

using framework::TaskNode;

namespace {

// The records block the picture run shows its panel through.
const GuestPtr<frontend::RecordsBlock> kPicturePanel{frontend::kRecordsBlockAddress};

constexpr uint32_t kPictureFramesOffset = 116;  // node +116: frames of the current picture
constexpr uint32_t kRestartKindOffset = 19420;  // of the controlling player's fighter record

GuestAddress PictureFrames(GuestPtr<TaskNode> node) { return node.Address() + kPictureFramesOffset; }

}  // namespace

void UpdatePictureSequence(GuestPtr<TaskNode> node) {
    GuestPtr<FrontModeWork> w = FrontWork(node);
    if (CallRegistered<&framework::DimUpdate>() != 0u) return;
    // Departure: the stage is waited for only while this memory mode lays out the stage
    // arena. The pictures' own layout (memory mode 1) frees it, so a stage asked
    // for before (the demo's, the load screen's) can never be read: its task
    // ended with the mode that asked, and a new one would have nowhere to read
    // to. The console waited for it all the same, for ever.
    if (CallRegistered<&progress::IsStageReady>() == 0 &&
        GetNamedArena(progress::kStageArenaIndex)->state != framework::kArenaUnused)
        return;
    if (w->load.finished == 0u) return;
    GameState& game = *GetGameState();
    ModeWorkBlock& block = *GetModeWorkBlock();
    if (node->word44 == 0u) {
        const float black = LoadFloat(kZeroFloatAddress);
        framework::FadeStart(2, 30, black, black, black);
        Store32(PictureFrames(node), 0);
        node->word44 = node->word44 + 1;
    }
    if (Load32(PictureFrames(node)) == 0u) {
        // Departure: an arena without a base names no file: its pictures stay unmade
        // (the console read the sections from the null page). Each picture is
        // located within the bytes the file's read delivered and read with its
        // size (the console took the offsets as they stood and gave the sets no
        // size, which the set reader refuses); a section the file does not hold
        // stays unmade (logged).
        const GuestAddress base = w->arena ? static_cast<uint32_t>(w->arena->base) : 0u;
        const int32_t delivered = w->load.size;
        if (base != 0) {
            const uint32_t bytes = delivered > 0 ? static_cast<uint32_t>(delivered) : 0u;
            // Holder 0 shows section 1, holder 1 section 0.
            for (uint32_t holder = 0; holder < 2; ++holder) {
                if (block.pictureHolders[holder] != 0u) continue;
                const int32_t section = holder == 0 ? 1 : 0;
                framework::OffsetTableEntry entry;
                if (framework::LocateOffsetTableEntry(base, bytes, section, entry) !=
                    framework::OffsetTableStatus::kOk) {
                    ZUK_LOG_WARN("io",
                                 "The picture run's file ({} bytes at {:08X}) does not hold its picture {}; not shown",
                                 bytes, base, section);
                    continue;
                }
                block.pictureHolders[holder] =
                    CallRegistered<&render::LoadTextureSet>(entry.address, entry.size).Address();
            }
        }
        CallRegistered<&frontend::SpawnRecordsScreen>(kPicturePanel, GuestAddress(block.pictureHolders[0]),
                                                      GuestAddress(block.pictureHolders[1]), node,
                                                      int32_t(game.attractScreen[0]));
    }
    Store32(PictureFrames(node), Load32(PictureFrames(node)) + 1);
    if (CallRegistered<&frontend::IsRecordsScreenDone>(kPicturePanel) != 0 ||
        static_cast<int32_t>(static_cast<uint32_t>(node->word44)) > kPictureRunFrameLimit) {
        Store32(PictureFrames(node), 0);
        game.attractScreen[0] = game.attractScreen[0] + 1;
        CallRegistered<&frontend::SetRecordsBlockFlag>(kPicturePanel);
    }
    if (game.attractScreen[0] > game.attractScreen[1]) {
        ChooseDefaultMode();
        EndModeTask(30);
    }
    node->word44 = node->word44 + 1;
}
GUEST_ROUTINE_AT(0x821D36F0, UpdatePictureSequence);

void UpdateElementScreenE(GuestPtr<TaskNode> node) {
    if (CallRegistered<&framework::TestRecordFlags120>(0u) != 0) return;
    if (static_cast<int32_t>(static_cast<uint32_t>(node->word44)) > 30 &&
        CallRegistered<&text::IsCharacterPresentationSkippable>() != 0 &&
        (CallRegistered<&text::IsCharacterPresentationFinished>() != 0 || PressedConfirm() == 1)) {
        GameState& game = *GetGameState();
        if (game.gameMode == kGameModeCharacterCode) {
            const GuestAddress fighter = game.controllingPlayer;
            // No controlling fighter: nothing is written through 0.
            if (fighter != 0) Store32(fighter + kRestartKindOffset, 2);
            CallRegistered<&StartFightersForMatch>(2, -1);
        } else {
            RequestModeChange(kFlowModeAfterScreenE, 0);
        }
    }
    node->word44 = node->word44 + 1;
}
GUEST_ROUTINE_AT(0x821D3880, UpdateElementScreenE);

void RequestModeThirtyFour(GuestPtr<TaskNode>) { RequestModeChange(kFlowModeAfterPictures, 30); }
GUEST_ROUTINE_AT(0x821D3688, RequestModeThirtyFour);

void ChooseModeAfterJobD(GuestPtr<TaskNode>) {
    const int8_t done = GetModeWorkBlock()->jobDoneD;
    if (done > 0) {
        ChooseDefaultMode();
    } else if (done < 0) {
        input::PadTime()->invitationPending = 0;
        RequestModeChange(kFlowModeFrontEndEntry, 30);
    }
}
GUEST_ROUTINE_AT(0x821D36B0, ChooseModeAfterJobD);

void EmptyModeRoutineB(GuestPtr<TaskNode>) {}
GUEST_ROUTINE_AT(0x821D36E8, EmptyModeRoutineB);

void EmptyModeRoutineC(GuestPtr<TaskNode>) {}
GUEST_ROUTINE_AT(0x821D3974, EmptyModeRoutineC);

}  // namespace game::flow
