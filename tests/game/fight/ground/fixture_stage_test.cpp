// The fixture game's stage loaded the way a match loads it: the stage file
// read frame by frame by the stage task from the stage archive of a mounted
// main archive, its ground set up, its environment applied; then the ground
// read back through the ground's own queries and casts. The block of the
// stage's host-side values is read back into the records it fills, and a
// block that is not one is refused.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <vector>

#include "game/fight/ground/ground.h"
#include "game/fight/ground/stage_contacts.h"
#include "game/framework/math/math_native.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/archive_mounting.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read.h"
#include "game/progress/stage_fixture.h"
#include "game/render/lights/light_records.h"
#include "game/render/model/scene_node.h"
#include "game/render/view_records.h"
#include "runtime/vfs.h"
#include "stage_fixture.h"
#include "standins/xapi/file.h"
#include "support/model_class_tables.h"
#include "support/wait_until.h"
#include "tools/fixture_game/stage_data.h"

namespace {

namespace fs = std::filesystem;
namespace fixture_stage = fixture::stage;
using game::fight::Float4;
using guest::GuestAddress;
using guest::GuestPtr;
using guest::Load32;
using guest::Store32;

// The fixture stage's values in place: the block at its image address and
// the records filled from it, as the headless fight fills them.
void PlaceStageValues() {
    const fixture_stage::Bytes block = fixture_stage::StageValuesBlock();
    std::memcpy(guest::HostPtr(fixture_stage::kStageValuesAddress), block.data(), block.size());
    fixture_stage::StageHostValues values;
    ASSERT_FALSE(fixture_stage::ReadStageValuesBlock(guest::HostPtr(fixture_stage::kStageValuesAddress),
                                                     fixture_stage::kStageValuesSize, values));
    game::fight::g_groundImageData = values.ground;
    game::progress::g_stageImageData = values.stage;
    game::camera::g_stageFileImageData = values.files;
    game::render::g_environmentImageData = values.environment;
}

class FixtureStageTest : public game::progress::testing::StageFixture {
protected:
    FixtureStageTest() {
        std::string pattern = (fs::temp_directory_path() / "fixture_stage_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        zuk::vfs::SetDeviceRoot("game", top_);
        game::platform::InitArchiveSystem();
        Store32(game::platform::kRootPathTable, PlaceString("data"));
        GuestAddress view = Alloc(5040);  // the view pass the file-load tasks run in
        Store32(game::render::kCurrentViewAddress, view);
        Store32(view + game::render::kViewNumberOffset, 1);
        // The real size query, file-load task, ground set-up and environment.
        entry_.Invokes([](int32_t a, int32_t e) { return game::framework::GetLoadEntrySize(a, e); });
        read_.Invokes([this](int32_t l, int32_t a, int32_t e, A b, A r, A h, int32_t p, uint32_t t, int32_t o,
                             int32_t s, uint32_t u) {
            reads_.push_back({a, e, b, r});
            game::framework::SpawnFileLoadTask(l, a, e, b, r, h, p, t, o, s, u);
        });
        ground_.Invokes([](A data, uint32_t size) { game::fight::SetUpStageGround(data, size); });
        environment_.Invokes([](uint32_t u, A record) { game::render::ApplyStageEnvironmentEntry(u, record); });
        override_.Invokes([](A entry) { game::render::StoreEnvironmentOverride(entry); });
        model_.Invokes([](GuestPtr<game::render::ModelInstance> m, A data, uint32_t options, uint32_t size) {
            return game::render::CreateModelInstance(m, data, options, size);
        });
        lights_ = GuestPtr<game::render::LightEnvironment>(Alloc(sizeof(game::render::LightEnvironment), 16));
        Store32(game::render::kLightEnvironmentPointerAddress, lights_.Address());
        // The class tables a model's load and release call through, as the game image holds them.
        guest::testing::PlaceModelClassTables();
        Store32(game::image::kSceneNodeClass, GUEST_ADDRESS_OF(game::render::DeleteSceneNode));
        PlaceStageValues();
    }
    ~FixtureStageTest() override {
        game::fight::ClearGroundFlags();
        game::fight::g_groundImageData = game::fight::GroundImageData{};
        game::render::g_environmentImageData = game::render::EnvironmentImageData{};
        game::platform::StopDecompressWorker();
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
    }

    // The main archive with the stage archive (the fourth) holding the
    // fixture's stage file at the member the file tables give the fixture's
    // stage (stage 1, the banded stage, has a file of its own); the other
    // archives are filler.
    static_assert(fixture_stage::kStageNumber == fixture_stage::kBandedStage);
    void MountFixtureStage() {
        using namespace game::platform;
        std::vector<std::vector<uint8_t>> stages(fixture_stage::kBandedFileId + 7, std::vector<uint8_t>(16, 0));
        stages[fixture_stage::kBandedFileId] = fixture_stage::StageFile();
        std::vector<std::vector<uint8_t>> inner(5, files_test::BuildArchive({std::vector<uint8_t>(100, 0)}).bytes);
        inner[game::progress::kStageArchive - 1] = files_test::BuildArchive(stages).bytes;
        files_test::WriteMainArchive(top_, inner);
        files_test::FillMountTable(PlaceString("MAIN.ARC"));
        GuestAddress owner = Alloc(4);
        StartArchiveMountTask(game::framework::SpawnTask(GuestPtr<game::framework::TaskNode>(), 0, 0, 0, 0, 0, 0),
                              owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && IsArchiveReadBusy() == 0); ++i) ArchiveFrame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    void ArchiveFrame() {
        Frame();
        game::platform::PumpArchiveRequests();
        auto worker = game::platform::CurrentDecompressWorker();
        if (worker) zuk::testing::WaitUntil([&] { return !game::platform::IsWorkerBusy(worker); });
    }
    // Requests the fixture stage as the system return does and runs frames
    // until the stage is ready.
    void LoadFixtureStage() {
        MountFixtureStage();
        game::flow::GetModeControl()->currentMode = game::flow::kFlowModeSystemReturn;
        game::framework::Scheduler()->current = parent_;
        game::progress::StartStageLoad(fixture_stage::kStageNumber, 7, fixture_stage::kStageVariant, nullptr);
        for (int f = 0; f < 300 && State() != game::progress::kStageReady; ++f) ArchiveFrame();
        ASSERT_EQ(State(), game::progress::kStageReady);
    }

    fs::path top_;
    GuestPtr<game::render::LightEnvironment> lights_;
};

TEST_F(FixtureStageTest, TheStageFileLoadsThroughTheStageTaskAndItsGroundIsSetUp) {
    LoadFixtureStage();
    ASSERT_EQ(reads_.size(), 1u);
    EXPECT_EQ(reads_[0].archive, game::progress::kStageArchive);
    EXPECT_EQ(reads_[0].file, fixture_stage::kBandedFileId);
    ASSERT_EQ(ground_.callCount(), 1u);
    EXPECT_EQ(game::fight::IsGroundDataActive(), 1);
    // The arena carries the stage's name from the fixture's format.
    EXPECT_STREQ(Arena()->name, "stage01");
    // The stage model is made from entry 0 and the stage model task draws it.
    ASSERT_EQ(model_.callCount(), 1u);
    EXPECT_NE(game::progress::Stage()->stageModel.model.Address(), 0u);
    ASSERT_TRUE(game::progress::Stage()->stageModelTask);
    // The environment's distance cue is on, with the record's colour and ranges.
    EXPECT_EQ(uint32_t{lights_->fogEnable}, 1u);
    EXPECT_FLOAT_EQ(lights_->fogColour.x, 0.55f);
    EXPECT_FLOAT_EQ(lights_->fogColour.z, 0.7f);
    EXPECT_FLOAT_EQ(lights_->fogNear, 30.0f);
    EXPECT_FLOAT_EQ(lights_->fogFar, 120.0f);
}

TEST_F(FixtureStageTest, TheStageModelsDescriptionIsTakenWithOneBindingPerEffectSet) {
    // The description is checked against its bytes as the model is made: a
    // refused one would leave the stage without its effect sets.
    LoadFixtureStage();
    GuestPtr<game::render::ModelInstance> instance(game::progress::kStageGlobalsAddress +
                                                   offsetof(game::progress::StageGlobals, stageModel));
    const std::vector<fixture::particles::StageEffectSet>& sets = fixture::particles::StageEffectSets();
    ASSERT_EQ(game::render::GetInstanceBindingCount(instance), sets.size());
    for (uint32_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(i);
        GuestPtr<game::render::InstanceBinding> b = game::render::GetInstanceBinding(instance, i);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->record->kind, sets[i].kind);
        EXPECT_EQ(b->record->nodeNameCount, sets[i].points);
        // The header the effects read: the size factor and the translation.
        EXPECT_FLOAT_EQ(game::LoadFloat(b->record.Address() + 4), sets[i].sizeFactor);
        EXPECT_FLOAT_EQ(game::LoadFloat(b->record.Address() + 64), sets[i].translation[0]);
        // The model has no nodes: every point stands at the origin.
        for (uint32_t p = 0; p < sets[i].points; ++p) {
            const GuestAddress pose = game::render::LookupSetEntry32(b.Address(), static_cast<int32_t>(p));
            ASSERT_NE(pose, 0u);
            EXPECT_EQ(game::LoadFloat(pose), 0.0f);
            EXPECT_EQ(game::LoadFloat(pose + 12), 1.0f);
        }
        EXPECT_EQ(game::render::LookupSetEntry32(b.Address(), sets[i].points), 0u);
    }
}

TEST_F(FixtureStageTest, TheLoadedGroundAnswersHeightsInsideAndNoGroundOutside) {
    LoadFixtureStage();
    struct Case {
        float x, z, height;
        bool onFace;
    };
    const float none = game::fight::g_groundImageData.noGroundHeight;
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, true},      {3.5f, -2.25f, 0.0f, true},
        {-9.75f, 9.75f, 0.0f, true},   {11.0f, 0.0f, 0.0f, true},  // past the wall the floor still runs to its edge
        {13.0f, 0.0f, none, false},                                // outside the grid in x
        {0.0f, 13.0f, none, false},                                // outside every row in z
        {-12.5f, -12.5f, none, false},
    };
    GuestPtr<Float4> plane(Alloc(16, 16));
    for (const Case& c : cases) {
        *plane = Float4{};
        const float y = game::fight::GetGroundPlane(c.x, c.z, plane, 0, 0);
        EXPECT_FLOAT_EQ(y, c.height) << c.x << ", " << c.z;
        if (c.onFace) {
            EXPECT_FLOAT_EQ(plane->y, 1.0f) << c.x << ", " << c.z;  // a level floor faces straight up
            EXPECT_FLOAT_EQ(plane->w, 0.0f) << c.x << ", " << c.z;
        }
    }
}

