// Trails under load: a fighter keeping a few trails of both ribbon kinds for
// six hundred frames takes nothing from the host heap and gives back every
// pool unit, and a seeded scene run twice ends with the same bytes in its
// trail records and ribbon vertices. The sampler is answered by a plain
// routine that records nothing (the recording fakes allocate on every call).
#include <gtest/gtest.h>

#include <cstring>

#include "../../fight/objects/object_fixture.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/trails/trail_objects.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trails.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/task.h"
#include "game/effects/point_sources.h"
#include "game/framework/task_runner.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "runtime/function_table.h"
#include "support/host_allocations.h"
#include "trail_fixture.h"

namespace game::effects {
namespace {

using fight::ObjectControl;
using framework::Float4;
using framework::TaskNode;

// The sampled points sweep a slow circle; the step lives in a guest word so
// a run starts from what the test stored there.
GuestAddress g_sampleStep = 0;

void SampleRoutine(GuestContext& context, uint8_t*) {
    CallWithArguments<void, GuestAddress, PointOut, PointOut, PointOut, GuestAddress>(
        context, [](GuestAddress, PointOut a, PointOut b, PointOut axis, GuestAddress) {
            const uint32_t step = Load32(g_sampleStep);
            Store32(g_sampleStep, step + 1);
            const float t = 0.05f * static_cast<float>(step % 400);
            const float x = t - 10.0f, y = 0.25f * static_cast<float>(step % 7);
            if (a) *a = Float4{x, y, 0.1f * t, 1};
            if (b) *b = Float4{x, y + 1.0f, 0.1f * t, 1};
            if (axis) *axis = Float4{0, 1, 0, 0};
        });
}

class TrailLoadTest : public fight::testing::ObjectTest {
protected:
    TrailLoadTest() {
        testing::InstallTrailImage([this](uint32_t size) { return Alloc(size, 16); });
        fight::BuildSplineBasisTables();
        SpawnedImageData& d = g_spawnedImageData;
        d.polarScaleU = 0.5f, d.polarScaleV = 0.25f, d.sideTurnAngle = 0.25f;
        StoreFloat(image::kRadiansToAngle, 0.159154943f);
        view_->viewMatrix = GuestPtr<framework::Matrix44>(Alloc(sizeof(framework::Matrix44), 16));
        framework::Mat44Identity(view_->viewMatrix);
        ObjectControl()->timeScale = 1.0f;
        for (GuestPtr<fight::FighterRecord> f : {f0, f1}) {
            std::memset(HostPtr(f.Address() + offsetof(fight::FighterRecord, trailSlots)), 0, sizeof(f->trailSlots));
            f->trailState = 0;
            f->colourB = 2;
        }
        f0->currentSlot = fight::FighterSlot(f0, 0);
        fight::FighterSlot(f0, 0)->clock = 10.0f;
        fight::FighterSlot(f0, 0)->endFrame = 30.0f;
        g_sampleStep = Alloc(4, 4);
        Store32(g_sampleStep, 0);
        sampleAddress_ = GUEST_ADDRESS_OF(PointSourceOffsetPair);
        previousSample_ = zuk::runtime::ReplaceRoutine(sampleAddress_, &SampleRoutine);
    }
    ~TrailLoadTest() override {
        zuk::runtime::ReplaceRoutine(sampleAddress_, previousSample_);
        g_sampleStep = 0;
        g_trailImageData = {};
    }

    void Frame() { framework::RunTaskList(manager_); }

