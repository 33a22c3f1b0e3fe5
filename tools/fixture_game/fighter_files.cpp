// The fighters' files: for each fixture character its character data file,
// part file and second data file in the fighter file archive, and the
// character tables the fighter loaders read from the image (info records,
// base numbers, availability, the variant table the part items read).
//
// A character's files lie at member numbers from its base number: the
// character data file at base + entry (entries 0..entry count), the part file
// at base + 16 + the variant table's entry (0 here), the second data file at
// base + 28.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/effects/fighters/fighter_points.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/records/fighter_record.h"
#include "game/render/instances/node_anim_script.h"
#include "game/render/model/par_builder.h"
#include "game/render/model_instance.h"
#include "support/pmd_builder.h"
#include "tools/fixture_game/body_controllers.h"
#include "tools/fixture_game/body_moves.h"
#include "tools/fixture_game/bout_move_rules.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fighter_motions.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fighter_sound_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/camera_shot_rules.h"
#include "tools/fixture_game/lancer_move_rules.h"
#include "tools/fixture_game/mode_move_rules.h"
#include "tools/fixture_game/model_meshes.h"

namespace fixture {

namespace {

using game::render::device_testing::BuildParFile;
using game::render::device_testing::ParEntry;
using guest::testing::PmdFile;
using guest::testing::PmdRecord;

// One bone of a fixture skeleton: its name, its parent (-1 for the root) and
// its rest offset from the parent.
struct Bone {
    const char* name;
    int parent;
    float rest[3];
};

// The body's skeleton, in the bone order the fight's pose code names its
// bones by (bone t of the model is pose bone t + 2): the hips above the root,
// the spine, chest, neck and head, two arms of shoulder, upper arm, forearm
// and hand (the arm chains the pose's limb solver works on: pose bones 7..9
// and 11..13), two legs of thigh, shin, foot and toe (pose bones 15..18 and
// 19..22, the feet the planting pass sets down) and the jaw. Each bone runs
// along its own x axis; its rest offset is its parent's length. The spine's
// and the left thigh's offsets give the body's upper and lower scales.
const std::vector<Bone>& BodySkeleton() {
    static const std::vector<Bone> bones = {
        {"hips", -1, {0.0f, 0.95f, 0.0f}},     {"spine", 0, {0.12f, 0.0f, 0.0f}},
        {"chest", 1, {0.14f, 0.0f, 0.0f}},     {"neck", 2, {0.16f, 0.0f, 0.0f}},
        {"head", 3, {0.08f, 0.0f, 0.0f}},      {"shoulder_l", 2, {0.12f, 0.0f, 0.06f}},
        {"upperarm_l", 5, {0.1f, 0.0f, 0.0f}}, {"forearm_l", 6, {0.28f, 0.0f, 0.0f}},
        {"hand_l", 7, {0.25f, 0.0f, 0.0f}},    {"shoulder_r", 2, {0.12f, 0.0f, -0.06f}},
        {"upperarm_r", 9, {0.1f, 0.0f, 0.0f}}, {"forearm_r", 10, {0.28f, 0.0f, 0.0f}},
        {"hand_r", 11, {0.25f, 0.0f, 0.0f}},   {"thigh_l", 0, {0.1f, 0.0f, 0.09f}},
        {"shin_l", 13, {0.42f, 0.0f, 0.0f}},   {"foot_l", 14, {0.42f, 0.0f, 0.0f}},
        {"toe_l", 15, {0.1f, 0.0f, 0.0f}},     {"thigh_r", 0, {0.1f, 0.0f, -0.09f}},
        {"shin_r", 17, {0.42f, 0.0f, 0.0f}},   {"foot_r", 18, {0.42f, 0.0f, 0.0f}},
        {"toe_r", 19, {0.1f, 0.0f, 0.0f}},     {"jaw", 4, {0.05f, 0.0f, 0.0f}},
    };
    return bones;
}

// A part's skeleton: one bone, the prop it holds.
const std::vector<Bone>& PartSkeleton() {
    static const std::vector<Bone> bones = {{"prop", -1, {0.0f, 0.0f, 0.0f}}};
    return bones;
}

// The model data (letters PMD, version 3.3.0, big-endian): the skeleton's
// nodes in the transform section, the meshes, their material and (for the
// body) the other elements model_meshes.cpp adds, every other section the
// version asks for present and empty.
Bytes ModelData(const std::vector<Bone>& bones, MeshedModel meshes) {
    PmdFile file(3, 3, 0);
    file.AddRequired(3, 3, 0);
    auto& nodes = file.Section("PTR");
    nodes.version[0] = 2, nodes.version[1] = 0, nodes.version[2] = 3;
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone& b = bones[i];
        // Each node's first child and next sibling, from the parents.
        int child = -1, sibling = -1;
        for (size_t k = 0; k < bones.size(); ++k)
            if (bones[k].parent == static_cast<int>(i)) {
                child = static_cast<int>(k);
                break;
            }
        for (size_t k = i + 1; k < bones.size(); ++k)
            if (bones[k].parent == b.parent) {
                sibling = static_cast<int>(k);
                break;
            }
        PmdRecord r(284);
        r.Head(284, 0, b.name);
        r.Word(44, static_cast<uint32_t>(b.parent)).Word(48, static_cast<uint32_t>(child));
        r.Word(52, static_cast<uint32_t>(sibling)).Word(56, 0);
        for (int k = 0; k < 3; ++k) r.Float(60 + 4 * k, b.rest[k]);
        r.Float(72, 1.0f);
        for (int k = 0; k < 4; ++k) r.Float(92 + 4 * k, 1.0f);    // scale
        for (int k = 0; k < 4; ++k) r.Float(204 + 20 * k, 1.0f);  // offset matrix: identity
        r.Word(268, 1).Word(272, 0).Float(276, 0.0f).Word(280, 0xFFFFFFFFu);
        nodes.records.push_back(r);
    }
    AddModelMeshes(file, meshes);
    return file.Build(false);
}

// The instance description (letters VMP, version 6): one node record per
// bone (rest offset at +16, name at +44, parent bone at +61, bone number at
// +62, kind 0 at +63), then the `extra` node records (body_controllers.cpp),
// two end items and, for the body, the material, part and binding
// model_meshes.cpp adds. With a `spinningNode` the first item is a node
// script's turn about the vertical axis (kSpinTurnRate turns per time step),
// ended by the second, and one link after the items names that node and the
// script.
constexpr float kSpinTurnRate = 0.004f;
Bytes InstanceDescription(const std::vector<Bone>& bones, const std::vector<NodeRecordPlan>& extra, bool parts,
                          const char* spinningNode = nullptr) {
    constexpr uint32_t kHeader = 80;
    Bytes v(kHeader, 0);
    v[0] = 'V', v[1] = 'M', v[2] = 'P';
    SetBe32(v, 4, 6);
    const uint32_t names = kHeader;
    std::vector<uint32_t> nameAt;
    auto addName = [&](const std::string& n) {
        nameAt.push_back(static_cast<uint32_t>(v.size()) - names);
        v.insert(v.end(), n.begin(), n.end());
        v.push_back(0);
    };
    for (const Bone& b : bones) addName(b.name);
    for (const NodeRecordPlan& e : extra) addName(e.name);
    v.resize((v.size() + 15) & ~size_t{15}, 0);
    const uint32_t records = static_cast<uint32_t>(v.size());
    const size_t nodeCount = bones.size() + extra.size();
    v.resize(records + 64 * nodeCount, 0);
    for (size_t i = 0; i < bones.size(); ++i) {
        const uint32_t r = records + 64 * static_cast<uint32_t>(i);
        for (int k = 0; k < 3; ++k) SetBeFloat(v, r + 16 + 4 * k, bones[i].rest[k]);
        SetBe32(v, r + 44, nameAt[i]);
        v[r + 61] = bones[i].parent < 0 ? 0xFF : static_cast<uint8_t>(bones[i].parent);
        v[r + 62] = static_cast<uint8_t>(i);
        v[r + 63] = 0;
    }
    for (size_t k = 0; k < extra.size(); ++k) {
        const uint32_t i = static_cast<uint32_t>(bones.size() + k);
        std::copy(extra[k].bytes.begin(), extra[k].bytes.end(), v.begin() + records + 64 * i);
        SetBe32(v, records + 64 * i + 44, nameAt[i]);
    }
    SetBe32(v, 8, static_cast<uint32_t>(nodeCount));
    SetBe32(v, 12, names);
    SetBe32(v, 16, records);
    // Empty sections start on a word at the end; the item stream holds two end items.
    const uint32_t end = static_cast<uint32_t>(v.size());
    for (uint32_t at : {24u, 32u, 40u, 48u, 76u}) SetBe32(v, at, end);
    SetBe32(v, 52, 2);
    SetBe32(v, 56, end);
    v.resize(end + 32, 0);
    if (spinningNode != nullptr) {
        // The turn (+4 its rate, +8 the angle it keeps, +2 no jitter).
        v[end] = game::render::kScriptSpinY;
        SetBeFloat(v, end + 4, kSpinTurnRate);
        const uint32_t link = static_cast<uint32_t>(v.size());
        v.resize(link + game::render::kVmpLinkRecordSize, 0);
        std::copy(spinningNode, spinningNode + std::strlen(spinningNode), v.begin() + link);  // +256: item 0
        SetBe32(v, offsetof(game::render::VmpBlock, linkCount), 1);
        SetBe32(v, offsetof(game::render::VmpBlock, linkRecords), link);
    }
    if (parts) AddInstanceParts(v);
    return v;
}

// A model data file (letters PAR): the model, its texture package and its
// instance description.
Bytes ModelFile(const std::vector<Bone>& bones, MeshedModel meshes, const std::vector<NodeRecordPlan>& extra = {},
                const char* spinningNode = nullptr) {
    return BuildParFile({{"model", 0, ModelData(bones, meshes)},
                         {"package", 0, ModelTexturePackage(meshes)},
                         {"vmp", 0, InstanceDescription(bones, extra, meshes == MeshedModel::kBody, spinningNode)}});
}

}  // namespace