TEST_F(FixtureStageTest, TheWallPassCastMeetsTheWallsAndNotTheFloor) {
    LoadFixtureStage();
    using game::framework::native::Vec4;
    const auto& grid = *game::fight::StageGroundGrid();
    const int32_t floorFaces = static_cast<int32_t>(fixture_stage::GroundLayout().tris.size()) - 8;
    struct Case {
        Vec4 a, b;
        float hitX, hitZ;  // NaN: no wall is met
    };
    const float miss = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{8.0f, 1.0f, 0.0f, 1.0f}, {12.0f, 1.0f, 0.0f, 1.0f}, 10.0f, 0.0f},     // out through the +x wall
        {{-8.0f, 1.0f, 2.0f, 1.0f}, {-11.0f, 1.0f, 2.0f, 1.0f}, -10.0f, 2.0f},  // the -x wall
        {{1.0f, 0.5f, 9.0f, 1.0f}, {1.0f, 0.5f, 11.0f, 1.0f}, 1.0f, 10.0f},     // the +z wall
        {{-3.0f, 2.0f, -9.5f, 1.0f}, {-3.0f, 2.0f, -10.5f, 1.0f}, -3.0f, -10.0f},
        {{-6.0f, 1.0f, 0.0f, 1.0f}, {6.0f, 1.0f, 0.0f, 1.0f}, miss, miss},  // across the floor, above it
        {{8.0f, 7.0f, 0.0f, 1.0f}, {12.0f, 7.0f, 0.0f, 1.0f}, miss, miss},  // over the walls' top
    };
    for (const Case& c : cases) {
        float t = 0.0f;
        const int32_t face = game::fight::CastAcrossGroundCells(c.a, c.b, 0, 15, t);
        if (std::isnan(c.hitX)) {
            EXPECT_LT(face, 0) << c.a.x << " -> " << c.b.x;
            continue;
        }
        ASSERT_GE(face, floorFaces) << "a wall face, not a floor face";
        ASSERT_LT(face, int32_t{grid.header->faceCount});
        EXPECT_NEAR(c.a.x + (c.b.x - c.a.x) * t, c.hitX, 1e-4f);
        EXPECT_NEAR(c.a.z + (c.b.z - c.a.z) * t, c.hitZ, 1e-4f);
    }
}

