// libFuzzer options: -max_len=2048
// The contact decision over random fighters: part counts (up to the 65,536
// ids the shape data allows), contact words, attack records, option masks and
// the fighters' byte and short variables. Both fighters' steps run; nothing
// outside each fighter's contact bytes and result words may change. Then
// character 25's part swap scaling with a random attach bone, part style,
// swap state and scale: nothing outside the fighter's three bone buffers and
// its swap variables may change. Then the event task's steps of both
// fighters over what the contact step left and the input's pulse state,
// counter and contact attribute words: the sway pulse, the body orientation,
// the state's catch of a contact, the value of the contact received, the hit
// chain's reset and the limb targets pinned to bones.
#include <vector>

#include "fuzz/fight_world.h"
#include "game/fight/collision/contacts.h"
#include "game/fight/skeleton/pose_step.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_events.h"
#include "game/fight/tasks/pair_step.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace {

constexpr guest::GuestAddress kHitRecords = 0x21600000;  // one 64-byte record per fighter
constexpr uint32_t kHeader = 2 * (4 + 64 + 32 + 8) + 8;

struct Range {
    size_t at, size;
};

// What the contact step may change in a fighter record.
const Range kWritable[] = {
    {game::fight::kContactBytesOffset, game::fight::kContactByteCount},
    {offsetof(game::fight::FighterRecord, hitResultCode), 4},
    {offsetof(game::fight::FighterRecord, stateCode), 4},
    {offsetof(game::fight::FighterRecord, wallHitId), 4},
    {offsetof(game::fight::FighterRecord, clashMark), 4},
    {offsetof(game::fight::FighterRecord, byteVariables) + 36, 1},
    {offsetof(game::fight::FighterRecord, byteVariables) + 42, 1},
};

