// The scene states' support routines: the mode music at frame 240, the change
// into scene kind 6, the transition's hold check, the scene's front-end task
// word and five deleting destructors.
#include "../flow_fixture.h"
#include "game/camera/directed_works.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_support.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/sound/sound_engine.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/music.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "support/sound_request_probe.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

class SceneSupportTest : public FlowTest {
protected:
    SceneSupportTest() {
        StoreFloat(0x820007D0, 0.5f);  // the music's target volume
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x100));
        GetModeControl()->fade.dimLevel = 1.0f;
    }
    static GuestPtr<flow::ModeControl> GetModeControl() { return flow::GetModeControl(); }
    static flow::GameState& game() { return *flow::GetGameState(); }
    // Music levels nobody would write, to tell a call from none.
    static void MarkMusic() {
        GuestPtr<sound::MusicGlobals> music = sound::Music();
        music->levels.level = 0.75f;
        music->levels.target = 0.25f;
        music->levels.ramp = 0.125f;
        music->currentTrack = 5;
    }
    static bool MusicUntouched() {
        GuestPtr<sound::MusicGlobals> music = sound::Music();
        return music->levels.level == 0.75f && music->levels.target == 0.25f && music->levels.ramp == 0.125f &&
               music->currentTrack == 5;
    }
};

TEST_F(SceneSupportTest, TheModeMusicStartsOnFrame240Only) {
    game().gameMode = 1;
    flow::CurrentStage()->stageId = 3;
    int started = 0;
    for (int32_t frame : {0, 239, 240, 241, 480, -1}) {
        SCOPED_TRACE(frame);
        MarkMusic();
        game().stateFrames = frame;
        flow::StartModeMusicAtFrame240();
        if (MusicUntouched()) continue;
        ++started;
        EXPECT_EQ(frame, 240);
        // Silent, then a 180-frame ramp to the image's volume.
        GuestPtr<sound::MusicGlobals> music = sound::Music();
        EXPECT_EQ(music->levels.level, 0.0f);
        EXPECT_EQ(music->levels.target, 0.5f);
        EXPECT_FLOAT_EQ(music->levels.ramp, 0.5f / 180.0f);
        EXPECT_EQ(music->levels.stopWhenDone, 0);
    }
    EXPECT_EQ(started, 1);
}

TEST_F(SceneSupportTest, TheModeMusicIsTheStagesChoice) {
    // The stage word is the music choice (choices 1..10 are tracks 27..36).
    // A track that already plays goes on; any other stops the stream first.
    game().gameMode = 1;
    game().stateFrames = flow::kModeMusicFrame;
    struct Case {
        int32_t stage, playing;
        bool stopped;
    } cases[] = {{3, 29, false}, {3, 28, true}, {2, 28, false}, {10, 36, false}, {10, 29, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stage << "/" << c.playing);
        flow::CurrentStage()->stageId = c.stage;
        sound::Music()->currentTrack = c.playing;
        sound::MusicStreamRef()->voiceId = 7;
        flow::StartModeMusicAtFrame240();
        EXPECT_EQ(sound::MusicStreamRef()->voiceId, c.stopped ? platform::kNoVoice : 7u);
        EXPECT_EQ(sound::Music()->levels.target, 0.5f);
    }
}

