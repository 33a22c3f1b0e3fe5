// One frame of fighter 0's event task resolving a code-5 hit (the derivation,
// the default row's counters, chain reset and match statistics, the damage
// scale, the finishing test, the reaction from the table, damage, the motion
// restart, the launch velocity and the common recovery, the byte-variable
// snapshot and the combined flag's frame count, the contact effects' part
// walk, the facing turn, two achievement checks, the part fade, the life step,
// the reaction-kind statistics and the frame's four timing stamps) against
// plain host code of the same computation on host structs, and the frame as a
// share of the 16.7 ms frame. The tail's steps that need a built fighter
// (layers, face, pose blend, orientation and sway) do nothing here.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/hit_launch.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/fighter_life.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_events.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace fighter_events_bench {
using namespace guest;
using namespace game::fight;
namespace native = game::framework::native;

constexpr GuestAddress kHitRecord = 0x20001000;
constexpr GuestAddress kTaskNode = 0x20002000;
constexpr GuestAddress kFightData = 0x20003000;
constexpr GuestAddress kViewRecord = 0x20010000;
constexpr GuestAddress kSecondDisplayTask = 0x20004000;
constexpr int kEntries = 8;
// The image values of the launch, the life step and the part fade.
constexpr GuestAddress kMaxLife = 0x82007034;
constexpr GuestAddress kAngleUnit = 0x8200093C;
constexpr GuestAddress kSpeedUnit = 0x82000954;
constexpr GuestAddress kFadeDecay = 0x82003F84;
constexpr int16_t kFadingStyle = 4;

void NoStep(GuestContext&, uint8_t*) {}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<FighterRecord> fighters[2] = {GetFighterRecord(0), GetFighterRecord(1)};

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (GuestAddress a :
             {GUEST_ADDRESS_OF(UpdateFighterLayerMotions), GUEST_ADDRESS_OF(UpdateFighterAux),
              GUEST_ADDRESS_OF(AdvanceFighterAux), GUEST_ADDRESS_OF(BlendNodePoses),
              GUEST_ADDRESS_OF(ClassifyFighterBodyOrientation), GUEST_ADDRESS_OF(StepFighterSwayPulse)})
            zuk::runtime::ReplaceRoutine(a, &NoStep);
        const struct {
            GuestAddress address;
            float value;
        } constants[] = {{0x820007C8, 1.0f},  {0x820007CC, 0.0f},   {0x820007D0, 0.5f},  {0x820007E8, -1.0f},
                         {0x82003F64, 5.0f},  {0x82003F9C, 2.0f},   {0x82000958, 0.01f}, {kMaxLife, 200.0f},
                         {kAngleUnit, 0.01f}, {kSpeedUnit, 0.125f}, {kFadeDecay, 0.1f}};
        for (const auto& c : constants) StoreFloat(c.address, c.value);
        for (int k = 0; k < 8; ++k) {
            StoreFloat(0x8252CF00 + 4u * k, 2.0f);  // the contact value by count
            StoreFloat(0x8252CF20 + 4u * k, 1.0f);  // and its multiplier by column
        }
        Store32(game::render::kCurrentViewAddress, kViewRecord);
        // The shared fight data: entry 3 the reaction table.
        const uint32_t sizes[4] = {16, 16, 16, 4 + 52 * kEntries};
        uint32_t offset = 4 + 4 * 5;
        Store32(kFightData, 4);
        for (uint32_t i = 0; i < 4; ++i) {
            Store32(kFightData + 4 + 4 * i, offset);
            offset += sizes[i];
        }
        Store32(kFightData + 4 + 16, offset);
        const GuestAddress table = kFightData + Load32(kFightData + 16) + 4;
        FighterShared()->sharedFightData = kFightData;
        GuestPtr<ReactionEntry>(table + 52)->motions04[1] = 41;
        GuestPtr<HitDataRecord> h(kHitRecord);
        h->baseDamage = 10;
        h->reactionEntry = 1;
        h->recoveryCopy = 76;
        for (int i = 0; i < 5; ++i) h->recovery[i] = static_cast<int16_t>(60 + 2 * i);
        h->vectors[0].speed = 8;
        h->vectors[0].yaw = 25;
        h->vectors[0].pitch = -10;
        auto gs = game::flow::GetGameState();
        gs->matchRunning = 1;
        gs->sceneState = 2;
        gs->stateAtRun = 2;
        gs->gameMode = 1;
        for (int f = 0; f < 2; ++f) {
            FighterRecord& r = *fighters[f];
            r.fighterIndex = static_cast<int8_t>(f);
            r.opponent = fighters[1 - f];
            r.active = 1;
            r.loadState1 = 5, r.loadState2 = 5, r.loadState3 = 5;
            FighterShared()->trackBound[f] = 1;
            r.params = GuestPtr<FighterParamRecord>(0x20000000 + 0x100u * f);
            r.params->attackScale = 1.0f;
            r.params->defenceScale = 1.0f;
            r.params->lifeRegeneration = 0.01f;
            r.damageUnit = 1.0f;
            r.health = 100.0f;
            r.shownLife = 100.0f;
            // A fading part style with its display task, and a light
            // reaction kind the statistics count.
            r.colourB = kFadingStyle;
            r.secondDisplayTask = GuestPtr<game::framework::TaskNode>(kSecondDisplayTask);
            r.floatCurrent[2] = 0.5f;
            r.shortVariables[10] = 2;
            r.wallHitId = -1;
            r.word171C = table;
            r.stateCode = 1;
            r.contactTableIndex = 1;
            r.boneMatrices = fighters[f].Address() + kFighterBoneSetRingOffset;
            r.slots[0].motionId = -1;
            r.slots[1].motionId = -1;
        }
        fighters[0]->contactRecord = kHitRecord;
        FighterTaskWork(kTaskNode)->fighterIndex = 0;
        FighterTaskWork(kTaskNode)->fighter = fighters[0];
        game::framework::Scheduler()->current = GuestPtr<game::framework::TaskNode>(kTaskNode);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// ---- plain host code of the same computation ------------------------------------------------------

