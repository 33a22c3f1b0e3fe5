// The object control's guest world: both fighters, a task manager with the
// object pool roots started and ready, the draw-layer owner with its links,
// a current view, distinct sentinels for the image data, the spawned objects'
// tables and block pool, and recording fakes for the spawned-object services
// not written yet.
#pragma once

#include <cstring>

#include "../../effects/spawned/spawned_fixture.h"
#include "../tasks/fight_task_fixture.h"
#include "game/effects/fighters/companion_effects.h"
#include "game/effects/particles/spray_recipes.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/framework/task_runner.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/records/game_state.h"
#include "game/render/frame/view_setup.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"

namespace game::fight::testing {

class ObjectTest : public FightTaskTest {
protected:
    ObjectTest() : FightTaskTest(256) {
        ObjectImageData d{};
        for (int i = 0; i < 33; ++i) d.cycleLimitsA[i] = static_cast<uint8_t>(i % 5), d.cycleLimitsB[i] = 3;
        d.renderPairK = 0.25f;
        for (int i = 0; i < 6; ++i) d.glowKindWords[i] = 0xAA00 + i;
        for (int i = 0; i < kDecayEntryCount; ++i) d.decayFactors[i] = 0.5f + 0.05f * i;
        d.decayFactors[0] = 0.0f;
        d.glowSize = 3.0f, d.kind3Size = 7.0f, d.blinkScale = 0.5f, d.layerThreshold = 0.1f, d.decayThreshold = 0.01f;
        d.sortKeyA = 0x1211, d.sortKeyB = 0x3402;  // class 2: the draw layers derive +53 from the variant
        for (int i = 1; i <= 8; ++i) d.groupK[i] = 10.0f + i;
        d.scatterR = 2.0f;
        d.pointObjectTypes[0] = 70, d.pointObjectTypes[1] = 71, d.pointObjectTypes[2] = 72;
        for (int i = 0; i < 14; ++i) d.targetPartKinds[i] = 100 + i;
        for (int i = 0; i < 16; ++i) {
            d.timedTypes[i] = 200 + i;
            d.timedCounts[i] = 10;
            d.timedIndexes[i] = 300 + i;
            d.timedScales[i] = 0.5f + i;
        }
        d.kind14Scale = 42.0f, d.selectedAScale = 0.75f, d.selectedBScale = 0.625f, d.returnDuration = 9.0f;
        d.fadeTarget = 0.2f, d.fadeStep = 0.25f, d.fadeDelay = 2.0f, d.burstDuration = 33.0f;
        for (int i = 0; i < 5; ++i) d.t2[i] = 2.0f + 2.0f * i;
        d.t32 = 5.0f, d.lastingScale = 0.875f, d.replacedDuration = 12.0f, d.replacedScale = 1.5f;
        for (int i = 0; i < kColourSelectorCount; ++i) d.colourSelectors[i] = static_cast<int16_t>(20 + i);
        d.anchorOffset19[1] = 1.25f;
        for (int i = 0; i < 4; ++i) d.colourC1[i] = 0.1f * (i + 1), d.colourC2[i] = 0.2f * (i + 1);
        d.k24 = 0.5f;
        g_objectImageData = d;

        // The draw-layer owner and its links.
        render::PlaceLightEnvironment();
        owner_ = GuestPtr<render::LightEnvironment>(Load32(render::kLightEnvironmentPointerAddress));
        render::InitLightEnvironment(owner_);
        render::AttachLightLinkPool(owner_, GuestPtr<render::LightLink>(Alloc(64 * 80, 16)), 80);
        owner_->factorB[0] = 1.0f;
        // The current view, intensity 0.8.
        view_ = GuestPtr<render::ViewRecord>(Alloc(sizeof(render::ViewRecord), 16));
        Store32(render::kCurrentViewAddress, view_.Address());
        view_->intensity = 0.8f;

        // Bone matrices for the point sources the anchors and trails sample.
        f0->boneMatrices = Alloc(64 * 64, 16);
        f1->boneMatrices = Alloc(64 * 64, 16);
        spawned_.Install([this](uint32_t size) { return Alloc(size, 16); });
        ResetObjectControlState();
        StartObjectPoolRoots(GuestPtr<framework::TaskNode>(), 500);
        framework::RunTaskList(manager_);  // the master task starts: pools ready
        flow::GetGameState()->eventStreamMode = 0;
    }

    // The task node whose work area is `work`.
    static GuestPtr<framework::TaskNode> NodeOf(GuestAddress work) {
        return GuestPtr<framework::TaskNode>(work - framework::kTaskWorkOffset);
    }
    // Runs one routine of a node as the scheduler would, with it current.
    template <typename Fn>
    void RunAs(GuestPtr<framework::TaskNode> node, Fn routine) {
        framework::SchedulerContextSave saved;
        framework::MakeTaskCurrent(node);
        routine(node);
    }
    // Children of a pool root.
    int Children(int32_t root) {
        int n = 0;
        for (GuestPtr<framework::TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t) && t->parent.Address() == ObjectControl()->poolTable[root]) ++n;
        return n;
    }
    // The spawned objects in creation order (those told to end as well).
    std::vector<effects::testing::SpawnedView> Objects() { return effects::testing::SpawnedObjects(manager_, true); }
    int32_t LaneOf(const effects::testing::SpawnedView& v) { return spawned_.LaneOf(v.emitter->laneMask); }
    // The colour factory B computes for `code`, its alpha scaled.
    framework::Float4 ColourOf(int32_t code, float alphaScale = 1.0f, GuestAddress owner = 0) {
        GuestPtr<framework::Float4> out(Alloc(16));
        effects::ComputeObjectColour(out, code, GuestPtr<framework::Float4>(), owner);
        out->w = out->w * alphaScale;
        return *out;
    }
    // The same red, green and blue (alpha is checked where the scale is known).
    static bool SameColour(const framework::Float4& a, const framework::Float4& b) {
        return std::memcmp(&a, &b, 12) == 0;
    }
    GuestAddress Vec(float x, float y, float z, float w = 0.0f) {
        GuestAddress at = Alloc(16);
        StoreFloat(at, x), StoreFloat(at + 4, y), StoreFloat(at + 8, z), StoreFloat(at + 12, w);
        return at;
    }

    GuestPtr<render::LightEnvironment> owner_;
    GuestPtr<render::ViewRecord> view_;
    effects::testing::SpawnedImage spawned_;
    guest::testing::FakeRoutine<decltype(effects::SpawnObjectAtPoint)> atPoint{&effects::SpawnObjectAtPoint};
    guest::testing::FakeRoutine<decltype(effects::NormaliseOrRandomDirection)> normalise{
        &effects::NormaliseOrRandomDirection};
    guest::testing::FakeRoutine<decltype(effects::SpawnTrackedObjectSprite)> companion{
        &effects::SpawnTrackedObjectSprite};
};

}  // namespace game::fight::testing
