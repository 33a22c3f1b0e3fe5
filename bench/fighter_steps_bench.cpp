// The fighters' own movement steps (run state machine and motion integration
// of both fighters), both fighters' own steps of the update task (see "both
// fighters' own steps" below for what is measured and what is left out), the
// pose step's own work and the contact decision of a fighter with 60 parts,
// each against plain host code of the same computation on host structs; and
// the pair step of both fighters as a share of the 16.7 ms frame.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/collision/contacts.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/fight/motion/motion.h"
#include "game/fight/records/fighter_status.h"
#include "game/fight/skeleton/look_at.h"
#include "game/fight/skeleton/pose_build.h"
#include "game/fight/skeleton/pose_data.h"
#include "game/fight/skeleton/pose_setup.h"
#include "game/fight/skeleton/pose_step.h"
#include "game/fight/tasks/facing.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/fight/tasks/pair_step.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/fighter_pose.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "tests/support/motion_encoder.h"

namespace fighter_steps_bench {
using namespace guest;
using namespace game::fight;
namespace native = game::framework::native;

constexpr GuestAddress kRunTable = 0x20000000;
constexpr GuestAddress kHitRecord = 0x20001000;
constexpr int kParts = 60;
constexpr GuestAddress kPairTask = 0x20002000;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<FighterRecord> fighters[2] = {GetFighterRecord(0), GetFighterRecord(1)};

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        const struct {
            GuestAddress address;
            float value;
        } constants[] = {{0x820007C8, 1.0f},   {0x820007D0, 0.5f},  {0x82007E60, 0.5f},       {0x8200D20C, -0.75f},
                         {0x82008A80, -10.0f}, {0x82000928, 10.0f}, {0x8200864C, 0.0f},       {0x82000924, 20.0f},
                         {0x820007E8, -1.0f},  {0x82009F00, 0.25f}, {0x820007C4, 0.15915494f}};
        for (const auto& c : constants) StoreFloat(c.address, c.value);
        auto state = game::flow::GetGameState();
        state->levelWindowTable = kRunTable;
        state->matchRunning = 1;
        StoreFloat(kRunTable + 2 * 144 + 128 + 4, 0.05f);  // kind 2, direction 0
        StoreFloat(kRunTable + 2 * 144 + 112, 0.2f);
        StoreFloat(kRunTable + 2 * 144 + 116, 1.0f);
        StoreFloat(kRunTable + 2 * 144 + 120, 1.0f);
        StoreFloat(kRunTable + 2 * 144 + 124, 1.0f);
        Store64(kHitRecord, 0x1);
        Store16(kHitRecord + 50, 0x01);
        for (int f = 0; f < 2; ++f) {
            FighterRecord& r = *fighters[f];
            r.fighterIndex = static_cast<int8_t>(f);
            r.opponent = fighters[1 - f];
            r.loadState1 = 5, r.loadState2 = 5, r.loadState3 = 5;
            r.runKind = 2, r.shortVariables[13] = 6, r.byteVariables[15] = 1, r.byteVariables[14] = 1;
            r.runAccelRate = 1.0f, r.runDecay = 0.9f, r.runSpeedLimit = 1.0f, r.rootScale = 1.0f;
            r.rootHeight = 1.0f, r.byteVariables[31] = 1, r.float2800 = 0.01f;
            r.byteVariables[27] = 1, r.byteVariables[33] = 1;
            r.slots[1].mark = -1;
            r.contactRecord = kHitRecord;
            r.partBlock.contactCount = kParts;
            for (int i = 0; i < 64; ++i) r.partBlock.contactMasks[i] = (i % 3 == 0) ? 0x100001u : 0u;
            // Bone matrices for the pair step: identity, fighter 1 two units along x.
            const GuestAddress bones = fighters[f].Address() + kFighterBoneSetRingOffset;
            r.boneMatrices = bones;
            r.previousBoneMatrices = bones + 2 * 16384u;
            for (uint32_t b = 0; b < 64; ++b) {
                Matrix44& m = *GuestPtr<Matrix44>(bones + 64 * b);
                for (int row = 0; row < 4; ++row)
                    for (int c = 0; c < 4; ++c) m.m[row][c] = row == c ? 1.0f : 0.0f;
                m.m[3][0] = 2.0f * static_cast<float>(f);
            }
        }
        game::framework::Scheduler()->current = GuestPtr<game::framework::TaskNode>(kPairTask);
    }
};

// The world's fighters and game state, and the image words the benchmarks
// place (tuning values from 0x82000000, the game state's words past its
// record up to the frame step), saved and put back around a benchmark that
// changes them.
struct SavedWorld {
    static constexpr GuestAddress kImageValues = 0x82000000, kStateWords = 0x825A0000;
    static constexpr uint32_t kImageValuesSize = 0x14000, kStateWordsSize = 0x14000;
    std::vector<uint8_t> fighters[2], imageValues, stateWords;
    game::flow::GameState state;
    FighterSharedState shared;
    PoseImageData poseData = g_poseImageData;

    static std::vector<uint8_t> Copy(GuestAddress at, uint32_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(HostPtr(at));
        return {p, p + size};
    }

    explicit SavedWorld(World& w)
        : imageValues(Copy(kImageValues, kImageValuesSize)),
          stateWords(Copy(kStateWords, kStateWordsSize)),
          state(*game::flow::GetGameState()),
          shared(*FighterShared()) {
        for (int f = 0; f < 2; ++f) {
            const uint8_t* record = reinterpret_cast<const uint8_t*>(&*w.fighters[f]);
            fighters[f].assign(record, record + sizeof(FighterRecord));
        }
    }
    void Restore(World& w) const {
        std::memcpy(HostPtr(kImageValues), imageValues.data(), imageValues.size());
        std::memcpy(HostPtr(kStateWords), stateWords.data(), stateWords.size());
        for (int f = 0; f < 2; ++f) std::memcpy(&*w.fighters[f], fighters[f].data(), fighters[f].size());
        *game::flow::GetGameState() = state;
        *FighterShared() = shared;
        g_poseImageData = poseData;
    }
};

struct Fixture {
    World world;
    const SavedWorld initial{world};  // as set up, before any benchmark ran
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

World& TheWorld() { return TheFixture().world; }

// ---- plain host code of the same computation ------------------------------------------------------

struct PlainFighter {
    int index, runState = 6;
    float vx = 0, vz = 0, decay = 0.9f, rate = 1.0f, limit = 1.0f;
    float x = 0, y = 1.0f, z = 0, vy = 0, gravity = 0.01f;
    int frames = 0;
    uint8_t bytes[64] = {};
    uint64_t words[64] = {};
    int count = kParts, result = 0;
};

void PlainMove(PlainFighter& f, float pairAngle) {
    f.vx *= f.decay, f.vz *= f.decay;
    float a = pairAngle + (f.index == 1 ? 0.5f : 0.0f);
    float s, c;
    native::AngleSinCos(a, s, c);
    const float g = 0.05f * f.rate;
    f.vx += c * g, f.vz += s * g;
    const float l = std::sqrt(native::Fmadd(f.vz, f.vz, f.vx * f.vx));
    const float cap = 0.2f * f.limit;
    if (cap < l) f.vx *= cap / l, f.vz *= cap / l;
    ++f.frames;
    f.x += f.vx, f.z += f.vz;
    float u = f.vy;
    if (u > 0.0f) u = u > 0.5f ? 0.5f : u;
    else u = u < -0.75f ? -0.75f : u;
    f.y += u;
    f.vy -= f.gravity;
    f.x = f.x < -10.0f ? -10.0f : f.x > 10.0f ? 10.0f : f.x;
    f.z = f.z < -10.0f ? -10.0f : f.z > 10.0f ? 10.0f : f.z;
    f.y = f.y < 0.0f ? 0.0f : f.y > 20.0f ? 20.0f : f.y;
}

void PlainContacts(PlainFighter& f, uint64_t attack, uint32_t flags) {
    std::memset(f.bytes, 0, 60);
    int code = (flags & 0x01) ? 4 : 0, result = 0;
    const uint64_t mask = attack & ~uint64_t{0x06000000};
    for (int i = 0; i < f.count && i < 64; ++i) {
        const uint64_t struck = f.words[i] & mask;
        if (i <= 18) {
            if (struck == 0) continue;
            if (i < 60) f.bytes[i] = 1;
            result = code;
        } else if (i != 19 && result == 0 && (f.words[i] & 0x500000)) {
            if (i < 60) f.bytes[i] = 5;
        }
    }
    f.result = result;
}

void BM_PlainMovement(benchmark::State& state) {
    PlainFighter f[2];
    f[0].index = 0, f[1].index = 1;
    float pairAngle = 0.1f;
    for (auto _ : state) {
        // The pair angle is state the step reads each frame, as the guest
        // step reads it from the game state: a constant here would let the
        // compiler fold both sines away.
        benchmark::DoNotOptimize(pairAngle);
        for (PlainFighter& p : f) PlainMove(p, pairAngle);
        benchmark::DoNotOptimize(f[0].x);
    }
}
BENCHMARK(BM_PlainMovement);

void BM_GuestMovement(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (GuestPtr<FighterRecord> f : w.fighters) {
            UpdateRunMovement(f.Address());
            IntegrateFighterMotion(f.Address());
        }
        benchmark::DoNotOptimize(w.fighters[0]->bodyX.raw);
    }
}
BENCHMARK(BM_GuestMovement);

