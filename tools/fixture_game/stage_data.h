// The fixture game's stage: one made-up stage as the game reads it, shared by
// the generator (which writes it into the data folder), the headless fight
// (which fills the stage's host-side values from the image before the stage
// loads) and the tests (which load the same bytes through the stage loader).
//
// The stage file is an offset-table block of eight entries, as the stage
// loader reads member `kStageFileId` of the stage archive:
//   0  the stage model: a data file holding a model file of the sections a
//      model needs, none of them with records, and an empty texture package
//   1  the ground: a level floor with four walls round it
//   2  the environment record: seven lights (light_files.h) and a distance cue
//   3  the environment override: neutral
//   4..6  not read by the loader
//   7  the stage's sound data (none: the stage plays no sounds of its own)
// Stage 0's file (member `kCloseWallFileId`) is the same file with the walls
// drawn in close round the centre, so that a fight there meets them.
//
// The values of the stage's code whose place in the game image is not known
// (the ground's constants, the stage's file tables and its arena's name
// format) live in the game's host-side records (`g_groundImageData`,
// `g_stageImageData`, `g_stageFileImageData`, `g_environmentImageData`). The
// fixture keeps them in a block of its own stretch of the image,
// `kStageValuesAddress`: its magic word, the count of values, every value of
// those records in the order `VisitStageHostValues` gives them (one
// big-endian word each), and at `kStageTablesOffset` the tables the records
// point at. The headless fight reads the block back into the records.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/camera/stage_files.h"
#include "game/fight/ground/ground.h"
#include "game/progress/stage_load.h"
#include "game/render/lights/stage_environment.h"
#include "tools/fixture_game/light_files.h"
#include "tests/game/render/model/par_builder.h"
#include "tests/support/ground_data.h"
#include "tests/support/pmd_builder.h"
#include "tools/fixture_game/particle_data.h"