TEST_F(SceneSupportTest, SceneKindSixFadesSetsTheKindAndItsSound) {
    guest::testing::SoundRequestProbe probe([this](uint32_t bytes) { return Alloc(bytes, 16); });
    FakeRoutine stepA(&sound::SoundServiceStepA);
    // A player on a progress slot: page 0's list record names slot -48 for progress index 2.
    GuestPtr<fight::FighterRecord> player = fight::GetFighterRecord(0);
    player->progressIndex = 2;
    GuestPtr<frontend::ListLayoutRecord>(frontend::kListLayoutRecordsAddress)->progressSlots[2] = -48;
    struct Case {
        float dim;
        uint32_t word2DBD0;
        int32_t flag;
        int16_t short0A;
        bool onProgressSlot;
        bool fades, resetsDim, jingle, stepA;
    } cases[] = {
        {1.0f, 0, 0, 0, false, false, false, false, false},  // dimmed screen: no fade; flag 0: no sound
        {0.0f, 0, 0, 0, false, true, false, false, false},   // dark: fade
        {-1.0f, 1, 0, 0, false, true, true, false, false},   // and the mode word resets the dim ramp
        {0.5f, 1, 0, 0, false, false, false, false, false},  // the mode word only matters with the fade
        {1.0f, 0, 1, 0, false, false, false, false, true},   // sound: the plain step
        {1.0f, 0, 1, 1, false, false, false, false, true},   // short set, no progress slot
        {1.0f, 0, 1, 0, true, false, false, false, true},    // progress slot, short clear
        {1.0f, 0, 1, 1, true, false, false, true, false},    // both: the jingle and track 73
        {0.0f, 1, 7, 2, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.dim << "/" << c.word2DBD0 << "/" << c.flag << "/" << c.short0A << "/" << c.onProgressSlot);
        GetModeControl()->fade.fadeMode = 0;
        GetModeControl()->fade.dimLevel = c.dim;
        Store32(fight::kModeWord2DBD0Address, c.word2DBD0);
        game().short0A = c.short0A;
        game().controllingPlayer = c.onProgressSlot ? player.Address() : 0;
        game().sceneKind = 3;
        sound::Music()->currentTrack = 5;
        sound::Music()->levels.level = 0.25f;
        size_t stepsBefore = stepA.callCount();

        flow::EnterSceneKindSix(c.flag);

        EXPECT_EQ(game().sceneKind, 6);
        EXPECT_EQ(GetModeControl()->fade.fadeMode, c.fades ? 2 : 0);
        if (c.fades) {
            EXPECT_EQ(GetModeControl()->fade.fadeLevel, 1.0f);
        }
        EXPECT_EQ(GetModeControl()->fade.dimLevel, c.resetsDim ? 1.0f : c.dim);
        EXPECT_EQ(sound::Music()->levels.level, c.flag != 0 ? 1.0f : 0.25f) << "the effect level";
        EXPECT_EQ(sound::Music()->currentTrack, c.jingle ? 73 : 5);
        std::vector<guest::testing::SoundRequestProbe::Named> requests = probe.Take();
        ASSERT_EQ(requests.size(), c.jingle ? 1u : 0u);
        if (c.jingle) {
            EXPECT_EQ(requests[0].sound, 16);
        }
        ASSERT_EQ(stepA.callCount() - stepsBefore, c.stepA ? 1u : 0u);
        if (c.stepA) {
            EXPECT_EQ(stepA.calls().back(), std::make_tuple(0, 0, 0));
        }
    }
}

