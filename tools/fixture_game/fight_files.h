// The fixture game's fight files beside the fighters and the stage: the
// computer opponent's data, the fight's sound packs, the HUD's files and the
// effect data the motion events name. Each is written from the format the
// game's reader reads and built here, by itself, so that the readers' tests
// read the very bytes the data folder holds; effect_files.cpp,
// fight_sounds.cpp, hud_files.cpp and opponent_files.cpp put them in place.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/effects/particles/particle_bursts.h"
#include "game/effects/stage/stage_effects.h"
#include "game/flow/modes/front_modes.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/pages/file_loading.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_data.h"
#include "game/opponent/cpu_records.h"
#include "game/render/lights/stage_environment.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_packs.h"
#include "standins/graphics/d3d.h"
#include "tests/game/render/model/par_builder.h"
#include "tests/game/sound/sound_pack_builder.h"
#include "tests/support/resident_block.h"
#include "tools/fixture_game/map_files.h"
#include "tests/support/sound_files.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/grid_layouts.h"
#include "tools/fixture_game/material_files.h"

namespace fixture {

// Puts a member no other piece of the data set has given; two pieces that
// name one member are a fault of the data set, so the generator stops with
// the reason rather than let one of them silently replace the other.
template <class Game>
void PutOwnMember(Game& game, int archive, int member, Bytes bytes, const char* what) {
    const auto given = game.members().find(archive);
    if (given != game.members().end() && given->second.count(member) != 0) {
        std::fprintf(stderr, "fixture_game: %s: member %d of archive %d is given by another piece already\n", what,
                     member, archive);
        std::exit(1);
    }
    game.PutMember(archive, member, std::move(bytes));
}

// ---- the computer opponent's data ---------------------------------------------------------------

// The pad inputs of an opponent sequence word (operation 1): bit k of the
// operand stands for the k-th input mask of the sequence interpreter, bits
// 1..9 the directions of a numeric keypad (8 up, 2 down, 4 back, 6 forward),
// bits 10..13 the buttons.
enum OpponentInput : uint16_t {
    kOpponentUp = 1u << 8,       // the up direction (keypad 8)
    kOpponentBack = 1u << 4,     // the left direction (keypad 4)
    kOpponentForward = 1u << 6,  // the right direction (keypad 6)
    kOpponentDown = 1u << 2,     // the down direction (keypad 2)
    kOpponentPunch = 1u << 10,   // the first action button
    kOpponentKick = 1u << 11,    // the second action button
    kOpponentGuard = 1u << 13,   // the guard button (the think step's own guard bit)
};

// One made-up action of the opponent: a name for CONTENTS.txt, its inputs
// held for a number of frames each, and the reach it is chosen at. The data
// file numbers them from 1: action 0 is the game's "no action" (a search
// that picks it starts nothing), so it is an empty entry of no weight.
struct OpponentMove {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> inputs;  // (inputs, frames), in order
    uint16_t reach;
};

inline const std::vector<OpponentMove>& OpponentMoves() {
    static const std::vector<OpponentMove> moves = {
        // A walk cycle a press of the direction: the walk in presses it three
        // times, a cycle each.
        {"walk in",
         {{kOpponentForward, 20}, {0, 4}, {kOpponentForward, 20}, {0, 4}, {kOpponentForward, 20}, {0, 4}},
         4000},
        // The strikes' reach is the distance within which they land: the
        // fixture fighters' hand and foot spheres reach the opponent's torso
        // up to about 1.2 and 1.4 apart.
        {"jab", {{kOpponentPunch, 6}, {0, 10}}, 1100},
        {"kick", {{kOpponentKick, 6}, {0, 14}}, 1300},
        {"guard", {{kOpponentGuard, 16}}, 1200},
        {"step back", {{kOpponentBack, 16}}, 600},
        {"jump", {{kOpponentUp, 8}, {0, 20}}, 2000},
    };
    return moves;
}

// The weight every made-up action has in every behaviour set (its high byte
// is what makes an action a candidate).
inline constexpr uint16_t kOpponentMoveWeight = 0x3200;
// The data file's number of the first made-up action (0 is no action).
inline constexpr uint32_t kOpponentFirstAction = 1;

// The opponent's data file: an offset table of the sequence words (entry 0),
// the action table (1), two entries the opponent does not read (2, 3), the
// weight table (4) and the move list's references (5: 22 nested entries, 6: 8
// pages), all empty pages and moves: the move list has nothing to show.
inline Bytes OpponentDataFile() {
    using namespace game::opponent;
    const std::vector<OpponentMove>& moves = OpponentMoves();
    Writer sequence;
    // Action 0, no action: its sequence is its end alone.
    std::vector<uint16_t> starts = {0};
    sequence.U32(0x00050005u);
    for (const OpponentMove& m : moves) {
        starts.push_back(static_cast<uint16_t>(sequence.size() / 4));
        for (const auto& [inputs, frames] : m.inputs) sequence.U32(0x00010000u | inputs).U32(frames);
        sequence.U32(0x00050005u);  // the sequence's end
    }
    Writer actions;
    actions.U32(static_cast<uint32_t>(kOpponentFirstAction + moves.size()));
    actions.Raw(Bytes(kCpuActionEntrySize, 0));
    for (size_t n = 0; n < moves.size(); ++n) {
        Bytes entry(kCpuActionEntrySize, 0);
        SetBe16(entry, 2, starts[kOpponentFirstAction + n]);
        SetBe16(entry, kCpuActionReachOffset, moves[n].reach);
        // Chosen in every own band, marked for the first search, and as
        // quick as its first input is long.
        SetBe32(entry, kCpuActionFlagsOffset, 0x000000FFu);
        entry[kCpuActionFlagByteOffset] = 1;
        entry[kCpuActionSpeedOffset] = static_cast<uint8_t>(moves[n].inputs.front().second);
        actions.Raw(entry);
    }
    Bytes weights(kCpuWeightTableBytes, 0);
    for (uint32_t set = 0; set < kCpuWeightTableBytes / (2u * kCpuMaxCandidates); ++set)
        for (size_t n = 0; n < moves.size(); ++n)
            SetBe16(weights, 2 * (set * kCpuMaxCandidates + kOpponentFirstAction + n), kOpponentMoveWeight);
    std::vector<Bytes> moveRefs(kCpuMoveRefCount, Bytes(4, 0)), pageRefs(kCpuPageRefCount, Bytes(8, 0));
    return OffsetTableBlock({sequence.Take(), actions.Take(), Bytes(4, 0), Bytes{}, weights, OffsetTableBlock(moveRefs),
                             OffsetTableBlock(pageRefs)});
}

// The common data block (archive 3, member 3), which the common fighter
// loads read into arena 6 during the start-up screen: entry 1 the stage
// environment a round's preparation applies (a record of mode 0: nothing to
// apply); entry 0 is empty.
inline constexpr int kCommonDataArchive = 3;
inline constexpr int kCommonDataMember = 3;
// The opponent's level tables by game mode, entry 5 of the resident data file
// (the common data block of the boot data, which the boot load reads into
// arena 5 and resolves the opponent's directory from): 28 byte tables, 0..3
// six rows of 16, 4..23 one of kOpponentMiddleTableBytes, 24..27 six rows of
// 32; levels and behaviour sets by role, OpponentLevelTable.
inline constexpr int32_t kResidentOpponentEntry = 5;
inline constexpr size_t kOpponentMiddleTableBytes = 128;
// A level table's value for row `row` (a difficulty 0..5, or 0 for a table of
// one row) and match `k`: a level up every fourth match and two a difficulty,
// up to the top level 13. A behaviour table's
// value: the behaviour set of the match (0..12), the same at every difficulty.
inline uint8_t OpponentLevelByRole(int row, int k) { return static_cast<uint8_t>(std::min(13, 2 * row + k / 4)); }
inline uint8_t OpponentBehaviourByRole(int k) { return static_cast<uint8_t>(k % 13); }
// Which of the 28 tables hold levels (the others hold the behaviour sets of
// the table before them): 0 and 2 (with 1 and 3) by difficulty, 4..23 in
// level and behaviour pairs, 24 and 26 (with 25 and 27) by difficulty.
inline bool IsOpponentLevelTable(int e) { return e % 2 == 0; }
inline Bytes OpponentLevelTable(int e) {
    const size_t size = e < 4 ? 96 : e >= 24 ? 192 : kOpponentMiddleTableBytes;
    const size_t rowBytes = e < 4 ? 16 : e >= 24 ? 32 : size;
    Bytes table(size, 0);
    for (size_t at = 0; at < size; ++at) {
        const int row = static_cast<int>(at / rowBytes), k = static_cast<int>(at % rowBytes);
        table[at] = IsOpponentLevelTable(e) ? OpponentLevelByRole(row, k) : OpponentBehaviourByRole(k);
    }
    return table;
}
inline Bytes OpponentLevelTables() {
    std::vector<Bytes> tables;
    for (int e = 0; e < 28; ++e) tables.push_back(OpponentLevelTable(e));
    return OffsetTableBlock(tables);
}
inline Bytes CommonDataBlock() { return OffsetTableBlock({Bytes{}, Bytes(game::render::kEnvironmentRecordSize, 0)}); }

// The data numbers the fixture gives a data file (a fighter's record names
// its file by number; 0 until the fight sets one).
inline constexpr int kOpponentDataNumbers[] = {0, 1, 2};

// ---- the fight's sounds ------------------------------------------------------------------------

// The archive the sound loads read from and the initial sound data's member
// in it: the sound load table of the image data names them (its entries 0, 1
// and 8, and the initial data's two words). The characters' sound packs are
// members base + 30 + set of the same archive, base the character's number in
// the image's base number table. An archive of their own: the fighters' files
// (base + 0, + 16, + 28 of the fighter file archive) lie 32 numbers apart,
// so the third set of one character would be the next one's data file there.
inline constexpr int kFightSoundArchive = 1;
inline constexpr int kInitialSoundMember = 0;
inline constexpr int kCharacterSoundOffset = 30;
// The first letters a sound pack starts with (the image data's pack letters; the packs' builder writes them).
inline constexpr char kSoundPackLetters[] = "SPK";

// The sound's host-side values the fixture's sound data needs (the sound
// load table's archive for both players and the voice sets, the initial
// data's archive and member, the packs' letters); for the headless fight to
// set before the game's sound start-up, as the stage's values are set.
inline void ApplyFightSoundValues() {
    game::sound::SoundLoadImageData& loads = game::sound::g_soundLoadImageData;
    for (int32_t& archive : loads.loadArchive) archive = kFightSoundArchive;
    loads.initialArchive = kFightSoundArchive;
    loads.initialFileId = kInitialSoundMember;
    std::memcpy(game::sound::g_soundPackImageData.packMagic, kSoundPackLetters, 3);
}

// A made-up sound: a tone that falls from `startHz` to `endHz` over `seconds`
// with a fading level, with `noise` (0..1) of it a noise burst. Mono 16-bit
// samples at kFightSoundRate, big-endian.
struct FightSound {
    const char* role;
    float startHz, endHz, seconds, noise;
};
inline constexpr uint32_t kFightSoundRate = 8000;

inline Bytes SoundSamples(const FightSound& s, uint32_t seed) {
    const uint32_t count = static_cast<uint32_t>(s.seconds * kFightSoundRate);
    Bytes data(2 * static_cast<size_t>(count));
    double phase = 0.0;
    uint32_t noise = 0x9E3779B9u ^ seed;
    for (uint32_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double hz = s.startHz + (s.endHz - s.startHz) * t;
        phase += 2.0 * 3.14159265358979 * hz / kFightSoundRate;
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(static_cast<int32_t>(noise)) / 2147483648.0;
        const double v = (1.0 - t) * ((1.0 - s.noise) * std::sin(phase) + s.noise * white);
        sound_files::Put16(data, 2 * static_cast<size_t>(i),
                           static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 20000.0))));
    }
    return data;
}