namespace fixture::stage {

using Bytes = std::vector<uint8_t>;

// The stage: the headless fight's stage number 1, its only variant; the
// fixture stage's files start at number 8 of the stage archive (seven numbers
// a variant), the stage file the first, and every stage without a file of its
// own reads them (stage 1 itself has one, below: the banded stage).
inline constexpr int32_t kStageNumber = 1;
inline constexpr int32_t kStageVariant = 0;
inline constexpr int32_t kStageFileBase = 8;
inline constexpr int32_t kStageFileId = kStageFileBase + game::camera::kStageFileStride * kStageVariant;
// Stage 0 is the same stage with its walls drawn in close round the centre,
// a cramped corner a fighter is soon driven against: its files start one
// stage's stride after the fixture stage's.
inline constexpr int32_t kCloseWallStage = 0;
inline constexpr int32_t kCloseWallFileBase = kStageFileBase + game::camera::kStageFileStride;
inline constexpr int32_t kCloseWallFileId = kCloseWallFileBase + game::camera::kStageFileStride * kStageVariant;
// Stage 11, the arcade course's last stage, is the same stage with a second
// companion set whose point stands off the centre (particle_data.h): its
// files start one stage's stride after stage 0's.
inline constexpr int32_t kCompanionStage = 11;
inline constexpr int32_t kCompanionFileBase = kCloseWallFileBase + game::camera::kStageFileStride;
inline constexpr int32_t kCompanionFileId = kCompanionFileBase + game::camera::kStageFileStride * kStageVariant;
// Stage 9 is the same stage on a floor that throws sparks where a fighter
// treads: its cells of surface kinds 9 and 11 in turn (the character-bound effects emit the two spark families there instead of
// the surface's particles). No course draws it; its files start one stride
// after stage 11's.
inline constexpr int32_t kSparkFloorStage = 9;
inline constexpr int32_t kSparkFloorFileBase = kCompanionFileBase + game::camera::kStageFileStride;
inline constexpr int32_t kSparkFloorFileId = kSparkFloorFileBase + game::camera::kStageFileStride * kStageVariant;
// The lit stage is the fixture stage with its flickering and its wandering
// light animated as well (light_files.h): their animations draw from the
// game's shared random generators every frame, so no course fights there
// (no character's home stage is it) and only the lit-stage road chooses it.
// Its files start one stride after stage 9's.
inline constexpr int32_t kLitStage = 10;
inline constexpr int32_t kLitFileBase = kSparkFloorFileBase + game::camera::kStageFileStride;
inline constexpr int32_t kLitFileId = kLitFileBase + game::camera::kStageFileStride * kStageVariant;
// The turned stage is the lit stage's second variant (the stage list's
// variant step chooses it; the stages past 11 stay locked in a fresh
// progress): the fixture stage whose model file keeps its sections in the
// file's byte order (the preparer converts them as the stage loads) and
// holds a node turned before and after its own rotation, with a box on it
// (model_meshes.h). Its lights are the fixture stage's; its files are the
// lit stage's variant 1, one stride after the lit stage's.
inline constexpr int32_t kTurnedStage = kLitStage;
inline constexpr int32_t kTurnedVariant = 1;
inline constexpr int32_t kTurnedFileId = kLitFileBase + game::camera::kStageFileStride * kTurnedVariant;
// Stage 1, whose kind puts the particle arrays in their banded mode, is the
// fixture stage with the arrays' emission point raised above the floor
// (particle_data.h), so that their particles rise into the bands, and the
// drips' forming point with it. The versus road fights there (the stage list's
// second entry), and so does the headless fight (kStageNumber); the courses'
// bouts on stage 1 end with their first round, before the stage's file is
// read. Its files start after the lit stage's two variants' (the turned
// stage's is the second).
inline constexpr int32_t kBandedStage = 1;
inline constexpr int32_t kBandedFileBase = kLitFileBase + 2 * game::camera::kStageFileStride;
inline constexpr int32_t kBandedFileId = kBandedFileBase + game::camera::kStageFileStride * kStageVariant;

// The ground: a floor at height 0 over [-kFloorHalf, kFloorHalf] in x and z,
// walls in the planes x = +-kWallAt and z = +-kWallAt from below the floor
// to kWallTop.
inline constexpr float kFloorHalf = 12.0f;
inline constexpr float kCellSize = 4.0f;
inline constexpr float kWallAt = 10.0f;
inline constexpr float kCloseWallAt = 2.5f;  // stage 0's walls
inline constexpr float kWallBottom = -1.0f;
inline constexpr float kWallTop = 6.0f;
// The floor's surface kind (a loose ground: its dust flutters in the force
// fields) and the walls' (plain wall).
inline constexpr uint32_t kFloorKind = 5;
inline constexpr uint32_t kWallKind = 0;
// The spark floor's two kinds (stage 9), cell by cell as on a chessboard, so
// that the fighters' start places on either side of the centre stand on
// different kinds whichever axis their line runs along.
inline constexpr uint32_t kSparkFloorKindA = 9;
inline constexpr uint32_t kSparkFloorKindB = 11;
inline uint32_t SparkFloorKind(float x, float z) {
    // The cell's column and row counted from well below the floor's edge, so
    // that the division rounds the same way on both sides of the centre.
    const int cx = static_cast<int>(x / kCellSize + 100.0f), cz = static_cast<int>(z / kCellSize + 100.0f);
    return ((cx + cz) & 1) != 0 ? kSparkFloorKindA : kSparkFloorKindB;
}

// The start entry of the stage (direction in turns, centre, radius) and the
// fighters' separation on it.
inline constexpr float kStartDirection = 0.0f;
inline constexpr float kStartCentreX = 0.0f;
inline constexpr float kStartCentreZ = 0.0f;
inline constexpr float kStartRadius = 6.0f;
inline constexpr float kStartSeparation = 1.5f;
// The stages given that start entry: 0..11, the plain stages the course
// modes fight on (the start table's later entries are the variants of
// stages 12..16).
inline constexpr uint32_t kStartEntries = 12;

// The box the fighters' roots are held in, and their largest step toward
// the ground in a frame.
inline constexpr float kBoxHalf = 16.0f;
inline constexpr float kBoxLowY = -2.0f;
inline constexpr float kBoxHighY = 8.0f;
inline constexpr float kLargestStep = 0.5f;

// The block of the stage's host-side values in the fixture's own stretch of
// the image (its last 4 KiB, above everything the fixture places itself).
inline constexpr uint32_t kStageValuesAddress = 0x8266F000;
inline constexpr uint32_t kStageValuesSize = 0x1000;
inline constexpr uint32_t kStageValuesMagic = 0x53544731;  // "STG1"
inline constexpr uint32_t kStageTablesOffset = 0xC00;
// The tables in the block, by offset.
inline constexpr uint32_t kFileBaseTableOffset = kStageTablesOffset;               // 17 halves
inline constexpr uint32_t kVariantCountTableOffset = kFileBaseTableOffset + 0x28;  // 17 halves
inline constexpr uint32_t kNameFormatOffset = kVariantCountTableOffset + 0x28;     // 16 bytes
inline constexpr uint32_t kThreeColumnTableOffset = kNameFormatOffset + 0x10;      // three bytes a row
inline constexpr uint32_t kThreeColumnRows = 256;
static_assert(kThreeColumnTableOffset + 3 * kThreeColumnRows <= kStageValuesSize);
inline constexpr const char* kStageArenaNameFormat = "stage%02d";

// The host-side records the block fills.
struct StageHostValues {
    game::fight::GroundImageData ground{};
    game::progress::StageImageData stage{};
    game::camera::StageFileImageData files{};
    game::render::EnvironmentImageData environment{};
};

// Every value of the records, in the block's order. `visit` is called with
// a float&, an int32_t&, a uint32_t& or a uint8_t& for each.
template <class Visit>
void VisitStageHostValues(StageHostValues& v, Visit&& visit) {
    game::fight::GroundImageData& g = v.ground;
    for (float* f : {&g.probeTopHeight, &g.probeBottomHeight, &g.noGroundHeight, &g.flatHeightThreshold,
                     &g.planeEpsilon, &g.flatGroundMinimum, &g.flatGroundMaximum, &g.reflectNormalScale,
                     &g.boundaryCastLength, &g.boundaryCastHeight, &g.boundaryMargin, &g.boundarySlope})
        visit(*f);
    for (auto& row : g.surfaceLevelTable)
        for (float& f : row) visit(f);
    visit(g.surfaceLevelEpsilon);
    for (float& f : g.surfaceCueLevels) visit(f);
    for (float* f :
         {&g.surfaceCueStartLevel, &g.contactHeightBias, &g.impactThreshold, &g.impactRearmLevel, &g.impactSoundLevel})
        visit(*f);
    for (int32_t& p : g.extentSourcePoints) visit(p);
    for (float* f : {&g.turnResetAngle,     &g.extentRelaxRate,     &g.extentMinimumDefault, &g.extentMaximumDefault,
                     &g.halfTurn,           &g.backTiltFactor,      &g.fullCircle,           &g.halfCircle,
                     &g.negativeHalfCircle, &g.blendDeviationScale, &g.blendBreakB,          &g.blendOffsetB,
                     &g.blendSlopeB,        &g.blendBreakC,         &g.blendOffsetC,         &g.blendEnd,
                     &g.wallMargin,         &g.kind12ContactHeight, &g.kind12ExitDepth,      &g.kind12PushScale,
                     &g.slamApproachLimit,  &g.slamMaxHeight,       &g.segmentPushScale1,    &g.lowestGroundHeight,
                     &g.probeTurnAngle,     &g.tiltRampUpStep,      &g.tiltRampDownStep,     &g.tiltWeightMax,
                     &g.kind13PushFactor,   &g.edgePushFactor})
        visit(*f);
    for (auto& pair : g.contactThresholds)
        for (float& f : pair) visit(f);
    for (uint8_t& b : g.groundEffectPointPairs) visit(b);
    visit(g.splashTestHeight);

    game::progress::StageImageData& s = v.stage;
    visit(s.threeColumnTable);
    visit(s.stageNameFormat);
    for (float* f : {&s.stageMusicVolume, &s.frontEndRenderScale, &s.gridScaleK1, &s.gridScaleK2}) visit(*f);
    visit(s.sceneSettingsPointerWord);
    visit(v.files.stageFileBaseTable);
    visit(v.files.stageVariantCountTable);
    game::render::EnvironmentImageData& e = v.environment;
    for (float* f : {&e.rangeThreshold, &e.rangeLower, &e.rangeUpper, &e.strengthScale, &e.colourReduction}) visit(*f);
}

// ---- byte helpers -------------------------------------------------------------------

inline void PutBe32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}
inline void PutBeFloat(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutBe32(b, at, v);
}
inline uint32_t GetBe32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// ---- the values -----------------------------------------------------------------------