void BM_PlainContacts(benchmark::State& state) {
    PlainFighter f;
    for (int i = 0; i < 64; ++i) f.words[i] = (i % 3 == 0) ? 0x100001u : 0u;
    for (auto _ : state) {
        PlainContacts(f, 0x1, 0x01);
        benchmark::DoNotOptimize(f.result);
    }
}
BENCHMARK(BM_PlainContacts);

void BM_GuestContacts(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        ApplyFighterContacts(w.fighters[0]);
        benchmark::DoNotOptimize(w.fighters[0]->hitResultCode.raw);
    }
}
BENCHMARK(BM_GuestContacts);

// The pair step of both fighters (push-out, stage walls, placement, pair
// measures and facing, part collision, both contact decisions at 60 parts).
void BM_GuestPairStep(benchmark::State& state) {
    World& w = TheWorld();
    // The step moves the fighters and rewrites their contact words: the other
    // benchmarks get their world back afterwards.
    std::vector<uint8_t> saved[2];
    for (int f = 0; f < 2; ++f) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&*w.fighters[f]);
        saved[f].assign(record, record + sizeof(FighterRecord));
    }
    const game::flow::GameState savedState = *game::flow::GetGameState();
    const GuestPtr<game::framework::TaskNode> task(kPairTask);
    for (auto _ : state) {
        UpdateFighterPair(task);
        benchmark::DoNotOptimize(game::flow::GetGameState()->pairDistance.raw);
    }
    for (int f = 0; f < 2; ++f) std::memcpy(&*w.fighters[f], saved[f].data(), saved[f].size());
    *game::flow::GetGameState() = savedState;
}
BENCHMARK(BM_GuestPairStep);

// ---- both fighters' own steps ---------------------------------------------------------------------
//
// The fighter update task's own steps of both fighters in its order: the
// match progress variable, facing (fighter 0's update turns both fighters),
// run movement, motion integration, the timed status effect, the part level
// channel, the look-at controller of the pose step and the part swap scaling.
// The pose step itself builds the pose every time it runs: it is left out
// here (its own work, with the build faked, is measured below), and of the
// routines it calls the look-at controller is measured here.
//
// The fixture keeps every step on a working path frame after frame: a running
// match in scene state 2 and game mode 1, both fighters character 25 with
// colour 4 (one swap matrix zeroed, the next scaled), a timed status that
// does not run out within the run with its regeneration and drain flags, the
// level channel on (byte 27 off, byte 61 on) over a list of 60 part shapes,
// both look channels following the opponent's head bone into two linked look
// objects, and the sector table of the facing step.

constexpr GuestAddress kOwnShapes = 0x20003000;  // 60 shapes a fighter, 0x800 apart
constexpr GuestAddress kOwnLookObjects = 0x20004000;
constexpr GuestAddress kOwnParams = 0x20004100;
constexpr GuestAddress kOwnSectorData = 0x20005000;
constexpr int kOwnShapeCount = 60;
constexpr uint32_t kSectorOffsetA = 184, kSectorOffsetB = 216;
constexpr float kFrameStep = 1.0f / 60.0f;

// The image's tuning values the steps read, placed for the guest side and
// held in plain data for the host side.
struct OwnConstants {
    float one = 1.0f, half = 0.5f, noValue = -1.0f, wrapLow = -0.5f, radiansToAngle = 0.15915494f;
    float progressScale = 0.5f, stageScale = 0.25f, lifeGapCap = 50.0f, lifeGapScale = 0.01f, countdownScale = 0.01f;
    float partialWeight = 0.5f;  // also the too-close bearing distance, the secondary look rate and the swap x scale
    float swapScaleXOffset = 0.5f, swapStep = 0.05f;
    float turnUpper = 0.05f, turnLower = -0.05f, sectorScale = 4096.0f, facingFlagLimit = 0.25f;
    float regeneration = 0.002f, drain = 0.001f, levelRateStep = 0.01f, highestLevelRate = 0.1f,
          lowestLevelRate = -0.1f, primaryLookRate = 0.2f;
    float upStep = 0.5f, downStep = -0.75f, boxLowXZ = -10.0f, boxHighXZ = 10.0f, boxLowY = 0.0f, boxHighY = 20.0f;
};

void PlaceOwnConstants(const OwnConstants& k) {
    const struct {
        GuestAddress address;
        float value;
    } constants[] = {{0x820007C8, k.one},
                     {0x820007D0, k.half},
                     {0x820007E8, k.noValue},
                     {0x82003E48, k.wrapLow},
                     {0x820007C4, k.radiansToAngle},
                     {0x82003FF4, k.progressScale},
                     {0x82013014, k.stageScale},
                     {0x82007034, k.lifeGapCap},
                     {0x8201301C, k.lifeGapScale},
                     {0x820040CC, k.countdownScale},
                     {0x82000930, k.partialWeight},
                     {0x82000934, k.swapScaleXOffset},
                     {0x82000950, k.swapStep},
                     {0x82009F70, k.turnUpper},
                     {0x820126A8, k.turnLower},
                     {0x82012FA4, k.sectorScale},
                     {0x820007DC, k.facingFlagLimit},
                     {0x82003F90, k.regeneration},
                     {0x82003FB4, k.drain},
                     {0x82000954, k.levelRateStep},
                     {0x82003F84, k.highestLevelRate},
                     {0x82007308, k.lowestLevelRate},
                     {0x820040F4, k.primaryLookRate},
                     {0x82007E60, k.upStep},
                     {0x8200D20C, k.downStep},
                     {0x82008A80, k.boxLowXZ},
                     {0x82000928, k.boxHighXZ},
                     {0x8200864C, k.boxLowY},
                     {0x82000924, k.boxHighY},
                     {0x825B3A78, kFrameStep}};
    for (const auto& c : constants) StoreFloat(c.address, c.value);
}

uint8_t SectorByte(int i) { return static_cast<uint8_t>((i * 7) % 13); }

// Sets both guest fighters up for the own steps (on top of the world's set-up).
void SetUpOwnSteps(World& w, const OwnConstants& k) {
    PlaceOwnConstants(k);
    auto state = game::flow::GetGameState();
    state->attractFlag = 0, state->matchPhase = 1, state->sceneState = 2, state->gameMode = 1;
    state->short22 = 3, state->boutNumber = 7, state->pairAngle = 0.1f;
    Store32(0x825A03BC, 10);  // progress total
    Store32(0x825A03B8, 10);  // stage count
    Store32(0x825A038C, 1);   // countdown on
    Store32(0x825A0258, 5);   // countdown
    Store32(kOwnParams + 4, 0x180);
    for (int i = 0; i < 256; ++i) Store8(kOwnSectorData + static_cast<uint32_t>(i), SectorByte(i));
    for (int f = 0; f < 2; ++f) {
        FighterRecord& r = *w.fighters[f];
        r.active = 1;
        r.characterId = 25, r.colourB = 4, r.partBone = 20;
        r.health = 100.0f - 10.0f * static_cast<float>(f), r.damageUnit = 1.0f;
        r.progressIndex = static_cast<int16_t>(2 + f), r.progressTotal = 8, r.listB.pushCount = static_cast<int16_t>(f);
        r.floatCurrent[3] = 0.5f, r.floatCurrent[4] = 0.5f;
        r.position[0] = 2.0f * static_cast<float>(f), r.position[1] = 0.0f, r.position[2] = static_cast<float>(f);
        r.yaw = 0.1f * static_cast<float>(f), r.turnWord = 0, r.turnFloats[1] = 0.3f;
        r.link7C = kOwnSectorData;
        r.float33C = 1.0e9f;
        StoreFloat(w.fighters[f].Address() + 840, 2.0e9f);  // the status's whole time
        r.shortVariables[19] = 1;
        r.params = kOwnParams;
        r.byteVariables[27] = 0, r.byteVariables[61] = 1;
        r.partBlock.contactMasks[20] = 0x2;  // a level bit
        const GuestAddress shapes = kOwnShapes + 0x800u * static_cast<uint32_t>(f);
        for (int i = 0; i < kOwnShapeCount; ++i) {
            CollisionShape& s = *GuestPtr<CollisionShape>(shapes + 32u * static_cast<uint32_t>(i));
            s.partId = static_cast<uint8_t>(i);
            s.enabled = 0;
            s.next = i + 1 < kOwnShapeCount ? shapes + 32u * static_cast<uint32_t>(i + 1) : 0u;
        }
        r.partBlock.contactFirst = shapes;
        r.footPlanting = 1, r.lookEnable = 1, r.rootMotionEnable = 10;
        r.shortVariables[7] = 1, r.shortVariables[8] = 1;
        r.poseBlock.blend.lookTargetA = kOwnLookObjects + 64u * static_cast<uint32_t>(f);
        r.poseBlock.blend.lookTargetB = kOwnLookObjects + 64u * static_cast<uint32_t>(f) + 32u;
    }
}

struct HostShape {
    HostShape* next;
    uint8_t partId;
    uint16_t enabled;
};

struct HostLook {
    float point[4];
    uint32_t active;
};

struct HostMatrix {
    float m[4][4];
};

