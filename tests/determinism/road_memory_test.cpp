// The road in flat memory: bout after bout, what a bout brings in (the
// fighters' and the stage's models, the selection's, the HUD's and the
// effects' textures) goes again when the game leaves it, so the game's heap
// holds the same blocks each time the selection starts again, and a running
// fight's frames take nothing from it. One road in a process of its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/flow/modes/mode_control.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "game/render/device/textures.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/model/scene_node.h"
#include "programs/matchrun/road_run.h"
#include "standins/crt/heap.h"
#include "support/child_run.h"

namespace road_memory_testing {

namespace {

namespace flow = game::flow;
namespace render = game::render;

// Enough for the selection to start four times: once before the first bout
// and again after each of the first three.
constexpr uint32_t kRoadFrames = 10'500;
constexpr uint32_t kMaxSelections = 8;
// The fight's first frames may still bring in what its loads finish; from
// this frame of a fight on, nothing is allocated.
constexpr uint32_t kFightSettleFrames = 60;

struct HeapSeen {
    uint32_t frame = 0;
    uint32_t blocks = 0;
    uint32_t bytes = 0;
};

struct MemorySeen {
    bool ran = false;
    bool stopped = false;
    uint32_t bouts = 0;
    // The heap each time the selection started.
    HeapSeen selections[kMaxSelections];
    uint32_t selectionCount = 0;
    // Fight frames past the settling ones, and the blocks they took.
    uint32_t fightFrames = 0;
    uint64_t fightAllocations = 0;
    // The class-table words of the image that the releases call through.
    uint32_t modelResourceDelete = 0, modelResourceClear = 0, sceneNodeDelete = 0, textureDelete = 0,
             textureResourceDelete = 0;
};

MemorySeen RunRoadInChild() {
    return guest::testing::RunInChildProcess<MemorySeen>([] {
        MemorySeen s;
        matchrun::RunOptions run;
        run.seed = 1;
        run.frames = kRoadFrames;
        run.road = true;
        guest::GuestAddress modeTask = 0;
        int32_t currentMode = -1;
        int32_t scene = -1;
        uint32_t sceneFrames = 0;
        uint64_t allocations = 0;
        run.afterFrame = [&](uint32_t frame) {
            const flow::ModeControl& mode = *flow::GetModeControl();
            // A mode starts when its task or its number changes (a task's node may be used again).
            if (mode.modeTask && (mode.modeTask.Address() != modeTask || mode.currentMode != currentMode)) {
                modeTask = mode.modeTask.Address();
                currentMode = mode.currentMode;
                if (mode.currentMode == flow::kFlowModeSelection && s.selectionCount < kMaxSelections) {
                    const crt::HeapStats heap = crt::GetHeapStats();
                    s.selections[s.selectionCount++] = {frame, heap.blocksInUse, heap.bytesInUse};
                }
            }
            const int32_t now = flow::GetGameState()->sceneState;
            sceneFrames = now == scene ? sceneFrames + 1 : 0;
            scene = now;
            const uint64_t count = crt::HeapAllocationCount();
            if (scene == flow::kSceneStateFight && sceneFrames > kFightSettleFrames) {
                ++s.fightFrames;
                s.fightAllocations += count - allocations;
            }
            allocations = count;
        };
        const matchrun::RoadResult road = matchrun::RunRoad(run);
        s.ran = road.ran;
        s.stopped = !road.failure.empty();
        s.bouts = static_cast<uint32_t>(road.bouts.size());
        s.modelResourceDelete = guest::Load32(game::image::kModelResourceClass);
        s.modelResourceClear = guest::Load32(game::image::kModelResourceClass + 4);
        s.sceneNodeDelete = guest::Load32(game::image::kSceneNodeClass);
        s.textureDelete = guest::Load32(game::image::kTextureObjectClass + 4 * render::kTextureSlotDelete);
        s.textureResourceDelete = guest::Load32(game::image::kTextureResourceClass);
        return s;
    });
}

class RoadMemory : public ::testing::Test {
protected:
    static void SetUpTestSuite() { seen_ = new MemorySeen(RunRoadInChild()); }
    static void TearDownTestSuite() {
        delete seen_;
        seen_ = nullptr;
    }
    static const MemorySeen& Seen() { return *seen_; }
    static MemorySeen* seen_;
};
MemorySeen* RoadMemory::seen_ = nullptr;

}  // namespace

// The image's class tables name the releases where the program registers
// them: a model instance's release deletes its resource, the resource its
// nodes, a texture set its objects and the last object its resource.
TEST_F(RoadMemory, TheImagesClassTablesNameTheReleases) {
    const MemorySeen& s = Seen();
    ASSERT_TRUE(s.ran);
    EXPECT_EQ(s.modelResourceDelete, GUEST_ADDRESS_OF(render::DeleteModelResource));
    EXPECT_EQ(s.modelResourceClear, GUEST_ADDRESS_OF(render::ClearModelResource));
    EXPECT_EQ(s.sceneNodeDelete, GUEST_ADDRESS_OF(render::DeleteSceneNode));
    EXPECT_EQ(s.textureDelete, GUEST_ADDRESS_OF(render::DeleteTextureObject));
    EXPECT_EQ(s.textureResourceDelete, GUEST_ADDRESS_OF(render::TextureResourceDelete));
}

// After one bout and after three, the selection starts on the same heap:
// the same blocks of the same sizes.
TEST_F(RoadMemory, EachBoutLeavesTheHeapAsTheFirstLeftIt) {
    const MemorySeen& s = Seen();
    ASSERT_TRUE(s.ran);
    EXPECT_FALSE(s.stopped);
    ASSERT_GE(s.bouts, 3u);
    ASSERT_GE(s.selectionCount, 4u) << "the selection before the first bout and after three";
    const HeapSeen& first = s.selections[1];
    for (uint32_t i = 2; i < s.selectionCount; ++i) {
        EXPECT_EQ(s.selections[i].blocks, first.blocks)
            << "blocks when the selection starts after bout " << i << " (frame " << s.selections[i].frame
            << ") against after bout 1 (frame " << first.frame << ")";
        EXPECT_EQ(s.selections[i].bytes, first.bytes) << "bytes after bout " << i;
    }
}

// Once a bout's fight runs, its frames allocate nothing from the game's heap.
TEST_F(RoadMemory, TheFightsFramesAllocateNothing) {
    const MemorySeen& s = Seen();
    ASSERT_TRUE(s.ran);
    ASSERT_GT(s.fightFrames, 1000u);
    EXPECT_EQ(s.fightAllocations, 0u) << "over " << s.fightFrames << " fight frames";
}

}  // namespace road_memory_testing