// Two fighters on the fixture stage's ground with the fixture's values: a
// fighter whose points cross a wall on their way out is put back inside, by
// the wall's margin, on every side; one that moves about inside is not.
class FixtureStageWallTest : public stage_testing::StageTest {
protected:
    FixtureStageWallTest() {
        game::fight::g_groundImageData = fixture_stage::MakeStageHostValues().ground;
        const fixture_stage::Bytes ground = fixture_stage::GroundEntry();
        ground_ = Alloc(static_cast<uint32_t>(ground.size()), 16);
        std::memcpy(guest::HostPtr(ground_), ground.data(), ground.size());
        game::fight::SetUpStageGround(ground_, static_cast<uint32_t>(ground.size()));
    }
    GuestAddress ground_ = 0;
};

TEST_F(FixtureStageWallTest, AFighterLeavingThroughAWallIsPutBackInside) {
    ASSERT_EQ(game::fight::IsGroundDataActive(), 1);
    const float wall = fixture_stage::kWallAt, margin = game::fight::g_groundImageData.wallMargin;
    struct Case {
        const char* what;
        float from[2], to[2];  // x, z
        float expected[2];
        int32_t result;
    };
    const Case cases[] = {
        {"out through +x", {9.0f, 1.0f}, {11.0f, 1.0f}, {wall - margin, 1.0f}, game::fight::kWallContact},
        {"out through -x", {-9.0f, -2.0f}, {-11.0f, -2.0f}, {-wall + margin, -2.0f}, game::fight::kWallContact},
        {"out through +z", {3.0f, 9.5f}, {3.0f, 10.5f}, {3.0f, wall - margin}, game::fight::kWallContact},
        {"out through -z", {-4.0f, -9.0f}, {-4.0f, -11.5f}, {-4.0f, -wall + margin}, game::fight::kWallContact},
        {"about inside", {-5.0f, 5.0f}, {5.0f, -5.0f}, {5.0f, -5.0f}, game::fight::kNoWallContact},
    };
    uint32_t frame = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track({20});
        PlaceAll(f0, c.from[0], 1.0f, c.from[1]);
        PlaceAll(f1, 0.0f, 1.0f, 0.0f);
        SetFrame(frame++);
        game::fight::ResetFighterStageSlots(f0);
        game::fight::UpdateFighterStageContacts(f0, 0, 0);  // the first update only records the points
        PlaceAll(f0, c.to[0], 1.0f, c.to[1]);
        SetFrame(frame++);
        EXPECT_EQ(game::fight::UpdateFighterStageContacts(f0, 0, 0), c.result);
        EXPECT_NEAR(Bone(f0, 20).x, c.expected[0], 1e-4f);
        EXPECT_NEAR(Bone(f0, 20).z, c.expected[1], 1e-4f);
        EXPECT_NEAR(Bone(f0, 7).x, c.expected[0], 1e-4f);  // the whole fighter moves
        // On the floor: the ground under the point is the floor's height.
        EXPECT_FLOAT_EQ(game::fight::GetGroundPlane(Bone(f0, 20).x, Bone(f0, 20).z, GuestPtr<Float4>(), 0, 0), 0.0f);
    }
}

