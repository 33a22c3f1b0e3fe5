// The headless fight's stage: the fixture game's stage loaded through the
// game's stage task into the stage arena before the fight, its ground read
// back through the ground's own queries and casts, the fighters kept on it
// and the fight camera framing them, its view following its orbit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/camera/camera_controller.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/ground/ground.h"
#include "game/framework/math/math_native.h"
#include "game/framework/task.h"
#include "game/progress/stage_load.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "game/render/debugtext/screen_text.h"
#include "game/render/lights/light_records.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/view_records.h"
#include "game/text/hud_popup.h"
#include "determinism/default_bout.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"
#include "tools/fixture_game/particle_data.h"
#include "tools/fixture_game/stage_data.h"
#include "tools/fixture_game/text_element_files.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;

constexpr uint32_t kStageFightFrames = 120;

// Points of the ground read back: inside the walls, past a wall on the floor,
// outside the grid.
constexpr float kProbes[][2] = {{0.0f, 0.0f},  {9.5f, -9.5f}, {-3.0f, 3.0f},
                                {11.0f, 0.0f}, {13.0f, 0.0f}, {0.0f, -13.0f}};
constexpr size_t kProbeCount = sizeof kProbes / sizeof kProbes[0];

// The task types the stage's ambient effect sets spawn, by their descriptors:
// the emitter and its particles, the field and its sprites, the fight frame
// and its cloud.
constexpr uint32_t kAmbientDescriptors[] = {
    game::image::kAmbientEmitterDescriptor, game::image::kAmbientParticleDescriptor,
    game::image::kAmbientFieldDescriptor,   game::image::kDriftingSpriteDescriptor,
    game::image::kFightFrameDescriptor,     game::image::kCloudDescriptor,
};
constexpr size_t kAmbientTypes = sizeof kAmbientDescriptors / sizeof kAmbientDescriptors[0];

struct StageRun {
    bool started = false;
    int32_t ready = -1;
    int32_t groundActive = -1;
    char arenaName[16] = {};
    int32_t arenaUsed = -1;
    float heights[kProbeCount] = {};
    int32_t wallFace = -1;  // the face the wall pass's cast from the centre out through +x meets
    float wallHitX = 0.0f;
    int32_t faceCount = 0;
    // Where the fighters stand when the fight begins (x, y, z each).
    float start[2][3] = {};
    // Over the run, while a fighter is over the floor: the lowest it is
    // against the floor under it (a jump lifts it, nothing sinks it), the
    // frames it is over the floor and those it stands on it; and the frames
    // the stage update ran for each fighter.
    float lowestAboveFloor = 1.0e9f;
    int32_t framesOverFloor = 0;
    int32_t framesOnFloor = 0;
    int32_t updates[2] = {};
    // The fight camera: the dominant child, its look-at point against the
    // midpoint of the fighters' camera points (where it frames them) at the
    // end, and the eye's path over the run.
    int32_t dominantClass = -1;
    float lookAtOffMidpoint = -1.0f;
    float eyeTravel = 0.0f;
    bool eyeFinite = true;
    // At the end: the live tasks of each ambient type, and the force fields
    // the manager lists (the stage wind's restart starts a wind).
    int32_t ambientTasks[kAmbientTypes] = {};
    int32_t forceFields = -1;
    float windStrength = -1.0f;  // the strength the manager's last restart was asked for
    // The swaying winds the restart started (kinds 0 and 3, by descriptor)
    // and what each last answered the sums with (its result against its
    // base vector).
    int32_t windFields[2] = {};
    float windResult[2][4] = {};
    float windBase[2][4] = {};
    // The camera depth range the stage's effect set spawns: its live tasks
    // and the fog range it leaves in the light environment at the end.
    int32_t depthRangeTasks = -1;
    float fogNear = -1.0f, fogFar = -1.0f;
    // The screen text channel: enabled once its font is bound, the font
    // page's size as the binding wrote it into the font's page header.
    int32_t screenTextEnabled = -1;
    int32_t fontPages = -1;
    int32_t fontPageWidth = -1, fontPageHeight = -1;
};

// The live tasks of the main task pool whose descriptor is `descriptor`.
int32_t LiveTasksWith(uint32_t descriptor) {
    const GuestPtr<game::framework::TaskManager> manager = game::framework::Scheduler()->manager;
    int32_t n = 0;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node = manager->nodes + i;
        if (!game::framework::IsFreeTask(node) && node->descriptor.Address() == descriptor) ++n;
    }
    return n;
}