const std::vector<FixtureCharacter>& FixtureCharacters() {
    static const std::vector<FixtureCharacter> characters = {
        {3, 96, "a boxer"},
        {4, 32, "a kicker"},
        {6, 64, "a wrestler"},
        // The arcade course's other opponents (course_files.cpp): the same
        // made-up body and moves as the three above, each under its own id
        // and files.
        {10, 128, "a fencer"},
        {5, 160, "a grappler"},
        {7, 192, "a brawler"},
        {8, 224, "a dancer"},
        {9, 256, "a monk, the course's seventh opponent"},
        {19, 288, "the course's last opponent"},
        // The stand-in the game gives a side whose character is not
        // available: the computer's side of watch and sparring, whose
        // character the player does not choose.
        {23, 320, "the stand-in, the computer's side of watch and sparring"},
        // The grid's fifth cell, played by the lancer bouts road alone.
        {kLancerCharacter, 352, "a lancer, the grid's fifth cell", false},
    };
    return characters;
}

Bytes BodyModel(const FixtureCharacter& c) {
    const int bones = static_cast<int>(BodySkeleton().size());
    return ModelFile(BodySkeleton(), MeshedModel::kBody, BodyControllerNodes(bones));
}

// The character's own sounds: the shape the loader takes for a pack it does
// not register (the fight's sounds are in the sound bank).
Bytes CharacterSounds(const FixtureCharacter& c) { return Bytes(16, 0x22); }

