#include "game/fight/ground/ground_contact.h"

#include "game/effects/fighters/ground_effects.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/stage/stage_effects.h"
#include "game/sound/sound_requests.h"
#include "stage_fixture.h"
#include "support/fake_routine.h"
#include "support/sound_request_probe.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_state.h"
#include "game/effects/fighters/character_effects.h"

using namespace stage_testing;
using game::framework::native::Store;
using guest::testing::FakeRoutine;

namespace {

class GroundContactTest : public StageTest {
protected:
    GroundContactTest() {
        HookUp();
        // The zone cue fades channel 24 with the sound front-end's fade task; its start level (-3.0)
        // is the channel's base level, 0.5 here.
        game::sound::SoundState()->channelBaseLevels[24] = 0.5f;
        game::sound::SoundGlobals()->channelLevels[24] = 99.0f;
    }
    void HookUp() { HookUpStageForMatch(f0, f1); }
    float Slot(int i) { return environment->factorC[i]; }
    // The fades of channel 24 started since the last look: (frames, start, target) of the latest, or none.
    int FadesSinceLastLook(float* target = nullptr) {
        auto g = game::sound::SoundGlobals();
        if (g->channelLevels[24] != 0.5f) return 0;
        g->channelLevels[24] = 99.0f;
        GuestPtr<game::sound::ChannelFadeWork> work(g->fadeTasks[24] + game::framework::kTaskWorkOffset);
        EXPECT_EQ(work->frames, 70);
        if (target) *target = work->target;
        return 1;
    }
    guest::testing::SoundRequestProbe probe_{[this](uint32_t bytes) { return Alloc(bytes, 16); }};
};

// ---- surface level and zone cue -----------------------------------------------------

TEST_F(GroundContactTest, TheSurfaceLevelGlidesThroughAMarkerOneZone) {
    SetStage(3, 0, 0);
    GroundContactRecord& r = *GroundContacts();
    r.zoneLowMarker[0] = 1;
    // Entry leg toward Low (0.2) with divisor 2: 1.0 -> 0.6 -> 0.4 ...
    UpdateFighterSurfaceLevel(GroundContacts(), f0);
    EXPECT_FLOAT_EQ(r.surfaceLevel[0], 0.6f);
    EXPECT_FLOAT_EQ(Slot(1), 0.6f);
    EXPECT_EQ(r.surfaceLevelPhase[0], 1);
    for (int n = 0; n < 10 && r.surfaceLevelDone[0] == 0; ++n) UpdateFighterSurfaceLevel(GroundContacts(), f0);
    ASSERT_EQ(r.surfaceLevelDone[0], 1);
    EXPECT_NEAR(r.surfaceLevel[0], 0.2f, 0.01f);
    // The hold follows Hold1 (0.6) with divisor 4, bounded by [Low, Hold1].
    const float before = r.surfaceLevel[0];
    UpdateFighterSurfaceLevel(GroundContacts(), f0);
    EXPECT_FLOAT_EQ(r.surfaceLevel[0], before + (0.6f - before) / 4.0f);
    // Leaving: the exit leg toward Exit1 (2.0), then the return toward Rest.
    r.zoneLowMarker[0] = 0;
    UpdateFighterSurfaceLevel(GroundContacts(), f0);
    EXPECT_EQ(r.surfaceLevelDone[0], 0);
    for (int n = 0; n < 20 && r.surfaceLevelDone[0] == 0; ++n) UpdateFighterSurfaceLevel(GroundContacts(), f0);
    ASSERT_EQ(r.surfaceLevelDone[0], 1);
    UpdateFighterSurfaceLevel(GroundContacts(), f0);
    EXPECT_LT(r.surfaceLevel[0], 2.0f);  // toward Rest (1.0)
    EXPECT_EQ(r.surfaceLevelPhase[0], 1);
}

TEST_F(GroundContactTest, ComingBackBeforeTheExitIsDoneRestartsTheEntry) {
    SetStage(3, 0, 0);
    GroundContactRecord& r = *GroundContacts();
    r.zoneLowMarker[1] = 2;
    for (int n = 0; n < 20; ++n) UpdateFighterSurfaceLevel(GroundContacts(), f1);
    ASSERT_EQ(r.surfaceLevelDone[1], 1);
    EXPECT_FLOAT_EQ(Slot(2), r.surfaceLevel[1]);
    r.zoneLowMarker[1] = 0;
    UpdateFighterSurfaceLevel(GroundContacts(), f1);
    r.zoneLowMarker[1] = 2;
    UpdateFighterSurfaceLevel(GroundContacts(), f1);
    EXPECT_EQ(r.surfaceLevelDone[1], 0);
}

TEST_F(GroundContactTest, TheZoneCueFollowsTheMarkersOfTheActiveFighters) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    SetStage(3, 0, 0);
    GroundContactRecord& r = *GroundContacts();
    // The first update of a match always fires (previous middle marker -1).
    r.zoneMiddleMarker[0] = 4;
    float target = 0.0f;
    UpdateStageForFighters(f0, f1);
    ASSERT_EQ(FadesSinceLastLook(&target), 1);
    EXPECT_EQ(target, 14.0f);
    UpdateStageForFighters(f0, f1);
    EXPECT_EQ(FadesSinceLastLook(), 0);  // nothing changed
    // An inactive fighter's change fires nothing.
    f1->active = 0;
    r.zoneMiddleMarker[1] = 6;
    UpdateStageForFighters(f0, f1);
    EXPECT_EQ(FadesSinceLastLook(), 0);
    // On stage 269 the high marker counts: 3 minus a marker above 3 is
    // negative and is taken as index 0.
    f1->active = 1;
    SetStage(269, 0, 0);
    r.zoneHighMarker[0] = 7;
    r.zoneHighMarker[1] = 5;
    UpdateStageForFighters(f0, f1);
    ASSERT_EQ(FadesSinceLastLook(&target), 1);
    EXPECT_EQ(target, 10.0f);
    // Without active ground every value is 3 there.
    ClearGroundFlags();
    SetStage(782, 0, 0);
    UpdateStageForFighters(f0, f1);
    ASSERT_EQ(FadesSinceLastLook(&target), 1);
    EXPECT_EQ(target, 13.0f);
}