// A sound pack block of the sounds: their header (level 127, on channel 0:
// a character's second player's pack is moved to channel 1 when it is
// registered) and the bank of their samples.
inline sound_packs::Block SoundBlock(const std::vector<FightSound>& sounds, uint32_t seed) {
    std::vector<sound_files::BankSound> bank;
    for (size_t n = 0; n < sounds.size(); ++n)
        bank.push_back({sound_files::WaveFormat(0x0001, 1, kFightSoundRate, 16, 16),
                        SoundSamples(sounds[n], seed + static_cast<uint32_t>(n))});
    return {sound_packs::BankHeader(std::vector<sound_packs::Header>(sounds.size())), sound_files::Bank(bank)};
}

// The 35 sounds of the initial data's first bank, the fight's and the menus'
// effects, each by its role. The step rings on for most of a second, longer
// than the eight voices of the effects' channel last at a walk's pace, so a
// walk fills the channel and each further step stops the oldest one's voice
// for its own.
inline std::vector<FightSound> FightEffectSounds() {
    std::vector<FightSound> sounds = {
        {"light hit", 900, 300, 0.08f, 0.6f},   {"middle hit", 700, 200, 0.10f, 0.6f},
        {"heavy hit", 500, 120, 0.14f, 0.7f},   {"guard", 1400, 1100, 0.07f, 0.3f},
        {"light swing", 300, 900, 0.08f, 0.9f}, {"heavy swing", 200, 700, 0.12f, 0.9f},
        {"fall", 180, 60, 0.20f, 0.8f},         {"landing", 150, 80, 0.10f, 0.7f},
        {"step", 250, 200, 0.80f, 0.5f},        {"throw", 400, 150, 0.16f, 0.5f},
        {"get-up", 220, 330, 0.10f, 0.4f},      {"round call", 660, 660, 0.15f, 0.0f},
    };
    // The others: short blips of their own pitch.
    while (sounds.size() < 35) {
        const float hz = 500.0f + 40.0f * static_cast<float>(sounds.size());
        sounds.push_back({"menu and other effects", hz, hz, 0.05f, 0.0f});
    }
    return sounds;
}

