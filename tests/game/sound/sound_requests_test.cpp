// The request layer on a manager whose banks all wait in pending slots (no
// engine below).
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "game/effects/fighters/character_effects.h"
#include "game/effects/fighters/fighter_captions.h"
#include "game/effects/stage/stage_effects.h"

#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_banks.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/layout_builder.h"
#include "support/log_capture.h"
#include "support/sound_request_probe.h"
#include "sound_request_fixture.h"

using namespace game::sound;
using Named = guest::testing::SoundRequestProbe::Named;
using namespace guest;
using guest::testing::FakeRoutine;

using game::sound::testing::SoundRequestTest;

TEST_F(SoundRequestTest, SoundEffectsAndTheirParameter) {
    struct Case {
        int32_t sound;
        float parameter;
        int32_t result, pool, index, named, parameterA;
    } cases[] = {
        {0, 0.0f, 0, 0, 0, 0, 0},       {34, 0.0f, 0, 0, 0, 34, 0},        {35, 0.0f, -1, 0, 0, 0, 0},
        {-1, 0.0f, -1, 0, 0, 0, 0},     {33, 0.0f, -1, 0, 0, 0, 0},        {5, -128.0f, 0, 0, 0, 5, 128},
        {5, -127.0f, 0, 0, 0, 5, -127}, {5, 40000.0f, 0, 0, 0, 5, -25280}, {5, 12.9f, 0, 0, 0, 5, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaySoundEffect(c.sound, c.parameter), c.result) << c.sound << " " << c.parameter;
        GuestPtr<SoundManager> m = TheSoundManager();
        std::vector<Named> named;
        for (uint32_t i = 0; i < kPendingSlotCount; ++i)
            if (m->pending[i] != 0u) {
                GuestPtr<PendingSoundRequest> w(m->pending[i] + game::framework::kTaskWorkOffset);
                EXPECT_EQ(w->request.parameterA, c.parameterA) << c.sound << " " << c.parameter;
                EXPECT_EQ(w->request.volume, 1.0f);
                EXPECT_EQ(w->request.frequencyRatio, 1.0f);
            }
        named = Take();
        if (c.result != 0) {
            EXPECT_TRUE(named.empty()) << c.sound;
            continue;
        }
        ASSERT_EQ(named.size(), 1u) << c.sound;
        EXPECT_EQ(named[0].pool, c.pool);
        EXPECT_EQ(named[0].index, c.index);
        EXPECT_EQ(named[0].sound, c.named);
    }
    SoundState()->specialSetAReady = 1;
    EXPECT_EQ(PlaySoundEffect(33, 0.0f), 0);
    std::vector<Named> named = Take();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].pool, 3);
    EXPECT_EQ(named[0].sound, 0);
}

// A request's fields copied out, each into its word when the caller gives one.
TEST_F(SoundRequestTest, UnpackingARequestFillsOnlyTheWordsAsked) {
    GuestPtr<SoundEffectRequest> r(Alloc(sizeof(SoundEffectRequest)));
    r->pool = 2;
    r->index = -3;
    r->sound = 41;
    r->delay = 12;
    r->volume = 0.75f;
    r->frequencyRatio = 1.25f;
    r->parameterA = -7;
    r->parameterB = 300;
    r->attachment = GuestPtr<VoiceLineAttachment>(0x20F00010);
    const GuestAddress out = Alloc(4 * 9);
    const std::array<uint32_t, 9> want = {
        2u,      0xFFFFFFFDu, 41u,        12u, std::bit_cast<uint32_t>(0.75f), std::bit_cast<uint32_t>(1.25f),
        0xFFF9u, 300u,        0x20F00010u};
    for (uint32_t mask : {0x1FFu, 0x155u, 0x0AAu, 0u}) {
        SCOPED_TRACE(mask);
        for (uint32_t i = 0; i < 9; ++i) Store32(out + 4 * i, 0xEEEEEEEE);
        std::array<GuestAddress, 9> at{};
        for (uint32_t i = 0; i < 9; ++i) at[i] = (mask >> i) & 1 ? out + 4 * i : 0;
        CallGuest<void>(GUEST_ADDRESS_OF(UnpackSoundRequest), r, at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7],
                        at[8]);
        for (uint32_t i = 0; i < 9; ++i) {
            const bool asked = ((mask >> i) & 1) != 0, half = i == 6 || i == 7;
            if (!asked) EXPECT_EQ(Load32(out + 4 * i), 0xEEEEEEEEu) << i;
            else if (!half) EXPECT_EQ(Load32(out + 4 * i), want[i]) << i;
            else {
                // A 16-bit field writes its two bytes only.
                EXPECT_EQ(Load16(out + 4 * i), want[i]) << i;
                EXPECT_EQ(Load16(out + 4 * i + 2), 0xEEEEu) << i;
            }
        }
    }
}