// The fixture's values of the stage's host-side records: the ground's probe
// and flat-ground constants as the ground tests give them, a fighter-sized
// set of contact and wall constants, and the tables inside the block.
inline StageHostValues MakeStageHostValues() {
    StageHostValues v;
    game::fight::GroundImageData& g = v.ground;
    // The height probe runs from well above to well below any face; outside
    // the grid the no-ground height answers.
    g.probeTopHeight = 100.0f;
    g.probeBottomHeight = -100.0f;
    g.noGroundHeight = -1000.0f;
    g.flatHeightThreshold = -500.0f;  // a face's stored height below this: its plane gives the height
    g.planeEpsilon = 1.0e-6f;
    g.flatGroundMinimum = -kFloorHalf;  // the substitute floor while no grid is in use
    g.flatGroundMaximum = kFloorHalf;
    g.reflectNormalScale = 2.0f;  // a bounce mirrors the movement in the face's plane
    g.boundaryCastLength = 100.0f;
    g.boundaryCastHeight = 1.0f;
    g.boundaryMargin = 1.0f;
    g.boundarySlope = -0.25f;
    // Surface levels of every stage kind: rest, low, high, exit 1, hold 1,
    // exit 2, hold 2, leg divisor, hold divisor.
    for (auto& row : g.surfaceLevelTable) {
        const float t[9] = {1.0f, 0.2f, 3.0f, 2.0f, 0.6f, 0.5f, 2.5f, 2.0f, 4.0f};
        std::memcpy(row, t, sizeof t);
    }
    g.surfaceLevelEpsilon = 0.01f;
    for (int n = 0; n < 16; ++n) g.surfaceCueLevels[n] = 0.5f + 0.03125f * static_cast<float>(n);
    g.surfaceCueStartLevel = 0.0f;
    g.contactHeightBias = 0.1f;  // a point this far above the ground still touches it
    g.impactThreshold = 10.0f;   // a fall faster than this lands with an impact
    g.impactRearmLevel = 1.0f;
    g.impactSoundLevel = 0.8f;
    for (int32_t& id : g.extentSourcePoints) id = -1;  // no extent points measure the body
    g.turnResetAngle = 0.25f;
    g.extentRelaxRate = 0.5f;
    g.extentMinimumDefault = -0.3f;
    g.extentMaximumDefault = 0.3f;
    // Angles in turns; the relative unit has 360 to the turn.
    g.halfTurn = 0.5f;
    g.backTiltFactor = 0.4f;
    g.fullCircle = 360.0f;
    g.halfCircle = 180.0f;
    g.negativeHalfCircle = -180.0f;
    g.blendDeviationScale = 0.01f;
    g.blendBreakB = 0.6f;
    g.blendOffsetB = 0.1f;
    g.blendSlopeB = 2.0f;
    g.blendBreakC = 0.8f;
    g.blendOffsetC = 0.2f;
    g.blendEnd = 1.5f;
    // The wall pass casts this far above the points, and a point it finds
    // past a wall is put back this far inside it: less than a frame's walk,
    // so a fighter walking into a wall crosses it again in the next frame and
    // stands still against it.
    g.wallMargin = 0.02f;
    g.kind12ContactHeight = 1.5f;
    g.kind12ExitDepth = -2.0f;
    g.kind12PushScale = 0.4f;
    g.slamApproachLimit = 90.0f;
    g.slamMaxHeight = 3.0f;
    g.segmentPushScale1 = 0.7f;
    g.lowestGroundHeight = -1000.0f;
    g.probeTurnAngle = 1.0f / 3.0f;
    g.tiltRampUpStep = 0.125f;
    g.tiltRampDownStep = 0.03125f;
    g.tiltWeightMax = 0.75f;
    g.kind13PushFactor = 0.3f;
    g.edgePushFactor = 0.2f;
    for (auto& t : g.contactThresholds) t[0] = 0.5f, t[1] = 0.1f;     // lift, touch
    const uint8_t pairs[10] = {5, 2, 20, 16, 3, 15, 37, 38, 44, 45};  // the points the ground effects pair up
    std::memcpy(g.groundEffectPointPairs, pairs, sizeof pairs);
    g.splashTestHeight = 5.0f;

    game::progress::StageImageData& s = v.stage;
    s.threeColumnTable = kStageValuesAddress + kThreeColumnTableOffset;
    s.stageNameFormat = kStageValuesAddress + kNameFormatOffset;
    s.stageMusicVolume = 0.5f;     // the music's volume while another stage is selected
    s.frontEndRenderScale = 1.0f;  // no front-end page changes the render scale
    s.gridScaleK1 = 1.0f;
    s.gridScaleK2 = 1.0f;
    s.sceneSettingsPointerWord = 0;  // no scene settings block
    v.files.stageFileBaseTable = kStageValuesAddress + kFileBaseTableOffset;
    v.files.stageVariantCountTable = kStageValuesAddress + kVariantCountTableOffset;
    game::render::EnvironmentImageData& e = v.environment;
    e.rangeThreshold = 0.001f;  // both ranges below it: no distance cue
    e.rangeLower = 0.0f;
    e.rangeUpper = 10000.0f;
    e.strengthScale = 255.0f;
    e.colourReduction = 1.0f;
    return v;
}