// The announcer's 52 clips (pool 0, bank 3: the category-3 sounds the scenes
// call, numbers, round calls and the rest), each a short call of its own pitch.
inline std::vector<FightSound> AnnouncerClips() {
    std::vector<FightSound> clips;
    for (int n = 0; n < 52; ++n) {
        const float hz = 300.0f + 12.0f * static_cast<float>(n);
        clips.push_back({"announcer call", hz, hz * 0.8f, 0.06f, 0.1f});
    }
    return clips;
}

// The initial sound data: one pack of pool 0's banks: bank 0 the effect sounds
// (the effect numbers 0..34 of the sound requests), banks 1 and 2 a blip each,
// bank 3 the announcer's clips.
inline Bytes InitialSoundData() {
    const std::vector<FightSound> blip = {{"blip", 800, 800, 0.04f, 0.0f}};
    return sound_packs::Pack({SoundBlock(FightEffectSounds(), 1), SoundBlock(blip, 60), SoundBlock(blip, 61),
                              SoundBlock(AnnouncerClips(), 200)});
}

// A fighter's voice sounds, each by its role.
inline std::vector<FightSound> VoiceSounds(int character) {
    const float pitch = 1.0f + 0.15f * static_cast<float>(character % 4);
    const FightSound base[] = {
        {"attack shout", 320, 260, 0.14f, 0.2f}, {"strong attack shout", 300, 220, 0.20f, 0.2f},
        {"hurt", 420, 280, 0.14f, 0.3f},         {"heavy hurt", 380, 200, 0.22f, 0.3f},
        {"fall", 260, 150, 0.24f, 0.3f},         {"get-up breath", 200, 240, 0.12f, 0.5f},
        {"guard breath", 240, 240, 0.08f, 0.5f}, {"jump breath", 260, 300, 0.08f, 0.5f},
        {"win", 280, 360, 0.30f, 0.1f},          {"lose", 300, 180, 0.30f, 0.1f},
    };
    std::vector<FightSound> sounds;
    for (FightSound s : base) {
        s.startHz *= pitch;
        s.endHz *= pitch;
        sounds.push_back(s);
    }
    return sounds;
}

