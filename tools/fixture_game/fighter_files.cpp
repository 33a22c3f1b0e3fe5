// The fighters' files: for each fixture character its character data file,
// part file and second data file in the fighter file archive, and the
// character tables the fighter loaders read from the image (info records,
// base numbers, availability, the variant table the part items read).
//
// A character's files lie at member numbers from its base number: the
// character data file at base + entry (entries 0..entry count), the part file
// at base + 16 + the variant table's entry (0 here), the second data file at
// base + 28.
#include <cstddef>
#include <string>
#include <vector>

#include "game/fight/motion/layer_motions.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/records/fighter_record.h"
#include "game/render/model/par_builder.h"
#include "support/pmd_builder.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fighter_motions.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fixture_game.h"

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
// nodes in the transform section, every other section the version asks for
// present and empty.
Bytes ModelData(const std::vector<Bone>& bones) {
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
    return file.Build(false);
}

// The instance description (letters VMP, version 6): one node record per
// bone (rest offset at +16, name at +44, parent bone at +61, bone number at
// +62, kind 0 at +63), two end items, nothing else.
Bytes InstanceDescription(const std::vector<Bone>& bones) {
    constexpr uint32_t kHeader = 80;
    Bytes v(kHeader, 0);
    v[0] = 'V', v[1] = 'M', v[2] = 'P';
    SetBe32(v, 4, 6);
    const uint32_t names = kHeader;
    std::vector<uint32_t> nameAt;
    for (const Bone& b : bones) {
        nameAt.push_back(static_cast<uint32_t>(v.size()) - names);
        const std::string n = b.name;
        v.insert(v.end(), n.begin(), n.end());
        v.push_back(0);
    }
    v.resize((v.size() + 15) & ~size_t{15}, 0);
    const uint32_t records = static_cast<uint32_t>(v.size());
    v.resize(records + 64 * bones.size(), 0);
    for (size_t i = 0; i < bones.size(); ++i) {
        const uint32_t r = records + 64 * static_cast<uint32_t>(i);
        for (int k = 0; k < 3; ++k) SetBeFloat(v, r + 16 + 4 * k, bones[i].rest[k]);
        SetBe32(v, r + 44, nameAt[i]);
        v[r + 61] = bones[i].parent < 0 ? 0xFF : static_cast<uint8_t>(bones[i].parent);
        v[r + 62] = static_cast<uint8_t>(i);
        v[r + 63] = 0;
    }
    SetBe32(v, 8, static_cast<uint32_t>(bones.size()));
    SetBe32(v, 12, names);
    SetBe32(v, 16, records);
    // Empty sections start on a word at the end; the item stream holds two end items.
    const uint32_t end = static_cast<uint32_t>(v.size());
    for (uint32_t at : {24u, 32u, 40u, 48u, 76u}) SetBe32(v, at, end);
    SetBe32(v, 52, 2);
    SetBe32(v, 56, end);
    v.resize(end + 32, 0);
    return v;
}

// A model data file (letters PAR): the model, its texture package (empty)
// and its instance description.
Bytes ModelFile(const std::vector<Bone>& bones) {
    return BuildParFile(
        {{"model", 0, ModelData(bones)}, {"package", 0, BuildParFile({})}, {"vmp", 0, InstanceDescription(bones)}});
}

}  // namespace

const std::vector<FixtureCharacter>& FixtureCharacters() {
    static const std::vector<FixtureCharacter> characters = {
        {3, 0, "a boxer"},
        {4, 32, "a kicker"},
        {6, 64, "a wrestler"},
    };
    return characters;
}

Bytes BodyModel(const FixtureCharacter& c) { return ModelFile(BodySkeleton()); }

// The character's own sounds: the shape the loader takes for a pack it does
// not register (the fight's sounds are in the sound bank).
Bytes CharacterSounds(const FixtureCharacter& c) { return Bytes(16, 0x22); }

Bytes CharacterEntry3(const FixtureCharacter& c) { return Bytes(16, 0); }

// The voice lines: no lines.
Bytes VoiceLines(const FixtureCharacter& c) { return Bytes(16, 0); }

// The character's text table: none.
Bytes CharacterText(const FixtureCharacter& c) { return {}; }

// The voice pack of the extra sound entry: none (a pack here makes the load
// wait for the sound to be ready).
Bytes ExtraSounds(const FixtureCharacter& c) { return {}; }

// The part data block: its model (the prop's), its sounds and its collision
// shapes (the contact list: the hit parts and the strike parts).
Bytes PartFile(const FixtureCharacter& c) {
    return OffsetTableBlock({ModelFile(PartSkeleton()), Bytes(16, 0), BuildFighterMoves(c.id).contactShapes});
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
    e[kTextTableEntry] = CharacterText(c);
    e[kExtraSoundEntry] = ExtraSounds(c);
    e[kDefaultPartEntry] = PartFile(c);
    return OffsetTableBlock(e);
}