// ---- heights and impacts ----------------------------------------------------------------

TEST_F(GroundContactTest, HeightsAreMeasuredFromTheRootAndTheGround) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 1.0f));
    GroundContactRecord& r = *GroundContacts();
    r.bodyValues[0].b = 2.0f;  // bias 0.5 x 2 = 1
    f0->rootHeight = 0.5f;
    Place(f0, 21, 1.0f, 3.0f, 0.0f);
    Place(f0, 17, 1.0f, 4.0f, 0.0f);
    Place(f0, 2, 1.0f, 6.0f, 0.0f);
    MeasureFighterGroundHeights(GroundContacts(), f0);
    EXPECT_FLOAT_EQ(r.contactHeight[0][0], 3.0f - 0.5f - 1.0f);
    EXPECT_FLOAT_EQ(r.contactHeight[0][1], 4.0f - 0.5f - 1.0f);
    EXPECT_FLOAT_EQ(r.bone2GroundHeight[0], 5.0f);
    EXPECT_FLOAT_EQ(r.pointDeltas[0].pointA.x, 1.0f);  // the hookup took 21 at the origin
    EXPECT_EQ(r.previousPoints[0].pointA.y, 3.0f);
    Place(f0, 2, 50.0f, 6.0f, 0.0f);  // over no face
    MeasureFighterGroundHeights(GroundContacts(), f0);
    EXPECT_FLOAT_EQ(r.bone2GroundHeight[0], 6.0f - ground_testing::kNoGround);
}