bool ViewEye(float out[3]) {
    const GuestPtr<game::render::ViewRecord> view = game::render::ViewRecordAt(0);
    if (!view || !view->cameraMatrix) return false;
    const game::framework::Matrix44& m = *view->cameraMatrix;
    for (int a = 0; a < 3; ++a) out[a] = m.m[3][a];
    return true;
}

StageRun RunStageFight() {
    return guest::testing::RunInChildProcess<StageRun>([] {
        StageRun r;
        matchrun::MatchWorld world(matchrun::WorldOptions{});
        if (!world.ok()) return r;
        r.started = true;
        r.ready = game::progress::IsStageReady();
        r.groundActive = game::fight::IsGroundDataActive();
        const auto arena = game::flow::GetNamedArena(game::progress::kStageArenaIndex);
        std::memcpy(r.arenaName, arena->name, sizeof r.arenaName - 1);
        r.arenaUsed = arena->used;
        for (size_t k = 0; k < kProbeCount; ++k)
            r.heights[k] =
                game::fight::GetGroundPlane(kProbes[k][0], kProbes[k][1], GuestPtr<game::fight::Float4>(), 0, 0);
        if (r.groundActive == 1) {
            const game::framework::native::Vec4 a{0.0f, 1.0f, 0.0f, 1.0f}, b{12.0f, 1.0f, 0.0f, 1.0f};
            float t = 0.0f;
            r.wallFace = game::fight::CastAcrossGroundCells(a, b, 0, 15, t);
            r.wallHitX = a.x + (b.x - a.x) * t;
            r.faceCount = game::fight::StageGroundGrid()->header->faceCount;
        }
        for (int i = 0; i < 2; ++i)
            for (int a = 0; a < 3; ++a) r.start[i][a] = game::fight::GetFighterRecord(i)->position[a];
        const int32_t updatesBefore[2] = {game::fight::Stage()->stageUpdateCounter[0],
                                          game::fight::Stage()->stageUpdateCounter[1]};
        matchrun::PadScript script(7);
        float lastEye[3] = {};
        bool eyeSeen = false;
        for (uint32_t n = 0; n < kStageFightFrames; ++n) {
            uint32_t words[2];
            script.Next(words);
            world.Frame(words);
            for (int i = 0; i < 2; ++i) {
                const auto f = game::fight::GetFighterRecord(i);
                const float x = f->position[0], z = f->position[2];
                if (std::fabs(x) >= fixture::stage::kFloorHalf || std::fabs(z) >= fixture::stage::kFloorHalf) continue;
                const float ground = game::fight::GetGroundPlane(x, z, GuestPtr<game::fight::Float4>(), 0, 0);
                const float above = f->position[1] - ground;
                r.lowestAboveFloor = std::min(r.lowestAboveFloor, above);
                ++r.framesOverFloor;
                if (std::fabs(above) < 1e-3f) ++r.framesOnFloor;
            }
            float eye[3];
            if (ViewEye(eye)) {
                for (float e : eye) r.eyeFinite = r.eyeFinite && std::isfinite(e);
                if (eyeSeen)
                    r.eyeTravel += std::sqrt((eye[0] - lastEye[0]) * (eye[0] - lastEye[0]) +
                                             (eye[1] - lastEye[1]) * (eye[1] - lastEye[1]) +
                                             (eye[2] - lastEye[2]) * (eye[2] - lastEye[2]));
                std::copy(eye, eye + 3, lastEye);
                eyeSeen = true;
            }
        }
        for (int i = 0; i < 2; ++i) r.updates[i] = game::fight::Stage()->stageUpdateCounter[i] - updatesBefore[i];
        const auto controller = game::camera::MainCameraController();
        r.dominantClass = game::camera::CameraGetDominantChildClass(controller);
        if (const auto node = game::camera::CameraGetChild(controller, 0)) {
            const auto f0 = game::fight::GetFighterRecord(0), f1 = game::fight::GetFighterRecord(1);
            const float mx = 0.5f * (f0->position[0] + f1->position[0]);
            const float mz = 0.5f * (f0->position[2] + f1->position[2]);
            r.lookAtOffMidpoint = std::hypot(node->lookAt[0] - mx, node->lookAt[2] - mz);
        }
        for (size_t k = 0; k < kAmbientTypes; ++k) r.ambientTasks[k] = LiveTasksWith(kAmbientDescriptors[k]);
        r.depthRangeTasks =
            LiveTasksWith(game::text::kHudElementGlobalsAddress + offsetof(game::text::HudElementGlobals, depthRange));
        if (const auto environment = game::render::LightEnvironmentPointer()) {
            r.fogNear = environment->fogNear;
            r.fogFar = environment->fogFar;
        }
        const auto screen = game::render::ScreenText();
        r.screenTextEnabled = screen->enabled;
        if (const GuestPtr<game::render::TextureSetHolder> font(GuestAddress{screen->fontTextures}); font)
            r.fontPages = static_cast<int32_t>(font->count);
        if (const GuestPtr<game::render::FontPageHeader> header(GuestAddress{screen->layout.pageHeader}); header) {
            r.fontPageWidth = header->pageWidth;
            r.fontPageHeight = header->pageHeight;
        }
        if (const auto manager = game::effects::CurrentForceFieldManager()) {
            r.forceFields = 0;
            for (auto n = manager->head; n && r.forceFields < 64; n = n->next) ++r.forceFields;
            r.windStrength = manager->restartPosition.w;
            const uint32_t windDescriptors[2] = {game::image::kForceFieldKind0Descriptor,
                                                 game::image::kForceFieldKind3Descriptor};
            int32_t walked = 0;
            for (auto n = manager->head; n && walked < 64; n = n->next, ++walked)
                for (int k = 0; k < 2; ++k) {
                    if (n->descriptor != windDescriptors[k]) continue;
                    ++r.windFields[k];
                    for (int a = 0; a < 4; ++a) {
                        r.windResult[k][a] = (&n->result.x)[a];
                        r.windBase[k][a] = (&n->base.x)[a];
                    }
                }
        }
        return r;
    });
}