// The second data file: the motion banks, the clip bank and the camera data.
Bytes SecondDataFile(const FixtureCharacter& c) {
    const FighterMoves moves = BuildFighterMoves(c.id);
    return OffsetTableBlock({moves.motionBank, moves.clipBank, Bytes(16, 2)});
}

// The layer motions' common bank: one entry of an empty motion bank (no
// motions, loop lengths 0).
Bytes LayerMotionBank() { return OffsetTableBlock({Bytes(64, 0)}); }

// The shared fight data: ten entries. Entry 1 is the shared clip bank, entry
// 3 the reaction table the hit data names, entry 6 the input patterns'
// counter count and the offsets of their table and steps, entry 9 the colour
// entries (a still clip bank per colour).
Bytes SharedFightData() {
    std::vector<Bytes> e(10, Bytes(16, 0));
    e[3] = BuildReactionTable();
    e[6] = Bytes(32, 0);
    SetBe32(e[6], 0, 7);
    SetBe32(e[6], 4, 12);
    SetBe32(e[6], 8, 20);
    e[9] = OffsetTableBlock(std::vector<Bytes>(kColourEntries, StillClipBank()));
    return OffsetTableBlock(e);
}

// The shared motion block: two entries, the shared motions' bank block and
// the shared clip bank.
Bytes SharedMotionBlock() {
    const SharedMotions shared = BuildSharedMotions();
    return OffsetTableBlock({shared.motionBank, shared.clipBank});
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
    game.Note("image: character info records, base numbers and availability of characters 3, 4 and 6");
}

// The front end's variant table: one slot per fixture character, whose
// records name table entry 0 (the part file at base + 16).
void AddVariantTable(FixtureGame& game) {
    namespace frontend = game::frontend;
    Bytes slots(64, 0xFF);
    uint8_t slot = 0;
    for (const FixtureCharacter& c : FixtureCharacters()) slots[static_cast<size_t>(c.id)] = slot++;
    const uint32_t recordBytes =
        sizeof(frontend::CharacterVariantRecord) * frontend::kVariantSlotCount * frontend::kVariantsPerSlot;
    const uint32_t slotsAt = game.Place(slots);
    // Every record's parameters are the front end's defaults for a character
    // without a record: the damage scales 1, no drain, reflection or code-1
    // scaling, speed 1.
    const float params[10] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    Bytes records(recordBytes, 0);
    for (uint32_t r = 0; r < recordBytes; r += sizeof(frontend::CharacterVariantRecord)) {
        for (uint32_t k = 0; k < 10; ++k) SetBeFloat(records, r + 4 * k, params[k]);
        SetBe32(records, r + offsetof(frontend::CharacterVariantRecord, variantId),
                r / sizeof(frontend::CharacterVariantRecord));
    }
    const uint32_t recordsAt = game.Place(records);
    game.Put32(frontend::kCharacterVariantTableAddress + offsetof(frontend::CharacterVariantTable, slots), slotsAt);
    game.Put32(frontend::kCharacterVariantTableAddress + offsetof(frontend::CharacterVariantTable, records), recordsAt);
    game.Note(
        "image: the variant table (a fixture value where the front end would load it): a slot per fixture "
        "character, every record naming table entry 0");
}

// The layer motions' bank, where the fight finds it (a fixture value: the
// block lies in the fixture's own stretch of the image).
void AddLayerMotionBank(FixtureGame& game) {
    game.Put32(game::fight::kLayerMotionBlockWordAddress, game.Place(LayerMotionBank()));
    game.Note("image: the layer motions' common bank (a fixture value): one empty bank");
}

// The data both fighters share, where the fight finds it (fixture values:
// the blocks lie in the fixture's own stretch of the image).
void AddSharedData(FixtureGame& game) {
    using game::fight::FighterSharedState;
    const uint32_t shared = game::fight::kFighterSharedStateAddress;
    game.Put32(shared + offsetof(FighterSharedState, sharedFightData), game.Place(SharedFightData()));
    game.Put32(shared + offsetof(FighterSharedState, sharedMotionBlock), game.Place(SharedMotionBlock()));
    game.Note(
        "image: the shared fight data and the shared motion block (fixture values): the reaction table, seven "
        "input pattern counters, a still clip bank per colour");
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

void AddFighters(FixtureGame& game) {
    AddMotionFloats(game);
    AddCharacterTables(game);
    AddVariantTable(game);
    AddLayerMotionBank(game);
    AddSharedData(game);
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
    }
}

}  // namespace fixture