TEST_F(GroundContactTest, ImpactsRaiseDustEveryTimeAndTheSoundUntilReArmed) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 1.0f));
    FakeRoutine<void(GuestPtr<Float4>, int32_t, int32_t, float)> dust(&game::effects::EmitSurfaceParticles);
    // The sound code is heard through the sound front-end's requests.
    guest::testing::SoundRequestProbe probe([this](uint32_t bytes) { return Alloc(bytes, 16); });
    probe.EchoSoundCodes(f0->bodyNumber);
    std::vector<guest::testing::SoundRequestProbe::Named> heard;
    auto sounds = [&] {
        for (const auto& n : probe.Take()) heard.push_back(n);
        return heard.size();
    };
    const GuestPtr<be<int32_t>> bones = ImpactBoneList();
    bones[0] = 21, bones[1] = 17, bones[2] = 99, bones[3] = -1;
    GroundContacts()->contactSurfaceKind[0][1] = 7;  // under point 17 (odd bones)
    auto impact = [&](float amount) {
        f0->impactAmount = amount;
        EmitGroundImpactEffects(GroundContacts(), f0);
    };
    impact(10.0f);
    impact(2.0f);  // the sum so far equals the threshold: nothing yet
    EXPECT_EQ(dust.callCount(), 0u);
    impact(2.0f);  // past it now: dust under both bones, the sound
    EXPECT_EQ(dust.callCount(), 2u);
    ASSERT_EQ(sounds(), 1u);
    EXPECT_EQ(heard[0].sound, 39);
    EXPECT_EQ(heard[0].volume, 0.8f);
    EXPECT_EQ(std::get<1>(dust.calls()[1]), 7);
    EXPECT_EQ(bones[2], -1);  // the third entry is the end mark while the word is not 7
    impact(20.0f);
    impact(20.0f);  // no small amount between: dust, no sound
    EXPECT_EQ(dust.callCount(), 4u);
    EXPECT_EQ(sounds(), 1u);
    impact(0.5f);  // dust again, then the small amount re-arms the sound
    impact(20.0f);
    impact(2.0f);
    EXPECT_EQ(dust.callCount(), 8u);
    EXPECT_EQ(sounds(), 2u);
    // With the contact word 7 bone 5 joins the list.
    GroundContacts()->impactBoneWord[0] = 7;
    impact(20.0f);
    impact(2.0f);
    EXPECT_EQ(bones[2], 5);
    EXPECT_EQ(dust.callCount(), 11u);
    // Byte variable 52 holds everything back and the sum keeps growing.
    f0->byteVariables[52] = 1;
    impact(20.0f);
    impact(20.0f);
    EXPECT_EQ(dust.callCount(), 11u);
    EXPECT_FLOAT_EQ(Stage()->groundImpactAccumulator[0], 42.0f);
}

// ---- landings ---------------------------------------------------------------------------