Bytes CharacterEntry3(const FixtureCharacter& c) { return Bytes(16, 0); }

// The voice lines: no lines.
Bytes VoiceLines(const FixtureCharacter& c) { return Bytes(16, 0); }

// The character's text table: none.
Bytes CharacterText(const FixtureCharacter& c) { return {}; }

// The voice pack of the extra sound entry: the character's own pack,
// registered at the load as the fighter's banks 1 and 2
// (fighter_sound_files.h: the sound table's slots name its sounds).
Bytes ExtraSounds(const FixtureCharacter& c) { return CharacterVoicePack(c.id); }

// The part data block: its model (the prop's), its sounds (the fighter's bank 0) and its collision
// shapes (the contact list: the hit parts and the strike parts). The lancer's
// prop turns slowly about its own vertical axis through its description's
// node script (the fight's contacts are the part data's shapes, not the
// prop's node).
Bytes PartFile(const FixtureCharacter& c) {
    const char* spinning = c.id == kLancerCharacter ? PartSkeleton().front().name : nullptr;
    return OffsetTableBlock({ModelFile(PartSkeleton(), MeshedModel::kProp, {}, spinning), PartSoundPack(c.id),
                             BuildFighterMoves(c.id).contactShapes});
}

Bytes CharacterDataFile(const FixtureCharacter& c) {
    using namespace game::fight;
    const FighterMoves moves = BuildFighterMoves(c.id);
    std::vector<Bytes> e(kDefaultPartEntry + 1);
    e[kBodyModelEntry] = BodyModel(c);
    e[kBodyShapeEntry] = moves.bodyShapes;
    e[kCharacterSoundEntry] = CharacterSounds(c);
    e[kCharacterEntry3] = CharacterEntry3(c);
    e[kSoundBankEntry] = VoiceLines(c);
    e[kSoundBankEntry + 1] = VoiceCueFile();  // the voice slot's cue file
    e[kTextTableEntry] = CharacterText(c);
    e[kExtraSoundEntry] = ExtraSounds(c);
    e[kDefaultPartEntry] = PartFile(c);
    return OffsetTableBlock(e);
}