class FixtureStageFight : public testing::Test {
protected:
    static void SetUpTestSuite() { run_ = new StageRun(RunStageFight()); }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static StageRun* run_;
};
StageRun* FixtureStageFight::run_ = nullptr;

TEST_F(FixtureStageFight, TheStageIsLoadedThroughTheStageTaskIntoTheStageArena) {
    const StageRun& r = *run_;
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.ready, 1);
    EXPECT_EQ(r.groundActive, 1);
    EXPECT_STREQ(r.arenaName, "stage01");  // named by the stage's format, after stage 1
    EXPECT_GT(r.arenaUsed, 0);             // the stage file stays in the arena
}

TEST_F(FixtureStageFight, TheGroundReadsBackAsTheFixtureBuiltIt) {
    const StageRun& r = *run_;
    ASSERT_TRUE(r.started);
    const float none = fixture::stage::MakeStageHostValues().ground.noGroundHeight;
    const float expected[kProbeCount] = {0.0f, 0.0f, 0.0f, 0.0f, none, none};
    for (size_t k = 0; k < kProbeCount; ++k)
        EXPECT_FLOAT_EQ(r.heights[k], expected[k]) << kProbes[k][0] << ", " << kProbes[k][1];
    // The wall pass's cast meets the +x wall, one of the last faces.
    EXPECT_GE(r.wallFace, r.faceCount - 8);
    EXPECT_LT(r.wallFace, r.faceCount);
    EXPECT_NEAR(r.wallHitX, fixture::stage::kWallAt, 1e-4f);
}

TEST_F(FixtureStageFight, TheFightersStartOnTheStartLineAndStayOnTheGroundAndTheStageUpdateRunsEveryFrame) {
    const StageRun& r = *run_;
    ASSERT_TRUE(r.started);
    // The stage's start entry: centre (0, 0), the line along x, the fighters
    // the separation away from the centre on either side, on the floor.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::fabs(r.start[i][0]), fixture::stage::kStartSeparation, 1e-4f);
        EXPECT_NEAR(r.start[i][1], 0.0f, 1e-4f);
        EXPECT_NEAR(r.start[i][2], fixture::stage::kStartCentreZ, 1e-4f);
    }
    EXPECT_NEAR(r.start[0][0] + r.start[1][0], 2.0f * fixture::stage::kStartCentreX, 1e-4f);  // on either side
    ASSERT_GT(r.framesOverFloor, 0);
    EXPECT_GT(r.lowestAboveFloor, -1e-3f);              // never under the floor
    EXPECT_GT(2 * r.framesOnFloor, r.framesOverFloor);  // standing on it most of the time
    for (int i = 0; i < 2; ++i) EXPECT_EQ(r.updates[i], static_cast<int32_t>(kStageFightFrames)) << i;
}

TEST_F(FixtureStageFight, TheFightCameraFramesTheFightersAndTheViewFollowsIt) {
    const StageRun& r = *run_;
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.dominantClass, 0);  // the fight camera
    EXPECT_GE(r.lookAtOffMidpoint, 0.0f);
    EXPECT_LT(r.lookAtOffMidpoint, 0.05f);
    EXPECT_TRUE(r.eyeFinite);
    EXPECT_GT(r.eyeTravel, 0.1f);  // the view's eye moves with the camera's orbit
}

