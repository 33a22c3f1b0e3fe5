// The fixture game's spawned objects: its block of the objects' values reads
// back into the game's records (and a block that is not one is refused), and
// the spawn recipes the fight's contact effects run make the fixture's object
// types from those tables: each emits what it was asked for, draws, and ends
// after its particles' lives with its blocks given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "../../fight/objects/object_fixture.h"
#include "game/effects/particles/spray_recipes.h"
#include "game/effects/spawned/mesh_renderers.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_math.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/sprite_renderer.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/render/view_records.h"
#include "spawned_fixture.h"
#include "tools/fixture_game/spawned_data.h"

namespace game::effects {
namespace {

namespace spawned = fixture::spawned;

TEST(FixtureSpawnedValues, TheBlockReadsBackIntoTheRecordsAndAForeignOneIsRefused) {
    const spawned::Bytes good = spawned::SpawnedValuesBlock();
    spawned::SpawnedHostValues read;
    ASSERT_FALSE(spawned::ReadSpawnedValuesBlock(good.data(), good.size(), read));
    const spawned::SpawnedHostValues made = spawned::MakeSpawnedHostValues();
    EXPECT_EQ(std::memcmp(&read.objects, &made.objects, sizeof made.objects), 0);
    EXPECT_EQ(std::memcmp(&read.control, &made.control, sizeof made.control), 0);
    EXPECT_EQ(std::memcmp(&read.math, &made.math, sizeof made.math), 0);
    // The tables the records name lie inside the block.
    EXPECT_EQ(read.objects.typeTable, spawned::kSpawnedValuesAddress + spawned::kTypeTableOffset);
    EXPECT_EQ(read.objects.colourTable, spawned::kSpawnedValuesAddress + spawned::kColourTableOffset);
    EXPECT_EQ(read.objects.typeCount, spawned::kTypeCount);
    EXPECT_FLOAT_EQ(read.control.scatterR, made.control.scatterR);

    struct Case {
        const char* what;
        size_t size;
        size_t at;  // a word set to `word`, or SIZE_MAX
        uint32_t word;
    };
    const Case cases[] = {
        {"too short for its head", 14, SIZE_MAX, 0},
        {"another magic word", good.size(), 0, 0x53544731u},
        {"an objects' record of another size", good.size(), 4, spawned::kObjectWords + 1},
        {"a control record of another size", good.size(), 8, spawned::kControlWords - 1},
        {"a scatter record of another size", good.size(), 12, spawned::kMathWords + 2},
        {"a record of a size that wraps", good.size(), 4, 0x40000000u},
        {"records past the bytes given", 64, SIZE_MAX, 0},
    };
    for (const Case& c : cases) {
        spawned::Bytes bad = good;
        if (c.at != SIZE_MAX) spawned::PutWord(bad, c.at, c.word);
        spawned::SpawnedHostValues untouched;
        untouched.objects.typeCount = 42;
        untouched.control.scatterR = 7.0f;
        EXPECT_TRUE(spawned::ReadSpawnedValuesBlock(bad.data(), c.size, untouched)) << c.what;
        EXPECT_EQ(untouched.objects.typeCount, 42u) << c.what;
        EXPECT_EQ(untouched.control.scatterR, 7.0f) << c.what;
    }
}

class FixtureObjectsTest : public fight::testing::ObjectTest {
protected:
    FixtureObjectsTest() {
        // The image's block at its place, read back as the headless fight reads it.
        const spawned::Bytes block = spawned::SpawnedValuesBlock();
        std::memcpy(HostPtr(spawned::kSpawnedValuesAddress), block.data(), block.size());
        spawned::SpawnedHostValues values;
        EXPECT_FALSE(spawned::ReadSpawnedValuesBlock(HostPtr(spawned::kSpawnedValuesAddress), block.size(), values));
        g_spawnedImageData = values.objects;
        // The discs' rims, rebuilt from the fixture's scatter as the pool reset builds them.
        fight::g_objectMathImageData = values.math;
        for (uint32_t k = 0; k < 4; ++k)
            StoreFloat(fight::kScatterShapeAddress + 4 * k, spawned::kScatterShapePoint[k]);
        InitDiscRimTable();
        // A view: the mesh kinds write view-space geometry.
        view_->viewMatrix = GuestPtr<framework::Matrix44>(Alloc(sizeof(framework::Matrix44), 16));
        framework::Mat44Identity(view_->viewMatrix);
    }