// The hold check asks each fighter's select classification (0 plain, 1 a
// borrowing character, 2 a computer fighter of game mode 6, 3 a knocked-out
// fighter of modes 4, 5 and 14): the first fighter's non-zero answer counts as
// 1, the second's is the answer.
TEST_F(SceneSupportTest, TheTransitionHoldCheck) {
    struct Fighter {
        int16_t character;
        uint8_t controlKind;
        int32_t knockOut;
    };
    struct Case {
        int32_t argument;
        int16_t mode;
        Fighter first, second;
        int32_t expected;
    } cases[] = {
        {19, 1, {3, 0, 0}, {3, 0, 0}, 1}, {22, 1, {3, 0, 0}, {3, 0, 0}, 1},  // these arguments hold without asking
        {-1, 1, {3, 0, 0}, {3, 0, 0}, 0}, {20, 1, {3, 0, 0}, {3, 0, 0}, 0},  // neither fighter holds
        {0, 4, {3, 0, 1}, {3, 0, 0}, 1},                                     // the first fighter's 3 counts as 1
        {0, 1, {24, 0, 0}, {3, 0, 0}, 1}, {5, 6, {3, 0, 0}, {3, 1, 0}, 2},   // the second fighter's code is the answer
        {5, 1, {3, 0, 0}, {19, 0, 0}, 1}, {5, 14, {3, 0, 0}, {3, 0, 2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        game().gameMode = c.mode;
        for (int i = 0; i < 2; ++i) {
            const Fighter& f = i == 0 ? c.first : c.second;
            GuestPtr<fight::FighterRecord> r = fight::GetFighterRecord(i);
            r->characterId = f.character;
            r->controlKind = f.controlKind;
            r->knockOutState = f.knockOut;
        }
        game().stateArgument = c.argument;
        EXPECT_EQ(flow::IsTransitionHoldNeeded(), c.expected);
    }
}

TEST_F(SceneSupportTest, TheSceneMenuTaskWord) {
    // The clear touches the front-end task word only, not the HUD word before
    // it nor the words after it.
    const GuestAddress first = flow::kSceneMenuTaskAddress - 4, last = camera::kAttractStageWordAddress + 4;
    for (GuestAddress a = first; a <= last; a += 4) Store32(a, 0xA5A5A5A5u);
    flow::ClearSceneWordD9A0();
    for (GuestAddress a = first; a <= last; a += 4)
        EXPECT_EQ(Load32(a), a == flow::kSceneMenuTaskAddress ? 0u : 0xA5A5A5A5u) << std::hex << a;
    Store32(flow::kSceneMenuTaskAddress, 0x20040000);
    CallGuest<void>(0x821B0F48);  // its registered address reaches it
    EXPECT_EQ(Load32(flow::kSceneMenuTaskAddress), 0u);
}

TEST_F(SceneSupportTest, TheFiveDeletingDestructors) {
    struct Case {
        GuestAddress (*destroy)(GuestAddress, uint32_t);
        GuestAddress registered;
    } cases[] = {
        {flow::DeleteAchievementConditionA, 0x821B0D90}, {flow::DeleteAchievementConditionB, 0x821B0DE8},
        {flow::DeleteAchievementConditionC, 0x821B0E40}, {flow::DeleteAchievementConditionD, 0x821B0E98},
        {flow::DeleteAchievementConditionE, 0x821B0EF0},
    };
    // Freed blocks go to the release hook, where a fake records them.
    FakeRoutine<void(GuestAddress)> freeHook(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    const GuestAddress vtables[] = {
        ::game::image::kAchievementConditionVtableA, ::game::image::kAchievementConditionVtableB,
        ::game::image::kAchievementConditionVtableC, ::game::image::kAchievementConditionVtableD,
        ::game::image::kAchievementConditionVtableE};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // An object of the class, as its constructor leaves it; a word after it stays.
        GuestAddress object = Alloc(16);
        Store32(object, vtables[i]);
        Store32(object + 4, 12);
        Store32(object + 8, 0xC0FFEEu);
        EXPECT_EQ(cases[i].destroy(object, 0), object);
        EXPECT_EQ(Load32(object), progress::kBaseObjectVtable) << "the base destructor ran last";
        EXPECT_EQ(Load32(object + 8), 0xC0FFEEu);
        const size_t freed = freeHook.callCount();
        EXPECT_EQ(freed, i) << "flags 0 keep the memory";
        // Through the class table's slot, as the game deletes them: bit 0 frees.
        Store32(object, vtables[i]);
        EXPECT_EQ(CallGuest<GuestAddress>(cases[i].registered, object, 3u), object);
        ASSERT_EQ(freeHook.callCount(), freed + 1);
        EXPECT_EQ(std::get<0>(freeHook.calls()[freed]), object);
        EXPECT_EQ(CallGuest<GuestAddress>(cases[i].registered, object, 2u), object);
        EXPECT_EQ(freeHook.callCount(), freed + 1) << "bit 1 alone frees nothing";
    }
}

}  // namespace