// Stage 0's file holds the same ground with its walls close round the
// centre: a fighter stepping out past 2.5 units on any side is put back
// inside there, where the fixture stage's far walls would let it go on.
class FixtureCloseWallStageTest : public stage_testing::StageTest {
protected:
    FixtureCloseWallStageTest() {
        game::fight::g_groundImageData = fixture_stage::MakeStageHostValues().ground;
        const fixture_stage::Bytes ground = fixture_stage::GroundEntry(fixture_stage::kCloseWallAt);
        ground_ = Alloc(static_cast<uint32_t>(ground.size()), 16);
        std::memcpy(guest::HostPtr(ground_), ground.data(), ground.size());
        game::fight::SetUpStageGround(ground_, static_cast<uint32_t>(ground.size()));
    }
    GuestAddress ground_ = 0;
};

TEST_F(FixtureCloseWallStageTest, AFighterSteppingPastTheCloseWallsIsPutBackInside) {
    ASSERT_EQ(game::fight::IsGroundDataActive(), 1);
    const float wall = fixture_stage::kCloseWallAt, margin = game::fight::g_groundImageData.wallMargin;
    struct Case {
        const char* what;
        float from[2], to[2];  // x, z
        float expected[2];
        int32_t result;
    };
    const Case cases[] = {
        {"out through +x", {2.0f, 0.5f}, {3.0f, 0.5f}, {wall - margin, 0.5f}, game::fight::kWallContact},
        {"out through -x", {-2.0f, -1.0f}, {-3.5f, -1.0f}, {-wall + margin, -1.0f}, game::fight::kWallContact},
        {"out through +z", {1.0f, 2.25f}, {1.0f, 2.75f}, {1.0f, wall - margin}, game::fight::kWallContact},
        {"out through -z", {-0.5f, -2.0f}, {-0.5f, -4.0f}, {-0.5f, -wall + margin}, game::fight::kWallContact},
        {"about inside", {-2.0f, 2.0f}, {2.0f, -2.0f}, {2.0f, -2.0f}, game::fight::kNoWallContact},
    };
    uint32_t frame = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track({20});
        PlaceAll(f0, c.from[0], 1.0f, c.from[1]);
        PlaceAll(f1, 0.0f, 1.0f, 0.0f);
        SetFrame(frame++);
        game::fight::ResetFighterStageSlots(f0);
        game::fight::UpdateFighterStageContacts(f0, 0, 0);  // the first update only records the points
        PlaceAll(f0, c.to[0], 1.0f, c.to[1]);
        SetFrame(frame++);
        EXPECT_EQ(game::fight::UpdateFighterStageContacts(f0, 0, 0), c.result);
        EXPECT_NEAR(Bone(f0, 20).x, c.expected[0], 1e-4f);
        EXPECT_NEAR(Bone(f0, 20).z, c.expected[1], 1e-4f);
    }
}