    // The renderer kind of a live object, by its update routine.
    static const char* KindOf(const testing::SpawnedView& v) {
        const GuestAddress run = GuestPtr<framework::TaskNode>(v.renderer - framework::kTaskWorkOffset)->wordB;
        if (run == GUEST_ADDRESS_OF(RunSpriteRenderer)) return "sprites";
        if (run == GUEST_ADDRESS_OF(RunRendererType4)) return "streaks";
        if (run == GUEST_ADDRESS_OF(RunRendererType10)) return "discs";
        if (run == GUEST_ADDRESS_OF(RunRendererType12)) return "ribbons";
        if (run == GUEST_ADDRESS_OF(RunRendererType36)) return "rings";
        if (run == GUEST_ADDRESS_OF(RunRendererType37)) return "ray bursts";
        return "other";
    }
    int LiveObjects() {
        int n = 0;
        for (GuestPtr<framework::TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t) && t->wordB == GUEST_ADDRESS_OF(UpdateParticleSystem)) ++n;
        return n;
    }
};

TEST_F(FixtureObjectsTest, TheContactRecipesMakeTheFixtureTypesWhichDrawAndEnd) {
    struct Case {
        uint32_t recipe;
        std::map<std::string, int32_t> expected;  // objects' particle counts by renderer kind
    };
    const Case cases[] = {
        {0, {{"sprites", 3 + 6}}},             // sparks and dust
        {1, {{"sprites", 1 + 1 + 6}}},         // a strong hit: its flash, its glowing core, dust
        {3, {{"discs", 3}, {"streaks", 12}}},  // impact discs and streaks
        {9, {{"sprites", 1 + 1 + 6}}},         // the other strong hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        const uint32_t unitsBefore = spawned_.UsedUnits();
        const GuestAddress point = Vec(0.5f, 1.0f, 0.25f, 1.0f), direction = Vec(0.0f, 0.0f, 1.0f);
        SpawnObjectAtPoint(point, direction, c.recipe);
        // The recipes make entry 0 of the colour table opaque.
        EXPECT_FLOAT_EQ(LoadFloat(g_spawnedImageData.colourTable + 12), 1.0f);
        const auto objects = Objects();
        std::map<std::string, int32_t> made;
        for (const auto& v : objects) made[KindOf(v)] += v.count;
        EXPECT_EQ(made, c.expected);

        // Every object emits all it was asked for, draws while its particles
        // live, and ends after their lives: its blocks go back to the pool.
        std::map<std::string, bool> drew;
        bool discRadius = false;
        std::map<GuestAddress, int32_t> mostLive;  // by particle system
        int frames = 0;
        for (; frames < 120 && (frames == 0 || LiveObjects() > 0); ++frames) {
            framework::RunTaskList(manager_);
            for (const auto& v : Objects()) {
                int32_t live = 0;
                for (GuestPtr<Particle> p(v.system->firstLive); p; p = GuestPtr<Particle>(p->next)) ++live;
                mostLive[v.node] = std::max(mostLive[v.node], live);
                const char* kind = KindOf(v);
                if (std::string(kind) == "sprites") {
                    const GenericRenderer& r = *GuestPtr<GenericRenderer>(v.renderer);
                    for (int32_t i = 0; i < r.count; ++i)
                        if (GuestPtr<SpriteEntry>(r.records + sizeof(SpriteEntry) * i)->visible) drew[kind] = true;
                } else if (Load16(v.renderer + 8) != 0) {
                    drew[kind] = true;  // vertices written this frame
                    if (std::string(kind) == "discs") {
                        // The first disc's centre and first rim vertex lie apart: the rim has a radius.
                        const GuestPtr<MeshVertex> centre(Load32(v.renderer + 12)), rim(Load32(v.renderer + 12) + 64);
                        const float dx = rim->x - centre->x, dy = rim->y - centre->y, dz = rim->z - centre->z;
                        if (dx * dx + dy * dy + dz * dz > 1e-4f) discRadius = true;
                    }
                }
            }
        }
        EXPECT_LT(frames, 120) << "the objects outlive their particles";
        EXPECT_EQ(LiveObjects(), 0);
        for (const auto& [kind, count] : c.expected) EXPECT_TRUE(drew[kind]) << kind;
        if (c.expected.count("discs")) {
            EXPECT_TRUE(discRadius) << "the discs' rims lie round their centres";
        }
        // Every particle asked for was out at once: the lives outlast the emission.
        int32_t total = 0, asked = 0;
        for (const auto& [node, n] : mostLive) total += n;
        for (const auto& [kind, count] : c.expected) asked += count;
        EXPECT_EQ(total, asked);
        framework::RunTaskList(manager_);  // the ended tasks' end routines have run
        EXPECT_EQ(spawned_.UsedUnits(), unitsBefore);
    }
}

TEST_F(FixtureObjectsTest, TheMovesPointObjectTypesDrawTheirMeshesAndEnd) {
    // The types the moves spawn at a fighter's point (the first factory, as the
    // point-object command spawns them): each draws its kind's mesh while its
    // particles live and ends after their lives with its blocks given back.
    struct Case {
        int32_t type;
        const char* kind;
    };
    const Case cases[] = {
        {spawned::kRibbonType, "ribbons"},
        {spawned::kRingType, "rings"},
        {spawned::kRayBurstType, "ray bursts"},
    };
    const spawned::SpawnedHostValues made = spawned::MakeSpawnedHostValues();
    fight::BuildSplineBasisTables();  // the ribbons' curves, as the game's start-up builds them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The point-object command's types are these.
        EXPECT_NE(std::find(std::begin(made.control.pointObjectTypes), std::end(made.control.pointObjectTypes), c.type),
                  std::end(made.control.pointObjectTypes));
        const uint32_t unitsBefore = spawned_.UsedUnits();
        ObjectFactoryA(c.type, 1, 1.0f, -1, -1, 0, Vec(0.5f, 1.0f, 0.25f, 1.0f), 0, 0, 0);
        const auto objects = Objects();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_STREQ(KindOf(objects[0]), c.kind);
        bool drew = false;
        int frames = 0;
        for (; frames < 120 && (frames == 0 || LiveObjects() > 0); ++frames) {
            framework::RunTaskList(manager_);
            for (const auto& v : Objects())
                if (Load16(v.renderer + 8) != 0) drew = true;  // vertices written this frame
        }
        EXPECT_TRUE(drew);
        EXPECT_LT(frames, 120) << "the object outlives its particles";
        framework::RunTaskList(manager_);
        EXPECT_EQ(spawned_.UsedUnits(), unitsBefore);
    }
}

}  // namespace
}  // namespace game::effects
