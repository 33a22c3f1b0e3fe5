// The fixture game's stage: its file in the stage archive, the stage's start
// entry and separation in the game image, and the block of the stage's
// host-side values (stage_data.h says what each piece holds).
#include "game/flow/match_records.h"
#include "game/records/image_constants.h"
#include "game/progress/stage_load.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/model_meshes.h"
#include "tools/fixture_game/stage_data.h"

namespace fixture {

namespace {

// Routines of the game the view pass task's descriptor names, by their
// console addresses: the render side's empty task routine, the routine that
// refreshes the current view's camera (steps the view's camera blend, then
// its matrices) and the view pass task's end.
constexpr uint32_t kViewTaskStartRoutine = 0x821EC2BC;   // RenderSideTaskNoOp
constexpr uint32_t kViewTaskUpdateRoutine = 0x821EC1D8;  // RefreshCurrentViewCamera
constexpr uint32_t kViewTaskEndRoutine = 0x821EC200;     // EndViewPassTask

}  // namespace

void AddStage(FixtureGame& game) {
    using namespace fixture::stage;
    // The stage file, at the member the stage loader reads for stage 1.
    game.PutMember(game::progress::kStageArchive, kStageFileId, StageFile(StageModelEntry()));
    game.Note("stage archive member " + std::to_string(kStageFileId) +
              ": the stage file (a floor of 24 x 24 units at height 0 of surface kind " + std::to_string(kFloorKind) +
              ", walls 10 units from the centre on four sides, two steady lights, five more of other kinds, one "
              "following the camera (light_files.h), and a distance cue, a neutral cue override, a model of one "
              "node and the floor's mesh whose description holds the stage's effect sets; no stage sounds)");
    // Stage 0's file: the same stage with its walls close round the centre.
    game.PutMember(game::progress::kStageArchive, kCloseWallFileId, StageFile(StageModelEntry(), kCloseWallAt));
    game.Note("stage archive member " + std::to_string(kCloseWallFileId) +
              ": stage 0's file, the stage file above with its walls 2.5 units from the centre");
    // Stage 11's file (the arcade course's last stage): the same stage with a
    // second companion set, whose point off the centre starts the companion
    // effects' follow task.
    game.PutMember(game::progress::kStageArchive, kCompanionFileId, StageFile(StageModelEntry(true)));
    game.Note("stage archive member " + std::to_string(kCompanionFileId) +
              ": stage 11's file, the stage file above with a node 3 units along x from the centre and a second "
              "companion set whose point is that node");
    // Stage 9's file: the same stage on the spark floor.
    game.PutMember(game::progress::kStageArchive, kSparkFloorFileId,
                   StageFile(StageModelEntry(), kWallAt, /*sparkFloor=*/true));
    game.Note("stage archive member " + std::to_string(kSparkFloorFileId) +
              ": stage 9's file, the stage file above on a floor whose cells are of surface kinds " +
              std::to_string(kSparkFloorKindA) + " and " + std::to_string(kSparkFloorKindB) +
              " in turn, as on a chessboard (the kinds that throw sparks)");
    // The lit stage's file: the same stage with all its moving lights animated.
    game.PutMember(game::progress::kStageArchive, kLitFileId, StageFile(StageModelEntry(), kWallAt, false, true));
    game.Note("stage archive member " + std::to_string(kLitFileId) + ": stage " + std::to_string(kLitStage) +
              "'s file, the stage file above with its flickering and its wandering light animated as well");
    // Stage 1's file: the same stage with the particle arrays' emission point
    // and the drips' forming point on a node above the floor's centre (the
    // arrays' banded mode, the drops' fall).
    game.PutMember(game::progress::kStageArchive, kBandedFileId, StageFile(StageModelEntry(false, true)));
    game.Note("stage archive member " + std::to_string(kBandedFileId) + ": stage " + std::to_string(kBandedStage) +
              "'s file, the stage file above with a node 3 units above the centre on which the particle arrays' "
              "emission point and the drips' forming point stand");

    // The lit stage's second variant: the stage file above with the turned
    // stage's model.
    game.PutMember(game::progress::kStageArchive, kTurnedFileId, StageFile(TurnedStageModelEntry()));
    game.Note("stage archive member " + std::to_string(kTurnedFileId) + ": stage " + std::to_string(kTurnedStage) +
              "'s second variant, the turned stage: the stage file above whose model file is in the little-endian "
              "byte order (its sections unconverted) and holds a second node, turned before and after its rotation, "
              "with a box on it");

    // The start entries of stages 0..11 (the course modes fight on many
    // stages; every stage's files are the one stage file): the line through
    // both fighters runs along x through the centre; the fighters stand the
    // default separation apart.
    for (uint32_t stage = 0; stage < kStartEntries; ++stage) {
        const uint32_t start = game::flow::kStageStartTableAddress + sizeof(game::flow::StageStartEntry) * stage;
        game.PutFloat(start + offsetof(game::flow::StageStartEntry, direction), kStartDirection);
        game.PutFloat(start + offsetof(game::flow::StageStartEntry, centreX), kStartCentreX);
        game.PutFloat(start + offsetof(game::flow::StageStartEntry, centreZ), kStartCentreZ);
        game.PutFloat(start + offsetof(game::flow::StageStartEntry, radiusX), kStartRadius);
        game.PutFloat(start + offsetof(game::flow::StageStartEntry, radiusZ), kStartRadius);
    }
    // Also read as the brightness limit of the render's lights.
    game.PutFloat(::game::image::kAt82007DFC, kStartSeparation);
    game.Note("image: the start entries of stages 0.." + std::to_string(kStartEntries - 1) +
              " (centre 0, 0, radius 6, direction 0) and the fighters' separation 1.5");

    // The box a fighter's root is held in (the fight's motion step clamps
    // it every frame), reaching past the walls and the floor's edge, and the
    // largest step up and down the root takes toward the ground in one frame.
    // Fixture values; the same image words are read in other roles too (the
    // high x/z bound as an effect size offset and a screen row spread, the
    // high y bound as a hold time and a screen inset, the low x/z bound as a
    // light's position, the up step as a perspective limit).
    game.PutFloat(::game::image::kAt82008A80, -kBoxHalf);  // low x and z
    game.PutFloat(::game::image::kAt82000928, kBoxHalf);   // high x and z
    game.PutFloat(::game::image::kBoxLowY, kBoxLowY);
    game.PutFloat(::game::image::kAt82000924, kBoxHighY);
    game.PutFloat(::game::image::kAt82007E60, kLargestStep);  // up
    game.PutFloat(::game::image::kLargestDownStep, -kLargestStep);
    game.Note(
        "image: the fighters' box (x and z within 16 of the centre, y from -2 to 8) and their largest "
        "step up or down toward the ground (0.5 a frame)");

    // The view pass task (spawned by the game's start-up with this
    // descriptor, ahead of every pass's drawing) refreshes the pass's view
    // from its camera: the camera blend steps the fight camera, which frames
    // the fighters, and the view's matrices follow.
    game.Put32(::game::image::kViewPassDescriptor + 0, kViewTaskStartRoutine);
    game.Put32(::game::image::kViewPassDescriptor + 4, kViewTaskUpdateRoutine);
    game.Put32(::game::image::kViewPassDescriptor + 8, kViewTaskEndRoutine);
    game.Put32(::game::image::kViewPassDescriptor + 12, 0);
    game.Note(
        "image: the view pass task's descriptor (no start work, the view's camera refreshed every pass, the "
        "task's end)");

    // The ground's constants, the stage file tables and the arena's name
    // format: fixture values in the fixture's own stretch, read back into the
    // stage's host-side records before the stage loads.
    game.PutBytes(kStageValuesAddress, StageValuesBlock());
    game.Note(
        "image: the stage's host-side values at the top of the fixture's stretch (the ground's probe, contact "
        "and wall constants, the stage file tables: every stage's files at number 8 but stage 0's, 9's, 10's and 11's, "
        "one variant but stage 10's two; the stage "
        "arena's name format 'stage%02d')");
}

}  // namespace fixture