// The stage file tables name stage 0's, 1's, 9's, 10's and 11's own files
// (and stage 10's second variant's, the turned stage's) and the fixture
// stage's for every other stage, each file apart from the others.
TEST(FixtureStageValues, StagesZeroOneNineTenAndElevenHaveTheirOwnFilesAndEveryOtherStageTheFixtureStages) {
    const fixture_stage::Bytes block = fixture_stage::StageValuesBlock();
    for (int32_t stage = 0; stage < game::camera::kStageCount; ++stage) {
        const size_t at = fixture_stage::kFileBaseTableOffset + 2 * static_cast<size_t>(stage);
        const int32_t base = block[at] << 8 | block[at + 1];
        const int32_t expected = stage == fixture_stage::kCloseWallStage    ? fixture_stage::kCloseWallFileBase
                                 : stage == fixture_stage::kCompanionStage  ? fixture_stage::kCompanionFileBase
                                 : stage == fixture_stage::kSparkFloorStage ? fixture_stage::kSparkFloorFileBase
                                 : stage == fixture_stage::kLitStage        ? fixture_stage::kLitFileBase
                                 : stage == fixture_stage::kBandedStage     ? fixture_stage::kBandedFileBase
                                                                            : fixture_stage::kStageFileBase;
        EXPECT_EQ(base, expected) << "stage " << stage;
        // One variant each, but the lit stage's two: its second the turned stage's file.
        const size_t variantsAt = fixture_stage::kVariantCountTableOffset + 2 * static_cast<size_t>(stage);
        EXPECT_EQ(block[variantsAt] << 8 | block[variantsAt + 1], stage == fixture_stage::kTurnedStage ? 2 : 1)
            << "stage " << stage;
    }
    EXPECT_EQ(fixture_stage::kTurnedFileId, fixture_stage::kLitFileBase + game::camera::kStageFileStride);
    const int32_t ids[] = {fixture_stage::kStageFileId,     fixture_stage::kCloseWallFileId,
                           fixture_stage::kCompanionFileId, fixture_stage::kSparkFloorFileId,
                           fixture_stage::kLitFileId,       fixture_stage::kTurnedFileId,
                           fixture_stage::kBandedFileId};
    for (size_t i = 0; i < std::size(ids); ++i)
        for (size_t j = i + 1; j < std::size(ids); ++j) EXPECT_NE(ids[i], ids[j]) << i << " and " << j;
}

