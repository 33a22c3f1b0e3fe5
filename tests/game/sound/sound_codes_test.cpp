// Character sound codes that follow a motion or an owner, and the screen-panned sound, on a manager whose
// requests all wait in pending slots.
#include <vector>

#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/stage_ambience.h"
#include "game/text/hud_popup.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/sound_request_probe.h"

using namespace game::sound;
using namespace guest;
using game::fight::FighterRecord;
using guest::testing::FakeRoutine;

namespace {

struct Heard {
    int32_t pool, sound, delay;
    float volume;
    int16_t parameterA, parameterB;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << "{pool " << h.pool << ", sound " << h.sound << ", delay " << h.delay << ", volume " << h.volume
               << ", A " << h.parameterA << ", B " << h.parameterB << "}";
}

class SoundCodeTest : public guest::testing::GuestTest {
protected:
    // Every character's parameter entry s names (the player's pool, index 0, sound s & 63); parameter B of
    // player q's pool-selector-1 index 0 is 100 + q. Tables: T-motion[r][c] = 8r + c + 10, T-owner (3 rows)
    // [r][c] = 6r + c + 20, T-follow (3 rows) [r][c] = 5r + c + 30, T-pick[4] = 1, T-route[i] = 40 + i.
    SoundCodeTest() : probe_([this](uint32_t bytes) { return Alloc(bytes, 16); }) {
        GuestAddress table = Alloc(224 * 4), tables = Alloc(33 * 4);
        for (uint32_t s = 0; s < 224; ++s) {
            Store8(table + 4 * s, 1);
            Store8(table + 4 * s + 1, 0);
            Store8(table + 4 * s + 2, static_cast<uint8_t>(s & 63));
        }
        for (uint32_t c = 0; c < 33; ++c) Store32(tables + 4 * c, table);
        StageSoundImageData& d = g_stageSoundImageData;
        d = StageSoundImageData{};
        d.parameterTables = tables;
        d.parameterB = Alloc(2 * 32);
        for (uint32_t q = 0; q < 2; ++q) Store16(d.parameterB + 2 * (16 * q + 4), static_cast<uint16_t>(100 + q));
        d.codeTables[0] = Table(7, 3, 8, 10);
        d.codeTables[1] = Table(3, 6, 6, 20);
        d.ownerRows = 3;
        d.codeTables[2] = Table(3, 5, 5, 30);
        d.followRows = 3;
        d.pickTable = Alloc(2 * 33);
        Store16(d.pickTable + 2 * 4, 1);
        d.routeTable = Table(1, 8, 0, 40);
        d.routeCount = 8;
        d.pairVolume = 0.5f;
        d.motionCategoryAt = 0x0E;
        d.motionVariantAt = 0x10;
        d.motionFieldAAt = 0x12;
        for (int i = 0; i < 2; ++i) {
            f_[i] = game::fight::GetFighterRecord(i);
            f_[i]->fighterIndex = static_cast<int8_t>(i);
            f_[i]->characterNumber = static_cast<int16_t>(4 + 3 * i);
            f_[i]->secondCharacterNumber = static_cast<int16_t>(5 + 3 * i);
            f_[i]->bodyNumber = 6;
        }
        SoundState()->registeredCharacter[0][0] = 4;
    }
    // A 16-bit table of rows x columns whose entry (r, c) is step x r + c + first.
    GuestAddress Table(uint32_t rows, uint32_t columns, int32_t step, int32_t first) {
        GuestAddress t = Alloc(2 * rows * columns);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
                Store16(t + 2 * (r * columns + c),
                        static_cast<uint16_t>(step * static_cast<int32_t>(r) + static_cast<int32_t>(c) + first));
        return t;
    }
    // Gives fighter i a current motion record with these words.
    void Motion(int i, int16_t category, int16_t variant, int16_t a, int16_t b) {
        GuestAddress m = Alloc(sizeof(game::fight::ActionRecord));
        Store16(m + 0x0E, static_cast<uint16_t>(category));
        Store16(m + 0x10, static_cast<uint16_t>(variant));
        Store16(m + 0x12, static_cast<uint16_t>(a));
        Store16(m + 0x14, static_cast<uint16_t>(b));
        f_[i]->action = GuestPtr<game::fight::ActionRecord>(m);
    }
    int32_t Code(int32_t code, int32_t flag = 0, float level = 1.0f) {
        return static_cast<int32_t>(PlayPositionalSound(f_[0].Address(), code, 0, flag, level));
    }
    // The requests waiting now, in order; their slots are freed.
    std::vector<Heard> Take() {
        std::vector<Heard> heard;
        GuestPtr<SoundManager> m = TheSoundManager();
        for (uint32_t i = 0; i < kPendingSlotCount; ++i) {
            if (m->pending[i] == 0u) continue;
            GuestPtr<PendingSoundRequest> w(m->pending[i] + game::framework::kTaskWorkOffset);
            heard.push_back({w->request.pool, w->request.sound, static_cast<int32_t>(w->request.delay.get()),
                             w->request.volume, w->request.parameterA, w->request.parameterB});
        }
        probe_.Take();
        return heard;
    }