uint32_t Word(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void Snapshot(std::vector<uint8_t>& out) {
    using game::fight::FighterRecord;
    std::memcpy(out.data(), guest::HostPtr(game::fight::kFighterRecord0Address), sizeof(FighterRecord));
    std::memcpy(out.data() + sizeof(FighterRecord), guest::HostPtr(game::fight::kFighterRecord1Address),
                sizeof(FighterRecord));
    std::memcpy(out.data() + 2 * sizeof(FighterRecord), guest::HostPtr(kHitRecords), 128);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FightWorld world;
    static const uint8_t zeros[64] = {};
    static std::vector<uint8_t> before(2 * sizeof(game::fight::FighterRecord) + 128);
    static std::vector<uint8_t> after(2 * sizeof(game::fight::FighterRecord) + 128);
    using namespace game::fight;
    using guest::GuestPtr;
    if (size < kHeader || size > 2048) return 0;
    world.Reset(zeros, sizeof zeros, 0);
    auto state = game::flow::GetGameState();
    state->matchRunning = 1;
    state->sceneState = 0;  // no option reactions: their damage is the damage step's business
    // Option masks: the halves word and the held option's masks.
    GetPlayerSetupTable()->entries[0].mask = Word(data);
    guest::Store32(kPlayerSetupTableAddress + 216, Word(data + 4));
    guest::Store32(kPlayerSetupTableAddress + 284 + 216, Word(data + 4) >> 16);
    const uint8_t* p = data + 8;
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->loadState1 = 5;
        f->loadState2 = 5;
        f->loadState3 = 5;
        f->params = GuestPtr<FighterParamRecord>(kHitRecords + 256);
        // The part count: mostly small, sometimes up to twice the ids the
        // shape data allows, sometimes negative.
        const uint32_t count = Word(p);
        f->partBlock.contactCount = static_cast<int32_t>((count & 0x80000000u)   ? count
                                                         : (count & 0x40000000u) ? count & 0x1FFFFu
                                                                                 : count % 80);
        p += 4;
        const guest::GuestAddress record = kHitRecords + 64u * static_cast<uint32_t>(i);
        std::memcpy(guest::HostPtr(record), p, 64);
        p += 64;
        f->contactRecord = (p[-1] & 1) ? 0u : record;
        f->action = GuestPtr<ActionRecord>(kHitRecords + 64u * static_cast<uint32_t>(1 - i));
        // Byte variables 0..63 as bits, and the shorts and floats the rules read.
        for (int k = 0; k < 64; ++k) f->byteVariables[k] = (p[k / 8] >> (k % 8)) & 1;
        f->shortVariables[9] = static_cast<int16_t>(p[8] % 20);
        f->shortVariables[12] = static_cast<int16_t>(p[9]);
        for (int k = 0; k < 13; ++k) f->attackValues[k] = static_cast<int16_t>(static_cast<int8_t>(p[10 + k]));
        f->clashMark = (p[23] & 1) ? 16 : 0;
        f->word15C4 = p[24] & 1;
        f->slots[1].mark = (p[25] & 1) ? -1 : 3;
        f->actionClass = p[26] % 5;
        p += 32;
        std::memcpy(&f->angle1668, p, 4);  // raw floats: NaN and infinities too
        std::memcpy(&f->angle166C, p + 4, 4);
        std::memcpy(&f->fighterDistance, p + 2, 4);
        p += 8;
        // Contact words from the rest of the input, repeated.
        const size_t rest = size - kHeader;
        for (int k = 0; k < kContactWordCount; ++k) {
            uint64_t w = 0;
            for (int b = 0; b < 8; ++b)
                w = (w << 8) | (rest ? data[kHeader + (static_cast<size_t>(k * 8 + b + i * 3) % rest)] : 0);
            f->partBlock.contactMasks[k] = w;
        }
    }
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        Snapshot(before);
        ApplyFighterContacts(f);
        Snapshot(after);
        // The opponent's clash mark is consumed by fighter 1's step.
        for (int k = 0; k < 2; ++k) {
            const size_t base = static_cast<size_t>(k) * sizeof(FighterRecord);
            for (const Range& r : kWritable) {
                if (k != i && r.at != offsetof(FighterRecord, clashMark)) continue;
                std::memcpy(after.data() + base + r.at, before.data() + base + r.at, r.size);
            }
        }
        if (after != before) __builtin_trap();
    }

    // The part swap of fighter 0, from the first bytes again.
    GuestPtr<FighterRecord> f = GetFighterRecord(0);
    f->characterId = 25;
    f->partBone = static_cast<int32_t>(Word(data + 8));  // anything, mostly far outside the buffer
    if (data[12] & 1) f->partBone = f->partBone.get() & 0x1FF;
    f->colourB = static_cast<int16_t>(data[13] % 30);
    f->shortVariables[28] = static_cast<int16_t>((data[14] & 1) ? 2 : 0);  // no part load
    f->boneSetIndex = data[15] % 3;
    f->previousBoneMatrices = f.Address() + kFighterBoneSetRingOffset + 16384u * (data[16] % 3);
    std::memcpy(&f->floatCurrent[11], data + 17, 4);
    state->stateAtRun = (data[21] & 1) ? 4 : 0;
    Snapshot(before);
    UpdateStyleSwapScale(f.Address());
    Snapshot(after);
    const Range kSwapWritable[] = {
        {kFighterBoneSetRingOffset, 3 * 16384},
        {offsetof(FighterRecord, shortVariables) + 2 * 26, 2},
        {offsetof(FighterRecord, shortVariables) + 2 * 28, 2},
        {offsetof(FighterRecord, floatCurrent) + 4 * 11, 4},
        {offsetof(FighterRecord, floatRate) + 4 * 11, 4},
        {offsetof(FighterRecord, floatTarget) + 4 * 11, 4},
    };
    for (const Range& r : kSwapWritable) std::memcpy(after.data() + r.at, before.data() + r.at, r.size);
    if (after != before) __builtin_trap();

    // The event task's steps over what the contact step left, both fighters.
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> g = GetFighterRecord(i);
        g->boneMatrices = BoneMatrixBuffer(g, 0);
        g->pulseState = static_cast<int32_t>(data[22 + i] % 4);
        g->pulseCounter = static_cast<int32_t>(static_cast<int8_t>(data[24 + i]));
        g->holdFlag = 0;
        StepFighterSwayPulse(g);
        ClassifyFighterBodyOrientation(g);
        EvaluateStateAgainstContact(g, Word(data + 26), Word(data + 30));
        ComputeContactValue(g);
        ResetFighterHitChain(g, data[34 + i] & 1);
    }
    return 0;
}