TEST_F(SoundRequestTest, AnnouncerClipsNumbersAndMute) {
    EXPECT_EQ(PlayCategory3Sound(52, 0), -1);
    EXPECT_EQ(PlayCategory3Sound(10, 7), 0);
    std::vector<Named> named = Take();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].index, 3);
    EXPECT_EQ(named[0].sound, 10);
    EXPECT_EQ(named[0].delay, 7);
    game::flow::GetGameState()->restartWord = 1;
    EXPECT_EQ(PlayCategory3Sound(10, 0), 0);
    EXPECT_TRUE(Take().empty()) << "muted";
    game::flow::GetGameState()->restartWord = 0;

    g_soundRequestImageData.tensClipLength[2] = 3;  // 3 / 0.5 = 6 frames
    struct Case {
        int32_t number;
        std::vector<std::pair<int32_t, int32_t>> clips;  // (clip, delay)
    } cases[] = {{0, {{1, 4}}},   {10, {{11, 4}}},          {11, {{29, 4}}}, {20, {{38, 4}}},
                 {30, {{39, 4}}}, {21, {{38, 4}, {2, 10}}}, {100, {}},       {-1, {}}};
    for (const Case& c : cases) {
        int32_t result = PlayNumberSound(c.number, 4);
        named = Take();
        if (c.clips.empty()) {
            EXPECT_EQ(result, -1) << c.number;
            continue;
        }
        ASSERT_EQ(named.size(), c.clips.size()) << c.number;
        for (size_t i = 0; i < named.size(); ++i) {
            EXPECT_EQ(named[i].sound, c.clips[i].first) << c.number;
            EXPECT_EQ(named[i].delay, c.clips[i].second) << c.number;
        }
    }
}

TEST_F(SoundRequestTest, PlayerAndObjectSounds) {
    GuestAddress player = Alloc(4);
    for (auto [byte, index] : std::vector<std::pair<uint8_t, int32_t>>{{0, 6}, {1, 7}, {2, 6}, {3, 7}}) {
        Store8(player, byte);
        PlayPlayerCategorySound(player, 9);
        std::vector<Named> named = Take();
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].index, index) << int(byte);
        EXPECT_EQ(named[0].sound, 9);
    }
    const int32_t table[5][2] = {{0, 17}, {2, 10}, {2, 5}, {0, 2}, {2, 11}};
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_EQ(PlayObjectSound(kind), 0);
        std::vector<Named> named = Take();
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].index, table[kind][0]);
        EXPECT_EQ(named[0].sound, table[kind][1]);
    }
    EXPECT_EQ(PlayObjectSound(5), -1);
    EXPECT_EQ(PlayObjectSound(-1), -1);
    EXPECT_EQ(PlaySpecialBankSound(4, 0.0f), -1);
    SoundState()->specialSetBReady = 1;
    EXPECT_EQ(PlaySpecialBankSound(4, 0.0f), 0);
    EXPECT_EQ(Take().at(0).pool, 3);
    Store8(player, 1);
    EXPECT_EQ(GetSoundFlagBitIndex(player), 32);
    *PendingLoadWord(1) = 1;
    EXPECT_EQ(GetSoundFlagBitIndex(player), 31);
}