// The voice-line file of a character pack: four lines (attack, hurt, fall,
// win), one variant each, every entry naming four frames of mouth shapes.
inline Bytes VoiceLineFile() {
    std::vector<std::pair<int8_t, uint16_t>> frames;
    for (int k = 0; k < 16; ++k)
        frames.push_back({static_cast<int8_t>(k % 4), static_cast<uint16_t>(64 + 32 * (k % 3))});
    return sound_packs::VoiceLines({1, 1, 1, 1}, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}, frames, false);
}

// A character's sound pack: its voices, then its voice-line file.
inline Bytes CharacterSoundPack(int character) {
    sound_packs::Block lines{Bytes{}, VoiceLineFile()};
    return sound_packs::Pack({SoundBlock(VoiceSounds(character), 100u * static_cast<uint32_t>(character)), lines});
}

// ---- the HUD's files -----------------------------------------------------------------------

// The HUD's files are entries of the resident data file, the offset-table
// block the boot load reads into named arena 5 (archive 3, member 5): entry 0
// the front end's sprite set, entry 1 the texture set of the HUD (and the
// menus' icons), entry 2 the character variant table, entries 3 and 7 the two
// map layouts, 4 and 8 the two list layouts, entry 6 the practice marker's
// texture, entry 9 the information panel's icons; entry 5 is read by nobody
// and empty.
// The textures of the HUD's set: every number a piece names, up to the pop
// sprite's and the shade's (115).
inline constexpr uint32_t kHudTextureCount = 116;
// A 32-bit colour format word (the graphics layer gives its format number 6
// four bytes a texel).
inline constexpr uint32_t kTextureFormatColour = 0x18280186;