TEST_F(FixtureStageFight, TheStagesAmbientEffectSetsRunTheirTasksAndItsWindStarts) {
    const StageRun& r = *run_;
    ASSERT_TRUE(r.started);
    // One emitter, one field, one fight frame with one cloud; particles and
    // sprites alive under the first two.
    const int32_t single[kAmbientTypes] = {1, 0, 1, 0, 1, 1};
    for (size_t k = 0; k < kAmbientTypes; ++k) {
        SCOPED_TRACE(k);
        if (single[k] != 0) EXPECT_EQ(r.ambientTasks[k], 1);
        else EXPECT_GT(r.ambientTasks[k], 0);
    }
    // The manager was there for the stage wind's restart, which asked for the
    // strength of the wind set (its size factor); the fields run.
    float strength = 0.0f;
    for (const fixture::particles::StageEffectSet& s : fixture::particles::StageEffectSets())
        if (s.kind == fixture::particles::kStageWindKind) strength = s.sizeFactor;
    EXPECT_GT(strength, 0.0f);
    EXPECT_FLOAT_EQ(r.windStrength, strength);
    EXPECT_GT(r.forceFields, 0);
}

// The round start's restart (by the stage's kind) leaves the swaying wind of
// kind 3, which answers the sums through its descriptor's force routine: its
// base scaled by the fighter's stage level, none on the fixture's flat floor.
// A kind-0 wind (the stage wind's own restart, before the round's) answers its
// base as it is.
TEST_F(FixtureStageFight, TheStageWindsSwayingWindsAnswerTheForceSums) {
    const StageRun& r = *run_;
    ASSERT_TRUE(r.started);
    EXPECT_LE(r.windFields[0], 1);
    ASSERT_EQ(r.windFields[1], 1);
    for (int a = 0; a < 4; ++a) {
        SCOPED_TRACE(a);
        if (r.windFields[0] == 1) EXPECT_EQ(r.windResult[0][a], r.windBase[0][a]);
        EXPECT_EQ(r.windResult[1][a], 0.0f);
    }
    EXPECT_EQ(r.windBase[1][3], 1.0f);  // a still wind's base: its spawn's (0, 0, 0, 1)
}

// The stage's depth range set spawns one depth range task under the stage's
// model task, which keeps the fog's near and far in step with the fighters'
// distance from the camera: both inside the fixture's bounds, the far one
// past the near one (its wave's offset is larger than its amplitude).
TEST_F(FixtureStageFight, TheStagesDepthRangeSetKeepsTheFogRangeWithinItsBounds) {
    const StageRun& r = *run_;
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.depthRangeTasks, 1);
    const game::text::DepthRangeImageData& k = fixture::kFixtureDepthRange;
    EXPECT_GE(r.fogNear, k.lower);
    EXPECT_LE(r.fogNear, k.upper);
    EXPECT_GE(r.fogFar, k.lower);
    EXPECT_LE(r.fogFar, k.upper);
    EXPECT_GT(r.fogFar, r.fogNear);
}

// The screen text channel's font, which the image holds ready, is bound at
// the first pass of the run: the channel is on, with the one page of the
// fixture's font, whose size the binding took from the page's texture.
TEST_F(FixtureStageFight, TheScreenTextsFontIsBoundAtTheFirstPass) {
    const StageRun& r = *run_;
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.screenTextEnabled, 1);
    EXPECT_EQ(r.fontPages, 1);
    EXPECT_EQ(r.fontPageWidth, static_cast<int32_t>(fixture::kScreenFontPageSize));
    EXPECT_EQ(r.fontPageHeight, static_cast<int32_t>(fixture::kScreenFontPageSize));
}

// A bout: the world's stage is in place before its first round and stays in
// place through every round and state change of the round loop (its task is
// not ended with a mode's tasks, nothing clears its ground) up to the outcome.
// The bout is the default one the render side task's test watches too
// (default_bout.h).
TEST(FixtureStageBout, TheStageStaysInPlaceThroughTheRoundLoopToTheOutcome) {
    const default_bout::BoutSeen& bout = default_bout::DefaultBout();
    const default_bout::BoutStage& b = bout.stage;
    ASSERT_TRUE(bout.ran);
    EXPECT_NE(b.outcome, 0);
    EXPECT_GT(b.frames, 0u);
    EXPECT_EQ(b.framesReady, b.frames);
    EXPECT_EQ(b.framesGround, b.frames);
}

}  // namespace