// FadeChannelWithDefaults(channel, start level, end level, frame count): a channel outside 0..31 does nothing; a
// negative level takes the channel's base level; the base level follows the fade and ends at the end level.
TEST_F(SoundRequestTest, FadesWithDefaultsTakeTheBaseLevel) {
    SoundState()->channelBaseLevels[31] = 0.5f;
    FadeChannelWithDefaults(32, 0.0f, 1.0f, 10);
    FadeChannelWithDefaults(-1, 0.0f, 1.0f, 10);
    for (uint32_t c = 0; c < 32; ++c) EXPECT_EQ(SoundGlobals()->fadeTasks[c], 0u) << c;
    struct Case {
        int32_t channel;
        float start, end;
        int32_t frames;
        float from, to;  // what the fade runs between
    } cases[] = {
        {12, -1.0f, 0.25f, 4, 0.75f, 0.25f}, {13, 0.5f, -2.0f, 6, 0.5f, 0.75f}, {14, 0.0f, 1.0f, 3, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        SoundState()->channelBaseLevels[c.channel] = 0.75f;
        FadeChannelWithDefaults(c.channel, c.start, c.end, c.frames);
        EXPECT_EQ(SoundGlobals()->channelLevels[c.channel], c.from);
        GuestPtr<game::framework::TaskNode> task(SoundGlobals()->fadeTasks[c.channel].get());
        ASSERT_TRUE(task);
        GuestPtr<ChannelFadeWork> work(task.Address() + game::framework::kTaskWorkOffset);
        EXPECT_EQ(work->frames, c.frames);
        EXPECT_EQ(work->target, c.to);
        EXPECT_EQ(work->mirror,
                  kSoundFrontEndStateAddress + offsetof(SoundFrontEndState, channelBaseLevels) + 4 * c.channel);
        for (int32_t f = 0; f <= c.frames; ++f) RunChannelFade(task);
        EXPECT_EQ(SoundGlobals()->channelLevels[c.channel], c.to);
        EXPECT_EQ(SoundState()->channelBaseLevels[c.channel], c.to) << "the base level ends at the end level";
    }
}

TEST_F(SoundRequestTest, ChannelOneTakesTheStagesLevel) {
    FakeRoutine index(&game::effects::GetStageTableIndex);
    // The front end's map cursor cell of level 2: attribute 2 x 0.1 = 0.2 in game mode 14.
    layout_test::BindMapCursorCell([this](uint32_t size) { return Alloc(size, 16); }, 0, 2);
    game::frontend::g_frontEndImageData.gridLevelScale = 0.1f;
    GuestAddress levels = Alloc(4 * 4);
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(levels + 4 * i, 0.25f * static_cast<float>(i + 1));
    g_soundRequestImageData.defaultStageLevel = 0.6f;
    g_soundRequestImageData.stageLevels = levels;
    g_soundRequestImageData.stageLevelCount = 4;
    g_soundRequestImageData.gridLevelFactor = 0.5f;
    struct Case {
        int32_t stage, mode, index;
        float level;
    } cases[] = {
        {2, 1, 1, 0.5f},           {0x42, 1, 2, 0.75f}, {17, 1, 1, 0.6f},  {16, 1, 3, 1.0f},
        {15, 14, 0, 0.25f + 0.1f}, {16, 14, 4, 0.7f},   {14, 14, 1, 0.5f}, {2, 1, -1, 0.6f},
    };
    for (const Case& c : cases) {
        game::flow::GetGameState()->gameMode = static_cast<int16_t>(c.mode);
        index.Returns(c.index);
        SetSoundChannelParams(c.stage);
        EXPECT_FLOAT_EQ(SoundState()->channelOneLevel, c.level) << c.stage << " " << c.mode << " " << c.index;
        EXPECT_FLOAT_EQ(SoundGlobals()->channelLevels[1], c.level) << c.stage;
    }
    // Only stage kinds 15 and 16 in game mode 14 take the attribute (the cases above tell them apart).
    g_soundRequestImageData = SoundRequestImageData{};
    game::frontend::g_frontEndImageData = game::frontend::FrontEndImageData{};
}