// The second data file: the motion banks, the clip bank and the camera data.
Bytes SecondDataFile(const FixtureCharacter& c) {
    const FighterMoves moves = BuildFighterMoves(c.id);
    return OffsetTableBlock({moves.motionBank, moves.clipBank, FighterShotData()});
}

// The layer motions' common bank: one entry of an empty motion bank (no
// motions, loop lengths 0).
Bytes LayerMotionBank() { return OffsetTableBlock({Bytes(64, 0)}); }

namespace {

// A group table as the file holds it (little-endian): its count word, then
// 52-byte groups of 16-bit fields. `table` is written big-endian, as the
// guest reads it once the boot's load has converted it.
Bytes FileOrderGroupTable(Bytes table) {
    if (table.size() < 4) return table;
    std::swap(table[0], table[3]);
    std::swap(table[1], table[2]);
    for (size_t at = 4; at + 1 < table.size(); at += 2) std::swap(table[at], table[at + 1]);
    return table;
}

// The input patterns as a range table of the file (little-endian): the
// header (the patterns' count, the offsets of the patterns and of their
// steps, two words nobody reads), the patterns, then the steps. Pattern 0 (the
// stand's strict test) has one step, which any entry of the input history
// passes (any direction code, any buttons), so the match steps through it and
// still answers 1; the other patterns have no steps of their own and read
// the empty step after it, which the last pattern's range takes into the
// load's conversion.
constexpr uint32_t kInputPatternCount = 7;
Bytes InputPatternTable() {
    constexpr uint32_t kHeader = 20, kRecord = 8;
    const uint32_t steps = kHeader + kRecord * kInputPatternCount;
    Bytes b(steps + 2 * kRecord, 0);
    auto le16 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 2; ++k) b[at + k] = uint8_t(v >> (8 * k));
    };
    auto le32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
    };
    le32(0, kInputPatternCount);
    le32(4, kHeader);
    le32(8, steps);
    le16(kHeader + 2, 1);                                                              // pattern 0: step 0, one step
    for (uint32_t p = 1; p < kInputPatternCount; ++p) le16(kHeader + kRecord * p, 1);  // step 1, none
    le16(steps + 0, 1);                                                                // search one entry, the newest
    le16(steps + 2, 0);                                                                // held for no more
    le16(steps + 4, 0x1005);                                                           // direction code A: any
    le16(steps + 6, 0x8002);                                                           // buttons: any
    return b;
}

}  // namespace

// The shared fight data (member 0 of the fighter file archive, one of the
// common fighter files the start-up screen loads; the load converts entries
// 3 and 6 from the file's byte order): ten entries. Entry 1 is the shared
// clip bank, entry 3 the reaction table the hit data names, entry 6 the
// input patterns' counter count and the offsets of their table and steps,
// entry 9 the colour entries (a still clip bank per colour).
Bytes SharedFightData() {
    std::vector<Bytes> e(10, Bytes(16, 0));
    e[3] = FileOrderGroupTable(BuildReactionTable());
    e[6] = InputPatternTable();
    e[9] = OffsetTableBlock(std::vector<Bytes>(kColourEntries, StillClipBank()));
    return OffsetTableBlock(e);
}