struct HostState {
    int attractFlag = 0, matchPhase = 1, sceneState = 2, gameMode = 1, short22 = 3, boutNumber = 7;
    int byte12 = 0, short0A = 0, restartWord = 0, sceneHold = 0, matchRunning = 1, currentMode = 0, stateAtRun = 0;
    int progressTotal = 10, stageCount = 10, countdownSwitch = 1, countdown = 5;
    float pairAngle = 0.1f;
    uint32_t optionMask = 0, slideMask[2] = {0, 0};
    uint32_t tooClose[2] = {0, 0};
    uint32_t stepFlags[2] = {0, 0};
    uint8_t sectorData[256];
    // The run kind's record (kind 2, direction 0).
    int framesBeforeStart = 0;
    float startFactor = 0, speedCap = 0.2f, rateFactor = 1.0f, decayFactor = 1.0f, limitFactor = 1.0f;
    float angleOffset = 0.0f, acceleration = 0.05f;
};

struct HostFighter {
    int index = 0, characterId = 25, colourB = 4, partBone = 20, active = 1, holdFlag = 0, loadState2 = 5;
    HostFighter* opponent = nullptr;
    uint8_t bytes[kByteVariableCount] = {};
    uint8_t previousBytes[kByteVariableCount] = {};
    int16_t shorts[kShortVariableCount] = {};
    float current[kFloatPairCount] = {}, rate[kFloatPairCount] = {}, target[kFloatPairCount] = {};
    // Movement.
    int runKind = 2, runFrames = 0, runFrames2 = 0, runDirection = 0, knockOut = 0;
    float runVX = 0, runVZ = 0, runDecay = 0.9f, runAccelRate = 1.0f, runSpeedLimit = 1.0f;
    float vectorA[3] = {}, vectorB[3] = {}, bodyX = 0, bodyZ = 0, rootHeight = 1.0f, rootScale = 1.0f;
    float float2800 = 0.01f, spinSpeed = 0, blockedX = 0, blockedZ = 0;
    // Progress and status.
    int progressIndex = 0, progressTotal = 8, short4B70 = 0, word15C4 = 0, word15C8 = 0, attackBonus = 0;
    float health = 100.0f, damageUnit = 1.0f, status = 1.0e9f, statusTotal = 2.0e9f, speedModifier = 0;
    float attackContactValue = 0;
    uint32_t paramFlags = 0x180;
    // Level channel.
    uint64_t levelMask = 0x2;
    int contactCount = kParts;
    HostShape* contactFirst = nullptr;
    float trackBlend = 0;
    int16_t trackRampFrames = 0, trackWeightRow = 0;
    // Facing.
    float position[3] = {}, trail[3] = {}, distance = 0, yaw = 0, a1668 = 0, a166C = 0, facingYaw = 0;
    float throwTurn = 0, turnTarget = 0, turnApplied = 0, turnFloats[3] = {0, 0.3f, 0}, motionPhaseB = 0;
    int turnWord = 0, contactTableIndex = 0;
    const uint8_t* sectorBase = nullptr;
    const uint8_t* sectorTable = nullptr;
    const uint16_t* action = nullptr;
    // Look-at.
    int footPlanting = 1, lookEnable = 1, rootMotionEnable = 10;
    uint16_t slot0MotionId = 0;
    int16_t aimA = 0, aimB = 0;
    float primaryLook[4] = {}, primaryTarget[4] = {}, secondaryLook[4] = {}, secondaryTarget[4] = {};
    float lookTarget[4] = {};
    HostLook* objectA = nullptr;
    HostLook* objectB = nullptr;
    // Bone ring.
    int boneSetIndex = 0;
    HostMatrix ring[3][256];
};

struct HostWorld {
    OwnConstants k;
    HostState state;
    HostShape shapes[2][kOwnShapeCount];
    HostLook looks[2][2] = {};
    HostFighter f[2];

    HostWorld() {
        for (int i = 0; i < 256; ++i) state.sectorData[i] = SectorByte(i);
        for (int n = 0; n < 2; ++n) {
            HostFighter& h = f[n];
            h.index = n, h.opponent = &f[1 - n];
            h.bytes[15] = 1, h.bytes[14] = 1, h.bytes[31] = 1, h.bytes[33] = 1, h.bytes[61] = 1;
            h.shorts[13] = 6, h.shorts[19] = 1, h.shorts[7] = 1, h.shorts[8] = 1;
            h.current[3] = 0.5f, h.current[4] = 0.5f;
            h.health = 100.0f - 10.0f * static_cast<float>(n), h.progressIndex = 2 + n, h.short4B70 = n;
            h.position[0] = 2.0f * static_cast<float>(n), h.position[2] = static_cast<float>(n);
            h.yaw = 0.1f * static_cast<float>(n);
            h.sectorBase = state.sectorData;
            for (int i = 0; i < kOwnShapeCount; ++i)
                shapes[n][i] = {i + 1 < kOwnShapeCount ? &shapes[n][i + 1] : nullptr, static_cast<uint8_t>(i), 0};
            h.contactFirst = shapes[n];
            h.objectA = &looks[n][0], h.objectB = &looks[n][1];
            for (auto& set : h.ring)
                for (int b = 0; b < 256; ++b)
                    for (int r = 0; r < 4; ++r)
                        for (int c = 0; c < 4; ++c) set[b].m[r][c] = r == c ? 1.0f : 0.0f;
            for (int b = 0; b < 64; ++b) h.ring[0][b].m[3][0] = 2.0f * static_cast<float>(n);
        }
    }
};

float HostWrap(const OwnConstants& k, float x) {
    float r = x - static_cast<float>(ConvertToS32Saturating(x));
    if (x > 0.0f) {
        if (r > 0.5f) r = r - 1.0f;
    } else if (r < k.wrapLow) {
        r = r + 1.0f;
    }
    return r;
}

float HostQuotient(float n, float d) { return d == 0.0f ? 0.0f : n / d; }

void HostSetFloat(HostFighter& f, int slot, float value, float rate) {
    f.rate[slot] = rate;
    if (rate < 0.0f) f.current[slot] = value;
    else f.target[slot] = value;
}

void HostProgress(HostWorld& w, HostFighter& f) {
    const OwnConstants& k = w.k;
    const HostState& s = w.state;
    float v = 0.0f;
    if (s.attractFlag == 0 && s.matchPhase == 1) {
        float weight;
        switch (s.sceneState) {
            case 5:
            case 7:
            case 8:
            case 9:
            case 10:
            case 12:
            case 13:
            case 14:
                weight = k.partialWeight;
                break;
            case 2:
            case 3:
            case 11:
            case 16:
                weight = 1.0f;
                break;
            default:
                weight = 0.0f;
                break;
        }
        const HostFighter& o = *f.opponent;
        const int m = s.gameMode;
        float p = 0.0f;
        if (m == 1 || m == 2 || m == 3 || m == 12)
            p = HostQuotient(static_cast<float>(s.short22) * k.progressScale, static_cast<float>(s.progressTotal));
        else if (m == 4 || m == 5)
            p = HostQuotient(static_cast<float>(o.progressIndex) * k.progressScale,
                             static_cast<float>(f.progressTotal));
        float value;
        if (s.byte12 == 0) {
            auto stages = [&](int first) {
                const int passed = s.boutNumber - first > 0 ? s.boutNumber - first : 0;
                return HostQuotient(static_cast<float>(passed), static_cast<float>(s.stageCount - first));
            };
            if (m == 4) value = p + k.stageScale * stages(2);
            else if (m == 6) value = p + 0.5f * stages(2);
            else if (m == 7 || m == 14) value = 0.0f;
            else value = p + k.stageScale * stages(5);
        } else {
            value = p;  // the fixture runs with byte 12 clear
        }
        float d = o.health - f.health;
        if (k.lifeGapCap <= d) d = k.lifeGapCap;
        if (d <= 0.0f) d = 0.0f;
        float r = k.lifeGapScale * d;
        if (s.countdownSwitch > 0) {
            const int left = 20 - s.countdown;
            r = native::Fmadd(static_cast<float>(left > 0 ? left : 0), k.countdownScale, r);
        }
        v = value * weight + r * weight;
        if (1.0f < v) v = 1.0f;
    }
    HostSetFloat(f, 6, v, k.noValue);
}

void HostFacingFlags(HostWorld& w, HostFighter& f) {
    if (w.state.sceneHold != 0) return;
    const bool holding = f.bytes[28] != 0;
    if (!holding && f.previousBytes[28] != 0) return;  // the fixture does not hold
    const float limit = w.k.facingFlagLimit;
    f.bytes[10] = std::fabs(HostWrap(w.k, f.a1668 + f.throwTurn)) > limit ? 1 : 0;
    f.bytes[47] = std::fabs(HostWrap(w.k, f.a166C + f.throwTurn)) > limit ? 1 : 0;
    if (holding) f.bytes[10] = f.bytes[47];
}