// An image block of the header form: the texture header, then the texels of
// its one level, every texel `argb`.
inline Bytes TextureImage(uint32_t width, uint32_t height, uint32_t argb) {
    const uint32_t pitch = (width * 4 + 31) & ~31u;
    Bytes b(d3d::kTextureHeaderSize + static_cast<size_t>(pitch) * height, 0);
    SetBe32(b, d3d::kHeaderType, d3d::kResourceTexture);
    SetBe32(b, d3d::kHeaderRefCount, 1);
    SetBe32(b, d3d::kTextureFormat, kTextureFormatColour);
    SetBe32(b, d3d::kTextureWidth, width);
    SetBe32(b, d3d::kTextureHeight, height);
    SetBe32(b, d3d::kTextureDepth, 1);
    SetBe32(b, d3d::kTextureLevels, 1);
    SetBe32(b, d3d::kTexturePitch, pitch);
    SetBe32(b, d3d::kTextureBlockBytes, 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) SetBe32(b, d3d::kTextureHeaderSize + y * pitch + 4 * x, argb);
    return b;
}

// The same texture as an image block of the compressed form: the letters
// MCT, the payload's size at +8, then from +16 the payload the platform's
// compressed-texture routines read: its descriptor (the letters MCT1, the
// width, height, level count and format) and the texels of its one level as
// the header form holds them.
inline Bytes MctTextureImage(uint32_t width, uint32_t height, uint32_t argb) {
    const Bytes plain = TextureImage(width, height, argb);
    const uint32_t texels = static_cast<uint32_t>(plain.size()) - d3d::kTextureHeaderSize;
    constexpr uint32_t kPrefix = 16, kDescriptor = 20;
    Bytes b(kPrefix + kDescriptor + texels, 0);
    b[0] = 'M', b[1] = 'C', b[2] = 'T';
    SetBe32(b, 8, kDescriptor + texels);
    b[kPrefix] = 'M', b[kPrefix + 1] = 'C', b[kPrefix + 2] = 'T', b[kPrefix + 3] = '1';
    SetBe32(b, kPrefix + 4, width);
    SetBe32(b, kPrefix + 8, height);
    SetBe32(b, kPrefix + 12, 1);
    SetBe32(b, kPrefix + 16, kTextureFormatColour);
    std::copy(plain.begin() + d3d::kTextureHeaderSize, plain.end(), b.begin() + kPrefix + kDescriptor);
    return b;
}

// A texture of the HUD's set by its number: the pieces the HUD sizes from
// their texture get a size of their own, every other number a small square.
struct HudTexture {
    uint32_t number, width, height, argb;
    const char* role;
};
inline const std::vector<HudTexture>& HudTextures() {
    static const std::vector<HudTexture> named = {
        {2, 64, 8, 0xFF30D040, "health bar"},
        {4, 16, 16, 0xFFF0C020, "win marker"},
        {5, 32, 16, 0xFF404040, "static overlay"},
        {6, 32, 16, 0xFF6060A0, "side overlay"},
        {7, 32, 16, 0xFFA06060, "name overlay"},
        {8, 64, 8, 0xFFE0E0E0, "colour pulse"},
        {11, 128, 32, 0xFF8080C0, "side portraits"},
        {114, 16, 16, 0xFF202020, "no marker icon"},
        {115, 16, 16, 0xC0000000, "pop sprite and shade"},
    };
    return named;
}
inline HudTexture HudTextureOf(uint32_t number) {
    for (const HudTexture& t : HudTextures())
        if (t.number == number) return t;
    return {number, 8, 8, 0xFF000000u | (number * 0x00213141u & 0x00FFFFFFu), "icon"};
}