// A motion-bank block as the file holds it (little-endian): every field the
// load's conversion turns, turned the same way, in the same order (the
// block's header, each bank's fields, the header's tail, then the entries,
// the actions and the action entries the header names). `block` is written
// big-endian, as the guest reads it once converted.
Bytes FileOrderMotionBankBlock(Bytes block) {
    using game::fight::MotionBank;
    using game::fight::MotionBankBlock;
    if (block.size() < sizeof(MotionBankBlock)) return block;
    auto swap = [&](size_t at, size_t bytes) {
        if (at + bytes <= block.size()) std::reverse(block.begin() + at, block.begin() + at + bytes);
    };
    auto be16 = [&](size_t at) { return static_cast<uint32_t>(block[at] << 8 | block[at + 1]); };
    const uint32_t entries = GetBe32(block, offsetof(MotionBank, entries));
    const int16_t entryCount = static_cast<int16_t>(be16(offsetof(MotionBank, entryCount)));
    const uint32_t actions = GetBe32(block, offsetof(MotionBank, actions));
    const uint32_t actionCount = GetBe32(block, offsetof(MotionBankBlock, actionCount));
    const uint32_t actionEntries = GetBe32(block, offsetof(MotionBank, actionEntries));
    const uint32_t actionEntryCount = GetBe32(block, offsetof(MotionBankBlock, actionEntryCount));
    swap(0, 2), swap(2, 2), swap(36, 4);
    for (size_t k = 0; k < game::fight::kMotionBankCount; ++k) {
        const size_t bank = sizeof(MotionBank) * k;
        for (size_t o : {40, 42, 44, 46}) swap(bank + o, 2);
        for (size_t o = 48; o <= 72; o += 4) swap(bank + o, 4);
        for (size_t o = 76; o < 204; o += 2) swap(bank + o, 2);
    }
    for (size_t o : {696, 700, 704, 708, 712}) swap(o, 4);
    auto track = [&](size_t at) { swap(at, 2), swap(at + 2, 2), swap(at + 4, 2), swap(at + 8, 4), swap(at + 12, 4); };
    for (int32_t i = 0; i < entryCount; ++i) {
        const size_t e = entries + sizeof(game::fight::MotionEntry) * static_cast<size_t>(i);
        track(e), track(e + 16), swap(e + 32, 8), swap(e + 40, 8);
        for (size_t o : {48, 52, 56, 80, 84}) swap(e + o, 4);
        swap(e + 88, 2), swap(e + 90, 2);
    }
    for (uint32_t i = 0; i < actionCount; ++i) {
        const size_t r = actions + sizeof(game::fight::ActionRecord) * size_t{i};
        swap(r, 8);
        for (size_t o = 8; o < 92; o += 2) swap(r + o, 2);
    }
    for (uint32_t i = 0; i < actionEntryCount; ++i) swap(actionEntries + 2 * size_t{i}, 2);
    return block;
}

// The shared motion block (member 1 of the fighter file archive; the load
// converts its entry 0 from the file's byte order): two entries, the shared
// motions' bank block and the shared clip bank.
Bytes SharedMotionBlock() {
    const SharedMotions shared = BuildSharedMotions();
    return OffsetTableBlock({FileOrderMotionBankBlock(shared.motionBank), shared.clipBank});
}

namespace {

void AddCharacterTables(FixtureGame& game) {
    using namespace game::fight;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        const uint32_t info = kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * static_cast<uint32_t>(c.id);
        game.Put32(info + offsetof(CharacterInfoRecord, present), 1);
        game.Put16(info + offsetof(CharacterInfoRecord, entryCount), kFixtureEntries);
        game.Put16(kCharacterBaseNumberTableAddress + 2 * static_cast<uint32_t>(c.id), static_cast<uint16_t>(c.base));
        for (uint32_t table : {kAvailabilityTableAddress, kAlternateAvailabilityTableAddress})
            game.Put8(table + static_cast<uint32_t>(kAvailabilityColumns * c.id), 1);
    }
    std::string ids;
    for (const FixtureCharacter& c : FixtureCharacters()) ids += (ids.empty() ? "" : ", ") + std::to_string(c.id);
    game.Note("image: character info records, base numbers and availability of characters " + ids);
}

// The front end's variant value table: the slot of each fixture character
// (-1 for every other), whose records the resident data file holds (the
// boot binds them with this table).
void AddVariantTable(FixtureGame& game) {
    uint8_t slot = 0;
    for (const FixtureCharacter& c : FixtureCharacters())
        game.Put8(game::frontend::kVariantValueTableAddress + static_cast<uint32_t>(c.id), slot++);
    for (uint32_t id = 0; id < 64; ++id) {
        bool fixture = false;
        for (const FixtureCharacter& c : FixtureCharacters()) fixture = fixture || c.id == static_cast<int>(id);
        if (!fixture) game.Put8(game::frontend::kVariantValueTableAddress + id, 0xFF);
    }
    game.Note(
        "image: the variant value table: a slot per fixture character (its records are the resident data "
        "file's), none for the others");
}