// The block of the stage's host-side values, as the image holds it.
inline Bytes StageValuesBlock() {
    Bytes b(kStageValuesSize, 0);
    StageHostValues v = MakeStageHostValues();
    size_t at = 8;
    VisitStageHostValues(v, [&](auto& value) {
        uint32_t word = 0;
        if constexpr (sizeof value == 4) std::memcpy(&word, &value, 4);
        else word = value;
        PutBe32(b, at, word);
        at += 4;
    });
    PutBe32(b, 0, kStageValuesMagic);
    PutBe32(b, 4, static_cast<uint32_t>((at - 8) / 4));
    // The stage file tables: every stage's files start at the fixture
    // stage's (a stage the fight asks for that is not ours gets our stage),
    // but stage 0's, stage 9's, stage 10's and stage 11's, one variant each
    // but stage 10, whose second is the turned stage.
    for (int32_t stage = 0; stage < game::camera::kStageCount; ++stage) {
        const int32_t base = stage == kCloseWallStage    ? kCloseWallFileBase
                             : stage == kCompanionStage  ? kCompanionFileBase
                             : stage == kSparkFloorStage ? kSparkFloorFileBase
                             : stage == kLitStage        ? kLitFileBase
                             : stage == kBandedStage     ? kBandedFileBase
                                                         : kStageFileBase;
        b[kFileBaseTableOffset + 2 * stage] = static_cast<uint8_t>(base >> 8);
        b[kFileBaseTableOffset + 2 * stage + 1] = static_cast<uint8_t>(base);
        b[kVariantCountTableOffset + 2 * stage + 1] = stage == kTurnedStage ? kTurnedVariant + 1 : 1;
    }
    std::memcpy(&b[kNameFormatOffset], kStageArenaNameFormat, std::strlen(kStageArenaNameFormat) + 1);
    // Stage rows: the stage's own number, then no unlockable entries; each
    // stage stands in the selection's stage lists (columns 1 and 2, of the
    // two kinds of game set-up), behind its unlock where it has one.
    for (uint32_t row = 0; row < kThreeColumnRows; ++row) b[kThreeColumnTableOffset + 3 * row] = 1;
    for (uint32_t row = 0; row < static_cast<uint32_t>(game::camera::kStageCount); ++row) {
        b[kThreeColumnTableOffset + 3 * row + 1] = 1;
        b[kThreeColumnTableOffset + 3 * row + 2] = 1;
    }
    return b;
}