// The HUD's texture set: a PAR file of kHudTextureCount image blocks, each
// under a name of its own (a texture is shared by the name's key).
inline Bytes HudTextureSet() {
    std::vector<game::render::device_testing::ParEntry> entries;
    for (uint32_t n = 0; n < kHudTextureCount; ++n) {
        const HudTexture t = HudTextureOf(n);
        std::string name = "hud" + std::to_string(1000 + n).substr(1) + ".tex";
        entries.push_back({name, 0, TextureImage(t.width, t.height, t.argb)});
    }
    return game::render::device_testing::BuildParFile(entries);
}

// The character variant records as the resident file holds them (the front
// end's binding converts them from little-endian): the header, then every
// record with the front end's defaults for a character without a record (the
// damage scales 1, no drain, reflection or code-1 scaling, speed 1), its
// variant id its number and table entry 0 (the part file at base + 16). The
// image's value table gives each character its slot.
inline Bytes VariantRecordFile() {
    using game::frontend::CharacterVariantRecord;
    Bytes b(game::frontend::kRecordTableBytes, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
    };
    const float params[10] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    for (uint32_t r = 0; r < game::frontend::kRecordTableRecords; ++r) {
        const size_t at = game::frontend::kRecordTableHeader + size_t{r} * sizeof(CharacterVariantRecord);
        for (uint32_t k = 0; k < 10; ++k) {
            uint32_t u;
            std::memcpy(&u, &params[k], 4);
            le32(at + 4 * k, u);
        }
        le32(at + offsetof(CharacterVariantRecord, variantId), r);
    }
    return b;
}

// The resident data file: the front end's entries as the tests build them
// (tests/support/resident_block.h: one-cell map and list layouts; map page 0
// with the map's grid, grid_layouts.h), its
// character variant records, the HUD's texture set, the front end's sprite,
// the practice marker and the information panel's icons (entry 9, which the
// selection screen's icon backdrop and its information panel draw from).
inline constexpr uint32_t kResidentIconEntry = 9;
inline Bytes ResidentDataFile() {
    guest::testing::ResidentBlockPlan plan = guest::testing::ResidentBlockPlan::FrontEnd();
    plan.entries[0] = TextureImage(16, 16, 0xFF808080);
    plan.entries[1] = HudTextureSet();
    plan.entries[game::frontend::kResidentVariantEntry] = VariantRecordFile();
    plan.entries[6] = TextureImage(16, 16, 0xFFFFFF00);
    plan.entries[kResidentOpponentEntry] = OpponentLevelTables();
    // The books' list layouts: the map's entries and their line-ups.
    plan.entries[4] = plan.entries[8] = MapListLayoutFile();
    plan.entries.resize(kResidentIconEntry + 1);
    plan.entries[kResidentIconEntry] = TextureImage(16, 16, 0xFF40A0E0);
    plan.entries[3] = GridMapPage().Build(false);  // map page 0 with the map's grid
    return plan.Build();
}

// The start-up resource file (archive 3, member 591), the offset-table
// block the boot load reads first and frees once its sections are handed on:
// entry 0 the debug text's font textures, entry 1 its icon textures (both
// texture sets), entries 2 and 3 the vertex and the pixel shader sets (PAR
// files, material_files.h).
inline Bytes StartupResourceFile() {
    using game::render::device_testing::BuildParFile;
    const Bytes font = BuildParFile({{"debug_font.tex", 0, TextureImage(128, 64, 0xFFFFFFFF)}});
    const Bytes icons = BuildParFile({{"debug_icons.tex", 0, TextureImage(192, 64, 0xFFC0C0C0)}});
    return OffsetTableBlock({font, icons, FixtureShaderSetFile(0), FixtureShaderSetFile(1)});
}

// ---- the effect and particle data --------------------------------------------------------------

