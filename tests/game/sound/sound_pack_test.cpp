// Sound packs and voice-line files: registration for characters, players, stages and modes, and the refusal of
// packs and files whose offsets, sizes or counts leave their bytes.
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_slots.h"
#include "sound_front_fixture.h"
#include "sound_pack_builder.h"

using namespace game::sound;
using namespace guest;
namespace sp = sound_packs;

class SoundPackTest : public SoundFrontTest {
protected:
    SoundPackTest() {
        std::memcpy(g_soundPackImageData.packMagic, "SPK", 3);
        std::memcpy(g_soundPackImageData.foreignVoiceMagic, "lbp", 3);
        for (int i = 0; i < 34; ++i) {
            g_soundPackImageData.voiceLevel[i] = 0.5f;
            g_soundPackImageData.altVoiceLevel[i] = 0.25f;
        }
        fighter_ = game::fight::GetFighterRecord(1);
        fighter_->fighterIndex = 1;
        fighter_->bodyNumber = 6;
        fighter_->secondCharacterNumber = 4;
    }
    sp::Bytes Wave(size_t sounds) { return ConstantBank(std::vector<int16_t>(sounds, 1000), 48); }
    GuestAddress Place(const sp::Bytes& b) { return PlaceBytes(b.data(), static_cast<uint32_t>(b.size())); }
    GuestPtr<game::fight::FighterRecord> fighter_;
};

TEST_F(SoundPackTest, ACharacterPackOfPlayerOneShiftsItsChannels) {
    sp::Bytes pack =
        sp::Pack({{sp::BankHeader({{127, 1, 1}, {127, 3, 5}}), Wave(2)}, {sp::BankHeader({{127, 1, 3}}), Wave(1)}});
    GuestAddress at = Place(pack);
    int32_t r = RegisterCharacterSounds(fighter_.Address(), at, 1, static_cast<uint32_t>(pack.size()));
    EXPECT_GE(r, 1000);
    EXPECT_EQ(SoundState()->registeredCharacter[1][1], 6);
    // Pool 2 from index 1: banks 15 and 16. Voice channels one higher; level channels too past index 0.
    GuestPtr<SoundBankHeader> first = BankHeaderOf(Manager(), 15), second = BankHeaderOf(Manager(), 16);
    EXPECT_EQ(SoundEntryOf(first, 0)->voiceChannel, 2);
    EXPECT_EQ(SoundEntryOf(first, 1)->voiceChannel, 6);
    EXPECT_EQ(SoundEntryOf(first, 0)->levelChannel, 2);
    EXPECT_EQ(SoundEntryOf(second, 0)->voiceChannel, 4);
    EXPECT_EQ(SoundState()->channelBaseLevels[14], 0.5f);
    EXPECT_EQ(SoundGlobals()->channelLevels[14], 0.5f);
    // Without the flag: under the second character number, from index 0, where the level channel stays.
    r = ClearThenForwardA(fighter_.Address(), at, static_cast<uint32_t>(pack.size()));
    EXPECT_GE(r, 0);
    EXPECT_EQ(SoundState()->registeredCharacter[1][0], 4);
    EXPECT_EQ(SoundEntryOf(BankHeaderOf(Manager(), 14), 0)->levelChannel, 2) << "shifted once in the pack already";
}

