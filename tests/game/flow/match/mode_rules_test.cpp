// Per-frame game-mode rules: mode 7's life gauge switch and mode 14's option
// score, hit counter level and reaction countdown.
#include <vector>

#include "../../fight/records/fighter_fixture.h"
#include "game/camera/camera_controller.h"
#include "game/flow/practice/practice_marker.h"
#include "game/flow/match/mode_rules.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "runtime/function_table.h"
#include "support/host_allocations.h"
#include "game/sound/stage_ambience.h"

using namespace guest;
using namespace game;
using namespace game::flow;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kMode = 0x825A01CE;
constexpr GuestAddress kState = 0x825A01D8;
constexpr GuestAddress kGauge = 0x825A02E4;
constexpr GuestAddress kPhase = 0x8257DAEC;
constexpr GuestAddress kSince = 0x8257DAEE;
constexpr GuestAddress kFrames = 0x8257DAF0;
constexpr GuestAddress kSeconds = 0x8257DAF2;
constexpr GuestAddress kScore = 0x8257DAF4;
constexpr GuestAddress kShown = 0x8257DAF8;
constexpr GuestAddress kHits = 0x8257DAFC;

void AnswerZero(guest::GuestContext& context, uint8_t*) { context.r3 = 0; }

class ModeRulesTest : public FighterTest {
protected:
    ModeRulesTest() {
        StoreFloat(0x82000950, 0.25f);
        StoreFloat(0x82003FD0, 1.5f);
        Store16(0x825A01B0, 0);
    }
    // Gives the first player the options at the mask offsets.
    static void Options(std::initializer_list<uint32_t> offsets) {
        Store32(0x82575AC8, 1);
        for (uint32_t m : offsets) Store32(0x82575AC8 + m, 1);
    }
    static int16_t S16(GuestAddress a) { return static_cast<int16_t>(Load16(a)); }

    FakeRoutine<void(GuestAddress)> record_{&flow::UpdatePracticeMode};
    FakeRoutine<void(GuestAddress, uint32_t, uint64_t, uint64_t)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(float, float, GuestAddress)> at_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<decltype(sound::PlaySoundEffect)> effect_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(sound::PlayPositionalSound)> positional_{&sound::PlayPositionalSound};
    FakeRoutine<decltype(sound::PlayCategory3Sound)> cue_{&sound::PlayCategory3Sound};
    FakeRoutine<decltype(camera::StartShake)> shake_{&camera::StartShake};
    FakeRoutine<decltype(framework::SpawnTask)> spawn_{&framework::SpawnTask};
};

TEST_F(ModeRulesTest, Mode7LifeGaugeByState) {
    Store16(kMode, 7);
    struct Case {
        int32_t state, word40, word604;
        uint16_t gauge;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1},
                          {4, 0, 0, 0}, {2, 2, 0, 0}, {2, 0, 1, 0}};
    for (const Case& c : cases) {
        Store32(kState, static_cast<uint32_t>(c.state));
        Store32(flow::kPracticeModeStateAddress + 40, static_cast<uint32_t>(c.word40));
        Store32(flow::kPracticeModeStateAddress + 604, static_cast<uint32_t>(c.word604));
        UpdateGameModeRules();
        EXPECT_EQ(Load16(kGauge), c.gauge) << c.state << "/" << c.word40 << "/" << c.word604;
    }
    EXPECT_EQ(record_.callCount(), std::size(cases));
}

TEST_F(ModeRulesTest, ShownScoreRisesByTheScaledGapAtLeastOne) {
    Store16(kMode, 14);
    Store32(kState, 2);
    Options({76});
    struct Case {
        int32_t score, shown, next;
    };
    const Case cases[] = {{1, 0, 1}, {400, 0, 100}, {5, 5, 5}, {3, 9, 9}};
    for (const Case& c : cases) {
        Store32(kScore, static_cast<uint32_t>(c.score));
        Store32(kShown, static_cast<uint32_t>(c.shown));
        UpdateGameModeRules();
        EXPECT_EQ(static_cast<int32_t>(Load32(kShown)), c.next) << c.score << "/" << c.shown;
    }
    EXPECT_EQ(effect_.callCount(), 2u) << "frame counter 0: a sound per rising frame";
}