// The effect commands of the motion events (command numbers 2008 and 2018..2021:
// a point or point group, a mode word of the burst template in bits 12..15 and
// an intensity percent in bits 0..11, a spread percent, and optionally a sound
// and a shake) spawn particle bursts from the burst templates: the template is
// the mode. The fixture's effects, by name, as a motion's command gives them.
struct FixtureEffect {
    const char* name;
    int16_t command;
    std::vector<uint16_t> args;  // the 16-bit words after the command number
};
// Points the effects name: a fighter's bones 17 and 21 (the first point
// group: both hands), bones 16 and 20 (the second: both feet), the root 1.
inline constexpr uint16_t kHandsGroup = 256, kFeetGroup = 257, kRootPoint = 1;
// A mode word: the burst template in bits 12..15, the intensity percent below.
inline constexpr uint16_t EffectMode(uint16_t burst, uint16_t percent) {
    return static_cast<uint16_t>(burst << 12 | percent);
}
inline const std::vector<FixtureEffect>& FixtureEffects() {
    static const std::vector<FixtureEffect> effects = {
        {"hit sparks at the hands", 2008, {kHandsGroup, EffectMode(1, 100), 100}},
        {"kick sparks at the feet", 2008, {kFeetGroup, EffectMode(1, 120), 100}},
        {"guard flash at the hands", 2008, {kHandsGroup, EffectMode(7, 80), 60}},
        {"dust at the feet", 2008, {kFeetGroup, EffectMode(5, 100), 150}},
        {"heavy impact at the root with a shake", 2008, {kRootPoint, EffectMode(8, 100), 100, 0xFFFF, 2}},
    };
    return effects;
}