TEST_F(SoundPackTest, MalformedPacksAreRefusedWhole) {
    sp::Bytes good = sp::Pack({{sp::BankHeader({{}}), Wave(1)}});
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t size;  // 0: whole
    } cases[] = {
        {"magic", 0, 0x58000000, 0},
        {"version", 16, 257, 0},
        {"no blocks", 20, 0, 0},
        {"eleven blocks", 20, 11, 0},
        {"header offset", 24, 0x7FFFFFF0, 0},
        {"header size", 28, 0xFFFFFFF0, 0},
        {"wave offset", 32, 0x10000000, 0},
        {"wave size", 36, 0x00100000, 0},
        {"cut short", 0, 0x53504B00, 60},
    };
    for (const Case& c : cases) {
        sp::Bytes bad = good;
        if (c.at || c.value != 0x53504B00) sp::Put32(bad, c.at, c.at == 0 ? c.value : c.value);
        uint32_t size = static_cast<uint32_t>(c.size ? c.size : bad.size());
        GuestAddress at = Place(bad);
        uint32_t serial = static_cast<uint32_t>(Manager()->serial.get());
        EXPECT_EQ(RegisterCharacterSounds(fighter_.Address(), at, 1, size), -1) << c.what;
        EXPECT_EQ(RegisterStageSounds(Alloc(8), at, size), -1) << c.what;
        EXPECT_EQ(RegisterSpecialSoundsA(at, size), -1) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(Manager()->serial.get()), serial) << c.what << ": nothing registered";
    }
    EXPECT_EQ(RegisterSoundBlocks(Place(good) + 24, 11, Place(good), 3, 0, 0, static_cast<uint32_t>(good.size())), -1);
    EXPECT_EQ(RegisterSoundBlocks(Place(good) + 24, 0, Place(good), 3, 0, 0, static_cast<uint32_t>(good.size())), -1);
}

TEST_F(SoundPackTest, StageSpecialAndModeSets) {
    sp::Bytes pack = sp::Pack({{sp::BankHeader({{}}), Wave(1)}});
    GuestAddress at = Place(pack);
    uint32_t size = static_cast<uint32_t>(pack.size());
    GuestAddress stage = Alloc(8);
    Store32(stage + 4, 0x47);
    SoundState()->specialSetAReady = 1;
    EXPECT_GE(RegisterStageSounds(stage, at, size), 0);
    EXPECT_EQ(SoundState()->stageSoundId, 7);
    EXPECT_EQ(SoundState()->specialSetAReady, 0u);
    EXPECT_EQ(SoundGlobals()->channelLevels[24], 0.0f);
    EXPECT_GE(RegisterSpecialSoundsA(at, size), 0);
    EXPECT_EQ(SoundState()->specialSetAReady, 1u);
    EXPECT_GE(RegisterSpecialSoundsB(at, size), 0);
    EXPECT_EQ(SoundState()->specialSetAReady, 0u);
    EXPECT_EQ(SoundState()->specialSetBReady, 1u);
    EXPECT_GE(RegisterModeSoundSet(at, size), 0);
    EXPECT_EQ(BankHeaderOf(Manager(), 5)->count, 1) << "pool 0 index 5";
    game::flow::GetGameState()->sceneState = 13;
    BankHeaderOf(Manager(), 18)->count = 0;
    EXPECT_GE(RegisterModeSoundSet(at, size), 0);
    EXPECT_EQ(BankHeaderOf(Manager(), 18)->count, 1) << "pool 3 index 0 in scene state 13";
}