TEST_F(ModeRulesTest, NothingOutsideLiveStatesOrWhileHeld) {
    Store16(kMode, 14);
    Options({76, 116, 204});
    Store32(kState, 1);
    UpdateGameModeRules();
    EXPECT_EQ(print_.callCount() + at_.callCount(), 0u);
    EXPECT_EQ(Load16(kFrames), 0u);
    Store32(kState, 3);
    UpdateGameModeRules();
    EXPECT_GT(at_.callCount(), 0u);
    EXPECT_EQ(Load16(kFrames), 0u) << "the countdown runs in scene state 2 only";
    Store16(0x825A01B0, 1);
    Store32(kState, 2);
    const size_t before = at_.callCount();
    UpdateGameModeRules();
    EXPECT_EQ(at_.callCount(), before);
    EXPECT_EQ(Load16(kFrames), 0u);
}

TEST_F(ModeRulesTest, HitCounterLevelScale) {
    Store16(kMode, 14);
    Store32(kState, 2);
    Options({116});
    struct Case {
        int16_t hits;
        float scale;
    };
    const Case cases[] = {{5, 0.0f}, {20, 1.0f}, {35, 1.5f}};
    for (const Case& c : cases) {
        Store16(kHits, static_cast<uint16_t>(c.hits));
        UpdateGameModeRules();
        EXPECT_EQ(LoadFloat(0x8257DB00), c.scale) << c.hits;
        EXPECT_EQ(S16(0x8257DAFE), c.hits - 20);
    }
    EXPECT_EQ(std::get<2>(at_.calls().front()), GuestAddress{0}) << "labels come from the text lookup";
}

TEST_F(ModeRulesTest, CountdownCyclesSixToZero) {
    Store16(kMode, 14);
    Store32(kState, 2);
    Options({204});
    Store16(kSeconds, 6);
    Store16(kFrames, 60);
    std::vector<int> cueFrames;
    int reactionFrame = -1;
    for (int frame = 0; frame < 60 * 6 + 1; ++frame) {
        const size_t cues = cue_.callCount();
        UpdateGameModeRules();
        if (cue_.callCount() != cues) cueFrames.push_back(frame);
        if (S16(kPhase) == 2 && S16(kSince) == 0) reactionFrame = frame;
    }
    EXPECT_EQ(cueFrames, (std::vector<int>{120, 180, 240}));
    EXPECT_EQ(reactionFrame, 300);
    EXPECT_EQ(S16(kSeconds), 5);
    EXPECT_EQ(shake_.callCount(), 2u);
    EXPECT_EQ(spawn_.callCount(), 3u);
    std::vector<int32_t> sounds;
    for (const auto& c : positional_.calls()) sounds.push_back(std::get<1>(c));
    EXPECT_EQ(sounds.back(), 111);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 108), 180 / 8 + 1);
}

TEST_F(ModeRulesTest, SixHundredFramesAllocateNothing) {
    Options({76, 116, 204});
    Store32(kState, 2);
    Store16(kSeconds, 6);
    Store32(kScore, 100000);
    Store16(kHits, 40);
    // Routines that answer 0 and keep no record in place of the recording fakes.
    const GuestAddress quiet[] = {
        GUEST_ADDRESS_OF(flow::UpdatePracticeMode),  GUEST_ADDRESS_OF(render::DebugPrint),
        GUEST_ADDRESS_OF(render::DebugPrintAt),      GUEST_ADDRESS_OF(text::LookupText),
        GUEST_ADDRESS_OF(sound::PlaySoundEffect),    GUEST_ADDRESS_OF(sound::PlayPositionalSound),
        GUEST_ADDRESS_OF(sound::PlayCategory3Sound), GUEST_ADDRESS_OF(camera::StartShake),
        GUEST_ADDRESS_OF(framework::SpawnTask)};
    guest::GuestRoutine previous[std::size(quiet)];
    for (size_t i = 0; i < std::size(quiet); ++i) previous[i] = zuk::runtime::ReplaceRoutine(quiet[i], &AnswerZero);
    for (int16_t mode : {7, 14}) {
        Store16(kMode, mode);
        guest::testing::StartCountingHostAllocations();
        for (int frame = 0; frame < 600; ++frame) UpdateGameModeRules();
        EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0) << "mode " << mode;
    }
    for (size_t i = 0; i < std::size(quiet); ++i) zuk::runtime::ReplaceRoutine(quiet[i], previous[i]);
}

}  // namespace