// Fills the records from a block of the stage's host-side values; the reason
// when the bytes hold none (the records are then left alone).
inline std::optional<std::string> ReadStageValuesBlock(const uint8_t* block, size_t size, StageHostValues& out) {
    if (size < 8) return std::string("the block is shorter than its head");
    if (GetBe32(block) != kStageValuesMagic) return std::string("the block has no stage values");
    StageHostValues v;
    uint32_t expected = 0;
    VisitStageHostValues(v, [&](auto&) { ++expected; });
    const uint32_t count = GetBe32(block + 4);
    if (count != expected || 8 + 4 * size_t{count} > size || 8 + 4 * size_t{count} > kStageTablesOffset)
        return "the block holds " + std::to_string(count) + " values where " + std::to_string(expected) + " are read";
    size_t at = 8;
    VisitStageHostValues(v, [&](auto& value) {
        const uint32_t word = GetBe32(block + at);
        at += 4;
        if constexpr (sizeof value == 4) std::memcpy(&value, &word, 4);
        else value = static_cast<std::remove_reference_t<decltype(value)>>(word);
    });
    out = v;
    return std::nullopt;
}

// ---- the stage file -----------------------------------------------------------------------

// The ground grid: the floor's squares (two faces a cell and row) and the
// walls, upright faces only the casts see, so that the height lookup never
// stands a fighter on a wall.
inline ground_testing::GridLayout GroundLayout(float wallAt = kWallAt, bool sparkFloor = false) {
    ground_testing::GridLayout layout;
    layout.cellSize = kCellSize;
    layout.minX = -kFloorHalf;
    layout.maxX = kFloorHalf;
    layout.rowSplits.clear();
    for (float z = -kFloorHalf; z <= kFloorHalf; z += kCellSize) layout.rowSplits.push_back(z);
    for (float x = -kFloorHalf; x < kFloorHalf; x += kCellSize)
        for (float z = -kFloorHalf; z < kFloorHalf; z += kCellSize)
            ground_testing::AddSquare(layout, x, z, x + kCellSize, z + kCellSize, 0.0f, 0.0f,
                                      sparkFloor ? SparkFloorKind(x, z) : kFloorKind);
    auto wall = [&](float ax, float az, float bx, float bz) {
        ground_testing::Tri a{{{ax, kWallBottom, az}, {bx, kWallBottom, bz}, {bx, kWallTop, bz}}};
        ground_testing::Tri c{{{ax, kWallBottom, az}, {bx, kWallTop, bz}, {ax, kWallTop, az}}};
        a.secondary = c.secondary = true;
        a.kind = c.kind = kWallKind;
        layout.tris.push_back(a);
        layout.tris.push_back(c);
    };
    wall(wallAt, -kFloorHalf, wallAt, kFloorHalf);
    wall(-wallAt, -kFloorHalf, -wallAt, kFloorHalf);
    wall(-kFloorHalf, wallAt, kFloorHalf, wallAt);
    wall(-kFloorHalf, -wallAt, kFloorHalf, -wallAt);
    return layout;
}