// Stage 9's floor: the fixture stage's ground with its cells of the two spark
// kinds in turn, so that the ground under a point reads kind 9 or 11 by its
// cell and neighbouring cells differ; the walls are the fixture stage's.
TEST(FixtureStageValues, TheSparkFloorsCellsAlternateBetweenTheTwoSparkKinds) {
    const auto layout = fixture_stage::GroundLayout(fixture_stage::kWallAt, true);
    const auto plain = fixture_stage::GroundLayout();
    ASSERT_EQ(layout.tris.size(), plain.tris.size());
    for (const auto& t : layout.tris) {
        if (t.secondary) {
            EXPECT_EQ(t.kind, fixture_stage::kWallKind);
            continue;
        }
        const float cx = (t.v[0][0] + t.v[1][0] + t.v[2][0]) / 3.0f, cz = (t.v[0][2] + t.v[1][2] + t.v[2][2]) / 3.0f;
        EXPECT_EQ(t.kind, fixture_stage::SparkFloorKind(cx, cz));
    }
    const struct {
        float x, z;
        uint32_t kind;
    } cases[] = {
        {0.75f, 0.0f, fixture_stage::kSparkFloorKindB},  {-0.75f, 0.0f, fixture_stage::kSparkFloorKindA},
        {0.0f, -0.75f, fixture_stage::kSparkFloorKindA}, {-0.75f, -0.75f, fixture_stage::kSparkFloorKindB},
        {4.5f, 0.5f, fixture_stage::kSparkFloorKindA},   {-11.0f, 11.0f, fixture_stage::kSparkFloorKindA},
    };
    for (const auto& c : cases) EXPECT_EQ(fixture_stage::SparkFloorKind(c.x, c.z), c.kind) << c.x << ", " << c.z;
}

TEST(FixtureStageValues, TheBlockReadsBackIntoTheRecordsAndAForeignOneIsRefused) {
    const fixture_stage::Bytes good = fixture_stage::StageValuesBlock();
    fixture_stage::StageHostValues read;
    ASSERT_FALSE(fixture_stage::ReadStageValuesBlock(good.data(), good.size(), read));
    fixture_stage::StageHostValues made = fixture_stage::MakeStageHostValues();
    // Every value's bits, in the block's order: the records' padding bytes
    // hold whatever the stack held and are not compared.
    auto bits = [](fixture_stage::StageHostValues& v) {
        std::vector<uint32_t> out;
        fixture_stage::VisitStageHostValues(v, [&out](auto& value) {
            uint32_t word = 0;
            std::memcpy(&word, &value, sizeof value);
            out.push_back(word);
        });
        return out;
    };
    EXPECT_EQ(bits(read), bits(made));
    EXPECT_EQ(read.stage.stageNameFormat, made.stage.stageNameFormat);
    EXPECT_EQ(read.files.stageFileBaseTable, fixture_stage::kStageValuesAddress + fixture_stage::kFileBaseTableOffset);
    EXPECT_FLOAT_EQ(read.environment.strengthScale, made.environment.strengthScale);

    struct Case {
        const char* what;
        size_t size;
        size_t at;  // a word set to `word`, or SIZE_MAX
        uint32_t word;
    };
    const Case cases[] = {
        {"too short for its head", 6, SIZE_MAX, 0},
        {"another magic word", good.size(), 0, 0x12345678u},
        {"more values than the records have", good.size(), 4, 4000},
        {"fewer values than the records have", good.size(), 4, 3},
        {"values past the bytes given", 256, SIZE_MAX, 0},
    };
    for (const Case& c : cases) {
        fixture_stage::Bytes bad = good;
        if (c.at != SIZE_MAX) fixture_stage::PutBe32(bad, c.at, c.word);
        fixture_stage::StageHostValues untouched;
        untouched.ground.probeTopHeight = 42.0f;
        EXPECT_TRUE(fixture_stage::ReadStageValuesBlock(bad.data(), c.size, untouched)) << c.what;
        EXPECT_EQ(untouched.ground.probeTopHeight, 42.0f) << c.what;
    }
}

}  // namespace