    // Slots 0..3 edge trails, 4 and 5 bands (mode 1 on slots 4 and 5 makes a
    // band); a slot whose trail ended is started again with another life,
    // target and style, so trails keep ending and starting.
    int Restart(int frame) {
        int started = 0;
        for (int32_t slot = 0; slot < 6; ++slot) {
            if (f0->trailSlots[slot].object) continue;
            const int k = frame + slot;
            StartTrail(f0, slot, 8 + k % 30, 2 + k % 13, 1, 255, (k % 3 == 0) ? 0x2 : 0, 0.5f + 0.25f * (k % 4));
            ++started;
        }
        return started;
    }
    // Runs 600 frames, the fighter's trail state and the time step changing;
    // answers how many trails were started.
    int Run() {
        int started = Restart(0);
        for (int frame = 0; frame < 600; ++frame) {
            ObjectControl()->timeScale = 0.5f + 0.25f * static_cast<float>(frame % 4);
            f0->trailState = static_cast<uint16_t>((frame / 50) % 3);
            Frame();
            if (frame % 97 == 96) DetachTrail(f0, frame % 6);
            started += Restart(frame);
        }
        return started;
    }
    static void Mix(uint64_t& h, const uint8_t* bytes, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    }
    // A digest of the fighter's trail objects, their ribbons (header and the
    // vertices drawn) and the histories' rings, slot by slot.
    uint64_t Digest() {
        uint64_t h = 1469598103934665603ull;
        for (int32_t slot = 0; slot < fight::kTrailSlotCount; ++slot) {
            GuestPtr<TaskNode> obj = f0->trailSlots[slot].object, history = f0->trailSlots[slot].history;
            if (history) {
                GuestPtr<TrailHistory> hist = TrailHistoryOf(history);
                Mix(h, HostPtr(hist.Address() + offsetof(TrailHistory, ringIndex)), 2);
                if (hist->rings) Mix(h, HostPtr(hist->rings), kTrailRingBlockBytes);
            }
            if (!obj) continue;
            GuestPtr<TrailObject> t = TrailObjectOf(obj);
            Mix(h, HostPtr(t.Address() + offsetof(TrailObject, life)), offsetof(TrailObject, edgeRibbon) - 4);
            for (GuestPtr<TaskNode> r : {t->edgeRibbon, t->bandRibbon}) {
                if (!r) continue;
                GuestPtr<TrailRibbon> rib = TrailRibbonOf(r);
                Mix(h, HostPtr(rib.Address() + offsetof(TrailRibbon, entryCount)), 2);
                Mix(h, HostPtr(rib.Address() + offsetof(TrailRibbon, listSlot)), 8);
                if (rib->entries) Mix(h, HostPtr(rib->entries), 64u * rib->entryCount);
            }
        }
        return h;
    }

    // Ribbons of the fighter's trails with vertices to draw.
    int DrawnRibbons() {
        int n = 0;
        for (int32_t slot = 0; slot < fight::kTrailSlotCount; ++slot) {
            GuestPtr<TaskNode> obj = f0->trailSlots[slot].object;
            if (!obj) continue;
            for (GuestPtr<TaskNode> r : {TrailObjectOf(obj)->edgeRibbon, TrailObjectOf(obj)->bandRibbon})
                if (r && TrailRibbonOf(r)->entryCount > 0) ++n;
        }
        return n;
    }

    GuestAddress sampleAddress_ = 0;
    GuestRoutine previousSample_ = nullptr;
};

TEST_F(TrailLoadTest, SixHundredFramesOfSixTrailsAllocateNothing) {
    const uint32_t before = spawned_.UsedUnits();
    Restart(0);
    Frame();
    guest::testing::StartCountingHostAllocations();
    const int started = Run();
    const long allocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(started, 60);  // trails ended and were started again on the way
    // Letting go of every trail gives back every pool unit once they end.
    DetachAllTrails(f0);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(spawned_.UsedUnits(), before);
}

TEST_F(TrailLoadTest, ASeededSceneRunTwiceEndsTheSame) {
    const uint32_t before = spawned_.UsedUnits();
    const int first = Run();
    const uint64_t a = Digest();
    EXPECT_GT(DrawnRibbons(), 0);  // the digest covers drawn vertices
    DetachAllTrails(f0);
    for (int i = 0; i < 200; ++i) Frame();
    ASSERT_EQ(spawned_.UsedUnits(), before);
    Store32(g_sampleStep, 0);
    const int second = Run();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Digest(), a);
}

}  // namespace
}  // namespace game::effects