// The model entry: the model file (big-endian, its sections without records),
// its texture package (no textures) and its instance description (the
// stage's effect sets, particle_data.h) in one data file.
inline Bytes ModelEntry() {
    guest::testing::PmdFile model(3, 0, 0);
    model.AddRequired();
    namespace par = game::render::device_testing;
    return par::BuildParFile({{"stage", 0, model.Build(false)},
                              {"package", 0, par::BuildParFile({})},
                              {"effects", 0, particles::StageEffectDescription()}});
}

// The ground entry: little-endian, as a stage file carries it (the set-up
// turns it in place). A wall stops what moves against its plane's normal, so
// every wall's plane faces the centre: the builder turns an upright face's
// normal toward +x or +z, and the planes of the walls on those sides are
// turned round.
inline Bytes GroundEntry(float wallAt = kWallAt, bool sparkFloor = false) {
    const ground_testing::GridLayout layout = GroundLayout(wallAt, sparkFloor);
    Bytes b = ground_testing::BuildGroundData(layout, false);
    auto le16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
    const size_t faces = 48 + 16 * size_t{le16(28)} + 64 * size_t{le16(32)};
    for (size_t f = 0; f < layout.tris.size(); ++f) {
        const ground_testing::Tri& t = layout.tris[f];
        if (!t.secondary) continue;
        // The wall's outward direction: the sign of the coordinate it stands on.
        const bool onX = t.v[0][0] == t.v[1][0] && t.v[1][0] == t.v[2][0];
        const float side = onX ? t.v[0][0] : t.v[0][2];
        if (side <= 0.0f) continue;  // its normal already faces the centre
        for (int k = 0; k < 4; ++k) {
            float v;
            std::memcpy(&v, &b[faces + 64 * f + 48 + 4 * k], 4);
            v = -v;
            std::memcpy(&b[faces + 64 * f + 48 + 4 * k], &v, 4);
        }
    }
    return b;
}