// The screens' sets, reached at their console addresses as the screens and the scene data reach them: the
// selection screen's set A lets effect 33 play; the audio options screen's file is set B, whose samples play
// through the special bank (set A is then no longer ready); the scene data's mode set goes to pool 0 index 5.
TEST_F(SoundPackTest, TheScreensSetsPlayOnceRegistered) {
    sp::Bytes pack = sp::Pack({{sp::BankHeader({{}, {}}), Wave(2)}});
    GuestAddress at = Place(pack);
    const uint32_t size = static_cast<uint32_t>(pack.size());
    constexpr GuestAddress kSetB = 0x8212D3D0, kSpecialSound = 0x8212C310, kModeSet = 0x8212D4D0;
    EXPECT_EQ(GUEST_ADDRESS_OF(RegisterSpecialSoundsB), kSetB);
    EXPECT_EQ(GUEST_ADDRESS_OF(PlaySpecialBankSound), kSpecialSound);
    EXPECT_EQ(GUEST_ADDRESS_OF(RegisterModeSoundSet), kModeSet);
    EXPECT_EQ(GUEST_ADDRESS_OF(RegisterModeCharacterSounds), 0x8212C048u);

    EXPECT_EQ(PlaySoundEffect(33, 0.0f), -1) << "no set A yet";
    EXPECT_EQ(CallGuest<int32_t>(kSpecialSound, int32_t{0}, 0.0f), -1) << "no set B yet";
    EXPECT_GE(RegisterSpecialSoundsA(at, size), 0);
    EXPECT_EQ(PlaySoundEffect(33, 0.0f), 0);
    EXPECT_EQ(CallGuest<int32_t>(kSpecialSound, int32_t{0}, 0.0f), -1) << "set A is not set B";

    EXPECT_GE(CallGuest<int32_t>(kSetB, at, size), 0);
    EXPECT_EQ(SoundState()->specialSetBReady, 1u);
    EXPECT_EQ(PlaySoundEffect(33, 0.0f), -1) << "set B replaces set A";
    for (int32_t sample : {0, 1}) EXPECT_EQ(CallGuest<int32_t>(kSpecialSound, sample, 0.0f), 0) << sample;
    EXPECT_EQ(CallGuest<int32_t>(kSpecialSound, int32_t{2}, 0.0f), -1) << "past the bank's two sounds";

    // A file that is no pack leaves set B as it was.
    sp::Bytes bad = pack;
    bad[16 + 3] = 1;  // version 257
    EXPECT_EQ(CallGuest<int32_t>(kSetB, Place(bad), size), -1);
    EXPECT_EQ(SoundState()->specialSetBReady, 1u);

    BankHeaderOf(Manager(), 5)->count = 0;
    EXPECT_GE(CallGuest<int32_t>(kModeSet, at, size), 0);
    EXPECT_EQ(BankHeaderOf(Manager(), 5)->count, 2) << "pool 0 index 5";
}

TEST_F(SoundPackTest, VoiceLineFilesInEitherOrder) {
    for (bool foreign : {false, true}) {
        sp::Bytes file = sp::VoiceLines({2, 1}, {{0, 3}, {3, 2}, {5, 1}},
                                        {{1, 10}, {2, 20}, {3, 30}, {4, 0}, {0, 0}, {1, 5}}, foreign);
        GuestAddress at = Place(file);
        GuestPtr<VoiceLineRecord> r = VoiceLineRecordOf(1, 0);
        ASSERT_EQ(ParseVoiceLineData(r, fighter_.Address(), at, 0x1234, static_cast<uint32_t>(file.size())), 1)
            << foreign;
        EXPECT_EQ(std::memcmp(HostPtr(at), "pbl", 3), 0);
        EXPECT_EQ(Load32(at + 28), 2u);
        EXPECT_EQ(r->firstEntry[1], 2);
        EXPECT_EQ(r->firstEntry[2], 3);
        EXPECT_EQ(r->state, 1);
        EXPECT_EQ(r->characterId, 6);
        EXPECT_EQ(r->endRoutine, 0x1234u);
        EXPECT_EQ(Load16(at + 64 + 84), 3u) << "entry 1's first frame, in console order";
        // A second parse of the converted file converts nothing again.
        ASSERT_EQ(ParseVoiceLineData(r, fighter_.Address(), at, 0, static_cast<uint32_t>(file.size())), 1);
        EXPECT_EQ(Load16(at + 64 + 84), 3u);
    }
}