    guest::testing::SoundRequestProbe probe_;
    GuestPtr<FighterRecord> f_[2];
};

TEST_F(SoundCodeTest, CodeZeroFollowsTheCurrentMotion) {
    struct Case {
        const char* what;
        bool motion;
        int16_t category, a, b, body;
        int32_t result;
        std::vector<Heard> heard;
    } cases[] = {
        {"no motion", false, 0, 0, 0, 6, 0, {{1, 9, 0, 1.0f, 0, 100}}},
        {"row 0, two frames", true, 0, 0, 2, 6, 0, {{1, 11, 0, 1.0f, 0, 100}}},
        {"row 8 % 7, no length", true, 8, 5, 5, 6, 0, {{1, 18, 0, 1.0f, 0, 100}}},
        {"a length past 3", true, 3, 0, 9, 6, 0, {{1, 36, 0, 1.0f, 0, 100}}},
        {"a negative row", true, -3, 0, 1, 6, -1, {}},
        {"category 5", true, 5, 0, 1, 6, 0, {{1, 50, 0, 1.0f, 0, 100}}},
        {"category 5 of character 18", true, 5, 0, 1, 18, 0, {{1, 47, 0, 1.0f, 0, 1}, {1, 50, 0, 1.0f, 0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.motion) Motion(0, c.category, 0, c.a, c.b);
        else f_[0]->action = nullptr;
        f_[0]->bodyNumber = c.body;
        EXPECT_EQ(Code(0), c.result);
        EXPECT_EQ(Take(), c.heard);
    }
    // The motion codes take column 1 of their row whatever the motion.
    EXPECT_EQ(Code(154), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{1, 11, 0, 1.0f, 0, 100}}));
    EXPECT_EQ(Code(160), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{1, 59, 0, 1.0f, 0, 100}}));
}

TEST_F(SoundCodeTest, MotionWordsWithoutAKnownPlaceCountAsNoMotion) {
    Motion(0, 3, 0, 0, 9);
    g_stageSoundImageData.motionCategoryAt = -1;
    EXPECT_EQ(Code(0), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{1, 9, 0, 1.0f, 0, 100}}));
    EXPECT_EQ(Code(43), -1) << "code 43 needs its owner's motion";
    EXPECT_TRUE(Take().empty());
}

TEST_F(SoundCodeTest, OwnerCodesTakeTheOwnersMotionPlayerAndCharacter) {
    f_[0]->soundOwner = f_[1];
    Motion(1, 1, 2, 0, 0);
    // Code 43: T-owner[1][2] for the owner's player; a pair (two panned requests at the pair volume, the second
    // two frames later) once the owner's pair count reaches 4.
    EXPECT_EQ(Code(43, 0, 0.8f), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{2, 28, 0, 0.8f, 0, 101}}));
    f_[1]->pairCount = 4;
    EXPECT_EQ(Code(43, 0, 0.8f), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{2, 28, 0, 0.4f, -64, 101}, {2, 28, 2, 0.4f, 64, 101}}));
    EXPECT_EQ(Code(43, 1, 0.8f), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{2, 28, 0, 0.8f, 0, 101}})) << "a tracked voice is never a pair";
    // Code 75: T-route[2 x 1 + T-pick[4]] of the object's own character first, then T-follow[1][2].
    EXPECT_EQ(Code(75), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{1, 43, 0, 1.0f, 0, 100}, {2, 37, 0, 1.0f, 0, 101}}));
    // Codes 161..170 always, 47..71 with the owner's sound byte, sound as the owner's player.
    EXPECT_EQ(Code(161), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{2, 161 & 63, 0, 1.0f, 0, 101}}));
    EXPECT_EQ(Code(50), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{1, 50, 0, 1.0f, 0, 100}}));
    f_[1]->ownerSound = 1;
    EXPECT_EQ(Code(50), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{2, 50, 0, 1.0f, 0, 101}}));
    EXPECT_EQ(Code(100), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{1, 100 & 63, 0, 1.0f, 0, 100}}));
    // A fighter without an owner is its own.
    f_[0]->soundOwner = nullptr;
    Motion(0, 2, 0, 0, 0);
    EXPECT_EQ(Code(43), 0);
    EXPECT_EQ(Take(), (std::vector<Heard>{{1, 32, 0, 1.0f, 0, 100}}));
}