// The environment record: a steady light at full level and a turned light,
// then the further lights of light_files.h, a distance cue from 30 to 120
// units in a grey-blue.
inline Bytes EnvironmentEntry(bool animateAll = false) {
    using game::render::EnvironmentItem;
    using game::render::EnvironmentRecord;
    Bytes b(game::render::kEnvironmentRecordSize, 0);
    b[offsetof(EnvironmentRecord, itemCount)] = 2;
    b[offsetof(EnvironmentRecord, mode)] = 2;  // applied
    b[offsetof(EnvironmentRecord, cueFlag) + 1] = 1;
    const float cue[4] = {0.55f, 0.6f, 0.7f, 1.0f};
    for (int k = 0; k < 4; ++k) PutBeFloat(b, offsetof(EnvironmentRecord, cueColour) + 4 * k, cue[k]);
    PutBeFloat(b, offsetof(EnvironmentRecord, firstRange), 30.0f);
    PutBeFloat(b, offsetof(EnvironmentRecord, secondRange), 120.0f);
    PutBeFloat(b, offsetof(EnvironmentRecord, firstStrength), 0.1f);
    PutBeFloat(b, offsetof(EnvironmentRecord, secondStrength), 0.7f);
    auto item = [&](int i, const char* name, uint32_t orderWord, float firstAngle, float secondAngle,
                    const float colour[3], const float position[3]) {
        const size_t at = offsetof(EnvironmentRecord, items) + sizeof(EnvironmentItem) * i;
        PutBeFloat(b, at + offsetof(EnvironmentItem, firstAngle), firstAngle);
        PutBeFloat(b, at + offsetof(EnvironmentItem, secondAngle), secondAngle);
        for (int k = 0; k < 3; ++k) PutBeFloat(b, at + offsetof(EnvironmentItem, v) + 4 * k, colour[k]);
        PutBeFloat(b, at + offsetof(EnvironmentItem, v) + 12, 1.0f);
        PutBe32(b, at + offsetof(EnvironmentItem, layerMask), 1);  // the first light set
        b[at + offsetof(EnvironmentItem, kind)] = 1;
        for (int k = 0; k < 3; ++k) PutBeFloat(b, at + offsetof(EnvironmentItem, w) + 4 * k, position[k]);
        PutBeFloat(b, at + offsetof(EnvironmentItem, valueF), 1.0f);
        PutBe32(b, at + offsetof(EnvironmentItem, orderWord), orderWord);
        std::memcpy(&b[at + offsetof(EnvironmentItem, name)], name, std::strlen(name) + 1);
    };
    const float warm[3] = {0.9f, 0.85f, 0.75f}, cool[3] = {0.3f, 0.35f, 0.45f};
    const float above[3] = {0.0f, 20.0f, 0.0f}, side[3] = {-15.0f, 10.0f, 5.0f};
    item(0, "steady", 1, 0.0f, 0.0f, cool, above);  // a steady light at full level
    item(1, "key", 0, 0.125f, 0.375f, warm, side);  // a light turned by its two angles
    b[offsetof(EnvironmentRecord, itemCount)] =
        static_cast<uint8_t>(2 + PutStageMovingLights(b, 2, animateAll));  // light_files.h
    const float colourValues[3] = {1.0f, 1.0f, 1.0f};
    for (int k = 0; k < 3; ++k) PutBeFloat(b, offsetof(EnvironmentRecord, colourValues) + 4 * k, colourValues[k]);
    return b;
}