// The common fighter files the start-up screen loads from the fighter file
// archive (its other common file, the common data block, is the opponent
// data's): the shared fight data, the shared motion block and the layer
// motions' bank, at the members the loads name. The boot's loads put the
// blocks' addresses where the fight finds them.
void AddCommonFighterFiles(FixtureGame& game) {
    using game::fight::kCommonLoads;
    game.PutMember(kCommonLoads[3].group, kCommonLoads[3].file, SharedFightData());
    game.PutMember(kCommonLoads[2].group, kCommonLoads[2].file, SharedMotionBlock());
    game.PutMember(kCommonLoads[0].group, kCommonLoads[0].file, LayerMotionBank());
    game.Note("archive " + std::to_string(kCommonLoads[3].group) + " members " + std::to_string(kCommonLoads[3].file) +
              ", " + std::to_string(kCommonLoads[2].file) + ", " + std::to_string(kCommonLoads[0].file) +
              ": the common fighter files the start-up screen loads: the shared fight data (the reaction table, "
              "seven input pattern counters, a still clip bank per colour), the shared motion block (the shared "
              "motions) and the layer motions' common bank (one empty bank)");
    for (const std::string& line : BuildSharedMotions().notes) game.Note("  " + line);
}

}  // namespace

// The floats of the image the moves' command words are made for.
void AddMotionFloats(FixtureGame& game) {
    for (const ImageFloat& v : MotionImageFloats()) {
        game.PutFloat(v.address, v.value);
        game.Note(std::string("image: ") + v.role);
    }
    for (size_t k = 0; k < std::size(kSphereShapeClassSlots); ++k)
        game.Put32(kSphereShapeClassAddress + 4 * static_cast<uint32_t>(k), kSphereShapeClassSlots[k]);
    game.Note("image: the sphere shapes' class table (destroy, place, contact, push depth, prepare)");
    for (int k = 0; k < kStateCountFactors; ++k)
        game.PutFloat(kStateCountFactorsAddress + 4 * static_cast<uint32_t>(k), 1.0f);
    for (int k = 0; k < kContactTableFactors; ++k)
        game.PutFloat(kContactTableFactorsAddress + 4 * static_cast<uint32_t>(k), 1.0f);
    game.Note("image: a landed strike's damage factors by state count and by contact table, all 1");
}

// The lancer's part tip: its selector's column of the attachment points.
void AddLancerTip(FixtureGame& game) {
    const uint32_t at = game::effects::kAttachmentPointTableAddress +
                        16u * static_cast<uint32_t>(kLancerCharacter);  // row 0, the selector's column
    for (int k = 0; k < 4; ++k) game.PutFloat(at + 4u * static_cast<uint32_t>(k), kLancerTipOffset[k]);
    game.Note("image: the attachment point of selector " + std::to_string(kLancerCharacter) +
              " (the lancer's part tip, 7.5 units along its attachment matrix's x)");
}

void AddFighters(FixtureGame& game) {
    AddMotionFloats(game);
    AddLancerTip(game);
    AddCharacterTables(game);
    AddVariantTable(game);
    AddCommonFighterFiles(game);
    for (const FixtureCharacter& c : FixtureCharacters()) {
        const Bytes character = CharacterDataFile(c);
        for (int entry = 0; entry <= kFixtureEntries; ++entry)
            game.PutMember(game::fight::kFighterFileArchive, c.base + entry, character);
        game.PutMember(game::fight::kFighterFileArchive, c.base + kPartFileOffset, PartFile(c));
        game.PutMember(game::fight::kFighterFileArchive, c.base + kSecondDataFileOffset, SecondDataFile(c));
        for (const std::string& line : BuildFighterMoves(c.id).notes)
            game.Note("  character " + std::to_string(c.id) + ": " + line);
        game.Note("archive 5, members " + std::to_string(c.base) + ".." + std::to_string(c.base + kFixtureEntries) +
                  ", " + std::to_string(c.base + kPartFileOffset) + ", " +
                  std::to_string(c.base + kSecondDataFileOffset) + ": character " + std::to_string(c.id) + " (" +
                  c.what + "): its character data file (a body of " + std::to_string(BodySkeleton().size()) +
                  " bones), part file and second data file");
        if (c.id == FixtureCharacters().front().id) {
            game.Note("  every character's body: " + BodyControllerNote(static_cast<int>(BodySkeleton().size())));
            game.Note("  every character's " + BodyMovesNote());
            game.Note("  every character's " + ModeMoveRulesNote());
            game.Note("  every character's " + CameraShotRulesNote());
        }
        if (c.id == kBoutRulesCharacter) game.Note("  " + BoutMoveRulesNote());
        if (c.id == kLancerCharacter) game.Note("  " + LancerMoveRulesNote());
    }
}

}  // namespace fixture