TEST_F(SoundPackTest, MalformedVoiceLineFilesLeaveTheRecordEmptyAndUntouched) {
    sp::Bytes good = sp::VoiceLines({1}, {{0, 1}}, {{1, 1}}, true);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t size;
    } cases[] = {
        {"version 257", 16, 257, 0},
        {"nine lines", 28, 9, 0},
        {"data offset", 24, 0x10000, 0},
        {"variants", 32, 1000, 0},
        {"negative variants", 36, 0xFFFFFFFF, 0},
        {"magic", 0, 0x41424300, 0},
        {"short", 28, 1, 40},
    };
    for (const Case& c : cases) {
        sp::Bytes bad = good;
        sp::Put32(bad, c.at, c.value, c.at != 0);
        uint32_t size = static_cast<uint32_t>(c.size ? c.size : bad.size());
        GuestAddress at = Place(bad);
        GuestPtr<VoiceLineRecord> r = VoiceLineRecordOf(0, 1);
        EXPECT_EQ(ParseVoiceLineData(r, fighter_.Address(), at, 0, size), 0) << c.what;
        EXPECT_EQ(r->state, 0) << c.what;
        EXPECT_EQ(r->characterId, -1) << c.what;
        EXPECT_EQ(std::memcmp(HostPtr(at), bad.data(), bad.size()), 0) << c.what << ": nothing converted";
    }
}

TEST_F(SoundPackTest, PlayerSoundDataOfBothKinds) {
    sp::Bytes pack = sp::Pack({{sp::BankHeader({{}}), Wave(1)}});
    GuestAddress at = Place(pack);
    EXPECT_GE(RegisterPlayerSoundData(fighter_.Address(), at, 2, static_cast<uint32_t>(pack.size())), 0);
    EXPECT_EQ(BankHeaderOf(Manager(), 7)->count, 1) << "pool 0 index 7 for player 1";
    EXPECT_EQ(RegisterPlayerSoundData(fighter_.Address(), at, 3, static_cast<uint32_t>(pack.size())), -1);
    fighter_->bodyNumber = 24;
    VoiceSlotOf(1)->active = 1;
    int32_t serial = Manager()->serial;
    EXPECT_EQ(RegisterPlayerSoundData(fighter_.Address(), at, 12, static_cast<uint32_t>(pack.size())), serial);
    EXPECT_EQ(VoiceSlotOf(1)->active, 0);
}

// A character's kind-12 sounds attach the cue file that entry 5 of the character's data file holds (the block in
// the fighter's arena), and register the pack itself as the character's sounds; a pack whose own bytes would read
// as an offset table names no cue file.
TEST_F(SoundPackTest, PlayerVoicesAttachTheCueFileOfTheCharacterDataFile) {
    std::memcpy(g_voiceSlotImageData.cueMagic, "VCUE", 4);
    sp::Bytes cue(32, 0);
    std::memcpy(cue.data(), "VCUE", 4);
    sp::Put32(cue, 16, kVoiceCueVersion);
    sp::Put32(cue, 24, 32);
    // The character data file: an offset table of seven entries, entry 5 the cue file, the others empty.
    const uint32_t table = 4 + 4 * 8, entryAt = 48;
    auto dataFile = [&](bool withCue) {
        sp::Bytes file(entryAt, 0);
        sp::Put32(file, 0, 7);
        for (uint32_t e = 0; e <= 7; ++e)
            sp::Put32(file, 4 + 4 * e, entryAt + (withCue && e > 5 ? static_cast<uint32_t>(cue.size()) : 0));
        if (withCue) file.insert(file.end(), cue.begin(), cue.end());
        return file;
    };
    static_assert(table <= entryAt);
    sp::Bytes pack = sp::Pack({{sp::BankHeader({{}}), Wave(1)}});
    const GuestAddress packAt = Place(pack);
    const uint32_t packBytes = static_cast<uint32_t>(pack.size());
    GuestPtr<game::framework::NamedArena> arena(Alloc(sizeof(game::framework::NamedArena)));

    const sp::Bytes with = dataFile(true);
    arena->base = Place(with);
    fighter_->characterArena = arena;
    fighter_->characterLoad.size = static_cast<int32_t>(with.size());
    EXPECT_GE(RegisterPlayerSoundData(fighter_.Address(), packAt, 12, packBytes), 0);
    EXPECT_EQ(VoiceSlotOf(1)->active, 1);
    EXPECT_EQ(VoiceSlotOf(1)->file, arena->base + entryAt);
    EXPECT_EQ(SoundState()->registeredCharacter[1][1], 6);

    struct Case {
        const char* what;
        bool withCue;
        int32_t size;  // the character file's loaded bytes; -1: as built
        bool arena;
    } cases[] = {
        {"entry 5 empty", false, -1, true},
        {"the file cut before its table ends", true, 20, true},
        {"no file loaded", true, 0, true},
        {"no arena", true, -1, false},
    };
    for (const Case& c : cases) {
        const sp::Bytes file = dataFile(c.withCue);
        arena->base = Place(file);
        fighter_->characterArena = c.arena ? arena : GuestPtr<game::framework::NamedArena>();
        fighter_->characterLoad.size = c.size < 0 ? static_cast<int32_t>(file.size()) : c.size;
        VoiceSlotOf(1)->active = 1;
        EXPECT_GE(RegisterPlayerSoundData(fighter_.Address(), packAt, 12, packBytes), 0) << c.what;
        EXPECT_EQ(VoiceSlotOf(1)->active, 0) << c.what;
    }
}