struct PlainSlot {
    int16_t motion = -1, queued = -1, mark = -1, trackMode = 0;
    int32_t chained = 0;
    float clock = 0;
};

struct PlainHit {
    int16_t baseDamage = 10, reactionEntry = 1, recovery[5] = {60, 62, 64, 66, 68}, recoveryCopy = 76;
    int16_t vectors[7][3] = {};
};

struct PlainFighter {
    int index = 0;
    uint8_t bytes[71] = {}, previous[71] = {}, opponentPending[71] = {}, opponentValues[71] = {};
    int16_t shorts[31] = {};
    int32_t code = 0, work = 0, knockOut = 0, defaults = 0, code6 = 0, hits = 0, hitsNow = 0, highest = 0;
    int32_t combinedFrames = -1, vector = 0, runKind = 0, column = 1, forced = -1, chainA = 0, chainB = 0;
    float health = 100, unit = 1, floor = 0, pending = 0, damage = 0, base = 0, applied = 0, fraction = 0, scale = 0;
    float resistance = 0, attack = 1, defence = 1, recovery = 0, recovery2 = 0, yaw = 0, facing = 0, reactionYaw = 0;
    float launch[4] = {}, launchCopy[4] = {}, run[6] = {}, body[4] = {}, timeLimit = 0;
    float shownLife = 100, regeneration = 0.01f, fade = 0.5f, attachmentBlend = 0;
    int32_t actionClass = 0, trend = 0, attachmentSwitch = 0, stats[2][13] = {};
    int16_t style = kFadingStyle;
    bool displayTask = true;
    uint32_t flags = 0;
    PlainSlot slots[2];
    const PlainHit* hit = nullptr;
    PlainFighter* opponent = nullptr;
};