TEST_F(SoundCodeTest, OwnerCodesOutsideTheirTablesAreRefused) {
    f_[0]->soundOwner = f_[1];
    f_[1]->action = nullptr;
    EXPECT_EQ(Code(43), -1) << "an owner without a motion";
    for (auto [category, variant] : {std::pair{3, 0}, {0, 6}, {-1, 0}}) {
        Motion(1, static_cast<int16_t>(category), static_cast<int16_t>(variant), 0, 0);
        EXPECT_EQ(Code(43), -1) << category << "," << variant;
    }
    Motion(1, 4, 0, 0, 0);
    EXPECT_EQ(Code(75), -1) << "T-route past its end plays no lead sound and T-follow has no row 4";
    EXPECT_TRUE(Take().empty());
}

TEST_F(SoundCodeTest, TheScreenPannedSoundNeedsModeTenOrTheEffectFloat) {
    g_stageSoundImageData.effectThreshold = 0.25f;
    f_[1]->bodyNumber = 24;
    f_[1]->sideFlag = 1;
    struct Case {
        int32_t mode, code, playerBit;
        float effect;
        int32_t result;
        size_t heard;
    } cases[] = {
        {10, 181, 1, 0.0f, 0, 1}, {3, 181, 1, 0.0f, 0, 0}, {3, 181, 1, 0.25f, 0, 0},
        {3, 181, 1, 0.5f, 0, 1},  {3, 181, 0, 0.5f, 0, 0}, {10, 180, 1, 0.0f, -1, 0},
    };
    for (const Case& c : cases) {
        game::flow::GetModeControl()->currentMode = c.mode;
        f_[1]->effectFloat = c.effect;
        EXPECT_EQ(PlayScreenPannedSound(c.code, 0, c.playerBit), c.result) << c.mode << " " << c.effect;
        std::vector<Heard> heard = Take();
        ASSERT_EQ(heard.size(), c.heard) << c.mode << " " << c.effect;
        if (c.heard) {
            EXPECT_EQ(heard[0].sound, 30);
        }
    }
}

// The stage table's sounds play at 1.0, except code 0x3010 itself, which takes the special volume: a code that only
// shares its low bits (0x13010) does not.
// Mode-set sounds: pool 0 index 5 (pool 3 index 0 in the special bout), the
// sound number's low six bits, no delay, and the player's voice reference only
// when the flag asks for it.
TEST_F(SoundCodeTest, ModeSetSoundsPlayFromTheirSetWithThePlayersReference) {
    struct Case {
        int32_t sceneState, sound, player, flag;
        int32_t pool, index, number;
        bool ref;
    } cases[] = {
        {0, 0x45, 0, 0, 0, 5, 5, false},
        {0, 7, 1, 1, 0, 5, 7, true},
        {game::flow::kSceneStateSpecialBout, 0x7E, 0, 1, 3, 0, 62, true},
        {game::flow::kSceneStateSpecialBout, 3, 3, 0, 3, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sceneState << " " << c.sound);
        game::flow::GetGameState()->sceneState = c.sceneState;
        EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(PlayModeSetSound), c.sound, 99, c.player, c.flag), 0);
        GuestPtr<SoundManager> m = TheSoundManager();
        ASSERT_NE(m->pending[0], 0u);
        GuestPtr<PendingSoundRequest> work(m->pending[0] + game::framework::kTaskWorkOffset);
        EXPECT_EQ(work->request.pool, c.pool);
        EXPECT_EQ(work->request.index, c.index);
        EXPECT_EQ(work->request.sound, c.number);
        EXPECT_EQ(work->request.delay, 0u);
        const GuestAddress ref = kSoundFrontEndStateAddress + offsetof(SoundFrontEndState, playerVoiceRefs) +
                                 static_cast<uint32_t>(c.player & 1) * sizeof(VoiceRef);
        EXPECT_EQ(work->ref.Address(), c.ref ? ref : 0u);
        EXPECT_EQ(Take().size(), 1u);
    }
    game::flow::GetGameState()->sceneState = 0;
}

TEST_F(SoundCodeTest, OnlyStageCode3010TakesTheSpecialVolume) {
    g_stageSoundImageData.code3010Volume = 0.25f;
    GuestAddress table = Alloc(256 * 4), tables = Alloc(32 * 4);
    for (uint32_t e = 0; e < 256; ++e) {
        Store8(table + 4 * e + 1, 1);
        Store8(table + 4 * e + 2, static_cast<uint8_t>(e & 63));
    }
    Store32(tables + 4 * 5, table);
    g_stageSoundImageData.stageKindTables = tables;
    game::flow::CurrentStage()->stageKind = 5;
    struct Case {
        int32_t code, sound;
        float volume;
    } cases[] = {{0x3010, 0x10, 0.25f}, {0x13010, 0x10, 1.0f}, {0x7FFF3010, 0x10, 1.0f},
                 {0x3011, 0x11, 1.0f},  {0x2010, 0x10, 1.0f},  {0x10, 0x10, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlayStageTableSound(c.code, 0), 0) << std::hex << c.code;
        EXPECT_EQ(Take(), (std::vector<Heard>{{3, c.sound, 0, c.volume, 0, 0}})) << std::hex << c.code;
    }
}

}  // namespace