// The override of the distance cue: neutral (no range, full strength, white),
// so the record's own cue holds.
inline Bytes EnvironmentOverrideEntry() {
    Bytes b(game::render::kEnvironmentOverrideSize, 0);
    PutBeFloat(b, 4, 1.0f);
    PutBeFloat(b, 12, 1.0f);
    for (int k = 0; k < 3; ++k) PutBeFloat(b, 16 + 4 * k, 1.0f);
    return b;
}

// The stage file: the loader's eight entries behind their offset table, each
// on 16 bytes; `model` is the model entry (the generator's holds the floor's
// mesh, model_meshes.cpp), `wallAt` how far from the centre its walls stand
// and `sparkFloor` whether its floor is the spark floor of stage 9, and
// `animateAll` whether all its moving lights are animated (the lit stage's).
inline Bytes StageFile(Bytes model = ModelEntry(), float wallAt = kWallAt, bool sparkFloor = false,
                       bool animateAll = false) {
    const std::vector<Bytes> entries = {std::move(model),
                                        GroundEntry(wallAt, sparkFloor),
                                        EnvironmentEntry(animateAll),
                                        EnvironmentOverrideEntry(),
                                        Bytes{},
                                        Bytes{},
                                        Bytes{},
                                        Bytes{}};
    const uint32_t count = static_cast<uint32_t>(entries.size());
    Bytes b;
    uint32_t at = (4 + 4 * (count + 1) + 15) & ~15u;
    b.resize(at, 0);
    PutBe32(b, 0, count);
    for (uint32_t i = 0; i < count; ++i) {
        PutBe32(b, 4 + 4 * i, at);
        b.insert(b.end(), entries[i].begin(), entries[i].end());
        at = static_cast<uint32_t>(b.size());
        if (i + 1 < count) {
            at = (at + 15) & ~15u;
            b.resize(at, 0);
        }
    }
    PutBe32(b, 4 + 4 * count, at);
    return b;
}

}  // namespace fixture::stage