void HostFacing(HostWorld& w, HostFighter& f) {
    const OwnConstants& k = w.k;
    const HostFighter& o = *f.opponent;
    const float t = f.current[3] * o.current[4];
    for (int i = 0; i < 3; ++i) f.trail[i] = native::Fmadd(o.position[i] - f.trail[i], t, f.trail[i]);
    const float dx = f.trail[0] - f.position[0];
    const float dz = f.trail[2] - f.position[2];
    f.distance = std::sqrt(dx * dx + dz * dz);
    const float bearing = HostWrap(k, native::AngleAtan2(dx, dz, k.radiansToAngle) - f.yaw);
    w.state.tooClose[f.index & 1] = 0;
    if (k.partialWeight < f.distance) f.a1668 = bearing;
    else w.state.tooClose[f.index & 1] = 1;
    f.a166C = f.a1668 - f.motionPhaseB;
    const int s9 = f.shorts[9];
    if (!(f.bytes[20] != 0 && (s9 == 0 || s9 == 2 || s9 == 3))) {
        const uint32_t table = (f.bytes[3] != 0 || f.bytes[18] != 0) ? kSectorOffsetB : kSectorOffsetA;
        f.sectorTable = f.sectorBase + table;
        if (f.sectorBase != nullptr) {
            int n = ConvertToS32Saturating(static_cast<double>(k.sectorScale * HostWrap(k, f.a166C)));
            if (n > 2047) n = 2047;
            const int s = n >> 7;
            f.contactTableIndex = static_cast<int8_t>(f.sectorTable[s >= -16 ? 15 - s : 31]);
        }
    }
    // The turn toward the opponent.
    float a = f.a1668;
    if (f.bytes[40] == 0 && f.bytes[10] != 0) a = a + 0.5f;
    a = HostWrap(k, a);
    if (f.bytes[28] != 0 && f.bytes[20] == 0) return;
    f.turnTarget = a;
    float factor;
    if (f.turnWord >= 1) {
        factor = f.turnFloats[0] + f.turnFloats[2];
        if (factor <= 0.0f) factor = 0.0f;
        if (factor >= 1.0f) factor = 1.0f;
        f.turnWord = f.turnWord - 1;
    } else {
        factor = f.turnFloats[1];
    }
    f.turnFloats[0] = factor;
    // The turn floor (the same image value as the drain rate) applies to a
    // motion with bit 0x20 in its word +52; the fixture has no motion.
    if (f.action != nullptr && (f.action[26] & 0x20) != 0 && f.bytes[57] != 0 && factor <= k.drain) factor = k.drain;
    float turn = factor * a;
    if (turn >= 0.0f) {
        if (k.turnUpper <= turn) turn = k.turnUpper;
    } else if (turn <= k.turnLower) {
        turn = k.turnLower;
    }
    f.turnApplied = turn;
    const float d = HostWrap(k, turn);
    f.yaw = HostWrap(k, f.yaw + d);
    f.facingYaw = HostWrap(k, f.facingYaw + d);
    f.a1668 = HostWrap(k, f.a1668 - d);
    f.a166C = HostWrap(k, f.a166C - d);
    HostFacingFlags(w, f);
    f.facingYaw = f.motionPhaseB + f.yaw;
    if (f.bytes[28] == 0) f.throwTurn = 0.0f;
}

int HostAccelerate(HostWorld& w, HostFighter& f, int kind) {
    const OwnConstants& k = w.k;
    const HostState& s = w.state;
    if (f.knockOut != 0) {
        f.runVX *= k.half, f.runVZ *= k.half;
        return 0;
    }
    float a = s.pairAngle + s.angleOffset;
    if (f.index == 1) a = a + k.half;
    if (f.bytes[47] != 0) a = a + k.half;
    const float rate = f.runAccelRate;
    const float g = s.acceleration * rate;
    float sn, c;
    native::AngleSinCos(a, sn, c);
    const float vx = f.runVX + c * g;
    const float vz = f.runVZ + sn * g;
    const float length = std::sqrt(native::Fmadd(vz, vz, vx * vx));
    const float cap = kind == 1 ? 0.0f : s.speedCap;  // the fixture runs kind 2
    const float factor = f.runSpeedLimit;
    const float limit = cap * factor;
    if (limit < length) {
        const float scale = limit / length;
        f.runVX = vx * scale, f.runVZ = vz * scale;
    } else {
        f.runVX = vx, f.runVZ = vz;
    }
    if (length == 0.0f) return 0;
    f.runAccelRate = s.rateFactor * rate;
    f.runDecay = f.runDecay * s.decayFactor;
    f.runSpeedLimit = s.limitFactor * factor;
    return 1;
}

void HostRun(HostWorld& w, HostFighter& f) {
    const int16_t airborne = f.shorts[9];
    if (airborne == 17 || airborne == 18) {
        f.runKind = 0, f.runDecay = 0, f.runVX = 0, f.runVZ = 0, f.shorts[13] = 0;
        return;
    }
    const int kind = f.runKind;
    if (kind == 0) return;
    bool stop = false;
    if (kind == 1) stop = f.bytes[18] == 0 && f.bytes[32] == 0 && f.bytes[4] == 0;
    else if (kind == 2) stop = f.bytes[15] == 0;
    else if (kind == 3) stop = f.shorts[25] == 9 || (f.bytes[19] == 0 && f.shorts[25] == 0);
    if (stop) f.runKind = 0, f.runDecay = 0, f.runVX = 0, f.runVZ = 0, f.shorts[13] = 0;
    f.runVX *= f.runDecay, f.runVZ *= f.runDecay;
    switch (f.shorts[13]) {
        case 6:
        case 8:
            HostAccelerate(w, f, kind);
            break;
        default:
            break;  // the fixture keeps run state 6
    }
    if (f.bytes[14] != 0) ++f.runFrames, ++f.runFrames2;
}

float HostClamp(float v, float low, float high) {
    if (v < low) v = low;
    if (v > high) v = high;
    return v;
}

void HostIntegrate(HostWorld& w, HostFighter& f) {
    const OwnConstants& k = w.k;
    uint32_t& stepFlag = w.state.stepFlags[f.index & 1];
    stepFlag = 0;
    f.blockedX = 0, f.blockedZ = 0;
    const uint32_t mask = (16u * static_cast<uint32_t>(f.index)) >= 32 ? 0u : w.state.optionMask >> (16 * f.index);
    // Options are off in the fixture (short 0x0A clear) and the fighter does
    // not spin or take knock-back: the plain path below is the one the guest
    // step takes.
    const float scale = f.rootScale;
    if ((mask & w.state.slideMask[f.index & 1]) != 0 && f.bytes[32] == 0 && f.bytes[4] == 0 && f.bytes[28] == 0 &&
        f.bytes[20] == 0) {
        stepFlag = 1;
    } else {
        f.bodyX = f.bodyX + (f.runVX + (f.vectorB[0] * scale + f.vectorA[0]));
        f.bodyZ = f.bodyZ + (f.runVZ + (f.vectorB[2] * scale + f.vectorA[2]));
    }
    float u = f.vectorA[1] + f.vectorB[1];
    if (u > 0.0f) {
        if (u > k.upStep) u = k.upStep;
    } else if (u < k.downStep) {
        u = k.downStep;
    }
    f.rootHeight = f.rootHeight + u;
    if (f.bytes[31] != 0) f.vectorB[1] = (f.vectorB[1] - f.float2800) + 0.0f;
    f.bodyX = HostClamp(f.bodyX, k.boxLowXZ, k.boxHighXZ);
    f.bodyZ = HostClamp(f.bodyZ, k.boxLowXZ, k.boxHighXZ);
    f.rootHeight = HostClamp(f.rootHeight, k.boxLowY, k.boxHighY);
}

void HostStatus(HostWorld& w, HostFighter& f) {
    const OwnConstants& k = w.k;
    if (f.status > 0.0f) {
        f.status = f.status - kFrameStep;
        if (!(f.status > 0.0f)) {  // does not run out within the run
            f.word15C4 = 0, f.word15C8 = 1, f.attackBonus = 0, f.attackContactValue = k.one, f.shorts[19] = 0;
        }
    }
    f.speedModifier = f.statusTotal > 0.0f ? f.status / f.statusTotal : 0.0f;
    const int16_t s = f.shorts[19];
    if (s >= 1 && s <= 3) {
        if (f.paramFlags & 0x80) f.health = f.health + f.damageUnit * k.regeneration;
        if (f.paramFlags & 0x100) f.health = f.health - f.damageUnit * k.drain;
    }
}

void HostSetPartFlag(HostFighter& f, int id, int on) {
    if (id >= f.contactCount) return;
    for (HostShape* s = f.contactFirst; s != nullptr; s = s->next)
        if (s->partId == id) s->enabled = on != 0 ? 1 : 0;
}

void HostLevel(HostWorld& w, HostFighter& f) {
    const OwnConstants& k = w.k;
    if (w.state.matchRunning == 0 || f.holdFlag != 0 || f.loadState2 != 5) return;
    if (f.bytes[27] == 0 && f.bytes[61] != 0) {
        const uint16_t bits = static_cast<uint16_t>(f.levelMask & 0xFFFF);
        float rate = f.current[10];
        if ((bits & 0xFFFD) != 0) {
            rate = rate + k.levelRateStep;
            if (rate > k.highestLevelRate) rate = k.highestLevelRate;
        } else {
            rate = rate - k.levelRateStep;
            if (rate < k.lowestLevelRate) rate = k.lowestLevelRate;
        }
        f.current[10] = rate;
        float level = f.current[9] + rate;
        if (level < 0.0f) level = 0.0f;
        if (level > k.one) level = k.one;
        f.current[9] = level;
        f.trackBlend = level, f.trackRampFrames = 1, f.trackWeightRow = 12;
        HostSetPartFlag(f, 20, 1);
    } else {
        HostSetPartFlag(f, 20, 0);
        HostSetFloat(f, 9, 0.0f, k.noValue);
        HostSetFloat(f, 10, 0.0f, k.noValue);
    }
}