// A burst template as the effect tasks copy it (their work area from its
// first byte): the particles' speed, size, growth, start offset, colour,
// lifetime in frames, the sprite frames, the clock step, the fade.
struct BurstLook {
    float speed, size, growth, radius, gravity;
    uint32_t colour;  // alpha in the last byte
    int16_t lifetime, lastFrame;
    float ringSpeed;
};
inline Bytes BurstTemplate(const BurstLook& b, int16_t stamp) {
    using game::effects::EffectKindTask;
    constexpr size_t w = game::framework::kTaskWorkOffset;
    Bytes t(sizeof(game::effects::EffectKindTemplate), 0);
    SetBeFloat(t, offsetof(EffectKindTask, acceleration) - w + 4, -b.gravity);
    SetBeFloat(t, offsetof(EffectKindTask, speed) - w, b.speed);
    SetBeFloat(t, offsetof(EffectKindTask, size) - w, b.size);
    SetBeFloat(t, offsetof(EffectKindTask, value168) - w, 1.0f);
    SetBeFloat(t, offsetof(EffectKindTask, growth) - w, b.growth);
    SetBeFloat(t, offsetof(EffectKindTask, radius) - w, b.radius);
    SetBe16(t, offsetof(EffectKindTask, lastFrame) - w, static_cast<uint16_t>(b.lastFrame));
    SetBe32(t, offsetof(EffectKindTask, colour) - w, b.colour);
    SetBeFloat(t, offsetof(EffectKindTask, ringSpeed) - w, b.ringSpeed);
    SetBe16(t, offsetof(EffectKindTask, lifetime) - w, static_cast<uint16_t>(b.lifetime));
    SetBe16(t, offsetof(EffectKindTask, repeatCount) - w, 1);
    SetBeFloat(t, offsetof(EffectKindTask, sizeRandomness) - w, 1.0f);  // exactly 1.0: every particle the same
    SetBeFloat(t, offsetof(EffectKindTask, sizeRatio) - w, 1.0f);
    SetBeFloat(t, offsetof(EffectKindTask, clockStep) - w, 1.0f);
    SetBe16(t, offsetof(EffectKindTask, stampIndex) - w, static_cast<uint16_t>(stamp));
    SetBe16(t, offsetof(EffectKindTask, mode) - w, 1);  // a plain burst
    SetBeFloat(t, offsetof(EffectKindTask, fade) - w, 255.0f);
    SetBeFloat(t, offsetof(EffectKindTask, fadeStep) - w, 255.0f / static_cast<float>(b.lifetime));
    SetBeFloat(t, offsetof(EffectKindTask, value232) - w, 1.0f);
    return t;
}
// The burst templates' looks by template number (the effect mode).
inline BurstLook BurstLookOf(uint32_t k) {
    switch (k) {
        case 1:
            return {0.06f, 0.04f, 0.0f, 0.02f, 0.004f, 0xFFE890FFu, 10, 3, 0.0f};  // sparks
        case 5:
            return {0.02f, 0.08f, 0.004f, 0.05f, 0.0f, 0xB0A080C0u, 24, 3, 0.5f};  // dust
        case 7:
            return {0.03f, 0.10f, 0.01f, 0.0f, 0.0f, 0xA0C0FFFFu, 8, 1, 0.0f};  // flash
        case 8:
            return {0.08f, 0.06f, 0.0f, 0.03f, 0.006f, 0xFFC060FFu, 14, 3, 0.3f};  // impact
        case 9:
            return {0.04f, 0.12f, 0.006f, 0.05f, 0.0f, 0x909090A0u, 20, 3, 0.8f};  // impact ring
        default:
            return {0.03f, 0.05f, 0.0f, 0.02f, 0.002f, 0xFFFFFFC0u, 12, 3, 0.0f};  // the others
    }
}
inline Bytes BurstTemplates() {
    Bytes all;
    for (uint32_t k = 0; k < game::effects::kEffectKindCount; ++k) {
        const Bytes t = BurstTemplate(BurstLookOf(k), static_cast<int16_t>(k));
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}
// The particle every burst particle starts from: at the origin (w 1.0),
// white, of size 1, not yet drawn.
inline Bytes DefaultBurstParticle() {
    using game::effects::BurstParticle;
    Bytes p(sizeof(BurstParticle), 0);
    SetBeFloat(p, offsetof(BurstParticle, position) + 12, 1.0f);
    SetBe32(p, offsetof(BurstParticle, colour), 0xFFFFFFFFu);
    SetBeFloat(p, offsetof(BurstParticle, sizes), 1.0f);
    SetBeFloat(p, offsetof(BurstParticle, sizes) + 4, 1.0f);
    return p;
}
// The effect kinds' tasks the dust commands and the free-slot particles run
// (kind 0 the surface particles, kind 4 the fluttering ones), as the image's
// descriptor table names them: their routines' console addresses (start,
// update, end; a test holds them to the routines' registrations) and the
// task flags.
struct EffectKindTaskRoutines {
    int32_t kind;
    uint32_t routines[3];
    const char* name;
};
inline constexpr EffectKindTaskRoutines kEffectKindTasks[] = {
    {0, {0x82120168, 0x82120280, 0x821203F0}, "surface"},
    {4, {0x8211FD90, 0x8211FF18, 0x821200E0}, "flutter"},
};
inline constexpr uint32_t kEffectKindTaskFlags = 0x0300;
inline Bytes EffectKindDescriptorBytes(const EffectKindTaskRoutines& k) {
    using game::effects::EffectKindDescriptor;
    Bytes d(sizeof(EffectKindDescriptor), 0);
    SetBe32(d, offsetof(EffectKindDescriptor, flags), kEffectKindTaskFlags);
    SetBe32(d, offsetof(EffectKindDescriptor, start), k.routines[0]);
    SetBe32(d, offsetof(EffectKindDescriptor, update), k.routines[1]);
    SetBe32(d, offsetof(EffectKindDescriptor, end), k.routines[2]);
    std::memcpy(d.data() + offsetof(EffectKindDescriptor, name), k.name, std::strlen(k.name));
    return d;
}

// The surface kinds' particle speed and size factors (sixteen each).
inline constexpr float kSurfaceSpeedFactor = 0.03f, kSurfaceSizeFactor = 0.06f;
// The frame rate the templates are written for (the templates are rescaled
// from it to the game's).
inline constexpr uint8_t kBurstTemplateRate = 60;

// The effect data file (archive 3, member 0, read whole into the effect work
// memory): the effects' texture set, a PAR file of their sprites.
inline constexpr int kEffectDataArchive = 3;
inline Bytes EffectTextureSet() {
    const std::pair<const char*, uint32_t> sprites[] = {
        {"spark", 0xFFFFE0A0}, {"dust", 0xFFA09070}, {"smoke", 0xFF808080},
        {"glow", 0xFFFFFFFF},  {"ring", 0xFFC0C0FF}, {"flash", 0xFFFFF0C0},
    };
    std::vector<game::render::device_testing::ParEntry> entries;
    for (const auto& [name, argb] : sprites)
        entries.push_back({std::string("fx_") + name + ".tex", 0, TextureImage(16, 16, argb)});
    return game::render::device_testing::BuildParFile(entries);
}

}  // namespace fixture