struct PlainTables {
    int16_t motions[kEntries][3][8] = {};
    uint8_t partKinds[40] = {};
    int8_t partList[19] = {};
    float viewB[2] = {1.0f, 0.0f}, fighterA[2] = {0.0f, 0.0f}, fighterB[2] = {2.0f, 0.0f};
    int32_t achievementState[2] = {0, 0};
    int64_t stamps[4] = {};
    float countValues[8] = {2, 2, 2, 2, 2, 2, 2, 2}, multipliers[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float one = 1.0f, zero = 0.0f, half = 0.5f, bonus = 5.0f, speedLimit = 2.0f;
    float maxLife = 200.0f, runOutLife = 0.0f, angleUnit = 0.01f, speedUnit = 0.125f, fadeDecay = 0.1f;
    int32_t scene = 2, mode = 0, matchPhase = 0, roundResult = 0;
    int entries = kEntries;
};

float WrapHalf(float x) { return x - static_cast<float>(static_cast<int32_t>(x + (x < 0 ? -0.5f : 0.5f))); }

// Slot k of both statistics blocks.
void PlainCount(PlainFighter& f, int k) {
    ++f.stats[0][k];
    ++f.stats[1][k];
}

void PlainDefaultRow(PlainFighter& f, const PlainTables& t) {
    ++f.defaults;
    f.opponentPending[34] = 1, f.opponentValues[34] = 1;
    PlainFighter& o = *f.opponent;
    if ((o.flags & 0x7FE00) == 0) o.chainA = 0, o.chainB = 1, o.shorts[19] = 0;
    if (t.scene == 2) PlainCount(o, 1), PlainCount(o, 0);
}

// The launch along the reaction row, as a direction from the two angles.
void PlainLaunch(PlainFighter& f, const int16_t* p, const PlainTables& t, float scale) {
    const float yaw = native::Fmadd(static_cast<float>(p[1]), t.angleUnit, f.opponent->yaw);
    const float pitch = static_cast<float>(p[2]) * t.angleUnit;
    const float speed = t.speedUnit * static_cast<float>(p[0]) * scale;
    float sa, ca, sb, cb;
    native::AngleSinCos(yaw, sa, ca);
    native::AngleSinCos(pitch, sb, cb);
    f.launch[0] = (sa * cb) * speed;
    f.launch[1] = -(sb * speed);
    f.launch[2] = speed * (cb * ca);
    std::memcpy(f.launchCopy, f.launch, sizeof f.launch);
}

void PlainPartFade(PlainFighter& f, const PlainTables& t) {
    if (t.mode == 10 || t.matchPhase == 2 || t.scene == 18 || !f.displayTask) return;
    if (t.scene >= 13 && t.scene <= 15 && f.index == 1) {
        f.attachmentSwitch = 0;
        f.attachmentBlend = t.zero;
        return;
    }
    const int16_t partState = f.shorts[4];
    if (f.style == kFadingStyle) {
        if (partState != 3 && f.bytes[14] == 0 && f.bytes[3] == 0)
            f.fade = native::Fnmsub(f.fade, f.bytes[27] == 0 ? t.fadeDecay : t.half, f.fade);
        else f.fade = t.one;
        f.attachmentSwitch = 1;
        f.attachmentBlend = f.fade;
    } else if (f.style == 11) {
        f.fade = partState == 1 ? t.one : f.fade * (t.one - t.fadeDecay);
        f.attachmentBlend = f.fade;
        f.attachmentSwitch = 1;
    } else {
        f.attachmentSwitch = 0;
    }
}

void PlainLife(PlainFighter& f, const PlainTables& t) {
    if (t.scene != 2) return;
    if (f.knockOut == 0) f.health = native::Fmadd(f.regeneration, f.unit, f.health);
    if (f.knockOut == 1) return;
    const float v = f.health, e = f.shownLife;
    f.trend = 0;  // the gauge's trend
    float shown = e;
    if (v < e) {
        shown = v;
        f.trend = f.opponent->actionClass == 3 ? 2 : 3;
    } else if (v > e) {
        shown = e + (f.knockOut == 0 ? t.one : t.zero);
        f.trend = 1;
    }
    const float life = v > t.maxLife ? t.maxLife : v;
    f.shownLife = std::min(std::max(shown, t.zero), t.maxLife);
    if (life > t.zero) {
        f.health = life;
    } else {
        f.health = t.runOutLife;
        if (t.roundResult == 0 && f.knockOut == 0) f.knockOut = 1;
    }
}

void PlainReactionStats(PlainFighter& f, const PlainTables& t) {
    if (t.scene != 2) return;
    PlainCount(f, 7);
    const uint16_t v = static_cast<uint16_t>(f.shorts[10]);
    if (v == 0) return;
    PlainCount(f, 8);
    if (v >= 1 && v <= 3) PlainCount(f, 9);
    else if (v == 4) PlainCount(f, 11);
    else if (v == 5) PlainCount(f, 12);
    else if (v >= 6 && v <= 8) PlainCount(f, 10);
}

// The contact effects' walk: the view's side of the fighters' line picks the
// part list, each part's effect kind picks a spawn (none here).
int PlainContactEffects(const PlainTables& t) {
    const float cross = (t.fighterB[0] - t.fighterA[0]) * (t.viewB[1] - t.fighterA[1]) -
                        (t.fighterB[1] - t.fighterA[1]) * (t.viewB[0] - t.fighterA[0]);
    const int side = cross > 0.0f ? 1 : 0;
    int spawned = 0;
    for (int i = 0; i < 19; ++i) {
        const uint8_t kind = t.partKinds[static_cast<uint8_t>(t.partList[i] + side) % 40];
        if (kind != 0) ++spawned;
    }
    return spawned;
}

int64_t Stamp() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

void PlainEventFrame(PlainFighter& f, PlainTables& t) {
    t.stamps[0] = Stamp();
    PlainFighter& o = *f.opponent;
    const uint8_t* bv = f.bytes;
    if (bv[51] && f.knockOut == 0) f.code = 3;
    if (bv[39] && f.shorts[17] >= 2) f.code = 14;
    if (f.code == 0 && !bv[41] && bv[50] && (bv[20] || bv[18] || bv[4])) {
        const float clock = f.slots[bv[14] ? 1 : 0].clock;
        if (f.timeLimit > 0 && f.timeLimit <= clock) f.code = 13;
    }
    f.work = f.code;
    if (f.code != 0 && o.code == 8) f.work = 0;
    if (f.work != 0) {
        const PlainHit& h = *f.hit;
        f.fraction = 0, f.applied = 0;
        f.base = f.pending = f.unit * static_cast<float>(h.baseDamage);
        f.hitsNow = f.hits;
        f.highest = std::max(f.highest, f.hits);
        if (f.work == 6) f.code6 = std::min(f.code6 + 1, 10);
        PlainDefaultRow(f, t);
        for (int32_t& a : t.achievementState)
            if (a == 0 && f.defaults > 1000000000) a = 1;
        const float s = t.countValues[f.hitsNow & 7] * t.multipliers[f.column & 7];
        float m = t.one;
        if (f.resistance > 0 && (f.flags & 0x78000)) m = t.one / (f.resistance * 0.5f + t.one);
        f.scale = m * s * o.attack * f.defence;
        bool finishing = f.health - f.scale * f.pending < f.floor;
        if (finishing) f.pending += t.bonus;
        // The reaction.
        const int i = f.forced != -1 ? f.forced : h.reactionEntry;
        const bool sel = (bv[60] ? bv[53] : bv[2]) != 0;
        const int q = sel ? f.column + 4 : f.column;
        int slot0 = -1, slot1 = -1, short9 = 1, recovery = -1;
        if (i >= 0 && i < t.entries && q >= 0 && q < 8) {
            const int16_t v = t.motions[i][0][q];
            if (v >= 0) {
                slot1 = v, slot0 = sel ? 1 : 0, short9 = sel ? 3 : 2;
                f.vector = f.hitsNow < 4 ? 0 : 2;
                recovery = f.hitsNow < 4 ? h.recovery[1] : h.recovery[4];
            }
        }
        f.bytes[70] = finishing;
        f.pending *= f.scale;
        f.damage = f.pending;
        if (slot0 != -1 || slot1 != -1) {
            f.shorts[9] = static_cast<int16_t>(short9);
            f.bytes[14] = 1;
            for (PlainSlot& sl : f.slots) sl.queued = -1;
            if (slot0 != -1) f.slots[0].motion = static_cast<int16_t>(slot0), f.slots[0].chained = 1;
            if (slot1 != -1) f.slots[1].motion = static_cast<int16_t>(slot1), f.slots[1].chained = 1;
            f.reactionYaw = f.yaw;
            f.yaw += WrapHalf(f.facing - f.yaw);
        }
        int16_t* p = const_cast<int16_t*>(h.vectors[f.vector]);
        for (int k = 0; k < 3; ++k)
            if (p[k] == -32768) p[k] = h.vectors[0][k];
        PlainLaunch(f, p, t, t.one);
        for (int k = 0; k < 3; ++k) f.launch[k] *= t.one;  // the row's horizontal and vertical factors
        if (finishing && f.launch[1] > 0) {
            const float l = std::sqrt(native::Fmadd(f.launch[2], f.launch[2], f.launch[0] * f.launch[0]));
            if (l > t.speedLimit) f.launch[0] *= t.speedLimit / l, f.launch[2] *= t.speedLimit / l;
        }
        if (recovery != -1) f.recovery = f.recovery2 = static_cast<float>(recovery);
        if (f.slots[1].trackMode == 1) {
            f.work = 6;
            f.bytes[21] = 1;
        }
        f.run[2] = 0, f.run[3] = f.run[4] = f.run[5] = t.one, f.runKind = 1, f.run[0] = 0;
        f.shorts[13] = 1;
        f.runKind += PlainContactEffects(t);
    }
    f.combinedFrames = bv[14] ? f.combinedFrames + 1 : -1;
    t.stamps[1] = Stamp();
    std::memcpy(f.previous, f.bytes, sizeof f.bytes);
    PlainPartFade(f, t);
    PlainLife(f, t);
    PlainReactionStats(f, t);
    t.stamps[2] = Stamp();
    t.stamps[3] = Stamp();
}

void BM_PlainEventFrame(benchmark::State& state) {
    PlainTables t;
    t.motions[1][0][1] = 41;
    PlainHit h;
    PlainFighter f[2];
    f[0].opponent = &f[1], f[1].opponent = &f[0];
    f[0].hit = &h, f[0].hits = 1;
    h.vectors[0][0] = 8, h.vectors[0][1] = 25, h.vectors[0][2] = -10;
    for (PlainFighter& x : f) x.shorts[10] = 2;
    for (auto _ : state) {
        f[0].code = 5;
        benchmark::DoNotOptimize(f[0].code);
        PlainEventFrame(f[0], t);
        benchmark::DoNotOptimize(f[0].damage);
        benchmark::DoNotOptimize(f[0].slots[1].motion);
        benchmark::DoNotOptimize(f[0].health);
        benchmark::DoNotOptimize(f[0].stats);
    }
}
BENCHMARK(BM_PlainEventFrame);

// The guest frame, with the fighters put back afterwards for the next round.
void BM_GuestEventFrame(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<uint8_t> saved[2];
    for (int f = 0; f < 2; ++f) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&*w.fighters[f]);
        saved[f].assign(record, record + sizeof(FighterRecord));
    }
    const GuestPtr<game::framework::TaskNode> task(kTaskNode);
    for (auto _ : state) {
        w.fighters[0]->hitResultCode = 5;
        UpdateFighterEvents(task);
        benchmark::DoNotOptimize(w.fighters[0]->hitDamage.raw);
    }
    for (int f = 0; f < 2; ++f) std::memcpy(&*w.fighters[f], saved[f].data(), saved[f].size());
}
BENCHMARK(BM_GuestEventFrame);

ZUK_BENCH_RATIO(BM_GuestEventFrame, BM_PlainEventFrame, 3.0);
// Its share of the frame, for reading.
ZUK_BENCH_FRAME_SHARE(BM_GuestEventFrame, 0.0);

}  // namespace fighter_events_bench