bool HostPrimaryLookAllowed(const HostWorld& w, const HostFighter& f) {
    if (w.state.currentMode == 10 || w.state.matchPhase == 2) return false;
    switch (w.state.sceneState) {
        case 6:
        case 7:
        case 18:
        case 22:
        case 23:
            return false;
        default:
            break;
    }
    for (int v : {3, 27, 35, 57, 28, 18, 9, 32, 4, 14})
        if (f.bytes[v] != 0) return false;
    switch (static_cast<uint16_t>(f.shorts[3])) {
        case 8:
        case 9:
        case 16:
        case 17:
        case 18:
        case 19:
        case 24:
            return false;
        default:
            break;
    }
    return ((f.slot0MotionId >> 12) & 0xF) != 1;
}

bool HostSecondaryLookAllowed(const HostWorld& w, const HostFighter& f) {
    const int scene = w.state.sceneState;
    if (w.state.currentMode == 10 || scene == 6 || scene == 7) return false;
    if (scene == 10 || scene == 12 || scene == 13 || scene == 15) return true;
    if (f.bytes[3] != 0) return true;
    if (f.bytes[18] != 0 || f.bytes[32] != 0 || f.bytes[4] != 0) return false;
    return ((f.slot0MotionId >> 12) & 0xF) != 1;
}

void HostEase(float* cur, const float* target, float rate) {
    for (int i = 0; i < 3; ++i) cur[i] = native::Fmadd(target[i] - cur[i], rate, cur[i]);
}

void HostLookAt(HostWorld& w, HostFighter& f) {
    if (f.footPlanting == 0 || f.lookEnable == 0) {
        f.aimA = 0, f.aimB = 0;
        if (f.objectB) f.objectB->active = 0;
        if (f.objectA) f.objectA->active = 0;
        return;
    }
    const HostFighter& o = *f.opponent;
    const float* head = o.ring[o.boneSetIndex][5].m[3];
    f.aimA = 1, f.aimB = 1;
    // Both look modes are 1 in the fixture and the view point is not in use
    // (restart word 0).
    if (!HostPrimaryLookAllowed(w, f)) f.aimA = 0, f.aimB = 0;
    f.primaryTarget[0] = head[0], f.primaryTarget[1] = head[1], f.primaryTarget[2] = head[2], f.primaryTarget[3] = 1;
    f.bytes[23] = static_cast<uint8_t>(f.aimA);
    HostEase(f.primaryLook, f.primaryTarget, f.rootMotionEnable == 0 ? 1.0f : w.k.primaryLookRate);
    std::memcpy(f.lookTarget, f.primaryLook, sizeof f.lookTarget);
    uint32_t v = 0;
    if (o.active != 0) {
        v = HostSecondaryLookAllowed(w, f) ? 1 : 0;
        f.secondaryTarget[0] = head[0], f.secondaryTarget[1] = head[1], f.secondaryTarget[2] = head[2];
        f.secondaryTarget[3] = 1;
        if (w.state.sceneState == 15) v = 0;
    }
    if (f.objectB) f.objectB->active = v;
    if (f.objectA) f.objectA->active = v;
    f.bytes[24] = static_cast<uint8_t>(v);
    HostEase(f.secondaryLook, f.secondaryTarget, f.rootMotionEnable <= 7 ? 1.0f : w.k.partialWeight);
    for (HostLook* object : {f.objectB, f.objectA})
        if (object) std::memcpy(object->point, f.secondaryLook, sizeof object->point);
}

