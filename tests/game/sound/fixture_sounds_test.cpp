// The fixture game's sound data, read through the sound front-end's own load
// completions on the held engine: the initial data registers the effect bank
// every effect request plays from, and a character pack registers its voices
// in its player's pool and its voice lines.
#include <cstring>

#include "game/records/fighter_record.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "sound_front_fixture.h"
#include "tools/fixture_game/fight_files.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;

class FixtureSoundsTest : public SoundFrontTest {
protected:
    FixtureSoundsTest() { fixture::ApplyFightSoundValues(); }
    ~FixtureSoundsTest() override {
        game::sound::g_soundLoadImageData = game::sound::SoundLoadImageData{};
        std::memset(game::sound::g_soundPackImageData.packMagic, 0, 3);
    }
    // A completed load of `bytes` for player `player`.
    GuestPtr<game::sound::SoundLoadRequest> Loaded(const fixture::Bytes& bytes, int32_t player) {
        GuestPtr<game::sound::SoundLoadRequest> r(Alloc(sizeof(game::sound::SoundLoadRequest)));
        r->destination[0] = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        r->status[0].size = static_cast<int32_t>(bytes.size());
        r->playerOrPool = player;
        r->fighterOrFirst = game::fight::GetFighterRecord(player).Address();
        return r;
    }
};

TEST_F(FixtureSoundsTest, TheInitialDataGivesEveryEffectRequestASound) {
    const fixture::Bytes data = fixture::InitialSoundData();
    EXPECT_GE(game::sound::OnInitialSoundDataLoaded(Loaded(data, 0)), 0);
    EXPECT_EQ(game::sound::BankHeaderOf(Manager(), 0)->count,
              static_cast<int32_t>(fixture::FightEffectSounds().size()));
    for (int32_t sound = 0; sound <= 34; ++sound) {
        if (sound == 33) continue;  // the special set's
        EXPECT_EQ(game::sound::PlaySoundEffect(sound, 0.0f), 0) << fixture::FightEffectSounds()[sound].role;
    }
    EXPECT_EQ(game::sound::PlaySoundEffect(35, 0.0f), -1);
    // The announcer's clips are bank 3 of the pool: every category-3 call the
    // scenes make has its clip, and one past them has none.
    EXPECT_EQ(game::sound::BankHeaderOf(Manager(), 3)->count, static_cast<int32_t>(fixture::AnnouncerClips().size()));
    for (int32_t clip = 0; clip <= 51; ++clip) EXPECT_EQ(game::sound::PlayCategory3Sound(clip, 0), 0) << clip;
    EXPECT_EQ(game::sound::PlayCategory3Sound(52, 0), -1);
}

TEST_F(FixtureSoundsTest, ACharacterPackRegistersItsVoicesAndItsVoiceLinesForEitherPlayer) {
    for (int32_t player = 0; player < 2; ++player) {
        GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(player);
        f->fighterIndex = static_cast<int8_t>(player);
        const fixture::Bytes pack = fixture::CharacterSoundPack(3 + player);
        EXPECT_GT(game::sound::OnCharacterSoundsLoaded(Loaded(pack, player)), 0) << player;
        const int32_t bank = game::sound::GetGlobalBankNumber(Manager(), player + 1, 3);
        EXPECT_EQ(game::sound::BankHeaderOf(Manager(), bank)->count,
                  static_cast<int32_t>(fixture::VoiceSounds(3 + player).size()));
        EXPECT_NE(game::sound::VoiceLineRecordOf(static_cast<uint32_t>(player), 1)->file, 0u) << player;
        EXPECT_NE(game::sound::SoundState()->packSignature[player], 0) << player;
    }
}

}  // namespace