TEST_F(GroundContactTest, ALiftThenATouchIsOneLandingWithItsSoundAndDust) {
    ground_testing::GridLayout layout = ground_testing::HeightField(0.0f, 0.0f);
    for (auto& t : layout.tris) t.kind = 5;
    ground_testing::GroundScope ground(layout);
    // The landing sound is heard through the sound front-end's requests (pool 3); the surface kind reaches the
    // stage's ground test.
    guest::testing::SoundRequestProbe probe([this](uint32_t bytes) { return Alloc(bytes, 16); });
    FakeRoutine<int32_t(int32_t)> offBase(&game::effects::StageSlotDiffers);
    std::vector<guest::testing::SoundRequestProbe::Named> landings;
    auto landingCount = [&] {
        for (const auto& n : probe.Take())
            if (n.pool == 3) landings.push_back(n);
        return landings.size();
    };
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> dust(GUEST_ADDRESS_OF(game::effects::EmitTrackedPointDust));
    FakeRoutine<void(GuestPtr<Float4>, int32_t)> splash(&game::effects::EmitFreeSlotParticles);
    SetStage(3, 0, 0);
    GroundContactRecord& r = *GroundContacts();
    f0->byteVariables[22] = 1;
    Place(f0, 37, 0.0f, 2.0f, 0.0f);  // well above the ground
    Place(f0, 21, 0.0f, 0.5f, 0.0f);  // near the ground
    auto step = [&](float h) {
        r.contactHeight[0][0] = h;
        r.contactHeight[0][1] = 0.3f;  // inside the band: slot 1 never changes
        TrackFighterPointsOnGround(GroundContacts(), f0);
    };
    step(0.3f);
    step(0.05f);
    EXPECT_EQ(landingCount(), 0u);  // still on the ground
    step(0.6f);                     // lifted
    step(0.3f);                     // hovering
    EXPECT_EQ(landingCount(), 0u);
    SetFrame(2);
    step(0.05f);  // landed
    ASSERT_EQ(landingCount(), 1u);
    EXPECT_EQ(landings[0].index, 1) << "the stage's base surface";
    EXPECT_EQ(landings[0].sound, 1) << "code 30 within eight frames of the last ground sound";
    ASSERT_EQ(offBase.callCount(), 1u);
    EXPECT_EQ(std::get<0>(offBase.calls()[0]), 5);
    EXPECT_EQ(dust.callCount(), 1u);
    EXPECT_EQ(dust.calls()[0], std::make_tuple(f0.Address(), 21, 5));
    EXPECT_EQ(splash.callCount(), 0u);  // kind 5 splashes on odd frames only
    EXPECT_EQ(r.points[0].pointA.y, 0.5f);
    // On an odd frame it splashes; suppression keeps the dust back, not the sound.
    Stage()->groundEffectSuppressed[0] = 1;
    SetFrame(3);
    step(0.6f);
    step(0.05f);
    EXPECT_EQ(landingCount(), 2u);
    EXPECT_EQ(dust.callCount(), 1u);
    ASSERT_EQ(splash.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<0>(splash.calls()[0])->y, 0.5f - 0.5f);  // lowered by the lift height
}

TEST_F(GroundContactTest, ABodyNumberOutsideTheThresholdTableClassifiesNothing) {
    GroundContactRecord& r = *GroundContacts();
    r.contactHeight[0][0] = 5.0f;  // far above any lift height
    f0->bodyNumber = 64;           // one past the table
    EXPECT_EQ(ClassifyPointContact(GroundContacts(), f0, 0), 0);
    EXPECT_EQ(r.contactState[0][0], 1);
    f0->bodyNumber = -1;
    EXPECT_EQ(ClassifyPointContact(GroundContacts(), f0, 0), 0);
    f0->bodyNumber = 63;
    EXPECT_EQ(ClassifyPointContact(GroundContacts(), f0, 0), 3);  // lifted
    EXPECT_EQ(r.contactState[0][0], 4);
}

TEST_F(GroundContactTest, Kind10EffectsRunOnlyOnTheirStages) {
    ground_testing::GridLayout layout = ground_testing::HeightField(0.0f, 0.0f);
    for (auto& t : layout.tris) t.kind = 10;
    ground_testing::GroundScope ground(layout);
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> dust(GUEST_ADDRESS_OF(game::effects::EmitTrackedPointDust));
    Place(f0, 37, 0.0f, 0.1f, 0.0f);  // no landing check
    SetFrame(1);
    SetStage(3, 15, 7);
    TrackFighterPointsOnGround(GroundContacts(), f0);
    EXPECT_EQ(dust.callCount(), 0u);
    SetStage(3, 15, 8);
    TrackFighterPointsOnGround(GroundContacts(), f0);  // odd frame: both contact points
    EXPECT_EQ(dust.callCount(), 2u);
    SetFrame(4);  // even: pair (4 / 2) mod 5 = 2, points 3 and 15
    TrackFighterPointsOnGround(GroundContacts(), f0);
    ASSERT_EQ(dust.callCount(), 4u);
    EXPECT_EQ(std::get<1>(dust.calls()[2]), 3);
    EXPECT_EQ(std::get<1>(dust.calls()[3]), 15);
}

}  // namespace