void HostSwapScale(HostWorld& w, HostFighter& f) {
    const OwnConstants& k = w.k;
    if (f.characterId != 25) return;
    if (w.state.currentMode == 10) f.shorts[28] = 0;
    const float x = f.current[11];
    const float step = k.swapStep;
    float v;
    HostMatrix* buffer = f.ring[f.boneSetIndex];
    switch (f.shorts[28]) {
        case 1:
            v = x - step;  // the fixture keeps state 0
            break;
        case 2:
            v = x + step;
            if (v >= 1.0f) f.shorts[28] = 0, v = 1.0f;
            break;
        default:
            f.shorts[26] = static_cast<int16_t>(f.colourB);
            v = 1.0f;
            break;
    }
    HostSetFloat(f, 11, v, k.noValue);
    int zeroFirst = 0, zeroCount = 0, scaleFirst = 0, scaleCount = 0;
    switch (f.colourB) {
        case 1:
        case 13:
        case 21:
        case 23:
        case 25:
            zeroFirst = 1, zeroCount = 1, scaleFirst = 0, scaleCount = 1;
            break;
        case 4:
            zeroFirst = 0, zeroCount = 1, scaleFirst = 1, scaleCount = 1;
            break;
        case 5:
            zeroFirst = 0, zeroCount = 2;
            break;
        case 11:
            scaleFirst = 0, scaleCount = 9;
            break;
        default:
            break;
    }
    const int b = f.partBone;
    for (int i = zeroFirst; i < zeroFirst + zeroCount; ++i)
        if (b + i >= 0 && b + i < 256) std::memset(&buffer[b + i], 0, sizeof(HostMatrix));
    const float sx = native::Fmadd(v, k.partialWeight, k.swapScaleXOffset);
    const float scale[3] = {sx, v, v};
    for (int i = scaleFirst; i < scaleFirst + scaleCount; ++i) {
        if (b + i < 0 || b + i >= 256) continue;
        HostMatrix& m = buffer[b + i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m.m[r][c] *= scale[r];
    }
}

void HostOwnSteps(HostWorld& w) {
    for (HostFighter& f : w.f) {
        HostProgress(w, f);
        if (f.index == 0 && f.opponent->active != 0) {
            HostFacing(w, f);
            HostFacing(w, *f.opponent);
        }
        HostRun(w, f);
        HostIntegrate(w, f);
        HostStatus(w, f);
        HostLevel(w, f);
        HostLookAt(w, f);
        HostSwapScale(w, f);
    }
}

void GuestOwnSteps(World& w) {
    for (GuestPtr<FighterRecord> f : w.fighters) {
        const GuestAddress a = f.Address();
        UpdateMatchProgressVariable(a);
        if (f->fighterIndex == 0 && f->opponent->active != 0) {
            UpdateFighterFacing(a);
            UpdateFighterFacing(f->opponent.Address());
        }
        UpdateRunMovement(a);
        IntegrateFighterMotion(a);
        UpdateTimedStatusEffect(a);
        UpdatePartLevelChannel(a);
        UpdateFighterLookAt(f);
        UpdateStyleSwapScale(a);
    }
}

void BM_PlainOwnSteps(benchmark::State& state) {
    static HostWorld world;
    HostWorld& w = world;
    for (auto _ : state) {
        // Read each frame as the guest steps read the game state.
        benchmark::DoNotOptimize(w.state.pairAngle);
        HostOwnSteps(w);
        benchmark::DoNotOptimize(w.f[0].bodyX);
        benchmark::DoNotOptimize(w.f[1].objectA->point[0]);
    }
}
BENCHMARK(BM_PlainOwnSteps);

// The plain code must compute what the guest steps compute: both run 120
// frames from their starting states and the fighters' results are compared.
const char* OwnStepsDisagree(World& w) {
    auto host = std::make_unique<HostWorld>();
    for (int frame = 0; frame < 120; ++frame) {
        GuestOwnSteps(w);
        HostOwnSteps(*host);
        for (int n = 0; n < 2; ++n) {
            const FighterRecord& g = *w.fighters[n];
            const HostFighter& h = host->f[n];
            const GuestAddress look = g.poseBlock.blend.lookTargetA;  // its point comes first
            const float pairs[][2] = {{g.bodyX, h.bodyX},
                                      {g.bodyZ, h.bodyZ},
                                      {g.rootHeight, h.rootHeight},
                                      {g.runVelocityX, h.runVX},
                                      {g.yaw, h.yaw},
                                      {g.angle1668, h.a1668},
                                      {g.angle166C, h.a166C},
                                      {g.facingYaw, h.facingYaw},
                                      {g.floatCurrent[6], h.current[6]},
                                      {g.floatCurrent[9], h.current[9]},
                                      {g.floatCurrent[11], h.current[11]},
                                      {g.health, h.health},
                                      {g.speedModifier, h.speedModifier},
                                      {g.primaryLook.x, h.primaryLook[0]},
                                      {LoadFloat(look), h.objectA->point[0]}};
            for (const auto& p : pairs)
                if (!(p[0] == p[1])) return "the plain own steps compute other values than the guest steps";
            if (g.contactTableIndex != h.contactTableIndex || g.byteVariables[47] != h.bytes[47] ||
                g.byteVariables[24] != h.bytes[24] || g.runFrames != h.runFrames)
                return "the plain own steps compute other values than the guest steps";
        }
    }
    return nullptr;
}

void BM_GuestOwnSteps(benchmark::State& state) {
    World& w = TheWorld();
    // The steps start from the world as it was set up (the movement
    // benchmark leaves its fighters moved) and the world is put back after.
    const SavedWorld saved(w);
    TheFixture().initial.Restore(w);
    SetUpOwnSteps(w, OwnConstants{});
    if (const char* fault = OwnStepsDisagree(w)) {
        saved.Restore(w);
        state.SkipWithError(fault);
        return;
    }
    TheFixture().initial.Restore(w);
    SetUpOwnSteps(w, OwnConstants{});
    for (auto _ : state) {
        GuestOwnSteps(w);
        benchmark::DoNotOptimize(w.fighters[0]->bodyX.raw);
    }
    saved.Restore(w);
}
BENCHMARK(BM_GuestOwnSteps);

// ---- the pose step's own work ----------------------------------------------------------------------
//
// The pose build is faked while the pose steps are timed (a routine that does
// nothing stands at its address, which the step honours), so the time is the
// step's own work: the ring and layout bookkeeping, the five tracks' channel
// routines, the root approach, the part fade, the look-at controller, the
// facing yaw, the draw tasks and the drift. The check that the plain step
// computes the same runs first, with the real build.
//
// The fixture is the own steps' one, and on top: all five tracks bound to
// clips of a loaded bank, each channel kind in use (approach, linear,
// off, set), track 0 driving the arms; root motion held (byte variable 21),
// so the tracks' root motion, which would sample the clips' motion, is not
// in the measurement, and no blend ramp in progress (its weight rows are
// not here): the clip layers keep the bone weights set up, none (argument
// 0) or bones 2..5 of track 0's clip (argument 1, so the build samples a
// clip); a root approach and a part fade running every frame (the benchmark
// restarts both before each step, on both sides); the draw tasks and the
// handed-over step on. Hidden parts are off (no option asks for them). The
// plain side takes the build's outputs it reads (the motion phase, the head
// bone) from the guest side in the check; a skeleton of 30 bones, with the
// image values the build needs, keeps the build's output finite.

constexpr GuestAddress kPoseBank = 0x20010000;   // the clip bank both fighters' tracks play from
constexpr GuestAddress kPoseTasks = 0x20006100;  // two draw task nodes a fighter, 128 bytes apart
constexpr GuestAddress kPoseBones = 0x20007000;  // a fighter's bone definitions, 0x800 apart
constexpr int kPoseBoneCount = 30;
constexpr int kPoseBatch = 256;  // frames a timed batch
constexpr int kPoseClipCount = 2;
constexpr float kPoseWeightEpsilon = 0.01f;
constexpr float kPoseApproachFraction = 0.25f, kPoseFadeStart = 0.75f, kPoseFadeStep = 0.125f;

struct PoseTrackPlan {
    int16_t channelMode;
    float value, target, step, ratio;
    int32_t left;
    int16_t trackFlag;
};
constexpr PoseTrackPlan kPoseTracks[kTrackCount] = {{3, 0.0f, 1.0f, 0.0f, 0.125f, 0, 1},
                                                    {2, 0.0f, 2.0f, 0.01f, 0.0f, 200, 0},
                                                    {0, 0.5f, 0.0f, 0.0f, 0.0f, 0, 0},
                                                    {3, 1.0f, -1.0f, 0.0f, 0.25f, 0, 0},
                                                    {1, 0.25f, 0.0f, 0.0f, 0.0f, 0, 0}};

// The bones track 0's clip poses (bones 2..5, or none: the clip layers then
// carry no weights and the build samples no clip); the other tracks' clips
// pose none.
uint64_t g_poseTrackZeroBones = 0;
uint64_t PoseLayerMask(int k) { return k == 0 ? g_poseTrackZeroBones : 0; }

GuestPtr<FighterPoseState> PoseObjectOf(GuestPtr<FighterRecord> f) {
    return GuestPtr<FighterPoseState>(f.Address() + offsetof(FighterRecord, poseState));
}

GuestAddress RingBuffer(GuestPtr<FighterRecord> f, int k) {
    return f.Address() + kFighterBoneSetRingOffset + sizeof(FighterBoneSet) * static_cast<uint32_t>(k);
}

// The pose build's image values this fixture needs (a level rest rotation
// for the leg ends and the small lengths its vector steps guard with).
void PlacePoseImageData() {
    PoseImageData& c = g_poseImageData;
    c.poseLengthEpsilon = 1.0e-8f;
    c.hingeAxisFactor = -1.0f;
    c.cosineLawFactor = 2.0f;
    c.blendRowEpsilon = 1.0e-4f;
    c.phaseWrapLow = -0.5f;
    const float level[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(c.legEndRestRotation, level, sizeof level);
    // Entry 1 the root, 2..39 rotations.
    for (uint32_t& type : c.hierarchicalChannels) type = 0;
    c.hierarchicalChannels[1] = ChannelRoot;
    for (int k = 2; k < 40; ++k) c.hierarchicalChannels[k] = ChannelRotation;
    // The limbs (end, middle, base bone, hinge) of the skeleton below.
    const int limbs[4][4] = {{9, 8, 7, 0}, {13, 12, 11, 0}, {17, 16, 15, 1}, {21, 20, 19, 1}};
    for (int k = 0; k < kIkTargetCount; ++k)
        for (int i = 0; i < 4; ++i) c.bonePairTable[k][i] = limbs[k % 4][i];
}

// Two clips of 40 frames (the root and 38 rotations), one in each coding.
void PlacePoseClipBank() {
    std::vector<std::vector<uint8_t>> motions;
    for (int m = 0; m < kPoseClipCount; ++m) {
        guest::testing::MotionPlan plan;
        plan.presence = (1ull << 40) - 2;
        plan.flags = m == 0 ? 0 : kMotionCoding18;
        for (int f = 0; f < 40; ++f) {
            std::vector<int16_t> row;
            for (int i = 0; i < 4 + 3 * 38; ++i)
                row.push_back(static_cast<int16_t>((f * 97 + i * 31 + m * 7) % 4000 - 2000));
            plan.rows.push_back(row);
        }
        motions.push_back(guest::testing::EncodeMotion(plan));
    }
    const std::vector<uint8_t> bank = guest::testing::BuildMotionBank(motions);
    std::memcpy(HostPtr(kPoseBank), bank.data(), bank.size());
}

void SetUpPoseStep(World& w) {
    TheFixture().initial.Restore(w);
    PlacePoseImageData();
    SetUpOwnSteps(w, OwnConstants{});
    StoreFloat(kPoseWeightEpsilonAddress, kPoseWeightEpsilon);
    PlacePoseClipBank();
    Store32(kPoseBank, kPoseClipCount);  // the bank's clip count
    for (int n = 0; n < 2; ++n) {
        GuestPtr<FighterRecord> fighter = w.fighters[n];
        FighterRecord& r = *fighter;
        // Identity bones in the whole ring (the first 64 of buffer 0 are
        // moved along x), as on the plain side: the fade blends toward the
        // previous buffer.
        for (int k = 0; k < 3; ++k)
            for (int b = k == 0 ? 64 : 0; b < 256; ++b) {
                Matrix44& m = *GuestPtr<Matrix44>(RingBuffer(fighter, k) + 64u * static_cast<uint32_t>(b));
                for (int row = 0; row < 4; ++row)
                    for (int c = 0; c < 4; ++c) m.m[row][c] = row == c ? 1.0f : 0.0f;
            }
        r.boneSetIndex = 0;
        r.boneMatrices = RingBuffer(fighter, 0);
        r.previousBoneMatrices = RingBuffer(fighter, 2);
        r.byteVariables[21] = 1;
        r.clipBanks[0] = kPoseBank;
        for (int k = 0; k < kTrackCount; ++k) {
            MotionTrack& t = r.tracks[k];
            const PoseTrackPlan& p = kPoseTracks[k];
            t.clipId = static_cast<int16_t>((k + n) % kPoseClipCount);
            t.latchedClock = 1.5f * static_cast<float>(k);
            t.rampFrames = 0, t.mode = 0, t.trackFlag = p.trackFlag;
            t.channelMode = p.channelMode, t.channelValue = p.value, t.channelTarget = p.target;
            t.channelStep = p.step, t.channelRatio = p.ratio, t.channelLeft = p.left;
        }
        r.angleX = 0.125f, r.angleZ = -0.0625f;
        r.approachTarget[0] = 1.0f + static_cast<float>(n), r.approachTarget[1] = 1.0f, r.approachTarget[2] = -1.0f;
        r.fadeEnable = 1, r.fadeStep = kPoseFadeStep;
        r.blockedSumX = 0.001f, r.blockedSumZ = -0.002f;
        r.mainDisplayTask = GuestPtr<game::framework::TaskNode>(kPoseTasks + 256u * static_cast<uint32_t>(n));
        r.secondDisplayTask = GuestPtr<game::framework::TaskNode>(kPoseTasks + 256u * static_cast<uint32_t>(n) + 128u);
        FighterShared()->stepFlagWords[n] = 1;
        // A skeleton of 30 bones in a chain, with a branch at bone 12.
        GuestPtr<BoneDefinition> defs(kPoseBones + 0x800u * static_cast<uint32_t>(n));
        std::memset(&*defs, 0, sizeof(BoneDefinition) * kPoseBoneCount);
        for (int t = 0; t < kPoseBoneCount; ++t) {
            defs[t].boneIndex = static_cast<uint8_t>(t);
            defs[t].parentIndex = t == 0 ? 0xFF : static_cast<uint8_t>(t == 12 ? 0 : t - 1);
            defs[t].restY = 0.1f;
        }
        ConstructPoseState(PoseObjectOf(fighter));
        SetupPoseStateFromBones(PoseObjectOf(fighter), defs, kPoseBoneCount);
        r.poseState.upperBodyScale = 1.0f, r.poseState.lowerBodyScale = 1.0f;
        // The tracks' clip layers carry their bone weights (no ramp changes them).
        for (int k = 0; k < kTrackCount; ++k) {
            MotionLayer& layer = r.poseState.layers[k];
            layer.boneMask = PoseLayerMask(k);
            for (auto& weight : layer.weights) weight = 0.5f;
        }
    }
}

// The step's restarts (the same on the plain side).
void GuestPoseFrame(World& w) {
    for (GuestPtr<FighterRecord> f : w.fighters) {
        f->approachFraction = kPoseApproachFraction;
        f->poseState.blendMask = 1;
        f->poseState.blendWeights[0] = kPoseFadeStart;
        UpdateFighterPose(f.Address());
    }
}

// The pose build put aside for the timing: the step's own work is what is left.
void NoPoseBuild(guest::GuestContext&, uint8_t*) {}

// ---- the plain pose step ----

struct PlainTrack {
    int16_t clipId = -1, rampFrames = 0, mode = 0, trackFlag = 0, channelMode = 0;
    float latchedClock = 0, blend = 0, channelValue = 0, channelStep = 0, channelRatio = 0, channelTarget = 0;
    int32_t channelLeft = 0;
};

struct PlainSource {
    int32_t motion = 0;
    const int32_t* bank = nullptr;
    float frame = 0, headingA = 0, headingB = 0;
    float values[32] = {};
    uint64_t mask = 0;
};

struct PlainTask {
    const HostMatrix* matrices = nullptr;
};

struct PlainPose {
    PlainTrack tracks[kTrackCount];
    PlainSource sources[kTrackCount];
    const int32_t* banks[16] = {};
    float angleX = 0.125f, angleZ = -0.0625f, angleW = 0, rootW = 0;
    float rootAngles[4] = {}, rootTranslation[4] = {};
    int32_t armMode = 0, slotChained[2] = {}, colourA = 0;
    int8_t holders[9] = {};
    float approachTarget[3] = {}, approachFraction = 0;
    uint32_t fadeEnable = 1;
    float fadeStep = kPoseFadeStep;
    float blendWeights[32] = {};
    uint64_t blendMask = 0;
    const HostMatrix* blendSource = nullptr;
    const HostMatrix* current = nullptr;
    const HostMatrix* previous = nullptr;
    float motionPhaseB = 0;  // the build's output, taken from the guest side
    float drift[3] = {}, blockedSumX = 0.001f, blockedSumZ = -0.002f;
    PlainTask* mainTask = nullptr;
    PlainTask* secondTask = nullptr;
};

struct PlainPoseWorld {
    HostWorld host;
    PlainPose pose[2];
    PlainTask tasks[2][2];
    int32_t bank[1] = {kPoseClipCount};
    uint32_t trackBound[2] = {};
    const HostFighter* closeUp = nullptr;
    float approachEndDistance = OwnConstants{}.levelRateStep;  // the same image word

    PlainPoseWorld() {
        host.state.stepFlags[0] = host.state.stepFlags[1] = 1;
        for (int n = 0; n < 2; ++n) {
            HostFighter& f = host.f[n];
            PlainPose& q = pose[n];
            f.bytes[21] = 1;
            f.boneSetIndex = 0;
            q.current = f.ring[0], q.previous = f.ring[2];
            q.banks[0] = bank;
            for (int k = 0; k < kTrackCount; ++k) {
                PlainTrack& t = q.tracks[k];
                const PoseTrackPlan& p = kPoseTracks[k];
                t.clipId = static_cast<int16_t>((k + n) % kPoseClipCount);
                q.sources[k].mask = PoseLayerMask(k);
                t.latchedClock = 1.5f * static_cast<float>(k);
                t.trackFlag = p.trackFlag, t.channelMode = p.channelMode, t.channelValue = p.value;
                t.channelTarget = p.target, t.channelStep = p.step, t.channelRatio = p.ratio, t.channelLeft = p.left;
            }
            q.approachTarget[0] = 1.0f + static_cast<float>(n), q.approachTarget[1] = 1.0f, q.approachTarget[2] = -1.0f;
            q.mainTask = &tasks[n][0], q.secondTask = &tasks[n][1];
        }
    }
};

void PlainSetSlot(PlainSource& s, int i, float value) {
    if (i < 1) return;
    s.values[i] = value;
    const uint64_t bit = uint64_t{1} << ((i - 1) & 63);
    if (!(value < kPoseWeightEpsilon)) s.mask |= bit;
    else s.mask &= ~bit;
}

int PlainTrackBlend(PlainPoseWorld& w, HostFighter& f, PlainPose& q, int k) {
    PlainTrack& t = q.tracks[k];
    PlainSource& s = q.sources[k];
    if (t.clipId == -1) {  // not in the fixture: every track is bound
        s.mask = 0;        // 0.0 is below the least weight
        return 0;
    }
    w.trackBound[f.index & 1] = 1;
    s.motion = t.clipId & 0xFFF;
    s.bank = q.banks[(t.clipId >> 12) & 15];
    s.frame = t.latchedClock;
    if (s.bank[0] <= s.motion) s.motion = 0;
    // No blend ramp runs in the fixture (its weight rows are not here).
    const uint8_t b = f.bytes[21];
    if (b == 0 && t.mode == 1) PlainSetSlot(s, 1, t.blend);
    else if (b != 0 && t.mode != 1) PlainSetSlot(s, 1, 0.0f);
    return t.trackFlag == 1 ? 1 : 0;
}

void PlainStepChannel(PlainPose& q, int k) {
    PlainTrack& t = q.tracks[k];
    switch (t.channelMode) {
        case 0:
            t.channelValue = 0.0f;
            break;
        case 2: {
            const int32_t left = t.channelLeft - 1;
            t.channelLeft = left;
            t.channelValue = left < 0 ? t.channelTarget : t.channelValue + t.channelStep;
            break;
        }
        case 3:
            t.channelValue = std::fmaf(t.channelTarget - t.channelValue, t.channelRatio, t.channelValue);
            break;
        default:
            break;
    }
    q.sources[k].headingB = t.channelValue;
}

void PlainApproach(PlainPoseWorld& w, HostFighter& f, PlainPose& q) {
    const float t = q.approachFraction;
    if (!(t > 0.0f)) return;
    float* position[3] = {&f.bodyX, &f.rootHeight, &f.bodyZ};
    for (int a = 0; a < 3; ++a) *position[a] = native::Fmadd(q.approachTarget[a] - *position[a], t, *position[a]);
    const float dx = q.approachTarget[0] - f.bodyX;
    const float dz = q.approachTarget[2] - f.bodyZ;
    if (std::sqrt(dx * dx + dz * dz) < w.approachEndDistance) q.approachFraction = 0.0f;
}

void PlainLayout(PlainPose& q, int32_t s, bool variable64) {
    static constexpr int8_t rows[][9] = {{9, 14, 3, 14}, {9, 23}, {9, 13},  {9, 23, 24, 25, 26, 27, 28, 29, 30},
                                         {9, 3},         {9, 14}, {13, 14}, {13, 9},
                                         {8, 12}};
    int row = 5, count = 2;
    switch (s) {
        case 3:
            row = 0, count = 4;
            break;
        case 4:
            row = 1;
            break;
        case 5:
        case 6:
        case 23:
            row = 2;
            break;
        case 11:
            row = 3, count = 9;
            break;
        case 15:
            row = 4;
            break;
        case 17:
        case 21:
            row = variable64 ? 5 : 6;
            break;
        case 20:
        case 22:
            row = 7;
            break;
        case 28:
            row = 8;
            break;
        default:
            break;
    }
    std::memcpy(q.holders, rows[row], static_cast<size_t>(count));
}

void PlainFade(HostFighter& f, PlainPose& q) {
    float value = 0.0f;
    if (f.footPlanting != 0 && q.fadeEnable != 0) {
        const float u = (q.blendMask & 1u) != 0 ? q.blendWeights[0] : 0.0f;
        value = u - q.fadeStep;
        if (value < 0.0f) value = 0.0f;
    }
    if (value < kPoseWeightEpsilon) {
        q.blendMask = 0;
    } else {
        for (float& x : q.blendWeights) x = value;
        q.blendMask = 0xFFFFFFFFull;
    }
    q.blendSource = q.previous;
}

void PlainPoseStep(PlainPoseWorld& w, HostFighter& f, PlainPose& q) {
    HostWorld& h = w.host;
    int counter = f.boneSetIndex + 1;
    if (counter > 2) counter = 0;
    f.boneSetIndex = counter;
    q.previous = q.current;
    HostMatrix* buf = f.ring[counter];
    q.current = buf;
    if (f.characterId == 25) std::memset(buf + 23, 0, 9 * sizeof(HostMatrix));
    auto copyAngles = [&] {
        q.rootAngles[0] = q.angleX, q.rootAngles[1] = f.yaw, q.rootAngles[2] = q.angleZ, q.rootAngles[3] = q.angleW;
    };
    copyAngles();
    int active = 0;
    for (int k = 0; k < kTrackCount; ++k) active |= PlainTrackBlend(w, f, q, k);
    const int any = active != 0 ? 1 : 0;
    q.armMode = any;
    q.tracks[0].trackFlag = static_cast<int16_t>(any);
    for (int k = 0; k < kTrackCount; ++k) {
        PlainStepChannel(q, k);
        // Root motion is held in the fixture (byte variable 21).
        if (f.bytes[8] != 0 || f.bytes[21] != 0) continue;
    }
    PlainApproach(w, f, q);
    q.slotChained[0] = q.slotChained[1] = 0;
    copyAngles();
    q.armMode = q.tracks[0].trackFlag;
    PlainLayout(q, f.characterId == 25 ? f.colourB : q.colourA, f.bytes[64] != 0);
    const int scene = h.state.sceneState;
    if ((scene == 13 || scene == 14 || scene == 15) && w.closeUp == &f) q.holders[0] = 9, q.holders[1] = 13;
    q.rootTranslation[0] = f.bodyX, q.rootTranslation[1] = f.rootHeight, q.rootTranslation[2] = f.bodyZ;
    q.rootTranslation[3] = q.rootW;
    PlainFade(f, q);
    // Hidden parts: no option asks for them in the fixture.
    HostLookAt(h, f);
    // (the build)
    const float old = f.facingYaw;
    f.facingYaw = q.motionPhaseB + f.yaw;
    if (f.bytes[28] == 0) f.throwTurn = 0.0f;
    f.a166C = HostWrap(h.k, f.a166C + (f.facingYaw - old));
    if (q.mainTask != nullptr) {
        q.mainTask->matrices = buf + 2;
        if (q.secondTask != nullptr) q.secondTask->matrices = buf + f.partBone;
    }
    f.rootMotionEnable = f.rootMotionEnable + 1;
    if (h.state.stepFlags[f.index & 1] != 0) q.drift[0] += q.blockedSumX, q.drift[2] += q.blockedSumZ;
}

void PlainPoseFrame(PlainPoseWorld& w) {
    for (int n = 0; n < 2; ++n) {
        PlainPose& q = w.pose[n];
        q.approachFraction = kPoseApproachFraction;
        q.blendMask = 1;
        q.blendWeights[0] = kPoseFadeStart;
        PlainPoseStep(w, w.host.f[n], q);
    }
}

// The plain step must compute what the guest step computes, the build's
// output (the motion phase) handed over: 120 frames of both, compared.
const char* PoseStepsDisagree(World& w, PlainPoseWorld& p) {
    for (int frame = 0; frame < 120; ++frame) {
        GuestPoseFrame(w);
        // The build's outputs the plain step reads: the motion phase and the
        // head bone the other fighter looks at.
        for (int n = 0; n < 2; ++n) {
            p.pose[n].motionPhaseB = w.fighters[n]->poseState.motionPhaseB;
            const Matrix44& head =
                *GuestPtr<Matrix44>(RingBuffer(w.fighters[n], w.fighters[n]->boneSetIndex) + 64u * 5);
            for (int i = 0; i < 4; ++i) p.host.f[n].ring[w.fighters[n]->boneSetIndex][5].m[3][i] = head.m[3][i];
        }
        PlainPoseFrame(p);
        for (int n = 0; n < 2; ++n) {
            const FighterRecord& g = *w.fighters[n];
            const FighterPoseState& gp = g.poseState;
            const HostFighter& h = p.host.f[n];
            const PlainPose& q = p.pose[n];
            const GuestAddress look = g.poseBlock.blend.lookTargetA;
            const float pairs[][2] = {{g.bodyX, h.bodyX},
                                      {g.rootHeight, h.rootHeight},
                                      {g.bodyZ, h.bodyZ},
                                      {g.approachFraction, q.approachFraction},
                                      {gp.blendWeights[7], q.blendWeights[7]},
                                      {gp.rootAngles.y, q.rootAngles[1]},
                                      {gp.rootTranslation.x, q.rootTranslation[0]},
                                      {g.facingYaw, h.facingYaw},
                                      {g.angle166C, h.a166C},
                                      {g.drift[0], q.drift[0]},
                                      {g.primaryLook.x, h.primaryLook[0]},
                                      {LoadFloat(look), h.objectA->point[0]}};
            for (const auto& pair : pairs)
                if (!(pair[0] == pair[1])) return "the plain pose step computes other values than the guest step";
            bool same = g.boneSetIndex == h.boneSetIndex && g.rootMotionEnable == h.rootMotionEnable &&
                        static_cast<uint64_t>(gp.blendMask) == q.blendMask && gp.armMode == q.armMode &&
                        gp.defaultHolders[0] == q.holders[0] && gp.defaultHolders[1] == q.holders[1] &&
                        g.byteVariables[24] == h.bytes[24];
            const GuestAddress ring = RingBuffer(w.fighters[n], 0);
            same = same && (Load32(g.mainDisplayTask.Address() + 92) - ring) / 64u ==
                               static_cast<uint32_t>(q.mainTask->matrices - h.ring[0]);
            same = same && (Load32(g.secondDisplayTask.Address() + 92) - ring) / 64u ==
                               static_cast<uint32_t>(q.secondTask->matrices - h.ring[0]);
            for (int k = 0; k < kTrackCount; ++k) {
                const MotionTrack& t = g.tracks[k];
                const MotionLayer& s = gp.layers[k];
                const PlainSource& ps = q.sources[k];
                same = same && t.channelValue == q.tracks[k].channelValue && t.channelLeft == q.tracks[k].channelLeft &&
                       s.headingB == ps.headingB && s.reference.frame == ps.frame && s.reference.motion == ps.motion &&
                       static_cast<uint64_t>(s.boneMask) == ps.mask && s.weights[0] == ps.values[1];
            }
            if (!same) return "the plain pose step computes other values than the guest step";
        }
    }
    return nullptr;
}

PlainPoseWorld& ThePlainPoseWorld() {
    static PlainPoseWorld* world = [] {
        auto* p = new PlainPoseWorld;
        // The build's motion phase as the guest build leaves it.
        World& w = TheWorld();
        const SavedWorld saved(w);
        SetUpPoseStep(w);
        GuestPoseFrame(w);
        for (int n = 0; n < 2; ++n) p->pose[n].motionPhaseB = w.fighters[n]->poseState.motionPhaseB;
        saved.Restore(w);
        return p;
    }();
    return *world;
}

void BM_PlainPoseStep(benchmark::State& state) {
    PlainPoseWorld& w = ThePlainPoseWorld();
    for (auto _ : state) {
        for (int n = 0; n < kPoseBatch; ++n) {
            benchmark::DoNotOptimize(w.host.state.sceneState);
            PlainPoseFrame(w);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(w.host.f[0].bodyX);
    }
}
BENCHMARK(BM_PlainPoseStep);

// Batches of pose steps with the pose build faked (it does nothing), after a
// check with the real build that the plain step computes the same.
// Argument 0: no clip poses a bone; 1: track 0's clip poses bones 2..5.
void BM_GuestPoseStepOwn(benchmark::State& state) {
    World& w = TheWorld();
    const SavedWorld saved(w);
    g_poseTrackZeroBones = state.range(0) != 0 ? 0x3Cull : 0;
    {
        SetUpPoseStep(w);
        auto plain = std::make_unique<PlainPoseWorld>();
        if (const char* fault = PoseStepsDisagree(w, *plain)) {
            saved.Restore(w);
            state.SkipWithError(fault);
            return;
        }
    }
    SetUpPoseStep(w);
    const GuestAddress build = GUEST_ADDRESS_OF(BuildFighterPose);
    const guest::GuestRoutine real = zuk::runtime::ReplaceRoutine(build, &NoPoseBuild);
    for (auto _ : state) {
        for (int n = 0; n < kPoseBatch; ++n) {
            benchmark::DoNotOptimize(w.fighters[0]->boneSetIndex.raw);
            GuestPoseFrame(w);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(w.fighters[0]->bodyX.raw);
    }
    zuk::runtime::ReplaceRoutine(build, real);
    saved.Restore(w);
}
BENCHMARK(BM_GuestPoseStepOwn)->Arg(0)->Arg(1);

static ::zuk::bench::RatioRegistrar poseStepRatio("BM_GuestPoseStepOwn/0", "BM_PlainPoseStep", 3.0);
static ::zuk::bench::RatioRegistrar posedPoseStepRatio("BM_GuestPoseStepOwn/1", "BM_PlainPoseStep", 3.0);

ZUK_BENCH_RATIO(BM_GuestMovement, BM_PlainMovement, 3.0);
ZUK_BENCH_RATIO(BM_GuestContacts, BM_PlainContacts, 3.0);
ZUK_BENCH_RATIO(BM_GuestOwnSteps, BM_PlainOwnSteps, 3.0);
// For information: the issue asks for the pair step's share of the frame and sets no goal.
ZUK_BENCH_FRAME_SHARE(BM_GuestPairStep, 0.0);

}  // namespace fighter_steps_bench