TEST_F(SoundPackTest, TheModesCharacterSetBecomesResident) {
    sp::Bytes lines = sp::VoiceLines({1}, {{0, 2}}, {{1, 10}, {2, 20}}, false);
    sp::Bytes pack = sp::Pack({{sp::BankHeader({{}, {}}), Wave(2)}, {sp::BankHeader({{}}), lines}});
    GuestAddress at = Place(pack);
    const uint32_t bytes = static_cast<uint32_t>(pack.size());
    GuestPtr<SoundFrontEndState> state = SoundState();
    state->packAddress[0] = at;
    SoundLoads()->residentPack = at;
    SoundLoads()->residentFirst = 3;
    *PendingLoadWord(1) = 1;
    EXPECT_EQ(RegisterModeCharacterSounds(fighter_.Address(), 3, at, bytes), -1) << "kind 2 only";
    EXPECT_EQ(*PendingLoadWord(1), 1u);
    game::flow::GetGameState()->restartWord = 1;
    EXPECT_EQ(RegisterModeCharacterSounds(fighter_.Address(), 2, at, bytes), 0) << "muted";
    game::flow::GetGameState()->restartWord = 0;
    EXPECT_EQ(*PendingLoadWord(1), 1u);

    EXPECT_EQ(RegisterModeCharacterSounds(fighter_.Address(), 2, at, bytes), 0);
    EXPECT_EQ(BankHeaderOf(Manager(), 17)->count, 2) << "pool 2 index 3";
    EXPECT_EQ(VoiceLineRecordOf(1, 1)->state, 1) << "block 1's voice lines";
    EXPECT_EQ(VoiceLineRecordOf(1, 1)->file, at + Load32(at + 24 + 16 + 8));
    EXPECT_EQ(*PendingLoadWord(1), 0u);
    EXPECT_EQ(state->packAddress[1], at);
    EXPECT_EQ(state->packAddress[0], 0u) << "no longer resident for player 0";
    EXPECT_EQ(SoundLoads()->residentFirst, -2);
    EXPECT_EQ(state->setKey[1], 6 * 256 + 2);
    EXPECT_EQ(state->packSignature[1], SoundPackSignature(at));

    // A pack that is not one keeps its bookkeeping all the same, and is refused.
    sp::Bytes bad = pack;
    bad[16 + 3] = 1;  // version 257
    GuestAddress badAt = Place(bad);
    EXPECT_EQ(RegisterModeCharacterSounds(fighter_.Address(), 2, badAt, bytes), -1);
    EXPECT_EQ(state->packAddress[1], badAt);
    EXPECT_EQ(state->packSignature[1], SoundPackSignature(badAt));
    // Character 24 has no sounds.
    fighter_->bodyNumber = 24;
    EXPECT_EQ(RegisterModeCharacterSounds(fighter_.Address(), 2, at, bytes), 0);
    EXPECT_EQ(state->packAddress[1], badAt);
}
